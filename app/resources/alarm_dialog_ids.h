// The ids of the alarm settings dialog's controls (its template is DialogAlarmSettings).
#pragma once

// Labels in the dialog's label font.
constexpr int AlarmLabelId = 1088;        // "Сигнал:"
constexpr int AlarmNameLabelId = 1087;    // "Имя Сигнала:"
constexpr int AlarmTimeLabelId = 1079;    // "Время Сигнала:"
constexpr int AlarmDaysLabelId = 1081;    // "Дни:"
constexpr int AlarmSoundLabelId = 1020;   // "Звук:"
constexpr int AlarmVolumeLabelId = 1085;  // "Громкость Сигнала:"

constexpr int AlarmNumberListId = 1034;         // "1" ... "10", which alarm is on show
constexpr int AlarmNumberSpinnerId = 1078;      // its up-down
constexpr int AlarmOnCheckId = 1010;            // AlarmOn
constexpr int AlarmNameEditId = 1000;           // AlarmName
constexpr int AlarmTimePickerId = 1080;         // AThour, ATmin
constexpr int AlarmDayListId = 1082;            // Days, one entry a weekday from Sunday
constexpr int AlarmDaySpinnerId = 1083;         // its up-down
constexpr int AlarmSoundLineId = 1084;          // the file name of AlarmSound
constexpr int AlarmBrowseButtonId = 1046;       // "Обзор": the sound chooser
constexpr int AlarmTestButtonId = 1047;         // "Тест": a test ring
constexpr int AlarmSystemVolumeCheckId = 1028;  // UseSystemVol
constexpr int AlarmVolumeListId = 1029;         // "1" ... "10", Volume
constexpr int AlarmVolumeSpinnerId = 1086;      // its up-down
