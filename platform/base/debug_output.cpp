// OutputDebugStringW: a line of the device log.
#include "corv/debug_output.h"

#include <string>

#include "base/device_log.h"

void OutputDebugStringW(LPCWSTR text) {
  corv::LogLine("debug").add("text", std::u16string(text != nullptr ? text : u"")).write();
}
