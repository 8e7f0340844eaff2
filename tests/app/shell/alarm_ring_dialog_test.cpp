// The alarm ringing dialog inside the main program: its caption, snooze, stop, the sound it
// finds, the Back key and the time limit; answered by soft keys and commands from steps
// that run in its modal loop.
#include <gtest/gtest.h>

#include "app/shell/alarm_events.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "base/unicode.h"
#include "core/alarm_store.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/text.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

using AlarmRingDialogTest = RingTest;

constexpr DWORD UserVolume = 0x44443333u;

std::u16string caption_of(HWND window) {
  WCHAR text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

// Sends a soft key's command to the open dialog.
bool command(WORD id) {
  HWND dialog = RingTest::open_dialog();
  if (dialog == nullptr) return false;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return true;
}

TEST_F(AlarmRingDialogTest, CaptionIsTheAlarmsNameOrItsNumber) {
  struct Row {
    const char16_t* name;
    const char16_t* caption;
  };
  const Row rows[] = {{u"", u"Alarm 3"}, {u"БезИмени", u"Alarm 3"}, {u"Подъём", u"Подъём"}};
  set_up_alarm_three();
  RingingAlarmIndex = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.name));
    lstrcpynW(AlarmTable[2].AlarmName, row.name, AlarmNameCapacity);
    std::u16string shown;
    run_steps({[&] {
      shown = caption_of(open_dialog());
      return command(IDCANCEL);
    }});
    EXPECT_EQ(RunAlarmRingDialog(nullptr), IDCANCEL);
    EXPECT_EQ(shown, row.caption);
    EXPECT_EQ(json_field(log_lines("dialog.open").back(), "caption"), to_utf8(row.caption));
    EXPECT_EQ(json_number(log_lines("dialog.open").back(), "template"), 326);
  }
}

// F1 snoozes: the alarm is registered again at now plus SnoozeTime (seconds kept), the
// cancel-snooze command is offered, and the volume is the user's again. A test ring's
// snooze registers nothing.
TEST_F(AlarmRingDialogTest, SnoozeRegistersTheAlarmAgainUnlessItIsATestRing) {
  set_up_alarm_three();
  device_.set_property("volume", "0x44443333");
  ArmAlarm(2, MainWindow);
  ASSERT_EQ(pending_start(u"/ID:2"), "2026-12-23T06:30:00.000");

  // A real ring, through the alarm event.
  DWORD volume_while_ringing = 0;
  run_steps({[&] {
    volume_while_ringing = GetWaveVolume();
    press(VK_F1);
    return true;
  }});
  HandleAlarmEvent(2);
  EXPECT_EQ(volume_while_ringing, AlarmVolumeWord(5));
  EXPECT_EQ(json_number(log_lines("dialog.end").back(), "result"), IDOK);
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-22T07:15:42.000");
  EXPECT_EQ(SnoozePending, 1);
  EXPECT_EQ(AlarmRinging, 0);
  EXPECT_EQ(GetWaveVolume(), UserVolume);
  EXPECT_EQ(RingStream.load(), nullptr);

  // A test ring, as the alarm settings dialog opens it.
  size_t registrations = log_lines("notify.set").size();
  RingIsTest = 1;
  run_steps({[] { return command(IDOK); }});
  EXPECT_EQ(RunAlarmRingDialog(nullptr), IDOK);
  EXPECT_EQ(log_lines("notify.set").size(), registrations);
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-22T07:15:42.000");
}

// F2 stops: the volume is the user's again and the alarm waits for its next regular
// occurrence; no snooze is pending.
TEST_F(AlarmRingDialogTest, StopRestoresTheVolumeAndArmsTheNextOccurrence) {
  set_up_alarm_three();
  device_.set_property("volume", "0x44443333");
  SetSnoozePending(true);
  bool still_ringing = false;
  run_steps({[&] {
    still_ringing = RingStream.load() != nullptr && AlarmRinging == 1;
    press(VK_F2);
    return true;
  }});
  HandleAlarmEvent(2);
  EXPECT_TRUE(still_ringing);
  EXPECT_EQ(json_number(log_lines("dialog.end").back(), "result"), IDCANCEL);
  EXPECT_EQ(GetWaveVolume(), UserVolume);
  // The alarm's step (set within the wait, and again, unchanged, as the sound starts),
  // then the user's word.
  std::vector<std::string> sets = log_lines("volume.set");
  ASSERT_GE(sets.size(), 2u);
  const std::optional<int64_t> step = json_number(sets.front(), "word");
  EXPECT_NE(step, std::optional<int64_t>(UserVolume));
  for (size_t index = 1; index + 1 < sets.size(); ++index) {
    EXPECT_EQ(json_number(sets[index], "word"), step) << sets[index];
  }
  EXPECT_EQ(json_number(sets.back(), "word"), std::optional<int64_t>(UserVolume));
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-23T06:30:00.000");
  EXPECT_EQ(SnoozePending, 0);
  EXPECT_EQ(AlarmRinging, 0);
  EXPECT_EQ(SoundOpenCount, 0);
}

