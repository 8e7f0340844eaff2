// The device clock: GetLocalTime and friends, the device's time zone, Sleep and
// GetTickCount.
//
// Nothing on the reading side writes the device log: every log line reads the clock.
#include "base/clock.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "base/device.h"
#include "base/device_log.h"
#include "base/file_watch.h"
#include "base/time_zone.h"

namespace corv {
namespace {

using Zone = std::shared_ptr<const TimeZone>;

// Zones by id, each read once: the clock is read every second and for every log line. An
// id the zone database does not know is remembered as null.
Zone find_zone(const std::string& id) {
  // Never destroyed: threads still read the clock while the program exits.
  static std::mutex& mutex = *new std::mutex;
  static std::map<std::string, Zone>& zones = *new std::map<std::string, Zone>;
  std::lock_guard lock(mutex);
  auto found = zones.find(id);
  if (found != zones.end()) return found->second;
  Zone zone = TimeZone::load(id);
  zones.emplace(id, zone);
  return zone;
}

// The zone id inside a zoneinfo path: "/usr/share/zoneinfo/Europe/Moscow" gives
// "Europe/Moscow"; empty when the path is no zoneinfo path.
std::string zone_of_path(const std::string& path) {
  constexpr std::string_view kMarker = "zoneinfo/";
  size_t at = path.rfind(kMarker);
  if (at == std::string::npos) return {};
  std::string id = path.substr(at + kMarker.size());
  for (std::string_view prefix : {"posix/", "right/"}) {
    if (id.rfind(prefix, 0) == 0) id.erase(0, prefix.size());
  }
  return id;
}

// The host's zone: TZ first, as the C library does, then the /etc/localtime link, then the
// name Debian keeps in /etc/timezone, then UTC. A change of /etc/localtime is seen at the
// next reading.
constexpr const char* kHostZoneLink = "/etc/localtime";

struct HostZoneLink {
  std::mutex mutex;
  std::string zone;    // the link's zone as last read; empty when it names none we know
  uint64_t reads = 0;  // how often it was read: a new count may be a new zone
};

HostZoneLink& host_zone_link() {
  static HostZoneLink& instance = *new HostZoneLink;  // never destroyed, as above
  return instance;
}

WatchedFile host_zone_link_file() {
  static const WatchedFile file = watched_file(kHostZoneLink);
  return file;
}

// Reads the link again when inotify says it changed (reading inotify first, or answering
// from its last read); returns how often it was read so far.
uint64_t refresh_host_zone_link(bool read_events) {
  HostZoneLink& link = host_zone_link();
  std::lock_guard lock(link.mutex);
  bool changed = read_events ? file_may_have_changed(host_zone_link_file())
                             : file_may_have_changed_without_reading(host_zone_link_file());
  if (!changed) return link.reads;
  link.reads++;
  char target[PATH_MAX];
  ssize_t length = ::readlink(kHostZoneLink, target, sizeof target - 1);
  link.zone =
      length > 0 ? zone_of_path(std::string(target, static_cast<size_t>(length))) : std::string();
  if (!link.zone.empty() && find_zone(link.zone) == nullptr) link.zone.clear();
  return link.reads;
}

std::string host_time_zone_id() {
  if (const char* variable = std::getenv("TZ"); variable != nullptr && *variable != 0) {
    std::string id = *variable == ':' ? variable + 1 : variable;
    if (id.find("zoneinfo/") != std::string::npos) id = zone_of_path(id);
    if (find_zone(id) != nullptr) return id;
  }
  refresh_host_zone_link(true);
  {
    HostZoneLink& link = host_zone_link();
    std::lock_guard lock(link.mutex);
    if (!link.zone.empty()) return link.zone;
  }
  static const std::string& named = *new std::string([] {
    std::string text;
    if (FILE* file = std::fopen("/etc/timezone", "re")) {
      char line[256];
      if (std::fgets(line, sizeof line, file) != nullptr) text = line;
      std::fclose(file);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return find_zone(text) != nullptr ? text : std::string("Etc/UTC");
  }());
  return named;
}

std::string zone_id_of(const DeviceConfig& config) {
  if (!config.time_zone.empty() && find_zone(config.time_zone) != nullptr) {
    return config.time_zone;
  }
  return host_time_zone_id();
}

Zone zone_of(const DeviceConfig& config) {
  Zone zone = find_zone(zone_id_of(config));
  return zone != nullptr ? zone : TimeZone::utc();
}

// What a reading of the clock needs of the device's settings, kept between readings:
// the clock is read every second and for every log line, and copying device.conf's
// snapshot and resolving the zone each time cost more than the reading itself.
struct ClockSettings {
  int64_t offset_ms = 0;
  bool frozen = false;
  SYSTEMTIME frozen_time{};  // the pinned local time, when frozen
  Zone zone;
};

struct ClockSettingsCache {
  std::mutex mutex;
  bool known = false;
  uint64_t config_version = 0;
  uint64_t host_zone_reads = 0;
  std::string tz_variable;  // TZ as it was when the settings were made
  ClockSettings settings;
};

ClockSettingsCache& clock_settings_cache() {
  static ClockSettingsCache& instance = *new ClockSettingsCache;  // never destroyed
  return instance;
}

// TZ as it is now; empty when unset.
const char* tz_variable() {
  const char* variable = std::getenv("TZ");
  return variable != nullptr ? variable : "";
}

// The settings as they are now. One read of inotify's queue answers for device.conf and
// the host's zone link together; only a change makes them again. No lock is held while
// device.conf is read, since a bad value there writes a log line, which reads the clock.
ClockSettings clock_settings() {
  const uint64_t version = device_config_version();
  const uint64_t host_zone_reads = refresh_host_zone_link(false);
  ClockSettingsCache& cache = clock_settings_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.known && cache.host_zone_reads == host_zone_reads &&
        cache.config_version == version && cache.tz_variable == tz_variable()) {
      return cache.settings;
    }
  }
  DeviceConfig config = device_config();
  ClockSettings settings;
  settings.offset_ms = config.clock_offset_ms;
  // A pinned clock reads back exactly as it was set, even a local time the zone skips.
  settings.frozen =
      !config.clock_frozen.empty() && parse_local_time(config.clock_frozen, settings.frozen_time);
  settings.zone = zone_of(config);
  std::lock_guard lock(cache.mutex);
  cache.known = true;
  cache.config_version = version;
  cache.host_zone_reads = host_zone_reads;
  cache.tz_variable = tz_variable();
  cache.settings = settings;
  return settings;
}

int64_t host_utc_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// Calendar's defaults: a skipped time takes the former offset, a repeated one the latter.
int64_t local_to_utc(const TimeZone& zone, int64_t wall_ms) {
  return zone.local_to_utc(wall_ms, TimeZone::Choice::former, TimeZone::Choice::latter);
}

// The due instant of a local time (see local_due_to_utc_ms in the header).
int64_t local_due_to_utc(const TimeZone& zone, int64_t wall_ms) {
  // The offset before a change: a repeated time is its first occurrence, and a skipped
  // one lands after the change, as far past it as the time lies inside the gap.
  int64_t utc_ms = zone.local_to_utc(wall_ms, TimeZone::Choice::former, TimeZone::Choice::former);
  if (utc_ms + zone.offset_at(utc_ms) == wall_ms) return utc_ms;
  // The clocks there show another time than asked: it was skipped, so the change itself,
  // the last change up to that instant, is the first valid instant after the gap.
  int64_t change_ms = 0;
  return zone.previous_change(utc_ms, change_ms) ? change_ms : utc_ms;
}

SYSTEMTIME utc_to_local(const TimeZone& zone, int64_t utc_ms) {
  return unix_ms_to_system_time(saturating_add(utc_ms, zone.offset_at(utc_ms)));
}

int64_t now_utc_ms(const ClockSettings& settings) {
  if (settings.frozen) {
    int64_t wall_ms = 0;
    system_time_to_unix_ms(settings.frozen_time, wall_ms);
    return local_to_utc(*settings.zone, wall_ms);
  }
  return saturating_add(host_utc_ms(), settings.offset_ms);
}

// Moves the device clock so that it reads utc_ms now: the frozen instant when the clock
// is pinned, the offset from host UTC otherwise.
// False when device.conf could not keep the new clock.
bool set_device_clock(const ClockSettings& settings, int64_t utc_ms) {
  SYSTEMTIME local = utc_to_local(*settings.zone, utc_ms);
  if (settings.frozen) {
    if (!set_device_property("clock_frozen", format_local_time(local))) return false;
    LogLine("time.set").add("local", format_local_time(local)).add("frozen", true).write();
    return true;
  }
  int64_t offset = utc_ms - host_utc_ms();
  if (!set_device_property("clock_offset_ms", std::to_string(offset))) return false;
  LogLine("time.set").add("local", format_local_time(local)).add("offset_ms", offset).write();
  return true;
}

// Reads exactly `count` decimal digits at text[at].
bool read_digits(const std::string& text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string format_local_time(const SYSTEMTIME& time) {
  char text[48];  // room for any WORD in every field
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
  return text;
}

bool parse_local_time(const std::string& text, SYSTEMTIME& time) {
  // YYYY-MM-DDTHH:MM:SS, then optionally .mmm
  if (text.size() != 19 && text.size() != 23) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return false;
  }
  int year, month, day, hour, minute, second, milliseconds = 0;
  if (!read_digits(text, 0, 4, year) || !read_digits(text, 5, 2, month) ||
      !read_digits(text, 8, 2, day) || !read_digits(text, 11, 2, hour) ||
      !read_digits(text, 14, 2, minute) || !read_digits(text, 17, 2, second)) {
    return false;
  }
  if (text.size() == 23 && (text[19] != '.' || !read_digits(text, 20, 3, milliseconds))) {
    return false;
  }
  SYSTEMTIME parsed{};
  parsed.wYear = static_cast<WORD>(year);
  parsed.wMonth = static_cast<WORD>(month);
  parsed.wDay = static_cast<WORD>(day);
  parsed.wHour = static_cast<WORD>(hour);
  parsed.wMinute = static_cast<WORD>(minute);
  parsed.wSecond = static_cast<WORD>(second);
  parsed.wMilliseconds = static_cast<WORD>(milliseconds);
  int64_t unix_ms = 0;
  if (!system_time_to_unix_ms(parsed, unix_ms)) return false;
  time = unix_ms_to_system_time(unix_ms);  // fills in the day of week
  return true;
}

int64_t device_now_utc_ms() { return now_utc_ms(clock_settings()); }

bool local_to_utc_ms(const SYSTEMTIME& local_time, int64_t& utc_ms) {
  int64_t wall_ms = 0;
  if (!system_time_to_unix_ms(local_time, wall_ms)) return false;
  utc_ms = local_to_utc(*clock_settings().zone, wall_ms);
  return true;
}

bool local_due_to_utc_ms(const SYSTEMTIME& local_time, int64_t& utc_ms) {
  int64_t wall_ms = 0;
  if (!system_time_to_unix_ms(local_time, wall_ms)) return false;
  utc_ms = local_due_to_utc(*clock_settings().zone, wall_ms);
  return true;
}

SYSTEMTIME utc_ms_to_local(int64_t utc_ms) { return utc_to_local(*clock_settings().zone, utc_ms); }

std::string device_time_zone_id() { return zone_id_of(device_config()); }

bool is_known_time_zone(const std::string& zone) { return find_zone(zone) != nullptr; }

bool set_device_time_zone(const std::string& zone) {
  if (!zone.empty() && !is_known_time_zone(zone)) return false;
  if (!set_device_property("time_zone", zone)) return false;
  LogLine("tz.set").add("zone", zone).add("effective", device_time_zone_id()).write();
  return true;
}

}  // namespace corv

