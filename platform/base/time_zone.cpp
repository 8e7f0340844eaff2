// Zones from the host's TZif files. A file lists the changes of offset up to some year;
// its footer, a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3", carries the zone on.
#include "base/time_zone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace corv {
namespace {

constexpr const char* kZoneFolder = "/usr/share/zoneinfo/";
constexpr size_t kLargestZoneFile = 1 << 20;
constexpr int64_t kSecondsPerDay = 86400;
// Wider than any offset and any change of one, so that the offsets this far before and
// after a local time are those on either side of a change near it.
constexpr int64_t kChangeWindowMs = 2 * kSecondsPerDay * 1000;

int64_t floor_div(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t floor_mod(int64_t value, int64_t divisor) {
  return value - floor_div(value, divisor) * divisor;
}

int64_t days_from_civil(int64_t year, int month, int day) {
  year -= month <= 2;
  int64_t era = floor_div(year, 400);
  int64_t year_of_era = year - era * 400;
  int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int64_t year_of_days(int64_t days) {
  days += 719468;
  int64_t era = floor_div(days, 146097);
  int64_t day_of_era = days - era * 146097;
  int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 is March
  return year_of_era + era * 400 + (month_index >= 10 ? 1 : 0);
}

bool is_leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// A zone id is a relative path of plain names inside the zone folder.
bool is_zone_name(const std::string& id) {
  if (id.empty() || id.size() > 255 || id.front() == '/' || id.back() == '/') return false;
  for (char c : id) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '+' || c == '-' || c == '/';
    if (!plain) return false;
  }
  if (id.find("//") != std::string::npos || id.find("..") != std::string::npos) return false;
  // Not zones: the host's own setting, the default rules, copies that count leap seconds.
  for (std::string_view other : {"localtime", "posixrules"}) {
    if (id == other) return false;
  }
  for (std::string_view prefix : {"right/", "posix/"}) {
    if (id.rfind(prefix, 0) == 0) return false;
  }
  return true;
}

bool read_zone_file(const std::string& path, std::string& image) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool ok = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<size_t>(status.st_size) <= kLargestZoneFile;
  if (ok) {
    image.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < image.size()) {
      ssize_t got = ::read(descriptor, image.data() + done, image.size() - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    image.resize(done);
  }
  ::close(descriptor);
  return ok;
}

// Reads big-endian numbers from a TZif image, refusing to run past its end.
class Reader {
 public:
  explicit Reader(const std::string& image) : image_(image) {}
  bool skip(size_t count) {
    if (count > image_.size() - at_) return false;
    at_ += count;
    return true;
  }
  bool number(size_t width, int64_t& value) {
    if (width > image_.size() - at_) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < width; ++i)
      bits = bits << 8 | static_cast<unsigned char>(image_[at_ + i]);
    at_ += width;
    // Sign-extend from the width read.
    if (width < 8 && (bits >> (width * 8 - 1)) != 0) bits |= ~uint64_t{0} << (width * 8);
    value = static_cast<int64_t>(bits);
    return true;
  }
  size_t at() const { return at_; }

 private:
  const std::string& image_;
  size_t at_ = 0;
};

// The header's counts, in the order the file gives them.
struct Counts {
  int64_t utc_indicators, standard_indicators, leap_seconds, changes, types, characters;
};

bool read_header(Reader& reader, const std::string& image, char& version, Counts& counts) {
  size_t start = reader.at();
  if (image.size() - start < 44 || image.compare(start, 4, "TZif") != 0) return false;
  version = image[start + 4];
  reader.skip(20);
  int64_t* fields[] = {&counts.utc_indicators, &counts.standard_indicators,
                       &counts.leap_seconds,   &counts.changes,
                       &counts.types,          &counts.characters};
  for (int64_t* field : fields) {
    if (!reader.number(4, *field) || *field < 0) return false;
  }
  return counts.types >= 1;
}

size_t block_size(const Counts& counts, size_t time_width) {
  return static_cast<size_t>(counts.changes) * (time_width + 1) +
         static_cast<size_t>(counts.types) * 6 + static_cast<size_t>(counts.characters) +
         static_cast<size_t>(counts.leap_seconds) * (time_width + 4) +
         static_cast<size_t>(counts.standard_indicators + counts.utc_indicators);
}

// POSIX TZ text: a zone abbreviation, "CET" or "<+03>".
bool parse_abbreviation(const std::string& text, size_t& at) {
  size_t start = at;
  if (at < text.size() && text[at] == '<') {
    size_t close = text.find('>', at);
    if (close == std::string::npos) return false;
    at = close + 1;
    return close - start >= 2;
  }
  while (at < text.size() &&
         ((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z'))) {
    ++at;
  }
  return at - start >= 3;
}

// [+-]hh[:mm[:ss]] in seconds.
bool parse_clock(const std::string& text, size_t& at, int64_t& seconds) {
  int sign = 1;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) sign = text[at++] == '-' ? -1 : 1;
  int64_t parts[3] = {0, 0, 0};
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != ':') break;
      ++at;
    }
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      parts[part] = parts[part] * 10 + (text[at++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
  }
  seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
  return true;
}

bool parse_integer(const std::string& text, size_t& at, int& value) {
  size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 4) {
    value = value * 10 + (text[at++] - '0');
  }
  return at > start;
}

}  // namespace

