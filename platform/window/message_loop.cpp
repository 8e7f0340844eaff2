// GetMessageW and its kin: one queue of posted messages, the timers, and the single wait.
#include "window/message_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "corv/datetime.h"
#include "window/peer_link.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

// Windows' smallest timer period; a shorter one would only burn the CPU.
constexpr auto MinimumTimerPeriod = std::chrono::milliseconds(10);
// Not a limit on watched descriptors: those ready beyond the eighth are reported by the next
// epoll_wait, as the set is level-triggered.
constexpr int EventsPerWait = 8;

// The posted queue is the one part other threads touch (PostMessageW from a helper thread).
struct PostedQueue {
  // Guards every other field, including the thread identity and the wake descriptor.
  std::mutex mutex;
  std::deque<MSG> messages;
  // Which peer connection posted each queued message (0: this process), beside messages,
  // and how many each peer has queued.
  std::deque<uint64_t> sources;
  // An entry is dropped when its count falls to zero, so peers that have gone leave nothing
  // behind.
  std::map<uint64_t, size_t> per_peer;
  std::thread::id ui_thread;  // the thread that first waited for messages
  bool ui_thread_known = false;
  int wake = -1;  // eventfd: written when another thread posts
};

// Allocated once and never freed, so a helper thread that posts during exit still finds a live
// mutex.
PostedQueue& posted_queue() {
  static PostedQueue* queue = new PostedQueue;
  return *queue;
}

// Identified by window and id together; the same id may serve several windows. Timers without a
// window share the null one.
struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  Clock::duration period{};
  Clock::time_point due{};
  TIMERPROC callback = nullptr;
};

// A wake-up of the platform's own: runs once `due` has passed, or with a timer that falls
// due within `tolerance` after it.
struct Deadline {
  bool armed = false;
  Clock::time_point due{};
  Clock::duration tolerance{};
  std::shared_ptr<std::function<void()>> on_due;
};

struct LoopState {
  pid_t owner = 0;  // a forked child must not touch its parent's epoll set
  int epoll = -1;
  std::map<int, std::shared_ptr<std::function<void()>>> watchers;
  std::vector<Timer> timers;
  std::map<int, Deadline> deadlines;
  int next_deadline = 1;
  UINT_PTR next_process_timer = 1;
  bool quit = false;
  int quit_code = 0;
  MessageSource paint_source;
};

void drain_wake();

LoopState& loop() {
  static LoopState* state = new LoopState;
  pid_t self = current_process();
  if (state->owner != self) {
    // First use, or a forked child: a fresh epoll set of our own.
    if (state->epoll >= 0) ::close(state->epoll);
    state->watchers.clear();
    state->deadlines.clear();
    state->owner = self;
    state->epoll = ::epoll_create1(EPOLL_CLOEXEC);
    PostedQueue& queue = posted_queue();
    std::lock_guard lock(queue.mutex);
    if (queue.wake >= 0) ::close(queue.wake);
    queue.wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int wake = queue.wake;
    if (wake >= 0 && state->epoll >= 0) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = wake;
      ::epoll_ctl(state->epoll, EPOLL_CTL_ADD, wake, &event);
      state->watchers[wake] = std::make_shared<std::function<void()>>(drain_wake);
    }
  }
  return *state;
}

// A read returns the whole count and resets it; the next one fails at once because the descriptor
// does not block, and that ends the loop. Left undrained, the descriptor would stay readable and
// no wait would ever sleep.
void drain_wake() {
  uint64_t count = 0;
  int wake = posted_queue().wake;
  while (wake >= 0 && ::read(wake, &count, sizeof count) == sizeof count) {
  }
}

// The first thread to call GetMessageW or PeekMessageW becomes the user-interface thread for good;
// later calls change nothing.
void note_ui_thread() {
  PostedQueue& queue = posted_queue();
  std::lock_guard lock(queue.mutex);
  if (!queue.ui_thread_known) {
    queue.ui_thread = std::this_thread::get_id();
    queue.ui_thread_known = true;
  }
}

