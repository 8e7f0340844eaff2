// Locale texts and time and date formatting for the device's locale, from ICU's data. The
// texts are read from the Gregorian calendar's resources, the same ICU's formatters use.
//
// Choices where ICU and the platform differ:
// - Day names (LOCALE_SDAYNAMEn) are ICU's stand-alone wide forms, as ICU writes them:
//   Russian gives lower-case "понедельник".
// - Month names: the format (genitive) form when the picture has a day number, "5 января",
//   the stand-alone (nominative) form otherwise, "январь"; LOCALE_SABBREVMONTHNAMEn is the
//   stand-alone abbreviation ("янв.", "март"). ICU's Russian abbreviations keep their dots.
// - ICU puts U+202F NARROW NO-BREAK SPACE before AM/PM (en-US) and in some dates. The
//   output has a plain space instead: the platform's own texts use one, the programs lay
//   out and compare these texts, and the device's screen font need not have U+202F.
// - The LCID is not looked at: every call uses the device's locale (device.conf locale).
#include <unicode/locid.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/device.h"
#include "base/locale_bundles.h"
#include "base/time_picture.h"
#include "corv/locale_info.h"

namespace corv {
namespace {

constexpr char16_t kNarrowNoBreakSpace = 0x202F;

// Everything the calls need from one locale, read from ICU once.
struct LocaleTexts {
  std::u16string time_marker[2];                      // AM, PM
  std::array<std::u16string, 7> day_names;            // stand-alone wide, Sunday first
  std::array<std::u16string, 7> full_day_names;       // format wide, Sunday first (dddd)
  std::array<std::u16string, 7> short_day_names;      // format abbreviated, Sunday first (ddd)
  std::array<std::u16string, 12> months;              // format wide: genitive in Russian
  std::array<std::u16string, 12> months_alone;        // stand-alone wide: nominative
  std::array<std::u16string, 12> short_months;        // format abbreviated
  std::array<std::u16string, 12> short_months_alone;  // stand-alone abbreviated
  bool hours_24 = true;               // the short time pattern counts hours 0-23 or 1-24
  std::u16string short_time_picture;  // platform pictures made from ICU's patterns
  std::u16string medium_time_picture;
  std::u16string short_date_picture;
};

template <size_t count>
void copy_names(const std::vector<std::u16string>& names, std::array<std::u16string, count>& out) {
  for (size_t i = 0; i < count && i < names.size(); ++i) out[i] = names[i];
}

std::u16string quoted(const std::u16string& literal) {
  std::u16string out = u"'";
  for (char16_t c : literal) {
    if (c == u'\'')
      out += u"''";
    else
      out += c;
  }
  return out + u"'";
}

// An ICU time pattern as a platform time picture: H HH h hh m mm s ss tt.
std::u16string time_picture_of(std::u16string_view pattern) {
  std::u16string picture;
  scan_picture(pattern, [&](char16_t letter, int run, const std::u16string& literal) {
    switch (letter) {
      case u'\0':
        picture += quoted(literal);
        break;
      case u'H':
      case u'k':
        picture += run >= 2 ? u"HH" : u"H";
        break;
      case u'h':
      case u'K':
        picture += run >= 2 ? u"hh" : u"h";
        break;
      case u'm':
        picture += run >= 2 ? u"mm" : u"m";
        break;
      case u's':
        picture += run >= 2 ? u"ss" : u"s";
        break;
      case u'a':
      case u'b':
      case u'B':
        picture += u"tt";
        break;
      default:
        break;  // zone names and the like: the platform's pictures have none
    }
  });
  return picture;
}

// An ICU date pattern as a platform date picture: d dd ddd dddd M MM MMM MMMM yy yyyy.
std::u16string date_picture_of(std::u16string_view pattern) {
  std::u16string picture;
  scan_picture(pattern, [&](char16_t letter, int run, const std::u16string& literal) {
    switch (letter) {
      case u'\0':
        picture += quoted(literal);
        break;
      case u'd':
        picture += run >= 2 ? u"dd" : u"d";
        break;
      case u'M':
      case u'L':
        picture += std::u16string(static_cast<size_t>(run > 4 ? 4 : run), u'M');
        break;
      case u'y':
      case u'Y':
      case u'u':
        picture += run == 2 ? u"yy" : u"yyyy";
        break;
      case u'E':
      case u'c':
      case u'e':
        picture += run >= 4 ? u"dddd" : u"ddd";
        break;
      default:
        break;  // eras and the like
    }
  });
  return picture;
}

// Whether the first hour field of an ICU time pattern counts 0-23 (H) or 1-24 (k) rather
// than 1-12 (h) or 0-11 (K).
bool uses_24_hours(std::u16string_view pattern) {
  char16_t hour_letter = 0;
  scan_picture(pattern, [&](char16_t letter, int, const std::u16string&) {
    bool is_hour = letter == u'H' || letter == u'k' || letter == u'h' || letter == u'K';
    if (hour_letter == 0 && is_hour) hour_letter = letter;
  });
  return hour_letter != u'h' && hour_letter != u'K';
}

std::unique_ptr<LocaleTexts> load_locale(const icu::Locale& locale) {
  auto texts = std::make_unique<LocaleTexts>();
  LocaleBundles bundles(locale.getBaseName());
  copy_names(bundles.names("dayNames", "stand-alone", "wide"), texts->day_names);
  copy_names(bundles.names("dayNames", "format", "wide"), texts->full_day_names);
  copy_names(bundles.names("dayNames", "format", "abbreviated"), texts->short_day_names);
  copy_names(bundles.names("monthNames", "format", "wide"), texts->months);
  copy_names(bundles.names("monthNames", "stand-alone", "wide"), texts->months_alone);
  copy_names(bundles.names("monthNames", "format", "abbreviated"), texts->short_months);
  copy_names(bundles.names("monthNames", "stand-alone", "abbreviated"), texts->short_months_alone);
  std::vector<std::u16string> markers = bundles.time_markers();
  for (size_t i = 0; i < 2 && i < markers.size(); ++i) texts->time_marker[i] = markers[i];
  // Full, long, medium and short time, then the four dates.
  constexpr size_t kMediumTime = 2;
  constexpr size_t kShortTime = 3;
  constexpr size_t kShortDate = 7;
  std::vector<std::u16string> patterns = bundles.patterns();
  auto pattern = [&](size_t index) { return index < patterns.size() ? patterns[index] : u""; };
  std::u16string short_time = pattern(kShortTime);
  std::u16string medium_time = pattern(kMediumTime);
  std::u16string short_date = pattern(kShortDate);
  texts->hours_24 = uses_24_hours(short_time);
  texts->short_time_picture = time_picture_of(short_time.empty() ? u"HH:mm" : short_time);
  texts->medium_time_picture = time_picture_of(medium_time.empty() ? u"HH:mm:ss" : medium_time);
  texts->short_date_picture = date_picture_of(short_date.empty() ? u"dd.MM.y" : short_date);
  return texts;
}

// The device locale's texts, read once per locale name and kept.
const LocaleTexts& device_locale_texts() {
  // Never destroyed: threads may format texts while the program exits.
  static std::mutex& mutex = *new std::mutex;
  static auto& loaded = *new std::map<std::string, std::unique_ptr<LocaleTexts>>;
  std::string name = device_config().locale;
  std::lock_guard lock(mutex);
  auto found = loaded.find(name);
  if (found != loaded.end()) return *found->second;
  std::string tag = name;
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == 0) {
    locale = icu::Locale("ru", "RU");
  }
  return *loaded.emplace(name, load_locale(locale)).first->second;
}

// Hands a text out by the platform's rules: the count includes the terminator, a zero
// size asks for it, and a buffer too small gets nothing.
int deliver(std::u16string text, LPWSTR output, int size) {
  if (size < 0 || (size > 0 && output == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (char16_t& c : text) {
    if (c == kNarrowNoBreakSpace) c = u' ';
  }
  int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), output);
  output[text.size()] = 0;
  return needed;
}

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

std::u16string number(int value, int digits) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), u'0');
  return text;
}

