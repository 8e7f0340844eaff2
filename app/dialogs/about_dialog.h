// The about box (dialog 173): full screen, with one soft key, OK, that closes it.
#pragma once

#include "corv/window.h"

INT_PTR CALLBACK AboutDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
