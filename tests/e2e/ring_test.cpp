// The road of one alarm to its ring with the real programs and the real notification
// service: alarm 3 (index 2) fires with Corvane not running, the manager starts it, the
// ringing dialog plays buzz.wav again and again at the alarm's volume step until the user
// stops or snoozes it or the time limit ends it. What the device played is read from SDL's
// disk driver, which writes it in real time into a FIFO.
#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/device.h"
#include "base/unicode.h"
#include "corv/notify.h"
#include "corv/registry.h"
#include "e2e/disk_audio_fixture.h"
#include "platform/sound/sound_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* AlarmKey = "Software\\Marlstone\\Corvane\\Alarms\\2";
constexpr const char* SettingsKey = "Software\\Marlstone\\Corvane";
constexpr const char* BuzzPath = "\\IPSM\\Program Files\\Corvane\\sounds\\buzz.wav";
constexpr int VolumeStep = 3;
constexpr uint32_t VolumeStepWord = 0x4CCC;  // step 3
constexpr float Audible = 1e-3f;

// A stretch of the recording that sounds, in frames.
struct SoundingRun {
  size_t first;
  size_t end;
  float peak_left;
  float peak_right;
};

// The runs of audible frames, split where at least a tenth of a second is silent.
std::vector<SoundingRun> sounding_runs(const Recording& recording, int rate) {
  std::vector<SoundingRun> runs;
  const size_t split = static_cast<size_t>(rate / 10);
  size_t silent = split;
  for (size_t frame = 0; frame < recording.frames(); ++frame) {
    float left = std::abs(recording.samples[2 * frame]);
    float right = std::abs(recording.samples[2 * frame + 1]);
    if (left <= Audible && right <= Audible) {
      ++silent;
      continue;
    }
    if (silent >= split || runs.empty()) runs.push_back(SoundingRun{frame, frame, 0, 0});
    silent = 0;
    SoundingRun& run = runs.back();
    run.end = frame + 1;
    run.peak_left = std::max(run.peak_left, left);
    run.peak_right = std::max(run.peak_right, right);
  }
  return runs;
}

// The peak and length in seconds of a sound file.
std::pair<float, double> file_peak_and_seconds(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {0.0f, 0.0};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  return {peak, static_cast<double>(info.frames) / info.samplerate};
}

// The sample rate of a sound file (0 when it does not open).
int file_rate(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return 0;
  sf_close(file);
  return info.samplerate;
}

class RingRoadTest : public DiskAudioTest {
 protected:
  void reg_number(const char* key, const char* name, uint32_t value) {
    ASSERT_EQ(corv({"reg", "set", key, name, "dword", std::to_string(value)}), 0);
  }

  // Alarm 3 on every day at 07:00 with the built-in sound at its own volume step; the
  // device clock a few seconds before it. A plain start of the main program arms it and
  // the user closes the program again.
  void arm_alarm_three() {
    ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:53"}), 0);
    set_alarm(2, true, 7, 0);
    reg_number(AlarmKey, "Days", 127);
    reg_number(AlarmKey, "UseSystemVol", 0);
    reg_number(AlarmKey, "Volume", VolumeStep);
    ASSERT_EQ(corv({"reg", "set", AlarmKey, "AlarmSound", "sz", "buzz.wav"}), 0);
    start_and_close_main_program();
    ASSERT_EQ(pending_start(u"/ID:2"), "2026-12-22T07:00:00.000");
  }

  // Waits for the manager to start the main program for the alarm and its dialog to ring
  // three times.
  void wait_for_ring() {
    ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                           std::chrono::seconds(40)));
    EXPECT_EQ(json_field(lines_of("dialog.open", "Corvane").front(), "caption"), "Alarm 3");
    EXPECT_EQ(json_field(lines_of("process.start", "Corvmgr").front(), "cmdline"), "/ID:2");
    ASSERT_TRUE(wait_until([this] { return plays() >= 3; }, std::chrono::seconds(20)));
  }

  // A key of the device, as `corv key` presses it into the program in front.
  void press(const std::string& key) {
    CommandRun run = run_device_command({"key", key}, device_.folder());
    EXPECT_EQ(run.exit_code, 0) << run.error;
  }

  size_t plays() {
    size_t count = 0;
    for (const std::string& line : lines_of("sound.play", "Corvane")) {
      if (json_field(line, "path") == BuzzPath) ++count;
    }
    return count;
  }

  // What the device played, once the ring has stopped and the output has drained.
  Recording recording() {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return capture_->finish();
  }
};

