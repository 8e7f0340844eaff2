// The device's notification service: one-shot notifications that start a program at a
// time, and programs started on system events. Handles are non-zero.
#pragma once

#include "corv/datetime.h"
#include "corv/types.h"

using HNOTIFICATION = HANDLE;

constexpr DWORD CNT_EVENT = 1;   // run at a system event
constexpr DWORD CNT_TIME = 2;    // one-shot at a time
constexpr DWORD CNT_PERIOD = 3;  // a dialog between two times (not served here)

constexpr LONG NOTIFICATION_EVENT_NONE = 0;
constexpr LONG NOTIFICATION_EVENT_TIME_CHANGE = 1;
constexpr LONG NOTIFICATION_EVENT_TZ_CHANGE = 12;

// The command lines of programs started on a time or zone change.
#define APP_RUN_AFTER_TIME_CHANGE u"AppRunAfterTimeChange"
#define APP_RUN_AFTER_TZ_CHANGE u"AppRunAfterTzChange"

// The longest application path and argument text, terminator included, in characters.
constexpr int NOTIFICATION_MAX_APPLICATION = MAX_PATH;
constexpr int NOTIFICATION_MAX_ARGUMENTS = 1024;

struct CE_NOTIFICATION_TRIGGER {
  DWORD dwSize;  // sizeof the record on the handheld: 52
  DWORD dwType;
  DWORD dwEvent;
  LPWSTR lpszApplication;
  LPWSTR lpszArguments;
  SYSTEMTIME stStartTime;  // local time
  SYSTEMTIME stEndTime;
};
constexpr DWORD CE_NOTIFICATION_TRIGGER_SIZE = 52;

struct CE_USER_NOTIFICATION {
  DWORD ActionFlags;
  LPWSTR pwszDialogTitle;
  LPWSTR pwszDialogText;
  LPWSTR pwszSound;
  DWORD nMaxSound;
  DWORD dwReserved;
};

// A non-zero handle replaces that pending notification; if it no longer exists the call
// returns 0. Handle 0 registers a new one. The result is the handle, 0 on failure.
HNOTIFICATION CeSetUserNotificationEx(HNOTIFICATION replace, CE_NOTIFICATION_TRIGGER* trigger,
                                      CE_USER_NOTIFICATION* notification);
BOOL CeClearUserNotification(HNOTIFICATION notification);
// Registers the program to be started at a system event; event 0 removes all of the
// program's registrations.
BOOL CeRunAppAtEvent(LPCWSTR application, LONG event);

// The pending notifications, for a program that tidies up what it registered.
//
// CeGetUserNotificationHandles fills handles with up to capacity handles and sets *needed
// to how many there are; with too little room it returns FALSE (ERROR_INSUFFICIENT_BUFFER)
// and fills nothing, so a caller asks with no room first, then with enough.
BOOL CeGetUserNotificationHandles(HNOTIFICATION* handles, DWORD capacity, DWORD* needed);

// What CeGetUserNotification writes at the start of its buffer. The two pointers point
// into the same buffer, past the header, as do the trigger's texts.
struct CE_NOTIFICATION_INFO_HEADER {
  HNOTIFICATION hNotification;
  DWORD dwStatus;  // 0: waiting for its time
  CE_NOTIFICATION_TRIGGER* pcent;
  CE_USER_NOTIFICATION* pceun;
};

// Copies one pending notification into buffer: the header, the trigger, the user
// notification and the texts. *needed is always set to the size it takes; with too small
// a buffer the call returns FALSE (ERROR_INSUFFICIENT_BUFFER), and FALSE
// (ERROR_INVALID_HANDLE) when no pending notification has the handle.
BOOL CeGetUserNotification(HNOTIFICATION notification, UINT size, DWORD* needed, BYTE* buffer);
