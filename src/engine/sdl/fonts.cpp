#include "engine/sdl/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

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

const Lookup& Fonts() {
  static const Lookup found = [] {
    Lookup l;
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
  }();
  return found;
}
}  // namespace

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
  for (auto& [key, face] : faces_) TTF_CloseFont(face);
  if (emoji_) TTF_CloseFont(emoji_);
}

bool FontBook::OpenPictures(std::string& err) {
  if (emoji_) return true;
  std::string path;
  if (!FindEmojiFont(path, err)) return false;
  // The colour glyphs are bitmaps of one size; SDL_ttf picks that strike at 109 pixels.
  emoji_ = TTF_OpenFont(path.c_str(), 109);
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
  TTF_Font* probe = TTF_OpenFontIndex(file.path.c_str(), 24, file.index);
  if (!probe) {
    err = "cannot open font " + file.path + ": " + TTF_GetError();
    return false;
  }
  file_ = file;
  for (auto& [key, face] : faces_) TTF_CloseFont(face);
  faces_.clear();
  faces_[{24, false}] = probe;
  return true;
}

TTF_Font* FontBook::Get(int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 6, 200);
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  TTF_Font* face = TTF_OpenFontIndex(file_.path.c_str(), pixelSize, file_.index);
  if (face && bold) TTF_SetFontStyle(face, TTF_STYLE_BOLD);
  if (face) faces_[key] = face;
  return face;
}

bool FontBook::Provides(char32_t cp) {
  TTF_Font* f = Get(24);
  return f && TTF_GlyphIsProvided32(f, cp) != 0;
}

}  // namespace desktop
