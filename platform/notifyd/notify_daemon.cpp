#include "notifyd/notify_daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/clock.h"
#include "base/device.h"
#include "base/device_log.h"
#include "base/socket_address.h"
#include "corv/files.h"
#include "corv/notify.h"
#include "corv/process.h"
#include "files/start_process.h"
#include "notify/notify_service.h"
#include "notifyd/program_environment.h"

namespace corv::notify {
namespace {

namespace fs = std::filesystem;

// With nothing pending the timer still stands this far ahead, since only an armed timer
// reports host clock changes.
constexpr int64_t kIdleTimerAheadMs = int64_t{366} * 24 * 3600 * 1000;
// A cancelled timer whose realtime-minus-boottime moved less than this was a resume, not
// a clock change (clock slewing moves it a little).
constexpr int64_t kClockSetThresholdMs = 2000;
// How long the programs started for a time or zone change may take to re-arm before what
// is still due is delivered anyway.
constexpr int64_t kEventProgramsWaitMs = 10000;
constexpr const char* kRtcWakeAlarm = "/sys/class/rtc/rtc0/wakealarm";
constexpr const char* kRtcDevice = "/sys/class/rtc/rtc0";
constexpr const char* kConfigName = "device.conf";
constexpr const char* kDatabaseName = "registry.db";
constexpr const char* kHostZoneFolder = "/etc";
constexpr const char* kHostZoneName = "localtime";

// notify_state keys.
constexpr const char* kStateOffset = "clock_offset_ms";
constexpr const char* kStateFrozen = "clock_frozen";
constexpr const char* kStateZone = "time_zone";
constexpr const char* kStateWake = "wake";
constexpr const char* kStateWakeReason = "wake_reason";

int64_t clock_ms(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

int64_t wall_minus_boot_ms() { return clock_ms(CLOCK_REALTIME) - clock_ms(CLOCK_BOOTTIME); }

void close_descriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool add_to_epoll(int epoll, int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool fail(const char* step) {
  LogLine("notify.daemon.failed").add("step", step).add("error", std::strerror(errno)).write();
  return false;
}

// When a row falls due, in host CLOCK_REALTIME milliseconds: the due instant of the local
// start time in the device zone, less the device clock's offset. A pinned device clock does not
// run, so only what is due at the pinned instant is ever due.
enum class DueKind { at, never, unreadable };
struct Due {
  DueKind kind;
  int64_t host_ms = 0;
};

// What of device.conf decides the device's clock, as one text to compare.
std::string clock_of(const DeviceConfig& config) {
  return std::to_string(config.clock_offset_ms) + "|" + config.clock_frozen + "|" +
         config.time_zone;
}

// How often in a row a pass starts again because the clock moved while it ran.
constexpr int kMostClockRounds = 5;

Due due_of(const PendingNotification& row, const DeviceConfig& config) {
  SYSTEMTIME local{};
  int64_t utc_ms = 0;
  if (!parse_local_time(row.start_local, local) || !local_due_to_utc_ms(local, utc_ms)) {
    return {DueKind::unreadable};
  }
  if (!config.clock_frozen.empty()) {
    if (utc_ms <= device_now_utc_ms()) return {DueKind::at, INT64_MIN};
    return {DueKind::never};
  }
  return {DueKind::at, utc_ms - config.clock_offset_ms};
}

// A program the daemon started: its pid (0 when it did not start; the platform reaps it)
// and where the session it was given came from.
struct Started {
  pid_t pid = 0;
  const char* session = "";
};

// Starts a program as the platform starts it: the device path through the device's
// mapping, the command line exactly as given, in the user's session as it is now
// (program_environment.h).
Started start_program(const std::u16string& application, const std::u16string& command_line) {
  std::u16string arguments = command_line;
  ProgramEnvironment environment = program_environment();
  PROCESS_INFORMATION information{};
  if (!create_process_with_environment(application.c_str(), arguments.data(), environment.entries,
                                       &information)) {
    return {0, environment.session};
  }
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  return {static_cast<pid_t>(information.dwProcessId), environment.session};
}

}  // namespace

NotifyDaemon::~NotifyDaemon() {
  if (socket_ >= 0 && !socket_path_.empty()) ::unlink(socket_path_.c_str());
  close_descriptor(socket_);
  close_descriptor(timer_);
  close_descriptor(inotify_);
  close_descriptor(signals_);
  close_descriptor(epoll_);
}

bool NotifyDaemon::set_up() {
  // 1. Signals arrive through a descriptor; the programs it starts get default handling.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGHUP);
  if (::sigprocmask(SIG_BLOCK, &ending, nullptr) != 0) return fail("sigprocmask");
  ::signal(SIGPIPE, SIG_IGN);
  signals_ = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals_ < 0) return fail("signalfd");

  // 2. The timer: an alarm timer wakes a suspended machine, but needs CAP_WAKE_ALARM.
  timer_ = ::timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK);
  alarm_clock_ = timer_ >= 0;
  if (timer_ < 0) timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  if (timer_ < 0) return fail("timerfd_create");

