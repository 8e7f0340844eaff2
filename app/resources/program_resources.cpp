#include "app/resources/program_resources.h"

#include <vector>

#include "app/resources/about_dialog_template.h"
#include "app/resources/alarm_dialog_template.h"
#include "app/resources/bitmap_table.h"
#include "app/resources/chime_dialog_template.h"
#include "app/resources/folder_browser_template.h"
#include "app/resources/general_settings_templates.h"
#include "app/resources/menu_bars.h"
#include "app/resources/ring_dialog_templates.h"
#include "app/resources/sleep_dialog_template.h"
#include "app/resources/sound_chooser_template.h"
#include "app/resources/spinner_dialog_templates.h"
#include "app/resources/string_table.h"
#include "corv/resources.h"

namespace {

// A borrowed array and its length; a lone template is passed as its address with a count of 1.
struct DialogGroup {
  const DialogTemplate* templates;
  int count;
};

// Every dialog template of the program in one table: each group of templates is kept in its
// own file, beside the dialog it belongs to.
const std::vector<DialogTemplate>& ProgramDialogs() {
  static const std::vector<DialogTemplate> dialogs = [] {
    const DialogGroup groups[] = {
        {RingDialogs, RingDialogCount},
        {AboutDialogTemplates, AboutDialogTemplateCount},
        {AlarmDialogTemplates, AlarmDialogTemplateCount},
        {GeneralSettingsTemplates, GeneralSettingsTemplateCount},
        {&ChimeDialogTemplate, 1},
        {SpinnerDialogTemplates, SpinnerDialogTemplateCount},
        {&SoundChooserTemplate, 1},
        {&SleepDialogTemplate, 1},
        {FolderBrowserTemplates, FolderBrowserTemplateCount},
    };
    std::vector<DialogTemplate> all;
    for (const DialogGroup& group : groups)
      all.insert(all.end(), group.templates, group.templates + group.count);
    return all;
  }();
  return dialogs;
}

}  // namespace

void RegisterProgramResources() {
  const std::vector<DialogTemplate>& dialogs = ProgramDialogs();
  // Static, so the address handed over stays valid after the return; the vector behind
  // dialogs.data() is static for the same reason and is not changed once built.
  static const ResourceTable table = {ProgramStrings,  ProgramStringCount,
                                      ProgramBitmaps,  ProgramBitmapCount,
                                      ProgramMenus,    ProgramMenuCount,
                                      ProgramMenuBars, ProgramMenuBarCount,
                                      dialogs.data(),  static_cast<int>(dialogs.size())};
  RegisterResources(&table);
}
