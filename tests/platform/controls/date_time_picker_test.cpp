// The time picker in a dialog: keys and taps pick and change its fields in the device's
// time format, its messages, its notifications and what it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "platform/controls/common_control_fixture.h"

namespace corv::testing {
namespace {

constexpr WORD BeforeId = 100;
constexpr WORD PickerId = 101;
constexpr COLORREF PickedColour = RGB(16, 40, 96);
constexpr COLORREF FocusColour = RGB(16, 40, 96);

const DialogItemTemplate PickerItems[] = {
    {WC_BUTTON, u"Before", BeforeId, BS_PUSHBUTTON | WS_TABSTOP, 2, 2, 40, 12},
    {DATETIMEPICK_CLASSW, u"", PickerId, DTS_TIMEFORMAT | WS_TABSTOP, 2, 16, 93, 10},
    {WC_BUTTON, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 2, 30, 40, 12},
};

const DialogTemplate PickerDialog = {905,
                                     WS_POPUP | DS_SETFONT,
                                     u"Picker",
                                     u"System",
                                     8,
                                     0,
                                     0,
                                     100,
                                     50,
                                     PickerItems,
                                     static_cast<int>(std::size(PickerItems))};

SYSTEMTIME at(int hour, int minute) {
  SYSTEMTIME time{};
  time.wYear = 2026;
  time.wMonth = 12;
  time.wDay = 22;
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  return time;
}

std::string hh_mm(const SYSTEMTIME& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", time.wHour, time.wMinute);
  return text;
}

class TimePickerTest : public CommonControlTest {
 protected:
  // The dialog in a locale, with the picker showing a time and holding the focus.
  HWND open_picker(const char* locale, int hour, int minute) {
    device_.set_property("locale", locale);
    open(PickerDialog);
    SYSTEMTIME time = at(hour, minute);
    EXPECT_TRUE(SendMessageW(item(PickerId), DTM_SETSYSTEMTIME, GDT_VALID,
                             reinterpret_cast<LPARAM>(&time)));
    SetFocus(item(PickerId));
    paint();
    return item(PickerId);
  }

  SYSTEMTIME shown() {
    SYSTEMTIME time{};
    EXPECT_EQ(SendMessageW(item(PickerId), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)),
              static_cast<LRESULT>(GDT_VALID));
    return time;
  }

  // Where the picked field is highlighted, on the picker's middle row inside the border
  // and the focus frame.
  std::pair<int, int> picked_span() {
    RECT rect{};
    GetClientRect(item(PickerId), &rect);
    return span_of(item(PickerId), rect.bottom / 2, PickedColour, 2, rect.right - 2);
  }

  std::vector<std::string> changes() const {
    std::vector<std::string> times;
    for (const SeenNotification& seen : notifications) {
      if (!seen.command && seen.code == DTN_DATETIMECHANGE && seen.id == PickerId) {
        times.push_back(hh_mm(seen.time));
      }
    }
    return times;
  }

