// The file decoders are loaded only when sound is coming: a main program that shows its
// clock maps neither them nor TagLib, and on an alarm's road they load after the beep,
// before the ring's sound is opened, which then plays, from the copy `corv install` made. With the
// real programs and service.
#include <filesystem>
#include <fstream>
#include <string>

#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* AlarmKey = "Software\\Marlstone\\Corvane\\Alarms\\2";

using SoundCodecsLoadTest = EndToEndTest;

TEST_F(SoundCodecsLoadTest, TheClockMapsNoDecodersAndARingLoadsThemAfterItsBeep) {
  DWORD process = start(kMainProgram, nullptr);
  ASSERT_NE(process, 0u);
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
  EXPECT_FALSE(maps_library(process, "corv-sound-codecs"));
  EXPECT_FALSE(maps_library(process, "libtag"));
  EXPECT_TRUE(lines_of("sound.codecs.load", "Corvane").empty());
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
  ASSERT_EQ(wait_for_exit(process), 0);

  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:55"}), 0);
  set_alarm(2, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", AlarmKey, "Days", "dword", "127"}), 0);
  start_and_close_main_program();
  ASSERT_TRUE(wait_until([this] { return !lines_of("sound.play", "Corvane").empty(); },
                         std::chrono::seconds(40)));
  std::vector<std::string> beeps = lines_of("sound.beep", "Corvane");
  std::vector<std::string> loads = lines_of("sound.codecs.load", "Corvane");
  std::vector<std::string> opens = lines_of("sound.open", "Corvane");
  ASSERT_FALSE(beeps.empty());
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_FALSE(opens.empty());
  EXPECT_LE(log_time_ms(beeps.front()), log_time_ms(loads.front()));
  EXPECT_LE(log_time_ms(loads.front()), log_time_ms(opens.front()));
  // The installed copy, which does not depend on the build staying where it is.
  EXPECT_EQ(json_field(loads.front(), "path"),
            (device_.folder() / "bin" / "corv-sound-codecs.so").string());
  EXPECT_TRUE(lines_of("sound.codecs.unavailable").empty());

  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
}

// Without the module no file decodes: the ring's dialog still opens on time, the ring
// beeps every two seconds instead of its sound, and the log says why.
TEST_F(SoundCodecsLoadTest, WithoutTheModuleTheRingOpensOnTimeAndBeeps) {
  corv({"stop"});
  std::filesystem::remove(device_.folder() / "bin" / "corv-sound-codecs.so");
  device_.set_property("host_programs", (device_.folder() / "no-build").string());
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:55"}), 0);
  set_alarm(2, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", AlarmKey, "Days", "dword", "127"}), 0);
  start_and_close_main_program();
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(40)));
  std::vector<std::string> starts = lines_of("process.start", "Corvmgr");
  ASSERT_FALSE(starts.empty());
  // From the main program's start for the alarm: its start-up, the beep, the second's wait
  // after it, and some slack, as without a sound output.
  std::string shown = last_dialog_shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(log_time_ms(shown) - log_time_ms(starts.front()), 3000);
  EXPECT_FALSE(lines_of("sound.codecs.unavailable", "Corvane").empty());
  // The beep before the ring, the ring's own at once, and one on each tick after.
  EXPECT_TRUE(wait_until([this] { return lines_of("sound.beep", "Corvane").size() >= 4; },
                         std::chrono::seconds(10)))
      << lines_of("sound.beep", "Corvane").size() << " beeps";
  std::vector<std::string> opens = lines_of("sound.open", "Corvane");
  ASSERT_FALSE(opens.empty());
  EXPECT_NE(json_field(opens.front(), "detail").find("the sound decoders cannot be loaded"),
            std::string::npos);
  std::vector<std::string> notes = lines_of("debug", "Corvane");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(json_field(notes.front(), "text").find("the ring beeps instead"), std::string::npos);
  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
}

}  // namespace
}  // namespace corv::testing
