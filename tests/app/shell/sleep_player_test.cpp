// The sleep player driven through the main window, on the real stream engine with SDL's
// dummy output (real time): the order of the tracks, the end of a list, the timed repeat,
// the skips and pause commands, the menu's state and the release of the list.
#include "app/sound/sleep_player.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/resources/command_ids.h"
#include "app/shell/menu_items.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "app/sound/play_list.h"
#include "app/sound/sleep_state.h"
#include "app/sound/sound.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/fsound.h"
#include "sound/sound_engine.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

class SleepPlayerTest : public RingTest {
 protected:
  // The clock's timer, as start-up sets it: it ends the sleep at the list's end or the
  // stop time.
  void SetUp() override {
    RingTest::SetUp();
    SetTimer(MainWindow, ClockTimerId, ClockTimerPeriod, nullptr);
  }
  void TearDown() override {
    StopSleepMode();
    PlayListFree(SleepList);
    SleepList = nullptr;
    SleepHead = nullptr;
    SleepCurrent = nullptr;
    SleepPaused = 0;
    Settings.TimedSleep = FALSE;
    SleepEndWindow = nullptr;
    RingTest::TearDown();
  }

  // A 16-bit mono tone in My Documents; its device path.
  std::u16string tone(const std::string& name, double seconds) {
    constexpr int Rate = 8000;
    std::filesystem::path host = device_.root() / "My Documents" / name;
    std::filesystem::create_directories(host.parent_path());
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(host.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return {};
    std::vector<short> samples(static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<short>(8000 * std::sin(2 * std::numbers::pi * 440 * i / Rate));
    }
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return u"\\My Documents\\" + to_utf16(name);
  }

  // Makes SleepList of these paths and starts it as the sleep command does.
  bool start_sleep(const std::vector<std::u16string>& paths, bool timed) {
    for (const std::u16string& path : paths) {
      SleepList = PlayListAppend(SleepList, PlayListNewEntry(path.c_str(), 0));
    }
    Settings.TimedSleep = timed ? TRUE : FALSE;
    SleepStopTime = FileTimeFromUnits(LocalNowUnits() + 600 * UnitsPerSecond);
    if (!SleepStart(SleepList)) return false;
    SetOperatingMode(ModeSleep);
    return true;
  }

  void command(UINT id) {
    SendMessageW(MainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    pump();
  }

  // Pumps the main window's messages (its timer and the tracks' ends) until done.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 15000) {
    return wait_until(
        [&] {
          pump();
          return done();
        },
        std::chrono::milliseconds(timeout_ms));
  }

  // The tracks that opened, in order, as device paths.
  static std::vector<std::u16string> played() {
    std::vector<std::u16string> paths;
    for (const std::string& line : log_lines("sound.open")) {
      if (json_number(line, "stream")) paths.push_back(to_utf16(json_field(line, "path")));
    }
    return paths;
  }

  // The log lines of an event for one device path, failed opens included.
  static std::vector<std::string> lines_for_path(const std::string& event,
                                                 const std::u16string& path) {
    std::vector<std::string> found;
    for (const std::string& line : log_lines(event)) {
      if (to_utf16(json_field(line, "path")) == path) found.push_back(line);
    }
    return found;
  }

  static std::u16string current_path() {
    return SleepCurrent == nullptr ? u"(none)" : std::u16string(SleepCurrent->Path);
  }

  // The item's state as it shows when its popup opens.
  UINT item_state(UINT id) {
    HMENU menu = MainWindowMenu();
    init_popups(menu);
    return GetMenuState(menu, id, MF_BYCOMMAND);
  }
  void init_popups(HMENU menu) {
    for (int at = 0; at < GetMenuItemCount(menu); ++at) {
      HMENU popup = GetSubMenu(menu, at);
      if (popup == nullptr) continue;
      SendMessageW(MainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), at);
      init_popups(popup);
    }
  }

