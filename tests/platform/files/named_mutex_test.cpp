// CreateMutexW, WaitForSingleObject and ReleaseMutex: a named mutex excludes every other
// holder on the device, and one whose owner dies is free again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "corv/files.h"
#include "corv/process.h"
#include "support/test_device.h"

namespace corv {
namespace {

class NamedMutexTest : public ::testing::Test {
 protected:
  testing::TestDevice device_;
};

TEST_F(NamedMutexTest, OneHolderAtATimeAndTheNameIsKnownOnceMade) {
  // TRUE makes the creator the holder at once, with no separate wait.
  HANDLE first = CreateMutexW(nullptr, TRUE, u"Corvane.StartUp");
  ASSERT_NE(first, nullptr);
  HANDLE second = CreateMutexW(nullptr, FALSE, u"Corvane.StartUp");
  ASSERT_NE(second, nullptr);
  // An existing name still gives a usable handle, so only the last error tells the caller that the
  // mutex was there before.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE other = CreateMutexW(nullptr, FALSE, u"Corvmgr.StartUp");
  ASSERT_NE(other, nullptr);

  // Holding goes by handle here, not by thread: the same thread already holds the mutex through
  // first, yet a wait on second times out.
  EXPECT_EQ(WaitForSingleObject(second, 50), WAIT_TIMEOUT) << "two holders at once";
  EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0) << "another name is another mutex";
  EXPECT_FALSE(ReleaseMutex(second)) << "given back by one that does not hold it";
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_EQ(WaitForSingleObject(second, 1000), WAIT_OBJECT_0);
  // The roles are now swapped, and the handle that made the mutex has to wait like any other.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
  for (HANDLE handle : {first, second, other}) EXPECT_TRUE(CloseHandle(handle));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u""), nullptr);
}

TEST_F(NamedMutexTest, AnOwnerThatDiesLeavesItFree) {
  // The pipe tells the parent when the child holds the mutex. Without it the parent could take the
  // mutex first and the timeout below would fail.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE held = CreateMutexW(nullptr, TRUE, u"Corvane.StartUp");
    char byte = held != nullptr ? 1 : 0;
    (void)::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  // Opened after the fork, so the child has no copy of this handle.
  HANDLE waiting = CreateMutexW(nullptr, FALSE, u"Corvane.StartUp");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(WaitForSingleObject(waiting, 50), WAIT_TIMEOUT);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL lets the child run no cleanup, and waitpid has confirmed its end. The wait then
  // reports a plain WAIT_OBJECT_0, not an abandoned mutex.
  EXPECT_EQ(WaitForSingleObject(waiting, 1000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(waiting));
  EXPECT_TRUE(CloseHandle(waiting));
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace corv
