// The ids of the chime dialog's controls (its template is DialogChime).
#pragma once

constexpr int ChimeOnCheckId = 1063;       // Chime
constexpr int ChimeSoundLineId = 1048;     // the file name of ChimeSound
constexpr int ChimeBrowseButtonId = 1046;  // "Обзор": the sound chooser
constexpr int ChimeTestButtonId = 1047;    // "Тест": the chime played once
constexpr int ChimeBatteryNoteId = 1064;   // the note on the battery
