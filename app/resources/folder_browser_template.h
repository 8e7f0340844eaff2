// The folder browser's templates, one per screen class, registered with the program's
// resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate FolderBrowserTemplates[];
extern const int FolderBrowserTemplateCount;
