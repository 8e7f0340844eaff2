/*
 * Gives the alarm core the texts it links against, in the manager's wording.
 */
#include "core/program_texts.h"

extern const WCHAR DefaultAlarmName[] = u"Untitled";
extern const WCHAR AlarmNotSetText[] = u"Failed to set alarm!";
