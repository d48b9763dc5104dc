#include "engine/sdl/fonts.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace desktop {

namespace {
// Fontconfig's best face for `pattern` (which it takes): null when there is none. The caller
// checks what it got, since fontconfig answers with some face whatever is asked.
FcPattern* BestMatch(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// Both faces the game draws with, found in one fontconfig session: loading its configuration
// and caches is most of what a question costs, so both are asked at once and remembered.
struct Lookup {
  bool textFound = false, picturesFound = false;
  FontFile text;
  std::string pictures;
  std::string textErr, picturesErr;
};

void FindText(Lookup& out) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  if (FcPattern* match = BestMatch(pattern)) {
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
      // 吃 小 摊 元 资 金: a face with these is a Chinese face, not a Latin fallback.
      const FcChar32 probe[] = {0x5403, 0x5C0F, 0x644A, 0x5143, 0x8D44, 0x91D1};
      out.textFound =
          std::all_of(std::begin(probe), std::end(probe), [&](FcChar32 c) { return FcCharSetHasChar(charset, c); });
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      if (out.textFound) out.text = {reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
  }
  if (!out.textFound)
    out.textErr = "no font with Chinese characters was found (install fonts-wqy-microhei, or pass --font FILE)";
}

void FindPictures(Lookup& out) {
  // 🍜: a face that has it in colour is an emoji face, not a symbol font's outline.
  constexpr FcChar32 kProbe = 0x1F35C;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, kProbe);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  if (FcPattern* match = BestMatch(pattern)) {
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    FcBool color = FcFalse;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
        FcPatternGetBool(match, FC_COLOR, 0, &color) == FcResultMatch && color && FcCharSetHasChar(charset, kProbe)) {
      out.pictures = reinterpret_cast<const char*>(file);
      out.picturesFound = true;
    }
    FcPatternDestroy(match);
  }
  if (!out.picturesFound) out.picturesErr = "no colour emoji font was found (install fonts-noto-color-emoji)";
}

// The run's answers: asked of fontconfig once, or taken from what an earlier start found.
std::optional<Lookup>& Found() {
  static std::optional<Lookup> found;
  return found;
}

