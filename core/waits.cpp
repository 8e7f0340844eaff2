#include "core/waits.h"

#include "corv/datetime.h"

void SleepRestOf(DWORD wait, DWORD since_tick) {
  // Unsigned, so a tick count that wrapped meanwhile still gives the time passed.
  DWORD passed = GetTickCount() - since_tick;
  if (passed < wait) Sleep(wait - passed);
}
