// A program's word to whoever debugs it: the text goes to the device log (event "debug",
// field "text"), never to the user's screen or terminal.
#pragma once

#include "corv/types.h"

void OutputDebugStringW(LPCWSTR text);