  // 3. The wake socket, replacing one a killed daemon left behind (we hold the lock).
  socket_path_ = service_socket_path().string();
  sockaddr_un address{};
  socklen_t length = socket_address_for(socket_path_, address);
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket_ < 0) return fail("socket");
  ::unlink(socket_path_.c_str());
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close_descriptor(socket_);
    return fail("bind");
  }
  int on = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);

  // 4. The device folder and device.conf.
  inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ < 0) return fail("inotify_init1");
  device_watch_ = ::inotify_add_watch(inotify_, device_folder().c_str(),
                                      IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (device_watch_ < 0) return fail("inotify_add_watch");
  watch_config();

  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return fail("epoll_create1");
  for (int fd : {signals_, timer_, socket_, inotify_}) {
    if (!add_to_epoll(epoll_, fd)) return fail("epoll_ctl");
  }

  store_ = std::make_unique<NotificationStore>();
  if (!store_->is_open()) {
    errno = EIO;
    return fail("store");
  }
  decide_wake_method();
  LogLine("notify.daemon.start")
      .add("timer", alarm_clock_ ? "CLOCK_REALTIME_ALARM" : "CLOCK_REALTIME")
      .add("wake", store_->state(kStateWake).value_or(""))
      .write();
  return true;
}

// Which way, if any, a due alarm can wake a suspended machine; said once in the log (per
// device, until it changes) and kept in notify_state for `corv notify list`.
void NotifyDaemon::decide_wake_method() {
  std::error_code error;
  bool have_rtc = fs::exists(kRtcDevice, error);
  std::string method;
  std::string reason;
  if (alarm_clock_ && have_rtc) {
    method = "alarm-timer";
  } else if (int fd = ::open(kRtcWakeAlarm, O_WRONLY | O_CLOEXEC); fd >= 0) {
    ::close(fd);
    method = "rtc-wakealarm";
    use_rtc_file_ = true;
  } else if (!have_rtc) {
    method = "unavailable";
    reason = "the machine has no real-time clock (/sys/class/rtc/rtc0)";
  } else {
    method = "unavailable";
    reason =
        "no CAP_WAKE_ALARM for CLOCK_REALTIME_ALARM and /sys/class/rtc/rtc0/wakealarm is not "
        "writable";
  }
  bool changed = store_->state(kStateWake) != method || store_->state(kStateWakeReason) != reason;
  if (!changed) return;
  store_->set_state(kStateWake, method);
  store_->set_state(kStateWakeReason, reason);
  if (method == "unavailable") {
    LogLine("notify.wake.unavailable").add("reason", reason).write();
  } else {
    LogLine("notify.wake").add("method", method).write();
  }
}

void NotifyDaemon::watch_config() {
  // Adding a watch for the inode already watched gives back the same descriptor.
  fs::path config = device_folder() / kConfigName;
  config_watch_ = ::inotify_add_watch(inotify_, config.c_str(), IN_CLOSE_WRITE);
}

void NotifyDaemon::watch_host_zone(bool follow) {
  if (follow && etc_watch_ < 0) {
    // The link is replaced by rename, so the folder is watched, for that one name.
    etc_watch_ =
        ::inotify_add_watch(inotify_, kHostZoneFolder,
                            IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_ONLYDIR);
  } else if (!follow && etc_watch_ >= 0) {
    ::inotify_rm_watch(inotify_, etc_watch_);
    etc_watch_ = -1;
  }
}

