/*
 * Scans a path once and copies out its last component.
 */
#include "app/sound/path_file_name.h"

#include "corv/text.h"

void PathFileName(LPCWSTR path, WCHAR* output, int capacity) {
  if (capacity <= 0) return;
  if (path == nullptr) {
    output[0] = u'\0';
    return;
  }
  LPCWSTR name = path;
  for (LPCWSTR at = path; *at != u'\0'; ++at) {
    // A trailing backslash leaves name at the terminator: "\a\" gives empty text.
    if (*at == u'\\' && at != path) name = at + 1;
  }
  lstrcpynW(output, name, capacity);
}
