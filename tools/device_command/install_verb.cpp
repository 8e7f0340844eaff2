// corv install: the device's installer. Makes the device folder and its device.conf,
// the standard folders, copies the built programs and the built-in sounds into the
// install folder, writes the install record and runs the manager once, as an
// installation's last step does. Running it again updates the programs
// and sounds and keeps everything else (registry, My Documents, device.conf settings).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/device.h"
#include "base/unicode.h"
#include "corv/files.h"
#include "corv/registry.h"
#include "files/device_path.h"
#include "tools/device_command/install_desktop_entry.h"
#include "tools/device_command/install_manager_run.h"
#include "tools/device_command/install_music_link.h"
#include "tools/device_command/install_service.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {
namespace fs = std::filesystem;

constexpr char16_t kInstallFolder[] = u"\\IPSM\\Program Files\\Corvane";
constexpr char16_t kInstallRecordKey[] = u"\\Security\\AppInstall\\Marlstone Corvane";

// A built program: where the build puts its host binary (below the build folder) and
// the device path the installer gives it.
struct BuiltProgram {
  const char* build_path;
  const char16_t* device_path;
};

constexpr char16_t kManagerDevicePath[] = u"\\Application Data\\Corvane\\Corvmgr.exe";

constexpr BuiltProgram kPrograms[] = {
    {"app/Corvane", u"\\IPSM\\Program Files\\Corvane\\Corvane.exe"},
    {"chime/Chime", u"\\IPSM\\Program Files\\Corvane\\Chime.exe"},
    {"manager/Corvmgr", kManagerDevicePath},
    // The device's own help viewer and control panel, the help file and the sound applet's
    // marker file.
    {"device_programs/help_viewer/peghelp", u"\\Windows\\peghelp.exe"},
    {"device_programs/control_panel/ctlpnl", u"\\Windows\\ctlpnl.exe"},
    {"device_programs/control_panel/sounds.cpl", u"\\Windows\\sounds.cpl"},
    {"app/resources/corv.htp", u"\\Windows\\corv.htp"},
};

// The build folder: corv-device lives in its tools/ folder.
fs::path build_folder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().parent_path();
}

bool write_default_config(const fs::path& path) {
  DeviceConfig defaults;
  std::string text =
      "# Properties of this Corvane device, one \"key = value\" per line. A missing or bad\n"
      "# value takes the default written here.\n"
      "screen_width = " +
      std::to_string(defaults.screen_width) + "\n" +
      "screen_height = " + std::to_string(defaults.screen_height) + "\n" +
      "# The host window: host pixels per device pixel (or auto: the largest that fits the\n" +
      "# host's screen), fullscreen (F11 toggles it), brightness from 0.1 to 1.0\n" +
      "scale = " + std::to_string(defaults.scale) + "\n" + "fullscreen = 0\n" +
      "brightness = 1.0\n" + "dpi = " + std::to_string(defaults.dots_per_inch) + "\n" +
      "# 5: soft-key menus; 4: the older menu bar with toolbar buttons\n" +
      "os_major = " + std::to_string(defaults.os_major_version) + "\n" +
      "locale = " + defaults.locale + "\n" + "# 65001 (UTF-8) or 1251 (Cyrillic)\n" +
      "code_page = " + std::to_string(defaults.code_page) + "\n" +
      "# An IANA zone such as Europe/Moscow; absent: the host's zone\n" +
      "# time_zone = Europe/Moscow\n" +
      "clock_offset_ms = " + std::to_string(defaults.clock_offset_ms) + "\n";
  char volume[16];
  std::snprintf(volume, sizeof volume, "0x%08X", defaults.volume);
  text += std::string("volume = ") + volume + "\n" + "# sound or vibrate\n" +
          "sound_profile = " + defaults.sound_profile + "\n" +
          "# Storage cards: card.NAME = HOST-FOLDER, shown as \\NAME on the device, e.g.\n" +
          "# card.Storage Card = /media/user/CARD\n" +
          "# Switches for hosts without a screen or sound, and for tests: no host window;\n" +
          "# the sound output's driver (dummy plays into nothing, disk into audio_file);\n" +
          "# off: no notification service is started, the calls only store what they get.\n" +
          "# headless = 1\n" + "# audio_driver = dummy\n" + "# audio_file = /path/to/output.raw\n" +
          "# notification_service = off\n";
  return replace_file_atomically(path, text);
}