  static void expect_released() {
    EXPECT_EQ(OperatingMode, ModeClock);
    EXPECT_EQ(SleepList, nullptr);
    EXPECT_EQ(SleepHead, nullptr);
    EXPECT_EQ(SleepCurrent, nullptr);
    EXPECT_EQ(SleepStream.load(), nullptr);
    EXPECT_EQ(SoundOpenCount, 0);
  }
};

TEST_F(SleepPlayerTest, AListWithoutAStopTimePlaysOnceThenSleepModeEnds) {
  const std::u16string one = tone("1.wav", 0.2), two = tone("2.wav", 0.2),
                       three = tone("3.wav", 0.2);
  ASSERT_TRUE(start_sleep({one, two, three}, false));
  ASSERT_TRUE(pump_until([] { return OperatingMode == ModeClock; }));
  EXPECT_EQ(played(), (std::vector<std::u16string>{one, two, three}));
  expect_released();
}

TEST_F(SleepPlayerTest, ATimedListRepeatsUntilItsStopTime) {
  const std::u16string one = tone("1.wav", 0.2), two = tone("2.wav", 0.2),
                       three = tone("3.wav", 0.2);
  ASSERT_TRUE(start_sleep({one, two, three}, true));
  ASSERT_TRUE(pump_until([] { return played().size() >= 5; }));
  std::vector<std::u16string> first = played();
  first.resize(5);
  EXPECT_EQ(first, (std::vector<std::u16string>{one, two, three, one, two}));
  EXPECT_EQ(OperatingMode, ModeSleep);

  // Less than a minute before the stop time the timer ends the sleep.
  set_time("2026-12-22T07:09:43.000");
  ASSERT_TRUE(pump_until([] { return OperatingMode == ModeClock; }));
  expect_released();
}

TEST_F(SleepPlayerTest, ATimedListOfOneLoopsInTheEngine) {
  const std::u16string only = tone("only.wav", 0.2);
  ASSERT_TRUE(start_sleep({only}, true));
  FSOUND_STREAM* stream = SleepStream.load();
  ASSERT_TRUE(
      pump_until([&] { return sound::Engine::instance().stream_state(stream).loops >= 3; }));
  EXPECT_EQ(played(), std::vector<std::u16string>{only});
  EXPECT_EQ(OperatingMode, ModeSleep);
  EXPECT_EQ(json_number(log_lines("sound.open").back(), "mode"),
            static_cast<int64_t>(FSOUND_NORMAL | FSOUND_LOOP_NORMAL));
}

TEST_F(SleepPlayerTest, SkipsStepAlongTheListAndRestartAtItsEnds) {
  const std::u16string one = tone("1.wav", 30), two = tone("2.wav", 30), three = tone("3.wav", 30);
  struct Row {
    const char* what;
    std::vector<UINT> commands;
    std::u16string playing;
  };
  const Row rows[] = {
      {"next", {CommandSleepNext}, two},
      {"previous on the first", {CommandSleepPrevious}, one},
      {"previous", {CommandSleepNext, CommandSleepNext, CommandSleepPrevious}, two},
      {"next on the last", {CommandSleepNext, CommandSleepNext, CommandSleepNext}, three},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(start_sleep({one, two, three}, false));
    for (UINT id : row.commands) command(id);
    EXPECT_EQ(current_path(), row.playing);
    // Each skip opened a track again, the restarted one included, and it plays.
    EXPECT_EQ(played().size(), row.commands.size() + 1);
    EXPECT_EQ(played().back(), row.playing);
    sound::StreamState state = sound::Engine::instance().stream_state(SleepStream.load());
    EXPECT_TRUE(state.playing && !state.paused);
    EXPECT_EQ(log_lines("sound.close").size(), row.commands.size());

    command(CommandSleepStop);
    expect_released();
    std::filesystem::remove(log_file_path());
  }
}

