// peghelp: the device's help viewer. Its command line names a help file and, after "#", a
// place in it: "corv.htp", "file:corv.htp#corv_help" or a full device path. A bare name is
// looked for in \Windows (any case, as every device name). The file opens in the host's
// browser; where the host has none, the platform says where the file is.
//
// Exit codes: 0 the file is shown; 1 no file named; 2 no such file; 3 nothing to show it with.
#include "corv/debug_output.h"
#include "corv/entry.h"
#include "corv/files.h"
#include "corv/shell.h"
#include "corv/text.h"

namespace {

constexpr WCHAR FilePrefix[] = u"file:";
constexpr WCHAR HelpFolder[] = u"\\Windows\\";
constexpr int PrefixLength = 5;

enum ExitCode { Shown = 0, NoFileNamed = 1, NoSuchFile = 2, NoBrowser = 3 };

bool StartsWithFilePrefix(LPCWSTR text) {
  WCHAR head[PrefixLength + 1];
  lstrcpynW(head, text, PrefixLength + 1);
  return lstrcmpiW(head, FilePrefix) == 0;
}

// The command line without blanks around it and without the "file:" prefix.
void TopicFromCommandLine(LPCWSTR command_line, LPWSTR topic, int capacity) {
  while (*command_line == u' ') ++command_line;
  if (StartsWithFilePrefix(command_line)) command_line += PrefixLength;
  lstrcpynW(topic, command_line, capacity);
  for (int end = lstrlenW(topic); end > 0 && topic[end - 1] == u' '; --end) topic[end - 1] = 0;
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  WCHAR topic[MAX_PATH];
  TopicFromCommandLine(command_line != nullptr ? command_line : u"", topic, MAX_PATH);
  if (topic[0] == 0 || topic[0] == u'#') return NoFileNamed;

  // A name without a folder is one of the device's help files.
  WCHAR path[MAX_PATH];
  if (topic[0] == u'\\') {
    lstrcpynW(path, topic, MAX_PATH);
  } else {
    wnsprintfW(path, MAX_PATH, u"%s%s", HelpFolder, topic);
  }
  SHELLEXECUTEINFO open{};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_FLAG_NO_UI;
  open.lpFile = path;
  if (ShellExecuteEx(&open)) return Shown;
  DWORD error = GetLastError();
  WCHAR note[MAX_PATH + 64];
  wnsprintfW(note, MAX_PATH + 64, u"peghelp: cannot show %s (error %d)", path,
             static_cast<int>(error));
  OutputDebugStringW(note);
  return error == static_cast<DWORD>(ERROR_NO_ASSOCIATION) ? NoBrowser : NoSuchFile;
}