TEST_F(RingRoadTest, StopEndsTheRingRestoresTheVolumeAndArmsTheNextOccurrence) {
  arm_alarm_three();
  wait_for_ring();
  EXPECT_EQ(device_config().volume, VolumeStepWord);

  // The first play joins the output the beep opened; each later one opens it again at the
  // file's own rate (it closes in the pauses). Three whole plays at that rate before the
  // stop, which may cut the one that sounds.
  ASSERT_TRUE(wait_until([this] { return plays() >= 5; }, std::chrono::seconds(25)));
  press("F2");
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  EXPECT_EQ(json_number(lines_of("dialog.end", "Corvane").front(), "result"), IDCANCEL);
  EXPECT_EQ(device_config().volume, 0xFFFFFFFFu);
  std::vector<std::string> volumes = lines_of("volume.set", "Corvane");
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(json_number(volumes.back(), "word"), 0xFFFFFFFF);
  // The event handling re-arms the alarm just after the dialog has ended.
  EXPECT_TRUE(wait_until([this] { return pending_start(u"/ID:2") == "2026-12-23T07:00:00.000"; }))
      << pending_start(u"/ID:2");

  // buzz.wav again and again, half a second apart, at the step's level.
  Recording played = recording();
  std::vector<std::string> outputs = lines_of("sound.output", "Corvane");
  ASSERT_FALSE(outputs.empty());
  int rate = static_cast<int>(json_number(outputs.back(), "rate").value_or(48000));
  auto [file_peak, file_seconds] = file_peak_and_seconds(device_.root() / "IPSM" / "Program Files" /
                                                         "Corvane" / "sounds" / "buzz.wav");
  EXPECT_EQ(rate, file_rate(device_.root() / "IPSM" / "Program Files" / "Corvane" / "sounds" /
                            "buzz.wav"))
      << "a ring alone is not converted";
  ASSERT_GT(file_peak, 0.1f);
  std::vector<SoundingRun> rings;
  std::string lengths;
  for (const SoundingRun& run : sounding_runs(played, rate)) {
    double seconds = static_cast<double>(run.end - run.first) / rate;
    lengths += " " + std::to_string(seconds);
    if (std::abs(seconds - file_seconds) < 0.15 * file_seconds) rings.push_back(run);
  }
  ASSERT_GE(rings.size(), 3u) << "runs of" << lengths << " s; the file lasts " << file_seconds;
  const float expected_peak = file_peak * static_cast<float>(VolumeStepWord) / 65535.0f;
  for (size_t index = 0; index < rings.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_NEAR(rings[index].peak_left, expected_peak, 0.1f * expected_peak);
    if (index == 0) continue;
    double pause = static_cast<double>(rings[index].first - rings[index - 1].end) / rate;
    EXPECT_GT(pause, 0.4);
    EXPECT_LT(pause, 0.8);
  }
}

TEST_F(RingRoadTest, TheNextStartPutsBackTheVolumeThatACrashDuringTheRingLeft) {
  arm_alarm_three();
  wait_for_ring();
  EXPECT_EQ(device_config().volume, VolumeStepWord);
  std::vector<std::string> starts = lines_of("process.main", "Corvane");
  ASSERT_FALSE(starts.empty());
  auto ringing = static_cast<pid_t>(json_number(starts.back(), "pid").value_or(0));
  ASSERT_GT(ringing, 0);
  ASSERT_EQ(::kill(ringing, SIGKILL), 0);
  ASSERT_TRUE(wait_until([ringing] { return ::kill(ringing, 0) != 0; }));
  EXPECT_EQ(device_config().volume, VolumeStepWord);

  start_and_close_main_program();
  EXPECT_EQ(device_config().volume, 0xFFFFFFFFu);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"SavedWaveVolume", nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND)
      << "the record outlived its restore";
  RegCloseKey(key);
}