  bool commanded(WORD id) const {
    for (const SeenNotification& seen : notifications) {
      if (seen.command && seen.id == id) return true;
    }
    return false;
  }
};

TEST_F(TimePickerTest, KeysPickAFieldAndChangeItWithWrapAround) {
  struct Case {
    const char* locale;
    int hour;
    int minute;
    std::vector<WPARAM> keys;
    const char* expected;  // the time after the keys
    WORD focus;            // where the focus is then
    std::vector<std::string> notified;
  };
  const Case cases[] = {
      // Right picks the hour; Up and Down step it through the whole day.
      {"ru-RU", 9, 5, {VK_RIGHT, VK_UP}, "10:05", PickerId, {"10:05"}},
      {"ru-RU", 23, 5, {VK_RIGHT, VK_UP}, "00:05", PickerId, {"00:05"}},
      {"ru-RU", 0, 5, {VK_RIGHT, VK_DOWN, VK_DOWN}, "22:05", PickerId, {"23:05", "22:05"}},
      // The minute wraps without carrying into the hour; Left picks the last field.
      {"ru-RU", 9, 59, {VK_RIGHT, VK_RIGHT, VK_UP}, "09:00", PickerId, {"09:00"}},
      {"ru-RU", 9, 0, {VK_LEFT, VK_DOWN}, "09:59", PickerId, {"09:59"}},
      // Without a picked field Up and Down move the focus, as on every control.
      {"ru-RU", 9, 5, {VK_UP}, "09:05", BeforeId, {}},
      {"ru-RU", 9, 5, {VK_DOWN}, "09:05", IDOK, {}},
      // Past the last field, past the first, or after Enter, nothing is picked any more.
      {"ru-RU", 9, 5, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN}, "09:05", IDOK, {}},
      {"ru-RU", 9, 5, {VK_RIGHT, VK_LEFT, VK_UP}, "09:05", BeforeId, {}},
      {"ru-RU", 9, 5, {VK_RIGHT, VK_UP, VK_RETURN, VK_DOWN}, "10:05", IDOK, {"10:05"}},
      // 12-hour: the hour still steps through the day, so 11 AM becomes 12 PM; the last
      // field is AM/PM, which toggles.
      {"en-US", 11, 30, {VK_RIGHT, VK_UP}, "12:30", PickerId, {"12:30"}},
      {"en-US", 23, 30, {VK_RIGHT, VK_UP}, "00:30", PickerId, {"00:30"}},
      {"en-US", 9, 30, {VK_LEFT, VK_UP}, "21:30", PickerId, {"21:30"}},
      {"en-US", 21, 30, {VK_LEFT, VK_DOWN, VK_DOWN}, "21:30", PickerId, {"09:30", "21:30"}},
      {"en-US", 9, 30, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_UP}, "21:30", PickerId, {"21:30"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.locale) + " " + hh_mm(at(row.hour, row.minute)));
    open_picker(row.locale, row.hour, row.minute);
    notifications.clear();
    press(row.keys);
    EXPECT_EQ(hh_mm(shown()), row.expected);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.focus);
    EXPECT_EQ(changes(), row.notified);
    // Enter with a field picked only ends the pick; it presses no button.
    EXPECT_FALSE(commanded(IDOK));
    DestroyWindow(dialog_);
  }
}

TEST_F(TimePickerTest, TypedDigitsSetTheFieldsAndMoveOn) {
  struct Case {
    const char* locale;
    int hour;              // the start time is hour:05
    std::u16string input;  // typed characters; arrows for the keys Left, Right and Up
    const char* expected;
    std::vector<std::string> notified;
  };
  const Case cases[] = {
      // Typing with no field picked starts at the hour; two digits fill a field and move on.
      {"ru-RU", 9, u"0745", "07:45", {"00:05", "07:05", "07:04", "07:45"}},
      // A digit that no second one can follow completes its field at once.
      {"ru-RU", 9, u"745", "07:45", {"07:05", "07:04", "07:45"}},
      // Two digits beyond the field's range: the second starts the field again.
      {"ru-RU", 9, u"25", "05:05", {"02:05", "05:05"}},
      // A field picked with the keys takes the digits; on the last field they start it again.
      {"ru-RU", 9, u"→→3012", "09:12", {"09:03", "09:30", "09:01", "09:12"}},
      // An arrow between two digits forgets the first one.
      {"ru-RU", 9, u"→1↑2", "02:05", {"01:05", "02:05", "02:05"}},
      // 12-hour: the hour keeps its half of the day, and a first 0 waits for its second digit.
      {"en-US", 21, u"12", "12:05", {"13:05", "12:05"}},
      {"en-US", 21, u"09", "21:05", {"21:05"}},
      // The AM/PM field and characters other than digits take nothing.
      {"en-US", 21, u"←5", "21:05", {}},
      {"ru-RU", 9, u"a:-", "09:05", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.locale) + " " + row.expected);
    open_picker(row.locale, row.hour, 5);
    notifications.clear();
    for (char16_t character : row.input) {
      if (character == u'←' || character == u'→' || character == u'↑') {
        press(character == u'←' ? VK_LEFT : character == u'→' ? VK_RIGHT : VK_UP);
      } else {
        SendMessageW(dialog_, WM_CHAR, character, 1);
      }
    }
    EXPECT_EQ(hh_mm(shown()), row.expected);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), PickerId);
    EXPECT_EQ(changes(), row.notified);
    DestroyWindow(dialog_);
  }
}

