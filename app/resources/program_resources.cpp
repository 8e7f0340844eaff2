#include "app/resources/program_resources.h"

#include "app/resources/bitmap_table.h"
#include "app/resources/menu_bars.h"
#include "app/resources/ring_dialog_templates.h"
#include "app/resources/string_table.h"
#include "corv/resources.h"

void RegisterProgramResources() {
  static const ResourceTable table = {ProgramStrings,  ProgramStringCount,
                                      ProgramBitmaps,  ProgramBitmapCount,
                                      ProgramMenus,    ProgramMenuCount,
                                      ProgramMenuBars, ProgramMenuBarCount,
                                      RingDialogs,     RingDialogCount};
  RegisterResources(&table);
}
