#include "app/resources/program_resources.h"

#include <vector>

#include "app/resources/alarm_dialog_template.h"
#include "app/resources/bitmap_table.h"
#include "app/resources/menu_bars.h"
#include "app/resources/ring_dialog_templates.h"
#include "app/resources/string_table.h"
#include "corv/resources.h"

namespace {

// The device takes one table of dialogs; the program's templates live in several files.
std::vector<DialogTemplate> AllDialogTemplates() {
  std::vector<DialogTemplate> all(RingDialogs, RingDialogs + RingDialogCount);
  all.push_back(AlarmDialogTemplate);
  return all;
}

}  // namespace

void RegisterProgramResources() {
  static const std::vector<DialogTemplate> dialogs = AllDialogTemplates();
  static const ResourceTable table = {ProgramStrings,  ProgramStringCount,
                                      ProgramBitmaps,  ProgramBitmapCount,
                                      ProgramMenus,    ProgramMenuCount,
                                      ProgramMenuBars, ProgramMenuBarCount,
                                      dialogs.data(),  static_cast<int>(dialogs.size())};
  RegisterResources(&table);
}
