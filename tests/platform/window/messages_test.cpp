// Messages and timers within one process.
#include <chrono>
#include <thread>

#include "platform/window/window_fixture.h"
#include "window/message_loop.h"

namespace corv::testing {
namespace {

using MessageTest = WindowTest;

TEST_F(MessageTest, PostedMessagesComeInOrderThenQuit) {
  HWND window = make_window(u"Queue");
  seen.clear();
  ASSERT_TRUE(PostMessageW(window, WM_APP + 1, 1, 0));
  ASSERT_TRUE(PostMessageW(window, WM_APP + 2, 2, 0));
  PostQuitMessage(7);
  // Posted after PostQuitMessage and still delivered before the quit, because WM_QUIT is handed
  // out once no posted message is left.
  ASSERT_TRUE(PostMessageW(window, WM_APP + 3, 3, 0));
  // Sent messages run at once, ahead of everything queued.
  EXPECT_EQ(SendMessageW(window, WM_APP + 4, 0, 0), 0);

  // GetMessageW gives 0 for WM_QUIT and -1 for an error, so comparing with 1 ends the loop on
  // both; a test for non-zero would go on after -1.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) == 1) DispatchMessageW(&message);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.hwnd, nullptr);
  expect_sequence({{window, WM_APP + 4},
                   {window, WM_APP + 1, 1u},
                   {window, WM_APP + 2, 2u},
                   {window, WM_APP + 3, 3u}});
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit is taken once";
}

TEST_F(MessageTest, PeekCanLeaveAMessageAndGetCanFilterByWindow) {
  HWND first = make_window(u"First");
  HWND second = make_window(u"Second");
  PostMessageW(first, WM_APP + 1, 0, 0);
  PostMessageW(second, WM_APP + 2, 0, 0);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_APP + 1);
  // The filter takes the second window's message past the older one still queued for the first.
  ASSERT_EQ(GetMessageW(&message, second, 0, 0), 1);
  EXPECT_EQ(message.hwnd, second);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE));
  EXPECT_EQ(message.hwnd, first);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  // A handle that names no window is an error, -1, and the call returns instead of waiting for a
  // message that cannot come.
  EXPECT_EQ(GetMessageW(&message, reinterpret_cast<HWND>(uintptr_t{0x1234}), 0, 0), -1);
}

TEST_F(MessageTest, PostingToAWindowThatIsGoneFails) {
  HWND window = make_window(u"Gone");
  DestroyWindow(window);
  EXPECT_FALSE(PostMessageW(window, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageTest, DefaultProcedureDestroysOnClose) {
  HWND window = make_window(u"Closing");
  seen.clear();
  PostMessageW(window, WM_CLOSE, 0, 0);
  pump();
  // WM_CLOSE reaches the window procedure, whose default handling destroys the window; the two
  // destroy messages are sent from inside that call.
  expect_sequence({{window, WM_CLOSE}, {window, WM_DESTROY}, {window, WM_NCDESTROY}});
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(MessageTest, AnotherThreadMayPostAndWakesTheLoop) {
  HWND window = make_window(u"Woken");
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // this thread is the loop's
  std::thread poster([window] {
    // The pause gives GetMessageW time to fall asleep on an empty queue, so that the post has to
    // wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageW(window, WM_APP + 9, 9, 0);
  });
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  poster.join();
  EXPECT_EQ(message.message, WM_APP + 9);
  EXPECT_EQ(message.hwnd, window);
}

TEST_F(MessageTest, WindowTimerTicksUntilKilled) {
  HWND window = make_window(u"Ticking");
  seen.clear();
  ASSERT_EQ(SetTimer(window, 5, 20, nullptr), 5u);
  int ticks = 0;
  MSG message;
  while (ticks < 3 && GetMessageW(&message, nullptr, 0, 0) == 1) {
    if (message.message == WM_TIMER) ++ticks;
    DispatchMessageW(&message);
  }
  expect_sequence({{window, WM_TIMER, 5u}, {window, WM_TIMER, 5u}, {window, WM_TIMER, 5u}});
  ASSERT_TRUE(KillTimer(window, 5));
  EXPECT_FALSE(KillTimer(window, 5));

  // A process timer ends the wait; the killed one must not have ticked meanwhile.
  UINT_PTR stopper = SetTimer(nullptr, 0, 100, nullptr);
  // Without a window the id of 0 passed in is ignored and SetTimer picks one, which KillTimer
  // needs later.
  ASSERT_NE(stopper, 0u);
  // The stopper fires after 100 ms, five periods of the 20 ms timer, so a tick from the killed one
  // would come out first and fail the checks below.
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.wParam, stopper);
  KillTimer(nullptr, stopper);
  EXPECT_TRUE(seen.empty());
}

TEST_F(MessageTest, TimersAndPostsArriveInsideAModalLoop) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  HWND dialog = make_window(u"Dialog", WS_VISIBLE, main);
  SetTimer(main, 5, 20, nullptr);
  bool in_modal = false;
  int ticks_in_modal = 0;
  bool posted_in_modal = false;
  // Dispatching inside the inner loop calls this same function again, one level deeper. The flags
  // are captured by reference, so what those nested calls count is seen by the outer call that is
  // still looping.
  on_message = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (window == main && message == WM_TIMER && in_modal) ++ticks_in_modal;
    if (window == main && message == WM_APP + 2 && in_modal) posted_in_modal = true;
    if (window != dialog || message != WM_APP + 1) return;
    // A dialog's own loop, as a modal dialog runs inside a window procedure.
    in_modal = true;
    PostMessageW(main, WM_APP + 2, 0, 0);
    MSG inner;
    while (ticks_in_modal < 3 && GetMessageW(&inner, nullptr, 0, 0) == 1) DispatchMessageW(&inner);
    in_modal = false;
  };
  PostMessageW(dialog, WM_APP + 1, 0, 0);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  // This one dispatch returns when the modal loop has ended, so whatever is counted below happened
  // inside it.
  DispatchMessageW(&message);
  EXPECT_EQ(ticks_in_modal, 3);
  EXPECT_TRUE(posted_in_modal);
}

