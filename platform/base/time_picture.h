// The pictures of time and date formats: runs of pattern letters and the literal text
// between them, read alike by the locale calls and by the controls that show a time.
#pragma once

#include <string>
#include <string_view>

namespace corv {

// Calls visit(letter, run length, "") for each run of a pattern letter and
// visit(0, 0, text) for the literal text between them. Quotes read the way both ICU and the
// platform write them: 'text' is literal and '' is one quote.
template <typename Visit>
void scan_picture(std::u16string_view picture, Visit visit) {
  std::u16string literal;
  auto flush = [&] {
    if (!literal.empty()) visit(u'\0', 0, literal);
    literal.clear();
  };
  for (size_t i = 0; i < picture.size();) {
    char16_t c = picture[i];
    if (c == u'\'') {
      if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
        literal += u'\'';
        i += 2;
        continue;
      }
      for (++i; i < picture.size(); ++i) {
        if (picture[i] == u'\'') {
          if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
            literal += u'\'';
            ++i;
            continue;
          }
          break;
        }
        literal += picture[i];
      }
      ++i;
      continue;
    }
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      size_t run = 1;
      while (i + run < picture.size() && picture[i + run] == c) ++run;
      flush();
      visit(c, static_cast<int>(run), literal);
      i += run;
      continue;
    }
    literal += c;
    ++i;
  }
  flush();
}

}  // namespace corv