TEST_F(AlarmRingDialogTest, PlaysTheAlarmsSoundOrFallsBackToTheBuiltInOne) {
  std::filesystem::create_directories(device_.root() / "My Documents");
  std::filesystem::copy_file(host_path(built_in(u"CBell.wav")),
                             device_.root() / "My Documents" / "tone.wav");
  struct Row {
    const char* what;
    const char16_t* alarm_sound;
    bool remove_built_in;
    std::u16string played;  // empty: none, and the message instead
  };
  const Row rows[] = {
      {"built-in", u"buzz.wav", false, built_in(u"buzz.wav")},
      {"own sound", u"\\My Documents\\tone.wav", false, u"\\My Documents\\tone.wav"},
      {"own sound gone", u"\\My Documents\\gone.wav", false, built_in(u"buzz.wav")},
      {"built-in gone", u"buzz.wav", true, u""},
  };
  set_up_alarm_three();
  RingingAlarmIndex = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    lstrcpynW(AlarmTable[2].AlarmSound, row.alarm_sound, AlarmSoundCapacity);
    if (row.remove_built_in) std::filesystem::remove(host_path(built_in(u"buzz.wav")));
    size_t opens = opened_sounds().size();
    size_t boxes = log_lines("msgbox").size();
    if (!row.played.empty()) run_steps({[] { return command(IDCANCEL); }});
    EXPECT_EQ(RunAlarmRingDialog(nullptr), IDCANCEL);
    std::vector<std::string> opened = opened_sounds();
    if (row.played.empty()) {
      EXPECT_EQ(opened.size(), opens);
      ASSERT_EQ(log_lines("msgbox").size(), boxes + 1);
      const std::string box = log_lines("msgbox").back();
      EXPECT_EQ(json_field(box, "text"),
                "Невозможно найти файл.Перейдите к \"Настройки Сигналов \" и выбирите "
                "поддерживаемый тип файла.");
      EXPECT_EQ(json_field(box, "caption"), "Error");
    } else {
      ASSERT_GT(opened.size(), opens);
      EXPECT_EQ(opened[opens], to_utf8(row.played));
      EXPECT_EQ(log_lines("msgbox").size(), boxes) << "a fallback says nothing";
    }
  }
}

// Back goes on to the focus control; the ring goes on until stopped.
TEST_F(AlarmRingDialogTest, BackKeyNeitherStopsNorSnoozes) {
  set_up_alarm_three();
  RingingAlarmIndex = 2;
  size_t registrations = log_lines("notify.set").size();
  bool open_after_back = false;
  run_steps({[] {
               press(VK_ESCAPE);
               return true;
             },
             [&] {
               open_after_back = open_dialog() != nullptr && RingStream.load() != nullptr;
               return command(IDCANCEL);
             }});
  EXPECT_EQ(RunAlarmRingDialog(nullptr), IDCANCEL);
  EXPECT_TRUE(open_after_back);
  EXPECT_FALSE(log_lines("key").empty());
  EXPECT_EQ(log_lines("notify.set").size(), registrations);
  EXPECT_EQ(log_lines("sound.stop").size(), 1u);
}

// Timer 1 measures how long the ring has lasted on the tick count against MaxTime
// minutes, within ten seconds either way; a tick that does not end the ring leaves it
// ringing. The wall clock moved by more than ten seconds while the alarm rings changes
// nothing: the ring still ends MaxTime minutes after it began, and no sooner. The ring that
// the limit ends is followed by the limit message.
TEST_F(AlarmRingDialogTest, TimeLimitTickEndsTheRingOnlyNearMaxTime) {
  struct Row {
    DWORD rung_seconds;         // on the tick count when the tick comes
    const char* clock_at_tick;  // the ring starts at RingNow, 07:00:42
    bool ends;
  };
  const Row rows[] = {
      {300, "2026-12-22T07:05:42.000", true},   // exactly 5 minutes
      {309, "2026-12-22T07:05:51.000", true},   // 9 s late
      {290, "2026-12-22T07:05:32.000", true},   // 10 s early
      {289, "2026-12-22T07:05:31.000", false},  // 11 s early
      {300, "2026-12-22T07:10:42.000", true},   // the clock was moved on 5 minutes
      {300, "2026-12-22T06:55:42.000", true},   // the clock was moved back 5 minutes
      {20, "2026-12-22T07:05:42.000", false},   // moved on to the limit after 20 s
  };
  set_up_alarm_three();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clock_at_tick + std::string(" after ") + std::to_string(row.rung_seconds));
    set_time(RingNow);
    size_t boxes = log_lines("msgbox").size();
    bool open_after_tick = false;
    run_steps({[&] {
                 set_time(row.clock_at_tick);
                 RingStartTick = GetTickCount() - row.rung_seconds * 1000;
                 PostMessageW(open_dialog(), WM_TIMER, 1, 0);
                 return true;
               },
               // Runs only while the dialog is still open.
               [&] {
                 open_after_tick = open_dialog() != nullptr;
                 return command(IDCANCEL);
               }});
    HandleAlarmEvent(2);
    EXPECT_EQ(open_after_tick, !row.ends);
    EXPECT_EQ(MaxTimeReached, 0);
    EXPECT_EQ(RingStream.load(), nullptr);
    std::vector<std::string> boxes_now = log_lines("msgbox");
    ASSERT_EQ(boxes_now.size(), boxes + (row.ends ? 1 : 0));
    if (row.ends) {
      EXPECT_EQ(json_field(boxes_now.back(), "text"),
                "Сигнал был выключён, было достигнуто максимальное время");
      EXPECT_EQ(json_field(boxes_now.back(), "caption"), "Corvane");
      // A ring that ended by itself is a stop: the alarm waits for its next occurrence.
      EXPECT_EQ(json_number(log_lines("dialog.end").back(), "result"), IDCANCEL);
    }
  }
}

}  // namespace
}  // namespace corv::testing