TEST_F(SleepPlayerTest, APausedPlayerPlaysAgainWhenItSkips) {
  const std::u16string one = tone("1.wav", 30), two = tone("2.wav", 30);
  for (UINT skip : {CommandSleepNext, CommandSleepPrevious}) {
    SCOPED_TRACE(skip);
    ASSERT_TRUE(start_sleep({one, two}, false));
    if (skip == CommandSleepPrevious) command(CommandSleepNext);
    command(CommandSleepPause);
    EXPECT_EQ(SleepPaused, 1);
    EXPECT_TRUE(sound::Engine::instance().stream_state(SleepStream.load()).paused);

    command(skip);
    EXPECT_EQ(SleepPaused, 0);
    EXPECT_EQ(current_path(), skip == CommandSleepNext ? two : one);
    sound::StreamState state = sound::Engine::instance().stream_state(SleepStream.load());
    EXPECT_TRUE(state.playing && !state.paused);
    command(CommandSleepStop);
    expect_released();
  }
}

// An alarm ends a paused sleep: the pause ends with it, and a chime it held plays on.
TEST_F(SleepPlayerTest, EndingAPausedSleepLetsTheOtherSoundsPlayOn) {
  const std::u16string track = tone("1.wav", 30), chime = tone("chime.wav", 30);
  ASSERT_TRUE(start_sleep({track}, false));
  ASSERT_TRUE(ChimePlay(chime.c_str()));
  command(CommandSleepPause);
  ASSERT_TRUE(sound::Engine::instance().stream_state(ChimeStream.load()).paused);

  StopSleepMode();

  EXPECT_EQ(SleepPaused, 0);
  sound::StreamState state = sound::Engine::instance().stream_state(ChimeStream.load());
  EXPECT_TRUE(state.playing && !state.paused);
  ChimeStop();
  ChimeClose();
  SoundSystemClose();
}

TEST_F(SleepPlayerTest, APauseMovesTheTimedStopLaterByItsLength) {
  struct Row {
    const char* what;
    LONGLONG left_at_pause;  // seconds to SleepStopTime when paused
    const char* resumed_at;  // the pause began at RingNow
    LONGLONG left_after;     // seconds from the resume to SleepStopTime
  };
  // The last row ends the sleep at the next tick after the resume.
  const Row rows[] = {
      {"half an hour left, five minutes' pause", 1800, "2026-12-22T07:05:42.000", 1800},
      {"a long pause with a minute and a half left", 90, "2026-12-22T09:00:42.000", 90},
      {"a stop time already passed leaves nothing", -20, "2026-12-22T07:01:42.000", 0},
  };
  const std::u16string one = tone("1.wav", 60);
  ASSERT_TRUE(start_sleep({one}, true));

  // Without a stop time the pause leaves SleepStopTime alone.
  Settings.TimedSleep = FALSE;
  const FILETIME before = SleepStopTime;
  command(CommandSleepPause);
  set_time("2026-12-22T07:30:42.000");
  command(CommandSleepPause);
  EXPECT_EQ(FileTimeUnits(SleepStopTime), FileTimeUnits(before));

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settings.TimedSleep = TRUE;
    set_time(RingNow);
    SleepStopTime = FileTimeFromUnits(LocalNowUnits() + row.left_at_pause * UnitsPerSecond);
    command(CommandSleepPause);
    EXPECT_EQ(SleepPaused, 1);
    set_time(row.resumed_at);
    // While paused the stop time does not end the sleep, however late it is.
    pump_until([] { return false; }, 1100);
    EXPECT_EQ(OperatingMode, ModeSleep);
    command(CommandSleepPause);
    EXPECT_EQ(SleepPaused, 0);
    EXPECT_EQ(FileTimeUnits(SleepStopTime), LocalNowUnits() + row.left_after * UnitsPerSecond);
  }
}