void GetLocalTime(SYSTEMTIME* local_time) {
  if (local_time == nullptr) return;
  corv::ClockSettings settings = corv::clock_settings();
  // A pinned clock reads back exactly as it was set, even a local time the zone skips.
  if (settings.frozen) {
    *local_time = settings.frozen_time;
    return;
  }
  *local_time = corv::utc_to_local(*settings.zone, corv::now_utc_ms(settings));
}

void GetSystemTime(SYSTEMTIME* universal_time) {
  if (universal_time == nullptr) return;
  *universal_time = corv::unix_ms_to_system_time(corv::now_utc_ms(corv::clock_settings()));
}

BOOL SetLocalTime(const SYSTEMTIME* local_time) {
  int64_t wall_ms = 0;
  if (local_time == nullptr || !corv::system_time_to_unix_ms(*local_time, wall_ms)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  corv::ClockSettings settings = corv::clock_settings();
  if (settings.frozen) {
    // Pinned: keep the local time as given, so it reads back unchanged.
    std::string text = corv::format_local_time(corv::unix_ms_to_system_time(wall_ms));
    if (!corv::set_device_property("clock_frozen", text)) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    corv::LogLine("time.set").add("local", text).add("frozen", true).write();
    return TRUE;
  }
  if (!corv::set_device_clock(settings, corv::local_to_utc(*settings.zone, wall_ms))) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL SetSystemTime(const SYSTEMTIME* universal_time) {
  int64_t utc_ms = 0;
  if (universal_time == nullptr || !corv::system_time_to_unix_ms(*universal_time, utc_ms)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!corv::set_device_clock(corv::clock_settings(), utc_ms)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

DWORD GetTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
  return static_cast<DWORD>(milliseconds);  // wraps at 2^32, as the platform's does
}
