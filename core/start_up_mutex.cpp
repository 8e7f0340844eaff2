/*
 * Serialises the starts of one program through a named mutex, held by the calling thread between
 * the two functions.
 */
#include "core/start_up_mutex.h"

#include "corv/files.h"
#include "corv/process.h"
#include "corv/text.h"

namespace {

constexpr int MutexNameCapacity = 64;

}  // namespace

HANDLE TakeStartUpMutex(LPCWSTR program_name) {
  WCHAR name[MutexNameCapacity];
  wnsprintfW(name, MutexNameCapacity, u"%s.StartUp", program_name);
  // Created unowned, so the first start and later ones alike gain it through the wait.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return nullptr;
  if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

void GiveBackStartUpMutex(HANDLE mutex) {
  if (mutex == nullptr) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}
