// ctlpnl: the device's control panel. Its command line names an applet; the sound settings
// answer to "sounds.cpl" (the file the installer puts in \Windows beside this program), to
// "soundsg.cpl" and to the main applet's sound page, "cplmain.cpl 9,0".
//
// Exit codes: 0 the applet ran; 1 no applet of that name.
#include "corv/entry.h"
#include "corv/text.h"
#include "device_programs/control_panel/sound_applet.h"

namespace {

// The applet's file name: the command line up to its first blank, without the blanks before.
void AppletName(LPCWSTR command_line, LPWSTR name, int capacity) {
  while (*command_line == u' ') ++command_line;
  int length = 0;
  while (command_line[length] != 0 && command_line[length] != u' ') ++length;
  lstrcpynW(name, command_line, length + 1 < capacity ? length + 1 : capacity);
}

bool IsSoundApplet(LPCWSTR command_line) {
  WCHAR name[64];
  AppletName(command_line, name, 64);
  if (lstrcmpiW(name, u"sounds.cpl") == 0 || lstrcmpiW(name, u"soundsg.cpl") == 0) return true;
  return lstrcmpiW(command_line, u"cplmain.cpl 9,0") == 0;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int) {
  if (command_line == nullptr || !IsSoundApplet(command_line)) return 1;
  RunSoundApplet(instance);
  return 0;
}
