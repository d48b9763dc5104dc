#pragma once
// The font every label is drawn with: one Chinese-capable face, opened once per pixel size.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace desktop {

struct FontFile {
  std::string path;
  int index = 0;  // face index inside a .ttc collection
};

// Asks fontconfig for a face whose character set covers Chinese (it checks U+5403 "吃" and a
// few other common characters, since fontconfig always answers with *some* font). False with a
// message the player can act on when there is none.
bool FindChineseFont(FontFile& out, std::string& err);

class FontBook {
 public:
  FontBook() = default;
  ~FontBook();
  FontBook(const FontBook&) = delete;
  FontBook& operator=(const FontBook&) = delete;

  // Opens the face once to check it is readable. TTF_Init must have run.
  bool Open(const FontFile& file, std::string& err);
  const FontFile& file() const { return file_; }

  // The face at `pixelSize` (clamped to 6..200), opened on first use; null only if the file
  // became unreadable.
  TTF_Font* Get(int pixelSize, bool bold = false);

  // Whether the face has a real glyph for the code point (not the .notdef box).
  bool Provides(char32_t cp);

 private:
  FontFile file_;
  std::map<std::pair<int, bool>, TTF_Font*> faces_;
};

}  // namespace desktop
