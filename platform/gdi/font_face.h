// Fonts of the drawing layer: DejaVu Sans faces opened through SDL2_ttf (FreeType only;
// no SDL video), one per file and pixel size for the process's life, each with a cache of
// rendered glyphs. Text is laid out glyph by glyph with whole-pixel advances and no
// kerning, as the platform's text calls do, so measuring and drawing always agree.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "corv/gdi.h"

struct _TTF_Font;

namespace corv::gdi {

// A glyph's coverage (0 to 255) within its ink box; left and top place the box relative
// to the pen position and the top of the line's cell.
struct Glyph {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

class FontFace {
 public:
  FontFace(_TTF_Font* font, int em);
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int em() const { return em_; }          // pixels per em: the character height
  int ascent() const { return ascent_; }  // pixels above the baseline
  int descent() const { return descent_; }
  int height() const { return ascent_ + descent_; }  // the line's cell
  int average_width() const { return average_width_; }
  int max_width();  // the widest printable ASCII character's advance, measured once

  // Rendered once, then kept. Control characters have no width and no ink.
  const Glyph& glyph(char32_t code);
  int advance(char32_t code) { return glyph(code).advance; }

 private:
  _TTF_Font* font_;
  int em_;
  int ascent_ = 0;
  int descent_ = 0;
  int average_width_ = 0;
  int max_width_ = -1;  // not measured yet
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// The face for a description: its weight and italic pick the DejaVu Sans file, its
// height the size. Null when no font file can be opened.
FontFace* face_for(const LOGFONTW& description);
// The system font's character height at the device's dots per inch: 9 points.
int system_font_em();

// Decodes one character of UTF-16 text at text[index] (a surrogate pair counts as one
// and advances index by two).
char32_t next_code(const char16_t* text, int count, int& index);

}  // namespace corv::gdi
