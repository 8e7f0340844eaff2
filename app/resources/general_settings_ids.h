// The ids of the general settings dialog's and the colour dialog's controls.
#pragma once

constexpr int TwentyFourHourCheckId = 1019;  // 24HourTime
constexpr int InternetTimeCheckId = 1026;    // ShowITime
constexpr int MaxTimeListId = 1023;          // MaxTime in minutes: "1" ... "30"
constexpr int MaxTimeSpinnerId = 1024;       // its up-down
constexpr int ChooseColorButtonId = 1090;    // "Выберите Цвет": the colour dialog

// The colour dialog's sixteen coloured buttons, ids in a row from the first.
constexpr int FirstColorButtonId = 1091;
constexpr int ColorButtonCount = 16;
