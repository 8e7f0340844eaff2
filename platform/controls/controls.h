// The device's own window classes, registered at their first use.
#pragma once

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

}  // namespace corv::controls
