// The alarm settings dialog over the in-memory AlarmTable: show one alarm in the controls,
// take the controls back into it, step between the ten, and on OK save and arm them all.
#include "app/dialogs/alarm_dialog.h"

#include <iterator>

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/sound_chooser.h"
#include "app/resources/alarm_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/program_state.h"
#include "app/sound/path_file_name.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "core/alarm_store.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/datetime.h"
#include "corv/files.h"
#include "corv/gdi.h"
#include "corv/shell_ui.h"
#include "corv/text.h"
#include "corv/wave_audio.h"

namespace {

constexpr int VolumeSteps = 10;
constexpr int DaysInWeek = 7;
// The name is taken with at most this many characters, the terminator included.
constexpr int TakenNameCapacity = 80;
// A taken alarm with no volume entry selected gets this step.
constexpr LONG FallbackVolumeStep = 2;
// After arming, the dialog waits this long before it ends.
constexpr DWORD ArmWait = 1000;
constexpr int LabelFontPoints = 11;
constexpr int PointsPerInch = 72;
constexpr int MessageCapacity = 160;

constexpr WCHAR BuiltInAlarmSound[] = u"buzz.wav";
constexpr WCHAR DefaultSoundText[] = u"<default>";
constexpr WCHAR SoundsPatternFormat[] = u"%s\\sounds\\*.WAV";
constexpr WCHAR PreviewSoundFormat[] = u"%s\\sounds\\volume.wav";
constexpr WCHAR NoSoundsText[] = u"Не возможно найти звуки.Необходимо переустановить этот пакет.";
constexpr WCHAR ErrorCaption[] = u"Error";
constexpr WCHAR NoDaysFormat[] =
    u"Не было выбрано ни одного дня %d. Все дни будут выбраны автоматически";
constexpr WCHAR NoDaysCaption[] = u"Не выбранны дни";

// Sunday first: entry n of the day list is bit n of Days.
constexpr const WCHAR* DayNames[DaysInWeek] = {u"Воскр.",  u"Понед.",  u"Вторник", u"Среда",
                                               u"Четверг", u"Пятница", u"Суббота"};
constexpr int LabelIds[] = {AlarmTimeLabelId,  AlarmLabelId,       AlarmNameLabelId,
                            AlarmSoundLabelId, AlarmVolumeLabelId, AlarmDaysLabelId};

// Index (0 to 9) of the alarm on show; every opening starts on alarm 1.
LONG CurrentAlarm = 0;
// The device's volume word when the dialog opened; the preview changes the volume.
DWORD OpeningVolume = 0;
// The font of the six labels, made at opening.
HFONT LabelFont = nullptr;
// The font and the device volume are still to be given back.
bool HoldingDialogState = false;
// The records as they were at opening: cancel puts back what the user changed.
Alarm OpeningAlarms[AlarmCount];

LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageW(dialog, id, message, wparam, lparam);
}

