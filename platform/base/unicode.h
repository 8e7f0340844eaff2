// Conversions between the programs' UTF-16 and the host's UTF-8, and case folding for
// names that compare without regard to case (registry names, file names).
#pragma once

#include <string>
#include <string_view>

namespace corv {

// Invalid sequences become U+FFFD.
std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);
// Full Unicode case folding, so "Ё" and "ё" or "ALARMS" and "alarms" compare equal.
std::u16string fold_case(std::u16string_view text);
std::string fold_case_utf8(std::string_view text);
// Length of a terminated UTF-16 text; a null pointer has length 0.
size_t text_length(const char16_t* text);

}  // namespace corv
