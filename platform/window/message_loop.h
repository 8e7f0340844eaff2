// The process's message loop underneath GetMessageW: the posted queue, the timers and the
// one wait that sleeps on all of them.
//
// GetMessageW sleeps in a single epoll_wait whose timeout is the earliest timer's (or
// platform deadline's) due time; the descriptors in that epoll set are the window socket,
// its connections, an eventfd for posts from other threads and, later, the display. A
// process with nothing due and nothing arriving does not wake at all.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "corv/window.h"

namespace corv::window {

using Clock = std::chrono::steady_clock;

// Queues a message (thread-safe; wakes the loop when another thread posts).
void enqueue_posted(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// How many posts one peer process may have waiting here: past it, as a full queue does,
// its posts are refused, so a flooding peer neither grows this process without bound nor
// crowds out the posts of the others.
constexpr size_t PostedQuotaPerPeer = 10000;
// Queues a post that arrived from a peer (peer: its connection's serial, not 0); false,
// and nothing queued, when that peer already has its quota waiting.
bool enqueue_posted_from(uint64_t peer, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// How many posted messages are waiting.
size_t posted_count();
// Drops what is queued for a window and its timers, as it is destroyed.
void forget_window(HWND window);

// Watches a descriptor for input: on_ready runs on the user-interface thread inside
// GetMessageW (and inside SendMessageW's wait) whenever it is readable. The descriptor
// must be non-blocking; on_ready may re-enter the loop and may unwatch any descriptor.
void watch_descriptor(int descriptor, std::function<void()> on_ready);
void unwatch_descriptor(int descriptor);
// The epoll descriptor itself, readable when any watched descriptor is (SendMessageW polls
// it beside its reply connection).
int loop_descriptor();
// Waits up to timeout_ms (-1: for ever) for a watched descriptor and serves the ready ones.
void serve_descriptors(int timeout_ms);

// A wake-up of the platform's own that needs no message (the title bar's minute): on_due
// runs inside GetMessageW and PeekMessageW once the deadline's time has come. That is its
// due time, or up to `tolerance` later when a timer the loop waits for falls due by then:
// one wake-up then serves both. It runs once per arming; on_due may arm it again.
int add_deadline(std::function<void()> on_due);
void arm_deadline(int deadline, Clock::time_point due, Clock::duration tolerance);
void disarm_deadline(int deadline);

// A later source of messages taken after the posted ones and before timers: the display
// will generate WM_PAINT here. Returns true and fills message when it has one for the
// filter; removes it only when remove is set.
using MessageSource =
    std::function<bool(HWND filter, UINT filter_min, UINT filter_max, bool remove, MSG* message)>;
void set_paint_source(MessageSource source);

// Calls a window procedure of this process (0 for a window that is gone).
LRESULT call_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace corv::window
