// The main program's menus and menu bars (SHCreateMenuBar's resources).
#pragma once

#include "corv/resources.h"

extern const MenuTemplate ProgramMenus[];
extern const int ProgramMenuCount;
extern const MenuBarTemplate ProgramMenuBars[];
extern const int ProgramMenuBarCount;
