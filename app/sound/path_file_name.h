#pragma once

#include "corv/types.h"

// Copies the file-name part of a path into output (capacity characters with the
// terminator, cut short when longer): the text after the last backslash. The first
// character is never taken as that backslash, so "\name" is copied whole, as are a path
// without a backslash and the empty text.
void PathFileName(LPCWSTR path, WCHAR* output, int capacity);
