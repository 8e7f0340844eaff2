// Sleep music in the real main program, started with the sleep command and its dialog on
// the saved sleep settings, and an alarm that comes due while it plays: the
// music stops and is closed before the alarm's ringing dialog opens, and the alarm rings.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "app/resources/command_ids.h"
#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* SettingsKey = "Software\\Marlstone\\Corvane";
constexpr const char* Music = "\\My Documents\\music.wav";

class AlarmDuringSleepTest : public EndToEndTest {
 protected:
  // A minute of quiet tone where the sleep settings name it.
  void write_music() {
    constexpr int Rate = 8000;
    std::filesystem::path host = device_.root() / "My Documents" / "music.wav";
    std::filesystem::create_directories(host.parent_path());
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(host.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(60 * Rate);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<short>(4000 * std::sin(2 * std::numbers::pi * 330 * i / Rate));
    }
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
  }

  // Every line of the device log, in the order written.
  std::vector<std::string> log() {
    std::vector<std::string> lines;
    std::ifstream in(device_.folder() / "log.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The position in the log of the first line of the main program with this event whose
  // path ends with the ending ("" for any); -1 when there is none.
  int position(const std::string& event, const std::string& ending = "") {
    std::vector<std::string> lines = log();
    for (size_t at = 0; at < lines.size(); ++at) {
      if (json_field(lines[at], "ev") != event || json_field(lines[at], "prog") != "Corvane") {
        continue;
      }
      if (json_field(lines[at], "path").ends_with(ending)) return static_cast<int>(at);
    }
    return -1;
  }

  // The position in the log of the alarm's ringing dialog opening; -1 before.
  int ring_dialog_opened() {
    std::vector<std::string> lines = log();
    for (size_t at = 0; at < lines.size(); ++at) {
      if (json_field(lines[at], "ev") == "dialog.open" &&
          json_field(lines[at], "caption") == "Alarm 1") {
        return static_cast<int>(at);
      }
    }
    return -1;
  }
};

TEST_F(AlarmDuringSleepTest, TheAlarmStopsTheMusicAndRings) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:50"}), 0);
  set_alarm(0, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane\\Alarms\\0", "Days", "dword", "127"}),
            0);
  ASSERT_EQ(corv({"reg", "set", SettingsKey, "SleepPathType", "dword", "2"}), 0);
  ASSERT_EQ(corv({"reg", "set", SettingsKey, "SleepPath", "sz", Music}), 0);
  ASSERT_EQ(corv({"reg", "set", SettingsKey, "TimedSleep", "dword", "0"}), 0);
  write_music();

  DWORD process = start(kMainProgram, nullptr);
  ASSERT_NE(process, 0u);
  HWND window = nullptr;
  ASSERT_TRUE(
      wait_until([&] { return (window = FindWindowW(u"Corvane", u"Corvane")) != nullptr; }));
  ASSERT_TRUE(wait_until([this] { return !lines_of("notify.set", "Corvane").empty(); }));

  // Sleep mode from the menu's sleep command and the dialog's play key: the music plays.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(CommandSleep, 0), 0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); }));
  CommandRun play = run_device_command({"key", "F1"}, device_.folder());
  ASSERT_EQ(play.exit_code, 0) << play.error;
  ASSERT_TRUE(wait_until([this] { return position("sound.play", "music.wav") >= 0; }));
  EXPECT_EQ(position("sound.stop", "music.wav"), -1);

  // At seven the alarm rings: the music has stopped and closed before its dialog opens,
  // and then the ring's sound plays.
  ASSERT_TRUE(wait_until([this] { return ring_dialog_opened() >= 0; }, std::chrono::seconds(40)));
  int ring_opened = ring_dialog_opened();
  int music_stopped = position("sound.stop", "music.wav");
  int music_closed = position("sound.close", "music.wav");
  ASSERT_GE(music_stopped, 0) << "the music went on";
  EXPECT_LT(music_stopped, ring_opened);
  EXPECT_GE(music_closed, music_stopped);
  EXPECT_LT(music_closed, ring_opened);
  ASSERT_TRUE(wait_until([&] { return position("sound.play", "buzz.wav") > music_closed; }))
      << "the alarm did not sound";
  // The music is not heard again.
  std::vector<std::string> music_plays;
  for (const std::string& line : lines_of("sound.play", "Corvane")) {
    if (json_field(line, "path").ends_with("music.wav")) music_plays.push_back(line);
  }
  EXPECT_EQ(music_plays.size(), 1u);

  // The user stops the ring; the program then closes as asked.
  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return lines_of("dialog.end", "Corvane").size() == 2; }));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(wait_for_exit(process), 0);
}

}  // namespace
}  // namespace corv::testing
