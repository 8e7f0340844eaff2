// What the running main program does with each alarm event: which ones ring, which are
// held off and re-armed, what a countdown end and a chime do, and in which order.
#include "app/shell/alarm_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "base/unicode.h"
#include "core/alarm_store.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/registry.h"
#include "corv/text.h"
#include "notify/notification_store.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

using AlarmEventsTest = RingTest;

bool stop_open_dialog() {
  HWND dialog = RingTest::open_dialog();
  if (dialog == nullptr) return false;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  return true;
}

DWORD saved_countdown() {
  HKEY key = nullptr;
  DWORD value = 0xFFFFFFFF;
  DWORD size = sizeof value;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key) == 0) {
    RegQueryValueExW(key, u"Countdown", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
  }
  return value;
}

// The events of the device log among these, in order.
std::vector<std::string> road(const std::vector<std::string>& events) {
  std::vector<std::string> seen;
  for (const std::string& line : RingTest::all_log_lines()) {
    std::string event = json_field(line, "ev");
    std::string args = json_field(line, "args");
    for (const std::string& wanted : events) {
      if (event == wanted) seen.push_back(args.empty() ? event : event + " " + args);
    }
  }
  return seen;
}

std::string describe(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& event : events) text += "  " + event + "\n";
  return text;
}

// An alarm that fires while every alarm is silenced does not ring: no beep, no dialog; it
// waits for its next occurrence, or is removed when it is off.
TEST_F(AlarmEventsTest, SilencedAlarmIsRearmedWithoutRinging) {
  set_up_alarm_three();
  Settings.Silenced = TRUE;
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    // The alarm's notification is pending when the event arrives.
    AlarmTable[2].AlarmOn = TRUE;
    ArmAlarm(2, MainWindow);
    ASSERT_NE(AlarmTable[2].AlarmHandle, 0u);
    AlarmTable[2].AlarmOn = on ? TRUE : FALSE;
    size_t beeps = log_lines("sound.beep").size();
    size_t dialogs = log_lines("dialog.open").size();

    HandleAlarmEvent(2);
    for (int turn = 0; turn < 20; ++turn) pump();

    EXPECT_EQ(log_lines("sound.beep").size(), beeps);
    EXPECT_EQ(log_lines("dialog.open").size(), dialogs);
    EXPECT_EQ(pending_start(u"/ID:2"), on ? "2026-12-23T06:30:00.000" : "");
    EXPECT_EQ(AlarmTable[2].AlarmHandle != 0, on);
  }
}

