// The main program's string table: the texts that the program loads by number.
#pragma once

#include "corv/resources.h"

extern const StringResource ProgramStrings[];
extern const int ProgramStringCount;