void AddListEntry(HWND dialog, int id, LPCWSTR text) {
  SendItem(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The entries "1" ... "10".
void FillNumberList(HWND dialog, int id) {
  for (int number = 1; number <= VolumeSteps; ++number) {
    WCHAR text[8];
    wnsprintfW(text, static_cast<int>(std::size(text)), u"%d", number);
    AddListEntry(dialog, id, text);
  }
}

void MakeLabelFont(HWND dialog) {
  HDC screen = GetDC(dialog);
  LOGFONTW description{};
  description.lfHeight = -(LabelFontPoints * GetDeviceCaps(screen, LOGPIXELSY) / PointsPerInch);
  ReleaseDC(dialog, screen);
  description.lfWeight = FW_SEMIBOLD;
  lstrcpynW(description.lfFaceName, u"Nina", LF_FACESIZE);
  LabelFont = CreateFontIndirectW(&description);
  for (int id : LabelIds) {
    SendItem(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(LabelFont), FALSE);
  }
}

// The built-in sounds are there, or the user hears that the package must be installed again.
void CheckBuiltInSounds(HWND dialog) {
  WCHAR pattern[MAX_PATH];
  wnsprintfW(pattern, MAX_PATH, SoundsPatternFormat, Settings.InstallDir);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return;
  }
  SetForegroundWindow(dialog);
  MessageBoxW(dialog, NoSoundsText, ErrorCaption, MB_OK | MB_ICONERROR);
}

void ShowSoundName(HWND dialog, LPCWSTR sound) {
  if (lstrcmpW(sound, BuiltInAlarmSound) == 0) {
    SetDlgItemTextW(dialog, AlarmSoundLineId, DefaultSoundText);
    return;
  }
  WCHAR name[AlarmSoundCapacity];
  PathFileName(sound, name, AlarmSoundCapacity);
  SetDlgItemTextW(dialog, AlarmSoundLineId, name);
}

void ShowAlarm(HWND dialog, int index) {
  const Alarm& alarm = AlarmTable[index];
  // The picker holds today with the alarm's hour and minute.
  SYSTEMTIME time{};
  GetLocalTime(&time);
  time.wHour = static_cast<WORD>(alarm.AThour);
  time.wMinute = static_cast<WORD>(alarm.ATmin);
  time.wSecond = 0;
  time.wMilliseconds = 0;
  SendItem(dialog, AlarmTimePickerId, DTM_SETSYSTEMTIME, GDT_VALID,
           reinterpret_cast<LPARAM>(&time));
  SetDlgItemTextW(dialog, AlarmNameEditId, alarm.AlarmName);
  CheckDlgButton(dialog, AlarmOnCheckId, alarm.AlarmOn ? BST_CHECKED : BST_UNCHECKED);
  for (int day = 0; day < DaysInWeek; ++day) {
    BOOL selected = (alarm.Days & (1u << day)) != 0 ? TRUE : FALSE;
    SendItem(dialog, AlarmDayListId, LB_SETSEL, selected, day);
  }
  CheckDlgButton(dialog, AlarmSystemVolumeCheckId,
                 alarm.UseSystemVol ? BST_CHECKED : BST_UNCHECKED);
  SendItem(dialog, AlarmVolumeListId, LB_SETCURSEL, static_cast<WPARAM>(alarm.Volume - 1));
  ShowSoundName(dialog, alarm.AlarmSound);
}

void TakeAlarm(HWND dialog, int index) {
  Alarm& alarm = AlarmTable[index];
  SYSTEMTIME time{};
  SendItem(dialog, AlarmTimePickerId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  alarm.AThour = time.wHour;
  alarm.ATmin = time.wMinute;
  alarm.AlarmOn = IsDlgButtonChecked(dialog, AlarmOnCheckId) == BST_CHECKED ? TRUE : FALSE;
  GetDlgItemTextW(dialog, AlarmNameEditId, alarm.AlarmName, TakenNameCapacity);
  LRESULT volume = SendItem(dialog, AlarmVolumeListId, LB_GETCURSEL);
  alarm.Volume = volume == LB_ERR ? FallbackVolumeStep : static_cast<LONG>(volume + 1);
  alarm.UseSystemVol =
      IsDlgButtonChecked(dialog, AlarmSystemVolumeCheckId) == BST_CHECKED ? TRUE : FALSE;
  alarm.Days = 0;
  for (int day = 0; day < DaysInWeek; ++day) {
    if (SendItem(dialog, AlarmDayListId, LB_GETSEL, static_cast<WPARAM>(day)) > 0) {
      alarm.Days |= 1u << day;
    }
  }
  if (alarm.Days != 0) return;
  // An alarm on no day would never ring: it rings every day, and the user is told.
  alarm.Days = EveryDay;
  WCHAR text[MessageCapacity];
  wnsprintfW(text, MessageCapacity, NoDaysFormat, index + 1);
  MessageBoxW(dialog, text, NoDaysCaption, MB_OK | MB_ICONWARNING);
}

// What the user edits of each alarm; the handle is the programs' own and stays as it is.
void RestoreEditedFields(Alarm& alarm, const Alarm& opening) {
  alarm.AlarmOn = opening.AlarmOn;
  alarm.AThour = opening.AThour;
  alarm.ATmin = opening.ATmin;
  lstrcpynW(alarm.AlarmSound, opening.AlarmSound, AlarmSoundCapacity);
  alarm.UseSystemVol = opening.UseSystemVol;
  alarm.Volume = opening.Volume;
  alarm.Days = opening.Days;
  lstrcpynW(alarm.AlarmName, opening.AlarmName, AlarmNameCapacity);
}

// The preview's sound, the label font and the device volume, whichever way the dialog
// ends. Safe to call twice.
void ReleaseDialogState() {
  PlaySoundW(nullptr, nullptr, 0);
  if (!HoldingDialogState) return;
  HoldingDialogState = false;
  if (LabelFont != nullptr) DeleteObject(LabelFont);
  LabelFont = nullptr;
  SetWaveVolume(OpeningVolume);
}

INT_PTR OnInitDialog(HWND dialog) {
  // Every opening starts on alarm 1.
  CurrentAlarm = 0;
  OpeningVolume = GetWaveVolume();
  HWND bar = InitFullScreenDialog(dialog, MenuBarOkCancel);
  if (bar == nullptr) {
    EndDialog(dialog, -1);
    return TRUE;
  }
  HoldingDialogState = true;
  for (int index = 0; index < AlarmCount; ++index) OpeningAlarms[index] = AlarmTable[index];
  MakeLabelFont(dialog);
  CheckBuiltInSounds(dialog);
  FillNumberList(dialog, AlarmVolumeListId);
  for (LPCWSTR day : DayNames) AddListEntry(dialog, AlarmDayListId, day);
  FillNumberList(dialog, AlarmNumberListId);
  SendItem(dialog, AlarmNumberListId, LB_SETCURSEL, static_cast<WPARAM>(CurrentAlarm));
  ShowAlarm(dialog, CurrentAlarm);
  // Back goes to the dialog, which hands it to the name edit to erase a character.
  constexpr WORD BackFlags = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
  SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_ESCAPE, MAKELPARAM(BackFlags, BackFlags));
  SetFocus(dialog);
  SetForegroundWindow(dialog);
  return FALSE;
}

void OnAlarmChosen(HWND dialog) {
  TakeAlarm(dialog, CurrentAlarm);
  LRESULT chosen = SendItem(dialog, AlarmNumberListId, LB_GETCURSEL);
  CurrentAlarm = IsAlarmIndex(static_cast<int>(chosen)) ? static_cast<LONG>(chosen) : 0;
  ShowAlarm(dialog, CurrentAlarm);
}

// The volume preview: the chosen step at the volume the alarm rings with.
void OnVolumeChosen(HWND dialog) {
  LRESULT chosen = SendItem(dialog, AlarmVolumeListId, LB_GETCURSEL);
  if (chosen == LB_ERR) return;
  PlaySoundW(nullptr, nullptr, 0);
  SetAlarmVolumeStep(static_cast<LONG>(chosen + 1));
  WCHAR path[MAX_PATH];
  wnsprintfW(path, MAX_PATH, PreviewSoundFormat, Settings.InstallDir);
  PlaySoundW(path, nullptr, SND_ASYNC | SND_FILENAME);
}

// A sound chosen in the chooser is the alarm's at once.
void OnBrowse(HWND dialog) {
  ChooserWantsPlayLists = 0;
  if (OpenSoundChooser(dialog) != IDOK) return;
  Alarm& alarm = AlarmTable[CurrentAlarm];
  lstrcpynW(alarm.AlarmSound, ChosenSoundPath, AlarmSoundCapacity);
  ShowSoundName(dialog, alarm.AlarmSound);
}

void OnTestRing(HWND dialog) {
  TakeAlarm(dialog, CurrentAlarm);
  RingIsTest = 1;
  RingingAlarmIndex = CurrentAlarm;
  RunAlarmRingDialog(dialog);
  RingIsTest = 0;
}

void OnOk(HWND dialog) {
  TakeAlarm(dialog, CurrentAlarm);
  SaveAlarms();
  ArmAllAlarms(dialog);
  Sleep(ArmWait);
  ReleaseDialogState();
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog) {
  for (int index = 0; index < AlarmCount; ++index) {
    RestoreEditedFields(AlarmTable[index], OpeningAlarms[index]);
  }
  ReleaseDialogState();
  EndDialog(dialog, IDCANCEL);
}

void OnCommand(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case AlarmNumberListId:
      if (code == LBN_SELCHANGE) OnAlarmChosen(dialog);
      return;
    case AlarmVolumeListId:
      if (code == LBN_SELCHANGE) OnVolumeChosen(dialog);
      return;
    case AlarmBrowseButtonId:
      if (code == BN_CLICKED) OnBrowse(dialog);
      return;
    case AlarmTestButtonId:
      if (code == BN_CLICKED) OnTestRing(dialog);
      return;
    case IDOK:
      OnOk(dialog);
      return;
    case IDCANCEL:
      OnCancel(dialog);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR CALLBACK AlarmDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_HOTKEY:
      if (HIWORD(lparam) == VK_ESCAPE) SHSendBackToFocusWindow(message, wparam, lparam);
      return TRUE;
    case WM_DESTROY:
      ReleaseDialogState();
      return FALSE;
    default:
      return FALSE;
  }
}