bool make_folder(std::u16string_view device_path) {
  auto host = host_path_for(device_path);
  std::error_code error;
  if (host) fs::create_directories(*host, error);
  if (!host || !fs::is_directory(*host, error)) {
    std::fprintf(stderr, "corv install: cannot make the folder %s\n", to_utf8(device_path).c_str());
    return false;
  }
  std::printf("  folder   %s\n", to_utf8(device_path).c_str());
  return true;
}

// Copies beside the target and renames over it, so a program that is running from the
// old file keeps running and the new one appears whole.
bool install_file(const fs::path& source, std::u16string_view device_path) {
  auto target = host_path_for(device_path);
  if (!target) return false;
  fs::path temporary = *target;
  temporary += ".new." + std::to_string(::getpid());
  std::error_code error;
  fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(temporary, *target, error);
  if (error) {
    fs::remove(temporary, error);
    std::fprintf(stderr, "corv install: cannot copy %s to %s\n", source.c_str(),
                 to_utf8(device_path).c_str());
    return false;
  }
  std::printf("  file     %s\n", to_utf8(device_path).c_str());
  return true;
}

bool write_install_record() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  LONG result =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kInstallRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition);
  if (result == ERROR_SUCCESS) {
    std::u16string_view folder(kInstallFolder);
    result =
        RegSetValueExW(key, u"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(kInstallFolder),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
    if (result == ERROR_SUCCESS) RegFlushKey(key);
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "corv install: cannot write the install record (error %d)\n",
                 static_cast<int>(result));
    return false;
  }
  std::printf("  record   HKEY_LOCAL_MACHINE%s InstallDir = %s\n",
              to_utf8(kInstallRecordKey).c_str(), to_utf8(kInstallFolder).c_str());
  return true;
}

int install(const Arguments& arguments) {
  if (!arguments.empty()) return print_usage_error("install");
  bool ok = true;

  // 1. The device folder and its properties, with every default written out.
  ensure_device_folder();
  std::printf("Installing onto the device %s\n", device_folder().c_str());
  fs::path config = device_folder() / "device.conf";
  std::error_code error;
  if (!fs::exists(config, error)) {
    if (!write_default_config(config)) return print_not_written("install");
    std::printf("  config   %s (defaults)\n", config.c_str());
  }

  // 2. The standard folders.
  for (std::u16string_view folder :
       {std::u16string_view(kInstallFolder),
        std::u16string_view(u"\\IPSM\\Program Files\\Corvane\\sounds"),
        std::u16string_view(u"\\Application Data\\Corvane"), std::u16string_view(u"\\My Documents"),
        std::u16string_view(u"\\Windows")}) {
    ok = make_folder(folder) && ok;
  }
  // The user's own music, where the device has none, so the sound chooser finds it.
  ok = link_user_music() && ok;

  // 3. The programs and built-in sounds that the build has made so far.
  fs::path build = build_folder();
  for (const BuiltProgram& program : kPrograms) {
    fs::path source = build / program.build_path;
    if (fs::is_regular_file(source, error)) ok = install_file(source, program.device_path) && ok;
  }
  fs::path sounds = build / "app" / "resources" / "sounds";
  if (fs::is_directory(sounds, error)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(sounds, error)) {
      if (!entry.is_regular_file(error) || entry.path().extension() != ".wav") continue;
      std::u16string target = std::u16string(kInstallFolder) + u"\\sounds\\" +
                              to_utf16(entry.path().filename().string());
      ok = install_file(entry.path(), target) && ok;
    }
  }

  // The notification service, installed for the device with its systemd unit.
  ok = install_notification_service(build) && ok;
  ok = install_sound_codecs(build) && ok;
  // The desktop's launcher starts the clock on the default device.
  ok = install_desktop_entry(build) && ok;

  // 4. The install record and where the host binaries came from.
  ok = write_install_record() && ok;
  if (!build.empty()) {
    if (set_device_property("host_programs", build.string())) {
      std::printf("  config   host_programs = %s\n", build.c_str());
    } else {
      print_not_written("install");
      ok = false;
    }
  }

  // 5. As an installation's last step, the manager runs once, which leaves the device armed
  // and registered for time and zone changes.
  if (ok && GetFileAttributesW(kManagerDevicePath) != INVALID_FILE_ATTRIBUTES) {
    ok = run_manager_once(kManagerDevicePath);
  }
  return ok ? 0 : 1;
}

}  // namespace

CORV_VERB("install", "install", install);

}  // namespace corv::device_command