const Lookup& Fonts() {
  std::optional<Lookup>& found = Found();
  if (found) return *found;
  Lookup& l = found.emplace();
  if (!FcInit()) {
    l.textErr = "fontconfig could not start, so no font with Chinese characters was found; pass --font FILE";
    l.picturesErr = "fontconfig could not start, so no colour emoji font was found";
    return l;
  }
  FindText(l);
  FindPictures(l);
  // The questions of the whole run are answered: fontconfig's caches would only sit in memory.
  FcFini();
  return l;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A font file read with pread(). FreeType seeks before each of its reads, mostly of a few bytes,
// hopping between a handful of places (a glyph, its metrics, its vertical metrics): through a
// stdio stream each would cost a seek and a refill of the stream's buffer. Here short reads come
// from a few blocks read ahead, the one used longest ago read anew.
struct FontReader {
  int fd = -1;
  Sint64 size = 0, at = 0;
  static constexpr size_t kBlock = 4096, kBlocks = 32;
  struct Block {
    Sint64 from = -1;  // the file offset of bytes[0]; -1 while unused
    size_t length = 0;
    uint64_t used = 0;
    char bytes[kBlock];
  };
  Block blocks[kBlocks];
  uint64_t reads = 0;
  // Reads `want` bytes at `from` straight from the file; the bytes read.
  size_t Fill(char* into, size_t want, Sint64 from) const {
    size_t got = 0;
    while (got < want) {
      const ssize_t n = pread(fd, into + got, want - got, static_cast<off_t>(from) + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  }
  size_t Read(char* into, size_t want) {
    if (want > kBlock / 2) return Fill(into, want, at);
    const auto end = at + static_cast<Sint64>(want);
    Block* pick = &blocks[0];
    for (Block& b : blocks) {
      if (b.from >= 0 && at >= b.from && end <= b.from + static_cast<Sint64>(b.length)) {
        pick = &b;
        break;
      }
      if (b.used < pick->used) pick = &b;
    }
    if (!(pick->from >= 0 && at >= pick->from && end <= pick->from + static_cast<Sint64>(pick->length))) {
      // Aligned, so that reads walking either way through a table share blocks.
      pick->from = at - at % static_cast<Sint64>(kBlock / 2);
      pick->length = Fill(pick->bytes, kBlock, pick->from);
    }
    pick->used = ++reads;
    const size_t skip = static_cast<size_t>(at - pick->from);
    const size_t got = std::min(want, pick->length > skip ? pick->length - skip : 0);
    std::memcpy(into, pick->bytes + skip, got);
    return got;
  }
};

FontReader* ReaderOf(SDL_RWops* rw) {
  return static_cast<FontReader*>(rw->hidden.unknown.data1);
}

SDL_RWops* OpenFontFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SDL_SetError("cannot read %s: %s", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  struct stat st {};
  SDL_RWops* rw = fstat(fd, &st) == 0 ? SDL_AllocRW() : nullptr;
  if (!rw) {
    SDL_SetError("cannot read %s", path.c_str());
    close(fd);
    return nullptr;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  auto* reader = new FontReader;
  reader->fd = fd;
  reader->size = static_cast<Sint64>(st.st_size);
  rw->hidden.unknown.data1 = reader;
  rw->size = [](SDL_RWops* self) { return ReaderOf(self)->size; };
  rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
    FontReader* r = ReaderOf(self);
    const Sint64 to = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_CUR ? r->at + offset : r->size + offset;
    if (to < 0) return SDL_SetError("seek before the start of a font file");
    r->at = to;
    return to;
  };
  rw->read = [](SDL_RWops* self, void* into, size_t size, size_t count) -> size_t {
    FontReader* r = ReaderOf(self);
    if (size == 0 || count == 0) return 0;
    const size_t got = r->Read(static_cast<char*>(into), size * count);
    r->at += static_cast<Sint64>(got);
    return got / size;
  };
  rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
  rw->close = [](SDL_RWops* self) {
    FontReader* r = ReaderOf(self);
    close(r->fd);
    delete r;
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

// The face at `pixelSize`, read through OpenFontFile; null with SDL_ttf's error set.
TTF_Font* OpenFace(const std::string& path, int pixelSize, int index) {
  SDL_RWops* rw = OpenFontFile(path);
  if (!rw) {
    TTF_SetError("%s", SDL_GetError());
    return nullptr;
  }
  return TTF_OpenFontIndexRW(rw, 1, pixelSize, index);
}
}  // namespace

bool RememberedFonts(const std::string& record) {
  if (Found()) return false;
  // Three lines: the text face's file, its index in the collection, the emoji face's file.
  const size_t a = record.find('\n'), b = a == std::string::npos ? a : record.find('\n', a + 1);
  if (b == std::string::npos) return false;
  Lookup l;
  l.text.path = record.substr(0, a);
  const std::string index = record.substr(a + 1, b - a - 1);
  l.pictures = record.substr(b + 1);
  if (index.empty() || index.size() > 4 ||
      !std::all_of(index.begin(), index.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
    return false;
  l.text.index = std::stoi(index);
  // A face gone since (an uninstalled package, a moved file) sends the game to fontconfig again;
  // so does a start that found no emoji face, in case one was installed since.
  if (!IsFile(l.text.path) || !IsFile(l.pictures)) return false;
  l.textFound = l.picturesFound = true;
  Found() = std::move(l);
  return true;
}

std::string FontsToRemember() {
  if (!Found()) return {};
  const Lookup& l = *Found();
  if (!l.textFound || !l.picturesFound) return {};
  return l.text.path + '\n' + std::to_string(l.text.index) + '\n' + l.pictures;
}

bool FindChineseFont(FontFile& out, std::string& err) {
  const Lookup& l = Fonts();
  if (l.textFound)
    out = l.text;
  else
    err = l.textErr;
  return l.textFound;
}

bool FindEmojiFont(std::string& path, std::string& err) {
  if (const char* chosen = std::getenv("SNACK_EMOJI_FONT")) {
    path = chosen;
    if (path.empty()) err = "pictures are switched off (SNACK_EMOJI_FONT is empty)";
    return !path.empty();
  }
  const Lookup& l = Fonts();
  if (l.picturesFound)
    path = l.pictures;
  else
    err = l.picturesErr;
  return l.picturesFound;
}

FontBook::~FontBook() {
  for (Face& f : faces_)
    if (f.font) TTF_CloseFont(f.font);
  if (emoji_) TTF_CloseFont(emoji_);
}

bool FontBook::OpenPictures(std::string& err) {
  if (emoji_) return true;
  std::string path;
  if (!FindEmojiFont(path, err)) return false;
  // The colour glyphs are bitmaps of one size; SDL_ttf picks that strike at 109 pixels.
  emoji_ = OpenFace(path, 109, 0);
  if (!emoji_) {
    err = "cannot open the emoji font " + path + ": " + TTF_GetError();
    return false;
  }
  picturesPath_ = path;
  return true;
}

bool FontBook::ProvidesPicture(char32_t cp) const {
  return emoji_ && TTF_GlyphIsProvided32(emoji_, cp) != 0;
}

bool FontBook::Open(const FontFile& file, std::string& err) {
  TTF_Font* probe = OpenFace(file.path, 24, file.index);
  if (!probe) {
    err = "cannot open font " + file.path + ": " + TTF_GetError();
    return false;
  }
  file_ = file;
  for (Face& f : faces_) {
    if (f.font) TTF_CloseFont(f.font);
    f = {};
  }
  faces_[0] = {probe, 24};
  return true;
}

TTF_Font* FontBook::Get(int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 6, 200);
  Face& f = faces_[bold ? 1 : 0];
  if (!f.font) {
    f.font = OpenFace(file_.path, pixelSize, file_.index);
    if (f.font && bold) TTF_SetFontStyle(f.font, TTF_STYLE_BOLD);
    f.size = pixelSize;
  } else if (f.size != pixelSize) {
    if (TTF_SetFontSize(f.font, pixelSize) != 0) return nullptr;
    f.size = pixelSize;
  }
  return f.font;
}

bool FontBook::Provides(char32_t cp) {
  // Whatever size the face is at: the glyphs it has do not depend on it.
  TTF_Font* f = faces_[0].font ? faces_[0].font : Get(24);
  return f && TTF_GlyphIsProvided32(f, cp) != 0;
}

}  // namespace desktop
