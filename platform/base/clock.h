// The device clock inside the platform: the device's "now" in UTC milliseconds, the
// device's time zone, and conversions between SYSTEMTIME records, FILETIME values and
// milliseconds since 1970-01-01 UTC.
//
// Local time is host UTC plus the device's clock offset (device.conf clock_offset_ms), seen
// in the device's zone (time_zone; empty follows the host's). While clock_frozen is set the
// clock stands at that local instant. Everything here is safe to call from any thread and
// never writes the device log, since the log itself reads the clock.
#pragma once

#include <cstdint>
#include <string>

#include "corv/datetime.h"

namespace corv {

// FILETIME counts 100-nanosecond units from 1601-01-01; Unix milliseconds count from
// 1970-01-01. This many 100-nanosecond units lie between the two.
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerMillisecond = 10000;

int64_t filetime_to_int64(const FILETIME& time);
FILETIME int64_to_filetime(int64_t units);

// The calendar fields of a record taken as UTC, in Unix milliseconds. False when a field
// is out of range (wDayOfWeek is ignored) or the year lies outside 1601 to 30827.
bool system_time_to_unix_ms(const SYSTEMTIME& time, int64_t& unix_ms);
// The record for Unix milliseconds taken as UTC, with wDayOfWeek computed.
SYSTEMTIME unix_ms_to_system_time(int64_t unix_ms);

// The device's now: host UTC plus the clock offset, or the frozen instant.
int64_t device_now_utc_ms();

// A local time in the device zone to UTC. A local time that a change to summer time skips
// is read with the offset before the change (02:30 in a 02:00 to 03:00 gap is 03:30 summer
// time); one that the change back repeats is its later, standard-time occurrence. These are
// the usual calendar defaults. False for an invalid record.
bool local_to_utc_ms(const SYSTEMTIME& local_time, int64_t& utc_ms);
// When something set for a local time in the device zone falls due, in UTC. An alarm must
// not ring later than asked, nor twice: a local time that a change to summer time skips is
// due at the change itself, the first valid instant after the gap (02:30 in a 02:00 to
// 03:00 gap is due at 03:00 summer time); one that the change back repeats is due at its
// first, summer-time occurrence. False for an invalid record.
bool local_due_to_utc_ms(const SYSTEMTIME& local_time, int64_t& utc_ms);
SYSTEMTIME utc_ms_to_local(int64_t utc_ms);

// The zone the device uses now: its own when device.conf names a known one, else the host's.
std::string device_time_zone_id();
// Whether the host's zone database knows the zone ("Europe/Moscow", "Etc/GMT-3", ...).
bool is_known_time_zone(const std::string& zone);
// Sets the device's zone (empty: follow the host's) and logs "tz.set". False, changing
// nothing, for a zone the zone database does not know or when device.conf could not be written.
bool set_device_time_zone(const std::string& zone);

// "YYYY-MM-DDTHH:MM:SS.mmm", the form of clock_frozen and of the log's times.
std::string format_local_time(const SYSTEMTIME& time);
// Reads that form; the milliseconds are optional. False for anything else.
bool parse_local_time(const std::string& text, SYSTEMTIME& time);

}  // namespace corv
