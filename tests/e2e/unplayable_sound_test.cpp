// An alarm whose own sound is there but does not decode still rings: the built-in buzz.wav
// sounds at once, as the dialog shows, and the device log names the file that failed. With
// the real programs and service; what the device played is read from SDL's disk driver.
#include <filesystem>
#include <fstream>

#include "corv/window.h"
#include "e2e/disk_audio_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

// The 2 that ends this key has to agree with the 2 given to set_alarm and the /ID:2 given to
// pending_start below.
constexpr const char* AlarmKey = "Software\\Marlstone\\Corvane\\Alarms\\2";
constexpr const char* BuzzPath = "\\IPSM\\Program Files\\Corvane\\sounds\\buzz.wav";
constexpr int64_t OneSecond = 1000;

// One file for the alarm to fail on. When text is set, wave_bytes is ignored.
struct BrokenSound {
  const char* what;  // a test name
  const char* name;  // in \My Documents
  const char* text;  // the file's text; null: the first wave_bytes bytes of buzz.wav
  size_t wave_bytes;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the struct's raw bytes.
void PrintTo(const BrokenSound& broken, std::ostream* out) { *out << broken.what; }

class UnplayableSoundTest : public DiskAudioTest,
                            public ::testing::WithParamInterface<BrokenSound> {
 protected:
  std::filesystem::path sounds() const {
    return device_.root() / "IPSM" / "Program Files" / "Corvane" / "sounds";
  }

  // Puts the file where the alarm's AlarmSound value will point. It has to run before the alarm is
  // due, or the sound would be missing rather than undecodable.
  void write_broken_sound(const BrokenSound& broken) {
    std::filesystem::path documents = device_.root() / "My Documents";
    std::filesystem::create_directories(documents);
    std::ofstream out(documents / broken.name, std::ios::binary);
    if (broken.text != nullptr) {
      out << broken.text;
      return;
    }
    std::ifstream wave(sounds() / "buzz.wav", std::ios::binary);
    std::vector<char> bytes(broken.wave_bytes);
    wave.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount is what was really read, so a buzz.wav shorter than wave_bytes is copied without zero
    // padding.
    out.write(bytes.data(), wave.gcount());
  }

  // Matches on the full device path, so an attempt to play the alarm's own file is not counted.
  std::vector<std::string> buzz_plays() {
    std::vector<std::string> plays;
    for (const std::string& line : lines_of("sound.play", "Corvane")) {
      if (json_field(line, "path") == BuzzPath) plays.push_back(line);
    }
    return plays;
  }
};

TEST_P(UnplayableSoundTest, RingsWithTheBuiltInSoundAsTheDialogShows) {
  const BrokenSound& broken = GetParam();
  write_broken_sound(broken);
  const std::string own = std::string("\\My Documents\\") + broken.name;
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:53"}), 0);
  set_alarm(2, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", AlarmKey, "Days", "dword", "127"}), 0);
  ASSERT_EQ(corv({"reg", "set", AlarmKey, "AlarmSound", "sz", own}), 0);
  start_and_close_main_program();
  ASSERT_EQ(pending_start(u"/ID:2"), "2026-12-22T07:00:00.000");

  ASSERT_TRUE(wait_until([this] { return !buzz_plays().empty(); }, std::chrono::seconds(40)))
      << "the alarm rang without sound";
  std::string shown = last_dialog_shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(log_time_ms(buzz_plays().front()) - log_time_ms(shown), OneSecond);
  std::vector<std::string> notes;
  for (const std::string& line : lines_of("debug", "Corvane")) {
    if (json_field(line, "text").find(own) != std::string::npos) notes.push_back(line);
  }
  EXPECT_EQ(notes.size(), 1u) << "the failed file is named once";
  ASSERT_TRUE(wait_until([this] { return buzz_plays().size() >= 2; }, std::chrono::seconds(20)));

  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Recording played = capture_->finish();
  EXPECT_GT(played.peak(0), 0.05f) << "nothing was heard";
}

// One case has no sound format at all, the other starts as a real one. In the usual RIFF layout
// the format chunk's body covers bytes 20 to 35, so a cut after 30 bytes falls inside it.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, UnplayableSoundTest,
    ::testing::Values(BrokenSound{"TextNamedMp3", "wake.mp3", "not a sound, only words\n", 0},
                      BrokenSound{"WaveCutInsideItsHeader", "wake.wav", nullptr, 30}),
    [](const ::testing::TestParamInfo<BrokenSound>& info) { return info.param.what; });

}  // namespace
}  // namespace corv::testing
