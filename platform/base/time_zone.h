// A time zone of the host's zone database (/usr/share/zoneinfo, the TZif files the C
// library reads): the offset from UTC at any instant, local times back to UTC and the
// changes of offset. A zone is read once and never changes, so its calls are safe from
// any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corv {

class TimeZone {
 public:
  // The zone with this id ("Europe/Moscow", "Etc/GMT-3", "UTC"), or null when the database
  // has no such zone or the id is no zone name (an absolute path, "..", a folder).
  static std::shared_ptr<const TimeZone> load(const std::string& id);
  // UTC, built in, for a host with no zone database.
  static std::shared_ptr<const TimeZone> utc();
  // Reads a TZif image; null when it is not one.
  static std::shared_ptr<const TimeZone> parse(const std::string& image);

  // Local time minus UTC at a UTC instant, in milliseconds.
  int64_t offset_at(int64_t utc_ms) const;

  // Which instant a local time that the clocks skip (a gap) or show twice (an overlap)
  // means: the one read with the offset before the change, or the one after it.
  enum class Choice { former, latter };
  // A local wall-clock time (milliseconds since 1970 as if local were UTC) to UTC.
  int64_t local_to_utc(int64_t wall_ms, Choice skipped, Choice repeated) const;
  // The latest change of offset at or before a UTC instant; false when there is none.
  bool previous_change(int64_t utc_ms, int64_t& change_utc_ms) const;

 private:
  // The rule of the file's footer, which carries the zone on past its last listed change.
  struct Rule {
    // A date of the rule: Julian day 1-365 without 29 February (J), day 0-365 counting
    // it, or the w-th (5: last) weekday d of month m (M).
    struct Date {
      char kind = 'M';
      int day = 0;
      int week = 0;
      int month = 0;
      int64_t time_s = 7200;  // local time of day of the change, may be negative or past 24 h
    };
    int64_t standard_s = 0;  // standard offset, east of UTC positive
    bool has_summer = false;
    int64_t summer_s = 0;
    Date start;  // summer time begins, in standard local time
    Date end;    // summer time ends, in summer local time
  };

  static bool parse_rule(const std::string& text, Rule& rule);
  // The year's two changes of the footer rule in UTC seconds: summer time starts, ends.
  void rule_changes(int64_t year, int64_t& start_s, int64_t& end_s) const;
  int64_t rule_offset_s(int64_t utc_s) const;
  bool rule_previous_change(int64_t utc_s, int64_t& change_s) const;

  std::vector<int64_t> change_times_s_;  // UTC seconds, ascending
  std::vector<int64_t> offset_after_s_;  // the offset from each change on
  int64_t offset_before_s_ = 0;          // the offset before the first change
  bool has_rule_ = false;
  Rule rule_;
};

}  // namespace corv
