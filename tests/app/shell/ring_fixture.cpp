/*
 * Lets a test drive a modal dialog from inside that dialog's own message loop. run_steps stores
 * functions in static members and posts a message to a hidden window; whichever loop is pumping
 * messages then delivers it to ScriptProc, which runs one step and posts the message for the next.
 * SetUp must have created that window before run_steps is called, and TearDown takes it down
 * together with the steps. The remaining helpers feed keys in and read back results: pending
 * notifications, log lines and opened sounds.
 */
#include "app/shell/ring_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "core/alarm_store.h"
#include "core/settings_store.h"
#include "corv/text.h"
#include "display/screen.h"
#include "notify/notification_store.h"
#include "support/device_log_reader.h"

namespace corv::testing {

std::vector<std::function<bool()>> RingTest::steps;
size_t RingTest::next_step = 0;

namespace {

constexpr WCHAR ScriptClass[] = u"RingTestScript";
constexpr UINT WM_NEXT_STEP = WM_APP + 0x100;

// Each run_steps has its own number, so a step message left over from an earlier script
// (whose dialog ended before it was taken) runs nothing.
WPARAM Script = 0;

LRESULT CALLBACK ScriptProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_NEXT_STEP) return DefWindowProcW(window, message, wparam, lparam);
  // The range check also covers a message that arrives after the steps were cleared or had all
  // run.
  if (wparam != Script || RingTest::next_step >= RingTest::steps.size()) return 0;
  // The next message is posted only after the step returns, so a step that itself waits in a modal
  // loop holds up all later ones. A false answer leaves next_step where it is, and the same step
  // runs again after the 5 ms pause.
  if (RingTest::steps[RingTest::next_step]()) {
    ++RingTest::next_step;
  } else {
    Sleep(5);
  }
  if (RingTest::next_step < RingTest::steps.size()) PostMessageW(window, WM_NEXT_STEP, Script, 0);
  return 0;
}

}  // namespace

void RingTest::SetUp() {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The calls store their notifications; no daemon is started to deliver them.
  device_.set_property("notification_service", "off");
  device_.set_property("message_boxes", "log");
  device_.set_property("time_zone", "UTC");
  start(ScreenCase{240, 320, 5}, RingNow);
  std::filesystem::path sounds = host_path(RingInstallDir) / "sounds";
  std::filesystem::create_directories(sounds);
  // copy_file throws when the target exists, so the device folder must not hold these sounds yet.
  for (const char* name : {"buzz.wav", "CBuzzer.wav", "CBell.wav"}) {
    std::filesystem::copy_file(
        std::filesystem::path(CORV_BUILD_DIR) / "app/resources/sounds" / name, sounds / name);
  }
  lstrcpynW(Settings.InstallDir, RingInstallDir, MAX_PATH);
  Settings.Silenced = FALSE;
  Settings.MaxTime = 5;
  Settings.SnoozeTime = 15;
  // These are globals of the process, so a value left by an earlier test would otherwise carry
  // over into this one.
  AlarmRinging = 0;
  MaxTimeReached = 0;
  RingIsTest = 0;
  SnoozePending = 0;
  RingingAlarmIndex = 0;
  WNDCLASSW script_class{};
  script_class.lpfnWndProc = ScriptProc;
  script_class.lpszClassName = ScriptClass;
  RegisterClassW(&script_class);
  // Hidden: it never becomes active, so the keys keep going to the dialogs.
  script_window_ = CreateWindowExW(0, ScriptClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
}

void RingTest::TearDown() {
  // The window goes before its class, because a class cannot be unregistered while a window of it
  // exists.
  if (script_window_ != nullptr) DestroyWindow(script_window_);
  UnregisterClassW(ScriptClass, nullptr);
  steps.clear();
  stop();
  FSOUND_Close();
  SoundOpenCount = 0;
}

void RingTest::run_steps(std::vector<std::function<bool()>> script) {
  steps = std::move(script);
  next_step = 0;
  // The number is raised before posting, so messages carrying the old number no longer match in
  // ScriptProc.
  PostMessageW(script_window_, WM_NEXT_STEP, ++Script, 0);
}

HWND RingTest::open_dialog() { return FindWindowW(u"Dialog", nullptr); }

void RingTest::press(WPARAM key) {
  display::key_event(key, true, false);
  display::key_event(key, false, false);
}

std::string RingTest::pending_start(const std::u16string& arguments) {
  notify::NotificationStore store;
  for (const auto& notification : store.pending()) {
    if (notification.arguments == arguments) return notification.start_local;
  }
  return "";
}

std::u16string RingTest::built_in(const std::u16string& name) {
  return std::u16string(RingInstallDir) + u"\\sounds\\" + name;
}

std::filesystem::path RingTest::host_path(const std::u16string& device_path) const {
  std::string path = to_utf8(device_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The leading separator is dropped because joining an absolute path would replace the root:
  // "\Program Files\Corvane" becomes root/"Program Files/Corvane". An empty device path makes
  // substr throw.
  return device_.root() / path.substr(1);
}

std::vector<std::string> RingTest::all_log_lines() {
  std::vector<std::string> lines;
  std::ifstream in(log_file_path());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> RingTest::opened_sounds() {
  std::vector<std::string> paths;
  for (const std::string& line : log_lines("sound.open")) paths.push_back(json_field(line, "path"));
  return paths;
}

void RingTest::set_up_alarm_three() {
  Alarm& alarm = AlarmTable[2];
  alarm.AlarmOn = TRUE;
  alarm.AThour = 6;
  alarm.ATmin = 30;
  alarm.Days = EveryDay;
  lstrcpynW(alarm.AlarmSound, u"buzz.wav", AlarmSoundCapacity);
  alarm.UseSystemVol = FALSE;
  alarm.Volume = 5;
  alarm.AlarmName[0] = 0;
  SaveAlarm(2);
}

}  // namespace corv::testing