// Alarm 5 fires while alarm 3 rings: it is armed for its next occurrence at once, and rings
// once alarm 3 has been stopped.
TEST_F(RingRoadTest, AlarmThatFiresWhileAnotherRingsRingsOnceThatRingHasEnded) {
  set_alarm(4, true, 8, 0);
  reg_number("Software\\Marlstone\\Corvane\\Alarms\\4", "Days", 127);
  arm_alarm_three();
  wait_for_ring();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  WCHAR application[] = u"\\Application Data\\Corvane\\Corvmgr.exe";
  WCHAR arguments[] = u"/ID:4";
  CE_NOTIFICATION_TRIGGER trigger{
      CE_NOTIFICATION_TRIGGER_SIZE, CNT_TIME, 0, application, arguments, now, now};
  CE_USER_NOTIFICATION user{};
  ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr);
  ASSERT_TRUE(wait_until([this] { return pending_start(u"/ID:4") == "2026-12-22T08:00:00.000"; },
                         std::chrono::seconds(20)));
  EXPECT_EQ(lines_of("dialog.open", "Corvane").size(), 1u) << "alarm 5 rang too";
  EXPECT_EQ(lines_of("sound.beep", "Corvane").size(), 1u);
  // Stopped with the dialog's own command: the manager has just taken the foreground.
  HWND dialog = FindWindowW(u"Dialog", u"Alarm 3");
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  // The event handling re-arms the alarm just after the dialog has ended.
  EXPECT_TRUE(wait_until([this] { return pending_start(u"/ID:2") == "2026-12-23T07:00:00.000"; }))
      << pending_start(u"/ID:2");
  EXPECT_EQ(pending_start(u"/ID:4"), "2026-12-22T08:00:00.000");
  ASSERT_TRUE(wait_until([this] { return FindWindowW(u"Dialog", u"Alarm 5") != nullptr; },
                         std::chrono::seconds(10)))
      << "alarm 5 never rang";
  PostMessageW(FindWindowW(u"Dialog", u"Alarm 5"), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  ASSERT_TRUE(wait_until([this] { return lines_of("dialog.end", "Corvane").size() == 2; }));
  EXPECT_EQ(pending_start(u"/ID:4"), "2026-12-22T08:00:00.000");
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-23T07:00:00.000");
}

TEST_F(RingRoadTest, SnoozeRegistersTheAlarmAgainAtNowPlusSnoozeTime) {
  reg_number(SettingsKey, "SnoozeTime", 10);
  arm_alarm_three();
  wait_for_ring();
  SYSTEMTIME pressed{};
  GetLocalTime(&pressed);
  press("F1");
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  EXPECT_EQ(json_number(lines_of("dialog.end", "Corvane").front(), "result"), IDOK);
  EXPECT_EQ(device_config().volume, 0xFFFFFFFFu);
  // Ten minutes after the press, give or take the time the key took to arrive.
  std::string due = pending_start(u"/ID:2");
  ASSERT_EQ(due.size(), 23u) << due;
  SYSTEMTIME expected = pressed;
  expected.wMinute = static_cast<WORD>(expected.wMinute + 10);
  int due_seconds = std::stoi(due.substr(14, 2)) * 60 + std::stoi(due.substr(17, 2));
  int expected_seconds = expected.wMinute * 60 + expected.wSecond;
  EXPECT_EQ(due.substr(0, 13), "2026-12-22T07");
  EXPECT_NEAR(due_seconds, expected_seconds, 3) << due;
  EXPECT_GE(plays(), 3u);
}

// With MaxTime 1 nobody answers: the ring ends about a minute after it began, even though
// the device clock is set five minutes on meanwhile, and the user is told why.
TEST_F(RingRoadTest, UnansweredRingEndsAfterMaxTimeAndSaysSo) {
  reg_number(SettingsKey, "MaxTime", 1);
  arm_alarm_three();
  wait_for_ring();
  // The ring is a few seconds old here: three plays of buzz.wav.
  auto rung_since = std::chrono::steady_clock::now();
  ASSERT_EQ(corv({"time", "set", "2026-12-22T07:06:00"}), 0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); },
                         std::chrono::seconds(100)));
  auto rang_on = std::chrono::steady_clock::now() - rung_since;
  std::string ended = lines_of("dialog.end", "Corvane").front();
  EXPECT_EQ(json_number(ended, "result"), IDCANCEL);
  ASSERT_TRUE(wait_until([this] { return !lines_of("msgbox", "Corvane").empty(); }));
  std::string box = lines_of("msgbox", "Corvane").front();
  EXPECT_EQ(json_field(box, "text"), "Сигнал был выключён, было достигнуто максимальное время");
  EXPECT_EQ(json_field(box, "caption"), "Corvane");
  EXPECT_EQ(device_config().volume, 0xFFFFFFFFu);
  EXPECT_GT(rang_on, std::chrono::seconds(40));
  EXPECT_LT(rang_on, std::chrono::seconds(70));
}

TEST_F(RingRoadTest, SilencedAlarmDoesNotRingAndIsArmedAgain) {
  reg_number(SettingsKey, "Silenced", 1);
  arm_alarm_three();
  ASSERT_TRUE(wait_until([this] { return lines_of("process.start", "Corvmgr").size() == 1; },
                         std::chrono::seconds(30)));
  ASSERT_TRUE(wait_until([this] { return pending_start(u"/ID:2") == "2026-12-23T07:00:00.000"; },
                         std::chrono::seconds(20)));
  EXPECT_TRUE(lines_of("dialog.open", "Corvane").empty());
  EXPECT_TRUE(lines_of("sound.beep", "Corvane").empty());
  EXPECT_EQ(plays(), 0u);
}

}  // namespace
}  // namespace corv::testing
