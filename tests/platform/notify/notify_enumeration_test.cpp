// CeGetUserNotificationHandles and CeGetUserNotification: what a program sees of the
// pending notifications, and the platform's two-step buffer protocol.
#include <vector>

#include "base/unicode.h"
#include "platform/notify/notify_fixture.h"

namespace corv::testing {
namespace {

using NotifyEnumerationTest = NotifyTest;

TEST_F(NotifyEnumerationTest, HandlesAreCountedFirstThenFilled) {
  // The 99 shows that the call itself writes the count, even when it is zero. With nothing
  // pending, a null buffer of size 0 has room enough, so the call succeeds.
  DWORD needed = 99;
  EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &needed)) << "nothing pending";
  EXPECT_EQ(needed, 0u);

  // One and two hours ahead, so neither notification comes due while the test runs.
  HNOTIFICATION first = set_at(u"/ID:1", local_in(3600 * 1000));
  HNOTIFICATION second = set_at(u"/ID:2", local_in(7200 * 1000));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  // The same arguments as the first call, but two handles now need room, so the call fails and
  // leaves in needed the count to allocate.
  EXPECT_FALSE(CeGetUserNotificationHandles(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 2u);
  HNOTIFICATION one[1] = {nullptr};
  EXPECT_FALSE(CeGetUserNotificationHandles(one, 1, &needed));
  EXPECT_EQ(one[0], nullptr) << "too little room fills nothing";

  // Sized from the count that the failed call left in needed. The first handle set is also the
  // first one due, so the expected order fits both rules.
  std::vector<HNOTIFICATION> handles(needed);
  ASSERT_TRUE(CeGetUserNotificationHandles(handles.data(), needed, &needed));
  EXPECT_EQ(handles, (std::vector<HNOTIFICATION>{first, second}));

  // The buffer still has two slots but only one handle is pending: needed drops to 1, and only
  // handles[0] means anything after the call.
  CeClearUserNotification(first);
  ASSERT_TRUE(CeGetUserNotificationHandles(handles.data(), 2, &needed));
  EXPECT_EQ(needed, 1u);
  EXPECT_EQ(handles[0], second);
}

TEST_F(NotifyEnumerationTest, OneNotificationCopiesIntoTheCallersBuffer) {
  SYSTEMTIME start = local_in(3600 * 1000);
  HNOTIFICATION handle = set_at(u"/ID:7", start);
  ASSERT_NE(handle, nullptr);

  // Here needed counts bytes, not handles. It must exceed the header because the trigger, the
  // notification and their strings lie behind it in the same block.
  DWORD needed = 0;
  EXPECT_FALSE(CeGetUserNotification(handle, 0, &needed, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(needed, sizeof(CE_NOTIFICATION_INFO_HEADER));
  // One byte short, and filled with 0xAB so that a header written in spite of the error would show
  // in the first byte.
  std::vector<BYTE> small(needed - 1, 0xAB);
  EXPECT_FALSE(CeGetUserNotification(handle, needed - 1, &needed, small.data()));
  EXPECT_EQ(small[0], 0xAB) << "too small a buffer is left as it was";

  // One byte more than needed, aligned as the header wants.
  std::vector<max_align_t> storage(needed / sizeof(max_align_t) + 1);
  auto* buffer = reinterpret_cast<BYTE*>(storage.data());
  // The size passed is needed itself, not the larger size of the storage, so an exact fit has to
  // be accepted.
  ASSERT_TRUE(CeGetUserNotification(handle, needed, &needed, buffer));
  const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer);
  EXPECT_EQ(header->hNotification, handle);
  EXPECT_EQ(header->dwStatus, 0u);
  ASSERT_NE(header->pcent, nullptr);
  ASSERT_NE(header->pceun, nullptr);
  // The pointers must lead into the caller's own block: past its start, where the header lies, and
  // before its end.
  const BYTE* end = buffer + needed;
  for (const void* inside :
       {static_cast<const void*>(header->pcent), static_cast<const void*>(header->pceun),
        static_cast<const void*>(header->pcent->lpszApplication),
        static_cast<const void*>(header->pcent->lpszArguments)}) {
    EXPECT_GT(static_cast<const BYTE*>(inside), buffer);
    EXPECT_LT(static_cast<const BYTE*>(inside), end);
  }
  EXPECT_EQ(header->pcent->dwSize, CE_NOTIFICATION_TRIGGER_SIZE);
  EXPECT_EQ(header->pcent->dwType, CNT_TIME);
  EXPECT_EQ(std::u16string(header->pcent->lpszApplication), kRecorder);
  EXPECT_EQ(std::u16string(header->pcent->lpszArguments), u"/ID:7");
  EXPECT_EQ(header->pcent->stStartTime.wHour, start.wHour);
  EXPECT_EQ(header->pcent->stStartTime.wMinute, start.wMinute);
  EXPECT_EQ(header->pcent->stStartTime.wDay, start.wDay);

  // The buffer is still large enough, so this failure can come only from the cleared handle.
  CeClearUserNotification(handle);
  EXPECT_FALSE(CeGetUserNotification(handle, needed, &needed, buffer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace corv::testing