// Before any thread has asked for messages every thread counts as the right one.
bool on_ui_thread() {
  PostedQueue& queue = posted_queue();
  std::lock_guard lock(queue.mutex);
  return !queue.ui_thread_known || queue.ui_thread == std::this_thread::get_id();
}

// Whether a message for `window` passes GetMessageW's window filter: the window itself or
// one of its descendants.
bool window_matches(HWND filter, HWND window) {
  if (filter == nullptr) return true;
  for (Window* at = find_window(window); at != nullptr; at = find_window(at->parent)) {
    if (at->handle == filter) return true;
  }
  return false;
}

// A pair of zeros means no limit; otherwise both ends are included.
bool range_matches(UINT filter_min, UINT filter_max, UINT message) {
  return (filter_min == 0 && filter_max == 0) || (message >= filter_min && message <= filter_max);
}

// Takes the oldest message that passes both filters and leaves those it skips in their order.
// Without remove the message stays queued and still counts against its peer.
bool take_posted(HWND filter, UINT filter_min, UINT filter_max, bool remove, MSG* message) {
  PostedQueue& queue = posted_queue();
  // Only this thread touches the window table, so reading it under the lock is safe.
  std::lock_guard lock(queue.mutex);
  for (auto at = queue.messages.begin(); at != queue.messages.end(); ++at) {
    if (!range_matches(filter_min, filter_max, at->message)) continue;
    if (!window_matches(filter, at->hwnd)) continue;
    *message = *at;
    // Messages are queued with time 0 and stamped here, so the time is that of retrieval, not of
    // posting.
    message->time = GetTickCount();
    if (remove) {
      // The two queues run in parallel, so the position in one gives the source in the other. It
      // is worked out before either erase, which would invalidate the iterators.
      auto source = queue.sources.begin() + (at - queue.messages.begin());
      if (*source != 0 && --queue.per_peer[*source] == 0) queue.per_peer.erase(*source);
      queue.sources.erase(source);
      queue.messages.erase(at);
    }
    return true;
  }
  return false;
}

// A timer without a window passes only when no window filter is set.
bool timer_matches(HWND filter, UINT filter_min, UINT filter_max, const Timer& timer) {
  return range_matches(filter_min, filter_max, WM_TIMER) &&
         (filter == nullptr || (timer.window != nullptr && window_matches(filter, timer.window)));
}

// Timer messages are never queued: one is made up on demand from the timer that has been due
// longest. Peeking leaves the due time alone, so the same tick is found again.
bool take_due_timer(HWND filter, UINT filter_min, UINT filter_max, bool remove, MSG* message) {
  LoopState& state = loop();
  Clock::time_point now = Clock::now();
  Timer* earliest = nullptr;
  for (Timer& timer : state.timers) {
    if (timer.due > now || !timer_matches(filter, filter_min, filter_max, timer)) continue;
    if (earliest == nullptr || timer.due < earliest->due) earliest = &timer;
  }
  if (earliest == nullptr) return false;
  *message =
      MSG{earliest->window, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->callback),
          GetTickCount(),   {}};
  if (remove) {
    // Ticks keep their cadence; one that fell behind ticks once and starts afresh.
    earliest->due += earliest->period;
    // With a period of 100 ms and a tick due at 1000, taking it at 1030 sets the next to 1100.
    // Taking it at 1250 finds 1100 already past, so the next is 1350 and the missed ticks are
    // dropped.
    if (earliest->due <= now) earliest->due = now + earliest->period;
  }
  return true;
}