TEST_F(TimePickerTest, ThePickedFieldIsHighlightedInPictureOrder) {
  HWND picker = open_picker("en-US", 9, 5);
  RECT client{};
  GetClientRect(picker, &client);
  // Focused with nothing picked: a focus frame inside the border, no highlight.
  EXPECT_EQ(picked_span(), (std::pair{0, 0}));
  EXPECT_EQ(pixel(picker, client.right / 2, 1), FocusColour);

  press(VK_RIGHT);
  auto hour = picked_span();
  press(VK_RIGHT);
  auto minute = picked_span();
  press(VK_RIGHT);
  auto marker = picked_span();
  EXPECT_GT(hour.second, hour.first);
  EXPECT_GE(minute.first, hour.second) << "the minute stands right of the hour";
  EXPECT_GE(marker.first, minute.second) << "AM/PM stands right of the minute";
  // While a field is picked the frame gives way to the highlight.
  EXPECT_NE(pixel(picker, client.right / 2, 1), FocusColour);

  // Losing the focus drops the pick: nothing highlighted, no frame.
  press(VK_DOWN);  // AM/PM toggles
  SetFocus(item(BeforeId));
  EXPECT_EQ(picked_span(), (std::pair{0, 0}));
  EXPECT_NE(pixel(picker, client.right / 2, 1), FocusColour);
  EXPECT_EQ(hh_mm(shown()), "21:05");

  // The 24-hour format has two fields: the third Right picks none.
  DestroyWindow(dialog_);
  open_picker("ru-RU", 9, 5);
  press({VK_RIGHT, VK_RIGHT});
  EXPECT_NE(picked_span(), (std::pair{0, 0}));
  press(VK_RIGHT);
  EXPECT_EQ(picked_span(), (std::pair{0, 0}));
}

TEST_F(TimePickerTest, TapsPickAFieldAndTheArrowsStepIt) {
  HWND picker = open_picker("ru-RU", 9, 5);
  RECT client{};
  GetClientRect(picker, &client);
  int middle = client.bottom / 2;
  SetFocus(item(BeforeId));
  // Find the minute by keys first, then tap it from another control.
  SetFocus(picker);
  press({VK_RIGHT, VK_RIGHT});
  auto minute = picked_span();
  SetFocus(item(BeforeId));
  notifications.clear();

  tap(picker, (minute.first + minute.second) / 2, middle);
  EXPECT_EQ(GetFocus(), picker);
  EXPECT_EQ(picked_span(), minute);
  tap(picker, client.right - 3, 2);  // the upper arrow
  EXPECT_EQ(hh_mm(shown()), "09:06");
  tap(picker, client.right - 3, client.bottom - 3);  // the lower arrow
  tap(picker, client.right - 3, client.bottom - 3);
  EXPECT_EQ(hh_mm(shown()), "09:04");
  EXPECT_EQ(changes(), (std::vector<std::string>{"09:06", "09:05", "09:04"}));

  // With nothing picked, an arrow picks the first field and steps it.
  SetFocus(item(BeforeId));
  tap(picker, client.right - 3, 2);
  EXPECT_EQ(hh_mm(shown()), "10:04");
}

TEST_F(TimePickerTest, SetAndGetSystemTime) {
  HWND picker = open_picker("ru-RU", 9, 5);
  notifications.clear();
  SYSTEMTIME set = at(7, 45);
  set.wSecond = 30;
  set.wDayOfWeek = 5;  // wrong on purpose: the picker keeps the real day of the week
  EXPECT_EQ(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&set)),
            TRUE);
  SYSTEMTIME got = shown();
  EXPECT_EQ(got.wYear, 2026);
  EXPECT_EQ(got.wMonth, 12);
  EXPECT_EQ(got.wDay, 22);
  EXPECT_EQ(got.wDayOfWeek, 2);  // 22 December 2026 is a Tuesday
  EXPECT_EQ(hh_mm(got), "07:45");
  EXPECT_EQ(got.wSecond, 30);

  struct Bad {
    const char* what;
    WPARAM flag;
    SYSTEMTIME time;
  };
  SYSTEMTIME hour_24 = at(24, 0);
  SYSTEMTIME month_13 = at(9, 0);
  month_13.wMonth = 13;
  SYSTEMTIME february_30 = at(9, 0);
  february_30.wMonth = 2;
  february_30.wDay = 30;
  const Bad bad[] = {{"hour 24", GDT_VALID, hour_24},
                     {"month 13", GDT_VALID, month_13},
                     {"30 February", GDT_VALID, february_30},
                     {"no time", 1, at(9, 0)}};
  for (const Bad& row : bad) {
    EXPECT_EQ(
        SendMessageW(picker, DTM_SETSYSTEMTIME, row.flag, reinterpret_cast<LPARAM>(&row.time)),
        FALSE)
        << row.what;
  }
  EXPECT_EQ(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, 0), FALSE);
  EXPECT_EQ(hh_mm(shown()), "07:45");
  EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
  // Setting the time is no change by the user: nothing is notified.
  EXPECT_TRUE(changes().empty());
}

}  // namespace
}  // namespace corv::testing
