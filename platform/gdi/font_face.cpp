#include "gdi/font_face.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "base/device.h"
#include "base/device_log.h"

namespace corv::gdi {
namespace {

constexpr const char* DefaultFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr int SystemFontPoints = 9;
constexpr int PointsPerInch = 72;
// Sizes asked for are kept within this many pixels per em.
constexpr int MaxEm = 512;
// Size at which a file's cell-to-em ratio is measured, for positive (cell) heights.
constexpr int ReferenceEm = 100;

// $CORV_FONT_DIR first (a host without fonts-dejavu-core can point it elsewhere).
std::string font_file(bool bold, bool italic) {
  const char* name = bold ? (italic ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Bold.ttf")
                          : (italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf");
  std::error_code error;
  // An empty variable counts as unset.
  if (const char* folder = std::getenv("CORV_FONT_DIR"); folder != nullptr && *folder != 0) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    // The folder is used only if it holds this particular file, so a folder with some styles falls
    // back to the default for the others. The error_code overload keeps a failing lookup from
    // throwing.
    if (std::filesystem::exists(path, error)) return path.string();
  }
  return (std::filesystem::path(DefaultFontFolder) / name).string();
}

bool ttf_ready() {
  // Runs once per process. A failure is remembered as well, so it is logged a single time and
  // later calls just get false.
  static const bool ready = [] {
    if (TTF_Init() == 0) return true;
    LogLine("gdi.error").add("what", "TTF_Init").add("error", TTF_GetError()).write();
    return false;
  }();
  return ready;
}

// Open faces by (file, pixels per em); a file that cannot be opened is remembered as
// null so it is not retried on every call.
std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>>& faces() {
  // Allocated and never deleted, so the table is not destroyed at exit and face pointers already
  // handed out stay valid.
  static auto* table = new std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>>();
  return *table;
}

FontFace* open_face(const std::string& file, int em) {
  // Clamped before the key is made, so requests for 600 and 900 share the one face of 512.
  em = std::clamp(em, 1, MaxEm);
  auto key = std::make_pair(file, em);
  auto found = faces().find(key);
  if (found != faces().end()) return found->second.get();
  std::unique_ptr<FontFace> face;
  if (ttf_ready()) {
    // SDL2_ttf takes points at 72 per inch, where a point is one pixel, so em can be passed as it
    // is.
    if (TTF_Font* font = TTF_OpenFont(file.c_str(), em)) {
      face = std::make_unique<FontFace>(font, em);
    } else {
      LogLine("gdi.error")
          .add("what", "TTF_OpenFont")
          .add("file", file)
          .add("error", TTF_GetError())
          .write();
    }
  }
  // Taken before the move below empties face; null when opening failed.
  FontFace* result = face.get();
  faces().emplace(std::move(key), std::move(face));
  return result;
}

// The em for a cell height: the largest size whose cell is no taller. Measured on one
// probe font resized in place and closed afterwards, so that only the faces drawn with
// stay open: each open face keeps its own copy of the file's tables.
int em_for_cell(const std::string& file, int cell) {
  static auto* known = new std::map<std::pair<std::string, int>, int>();
  auto key = std::make_pair(file, cell);
  if (auto found = known->find(key); found != known->end()) return found->second;
  int em = cell;
  TTF_Font* probe = ttf_ready() ? TTF_OpenFont(file.c_str(), ReferenceEm) : nullptr;
  if (probe != nullptr) {
    auto cell_at = [probe] { return TTF_FontAscent(probe) - TTF_FontDescent(probe); };
    const int reference = cell_at();
    if (reference > 0) {
      em = static_cast<int>(std::lround(static_cast<double>(cell) * ReferenceEm / reference));
      em = std::clamp(em, 1, MaxEm);
      while (em > 1) {
        if (TTF_SetFontSize(probe, em) != 0 || cell_at() <= cell) break;
        --em;
      }
    }
    TTF_CloseFont(probe);
  }
  known->emplace(std::move(key), em);
  return em;
}

}  // namespace

FontFace::FontFace(_TTF_Font* font, int em) : font_(font), em_(em) {
  ascent_ = TTF_FontAscent(font);
  descent_ = -TTF_FontDescent(font);
  average_width_ = advance(U'x');
}

int FontFace::max_width() {
  if (max_width_ >= 0) return max_width_;
  // Measured at the first question, not at the opening: loading the metrics of every
  // printable character costs more than the rest of opening a face, and most faces are
  // never asked.
  max_width_ = 0;
  for (char32_t code = 0x20; code < 0x7F; ++code) {
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0, glyph_advance = 0;
    if (TTF_GlyphMetrics32(font_, code, &min_x, &max_x, &min_y, &max_y, &glyph_advance) == 0) {
      max_width_ = std::max(max_width_, glyph_advance);
    }
  }
  return max_width_;
}

const Glyph& FontFace::glyph(char32_t code) {
  auto found = glyphs_.find(code);
  if (found != glyphs_.end()) return found->second;
  // Inserted before anything can fail, so a character without a glyph is cached empty and not
  // tried again. References into an unordered_map survive later insertions, so returned glyphs
  // stay valid.
  Glyph& glyph = glyphs_[code];
  if (code < 0x20 || code == 0x7F || code > 0x10FFFF) return glyph;
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
  if (TTF_GlyphMetrics32(font_, code, &min_x, &max_x, &min_y, &max_y, &advance) != 0) {
    return glyph;
  }
  // Set before rendering, so the pen still moves if the rendering fails.
  glyph.advance = advance;
  // White on black gives an 8-bit surface whose palette runs from background to foreground, so an
  // entry's red value is the coverage.
  SDL_Surface* rendered =
      TTF_RenderGlyph32_Shaded(font_, code, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
  if (rendered == nullptr) return glyph;
  // The rendered cell is the line's height; its left edge is the pen position, or the ink's
  // left when the glyph reaches left of the pen.
  const int cell_left = std::min(0, min_x);
  const SDL_Palette* palette = rendered->format->palette;
  if (rendered->format->BytesPerPixel == 1 && palette != nullptr) {
    if (SDL_MUSTLOCK(rendered)) SDL_LockSurface(rendered);
    const auto* pixels = static_cast<const uint8_t*>(rendered->pixels);
    auto coverage_at = [&](int x, int y) -> uint8_t {
      uint8_t index = pixels[y * rendered->pitch + x];
      return index < palette->ncolors ? palette->colors[index].r : 0;
    };
    // The box starts inside out; if no pixel has ink, as for a space, right stays below left and
    // the glyph keeps its advance only.
    int left = rendered->w, right = -1, top = rendered->h, bottom = -1;
    for (int y = 0; y < rendered->h; ++y) {
      for (int x = 0; x < rendered->w; ++x) {
        if (coverage_at(x, y) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right >= left) {
      // If the ink reaches 2 pixels left of the pen, cell_left is -2, and ink in column 0 of the
      // surface gives left = -2.
      glyph.left = cell_left + left;
      glyph.top = top;
      glyph.width = right - left + 1;
      glyph.height = bottom - top + 1;
      glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
      for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
          glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = coverage_at(left + x, top + y);
        }
      }
    }
    if (SDL_MUSTLOCK(rendered)) SDL_UnlockSurface(rendered);
  }
  SDL_FreeSurface(rendered);
  return glyph;
}

int system_font_em() {
  // At 96 dots per inch this is 9 * 96 / 72 = 12; fractions are dropped, so 100 also gives 12.
  return std::max(1, SystemFontPoints * device_config().dots_per_inch / PointsPerInch);
}

FontFace* face_for(const LOGFONTW& description) {
  const bool bold = description.lfWeight >= FW_SEMIBOLD;
  const std::string file = font_file(bold, description.lfItalic != 0);
  int em = 0;
  if (description.lfHeight < 0) {
    // Compared before negating, because the lowest LONG has no positive counterpart. Negative
    // heights are the em itself, positive ones a cell height.
    em = description.lfHeight < -MaxEm ? MaxEm : -description.lfHeight;
  } else if (description.lfHeight > 0) {
    em = em_for_cell(file, std::min<LONG>(description.lfHeight, MaxEm));
  } else {
    em = system_font_em();
  }
  return open_face(file, em);
}

// The caller must ensure index < count, as the first unit is read unchecked. D83D DE00 gives
// 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired surrogate is returned as it stands, advancing by
// one.
char32_t next_code(const char16_t* text, int count, int& index) {
  char32_t unit = text[index++];
  if (unit >= 0xD800 && unit <= 0xDBFF && index < count) {
    char32_t low = text[index];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++index;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return unit;
}

}  // namespace corv::gdi