// When the earliest timer the filter lets through is due; none when there is none.
std::optional<Clock::time_point> next_timer_due(HWND filter, UINT filter_min, UINT filter_max) {
  std::optional<Clock::time_point> next;
  for (const Timer& timer : loop().timers) {
    if (!timer_matches(filter, filter_min, filter_max, timer)) continue;
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

// When an armed deadline runs: with the next timer when that falls due within the
// deadline's tolerance (one wake-up serves both), else at its own time.
Clock::time_point runs_at(const Deadline& deadline, std::optional<Clock::time_point> timer) {
  if (timer && *timer >= deadline.due && *timer <= deadline.due + deadline.tolerance) {
    return *timer;
  }
  return deadline.due;
}

// Milliseconds until the next timer or deadline, rounded up so that the wait never ends
// before it is due; -1 when there is none.
int timeout_until(std::optional<Clock::time_point> timer) {
  std::optional<Clock::time_point> next = timer;
  for (const auto& [id, deadline] : loop().deadlines) {
    if (!deadline.armed) continue;
    Clock::time_point at = runs_at(deadline, timer);
    if (!next || at < *next) next = at;
  }
  if (!next) return -1;
  auto left = *next - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, 24 * 3600 * 1000));
}

// Runs the deadlines whose time has come; each is disarmed first, so that it may arm
// itself again.
void run_due_deadlines(std::optional<Clock::time_point> timer) {
  LoopState& state = loop();
  Clock::time_point now = Clock::now();
  std::vector<std::shared_ptr<std::function<void()>>> due;
  for (auto& [id, deadline] : state.deadlines) {
    if (!deadline.armed || runs_at(deadline, timer) > now) continue;
    deadline.armed = false;
    due.push_back(deadline.on_due);
  }
  for (const auto& on_due : due) (*on_due)();
}

// Takes the next message in the platform's order: posted, quit, paint, timers.
bool next_message(MSG* message, HWND filter, UINT filter_min, UINT filter_max, bool remove,
                  bool wait) {
  LoopState& state = loop();
  if (!wait) {
    serve_descriptors(0);
    run_due_deadlines(next_timer_due(filter, filter_min, filter_max));
  }
  for (;;) {
    if (take_posted(filter, filter_min, filter_max, remove, message)) return true;
    if (state.quit && range_matches(filter_min, filter_max, WM_QUIT)) {
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quit_code), 0, GetTickCount(), {}};
      if (remove) state.quit = false;
      return true;
    }
    if (state.paint_source && state.paint_source(filter, filter_min, filter_max, remove, message)) {
      return true;
    }
    if (take_due_timer(filter, filter_min, filter_max, remove, message)) return true;
    if (!wait) return false;
    std::optional<Clock::time_point> timer = next_timer_due(filter, filter_min, filter_max);
    serve_descriptors(timeout_until(timer));
    run_due_deadlines(timer);
  }
}

bool filter_valid(HWND filter) { return filter == nullptr || find_window(filter) != nullptr; }

}  // namespace

void enqueue_posted(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Source 0 is this process, which has no quota, so the result is always true and can be ignored.
  enqueue_posted_from(0, window, message, wparam, lparam);
}

bool enqueue_posted_from(uint64_t peer, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PostedQueue& queue = posted_queue();
  std::lock_guard lock(queue.mutex);
  if (peer != 0) {
    size_t& queued = queue.per_peer[peer];
    // Tested before counting, so a refused message leaves both the count and the queue as they
    // were.
    if (queued >= PostedQuotaPerPeer) return false;
    ++queued;
  }
  queue.messages.push_back(MSG{window, message, wparam, lparam, 0, {}});
  queue.sources.push_back(peer);
  bool other_thread = queue.ui_thread_known && queue.ui_thread != std::this_thread::get_id();
  // The user-interface thread needs no wake for its own posts: it looks at the queue before it
  // waits. Writing under the lock keeps loop() from closing the descriptor in between.
  if (other_thread && queue.wake >= 0) {
    uint64_t one = 1;
    (void)::write(queue.wake, &one, sizeof one);
  }
  return true;
}

// Counts posted messages only; a pending quit, paint or due timer is not included.
size_t posted_count() {
  PostedQueue& queue = posted_queue();
  std::lock_guard lock(queue.mutex);
  return queue.messages.size();
}

