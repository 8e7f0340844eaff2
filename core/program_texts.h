// The few texts in which the three programs' copies of the alarm core differ. Each
// program defines them in its own source.
#pragma once

#include "corv/types.h"

// The name of an alarm that has no name: "БезИмени" in the main program, "Untitled" in
// the alarm manager.
extern const WCHAR DefaultAlarmName[];
// The message when an alarm, the countdown or the chime could not be set:
// "Сигнал не установлен" in the main program, "Failed to set alarm!" in the others.
extern const WCHAR AlarmNotSetText[];