// One element of a time picture: a field letter with its run, or literal text.
struct PictureElement {
  char16_t letter;  // 0 for literal text
  int run;
  std::u16string literal;
};

std::u16string format_time(const LocaleTexts& texts, DWORD flags, const SYSTEMTIME& time,
                           std::u16string_view picture) {
  std::vector<PictureElement> elements;
  scan_picture(picture, [&](char16_t letter, int run, const std::u16string& literal) {
    elements.push_back({letter, run, letter == 0 ? literal : std::u16string()});
  });
  bool force_24 = (flags & TIME_FORCE24HOURFORMAT) != 0;
  auto dropped = [&](char16_t letter) {
    if (letter == u's') return (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
    if (letter == u'm') return (flags & TIME_NOMINUTESORSECONDS) != 0;
    if (letter == u't') return (flags & TIME_NOTIMEMARKER) != 0 || force_24;
    return false;
  };
  // A dropped field takes its separator with it: the literal before it, or after it when
  // it comes first ("h:mm:ss tt" without seconds is "h:mm tt").
  for (size_t i = 0; i < elements.size();) {
    if (elements[i].letter == 0 || !dropped(elements[i].letter)) {
      ++i;
      continue;
    }
    if (i > 1 && elements[i - 1].letter == 0) {
      elements.erase(elements.begin() + static_cast<long>(i) - 1,
                     elements.begin() + static_cast<long>(i) + 1);
      --i;
    } else if (i + 1 < elements.size() && elements[i + 1].letter == 0) {
      elements.erase(elements.begin() + static_cast<long>(i),
                     elements.begin() + static_cast<long>(i) + 2);
    } else {
      elements.erase(elements.begin() + static_cast<long>(i));
    }
  }
  const std::u16string& marker = texts.time_marker[time.wHour < 12 ? 0 : 1];
  int hour_12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
  std::u16string out;
  for (const PictureElement& element : elements) {
    int digits = element.run >= 2 ? 2 : 1;
    switch (element.letter) {
      case 0:
        out += element.literal;
        break;
      case u'H':
        out += number(time.wHour, digits);
        break;
      case u'h':
        out += number(force_24 ? time.wHour : hour_12, digits);
        break;
      case u'm':
        out += number(time.wMinute, digits);
        break;
      case u's':
        out += number(time.wSecond, digits);
        break;
      case u't':
        out += element.run >= 2 ? marker : marker.substr(0, 1);
        break;
      default:
        out += std::u16string(static_cast<size_t>(element.run), element.letter);
        break;
    }
  }
  return out;
}

std::u16string format_date(const LocaleTexts& texts, const SYSTEMTIME& date,
                           std::u16string_view picture) {
  // Russian months decline: "5 января" beside a day number, "январь" alone.
  bool has_day_number = false;
  scan_picture(picture, [&](char16_t letter, int run, const std::u16string&) {
    if (letter == u'd' && run <= 2) has_day_number = true;
  });
  int month = date.wMonth - 1;
  std::u16string out;
  scan_picture(picture, [&](char16_t letter, int run, const std::u16string& literal) {
    switch (letter) {
      case 0:
        out += literal;
        break;
      case u'd':
        if (run <= 2)
          out += number(date.wDay, run);
        else if (run == 3)
          out += texts.short_day_names[date.wDayOfWeek];
        else
          out += texts.full_day_names[date.wDayOfWeek];
        break;
      case u'M':
        if (run <= 2)
          out += number(date.wMonth, run);
        else if (run == 3)
          out += has_day_number ? texts.short_months[month] : texts.short_months_alone[month];
        else
          out += has_day_number ? texts.months[month] : texts.months_alone[month];
        break;
      case u'y':
        if (run == 1)
          out += number(date.wYear % 100, 1);
        else if (run == 2)
          out += number(date.wYear % 100, 2);
        else
          out += number(date.wYear, 4);
        break;
      case u'g':
        break;  // the era: none shown
      default:
        out += std::u16string(static_cast<size_t>(run), letter);
        break;
    }
  });
  return out;
}

// The record to format: the one given (checked, day of week recomputed) or the local now.
bool resolve_time(const SYSTEMTIME* given, SYSTEMTIME& time) {
  if (given == nullptr) {
    GetLocalTime(&time);
    return true;
  }
  int64_t unix_ms = 0;
  if (!system_time_to_unix_ms(*given, unix_ms)) return false;
  time = unix_ms_to_system_time(unix_ms);
  return true;
}

}  // namespace
}  // namespace corv