int callback_calls = 0;
void CountingCallback(HWND, UINT, UINT_PTR, DWORD) { ++callback_calls; }

TEST_F(MessageTest, TimerCallbacksRunOnlyForLiveTimers) {
  callback_calls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 10, CountingCallback);
  ASSERT_NE(id, 0u);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.lParam, reinterpret_cast<LPARAM>(&CountingCallback));
  DispatchMessageW(&message);
  EXPECT_EQ(callback_calls, 1);
  KillTimer(nullptr, id);

  // A posted WM_TIMER whose lParam looks like a callback is only a message.
  HWND window = make_window(u"Spoofed");
  seen.clear();
  // No timer 99 was set, so the dispatch must go to the window procedure and leave the function in
  // lParam uncalled. The count stays at the 1 of the real timer.
  PostMessageW(window, WM_TIMER, 99, reinterpret_cast<LPARAM>(&CountingCallback));
  pump();
  EXPECT_EQ(callback_calls, 1);
  expect_sequence({{window, WM_TIMER, 99u}});
}

TEST_F(MessageTest, DestroyingAWindowStopsItsTimers) {
  HWND window = make_window(u"Short-lived");
  SetTimer(window, 1, 10, nullptr);
  DestroyWindow(window);
  seen.clear();
  // The stopper's 60 ms are six periods of the 10 ms timer, so a tick that outlived its window
  // would be the first message and fail the checks on id and handle.
  UINT_PTR stopper = SetTimer(nullptr, 0, 60, nullptr);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.wParam, stopper);
  EXPECT_EQ(message.hwnd, nullptr);
  KillTimer(nullptr, stopper);
}

// A platform deadline waits for a timer that falls due within its tolerance, so that one
// wake-up serves both; otherwise it runs at its own time, with or without a timer.
TEST_F(MessageTest, ADeadlineRunsWithATimerDueWithinItsToleranceElseAtItsOwnTime) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    int timer_ms;  // 0: no timer
    int deadline_ms;
    int tolerance_ms;
    bool with_timer;  // runs in the wake-up of the timer's first tick
  };
  const Case cases[] = {
      {"a timer within the tolerance", 600, 50, 1000, true},
      {"a timer beyond the tolerance", 600, 50, 100, false},
      {"no timer", 0, 50, 1000, false},
  };
  HWND window = make_window(u"Deadline");
  static std::optional<window::Clock::time_point> ran;
  static HWND to_wake = nullptr;
  to_wake = window;
  static const int deadline = window::add_deadline([] {
    ran = window::Clock::now();
    PostMessageW(to_wake, WM_APP + 1, 0, 0);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ran.reset();
    const auto start = window::Clock::now();
    if (c.timer_ms > 0) SetTimer(window, 3, static_cast<UINT>(c.timer_ms), nullptr);
    window::arm_deadline(deadline, start + milliseconds(c.deadline_ms),
                         milliseconds(c.tolerance_ms));
    std::optional<window::Clock::time_point> first_tick;
    MSG message;
    while ((!ran || (c.timer_ms > 0 && !first_tick)) && GetMessageW(&message, nullptr, 0, 0) == 1) {
      if (message.message == WM_TIMER && !first_tick) first_tick = window::Clock::now();
    }
    KillTimer(window, 3);
    ASSERT_TRUE(ran.has_value());
    EXPECT_GE(*ran - start, milliseconds(c.deadline_ms)) << "never before its time";
    if (c.with_timer) {
      EXPECT_GE(*ran - start, milliseconds(c.timer_ms)) << "it did not wait for the timer";
      EXPECT_LE(*ran, *first_tick) << "it ran after the tick, not in its wake-up";
    } else if (c.timer_ms > 0) {
      EXPECT_LT(*ran - start, milliseconds(c.timer_ms)) << "it waited for a timer beyond reach";
    }
  }
  // Disarmed, it does not run.
  ran.reset();
  window::arm_deadline(deadline, window::Clock::now() + milliseconds(10), milliseconds(0));
  window::disarm_deadline(deadline);
  UINT_PTR stopper = SetTimer(nullptr, 0, 60, nullptr);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.wParam, stopper);
  KillTimer(nullptr, stopper);
  EXPECT_FALSE(ran.has_value());
}

}  // namespace
}  // namespace corv::testing
