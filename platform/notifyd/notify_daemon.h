// corv-notifyd's loop: sleeps until the earliest pending notification is due, takes it
// from the table and starts its program; raises the time-change and zone-change events.
// After such a change it lets the programs registered for it finish (bounded) before it
// delivers what is still due, so their re-arming is never beaten by a stale notification.
//
// It waits in epoll on four descriptors and nothing else, so while nothing is due it does
// not wake at all:
//   timer    one timerfd, absolute, on CLOCK_REALTIME_ALARM where allowed (it wakes a
//            suspended machine) else CLOCK_REALTIME, always armed (far ahead when nothing
//            is pending) with TFD_TIMER_CANCEL_ON_SET, so a host clock change or a resume
//            ends the wait too;
//   socket   the clients' wake datagrams (notify_service.h);
//   inotify  device.conf (the clock offset or zone may have changed) and, while the
//            device's zone follows the host's, /etc/localtime;
//   signals  SIGTERM, SIGINT, SIGHUP end it cleanly.
// Every wake re-reads the tables and the clock, so no wake needs to carry data.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "notify/notification_store.h"

namespace corv::notify {

class NotifyDaemon {
 public:
  NotifyDaemon() = default;
  ~NotifyDaemon();
  NotifyDaemon(const NotifyDaemon&) = delete;
  NotifyDaemon& operator=(const NotifyDaemon&) = delete;

  // Makes the descriptors; the caller holds the single-instance lock. False (logged) when
  // the daemon cannot work.
  bool set_up();
  // Runs until a terminating signal; returns the exit code.
  int run();

 private:
  // One pass over everything: raise clock events, deliver what is due, arm the timer.
  void reconcile(bool host_clock_set);
  std::vector<pid_t> raise_clock_events(bool host_clock_set);
  void start_event_programs(int64_t event, const char16_t* command_line,
                            std::vector<pid_t>& started);
  bool wait_for_programs(const std::vector<pid_t>& programs);
  // Delivers what is due and arms the timer; false, delivering nothing, when the clock no
  // longer is expected_clock (empty: whatever it is).
  bool deliver_due_and_arm(const std::string& expected_clock);
  void arm(std::optional<int64_t> next_due_ms);
  void arm_rtc(std::optional<int64_t> next_due_ms);
  void decide_wake_method();
  void watch_config();
  void watch_host_zone(bool follow);
  // Drains the descriptors; each returns whether a pass is needed.
  bool drain_socket();
  bool drain_inotify(bool* device_gone);
  bool drain_timer(bool* host_clock_set);

  std::unique_ptr<NotificationStore> store_;
  int epoll_ = -1;
  int timer_ = -1;
  int socket_ = -1;
  int inotify_ = -1;
  int signals_ = -1;
  int device_watch_ = -1;      // the device folder: device.conf replaced, the device removed
  int config_watch_ = -1;      // device.conf itself: written in place
  int etc_watch_ = -1;         // /etc, for localtime, while the zone follows the host's
  bool config_seen_ = false;   // device.conf existed at some pass of this run
  bool alarm_clock_ = false;   // the timer runs on CLOCK_REALTIME_ALARM
  bool use_rtc_file_ = false;  // wake-ups go through /sys/class/rtc/rtc0/wakealarm
  int64_t rtc_written_s_ = 0;  // the wake time last written there, 0 for none
  // Host realtime minus boot time when the timer was last armed: it stays put across a
  // suspend and jumps when the host clock is set, which tells the two kinds of
  // cancellation apart.
  int64_t wall_minus_boot_ms_ = 0;
  // Rows whose program was started but whose take has not succeeded yet (the store was
  // busy or failed): by handle, with the start time they were due at. They are taken
  // again at every pass and never started twice.
  std::set<std::pair<int64_t, std::string>> started_untaken_;
  std::string socket_path_;
};

}  // namespace corv::notify