bool TimeZone::parse_rule(const std::string& text, Rule& rule) {
  size_t at = 0;
  int64_t west = 0;
  if (!parse_abbreviation(text, at) || !parse_clock(text, at, west)) return false;
  rule.standard_s = -west;
  if (at == text.size()) return true;
  if (!parse_abbreviation(text, at)) return false;
  rule.has_summer = true;
  rule.summer_s = rule.standard_s + 3600;
  if (at < text.size() && text[at] != ',') {
    if (!parse_clock(text, at, west)) return false;
    rule.summer_s = -west;
  }
  // Without dates POSIX leaves the rule to the implementation: the common North American one.
  std::string dates = at == text.size() ? std::string(",M3.2.0,M11.1.0") : text.substr(at);
  size_t position = 0;
  for (Rule::Date* date : {&rule.start, &rule.end}) {
    if (position >= dates.size() || dates[position] != ',') return false;
    ++position;
    if (position < dates.size() && dates[position] == 'M') {
      ++position;
      date->kind = 'M';
      int day = 0;
      if (!parse_integer(dates, position, date->month) || position >= dates.size() ||
          dates[position++] != '.' || !parse_integer(dates, position, date->week) ||
          position >= dates.size() || dates[position++] != '.' ||
          !parse_integer(dates, position, day)) {
        return false;
      }
      date->day = day;
      if (date->month < 1 || date->month > 12 || date->week < 1 || date->week > 5 || day > 6) {
        return false;
      }
    } else {
      date->kind = 'n';
      if (position < dates.size() && dates[position] == 'J') {
        date->kind = 'J';
        ++position;
      }
      if (!parse_integer(dates, position, date->day)) return false;
      if (date->kind == 'J' ? (date->day < 1 || date->day > 365) : date->day > 365) return false;
    }
    date->time_s = 7200;
    if (position < dates.size() && dates[position] == '/') {
      ++position;
      if (!parse_clock(dates, position, date->time_s)) return false;
    }
  }
  return position == dates.size();
}

void TimeZone::rule_changes(int64_t year, int64_t& start_s, int64_t& end_s) const {
  auto day_of = [year](const Rule::Date& date) -> int64_t {
    int64_t january_first = days_from_civil(year, 1, 1);
    if (date.kind == 'J') return january_first + date.day - 1 + (is_leap(year) && date.day >= 60);
    if (date.kind == 'n') return january_first + date.day;
    int64_t first = days_from_civil(year, date.month, 1);
    int64_t weekday_of_first = floor_mod(first + 4, 7);  // 1970-01-01 was a Thursday
    int64_t day = (date.day - weekday_of_first + 7) % 7 + (date.week - 1) * 7;
    while (day >= days_in_month(year, date.month)) day -= 7;
    return first + day;
  };
  start_s = day_of(rule_.start) * kSecondsPerDay + rule_.start.time_s - rule_.standard_s;
  end_s = day_of(rule_.end) * kSecondsPerDay + rule_.end.time_s - rule_.summer_s;
}

int64_t TimeZone::rule_offset_s(int64_t utc_s) const {
  if (!rule_.has_summer) return rule_.standard_s;
  int64_t year = year_of_days(floor_div(utc_s + rule_.standard_s, kSecondsPerDay));
  int64_t start = 0;
  int64_t end = 0;
  rule_changes(year, start, end);
  bool summer = start < end ? (utc_s >= start && utc_s < end) : !(utc_s >= end && utc_s < start);
  return summer ? rule_.summer_s : rule_.standard_s;
}

bool TimeZone::rule_previous_change(int64_t utc_s, int64_t& change_s) const {
  if (!rule_.has_summer) return false;
  int64_t year = year_of_days(floor_div(utc_s + rule_.standard_s, kSecondsPerDay));
  bool found = false;
  for (int64_t y = year - 1; y <= year + 1; ++y) {
    int64_t changes[2];
    rule_changes(y, changes[0], changes[1]);
    for (int64_t change : changes) {
      if (change <= utc_s && (!found || change > change_s)) {
        change_s = change;
        found = true;
      }
    }
  }
  return found;
}

