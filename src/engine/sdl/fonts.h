#pragma once
// The font every label is drawn with: one Chinese-capable face, opened once per pixel size.
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace desktop {

struct FontFile {
  std::string path;
  int index = 0;  // face index inside a .ttc collection
};

// Asks fontconfig for a face whose character set covers Chinese (it checks U+5403 "吃" and a
// few other common characters, since fontconfig always answers with *some* font). False with a
// message the player can act on when there is none.
bool FindChineseFont(FontFile& out, std::string& err);

// The colour emoji face the pictures are drawn from. SNACK_EMOJI_FONT names the file when set
// (set but empty: no pictures); otherwise fontconfig's colour face that has the food glyphs.
// False with a message for the log when there is none.
bool FindEmojiFont(std::string& path, std::string& err);

// What an earlier start found, kept in the preference store (FontsToRemember()'s record): while
// both files still exist the lookups answer with them and fontconfig is not started at all.
// False, and fontconfig asked as before, when the record is unusable or a lookup already ran.
bool RememberedFonts(const std::string& record);
// The record of this run's lookups; empty when nothing was looked up or either face is missing,
// so that a later start looks again.
std::string FontsToRemember();

class FontBook {
 public:
  FontBook() = default;
  ~FontBook();
  FontBook(const FontBook&) = delete;
  FontBook& operator=(const FontBook&) = delete;

  // Opens the face once to check it is readable. TTF_Init must have run.
  bool Open(const FontFile& file, std::string& err);
  const FontFile& file() const { return file_; }

  // The face at `pixelSize` (clamped to 6..200); null only if the file became unreadable. One
  // face serves every size, set to the size asked for: each size of its own would read and keep
  // the font's tables again. So the answer draws at `pixelSize` until the next Get().
  TTF_Font* Get(int pixelSize, bool bold = false);

  // Whether the face has a real glyph for the code point (not the .notdef box).
  bool Provides(char32_t cp);

  // Opens the colour emoji face at its bitmap size (109 pixels: the glyphs are drawn there and
  // scaled down). False with the reason when there is none: pictures are then left out.
  bool OpenPictures(std::string& err);
  TTF_Font* pictures() const { return emoji_; }
  const std::string& picturesPath() const { return picturesPath_; }
  // The files drawn from: the text face, then the emoji face when it is open.
  std::vector<std::string> Files() const {
    std::vector<std::string> out{file_.path};
    if (emoji_) out.push_back(picturesPath_);
    return out;
  }
  // Whether the emoji face draws this code point.
  bool ProvidesPicture(char32_t cp) const;

 private:
  struct Face {
    TTF_Font* font = nullptr;
    int size = 0;  // the pixel size it is set to
  };
  FontFile file_;
  Face faces_[2];  // regular, bold
  TTF_Font* emoji_ = nullptr;
  std::string picturesPath_;
};

}  // namespace desktop
