// SDL2 and SDL2_ttf (and Xlib and libpng) are loaded at their first call: the manager,
// which on an alarm's road neither draws nor plays, never maps them, while the main program it starts loads them
// and rings with sound. A program whose SDL cannot be loaded still rings on time, silent,
// and the log says why. With the real programs and service.
#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>

#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* AlarmKey = "Software\\Marlstone\\Corvane\\Alarms\\2";
constexpr const char* SdlLibrary = "libSDL2-2.0.so.0";
constexpr const char* TtfLibrary = "libSDL2_ttf-2.0.so.0";

using SdlAtFirstUseTest = EndToEndTest;

TEST_F(SdlAtFirstUseTest, OnAnAlarmsRoadTheManagerMapsNoSdlAndTheRingLoadsIt) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:55"}), 0);
  set_alarm(2, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", AlarmKey, "Days", "dword", "127"}), 0);
  start_and_close_main_program();
  const size_t managers_before = lines_of("process.main", "Corvmgr").size();

  // The service starts the manager for the alarm, which waits three seconds before it
  // starts the main program: its mappings are watched all that while.
  ASSERT_TRUE(
      wait_until([&] { return lines_of("process.main", "Corvmgr").size() > managers_before; },
                 std::chrono::seconds(40)));
  const auto manager = static_cast<pid_t>(
      json_number(lines_of("process.main", "Corvmgr")[managers_before], "pid").value_or(0));
  ASSERT_GT(manager, 0);
  // Nor Xlib and libpng, which only a display or a picture needs.
  const char* const display_libraries[] = {"libSDL2", "libX11", "libpng"};
  std::string mapped;
  auto note_mapped = [&] {
    for (const char* library : display_libraries) {
      if (mapped.find(library) == std::string::npos && maps_library(manager, library)) {
        mapped += std::string(library) + " ";
      }
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (lines_of("dialog.open", "Corvane").empty() && ::kill(manager, 0) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    note_mapped();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(wait_until([this] { return !lines_of("sound.play", "Corvane").empty(); },
                         std::chrono::seconds(20)));
  if (::kill(manager, 0) == 0) note_mapped();
  EXPECT_EQ(mapped, "") << "the manager mapped these";
  EXPECT_TRUE(lines_of("sdl.load", "Corvmgr").empty());

  // The main program loaded both when it first needed them, and found them.
  std::vector<std::string> loads = lines_of("sdl.load", "Corvane");
  ASSERT_FALSE(loads.empty());
  std::vector<std::string> libraries;
  for (const std::string& line : loads) libraries.push_back(json_field(line, "library"));
  EXPECT_NE(std::find(libraries.begin(), libraries.end(), SdlLibrary), libraries.end());
  EXPECT_NE(std::find(libraries.begin(), libraries.end(), TtfLibrary), libraries.end());
  EXPECT_TRUE(lines_of("sdl.unavailable").empty());

  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
}

// The host's SDL is damaged (here: files that are no libraries, found first by the
// loader). The ring's dialog still opens on time, no sound plays, and the log tells which
// library could not be loaded and why, once each.
TEST_F(SdlAtFirstUseTest, WithoutSdlTheRingOpensOnTimeSilentlyAndTheLogSaysWhy) {
  const std::filesystem::path damaged = device_.folder() / "damaged-libraries";
  write_host_file(damaged / SdlLibrary, "not a library");
  write_host_file(damaged / TtfLibrary, "not a library");
  set_alarm(2, true, 7, 0);
  ::setenv("LD_LIBRARY_PATH", damaged.c_str(), 1);
  DWORD process = start(kMainProgram, u"/ID:2");
  ::unsetenv("LD_LIBRARY_PATH");
  ASSERT_NE(process, 0u);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(20)));

  std::vector<std::string> mains = lines_of("process.main", "Corvane");
  ASSERT_FALSE(mains.empty());
  std::string shown = last_dialog_shown();
  ASSERT_FALSE(shown.empty());
  // Its start-up, the beep, the second's wait after it, and some slack.
  EXPECT_LT(log_time_ms(shown) - log_time_ms(mains.back()), 3000);

  std::vector<std::string> missing = lines_of("sdl.unavailable", "Corvane");
  for (const char* library : {SdlLibrary, TtfLibrary}) {
    SCOPED_TRACE(library);
    std::vector<std::string> said;
    for (const std::string& line : missing) {
      if (json_field(line, "library") == library) said.push_back(line);
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(json_field(said.front(), "reason").find(library), std::string::npos) << said.front();
  }
  std::vector<std::string> outputs = lines_of("sound.output", "Corvane");
  ASSERT_FALSE(outputs.empty());
  EXPECT_NE(
      json_field(outputs.front(), "error").find(std::string(SdlLibrary) + " cannot be loaded"),
      std::string::npos)
      << outputs.front();
  std::vector<std::string> notes = lines_of("debug", "Corvane");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(json_field(notes.front(), "text"),
            "The ring is silent: the sound output cannot be opened.");
  EXPECT_TRUE(lines_of("sound.play", "Corvane").empty());

  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
}

}  // namespace
}  // namespace corv::testing