int NotifyDaemon::run() {
  reconcile(false);
  for (;;) {
    epoll_event events[8];
    int count = ::epoll_wait(epoll_, events, 8, -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail("epoll_wait");
      return 1;
    }
    bool pass = false;
    bool host_clock_set = false;
    for (int index = 0; index < count; ++index) {
      int fd = events[index].data.fd;
      if (fd == signals_) {
        signalfd_siginfo info{};
        while (::read(signals_, &info, sizeof info) == sizeof info) {
        }
        LogLine("notify.daemon.stop").add("signal", static_cast<int64_t>(info.ssi_signo)).write();
        return 0;
      }
      if (fd == socket_) pass |= drain_socket();
      if (fd == timer_) pass |= drain_timer(&host_clock_set);
      if (fd == inotify_) {
        bool device_gone = false;
        pass |= drain_inotify(&device_gone);
        if (device_gone) {
          // Nothing is written: a log line would make the folder anew, or keep it from
          // being removed.
          return 0;
        }
      }
    }
    if (pass) reconcile(host_clock_set);
  }
}

bool NotifyDaemon::drain_socket() {
  bool wake = false;
  for (;;) {
    char byte[16];
    iovec vector{byte, sizeof byte};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(socket_, &message, MSG_DONTWAIT) < 0) break;
    // Only the device's own user may wake it; the content is never read.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS) {
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
        if (credentials.uid == ::getuid()) wake = true;
      }
    }
  }
  return wake;
}

bool NotifyDaemon::drain_timer(bool* host_clock_set) {
  uint64_t expirations = 0;
  if (::read(timer_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
    // The host clock was set, or the machine resumed; only the first moves realtime
    // against boot time.
    int64_t moved = wall_minus_boot_ms() - wall_minus_boot_ms_;
    if (moved > kClockSetThresholdMs || moved < -kClockSetThresholdMs) *host_clock_set = true;
  }
  return true;
}

bool NotifyDaemon::drain_inotify(bool* device_gone) {
  bool relevant = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t length = ::read(inotify_, buffer, sizeof buffer);
    if (length <= 0) break;
    for (char* at = buffer; at < buffer + length;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      std::string name = event->len > 0 ? event->name : "";
      if (event->wd == device_watch_) {
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) *device_gone = true;
        // Both files are only ever replaced whole, by rename; one unlinked means the
        // device is being removed, and a pass now would start programs into the ruins.
        if ((event->mask & IN_DELETE) && (name == kConfigName || name == kDatabaseName)) {
          *device_gone = true;
        }
        if (name == kConfigName) relevant = true;
      } else if (event->wd == config_watch_) {
        if (event->mask & IN_IGNORED) config_watch_ = -1;
        relevant = true;
      } else if (event->wd == etc_watch_ && name == kHostZoneName) {
        relevant = true;
      }
    }
  }
  if (relevant) watch_config();
  return relevant;
}

void NotifyDaemon::reconcile(bool host_clock_set) {
  // Nothing is delivered by a clock whose change has not been raised: a change that lands
  // while a pass runs (the wait for the programs can be long) starts the pass again, and
  // after a few rounds in a row the clock as it is then is taken.
  for (int round = 1;; ++round) {
    std::string clock = clock_of(device_config());
    std::vector<pid_t> started = raise_clock_events(host_clock_set);
    host_clock_set = false;
    // The programs registered for a change re-arm what it moved; a notification that only
    // became due through the change must not beat them, so they finish first. A signal
    // ends the wait and the pass, and the loop then ends the daemon.
    if (!started.empty() && !wait_for_programs(started)) return;
    if (deliver_due_and_arm(round < kMostClockRounds ? clock : std::string())) return;
  }
}

