// What windows must paint, WM_PAINT from the message loop, and the contexts windows draw
// with (BeginPaint, GetDC).
//
// What a window must paint is one bounding rectangle in its client coordinates, with a
// flag for erasing. The message loop's paint source hands out WM_PAINT for visible
// windows that have one, a parent before its children (it paints under them); a WM_PAINT
// whose window procedure neither called BeginPaint nor invalidated again is validated
// when the loop comes back, so a window that ignores WM_PAINT does not spin the loop.
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "base/sdl_libraries.h"
#include "base/sleep.h"
#include "corv/datetime.h"
#include "display/screen_state.h"
#include "window/message_loop.h"
#include "window/peer_link.h"
#include "window/window_system.h"

namespace corv::display {
namespace {

using window::find_window;
using window::Window;

struct PendingPaint {
  RECT update{};        // client coordinates
  bool erase = false;   // WM_ERASEBKGND comes first
  uint64_t serial = 0;  // renewed by every invalidation
};

// A context handed out by GetDC or BeginPaint.
struct HandedContext {
  HWND window = nullptr;  // null: the whole screen
  bool painting = false;  // BeginPaint's
  RECT paint{};           // BeginPaint's rcPaint
};

// Shared by everything below. An entry in pending means the window still has something to paint;
// taken and taken_serial let the next take_paint see whether the last WM_PAINT was acted on;
// contexts holds each handed-out context until it is released or its window is destroyed.
struct PaintState {
  std::map<HWND, PendingPaint> pending;
  uint64_t next_serial = 1;
  HWND taken = nullptr;  // the window of the latest WM_PAINT taken off the loop
  uint64_t taken_serial = 0;
  std::map<HDC, HandedContext> contexts;
};

PaintState& paint_state() {
  // Allocated once and never deleted, so it outlives the destruction of static objects at exit.
  static PaintState* state = new PaintState;
  return *state;
}

bool contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RECT client_rect(const Window& window) {
  return RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
}

bool visible(const Window& window) { return IsWindowVisible(window.handle) != FALSE; }

// True for the filter window itself and for its descendants at any depth, as a message loop's
// window filter requires.
bool within(HWND filter, HWND window) {
  for (Window* at = find_window(window); at != nullptr; at = find_window(at->parent)) {
    if (at->handle == filter) return true;
  }
  return false;
}

// Sets a context's part of its picture: a child's rectangle, clipped to what its
// ancestors leave of it and, for BeginPaint's, to what is to be painted.
void place_context(HDC context, const HandedContext& handed) {
  Window* window = find_window(handed.window);
  // A context for the whole screen has no window and keeps the placing it was created with.
  if (window == nullptr) return;
  RECT visible_part{};
  RECT area = rect_in_root(*window, &visible_part);
  // rect_in_root answers in the root picture's coordinates, while the clip is relative to the
  // window. A 100 x 50 child at (10, 20) in a root 80 wide and tall enough has its area at 10 to
  // 110 across, of which 10 to 80 is visible, so the clip runs from 0 to 70.
  RECT clip = gdi::offset(visible_part, -area.left, -area.top);
  if (handed.painting) clip = gdi::intersection(clip, handed.paint);
  if (window->parent != nullptr) gdi::set_surface_dc_area(context, area);
  gdi::set_surface_dc_clip(context, clip);
}

// Windows have no pixels of their own below the top level: a child's context draws into a part of
// its root window's picture. The context is recorded in contexts, where ReleaseDC must find it to
// delete it.
HDC make_context(HWND handle, bool painting, const RECT& paint) {
  Window* window = find_window(handle);
  if (window == nullptr) return nullptr;
  Window* root = window::root_window(window);
  gdi::Surface* picture = picture_of(root->handle, true);
  if (picture == nullptr) return nullptr;
  // A top-level window's context follows its picture's size; a child's has its area.
  HDC context = window == root ? gdi::create_surface_dc(picture)
                               : gdi::create_surface_dc(picture, RECT{0, 0, 0, 0});
  HandedContext handed{window->handle, painting, paint};
  // A plain context of a top-level window covers its whole picture and needs no placing. A child's
  // starts with an empty area, which place_context replaces.
  if (window != root || painting) place_context(context, handed);
  paint_state().contexts[context] = handed;
  return context;
}

void drop_contexts_of(HWND window) {
  PaintState& state = paint_state();
  for (auto at = state.contexts.begin(); at != state.contexts.end();) {
    if (at->second.window == window) {
      DeleteDC(at->first);
      // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
      at = state.contexts.erase(at);
    } else {
      ++at;
    }
  }
}

// After a move: children's contexts follow their windows.
void replace_contexts() {
  for (auto& [context, handed] : paint_state().contexts) {
    Window* window = find_window(handed.window);
    // A GetDC context of a top-level window is left out because it follows the size of its picture
    // by itself.
    if (window != nullptr && (window->parent != nullptr || handed.painting)) {
      place_context(context, handed);
    }
  }
}

void validate(HWND window) {
  PaintState& state = paint_state();
  state.pending.erase(window);
  // Forgets the taken window too, so that take_paint has nothing to settle for a window that was
  // validated properly.
  if (state.taken == window) state.taken = nullptr;
}

// The loop's paint source: WM_PAINT for the first visible window with something to paint,
// its topmost such ancestor first. When nothing is left to paint, what was drawn is
// composed and presented, before the loop goes to its timers or to sleep.
bool take_paint(HWND filter, UINT filter_min, UINT filter_max, bool remove, MSG* message) {
  PaintState& state = paint_state();
  if (state.taken != nullptr) {
    auto found = state.pending.find(state.taken);
    // An equal serial means that nobody touched the entry since it was handed out. If the window
    // was taken with serial 7 and invalidated again while painting, its entry carries a newer
    // serial and stays. This is settled before the filter is looked at, so it happens on every
    // call.
    if (found != state.pending.end() && found->second.serial == state.taken_serial) {
      state.pending.erase(found);
    }
    state.taken = nullptr;
  }
  // A filter of 0 to 0 lets every message through, as in PeekMessage.
  bool wanted =
      (filter_min == 0 && filter_max == 0) || (WM_PAINT >= filter_min && WM_PAINT <= filter_max);
  for (auto at = state.pending.begin(); wanted && at != state.pending.end();) {
    Window* window = find_window(at->first);
    if (window == nullptr) {
      at = state.pending.erase(at);
      continue;
    }
    // A hidden window keeps its entry, so the area is painted once the window is visible.
    if (window->destroying || !visible(*window)) {
      ++at;
      continue;
    }
    HWND chosen = window->handle;
    // The walk does not stop at the first match: each higher ancestor with something to paint
    // replaces the choice, which leaves the topmost.
    for (Window* ancestor = find_window(window->parent); ancestor != nullptr;
         ancestor = find_window(ancestor->parent)) {
      if (state.pending.count(ancestor->handle) != 0) chosen = ancestor->handle;
    }
    // An ancestor outside the filter window must not be handed out, so the choice falls back to
    // the window itself; when that is outside too, the search moves on.
    if (filter != nullptr && !within(filter, chosen)) chosen = window->handle;
    if (filter != nullptr && !within(filter, chosen)) {
      ++at;
      continue;
    }
    *message = MSG{chosen, WM_PAINT, 0, 0, GetTickCount(), {}};
    // A mere peek is not recorded, or the next call would drop an entry that no procedure has seen
    // yet. The entry also stays when the message is taken, because BeginPaint reads the update
    // rectangle from it.
    if (remove) {
      state.taken = chosen;
      state.taken_serial = state.pending[chosen].serial;
    }
    return true;
  }
  // Reached as well when the filter leaves out WM_PAINT, even with windows still waiting to be
  // painted.
  flush();
  return false;
}

// Calls the window procedures directly, past the message queue, first for the window and then for
// its children. A child is visited even when the window itself had nothing to paint.
void update_now(HWND handle) {
  PaintState& state = paint_state();
  Window* window = find_window(handle);
  if (window == nullptr || !visible(*window)) return;
  auto found = state.pending.find(handle);
  if (found != state.pending.end()) {
    uint64_t serial = found->second.serial;
    window::call_window_procedure(handle, WM_PAINT, 0, 0);
    // The procedure may have erased or renewed the entry, so the old iterator cannot be used. An
    // unchanged serial means the procedure ignored WM_PAINT, and the entry is dropped as in
    // take_paint.
    found = state.pending.find(handle);
    if (found != state.pending.end() && found->second.serial == serial) state.pending.erase(found);
  }
  // Painting may have destroyed the window, so it is looked up again. The children are copied
  // because their own painting may change the list.
  window = find_window(handle);
  if (window == nullptr) return;
  std::vector<HWND> children = window->children;
  for (HWND child : children) update_now(child);
}

}  // namespace

// Climbs from the window to its root, shifting the rectangle by each position on the way. The
// returned rectangle is unclipped; visible_part is cut to every parent's client area and can be
// empty. The root's own position is not added, so the result fits its picture and not the screen.
RECT rect_in_root(const Window& window, RECT* visible_part) {
  RECT rect =
      RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
  RECT seen = rect;
  const Window* at = &window;
  while (at->parent != nullptr) {
    Window* parent = find_window(at->parent);
    if (parent == nullptr) break;
    rect = gdi::offset(rect, at->rect.left, at->rect.top);
    seen = gdi::intersection(gdi::offset(seen, at->rect.left, at->rect.top), client_rect(*parent));
    at = parent;
  }
  if (visible_part != nullptr) *visible_part = seen;
  return rect;
}

RECT screen_rect_of(const Window& window) {
  const Window* root = window::root_window(const_cast<Window*>(&window));
  // Adding the root's position turns picture coordinates into screen coordinates.
  return gdi::offset(rect_in_root(window, nullptr), root->rect.left, root->rect.top);
}

// Takes a rectangle in client coordinates, or null for the whole client area. An area that falls
// outside the client leaves the window and its children untouched.
void invalidate(HWND handle, const RECT* rect, bool erase) {
  Window* window = find_window(handle);
  if (window == nullptr || window->destroying) return;
  RECT client = client_rect(*window);
  RECT part = rect != nullptr ? gdi::intersection(*rect, client) : client;
  if (gdi::is_empty(part)) return;
  PaintState& state = paint_state();
  PendingPaint& pending = state.pending[window->handle];
  // One rectangle has to cover everything: 0,0 to 10,10 and 90,90 to 100,100 together become 0,0
  // to 100,100. The erase flag, once set, survives later calls that do not ask for erasing.
  pending.update = gdi::bounding(pending.update, part);
  pending.erase = pending.erase || erase;
  pending.serial = state.next_serial++;
  // Such a window does not draw over its children, so they need no repainting on its account.
  if ((window->style & WS_CLIPCHILDREN) != 0) return;
  std::vector<HWND> children = window->children;
  for (HWND child_handle : children) {
    Window* child = find_window(child_handle);
    if (child == nullptr || (child->style & WS_VISIBLE) == 0) continue;
    RECT under = gdi::intersection(part, child->rect);
    if (gdi::is_empty(under)) continue;
    // Into the child's own coordinates: an area of 0,0 to 50,50 meets a child at 30,30 to 80,80 in
    // 30,30 to 50,50, which is 0,0 to 20,20 for the child.
    RECT in_child = gdi::offset(under, -child->rect.left, -child->rect.top);
    invalidate(child_handle, &in_child, erase);
  }
}

// Walks the top-level windows from front to back and invalidates in each what no window before it
// covers. With front given, only windows behind it take part, and neither it nor those before it
// are subtracted; with null, all take part.
void invalidate_screen_area(const RECT& screen_rect, HWND front) {
  std::vector<RECT> left{screen_rect};
  bool behind = front == nullptr;
  std::vector<HWND> stack = window::window_table().top_level;
  for (HWND handle : stack) {
    if (left.empty()) break;
    Window* window = find_window(handle);
    if (window == nullptr || window->destroying || (window->style & WS_VISIBLE) == 0) {
      // Even a hidden or dying front window marks the place from which the others count as behind.
      if (handle == front) behind = true;
      continue;
    }
    if (!behind) {
      if (handle == front) behind = true;
      continue;
    }
    RECT shown{0, 0, 0, 0};
    for (const RECT& piece : left)
      shown = gdi::bounding(shown, gdi::intersection(piece, window->rect));
    if (!gdi::is_empty(shown)) {
      RECT in_window = gdi::offset(shown, -window->rect.left, -window->rect.top);
      invalidate(handle, &in_window, true);
    }
    // What this window covers is taken out, so windows further back are not repainted where they
    // cannot be seen.
    left = subtract_all(left, window->rect);
  }
}

// The thread that shows the top-level windows; Sleep presents only on it.
std::atomic<std::thread::id> drawing_thread{};

void present_before_sleep() {
  if (drawing_thread.load() == std::this_thread::get_id()) flush();
}

void ensure_hooks() {
  static pid_t hooked = 0;
  if (hooked == window::current_process()) return;
  hooked = window::current_process();
  window::set_paint_source(take_paint);
  window::set_display_request_handler(handle_display_request);
  set_before_sleep(present_before_sleep);
}

void window_shown(HWND handle) {
  ensure_hooks();
  Window* window = find_window(handle);
  if (window == nullptr) return;
  if (window::is_top_level(*window)) {
    drawing_thread.store(std::this_thread::get_id());
    // A shown window is drawn next, with text: its libraries load meanwhile.
    preload_sdl_libraries();
    want_backend();
    picture_of(window->handle, true);
  }
  invalidate(window->handle, nullptr, true);
}

void window_hidden(HWND handle) {
  Window* window = find_window(handle);
  if (window == nullptr) return;
  if (window::is_top_level(*window)) {
    // The screen is composed again without the window, then the windows that were under it are
    // asked to repaint.
    compose_area(window->rect);
    invalidate_screen_area(window->rect, nullptr);
    return;
  }
  if (Window* parent = find_window(window->parent); parent != nullptr && !parent->destroying) {
    invalidate(parent->handle, &window->rect, true);
  }
}

// The rectangle before is in the same coordinates as window->rect: the screen's for a top-level
// window, the parent's client area for a child.
void window_moved(HWND handle, const RECT& before) {
  Window* window = find_window(handle);
  if (window == nullptr) return;
  bool top_level = window::is_top_level(*window);
  if (top_level) {
    // Only a picture that is already there is resized; a window not yet drawn has none to adjust.
    if (gdi::Surface* picture = picture_of(window->handle, false)) {
      picture->resize(window->rect.right - window->rect.left,
                      window->rect.bottom - window->rect.top);
    }
  }
  // Done before the visibility check, because a hidden window may also have contexts handed out.
  replace_contexts();
  if (!visible(*window)) return;
  if (top_level) {
    compose_area(before);
    invalidate_screen_area(before, window->handle);
    compose_area(window->rect);
  } else if (Window* parent = find_window(window->parent)) {
    invalidate(parent->handle, &before, true);
  }
  invalidate(window->handle, nullptr, true);
}

void window_restacked(HWND handle) {
  Window* window = find_window(handle);
  if (window == nullptr || !window::is_top_level(*window) || !visible(*window)) return;
  compose_area(window->rect);
  invalidate(window->handle, nullptr, true);
}

void window_destroyed(const Window& window) {
  // Contexts go before the picture is erased below, since they draw into it.
  drop_contexts_of(window.handle);
  validate(window.handle);
  forget_input_window(window.handle);
  bool was_visible = (window.style & WS_VISIBLE) != 0;
  if (window::is_top_level(window)) {
    remove_menu_bar(window.handle);
    screen_state().pictures.erase(window.handle);
    if (was_visible) {
      compose_area(window.rect);
      invalidate_screen_area(window.rect, nullptr);
    }
    return;
  }
  Window* parent = find_window(window.parent);
  // A parent that is itself being destroyed has no use for repainting the gap.
  if (was_visible && parent != nullptr && !parent->destroying) {
    invalidate(parent->handle, &window.rect, true);
  }
}

void default_paint(HWND window) {
  PAINTSTRUCT paint{};
  // BeginPaint already validates the window and has its background erased, which is all the
  // default painting does.
  if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
}

LRESULT default_erase_background(HWND handle, HDC context) {
  Window* window = find_window(handle);
  // Without a background brush the answer is 0, which BeginPaint passes on as fErase for the
  // program to erase by itself.
  if (window == nullptr || window->window_class->record.hbrBackground == nullptr) return 0;
  RECT rect = client_rect(*window);
  auto handed = paint_state().contexts.find(context);
  // During BeginPaint only the part to be painted is filled; with another context it is the whole
  // client area.
  if (handed != paint_state().contexts.end() && handed->second.painting) {
    rect = handed->second.paint;
  }
  return FillRect(context, &rect, window->window_class->record.hbrBackground) ? 1 : 0;
}

}  // namespace corv::display

