// Ids of the main program's dialog templates and of their soft-key bars.
#pragma once

#include "corv/types.h"

// The ringing dialogs, one template per screen class (1: portrait, 0: 176x220,
// -1: landscape).
constexpr WORD DialogAlarmRingPortrait = 326;
constexpr WORD DialogAlarmRingSmall = 120;
constexpr WORD DialogAlarmRingLandscape = 218;
constexpr WORD DialogCountdownRingPortrait = 327;
constexpr WORD DialogCountdownRingSmall = 196;
constexpr WORD DialogCountdownRingLandscape = 321;

// The red alarm clock of the ringing dialogs: a picture control of a bitmap.
constexpr WORD RingPictureId = 1000;

// The about box and its one soft key, OK.
constexpr WORD DialogAbout = 173;
constexpr UINT MenuBarAbout = 314;

// The alarm settings.
constexpr WORD DialogAlarmSettings = 177;

// The snooze time and the countdown, each on a TimeSpinner.
constexpr WORD DialogSnoozeTime = 132;
constexpr WORD DialogCountdown = 195;
// The countdown dialog's soft keys: "Старт" (command 1065) and cancel (command 2).
constexpr UINT MenuBarCountdown = 316;

// The settings dialogs' soft keys: OK (command 1) and cancel (command 2).
constexpr UINT MenuBarOkCancel = 313;

// Soft-key bars: snooze and stop; stop alone.
constexpr UINT MenuBarAlarmRing = 318;
constexpr UINT MenuBarCountdownRing = 319;

// The general settings and the colour dialog, whose one soft key is cancel.
constexpr WORD DialogGeneralSettings = 133;
constexpr WORD DialogColor = 328;
constexpr UINT MenuBarColor = 329;

// The sound chooser: its template, its soft-key bar ("Выбрать", "Отмена") and the choose
// command that bar's left key sends.
constexpr WORD DialogSoundChooser = 322;
constexpr UINT MenuBarChoose = 320;
constexpr WORD CommandChoose = 1046;

// The hourly chime.
constexpr WORD DialogChime = 199;

// The sleep dialog and its soft keys: "Играть" (command 1046) and cancel (command 2).
constexpr WORD DialogSleep = 178;
constexpr UINT MenuBarSleep = 315;

// The folder browser, one template per screen class (1: portrait, 0: 176x220,
// -1: landscape).
constexpr WORD DialogFolderBrowserPortrait = 179;
constexpr WORD DialogFolderBrowserSmall = 330;
constexpr WORD DialogFolderBrowserLandscape = 331;