// Waits until every program has ended, at most kEventProgramsWaitMs. False when a
// terminating signal came meanwhile (it stays queued for the loop).
bool NotifyDaemon::wait_for_programs(const std::vector<pid_t>& programs) {
  std::vector<pollfd> watched{{signals_, POLLIN, 0}};
  for (pid_t pid : programs) {
    // A pidfd becomes readable when its process ends; one that has already ended and
    // been reaped cannot be opened, and needs no wait.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) watched.push_back({pidfd, POLLIN, 0});
  }
  int64_t deadline_ms = clock_ms(CLOCK_MONOTONIC) + kEventProgramsWaitMs;
  size_t running = watched.size() - 1;
  bool signalled = false;
  while (running > 0 && !signalled) {
    int64_t left_ms = deadline_ms - clock_ms(CLOCK_MONOTONIC);
    if (left_ms <= 0) break;
    for (pollfd& entry : watched) entry.revents = 0;
    int count = ::poll(watched.data(), watched.size(), static_cast<int>(left_ms));
    if (count < 0 && errno != EINTR) break;
    if (watched[0].revents != 0) signalled = true;
    for (size_t index = 1; index < watched.size(); ++index) {
      if (watched[index].fd >= 0 && watched[index].revents != 0) {
        ::close(watched[index].fd);
        watched[index].fd = -1;  // poll skips it from now on
        --running;
      }
    }
  }
  for (size_t index = 1; index < watched.size(); ++index) {
    if (watched[index].fd >= 0) ::close(watched[index].fd);
  }
  LogLine("notify.event.wait")
      .add("programs", static_cast<int64_t>(programs.size()))
      .add("still_running", static_cast<int64_t>(running))
      .write();
  return !signalled;
}

// Compares the device clock with what the daemon saw last (kept in notify_state, so a
// change made while it was down is raised at its start) and starts the programs
// registered for the change; returns the pids of those it started.
std::vector<pid_t> NotifyDaemon::raise_clock_events(bool host_clock_set) {
  DeviceConfig config = device_config();
  std::string offset = std::to_string(config.clock_offset_ms);
  std::string zone = device_time_zone_id();
  // device.conf is only ever replaced whole. Gone after it was there, the device is being
  // removed, and the defaults read in its place are no change of the clock.
  std::error_code error;
  bool config_there = fs::exists(device_folder() / kConfigName, error);
  if (config_seen_ && !config_there) return {};
  config_seen_ = config_seen_ || config_there;
  watch_host_zone(config.time_zone.empty() || !is_known_time_zone(config.time_zone));

  std::optional<std::string> seen_offset = store_->state(kStateOffset);
  std::optional<std::string> seen_frozen = store_->state(kStateFrozen);
  std::optional<std::string> seen_zone = store_->state(kStateZone);
  bool time_changed = host_clock_set || (seen_offset && *seen_offset != offset) ||
                      (seen_frozen && *seen_frozen != config.clock_frozen);
  bool zone_changed = seen_zone && *seen_zone != zone;

  if (seen_offset != offset) store_->set_state(kStateOffset, offset);
  if (seen_frozen != config.clock_frozen) store_->set_state(kStateFrozen, config.clock_frozen);
  if (seen_zone != zone) store_->set_state(kStateZone, zone);

  std::vector<pid_t> started;
  if (time_changed) {
    LogLine("notify.time_change")
        .add("offset_ms", config.clock_offset_ms)
        .add("host_clock_set", host_clock_set)
        .write();
    start_event_programs(NOTIFICATION_EVENT_TIME_CHANGE, APP_RUN_AFTER_TIME_CHANGE, started);
  }
  if (zone_changed) {
    LogLine("notify.tz_change").add("from", *seen_zone).add("zone", zone).write();
    start_event_programs(NOTIFICATION_EVENT_TZ_CHANGE, APP_RUN_AFTER_TZ_CHANGE, started);
  }
  return started;
}

void NotifyDaemon::start_event_programs(int64_t event, const char16_t* command_line,
                                        std::vector<pid_t>& started) {
  for (const std::u16string& application : store_->applications_for(event)) {
    Started program = start_program(application, command_line);
    if (program.pid != 0) started.push_back(program.pid);
    LogLine("notify.event.run")
        .add("app", application)
        .add("event", event)
        .add("args", command_line)
        .add("started", program.pid != 0)
        .add("session", program.session)
        .write();
  }
}

