#include "base/time_zone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/clock.h"

namespace {

using corv::TimeZone;
using Choice = corv::TimeZone::Choice;

int64_t ms_of(const std::string& text) {
  SYSTEMTIME time{};
  EXPECT_TRUE(corv::parse_local_time(text, time)) << text;
  int64_t unix_ms = 0;
  EXPECT_TRUE(corv::system_time_to_unix_ms(time, unix_ms));
  return unix_ms;
}

std::string text_of(int64_t unix_ms) {
  return corv::format_local_time(corv::unix_ms_to_system_time(unix_ms));
}

// A TZif image with no listed changes, one type of `offset_s` and the footer rule given:
// the zone is all rule, so these tests see the footer's reading alone.
std::string rule_only_zone(int32_t offset_s, const std::string& rule) {
  auto number = [](std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
  };
  std::string block;
  auto header = [&] {
    block += "TZif2";
    block += std::string(15, '\0');
    for (uint32_t count : {0u, 0u, 0u, 0u, 1u, 4u}) number(block, count);
    number(block, static_cast<uint32_t>(offset_s));
    block += std::string("\0\0", 2);
    block += std::string("STD\0", 4);
  };
  header();  // the 32-bit block
  header();  // the 64-bit block
  return block + "\n" + rule + "\n";
}

TEST(TimeZoneRule, OffsetsChangesAndLocalTimesFollowTheFooter) {
  struct Case {
    const char* rule;
    const char* utc;       // an instant
    int64_t offset_hours;  // the offset then
    const char* change;    // the latest change up to it, "" for none
  } cases[] = {
      // Central Europe: last Sunday of March 01:00 UTC to last Sunday of October 01:00 UTC.
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2027-07-01T00:00:00", 2, "2027-03-28T01:00:00.000"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2027-12-01T00:00:00", 1, "2027-10-31T01:00:00.000"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2027-01-15T00:00:00", 1, "2026-10-25T01:00:00.000"},
      // The southern half of the world: summer time spans the new year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2027-01-15T00:00:00", 11, "2026-10-03T16:00:00.000"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2027-07-01T00:00:00", 10, "2027-04-03T16:00:00.000"},
      // No summer time, an offset in angle brackets: no change ever.
      {"<+03>-3", "2027-07-01T00:00:00", 3, ""},
      // Summer time all year, from Julian dates with times past midnight.
      {"EST5EDT4,0/0,J365/25", "2027-07-01T00:00:00", -4, "2027-01-01T05:00:00.000"},
      // No dates: the common North American rule.
      {"EST5EDT", "2027-07-01T00:00:00", -4, "2027-03-14T07:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " at " + c.utc);
    auto zone = TimeZone::parse(rule_only_zone(0, c.rule));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->offset_at(ms_of(c.utc)), c.offset_hours * 3600000);
    int64_t change = 0;
    bool found = zone->previous_change(ms_of(c.utc), change);
    EXPECT_EQ(found, *c.change != 0);
    if (found) {
      EXPECT_EQ(text_of(change), c.change);
    }
  }
}

TEST(TimeZoneRule, SkippedAndRepeatedLocalTimesTakeTheChosenSide) {
  auto zone = TimeZone::parse(rule_only_zone(3600, "CET-1CEST,M3.5.0,M10.5.0/3"));
  ASSERT_NE(zone, nullptr);
  struct Case {
    const char* local;
    Choice skipped, repeated;
    const char* utc;
  } cases[] = {
      {"2027-03-28T02:30:00", Choice::former, Choice::latter, "2027-03-28T01:30:00.000"},
      {"2027-03-28T02:30:00", Choice::latter, Choice::latter, "2027-03-28T00:30:00.000"},
      {"2027-10-31T02:30:00", Choice::former, Choice::former, "2027-10-31T00:30:00.000"},
      {"2027-10-31T02:30:00", Choice::former, Choice::latter, "2027-10-31T01:30:00.000"},
      {"2027-06-01T12:00:00", Choice::former, Choice::latter, "2027-06-01T10:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    EXPECT_EQ(text_of(zone->local_to_utc(ms_of(c.local), c.skipped, c.repeated)), c.utc);
  }
}

TEST(TimeZoneFile, BrokenImagesAreRefused) {
  std::string good = rule_only_zone(3600, "CET-1CEST,M3.5.0,M10.5.0/3");
  ASSERT_NE(TimeZone::parse(good), nullptr);
  EXPECT_EQ(TimeZone::parse(""), nullptr);
  EXPECT_EQ(TimeZone::parse("TZif2"), nullptr);
  EXPECT_EQ(TimeZone::parse("Zone Europe/Berlin 0:53:28 - LMT 1893 Apr"), nullptr);
  EXPECT_EQ(TimeZone::parse(good.substr(0, 60)), nullptr);
  // A footer that is no rule leaves the zone at its last offset.
  auto unruled = TimeZone::parse(rule_only_zone(3600, "CET-1CEST,M13.5.0,M10.5.0"));
  ASSERT_NE(unruled, nullptr);
  EXPECT_EQ(unruled->offset_at(ms_of("2027-07-01T00:00:00")), 3600000);
}

TEST(TimeZoneFile, OnlyZoneNamesOfTheDatabaseAreRead) {
  if (TimeZone::load("Europe/Berlin") == nullptr) GTEST_SKIP() << "no zone database on this host";
  for (const char* id : {"", "/etc/localtime", "../../../etc/passwd", "Europe/../Europe/Berlin",
                         "Europe//Berlin", "Europe/", "Europe", "localtime", "posixrules",
                         "right/Europe/Berlin", "Europe/Berlin\n", "Nowhere/Atlantis"}) {
    EXPECT_EQ(TimeZone::load(id), nullptr) << id;
  }
  // Past the listed changes the footer carries the zone on.
  auto berlin = TimeZone::load("Europe/Berlin");
  EXPECT_EQ(berlin->offset_at(ms_of("2300-07-01T00:00:00")), 7200000);
  EXPECT_EQ(berlin->offset_at(ms_of("2300-01-01T00:00:00")), 3600000);
  auto tokyo = TimeZone::load("Asia/Tokyo");
  ASSERT_NE(tokyo, nullptr);
  EXPECT_EQ(tokyo->offset_at(ms_of("2027-07-01T00:00:00")), 9 * 3600000);
}

}  // namespace
