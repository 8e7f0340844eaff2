// The device: one host folder holding the registry database, device.conf, the device
// file system (root/) and the log. $CORV_DEVICE names it; the default is
// ${XDG_DATA_HOME:-~/.local/share}/corvane/device, where ~ is the account's home from the
// password database when HOME is unset (empty when there is none: the device is refused).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corv {

std::filesystem::path device_folder();
// ${XDG_DATA_HOME:-~/.local/share} (the home folder from the password database when HOME
// is unset; empty when there is none), and the device in it that CORV_DEVICE does not name.
std::filesystem::path user_data_folder();
std::filesystem::path default_device_folder();
std::filesystem::path device_root();        // root/: the device file system
std::filesystem::path registry_database();  // registry.db
std::filesystem::path device_run_folder();  // run/: sockets and pid files, mode 0700
// Creates the folder and its root/ and run/ when missing.
void ensure_device_folder();
// From now on this process never makes the device folder itself: ensure_device_folder
// only adds root/ and run/ to a folder that is there. For the notification service and
// the device's programs, which must end with their device rather than bring a removed one
// back.
void never_create_device_folder();

// The device's own properties, read from device.conf ("key = value" lines, '#' comments).
// Every property has its default beside it; a bad value is logged once and the default
// used. The file is re-read when it changes, so a setting made by another process (the
// clock offset, say) is seen at the next call.
struct DeviceConfig {
  int screen_width = 240;
  int screen_height = 320;
  // Host pixels per device pixel in a window; scale = auto: the largest whole factor that
  // fits the host's screen.
  int scale = 2;
  bool scale_auto = false;
  // fullscreen = 1: the host window starts fullscreen (F11 toggles it).
  bool fullscreen = false;
  // brightness = 0.1 ... 1.0: the screen's pixels dimmed by this much when presented.
  double brightness = 1.0;
  int dots_per_inch = 96;
  int os_major_version = 5;
  std::string locale = "ru-RU";
  unsigned code_page = 65001;
  std::string time_zone;  // empty: the host's zone
  int64_t clock_offset_ms = 0;
  // "YYYY-MM-DDTHH:MM:SS[.mmm]" in device local time: the clock pinned at that instant
  // (tests, screenshots); empty: the clock runs.
  std::string clock_frozen;
  uint32_t volume = 0xFFFFFFFFu;
  std::string sound_profile = "sound";
  // How often the device was switched off and on (corv power cycle).
  uint64_t power_cycles = 0;
  // The power state last asked for (SetSystemPowerState): "on", "off", "suspend", ...
  std::string power_state;
  // Storage cards: name below the device root and the host folder it shows.
  std::vector<std::pair<std::string, std::string>> storage_cards;
  // Host folder the installer put the built programs' host binaries in.
  std::string host_programs;
  // Where message boxes show: "auto" (drawn when the host has a display), "screen"
  // (always drawn, even headless: tests answer them with `corv key`) or "log" (never
  // drawn: logged and answered at once).
  std::string message_boxes = "auto";
  // "off": no notification service is started for this device; the client calls only
  // store what they are given (tests that look at the tables alone). "on" otherwise.
  bool notification_service = true;
  // Switches of the device, for tests and screenshots, never of one process: every program
  // of the device reads them here, whoever started it.
  // headless = 1: no host window even where there is a display.
  bool headless = false;
  // audio_driver: the sound output's SDL driver ("dummy" plays into nothing, "disk" into
  // audio_file); empty: SDL's own choice.
  std::string audio_driver;
  std::string audio_file;
};

// A snapshot of device.conf as it is now.
DeviceConfig device_config();
// A number that changes whenever device.conf is read again after a change, at the same
// cost as device_config() when nothing changed but without copying the snapshot: what
// the clock checks at every reading.
uint64_t device_config_version();

// Pixels at 96 dots per inch (the platform's metrics are given so) at the device's dots
// per inch, or at the dots per inch given.
int scaled(int pixels_at_96_dpi);
int scaled(int pixels_at_96_dpi, int dots_per_inch);
// Sets one property in device.conf, keeping every other line; atomic for readers and
// serialised between writers. False when device.conf could not be written (a full disk, a
// read-only folder): the old file stays whole, the log says "device.write.failed" and errno
// holds the cause.
bool set_device_property(const std::string& key, const std::string& value);

}  // namespace corv
