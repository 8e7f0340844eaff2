#include "app/resources/program_resources.h"

#include "app/resources/string_table.h"
#include "corv/resources.h"

void RegisterProgramResources() {
  static const ResourceTable table = {ProgramStrings, ProgramStringCount, nullptr, 0};
  RegisterResources(&table);
}
