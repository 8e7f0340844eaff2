#include "base/clock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "base/device.h"
#include "corv/datetime.h"
#include "support/test_device.h"

namespace {

// A function that returns a value cannot use ASSERT, so a bad text is recorded as a failure and
// the test carries on.
SYSTEMTIME parse(const std::string& text) {
  SYSTEMTIME time{};
  EXPECT_TRUE(corv::parse_local_time(text, time)) << text;
  return time;
}

std::string text_of(const SYSTEMTIME& time) { return corv::format_local_time(time); }

// Asks the host directly, past the device's offset, zone and pin, so it can serve as the
// independent reference. Nanoseconds are cut down to whole milliseconds.
int64_t host_utc_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Takes the fields as they stand, with no zone applied. That is why the value for a local time
// minus the value for the same moment in UTC gives the zone's offset.
int64_t unix_ms_of(const SYSTEMTIME& time) {
  int64_t unix_ms = 0;
  EXPECT_TRUE(corv::system_time_to_unix_ms(time, unix_ms));
  return unix_ms;
}

// GoogleTest builds a new fixture object for each test, so each one begins with a newly
// constructed TestDevice.
class DeviceClock : public ::testing::Test {
 protected:
  // Reads the whole log again on each call, so lines added since the last call are seen. A log
  // that does not exist yet gives an empty string.
  std::string log() const {
    std::ifstream in(device.folder() / "log.jsonl");
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  corv::testing::TestDevice device;
};

// Generous slack for a comparison with the host clock: the test may be descheduled.
constexpr int64_t kSlackMs = 5000;

TEST_F(DeviceClock, OffsetMovesTheClockAndTheZoneShowsIt) {
  device.set_property("time_zone", "Asia/Tokyo");  // UTC+9, no summer time
  // Three hours back, -10800000 ms. UTC on the device should then trail the host by that much, and
  // the zone must not add to it.
  device.set_property("clock_offset_ms", std::to_string(-3 * 3600 * 1000));
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  GetSystemTime(&universal);
  GetLocalTime(&local);
  EXPECT_NEAR(double(unix_ms_of(universal)), double(host_utc_ms() - 3 * 3600 * 1000), kSlackMs);
  // The offset moves both readings alike and drops out of the difference, which leaves Tokyo's
  // nine hours, 32400000 ms.
  EXPECT_NEAR(double(unix_ms_of(local) - unix_ms_of(universal)), 9.0 * 3600 * 1000, kSlackMs);
  EXPECT_NEAR(double(corv::device_now_utc_ms()), double(unix_ms_of(universal)), kSlackMs);
}

// The pinned text is local time in the device's zone, and UTC is derived from it. Moscow at +3
// turns 02:30 on 1 January into 23:30 on 31 December, so the year changes too.
TEST_F(DeviceClock, FrozenClockReadsExactlyAndFollowsTheZone) {
  struct Case {
    std::string zone, frozen, universal;
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-07-01T12:00:00", "2024-07-01T10:00:00.000"},  // summer, +2
      {"Europe/Berlin", "2024-01-15T12:00:00.250", "2024-01-15T11:00:00.250"},
      {"Europe/Moscow", "2024-01-01T02:30:00", "2023-12-31T23:30:00.000"},
      {"America/New_York", "2024-03-10T12:00:00", "2024-03-10T16:00:00.000"},  // DST day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + " " + c.frozen);
    device.set_property("time_zone", c.zone);
    device.set_property("clock_frozen", c.frozen);
    SYSTEMTIME first{};
    SYSTEMTIME second{};
    GetLocalTime(&first);
    // The compared text has milliseconds, so a clock that still ran would differ after this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    GetLocalTime(&second);
    EXPECT_EQ(text_of(first), text_of(parse(c.frozen)));
    EXPECT_EQ(text_of(second), text_of(first));
    // The text form leaves out the day of the week, so it needs a check of its own.
    EXPECT_EQ(first.wDayOfWeek, parse(c.frozen).wDayOfWeek);
    SYSTEMTIME universal{};
    GetSystemTime(&universal);
    EXPECT_EQ(text_of(universal), c.universal);
  }
}

TEST_F(DeviceClock, SettingTheTimeMovesTheOffsetOrThePinnedInstant) {
  device.set_property("time_zone", "Asia/Tokyo");
  // 09:00 in Tokyo is midnight UTC, which is why the expected offset below is midnight of that day
  // minus the host's time.
  SYSTEMTIME wanted = parse("2030-01-01T09:00:00");
  ASSERT_TRUE(SetLocalTime(&wanted));
  EXPECT_NEAR(double(corv::device_config().clock_offset_ms),
              double(unix_ms_of(parse("2030-01-01T00:00:00")) - host_utc_ms()), kSlackMs);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_NEAR(double(unix_ms_of(now)), double(unix_ms_of(wanted)), kSlackMs);
  EXPECT_NE(log().find("\"ev\":\"time.set\""), std::string::npos) << log();

  // SetSystemTime takes UTC, so the value must come back from GetSystemTime without Tokyo's nine
  // hours.
  SYSTEMTIME universal = parse("2031-05-05T05:05:05");
  ASSERT_TRUE(SetSystemTime(&universal));
  GetSystemTime(&now);
  EXPECT_NEAR(double(unix_ms_of(now)), double(unix_ms_of(universal)), kSlackMs);

  // Pinned: the pinned instant moves and the offset stays.
  int64_t offset = corv::device_config().clock_offset_ms;
  device.set_property("clock_frozen", "2024-05-01T07:00:00");
  SYSTEMTIME later = parse("2024-05-01T07:30:15.500");
  ASSERT_TRUE(SetLocalTime(&later));
  EXPECT_EQ(corv::device_config().clock_frozen, "2024-05-01T07:30:15.500");
  EXPECT_EQ(corv::device_config().clock_offset_ms, offset);
  GetLocalTime(&now);
  EXPECT_EQ(text_of(now), "2024-05-01T07:30:15.500");

  // Parsed as a valid time first and spoilt afterwards, because the parser is not expected to
  // accept month 13. The refused call must leave the pinned instant as it was.
  SYSTEMTIME invalid = parse("2024-05-01T07:30:15");
  invalid.wMonth = 13;
  EXPECT_FALSE(SetLocalTime(&invalid));
  EXPECT_EQ(corv::device_config().clock_frozen, "2024-05-01T07:30:15.500");
}

// Converts between local time and UTC around Berlin's two changes. Both unclear times are read
// with the winter offset of +1: 02:30 gives 01:30 UTC whether it was skipped in March or repeated
// in October.
TEST_F(DeviceClock, SkippedAndRepeatedLocalTimes) {
  device.set_property("time_zone", "Europe/Berlin");
  struct Case {
    std::string local, universal;
  };
  const Case cases[] = {
      {"2024-03-31T01:59:00", "2024-03-31T00:59:00.000"},
      {"2024-03-31T02:30:00", "2024-03-31T01:30:00.000"},  // skipped: read as 03:30 summer time
      {"2024-03-31T03:00:00", "2024-03-31T01:00:00.000"},
      {"2024-10-27T02:30:00", "2024-10-27T01:30:00.000"},  // repeated: the later, winter one
      {"2024-10-27T03:00:00", "2024-10-27T02:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    int64_t utc_ms = 0;
    ASSERT_TRUE(corv::local_to_utc_ms(parse(c.local), utc_ms));
    EXPECT_EQ(text_of(corv::unix_ms_to_system_time(utc_ms)), c.universal);
  }
  EXPECT_EQ(text_of(corv::utc_ms_to_local(unix_ms_of(parse("2024-03-31T01:00:00")))),
            "2024-03-31T03:00:00.000");
  // At 00:30 UTC summer time still holds, so this is the first 02:30. The table above turns 02:30
  // into 01:30 UTC, so a time in the repeated hour does not survive the trip to local and back.
  EXPECT_EQ(text_of(corv::utc_ms_to_local(unix_ms_of(parse("2024-10-27T00:30:00")))),
            "2024-10-27T02:30:00.000");
}

// The instant a notification set for a local time falls due: never later than asked in a
// skipped hour, and once, at the first occurrence, in a repeated one.
TEST_F(DeviceClock, DueInstantsOfSkippedAndRepeatedLocalTimes) {
  struct Case {
    const char* zone;
    const char* local;
    const char* universal;
  };
  // These differ from local_to_utc_ms in unclear hours: a skipped time gives the instant of the
  // change itself, a repeated one the earlier pass. On Lord Howe the change comes at 02:00 with
  // +10:30, which is 15:30 UTC the day before. In Apia the skipped day began when 29 December
  // ended at -10, which is 10:00 UTC on the 30th.
  const Case cases[] = {
      {"Europe/Berlin", "2027-03-28T01:59:00", "2027-03-28T00:59:00.000"},
      // 02:00 jumps to 03:00: the skipped 02:30 is due at 03:00 summer time, not 03:30.
      {"Europe/Berlin", "2027-03-28T02:00:00", "2027-03-28T01:00:00.000"},
      {"Europe/Berlin", "2027-03-28T02:30:00", "2027-03-28T01:00:00.000"},
      {"Europe/Berlin", "2027-03-28T02:59:59", "2027-03-28T01:00:00.000"},
      {"Europe/Berlin", "2027-03-28T03:00:00", "2027-03-28T01:00:00.000"},
      {"Europe/Berlin", "2027-03-28T03:30:00", "2027-03-28T01:30:00.000"},
      // 03:00 goes back to 02:00: the repeated 02:30 is due at its first, summer-time pass.
      {"Europe/Berlin", "2027-10-31T01:59:00", "2027-10-30T23:59:00.000"},
      {"Europe/Berlin", "2027-10-31T02:00:00", "2027-10-31T00:00:00.000"},
      {"Europe/Berlin", "2027-10-31T02:30:00", "2027-10-31T00:30:00.000"},
      {"Europe/Berlin", "2027-10-31T03:00:00", "2027-10-31T02:00:00.000"},
      // A half-hour change: 02:00 jumps to 02:30.
      {"Australia/Lord_Howe", "2027-10-03T02:15:00", "2027-10-02T15:30:00.000"},
      // A whole day skipped: 30 December 2011 never happened there.
      {"Pacific/Apia", "2011-12-30T07:00:00", "2011-12-30T10:00:00.000"},
      // No changes at all.
      {"Europe/Moscow", "2027-03-28T02:30:00", "2027-03-27T23:30:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.local);
    device.set_property("time_zone", c.zone);
    int64_t utc_ms = 0;
    ASSERT_TRUE(corv::local_due_to_utc_ms(parse(c.local), utc_ms));
    EXPECT_EQ(text_of(corv::unix_ms_to_system_time(utc_ms)), c.universal);
  }
  // Hour 24 must be refused even in a zone-aware conversion, and the caller's variable must keep
  // its old value.
  SYSTEMTIME invalid = parse("2027-03-28T02:30:00");
  invalid.wHour = 24;
  int64_t untouched = 7;
  EXPECT_FALSE(corv::local_due_to_utc_ms(invalid, untouched));
  EXPECT_EQ(untouched, 7);
}

TEST_F(DeviceClock, TimeZoneSettingAndHostZone) {
  EXPECT_FALSE(corv::set_device_time_zone("Mars/Olympus_Mons"));
  // The refused name must not have been stored.
  EXPECT_EQ(corv::device_config().time_zone, "");
  EXPECT_TRUE(corv::set_device_time_zone("Asia/Tokyo"));
  EXPECT_EQ(corv::device_time_zone_id(), "Asia/Tokyo");
  EXPECT_NE(log().find("\"ev\":\"tz.set\""), std::string::npos);

  // An empty or unknown zone in device.conf follows the host's.
  const char* previous = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer serves
  // only to tell an unset TZ from an empty one.
  std::string saved = previous != nullptr ? previous : "";
  setenv("TZ", "America/Sao_Paulo", 1);
  EXPECT_TRUE(corv::set_device_time_zone(""));
  EXPECT_EQ(corv::device_time_zone_id(), "America/Sao_Paulo");
  device.set_property("time_zone", "No/Such_Zone");
  EXPECT_EQ(corv::device_time_zone_id(), "America/Sao_Paulo");
  // TZ belongs to the whole process, so it is put back for the tests that run later.
  if (previous != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

// The clock keeps what it needs of device.conf between readings; an edit by another
// program (written in place, or replaced whole), a removal and a move to another device
// are each seen at the very next reading.
TEST_F(DeviceClock, EveryChangeOfDeviceConfIsSeenAtTheNextReading) {
  const std::filesystem::path config = device.folder() / "device.conf";
  auto write_in_place = [&](const std::string& text) { std::ofstream(config) << text; };
  auto replace_whole = [&](const std::string& text) {
    std::ofstream(device.folder() / "device.conf.edit") << text;
    std::filesystem::rename(device.folder() / "device.conf.edit", config);
  };
  auto local_text = [] {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return text_of(now);
  };
  auto universal_text = [] {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    return text_of(now);
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> edit;
    std::string zone, frozen, local, universal;
  };
  const Case cases[] = {
      {"in place", write_in_place, "Asia/Tokyo", "2030-06-01T12:00:00.000",
       "2030-06-01T12:00:00.000", "2030-06-01T03:00:00.000"},
      {"zone in place", write_in_place, "Europe/Moscow", "2030-06-01T12:00:00.000",
       "2030-06-01T12:00:00.000", "2030-06-01T09:00:00.000"},
      {"replaced whole", replace_whole, "Europe/Moscow", "2031-01-02T03:04:05.000",
       "2031-01-02T03:04:05.000", "2031-01-02T00:04:05.000"},
      {"zone replaced whole", replace_whole, "America/Sao_Paulo", "2031-01-02T03:04:05.000",
       "2031-01-02T03:04:05.000", "2031-01-02T06:04:05.000"},
  };
  EXPECT_EQ(local_text().size(), 23u);  // the clock has been read once before the edits
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    row.edit("headless = 1\ntime_zone = " + row.zone + "\nclock_frozen = " + row.frozen + "\n");
    EXPECT_EQ(local_text(), row.local);
    EXPECT_EQ(universal_text(), row.universal);
  }

  // Unpinned again, with an offset of a year, then device.conf gone: the host's clock.
  write_in_place("time_zone = Etc/UTC\nclock_offset_ms = 31536000000\n");
  EXPECT_NEAR(double(corv::device_now_utc_ms()), double(host_utc_ms() + 31536000000), kSlackMs);
  std::filesystem::remove(config);
  EXPECT_NEAR(double(corv::device_now_utc_ms()), double(host_utc_ms()), kSlackMs);

  // Another device is another device.conf.
  write_in_place("clock_frozen = 2030-06-01T12:00:00.000\ntime_zone = Etc/UTC\n");
  EXPECT_EQ(local_text(), "2030-06-01T12:00:00.000");
  {
    corv::testing::TestDevice other;
    other.set_property("clock_frozen", "2040-07-08T09:10:11.000");
    EXPECT_EQ(local_text(), "2040-07-08T09:10:11.000");
  }
  EXPECT_EQ(local_text(), "2030-06-01T12:00:00.000");
}

TEST_F(DeviceClock, BadConfigValueIsLoggedWithoutHangingTheClock) {
  device.set_property("clock_offset_ms", "soon");
  SYSTEMTIME now{};
  GetLocalTime(&now);  // reading device.conf logs the bad value, and logging reads the clock
  EXPECT_NE(log().find("device.conf.bad"), std::string::npos);
  // The refused value counts as no offset, so device and host agree.
  EXPECT_NEAR(double(corv::device_now_utc_ms()), double(host_utc_ms()), kSlackMs);
}

TEST(LocalTimeText, ParsesOnlyTheExactForm) {
  SYSTEMTIME time{};
  EXPECT_TRUE(corv::parse_local_time("2024-02-29T23:59:59.999", time));
  // 29 February 2024 was a Thursday. The text holds no weekday, so the parser has to work it out
  // from the date.
  EXPECT_EQ(time.wDayOfWeek, 4);
  // In order: no such day in a common year, a space for the T, a one-digit month, a one-digit
  // fraction, hour 24, and nothing at all.
  for (const char* bad : {"2023-02-29T00:00:00", "2024-01-01 00:00:00", "2024-1-01T00:00:00",
                          "2024-01-01T00:00:00.5", "2024-01-01T24:00:00", ""}) {
    EXPECT_FALSE(corv::parse_local_time(bad, time)) << bad;
  }
}

// A handler is needed even though it does nothing: SIGUSR1 would end the process by default, and
// an ignored signal would not interrupt the sleep.
void ignore_signal(int) {}

TEST(Sleep, LastsItsTimeThroughSignals) {
  struct sigaction action {};
  action.sa_handler = ignore_signal;  // no SA_RESTART: the sleep sees EINTR
  struct sigaction previous {};
  sigaction(SIGUSR1, &action, &previous);
  // Taken here because inside the lambda pthread_self would name the interrupting thread.
  pthread_t sleeper = pthread_self();
  std::thread interrupter([sleeper] {
    for (int i = 0; i < 5; ++i) {
      // Five signals about 10 ms apart normally arrive in the first third of the 150 ms, so a
      // sleep that gave up on a signal would be clearly short.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pthread_kill(sleeper, SIGUSR1);
    }
  });
  auto start = std::chrono::steady_clock::now();
  DWORD ticks = GetTickCount();
  Sleep(150);
  auto slept = std::chrono::steady_clock::now() - start;
  // Joined before the old action returns, since a late SIGUSR1 would otherwise meet that action.
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(150));
  // Unsigned subtraction stays right when the 32-bit tick count wraps between the two readings.
  EXPECT_GE(DWORD(GetTickCount() - ticks), 149u);  // tick granularity may round down once
}

// A UTC moment in the device zone: the offset of that moment, summer time or not, and the
// units below a millisecond kept.
TEST_F(DeviceClock, FileTimeToLocalFileTimeUsesTheOffsetOfThatMoment) {
  device.set_property("time_zone", "Europe/Berlin");
  struct Case {
    const char* utc;
    const char* local;
  };
  const Case cases[] = {{"2026-12-22T06:00:00.000", "2026-12-22T07:00:00.000"},
                        {"2026-07-01T06:00:00.250", "2026-07-01T08:00:00.250"},
                        // The change back to standard time in 2026 is at 01:00 UTC.
                        {"2026-10-25T00:59:59.999", "2026-10-25T02:59:59.999"},
                        {"2026-10-25T01:00:00.000", "2026-10-25T02:00:00.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utc);
    SYSTEMTIME utc{};
    ASSERT_TRUE(corv::parse_local_time(c.utc, utc));
    FILETIME universal{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &universal));
    universal.dwLowDateTime += 7;  // 700 ns
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&universal, &local));
    EXPECT_EQ(corv::filetime_to_int64(local) % 10000, 7);
    SYSTEMTIME shown{};
    ASSERT_TRUE(FileTimeToSystemTime(&local, &shown));
    EXPECT_EQ(corv::format_local_time(shown), c.local);
  }
  FILETIME invalid{0, 0x80000000u};
  FILETIME out{};
  EXPECT_FALSE(FileTimeToLocalFileTime(&invalid, &out));
}

}  // namespace
