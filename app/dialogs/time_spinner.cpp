/*
 * Keeps a duration in the texts of three digit fields and converts between those texts and
 * minutes. A click reads one field, steps it and writes it back, with no copy of the value held
 * elsewhere. The font is made once per dialog and belongs to the caller.
 */
#include "app/dialogs/time_spinner.h"

#include <iterator>

#include "app/resources/time_spinner_ids.h"
#include "corv/controls.h"
#include "corv/text.h"

namespace {

constexpr int DigitFontPoints = 14;
constexpr int PointsPerInch = 72;
constexpr int MinutesPerHour = 60;
constexpr DWORD LargestHour = 23;
// A field's text is read with at most this many characters.
constexpr int FieldTextCharacters = 2;
constexpr int FieldIds[] = {SpinnerHoursFieldId, SpinnerTensFieldId, SpinnerMinutesFieldId};

// Which field a button steps, by how much, and the field's range.
struct SpinnerButton {
  int button;
  int field;
  int step;
  int largest;  // the range is 0 to largest
};

// Each field has an up and a down row, and both must carry the same largest value or the two
// directions would wrap differently.
constexpr SpinnerButton SpinnerButtons[] = {
    {SpinnerHoursUpId, SpinnerHoursFieldId, +1, 23},
    {SpinnerHoursDownId, SpinnerHoursFieldId, -1, 23},
    {SpinnerTensUpId, SpinnerTensFieldId, +1, 5},
    {SpinnerTensDownId, SpinnerTensFieldId, -1, 5},
    {SpinnerMinutesUpId, SpinnerMinutesFieldId, +1, 9},
    {SpinnerMinutesDownId, SpinnerMinutesFieldId, -1, 9},
};

void WriteField(HWND dialog, int field, DWORD value) {
  // Room for the longest 32-bit decimal, "-2147483648", and its null.
  WCHAR text[12];
  wnsprintfW(text, static_cast<int>(std::size(text)), u"%d", static_cast<int>(value));
  SetDlgItemTextW(dialog, field, text);
}

// The field's text as a decimal number; what is no number counts as 0.
int ReadField(HWND dialog, int field) {
  WCHAR text[FieldTextCharacters + 1] = {};
  GetDlgItemTextW(dialog, field, text, FieldTextCharacters + 1);
  int value = 0;
  // Stops at the first character that is no digit, so an empty field gives 0.
  for (const WCHAR* digit = text; *digit >= u'0' && *digit <= u'9'; ++digit) {
    value = value * 10 + (*digit - u'0');
  }
  return value;
}

}  // namespace

HFONT CreateTimeSpinnerFont(HWND dialog) {
  HDC screen = GetDC(dialog);
  LOGFONTW description{};
  // A negative height asks for character height without internal leading. Multiplying before
  // dividing keeps the precision: at 96 dots per inch, 14 * 96 / 72 gives 18.
  description.lfHeight = -(DigitFontPoints * GetDeviceCaps(screen, LOGPIXELSY) / PointsPerInch);
  ReleaseDC(dialog, screen);
  description.lfWeight = FW_BOLD;
  lstrcpynW(description.lfFaceName, u"Tahoma", LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&description);
  if (font == nullptr) return nullptr;
  for (int field : FieldIds) {
    SendDlgItemMessageW(dialog, field, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  return font;
}

void SetTimeSpinnerMinutes(HWND dialog, DWORD minutes) {
  DWORD hours = minutes / MinutesPerHour;
  // Only the hours are capped: 1510 minutes is 25:10 and shows as 23:10.
  WriteField(dialog, SpinnerHoursFieldId, hours < LargestHour ? hours : LargestHour);
  WriteField(dialog, SpinnerTensFieldId, minutes % MinutesPerHour / 10);
  // Needs no reduction by the hour first, because 60 is a multiple of 10: 125 gives 5, as 2:05
  // does.
  WriteField(dialog, SpinnerMinutesFieldId, minutes % 10);
}

DWORD ReadTimeSpinnerMinutes(HWND dialog) {
  return static_cast<DWORD>(ReadField(dialog, SpinnerHoursFieldId) * MinutesPerHour +
                            ReadField(dialog, SpinnerTensFieldId) * 10 +
                            ReadField(dialog, SpinnerMinutesFieldId));
}

bool TimeSpinnerClick(HWND dialog, WORD id, WORD code) {
  for (const SpinnerButton& button : SpinnerButtons) {
    if (button.button != id) continue;
    // Other notifications from a spinner button are consumed without stepping.
    if (code != BN_CLICKED) return true;
    int value = ReadField(dialog, button.field) + button.step;
    if (value > button.largest) value = 0;
    // The value must stay signed for this test: stepping down from 0 gives -1, which becomes 23 in
    // the hours field.
    if (value < 0) value = button.largest;
    WriteField(dialog, button.field, static_cast<DWORD>(value));
    return true;
  }
  return false;
}