TEST_F(SleepPlayerTest, TheMenuFollowsThePlayer) {
  const std::u16string one = tone("1.wav", 30), two = tone("2.wav", 30), three = tone("3.wav", 30);
  struct Row {
    const char* what;
    UINT command;  // given before the row's check; 0 for none
    bool previous_enabled;
    bool next_enabled;
    bool pause_checked;
  };
  const Row rows[] = {
      {"the first track", 0, false, true, false},
      {"the middle one", CommandSleepNext, true, true, false},
      {"paused", CommandSleepPause, true, true, true},
      {"the last track", CommandSleepNext, true, false, false},
  };
  ASSERT_TRUE(start_sleep({one, two, three}, false));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.command != 0) command(row.command);
    EXPECT_EQ(item_state(CommandSleepPrevious) & MF_GRAYED, row.previous_enabled ? 0u : MF_GRAYED);
    EXPECT_EQ(item_state(CommandSleepNext) & MF_GRAYED, row.next_enabled ? 0u : MF_GRAYED);
    EXPECT_EQ(item_state(CommandSleepPause) & MF_CHECKED, row.pause_checked ? MF_CHECKED : 0u);
    EXPECT_EQ(item_state(CommandSleepStop) & MF_GRAYED, 0u);
  }
}

TEST_F(SleepPlayerTest, ATrackThatDoesNotOpenIsTriedSixTimes) {
  const std::u16string gone = u"\\My Documents\\gone.wav";
  // At the start: the player does not start, and the engine's user leaves again.
  auto began = std::chrono::steady_clock::now();
  ASSERT_FALSE(start_sleep({gone}, false));
  // Five waits of half a second between the six attempts.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2400));
  EXPECT_EQ(lines_for_path("sound.open", gone).size(), 6u);
  std::vector<std::string> boxes = log_lines("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(json_field(boxes[0], "text"), "Невозможно проиграть!");
  EXPECT_EQ(json_field(boxes[0], "caption"), "Error");
  EXPECT_EQ(SoundOpenCount, 0);
  PlayListFree(SleepList);
  SleepList = nullptr;

  // At a track's end: nothing plays any more, but sleep mode stays until it is stopped.
  const std::u16string one = tone("1.wav", 0.2), three = tone("3.wav", 0.2);
  ASSERT_TRUE(start_sleep({one, gone, three}, false));
  ASSERT_TRUE(pump_until([&] { return lines_for_path("sound.open", gone).size() == 12; }));
  pump_until([] { return false; }, 1500);
  EXPECT_EQ(OperatingMode, ModeSleep);
  EXPECT_EQ(SleepStream.load(), nullptr);
  EXPECT_EQ(log_lines("msgbox").size(), 2u);
  EXPECT_EQ(played(), std::vector<std::u16string>{one});
  command(CommandSleepStop);
  expect_released();
}

// Tracks that end every few tenths of a second, skipped meanwhile: every stream is closed
// once, and the player always holds the stream that plays.
TEST_F(SleepPlayerTest, SkipsWhileTracksEndCloseEachStreamOnce) {
  const std::u16string one = tone("1.wav", 0.05), two = tone("2.wav", 0.05),
                       three = tone("3.wav", 0.05);
  ASSERT_TRUE(start_sleep({one, two, three}, true));
  for (int round = 0; round < 6; ++round) {
    pump_until([] { return false; }, 120);
    command(round % 2 == 0 ? CommandSleepNext : CommandSleepPrevious);
  }
  pump_until([] { return false; }, 300);
  EXPECT_EQ(OperatingMode, ModeSleep);
  ASSERT_NE(SleepStream.load(), nullptr);
  command(CommandSleepStop);
  expect_released();
  std::vector<std::string> closes = log_lines("sound.close");
  std::vector<int64_t> closed;
  for (const std::string& line : closes) closed.push_back(json_number(line, "stream").value_or(-1));
  std::sort(closed.begin(), closed.end());
  EXPECT_EQ(std::adjacent_find(closed.begin(), closed.end()), closed.end());
  EXPECT_EQ(closed.size(), played().size());
}

}  // namespace
}  // namespace corv::testing
