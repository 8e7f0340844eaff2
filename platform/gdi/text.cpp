// Fonts and text: measuring, ExtTextOutW and DrawTextW.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/device.h"
#include "gdi/font_face.h"
#include "gdi/gdi_objects.h"
#include "gdi/raster.h"

using namespace corv::gdi;

namespace {

constexpr char16_t Ellipsis[] = u"...";
constexpr int EllipsisLength = 3;
constexpr BYTE TrueTypeSwissPitch = 0x26;  // TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS

// The context's font face; null (with an error) for a bad context or a font that failed.
FontFace* face_of(HDC context, DeviceContext** found_context = nullptr) {
  DeviceContext* found = find_context(context);
  if (found == nullptr || found->font == nullptr || found->font->face == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (found_context != nullptr) *found_context = found;
  return found->font->face;
}

int text_width(FontFace& face, const char16_t* text, int count) {
  int width = 0;
  // next_code moves index past the character it reads, so the loop has no step of its own and a
  // surrogate pair counts as one advance.
  for (int index = 0; index < count;) width += face.advance(next_code(text, count, index));
  return width;
}

// One line of text at (x, y), the top left of its cell in view coordinates, inside clip.
// Draws the cell's background first when the context's background mode is OPAQUE, and
// underlines the character at underline_index (a menu mnemonic) when it is not -1.
void draw_run(const DeviceContext& context, FontFace& face, const Target& target, int x, int y,
              const char16_t* text, int count, const int* advances, const RECT& clip,
              int underline_index = -1) {
  // Given advances replace the font's own and hold one entry per UTF-16 unit, not per character.
  int width = 0;
  if (advances != nullptr) {
    for (int index = 0; index < count; ++index) width += advances[index];
  } else {
    width = text_width(face, text, count);
  }
  const RECT cell = intersection(RECT{x, y, x + width, y + face.height()}, clip);
  if (context.background_mode == OPAQUE) {
    fill(target.view, cell, to_xrgb(context.background_colour));
  }
  // Collects everything drawn so that damage is reported once, at the end. Glyphs and lines are
  // added separately because they may reach outside the cell; bounding ignores empty rectangles,
  // so the empty start adds nothing.
  RECT touched = context.background_mode == OPAQUE ? cell : RECT{0, 0, 0, 0};
  const uint32_t colour = to_xrgb(context.text_colour);
  // An em of 12 gives 12 / 16 = 0, raised to 1 so that the line stays visible; an em of 40 gives
  // 2.
  const int line_thickness = std::max(1, face.em() / 16);
  auto draw_line = [&](int left, int right, int line_top) {
    RECT line = intersection(RECT{left, line_top, right, line_top + line_thickness}, clip);
    fill(target.view, line, colour);
    touched = bounding(touched, line);
  };
  int pen = x;
  for (int index = 0; index < count;) {
    const int start = index;
    const char32_t code = next_code(text, count, index);
    const Glyph& glyph = face.glyph(code);
    // A glyph without coverage, such as a blank, draws nothing but still moves the pen below.
    if (!glyph.coverage.empty()) {
      touched = bounding(
          touched, blend_mask(target.view, pen + glyph.left, y + glyph.top, glyph.coverage.data(),
                              glyph.width, glyph.height, clip, colour));
    }
    int advance = glyph.advance;
    if (advances != nullptr) {
      advance = 0;
      // A character made of two units takes the sum of both entries: advances of 9 and 0 move the
      // pen by 9.
      for (int unit = start; unit < index; ++unit) advance += advances[unit];
    }
    if (start == underline_index) draw_line(pen, pen + advance, y + face.ascent() + 1);
    pen += advance;
  }
  const Font* font = context.font;
  if (font->description.lfUnderline != 0) draw_line(x, pen, y + face.ascent() + 1);
  // A third of the em above the baseline: with ascent 15 and em 12 the line starts at y + 11.
  if (font->description.lfStrikeOut != 0) draw_line(x, pen, y + face.ascent() - face.em() / 3);
  target.damage(touched);
}

// A stretch of the text given as an offset and a count of UTF-16 units. The breaking characters
// themselves belong to no line.
struct Line {
  int start = 0;
  int length = 0;
};

// Splits text into lines at line breaks and, with word breaking, at the last space that
// still fits; a word longer than the width stays whole on its own line.
std::vector<Line> break_lines(FontFace& face, const std::u16string& text, bool single_line,
                              bool word_break, int available) {
  std::vector<Line> lines;
  const int count = static_cast<int>(text.size());
  if (single_line) {
    lines.push_back(Line{0, count});
    return lines;
  }
  int paragraph = 0;
  while (true) {
    // One round per paragraph, each adding at least one line: empty text gives one empty line, and
    // "a" followed by a line break gives two, the second empty.
    int end = paragraph;
    while (end < count && text[end] != u'\n' && text[end] != u'\r') ++end;
    int start = paragraph;
    while (true) {
      // The longest run from start that fits; spaces may hang past the width.
      int width = 0;
      int last_space = -1;
      int index = start;
      while (index < end) {
        const int advance = face.advance(text[index]);
        // The index > start test lets the first unit in however narrow the width is, so a line is
        // never empty for lack of room. Without word breaking the run always reaches the
        // paragraph's end.
        if (word_break && text[index] != u' ' && index > start && width + advance > available) {
          break;
        }
        if (text[index] == u' ') last_space = index;
        width += advance;
        ++index;
      }
      if (index >= end) {
        lines.push_back(Line{start, end - start});
        break;
      }
      // With 10 per character and 50 available, "ab cd efg" stops at "e": the space before it
      // hangs at 50 to 60 and becomes the cut, giving "ab cd" and then "efg".
      int cut = last_space;
      // Also true when the only space is the line's first character, where cutting would give an
      // empty line.
      if (cut <= start) {
        // No space to break at: the word runs on to the next space.
        cut = index;
        while (cut < end && text[cut] != u' ') ++cut;
      }
      lines.push_back(Line{start, cut - start});
      // Spaces at the break are dropped, so the next line starts with a word. If nothing but
      // spaces was left, the paragraph ends without an extra empty line.
      start = cut;
      while (start < end && text[start] == u' ') ++start;
      if (start >= end) break;
    }
    if (end >= count) break;
    // "\r\n" is one break.
    paragraph = end + ((text[end] == u'\r' && end + 1 < count && text[end + 1] == u'\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* description) {
  if (description == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_unique<Font>();
  font->description = *description;
  // The caller's name may fill the whole array; it is terminated in our copy before face_for gets
  // to see it.
  font->description.lfFaceName[LF_FACESIZE - 1] = 0;
  font->face = face_for(font->description);
  if (font->face == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HFONT>(add_object(std::move(font)));
}

BOOL GetTextMetricsW(HDC context, TEXTMETRICW* metrics) {
  DeviceContext* found = nullptr;
  FontFace* face = face_of(context, &found);
  if (face == nullptr || metrics == nullptr) return FALSE;
  const LOGFONTW& description = found->font->description;
  const int dots_per_inch = corv::device_config().dots_per_inch;
  TEXTMETRICW result{};
  result.tmHeight = face->height();
  result.tmAscent = face->ascent();
  result.tmDescent = face->descent();
  // The part of the height beyond the em: height 19 and em 16 give 3. A face lower than its em
  // reports 0 rather than a negative number.
  result.tmInternalLeading = std::max(0, face->height() - face->em());
  result.tmExternalLeading = 0;
  result.tmAveCharWidth = face->average_width();
  result.tmMaxCharWidth = face->max_width();
  result.tmWeight = description.lfWeight == FW_DONTCARE ? FW_NORMAL : description.lfWeight;
  result.tmDigitizedAspectX = dots_per_inch;
  result.tmDigitizedAspectY = dots_per_inch;
  result.tmFirstChar = u' ';
  result.tmLastChar = 0xFFFC;
  result.tmDefaultChar = u'?';
  result.tmBreakChar = u' ';
  result.tmItalic = description.lfItalic;
  result.tmUnderlined = description.lfUnderline;
  result.tmStruckOut = description.lfStrikeOut;
  result.tmPitchAndFamily = TrueTypeSwissPitch;
  result.tmCharSet = description.lfCharSet;
  *metrics = result;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC context, LPCWSTR text, int count, int max_extent, int* fit,
                           int* partial_extents, SIZE* size) {
  FontFace* face = face_of(context);
  if (face == nullptr || count < 0 || (count > 0 && text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Advances 5, 5 and 10 with max_extent 12 give partial extents 5, 10 and 20 and a fit of 2. The
  // reported size still covers the whole text, 20 wide.
  int width = 0;
  int fitting = 0;
  for (int index = 0; index < count;) {
    const int start = index;
    width += face->advance(next_code(text, count, index));
    // The second half of a surrogate pair ends where its first half does.
    for (int unit = start; unit < index; ++unit) {
      if (partial_extents != nullptr) partial_extents[unit] = width;
      // fitting == unit lets the count grow only without a gap, so it is the length of a prefix
      // that fits.
      if (width <= max_extent && fitting == unit) fitting = unit + 1;
    }
  }
  if (fit != nullptr) *fit = fitting;
  if (size != nullptr) *size = SIZE{width, face->height()};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC context, LPCWSTR text, int count, SIZE* size) {
  // The limit of 0 affects only the fit count, which is not asked for here.
  return GetTextExtentExPointW(context, text, count, 0, nullptr, nullptr, size);
}

BOOL ExtTextOutW(HDC context, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                 UINT count, const int* advances) {
  DeviceContext* found = nullptr;
  FontFace* face = face_of(context, &found);
  Target target;
  // The face is tested first: found is still null when face_of fails, and the short circuit keeps
  // it from being dereferenced.
  if (face == nullptr || !target_of(*found, target) || (count > 0 && text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT clip = target.clip;
  if (rect != nullptr) {
    const RECT area = target.to_view(*rect);
    // The rectangle is filled whatever the background mode, and before the count is looked at, so
    // a call without text can serve as a plain fill. Without ETO_CLIPPED the text may still run
    // outside the rectangle.
    if ((options & ETO_OPAQUE) != 0) {
      RECT filled = intersection(area, clip);
      fill(target.view, filled, to_xrgb(found->background_colour));
      target.damage(filled);
    }
    if ((options & ETO_CLIPPED) != 0) clip = intersection(area, clip);
  }
  if (count == 0) return TRUE;
  draw_run(*found, *face, target, x + target.origin_x, y + target.origin_y, text,
           static_cast<int>(count), advances, clip);
  return TRUE;
}

int DrawTextW(HDC context, LPCWSTR text, int count, RECT* rect, UINT format) {
  DeviceContext* found = nullptr;
  FontFace* face = face_of(context, &found);
  Target target;
  if (face == nullptr || rect == nullptr || !target_of(*found, target) ||
      (text == nullptr && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count means terminated text. Null text got past the check above only with count 0,
  // so it is not measured here.
  if (count < 0) count = static_cast<int>(std::char_traits<char16_t>::length(text));

  // 1. Mnemonic prefixes: "&&" shows "&", "&x" shows x underlined.
  std::u16string shown;
  shown.reserve(static_cast<size_t>(count));
  // A position in shown, not in text: "A&&B &File" becomes "A&B File" with index 4, the "F". If
  // several characters are marked, the last wins; a lone "&" at the very end just disappears.
  int underline_index = -1;
  for (int index = 0; index < count; ++index) {
    if (text[index] == u'&' && (format & DT_NOPREFIX) == 0) {
      if (index + 1 < count && text[index + 1] == u'&') {
        shown.push_back(u'&');
        ++index;
      } else if (index + 1 < count) {
        underline_index = static_cast<int>(shown.size());
      }
      continue;
    }
    shown.push_back(text[index]);
  }

  // 2. Lines.
  const int available = rect->right - rect->left;
  const bool single_line = (format & DT_SINGLELINE) != 0;
  std::vector<Line> lines =
      break_lines(*face, shown, single_line, (format & DT_WORDBREAK) != 0, available);
  const int line_height = face->height();
  const int text_height = line_height * static_cast<int>(lines.size());

  if ((format & DT_CALCRECT) != 0) {
    int widest = 0;
    for (const Line& line : lines) {
      widest = std::max(widest, text_width(*face, shown.data() + line.start, line.length));
    }
    // Wrapped text keeps the caller's width unless a single word is wider: with 100 available, a
    // widest line of 60 leaves right alone and one of 130 moves it to left + 130. Without word
    // breaking the width always becomes that of the widest line.
    if ((format & DT_WORDBREAK) == 0 || widest > available) rect->right = rect->left + widest;
    rect->bottom = rect->top + text_height;
    return text_height;
  }

  // 3. Vertical placement: only single lines move down.
  int top = rect->top;
  if (single_line && (format & DT_VCENTER) != 0) {
    top = rect->top + (rect->bottom - rect->top - line_height) / 2;
  } else if (single_line && (format & DT_BOTTOM) != 0) {
    top = rect->bottom - line_height;
  }
  const RECT clip =
      (format & DT_NOCLIP) != 0 ? target.clip : intersection(target.to_view(*rect), target.clip);

  // 4. Each line, shortened with "..." when asked and too wide, then aligned.
  std::u16string shortened;
  int y = top;
  for (const Line& line : lines) {
    const char16_t* line_text = shown.data() + line.start;
    int length = line.length;
    int width = text_width(*face, line_text, length);
    // Rebased to this line's start. A mnemonic on another line comes out negative or past the
    // length and is turned into -1 before drawing.
    int line_underline = underline_index - line.start;
    if ((format & DT_END_ELLIPSIS) != 0 && width > available) {
      const int ellipsis_width = text_width(*face, Ellipsis, EllipsisLength);
      int kept = 0;
      int kept_width = 0;
      for (int index = 0; index < length;) {
        int next = index;
        int advance = face->advance(next_code(line_text, length, next));
        // Each character must leave room for the dots: with 50 available, letters of 10 and dots
        // totalling 12, three letters fit (42) and a fourth would need 52. When not even the dots
        // fit, they are drawn alone.
        if (kept_width + advance + ellipsis_width > available) break;
        kept_width += advance;
        index = next;
        kept = index;
      }
      shortened.assign(line_text, static_cast<size_t>(kept));
      shortened.append(Ellipsis);
      // Points into shortened, which therefore lives outside the loop and must not change before
      // draw_run returns.
      line_text = shortened.data();
      length = static_cast<int>(shortened.size());
      width = kept_width + ellipsis_width;
      // The marked character was cut off; its index would now fall on the dots or beyond them.
      if (line_underline >= kept) line_underline = -1;
    }
    if (line_underline < 0 || line_underline >= length) line_underline = -1;
    int x = rect->left;
    if ((format & DT_CENTER) != 0) {
      // A line wider than the rectangle gets a negative offset and hangs out equally on both
      // sides, where the clip cuts it unless DT_NOCLIP is set.
      x = rect->left + (available - width) / 2;
    } else if ((format & DT_RIGHT) != 0) {
      x = rect->right - width;
    }
    // Placement so far is in the context's coordinates, while clip is already in the view's;
    // adding the origin brings the two together.
    draw_run(*found, *face, target, x + target.origin_x, y + target.origin_y, line_text, length,
             nullptr, clip, line_underline);
    y += line_height;
  }
  // For a line moved down, the answer is the distance from the rectangle's top to the line's
  // bottom: an offset of 10 and a height of 20 give 30.
  if (single_line && (format & (DT_VCENTER | DT_BOTTOM)) != 0) return top - rect->top + line_height;
  return text_height;
}
