// The ids of the TimeSpinner's controls, the same in every dialog that holds one.
#pragma once

// The three fields: centred labels with a border that hold the value as text.
constexpr int SpinnerHoursFieldId = 1007;    // 0 to 23
constexpr int SpinnerTensFieldId = 1008;     // tens of minutes, 0 to 5
constexpr int SpinnerMinutesFieldId = 1009;  // 0 to 9

// The push buttons above (up) and below (down) each field.
constexpr int SpinnerHoursUpId = 1005;
constexpr int SpinnerHoursDownId = 1006;
constexpr int SpinnerTensUpId = 1013;
constexpr int SpinnerTensDownId = 1011;
constexpr int SpinnerMinutesUpId = 1014;
constexpr int SpinnerMinutesDownId = 1012;
