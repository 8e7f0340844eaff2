// The ids of the countdown dialog's own controls (its template is DialogCountdown); the
// rest is a TimeSpinner (time_spinner_ids.h).
#pragma once

constexpr int CountdownSoundLineId = 1048;       // the file name of CountdownSound
constexpr int CountdownBrowseButtonId = 1046;    // "Обзор": the sound chooser
constexpr int CountdownTestButtonId = 1047;      // "Тест": a test ring
constexpr int CountdownKeepAwakeCheckId = 1061;  // CountdownKeepAwake
// The "Старт" soft key, and the dialog's result when it starts the countdown.
constexpr int CountdownStartCommand = 1065;
