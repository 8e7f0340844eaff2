#include "base/device_config_limits.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/clock.h"

namespace corv {
namespace {

// As `corv screen` takes them.
constexpr int kLargestScreenSide = 4096;
constexpr int kLargestDotsPerInch = 1200;
// The platform's records hold the years 1601 to 30827: a clock beyond them cannot be shown.
constexpr int64_t kFirstShownUnixMs = -11644473600000;  // 1601-01-01T00:00:00Z
constexpr int64_t kEndShownUnixMs = 910670515200000;    // 30828-01-01T00:00:00Z

// The value is listed before the fallback overwrites it: field refers to the config's own member,
// so the other order would report the default as the refused value.
template <typename Number>
void refuse_unless(bool within, const char* key, Number& field, Number fallback,
                   RefusedValues& refused) {
  if (within) return;
  refused.emplace_back(key, std::to_string(field));
  field = fallback;
}

}  // namespace

bool is_known_locale(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale wanted = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status) || wanted.isBogus() || *wanted.getLanguage() == 0) return false;
  // ICU's installed locales, read as names from its index: making a Locale of each of
  // several hundred would run much of ICU at every start.
  UResourceBundle* index = ures_openDirect(nullptr, "res_index", &status);
  UResourceBundle* installed = ures_getByKey(index, "InstalledLocales", nullptr, &status);
  bool found = false;
  while (U_SUCCESS(status) && !found && ures_hasNext(installed)) {
    UResourceBundle* item = ures_getNextResource(installed, nullptr, &status);
    const char* name = U_SUCCESS(status) ? ures_getKey(item) : nullptr;
    if (name != nullptr) {
      char language[ULOC_LANG_CAPACITY] = {};
      char country[ULOC_COUNTRY_CAPACITY] = {};
      UErrorCode part_status = U_ZERO_ERROR;
      uloc_getLanguage(name, language, sizeof language, &part_status);
      uloc_getCountry(name, country, sizeof country, &part_status);
      found = U_SUCCESS(part_status) && std::string(language) == wanted.getLanguage() &&
              std::string(country) == wanted.getCountry();
    }
    ures_close(item);
  }
  ures_close(installed);
  ures_close(index);
  return found;
}

void apply_config_limits(DeviceConfig& config, RefusedValues& refused) {
  const DeviceConfig defaults;
  bool width_ok = config.screen_width >= 1 && config.screen_width <= kLargestScreenSide;
  bool height_ok = config.screen_height >= 1 && config.screen_height <= kLargestScreenSide;
  // A size is taken whole or not at all.
  if (!width_ok || !height_ok) {
    // Both sides are listed even when one is good: 100000 by 320 reports two values and becomes
    // 240 by 320.
    refused.emplace_back("screen_width", std::to_string(config.screen_width));
    refused.emplace_back("screen_height", std::to_string(config.screen_height));
    config.screen_width = defaults.screen_width;
    config.screen_height = defaults.screen_height;
  }
  refuse_unless(config.dots_per_inch >= 1 && config.dots_per_inch <= kLargestDotsPerInch, "dpi",
                config.dots_per_inch, defaults.dots_per_inch, refused);
  refuse_unless(config.os_major_version == 4 || config.os_major_version == 5, "os_major",
                config.os_major_version, defaults.os_major_version, refused);
  refuse_unless(config.code_page == 65001 || config.code_page == 1251, "code_page",
                config.code_page, defaults.code_page, refused);
  // The limits hold for host time plus offset, so they move with the host clock. With the host at
  // 1700000000000 ms, the lowest offset accepted is -13344473600000 and those from 908970515200000
  // up are refused.
  int64_t host_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  // Compared without adding, which could overflow.
  bool offset_ok = config.clock_offset_ms >= kFirstShownUnixMs - host_ms &&
                   config.clock_offset_ms < kEndShownUnixMs - host_ms;
  refuse_unless(offset_ok, "clock_offset_ms", config.clock_offset_ms, defaults.clock_offset_ms,
                refused);
  // Empty means the host's zone, so it is not looked up.
  if (!config.time_zone.empty() && !is_known_time_zone(config.time_zone)) {
    refused.emplace_back("time_zone", config.time_zone);
    config.time_zone = defaults.time_zone;
  }
  if (!is_known_locale(config.locale)) {
    refused.emplace_back("locale", config.locale);
    config.locale = defaults.locale;
  }
  if (config.sound_profile != "sound" && config.sound_profile != "vibrate" &&
      config.sound_profile != "silent") {
    refused.emplace_back("sound_profile", config.sound_profile);
    config.sound_profile = defaults.sound_profile;
  }
}

}  // namespace corv