int GetLocaleInfoW(LCID /*locale*/, LCTYPE type, LPWSTR data, int size) {
  const corv::LocaleTexts& texts = corv::device_locale_texts();
  if (type == LOCALE_ITIME) return corv::deliver(texts.hours_24 ? u"1" : u"0", data, size);
  if (type == LOCALE_SSHORTTIME) return corv::deliver(texts.short_time_picture, data, size);
  if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
    // SDAYNAME1 is Monday; ICU counts from Sunday.
    return corv::deliver(texts.day_names[(type - LOCALE_SDAYNAME1 + 1) % 7], data, size);
  }
  if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
    return corv::deliver(texts.short_months_alone[type - LOCALE_SABBREVMONTHNAME1], data, size);
  }
  if (type == LOCALE_SABBREVMONTHNAME13) return corv::deliver(u"", data, size);
  return corv::fail(ERROR_INVALID_PARAMETER);
}

int GetTimeFormatW(LCID /*locale*/, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture,
                   LPWSTR output, int size) {
  SYSTEMTIME resolved{};
  if (time != nullptr && (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59)) {
    return corv::fail(ERROR_INVALID_PARAMETER);
  }
  if (time != nullptr)
    resolved = *time;
  else
    GetLocalTime(&resolved);
  const corv::LocaleTexts& texts = corv::device_locale_texts();
  std::u16string_view chosen;
  if (picture != nullptr)
    chosen = picture;
  else if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))
    chosen = texts.short_time_picture;
  else
    chosen = texts.medium_time_picture;
  return corv::deliver(corv::format_time(texts, flags, resolved, chosen), output, size);
}

int GetDateFormatW(LCID /*locale*/, DWORD /*flags*/, const SYSTEMTIME* date, LPCWSTR picture,
                   LPWSTR output, int size) {
  SYSTEMTIME resolved{};
  if (date != nullptr) {
    // Only the date counts; a time of day out of range does not spoil it.
    SYSTEMTIME day_only = *date;
    day_only.wHour = day_only.wMinute = day_only.wSecond = day_only.wMilliseconds = 0;
    if (!corv::resolve_time(&day_only, resolved)) return corv::fail(ERROR_INVALID_PARAMETER);
  } else {
    corv::resolve_time(nullptr, resolved);
  }
  const corv::LocaleTexts& texts = corv::device_locale_texts();
  std::u16string_view chosen = picture != nullptr ? std::u16string_view(picture)
                                                  : std::u16string_view(texts.short_date_picture);
  return corv::deliver(corv::format_date(texts, resolved, chosen), output, size);
}