// Takes every due row, earliest first, starts its program, and arms the timer for the
// earliest of the rest. A row that cannot be read is logged and dropped, so it is neither
// retried forever nor in the way of the others.
bool NotifyDaemon::deliver_due_and_arm(const std::string& expected_clock) {
  DeviceConfig config = device_config();
  int64_t now_ms = clock_ms(CLOCK_REALTIME);
  std::vector<std::pair<int64_t, PendingNotification>> due;
  std::optional<int64_t> next_due_ms;
  for (PendingNotification& row : store_->pending()) {
    const char* problem = nullptr;
    Due when{DueKind::unreadable};
    if (!row.has_application || row.application.empty()) {
      problem = "no application";
    } else {
      when = due_of(row, config);
      if (when.kind == DueKind::unreadable) problem = "bad start time";
    }
    if (problem != nullptr) {
      if (store_->take(row, nullptr) == StoreResult::ok) {
        LogLine("notify.skip")
            .add("handle", row.handle)
            .add("reason", problem)
            .add("app", row.application)
            .add("start", row.start_local)
            .write();
      }
      continue;
    }
    if (when.kind == DueKind::never) continue;
    if (when.host_ms <= now_ms) {
      due.emplace_back(when.host_ms, std::move(row));
    } else if (!next_due_ms || when.host_ms < *next_due_ms) {
      next_due_ms = when.host_ms;
    }
  }
  // The clock moved after its change was raised, or while these were reckoned.
  if (!expected_clock.empty() &&
      (clock_of(config) != expected_clock || clock_of(device_config()) != expected_clock)) {
    return false;
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [when, row] : due) {
    // Started before its row is taken: the take's commit can wait for the disk (a WAL the
    // store rewinds is flushed first) or for another process's transaction, and the alarm
    // must not. A row started once is only taken at later passes; a daemon that dies
    // between the start and the take delivers it again when it runs next.
    auto key = std::make_pair(row.handle, row.start_local);
    if (started_untaken_.count(key) == 0) {
      Started program = start_program(row.application, row.arguments);
      LogLine("notify.fire")
          .add("handle", row.handle)
          // How long after its due time this pass began (a late timer or a busy daemon),
          // and the program was started.
          .add("pass_late_ms", now_ms - when)
          .add("started_late_ms", clock_ms(CLOCK_REALTIME) - when)
          .add("app", row.application)
          .add("args", row.arguments)
          .add("start", row.start_local)
          .add("started", program.pid != 0)
          .add("session", program.session)
          .write();
      started_untaken_.insert(key);
    }
    // Gone already (cleared or replaced meanwhile) counts as taken.
    if (store_->take(row, nullptr) != StoreResult::failed) started_untaken_.erase(key);
  }
  arm(next_due_ms);
  return true;
}

void NotifyDaemon::arm(std::optional<int64_t> next_due_ms) {
  int64_t at_ms = next_due_ms.value_or(clock_ms(CLOCK_REALTIME) + kIdleTimerAheadMs);
  itimerspec setting{};
  setting.it_value.tv_sec = static_cast<time_t>(at_ms / 1000);
  setting.it_value.tv_nsec = static_cast<long>(at_ms % 1000) * 1000000;
  // it_value 0 would disarm the timer: a due time at the epoch is still a due time.
  if (setting.it_value.tv_sec <= 0 && setting.it_value.tv_nsec <= 0) setting.it_value.tv_nsec = 1;
  wall_minus_boot_ms_ = wall_minus_boot_ms();
  if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &setting, nullptr) !=
      0) {
    fail("timerfd_settime");
  }
  arm_rtc(next_due_ms);
}

// The RTC's wake alarm is written only when the due time changes; "0" first, since the
// driver refuses a new alarm while one is set.
void NotifyDaemon::arm_rtc(std::optional<int64_t> next_due_ms) {
  if (!use_rtc_file_) return;
  int64_t wake_s = next_due_ms ? std::max<int64_t>(*next_due_ms / 1000, 1) : 0;
  if (wake_s == rtc_written_s_) return;
  int fd = ::open(kRtcWakeAlarm, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  bool written = ::write(fd, "0", 1) == 1;
  if (wake_s != 0) {
    ::close(fd);
    fd = ::open(kRtcWakeAlarm, O_WRONLY | O_CLOEXEC);
    std::string text = std::to_string(wake_s);
    written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  if (fd >= 0) ::close(fd);
  if (written) rtc_written_s_ = wake_s;
}

}  // namespace corv::notify
