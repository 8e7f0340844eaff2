// The ids of the sleep dialog's own controls (its template is DialogSleep); the rest is a
// TimeSpinner (time_spinner_ids.h).
#pragma once

constexpr int SleepAtEndRadioId = 1058;      // stop at the end of playback: TimedSleep 0
constexpr int SleepAfterTimeRadioId = 1059;  // stop after the spinner's time: TimedSleep 1
constexpr int SleepKindLabelId = 1056;       // "Папка:", "Файл:" or "Плейлист:"
constexpr int SleepSourceLineId = 1051;    // the name of SleepPath, or "Не выбран звук"
constexpr int SleepKindListId = 1021;      // the kinds to choose from, a one-line list
constexpr int SleepKindSpinnerId = 1022;   // its up-down
constexpr int SleepChooseButtonId = 1047;  // "Выбрать": the source of the selected kind

// The entries of the kind list, in their order.
constexpr int SleepKindFolderEntry = 0;
constexpr int SleepKindFileEntry = 1;
constexpr int SleepKindPlayListEntry = 2;

// The play soft key ("Играть"), and the dialog's result when it starts the player.
constexpr int SleepPlayCommand = 1046;