// An alarm that fires while another rings is armed for its next occurrence at once and
// rings once the first ring has ended: neither alarm is lost, and each is armed once.
TEST_F(AlarmEventsTest, AlarmThatFiresWhileAnotherRingsRingsAfterIt) {
  set_up_alarm_three();
  Alarm& fifth = AlarmTable[4];
  fifth = AlarmTable[2];
  fifth.ATmin = 35;
  fifth.AlarmHandle = 0;
  SaveAlarm(4);
  ArmAlarm(2, MainWindow);
  ArmAlarm(4, MainWindow);
  std::string fifth_while_third_rang;
  int tries = 0;
  run_steps({[] {
               if (FindWindowW(u"Dialog", u"Alarm 3") == nullptr) return false;
               PostMessageW(MainWindow, 0x8001, 4, 0);
               return true;
             },
             [&] {
               // The fifth alarm's event has been taken: it is armed again, unrung.
               if (pending_start(u"/ID:4") != "2026-12-23T06:35:00.000") return false;
               fifth_while_third_rang = pending_start(u"/ID:4");
               press(VK_F2);
               return true;
             },
             // The fifth alarm's dialog, stopped; the script gives up after about two seconds.
             [&] { return stop_open_dialog() || ++tries > 400; }});

  HandleAlarmEvent(2);
  for (int turn = 0; turn < 400 && (next_step < steps.size() || open_dialog() != nullptr); ++turn) {
    pump();
    Sleep(5);
  }

  EXPECT_EQ(fifth_while_third_rang, "2026-12-23T06:35:00.000");
  std::vector<std::string> captions;
  for (const std::string& line : log_lines("dialog.open")) {
    captions.push_back(json_field(line, "caption"));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Alarm 3", "Alarm 5"}));
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-23T06:30:00.000");
  EXPECT_EQ(pending_start(u"/ID:4"), "2026-12-23T06:35:00.000");
  notify::NotificationStore store;
  EXPECT_EQ(store.pending().size(), 2u) << "an alarm was armed twice";
}

TEST_F(AlarmEventsTest, IdsOutsideTheEventsAreIgnored) {
  set_up_alarm_three();
  ArmAlarm(2, MainWindow);
  size_t lines = all_log_lines().size();
  for (int id : {10, 253, -1, 256}) {
    SCOPED_TRACE(id);
    SendMessageW(MainWindow, 0x8001, static_cast<WPARAM>(id), 0);
  }
  std::vector<std::string> after = all_log_lines();
  std::vector<std::string> new_events;
  for (size_t index = lines; index < after.size(); ++index) {
    std::string event = json_field(after[index], "ev");
    if (event != "window.receive") new_events.push_back(event);
  }
  EXPECT_TRUE(new_events.empty()) << describe(new_events);
  EXPECT_EQ(OperatingMode, ModeClock);
}

// An alarm during a countdown: the countdown's notification goes, Countdown is saved as 0
// and the window is back to the clock before the beep and the ring.
TEST_F(AlarmEventsTest, AlarmDuringCountdownEndsTheCountdownThenRings) {
  set_up_alarm_three();
  Settings.CountdownTime = 30;
  ASSERT_TRUE(ScheduleCountdown(MainWindow));
  Settings.Countdown = TRUE;
  SaveCountdownSettings();
  SetOperatingMode(ModeCountdown);
  ASSERT_NE(pending_start(u"/ID:254"), "");
  LONG mode_while_ringing = -1;
  run_steps({[&] {
    mode_while_ringing = OperatingMode;
    return stop_open_dialog();
  }});

  SendMessageW(MainWindow, 0x8001, 2, 0);

  EXPECT_EQ(mode_while_ringing, ModeClock);
  EXPECT_EQ(pending_start(u"/ID:254"), "");
  EXPECT_EQ(saved_countdown(), 0u);
  EXPECT_EQ(Settings.Countdown, FALSE);
  std::vector<std::string> order =
      road({"notify.clear", "sound.beep", "dialog.open", "dialog.end"});
  std::vector<std::string> expected = {"notify.clear /ID:254", "sound.beep", "dialog.open",
                                       "dialog.end"};
  std::vector<std::string> tail(order.end() - std::min(order.size(), expected.size()), order.end());
  EXPECT_EQ(tail, expected) << "expected:\n"
                            << describe(expected) << "actual:\n"
                            << describe(order);
}

// An alarm that fires while the countdown rings: the countdown's ring is stopped and its
// dialog goes, countdown mode ends, then the alarm rings in front of everything and its
// stop key stops it. No dialog stays open behind.
TEST_F(AlarmEventsTest, AlarmDuringTheCountdownsRingEndsThatRingFirst) {
  set_up_alarm_three();
  ArmAlarm(2, MainWindow);
  Settings.Countdown = TRUE;
  SetOperatingMode(ModeCountdown);
  bool countdown_open_while_alarm_rang = true;
  LONG mode_while_alarm_rang = -1;
  bool alarm_had_the_keys = false;
  run_steps({[] {
               // The countdown rings: the alarm's event arrives in its loop.
               if (FindWindowW(u"Dialog", u"Сигнал") == nullptr) return false;
               PostMessageW(MainWindow, 0x8001, 2, 0);
               return true;
             },
             [&] {
               HWND alarm = FindWindowW(u"Dialog", u"Alarm 3");
               if (alarm == nullptr) return false;
               countdown_open_while_alarm_rang = FindWindowW(u"Dialog", u"Сигнал") != nullptr;
               mode_while_alarm_rang = OperatingMode;
               alarm_had_the_keys = GetActiveWindow() == alarm;
               press(VK_F2);
               return true;
             },
             [] {
               // Whatever is left open is ended, so that the test ends.
               if (HWND left = open_dialog()) PostMessageW(left, WM_COMMAND, IDCANCEL, 0);
               return true;
             }});

  HandleAlarmEvent(254);
  // The alarm rings once the countdown's end has been handled.
  for (int turn = 0; turn < 400 && (next_step < steps.size() || open_dialog() != nullptr); ++turn) {
    pump();
    Sleep(5);
  }

  EXPECT_FALSE(countdown_open_while_alarm_rang);
  EXPECT_TRUE(alarm_had_the_keys);
  EXPECT_EQ(mode_while_alarm_rang, ModeClock);
  EXPECT_EQ(saved_countdown(), 0u);
  std::vector<std::string> ends = log_lines("dialog.end");
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(json_number(ends[0], "template"), 327) << "the countdown's ring ends first";
  EXPECT_EQ(json_number(ends[1], "template"), 326);
  EXPECT_EQ(json_number(ends[1], "result"), IDCANCEL);
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-23T06:30:00.000");
  EXPECT_EQ(RingStream.load(), nullptr);
  EXPECT_EQ(SoundOpenCount, 0);
  EXPECT_EQ(AlarmRinging, 0);
}

// The countdown's end rings the countdown dialog at the device's own volume, then leaves
// countdown mode; while silenced it only leaves countdown mode.
TEST_F(AlarmEventsTest, CountdownEndRingsUnlessSilencedAndEndsCountdownMode) {
  device_.set_property("volume", "0x44443333");
  for (bool silenced : {false, true}) {
    SCOPED_TRACE(silenced ? "silenced" : "not silenced");
    Settings.Silenced = silenced ? TRUE : FALSE;
    Settings.Countdown = TRUE;
    SetOperatingMode(ModeCountdown);
    size_t dialogs = log_lines("dialog.open").size();
    size_t beeps = log_lines("sound.beep").size();
    DWORD volume_while_ringing = 0;
    std::u16string caption;
    if (!silenced) {
      run_steps({[&] {
        HWND dialog = open_dialog();
        if (dialog == nullptr) return false;
        volume_while_ringing = GetWaveVolume();
        WCHAR text[64] = {};
        GetWindowTextW(dialog, text, 64);
        caption = text;
        press(VK_F1);  // the countdown's one soft key, stop
        return true;
      }});
    }

    HandleAlarmEvent(254);

    EXPECT_EQ(OperatingMode, ModeClock);
    EXPECT_EQ(saved_countdown(), 0u);
    EXPECT_EQ(log_lines("dialog.open").size(), dialogs + (silenced ? 0 : 1));
    EXPECT_EQ(log_lines("sound.beep").size(), beeps + (silenced ? 0 : 1));
    if (!silenced) {
      EXPECT_EQ(json_number(log_lines("dialog.open").back(), "template"), 327);
      EXPECT_EQ(caption, u"Сигнал");
      EXPECT_EQ(volume_while_ringing, 0x44443333u);
      EXPECT_EQ(opened_sounds().back(), to_utf8(built_in(u"CBuzzer.wav")));
      EXPECT_EQ(RingStream.load(), nullptr);
    }
  }
}

TEST_F(AlarmEventsTest, CountdownWithoutAnySoundSaysSoAndEnds) {
  std::filesystem::remove(host_path(built_in(u"CBuzzer.wav")));
  Settings.Countdown = TRUE;
  SetOperatingMode(ModeCountdown);
  HandleAlarmEvent(254);
  ASSERT_FALSE(log_lines("msgbox").empty());
  EXPECT_EQ(json_field(log_lines("msgbox").back(), "text"),
            "Невозможно найти файл  " + to_utf8(built_in(u"CBuzzer.wav")) +
                ". Выбирите поддерживаемый тип файла..");
  EXPECT_EQ(json_number(log_lines("dialog.end").back(), "result"), IDCANCEL);
  EXPECT_EQ(OperatingMode, ModeClock);
}

// A chosen sound that is there but does not decode is tried once, and the built-in sound
// plays at once instead: the alarm's ring, the countdown's ring and the hourly chime.
TEST_F(AlarmEventsTest, UndecodableOwnSoundGivesWayToTheBuiltInOneAtOnce) {
  struct Row {
    const char* what;
    int event;
    const char16_t* built_in;
  };
  const Row rows[] = {
      {"alarm", 2, u"buzz.wav"},
      {"countdown", 254, u"CBuzzer.wav"},
      {"chime", 255, u"CBell.wav"},
  };
  const std::u16string broken = u"\\My Documents\\broken.mp3";
  std::filesystem::create_directories(device_.root() / "My Documents");
  std::ofstream(device_.root() / "My Documents" / "broken.mp3") << "not a sound\n";
  set_up_alarm_three();
  lstrcpynW(AlarmTable[2].AlarmSound, broken.c_str(), AlarmSoundCapacity);
  lstrcpynW(Settings.CountdownSound, broken.c_str(), MAX_PATH);
  lstrcpynW(Settings.ChimeSound, broken.c_str(), MAX_PATH);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    size_t opens = opened_sounds().size();
    size_t notes = log_lines("debug").size();
    size_t boxes = log_lines("msgbox").size();
    if (row.event == 254) {
      Settings.Countdown = TRUE;
      SetOperatingMode(ModeCountdown);
    }
    if (row.event != 255) run_steps({stop_open_dialog});

    HandleAlarmEvent(row.event);

    std::vector<std::string> opened = opened_sounds();
    std::vector<std::string> tried(opened.begin() + static_cast<ptrdiff_t>(opens), opened.end());
    EXPECT_EQ(tried, (std::vector<std::string>{to_utf8(broken), to_utf8(built_in(row.built_in))}));
    std::vector<std::string> said = log_lines(row.event == 255 ? "msgbox" : "debug");
    size_t before = row.event == 255 ? boxes : notes;
    ASSERT_GE(said.size(), before + 1);
    EXPECT_NE(json_field(said[before], "text").find(to_utf8(broken)), std::string::npos)
        << "the file that failed is named";
    if (row.event == 255) {
      ChimeStop();
      ChimeClose();
    }
  }
}

// The hourly chime while an alarm rings: no sound, but the next chime is registered (one
// second past the next full hour) and its handle saved.
TEST_F(AlarmEventsTest, ChimeWhileRingingOnlyRegistersTheNextChime) {
  struct Row {
    const char* what;
    bool ringing;
    bool chime_on;
    bool sounds;
    const char* next;
  };
  const Row rows[] = {
      {"an alarm rings", true, true, false, "2026-12-22T08:00:01.000"},
      {"nothing rings", false, true, true, "2026-12-22T08:00:01.000"},
      {"chime switched off", false, false, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AlarmRinging = row.ringing ? 1 : 0;
    Settings.Chime = row.chime_on ? TRUE : FALSE;
    size_t opens = opened_sounds().size();
    HandleAlarmEvent(255);
    EXPECT_EQ(opened_sounds().size() > opens, row.sounds);
    if (row.sounds) {
      EXPECT_EQ(opened_sounds().back(), to_utf8(built_in(u"CBell.wav")));
    }
    EXPECT_EQ(pending_start(u"/ID:255"), row.next);
    EXPECT_EQ(Settings.ChimeHandle != 0, row.chime_on);
    ChimeStop();
    ChimeClose();
  }
}

}  // namespace
}  // namespace corv::testing