// Drops the timers and queued messages of exactly this window, not of its children. Removed
// messages are given back to their peer's quota.
void forget_window(HWND window) {
  LoopState& state = loop();
  std::erase_if(state.timers, [window](const Timer& timer) { return timer.window == window; });
  PostedQueue& queue = posted_queue();
  std::lock_guard lock(queue.mutex);
  // Goes from the end to the front, so that an erase moves only entries already visited. With
  // three messages it looks at 2, 1, 0 and stops on an empty queue without wrapping.
  for (size_t at = queue.messages.size(); at-- > 0;) {
    if (queue.messages[at].hwnd != window) continue;
    uint64_t source = queue.sources[at];
    if (source != 0 && --queue.per_peer[source] == 0) queue.per_peer.erase(source);
    queue.messages.erase(queue.messages.begin() + static_cast<std::ptrdiff_t>(at));
    queue.sources.erase(queue.sources.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void watch_descriptor(int descriptor, std::function<void()> on_ready) {
  LoopState& state = loop();
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = descriptor;
  // Adding fails for a descriptor already in the set; it is then modified instead, and the new
  // handler replaces the old one.
  if (::epoll_ctl(state.epoll, EPOLL_CTL_ADD, descriptor, &event) != 0) {
    ::epoll_ctl(state.epoll, EPOLL_CTL_MOD, descriptor, &event);
  }
  state.watchers[descriptor] = std::make_shared<std::function<void()>>(std::move(on_ready));
}

void unwatch_descriptor(int descriptor) {
  LoopState& state = loop();
  if (state.watchers.erase(descriptor) == 0) return;
  ::epoll_ctl(state.epoll, EPOLL_CTL_DEL, descriptor, nullptr);
}

// An epoll descriptor can itself be polled: it turns readable when a watched descriptor is ready.
// Timers and messages posted by the user-interface thread do not show on it.
int loop_descriptor() { return loop().epoll; }

int add_deadline(std::function<void()> on_due) {
  LoopState& state = loop();
  int id = state.next_deadline++;
  state.deadlines[id].on_due = std::make_shared<std::function<void()>>(std::move(on_due));
  return id;
}

void arm_deadline(int deadline, Clock::time_point due, Clock::duration tolerance) {
  auto found = loop().deadlines.find(deadline);
  if (found == loop().deadlines.end()) return;
  found->second.armed = true;
  found->second.due = due;
  found->second.tolerance = tolerance;
}

void disarm_deadline(int deadline) {
  auto found = loop().deadlines.find(deadline);
  if (found != loop().deadlines.end()) found->second.armed = false;
}

void serve_descriptors(int timeout_ms) {
  LoopState& state = loop();
  epoll_event events[EventsPerWait];
  // A timeout of -1 waits without limit and 0 only looks. On failure, such as an interrupting
  // signal, the result is -1, no handler runs and the caller carries on.
  int ready = ::epoll_wait(state.epoll, events, EventsPerWait, timeout_ms);
  for (int index = 0; index < ready; ++index) {
    // A handler may unwatch others (or itself); a copy keeps the running one alive.
    auto found = state.watchers.find(events[index].data.fd);
    // An earlier handler of the same batch may have unwatched this descriptor, in which case its
    // event is dropped.
    if (found == state.watchers.end()) continue;
    std::shared_ptr<std::function<void()>> handler = found->second;
    (*handler)();
  }
}

void set_paint_source(MessageSource source) { loop().paint_source = std::move(source); }

// The Window record is not touched after the call, since the procedure may destroy its own window.
LRESULT call_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* target = find_window(window);
  if (target == nullptr || target->procedure == nullptr) return 0;
  return target->procedure(target->handle, message, wparam, lparam);
}

}  // namespace corv::window

using namespace corv::window;

BOOL GetMessageW(MSG* message, HWND window, UINT filter_min, UINT filter_max) {
  window = masked(window);
  if (message == nullptr || !filter_valid(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // Neither TRUE nor FALSE: a loop that tests only for non-zero would take this for a message.
    return -1;
  }
  // Has to come before the queue is examined. A helper's post then either is already in the queue
  // or sees a known user-interface thread and writes the wake descriptor.
  note_ui_thread();
  // The result is ignored because a waiting call returns only once it has a message.
  next_message(message, window, filter_min, filter_max, true, true);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
  window = masked(window);
  if (message == nullptr || !filter_valid(window)) return FALSE;
  note_ui_thread();
  return next_message(message, window, filter_min, filter_max, (remove & PM_REMOVE) != 0, false)
             ? TRUE
             : FALSE;
}

// Changes and queues nothing; the result only says whether the message is a key going down or up.
BOOL TranslateMessage(const MSG* message) {
  return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_KEYUP);
}

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr) return 0;
  HWND window = masked(message->hwnd);
  if (message->message == WM_TIMER && message->lParam != 0) {
    // Only the callback of a live timer is called: lParam may come from anyone who posted.
    LoopState& state = loop();
    auto callback = reinterpret_cast<TIMERPROC>(message->lParam);
    // Window, id and callback must all match a running timer. If they do not, because the timer
    // was killed in the meantime or the message was posted by hand, the message goes to the
    // window's procedure like any other.
    bool live = std::any_of(state.timers.begin(), state.timers.end(), [&](const Timer& timer) {
      return timer.window == window && timer.id == message->wParam && timer.callback == callback;
    });
    if (live) {
      callback(window, WM_TIMER, message->wParam, GetTickCount());
      return 0;
    }
  }
  if (window == nullptr) return 0;
  return call_window_procedure(window, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  window = masked(window);
  // Windows of other processes are not in this table, so they have to be sorted out before the
  // lookup below would call them invalid.
  if (window != nullptr && is_foreign(window)) {
    if (post_to_process(window, message, wparam, lparam)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Another thread may not read the window table; a message for a window that is gone
  // by then is simply not dispatched.
  if (window != nullptr && on_ui_thread() && find_window(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  enqueue_posted(window, message, wparam, lparam);
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  window = masked(window);
  if (window == nullptr) return 0;
  if (is_foreign(window)) return send_to_process(window, message, wparam, lparam);
  if (find_window(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Runs the procedure directly on the calling thread and returns its result, passing by the queue
  // and its order.
  return call_window_procedure(window, message, wparam, lparam);
}

// A second call before the quit is taken replaces the exit code; there is never more than one quit
// pending.
void PostQuitMessage(int exit_code) {
  LoopState& state = loop();
  state.quit = true;
  state.quit_code = exit_code;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  if (procedure == nullptr) return 0;
  return procedure(masked(window), message, wparam, lparam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback) {
  window = masked(window);
  if (window != nullptr && find_window(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LoopState& state = loop();
  // A request for 0 or 1 ms becomes the 10 ms minimum.
  Clock::duration period =
      std::max<Clock::duration>(std::chrono::milliseconds(milliseconds), MinimumTimerPeriod);
  // Captures id by reference, so the search below for a free id tests each new candidate with the
  // same lambda.
  auto same = [&](const Timer& timer) { return timer.window == window && timer.id == id; };
  // Without a window, an id that names a running process timer re-arms that timer; any other id is
  // ignored and a new one is picked, skipping 0 and ids in use.
  if (window == nullptr &&
      (id == 0 || std::none_of(state.timers.begin(), state.timers.end(), same))) {
    // A process timer gets an id of its own choosing.
    do {
      id = state.next_process_timer++;
    } while (id == 0 || std::any_of(state.timers.begin(), state.timers.end(), same));
  }
  auto existing = std::find_if(state.timers.begin(), state.timers.end(), same);
  if (existing == state.timers.end()) {
    state.timers.push_back(Timer{window, id, period, Clock::now() + period, callback});
  } else {
    // Setting an existing timer again restarts its wait from now with the new period and callback,
    // instead of adding a second one.
    existing->period = period;
    existing->due = Clock::now() + period;
    existing->callback = callback;
  }
  // A window's timer may have id 0, but a result of 0 means failure, so 1 is returned for it.
  return id != 0 ? id : 1;
}

// As ticks are made only when they are taken, no tick of a killed timer is left waiting in the
// queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
  window = masked(window);
  LoopState& state = loop();
  size_t removed = std::erase_if(
      state.timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  return removed > 0 ? TRUE : FALSE;
}
