// A locale's calendar texts read straight from ICU's resource bundles (the common library
// alone, no formatting classes): the chain of bundles from the locale to root, and the
// fallbacks between a name list's forms that the root bundle makes by aliases.
#pragma once

#include <string>
#include <vector>

struct UResourceBundle;

namespace corv {

class LocaleBundles {
 public:
  // The chain for an ICU locale name ("ru_RU"); empty when ICU has no data at all.
  explicit LocaleBundles(std::string name);
  ~LocaleBundles();
  LocaleBundles(const LocaleBundles&) = delete;
  LocaleBundles& operator=(const LocaleBundles&) = delete;

  // Day or month names of the Gregorian calendar: kind "dayNames" or "monthNames", context
  // "format" or "stand-alone", width "wide" or "abbreviated". Days start on Sunday.
  std::vector<std::u16string> names(const char* kind, const char* context, const char* width) const;
  // AM and PM.
  std::vector<std::u16string> time_markers() const;
  // The Gregorian calendar's date and time patterns: full, long, medium and short time,
  // then the same four dates, and the joining patterns.
  std::vector<std::u16string> patterns() const;

 private:
  // The strings of the array at a path in the first bundle that has it; root is searched
  // only when `with_root`.
  std::vector<std::u16string> strings(const std::vector<const char*>& path, bool with_root) const;

  std::vector<UResourceBundle*> chain_;  // the locale's own bundle first, root last
};

}  // namespace corv
