// The device's own window classes, registered at their first use.
#pragma once

#include "corv/gdi.h"
#include "corv/types.h"

namespace corv::controls {

// Registers the built-in class of that name (compared without regard to case) when
// there is one; true when it is registered now.
bool register_builtin_class(LPCWSTR class_name);
// Registers every built-in class that is not registered yet.
void register_builtin_classes();

void register_static_class();
void register_button_class();
void register_date_time_picker_class();
void register_list_view_class();

// A rectangle filled with one colour, and a frame one pixel wide just inside a rectangle.
void fill_colour(HDC context, const RECT& rect, COLORREF colour);
void draw_frame(HDC context, const RECT& rect, COLORREF colour);

}  // namespace corv::controls
