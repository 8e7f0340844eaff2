// The device's own window classes, registered at their first use.
#pragma once

#include <string>

#include "corv/window.h"

namespace corv::controls {

// Registers the built-in class of that name (compared without regard to case) when
// there is one; true when it is registered now.
bool register_builtin_class(LPCWSTR class_name);
// Registers every built-in class that is not registered yet.
void register_builtin_classes();
// Makes a control's class known once: its procedure and one slot of window extra bytes
// for its state.
void register_control_class(LPCWSTR class_name, WNDPROC procedure);

void register_static_class();
void register_button_class();
void register_date_time_picker_class();
void register_edit_class();
void register_list_box_class();
void register_up_down_class();
void register_list_view_class();
void register_tree_view_class();

// Between a list box and the up-down attached to it (a spinner); not for the programs.
// To the list: wParam the up-down (0: none any more). It then shows one entry and hands
// Left, Right and Enter (and a tap while focused) to the up-down as WM_KEYDOWN.
constexpr UINT ListBoxAttachSpinner = 0x7F01;
// To the list: wParam the entry to select as the user would, with LBN_SELCHANGE under
// LBS_NOTIFY when it changed; in a multiple-selection list it moves the caret only.
constexpr UINT ListBoxSelectAsUser = 0x7F02;
// To the list: the user changed its selection by other means (the expanded list); sends
// LBN_SELCHANGE under LBS_NOTIFY and repaints.
constexpr UINT ListBoxSelectionChanged = 0x7F03;

// The full-screen list of an expandable up-down's list box buddy (expanded_list.cpp): runs
// its modal loop and leaves the user's choice in the list. title may be empty.
void run_expanded_list(HWND list, const std::u16string& title);

}  // namespace corv::controls