using namespace corv::display;
using corv::window::find_window;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  ensure_hooks();
  if (window == nullptr) {
    for (auto& [index, record] : corv::window::window_table().windows) {
      invalidate(record->handle, nullptr, erase != FALSE);
    }
    return TRUE;
  }
  if (find_window(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  invalidate(corv::window::masked(window), rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  corv::window::Window* known = find_window(window);
  if (known == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PaintState& state = paint_state();
  auto found = state.pending.find(known->handle);
  if (found == state.pending.end()) return TRUE;
  // Only one bounding rectangle is kept, so a part cannot be cut out of it. Validating 0,0 to
  // 100,50 of an update of 0,0 to 100,100 leaves all of it pending.
  if (rect == nullptr || contains(*rect, found->second.update)) validate(known->handle);
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  corv::window::Window* known = find_window(window);
  if (known == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PaintState& state = paint_state();
  auto found = state.pending.find(known->handle);
  if (found == state.pending.end()) {
    if (rect != nullptr) *rect = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (rect != nullptr) *rect = found->second.update;
  if (erase && found->second.erase) {
    // Cleared before the message is sent, so that a following BeginPaint does not erase a second
    // time. The update area itself stays pending.
    found->second.erase = false;
    HDC context = make_context(known->handle, true, found->second.update);
    corv::window::call_window_procedure(known->handle, WM_ERASEBKGND,
                                        reinterpret_cast<WPARAM>(context), 0);
    ReleaseDC(known->handle, context);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  corv::window::Window* known = find_window(window);
  if (known == nullptr) return FALSE;
  update_now(known->handle);
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  corv::window::Window* known = find_window(window);
  if (known == nullptr || paint == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  ensure_hooks();
  HWND handle = known->handle;
  // Without a pending entry the update rectangle stays empty, so the context is clipped to nothing
  // and drawing has no effect.
  PendingPaint pending;
  if (auto found = paint_state().pending.find(handle); found != paint_state().pending.end()) {
    // A copy, because validate below removes the entry while its rectangle and erase flag are
    // still needed.
    pending = found->second;
  }
  // Validated before erasing: what the erase or the painting invalidates again stays.
  validate(handle);
  HDC context = make_context(handle, true, pending.update);
  *paint = PAINTSTRUCT{};
  paint->hdc = context;
  paint->rcPaint = pending.update;
  if (context != nullptr && pending.erase) {
    // fErase tells the program that the background is still to be erased: it is TRUE when the
    // procedure answered WM_ERASEBKGND with 0.
    paint->fErase = corv::window::call_window_procedure(handle, WM_ERASEBKGND,
                                                        reinterpret_cast<WPARAM>(context), 0) == 0
                        ? TRUE
                        : FALSE;
  }
  return context;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  ReleaseDC(window, paint->hdc);
  return TRUE;
}

HDC GetDC(HWND window) {
  ensure_hooks();
  if (window == nullptr) {
    ScreenState& state = ensure_screen();
    HDC context = corv::gdi::create_surface_dc(state.surface.get());
    // Recorded without a window, so that moves and the destruction of windows leave it alone until
    // ReleaseDC.
    paint_state().contexts[context] = HandedContext{};
    return context;
  }
  HDC context = make_context(corv::window::masked(window), false, RECT{});
  if (context == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return context;
}

int ReleaseDC(HWND /*window*/, HDC context) {
  PaintState& state = paint_state();
  auto found = state.contexts.find(context);
  // Only contexts handed out here are deleted; for an unknown one, or one already released, the
  // answer is 0.
  if (found == state.contexts.end()) return 0;
  state.contexts.erase(found);
  DeleteDC(context);
  return 1;
}
