// Tidying the manager's notifications. A program that ends between registering a
// notification and storing its handle leaves a notification that no stored handle names;
// the next re-arm would register another beside it, and an alarm switched off would still
// ring. This finds such notifications and removes them.
#pragma once

// Removes the pending notifications of the manager (application ManagerPath, arguments
// "/ID:<event>") that no stored handle names, where that is safe while other programs
// re-arm at the same moment:
// - of an alarm that is off both in the registry and in this process's table: all of them;
// - otherwise only while the handle that the registry names is pending itself, so each
//   one removed is a true duplicate and the event stays registered.
// Call it after this program's own re-arm.
void RemoveOrphanedNotifications();
