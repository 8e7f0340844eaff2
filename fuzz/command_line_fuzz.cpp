// The main program's command line as another program may give it ("/ID:%d" and anything
// else): read without a crash or undefined behaviour, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/schedule.h"
#include "corv/types.h"

// The programs' own texts, which the alarm core links against.
extern const WCHAR DefaultAlarmName[] = u"БезИмени";
extern const WCHAR AlarmNotSetText[] = u"Сигнал не установлен";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line;
  for (size_t at = 0; at + 1 < size; at += 2) {
    char16_t unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (unit == 0) break;
    line += unit;
  }
  ParseAlarmEventArg(line.c_str());
  return 0;
}
