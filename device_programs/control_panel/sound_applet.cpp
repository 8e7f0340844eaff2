// The sound settings: "−" and "+" step the volume in tenths, the check box chooses vibrate.
// Nothing is written before OK; then the volume goes to the device's waveform output and
// the profile to its overall sound event, where every program of the device reads them.
#include "device_programs/control_panel/sound_applet.h"

#include "corv/controls.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "corv/text.h"
#include "corv/wave_audio.h"
#include "corv/window.h"

namespace {

constexpr WORD DialogSounds = 100;
constexpr WORD MenuBarOkCancel = 101;
constexpr UINT StringOk = 1;
constexpr UINT StringCancel = 2;

constexpr WORD LabelVolume = 1010;
constexpr WORD ButtonQuieter = 1011;
constexpr WORD LabelLevel = 1012;
constexpr WORD ButtonLouder = 1013;
constexpr WORD CheckVibrate = 1014;

constexpr int VolumeSteps = 10;
constexpr DWORD FullLevel = 0xFFFF;

const StringResource Strings[] = {{StringOk, u"OK"}, {StringCancel, u"Отмена"}};

const MenuBarButtonTemplate OkCancelKeys[] = {
    {I_IMAGENONE, IDOK, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, StringOk, NOMENU},
    {I_IMAGENONE, IDCANCEL, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, StringCancel,
     NOMENU},
};
const MenuBarTemplate MenuBars[] = {{MenuBarOkCancel, 0, OkCancelKeys, 2}};

constexpr DWORD PushButton = BS_PUSHBUTTON | WS_TABSTOP;
const DialogItemTemplate SoundItems[] = {
    {WC_STATIC, u"Громкость", LabelVolume, SS_LEFT, 5, 8, 130, 10, 0},
    {WC_BUTTON, u"−", ButtonQuieter, PushButton, 5, 22, 30, 14, 0},
    {WC_STATIC, u"", LabelLevel, SS_CENTER, 40, 24, 60, 10, 0},
    {WC_BUTTON, u"+", ButtonLouder, PushButton, 105, 22, 30, 14, 0},
    {WC_BUTTON, u"Без звука (вибрация)", CheckVibrate, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 46, 130, 12,
     0},
};
const DialogTemplate Dialogs[] = {{DialogSounds, WS_POPUP | WS_CAPTION | DS_SETFONT, u"Звуки",
                                   u"Tahoma", 8, 0, 0, 140, 120, SoundItems, 5, 0}};

const ResourceTable Resources = {Strings, 2, nullptr, 0, nullptr, 0, MenuBars, 1, Dialogs, 1};

// The dialog's state.
struct SoundSettings {
  int step;               // the volume in tenths of the full level, 0 to VolumeSteps
  bool vibrate;           // the check box as the dialog opened
  SND_SOUNDTYPE profile;  // the profile as the dialog opened
};
SoundSettings Shown;
HINSTANCE AppletInstance = nullptr;

int StepOfVolume(DWORD volume) {
  DWORD level = volume & FullLevel;
  return static_cast<int>((level * VolumeSteps + FullLevel / 2) / FullLevel);
}

// Both halves of the word carry the level, as a stereo output would take it.
DWORD VolumeOfStep(int step) {
  DWORD level = FullLevel * static_cast<DWORD>(step) / VolumeSteps;
  return (level << 16) | level;
}

void ShowLevel(HWND dialog) {
  WCHAR text[16];
  wnsprintfW(text, 16, u"%d %%", Shown.step * 100 / VolumeSteps);
  SetDlgItemTextW(dialog, LabelLevel, text);
  EnableWindow(GetDlgItem(dialog, ButtonQuieter), Shown.step > 0);
  EnableWindow(GetDlgItem(dialog, ButtonLouder), Shown.step < VolumeSteps);
}

void SoundApplet_Init(HWND dialog) {
  SHINITDLGINFO full_screen{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&full_screen);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.nToolBarId = MenuBarOkCancel;
  bar.hInstRes = AppletInstance;
  SHCreateMenuBar(&bar);

  DWORD volume = 0;
  waveOutGetVolume(nullptr, &volume);
  Shown.step = StepOfVolume(volume);
  SNDFILEINFO sound{};
  Shown.profile = SUCCEEDED(SndGetSound(SND_EVENT_ALL, &sound)) ? sound.sstType : SND_SOUNDTYPE_ON;
  Shown.vibrate = Shown.profile != SND_SOUNDTYPE_ON;
  SendMessageW(GetDlgItem(dialog, CheckVibrate), BM_SETCHECK,
               Shown.vibrate ? BST_CHECKED : BST_UNCHECKED, 0);
  ShowLevel(dialog);
}

void SoundApplet_Step(HWND dialog, int change) {
  int step = Shown.step + change;
  if (step < 0 || step > VolumeSteps) return;
  Shown.step = step;
  ShowLevel(dialog);
}

// The volume always; the profile only when the check box changed, so that a silent
// profile set elsewhere stays silent.
void SoundApplet_Save(HWND dialog) {
  waveOutSetVolume(nullptr, VolumeOfStep(Shown.step));
  bool vibrate = SendMessageW(GetDlgItem(dialog, CheckVibrate), BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (vibrate == Shown.vibrate) return;
  SNDFILEINFO sound{};
  sound.sstType = vibrate ? SND_SOUNDTYPE_VIBRATE : SND_SOUNDTYPE_ON;
  SndSetSound(SND_EVENT_ALL, &sound, TRUE);
}

INT_PTR CALLBACK SoundAppletDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      SoundApplet_Init(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ButtonQuieter:
          SoundApplet_Step(dialog, -1);
          return TRUE;
        case ButtonLouder:
          SoundApplet_Step(dialog, 1);
          return TRUE;
        case IDOK:
          SoundApplet_Save(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_HOTKEY:
      // Back leaves the applet as cancel does.
      if (HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunSoundApplet(HINSTANCE instance) {
  AppletInstance = instance;
  RegisterResources(&Resources);
  DialogBoxParamW(instance, MAKEINTRESOURCEW(DialogSounds), nullptr, SoundAppletDialog, 0);
}
