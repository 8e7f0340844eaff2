// What the main program does with an AlarmEventId that reaches it as WM_ALARM_EVENT: ring
// an alarm (0 to 9), end the countdown (254) or play the hourly chime (255), then register
// what must ring next. Other ids are ignored.
//
// The ringing dialogs are modal loops inside this call, so further events arrive while one
// is open; AlarmRinging holds them off: an alarm that fires meanwhile is re-armed unrung,
// a countdown end only ends countdown mode and a chime only registers the next chime.
#pragma once

void HandleAlarmEvent(int id);