std::shared_ptr<const TimeZone> TimeZone::parse(const std::string& image) {
  Reader reader(image);
  char version = 0;
  Counts counts{};
  if (!read_header(reader, image, version, counts)) return nullptr;
  size_t time_width = 4;
  if (version >= '2') {
    // The 64-bit block after the first one is the one to read.
    if (!reader.skip(block_size(counts, 4)) || !read_header(reader, image, version, counts)) {
      return nullptr;
    }
    time_width = 8;
  }
  std::vector<int64_t> times(static_cast<size_t>(counts.changes));
  std::vector<int64_t> type_of_change(times.size());
  for (int64_t& time : times) {
    if (!reader.number(time_width, time)) return nullptr;
  }
  for (int64_t& type : type_of_change) {
    if (!reader.number(1, type) || type < 0 || type >= counts.types) return nullptr;
    type &= 0xFF;
  }
  std::vector<int64_t> type_offsets(static_cast<size_t>(counts.types));
  for (int64_t& offset : type_offsets) {
    if (!reader.number(4, offset) || !reader.skip(2)) return nullptr;
  }
  size_t rest = static_cast<size_t>(counts.characters) +
                static_cast<size_t>(counts.leap_seconds) * (time_width + 4) +
                static_cast<size_t>(counts.standard_indicators + counts.utc_indicators);
  if (!reader.skip(rest)) return nullptr;

  auto zone = std::make_shared<TimeZone>();
  zone->offset_before_s_ = type_offsets[0];
  int64_t current = zone->offset_before_s_;
  for (size_t i = 0; i < times.size(); ++i) {
    if (!zone->change_times_s_.empty() && times[i] <= zone->change_times_s_.back()) return nullptr;
    int64_t offset = type_offsets[static_cast<size_t>(type_of_change[i])];
    // A change of name or of summer-time flag alone moves no clock.
    if (offset == current) continue;
    zone->change_times_s_.push_back(times[i]);
    zone->offset_after_s_.push_back(offset);
    current = offset;
  }
  if (time_width == 8 && reader.at() < image.size() && image[reader.at()] == '\n') {
    size_t end = image.find('\n', reader.at() + 1);
    std::string footer = image.substr(
        reader.at() + 1, end == std::string::npos ? std::string::npos : end - reader.at() - 1);
    if (!footer.empty()) zone->has_rule_ = parse_rule(footer, zone->rule_);
  }
  return zone;
}

std::shared_ptr<const TimeZone> TimeZone::load(const std::string& id) {
  if (!is_zone_name(id)) return nullptr;
  std::string image;
  if (!read_zone_file(kZoneFolder + id, image)) return nullptr;
  return parse(image);
}

std::shared_ptr<const TimeZone> TimeZone::utc() {
  // Never destroyed: threads read the clock while the program exits.
  static const auto& zone = *new std::shared_ptr<const TimeZone>(std::make_shared<TimeZone>());
  return zone;
}

int64_t TimeZone::offset_at(int64_t utc_ms) const {
  int64_t utc_s = floor_div(utc_ms, 1000);
  auto after = std::upper_bound(change_times_s_.begin(), change_times_s_.end(), utc_s);
  if (after == change_times_s_.end() && has_rule_) return rule_offset_s(utc_s) * 1000;
  if (after == change_times_s_.begin()) return offset_before_s_ * 1000;
  return offset_after_s_[static_cast<size_t>(after - change_times_s_.begin()) - 1] * 1000;
}

int64_t TimeZone::local_to_utc(int64_t wall_ms, Choice skipped, Choice repeated) const {
  int64_t before = offset_at(wall_ms - kChangeWindowMs);
  int64_t after = offset_at(wall_ms + kChangeWindowMs);
  int64_t with_before = wall_ms - before;
  int64_t with_after = wall_ms - after;
  if (before == after) return with_before;
  bool before_holds = offset_at(with_before) == before;
  bool after_holds = offset_at(with_after) == after;
  if (before_holds && after_holds) return repeated == Choice::former ? with_before : with_after;
  if (before_holds) return with_before;
  if (after_holds) return with_after;
  return skipped == Choice::former ? with_before : with_after;
}

bool TimeZone::previous_change(int64_t utc_ms, int64_t& change_utc_ms) const {
  int64_t utc_s = floor_div(utc_ms, 1000);
  bool past_table = change_times_s_.empty() || utc_s >= change_times_s_.back();
  int64_t change_s = 0;
  if (has_rule_ && past_table && rule_previous_change(utc_s, change_s) &&
      (change_times_s_.empty() || change_s > change_times_s_.back())) {
    change_utc_ms = change_s * 1000;
    return true;
  }
  auto after = std::upper_bound(change_times_s_.begin(), change_times_s_.end(), utc_s);
  if (after == change_times_s_.begin()) return false;
  change_utc_ms = *(after - 1) * 1000;
  return true;
}

}  // namespace corv
