#include "base/device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "base/atomic_file.h"
#include "base/device_config_limits.h"
#include "base/device_log.h"
#include "base/device_trust.h"
#include "base/file_watch.h"

namespace corv {
namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. An empty result means no folder could be
// determined, and default_device_folder() passes that on instead of building a relative path from
// it.
fs::path user_data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != 0) return xdg;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    return fs::path(home) / ".local" / "share";
  }
  // Never a shared folder such as /tmp, where another user could plant a device.
  if (fs::path home = account_home(); !home.empty()) return home / ".local" / "share";
  return {};
}

fs::path default_device_folder() {
  fs::path data = user_data_folder();
  if (data.empty()) return {};  // refused: see device_folder_refusal()
  return data / "corvane" / "device";
}

// CORV_DEVICE names the device folder itself, with nothing appended to it, whereas the default
// adds its own subfolders to the user's data folder.
fs::path device_folder() {
  if (const char* named = std::getenv("CORV_DEVICE"); named != nullptr && *named != 0) {
    return fs::path(named);
  }
  return default_device_folder();
}

fs::path device_root() { return device_folder() / "root"; }
fs::path registry_database() { return device_folder() / "registry.db"; }
fs::path device_run_folder() { return device_folder() / "run"; }

namespace {
// Goes from true to false and is not set back, so once never_create_device_folder() has run, the
// rest of the process cannot bring a deleted device folder back.
std::atomic<bool> may_create_device_folder{true};
}  // namespace

void never_create_device_folder() { may_create_device_folder = false; }

void ensure_device_folder() {
  fs::path folder = device_folder();
  // With an empty folder the paths below would become plain "run" and "root" and be created in the
  // working directory.
  if (folder.empty()) return;
  std::error_code error;
  // Just the parents are made here, with ordinary permissions; the device folder itself is left to
  // make_private_folder(). The error code keeps the filesystem calls from throwing, and a failure
  // shows later, when something inside the folder is opened.
  if (may_create_device_folder) {
    fs::create_directories(folder.parent_path(), error);
  } else if (!fs::is_directory(folder, error)) {
    // A device folder that has gone is not made again (the service is ending itself).
    return;
  }
  // The folder, and run/ with its sockets, are the user's alone.
  make_private_folder(folder);
  make_private_folder(device_run_folder());
  ::mkdir(device_root().c_str(), 0700);
}

namespace {

// Stripping '\r' lets a file with Windows line endings parse, since getline() leaves it at the end
// of each line.
std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The dimmest screen the brightness property allows.
constexpr double MinBrightness = 0.1;

// Bad values found while parsing, as key and value.
using BadValues = std::vector<std::pair<std::string, std::string>>;

// A missing key or a bad value leaves field at the default it had in DeviceConfig. The range
// checked is that of the field's own type, so a number too large for it is bad, not wrapped.
template <typename Number>
void read_number(const std::map<std::string, std::string>& values, const char* key, Number& field,
                 BadValues& bad) {
  auto found = values.find(key);
  if (found == values.end()) return;
  const std::string& text = found->second;
  Number parsed{};
  int base = 10;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // "0x60" reads as 96. A bare "0x" is too short for this branch, is read as decimal, stops at the
  // 'x' and so counts as bad.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  auto [stop, error] = std::from_chars(begin, end, parsed, base);
  // The number must use up the whole text: "96dpi" parses as 96 but stops early and is rejected.
  // An empty value fails too.
  if (error != std::errc() || stop != end) {
    bad.emplace_back(key, text);
    return;
  }
  field = parsed;
}

// Lines are first gathered into a map and then picked out by key, so the order of keys in the file
// does not matter and the last of several equal keys wins. Unknown keys and lines without '=' are
// passed over without entering bad.
DeviceConfig parse_config(std::istream& in, BadValues& bad) {
  std::map<std::string, std::string> values;
  DeviceConfig config;
  std::string line;
  while (std::getline(in, line)) {
    std::string content = trim(line);
    if (content.empty() || content[0] == '#') continue;
    // Splits at the first '=', so a value may itself contain that sign.
    size_t equals = content.find('=');
    if (equals == std::string::npos) continue;
    std::string key = trim(content.substr(0, equals));
    std::string value = trim(content.substr(equals + 1));
    // Card lines skip the map: they keep the file's order, and repeated names stay as separate
    // entries. The text after "card." becomes the name.
    if (key.rfind("card.", 0) == 0) {
      config.storage_cards.emplace_back(key.substr(5), value);
    } else {
      values[key] = value;
    }
  }
  read_number(values, "screen_width", config.screen_width, bad);
  read_number(values, "screen_height", config.screen_height, bad);
  // "auto" is tested before the numeric read, which would list it as a bad value. config.scale
  // keeps its default in that case.
  if (auto found = values.find("scale"); found != values.end() && found->second == "auto") {
    config.scale_auto = true;
  } else {
    read_number(values, "scale", config.scale, bad);
  }
  read_number(values, "dpi", config.dots_per_inch, bad);
  read_number(values, "os_major", config.os_major_version, bad);
  read_number(values, "code_page", config.code_page, bad);
  read_number(values, "clock_offset_ms", config.clock_offset_ms, bad);
  read_number(values, "volume", config.volume, bad);
  read_number(values, "power_cycles", config.power_cycles, bad);
  if (auto found = values.find("locale"); found != values.end()) config.locale = found->second;
  if (auto found = values.find("time_zone"); found != values.end()) {
    config.time_zone = found->second;
  }
  if (auto found = values.find("clock_frozen"); found != values.end()) {
    config.clock_frozen = found->second;
  }
  if (auto found = values.find("sound_profile"); found != values.end()) {
    config.sound_profile = found->second;
  }
  if (auto found = values.find("power_state"); found != values.end()) {
    config.power_state = found->second;
  }
  if (auto found = values.find("host_programs"); found != values.end()) {
    config.host_programs = found->second;
  }
  if (auto found = values.find("message_boxes"); found != values.end()) {
    if (found->second == "auto" || found->second == "screen" || found->second == "log") {
      config.message_boxes = found->second;
    } else {
      bad.emplace_back("message_boxes", found->second);
    }
  }
  if (auto found = values.find("notification_service"); found != values.end()) {
    if (found->second == "on" || found->second == "off") {
      config.notification_service = found->second == "on";
    } else {
      bad.emplace_back("notification_service", found->second);
    }
  }
  if (auto found = values.find("headless"); found != values.end()) {
    if (found->second == "0" || found->second == "1") {
      config.headless = found->second == "1";
    } else {
      bad.emplace_back("headless", found->second);
    }
  }
  if (auto found = values.find("fullscreen"); found != values.end()) {
    if (found->second == "0" || found->second == "1") {
      config.fullscreen = found->second == "1";
    } else {
      bad.emplace_back("fullscreen", found->second);
    }
  }
  if (auto found = values.find("brightness"); found != values.end()) {
    double brightness = 0;
    auto [stop, error] = std::from_chars(found->second.data(),
                                         found->second.data() + found->second.size(), brightness);
    // Values outside 0.1 to 1.0 are rejected, not clamped: 0.05 goes to bad and the default
    // brightness stays. A "nan", which from_chars accepts, fails both comparisons and is rejected
    // as well.
    if (error == std::errc() && stop == found->second.data() + found->second.size() &&
        brightness >= MinBrightness && brightness <= 1.0) {
      config.brightness = brightness;
    } else {
      bad.emplace_back("brightness", found->second);
    }
  }
  if (auto found = values.find("audio_driver"); found != values.end()) {
    config.audio_driver = found->second;
  }
  if (auto found = values.find("audio_file"); found != values.end()) {
    config.audio_file = found->second;
  }
  if (config.scale <= 0) config.scale = 1;
  apply_config_limits(config, bad);
  return config;
}

struct ConfigCache {
  std::mutex mutex;
  std::string path;
  WatchedFile watch = 0;  // the path's token, for asking inotify without path work
  timespec modified{};
  off_t size = -1;
  ino_t inode = 0;
  bool loaded = false;
  uint64_t version = 0;  // counts the snapshots read
  DeviceConfig config;
  // The variables that name the device folder, as they were when `path` was made.
  std::string named_device, data_home, home;
};

ConfigCache& cache() {
  // Never destroyed: the sound engine's thread and log lines read the settings while the
  // program exits.
  static ConfigCache& instance = *new ConfigCache;
  return instance;
}

fs::path config_path() { return device_folder() / "device.conf"; }

// Whether `kept` still holds the variable's value (unset counts as empty).
bool same_variable(const std::string& kept, const char* name) {
  const char* value = std::getenv(name);
  return kept == (value != nullptr ? value : "");
}

void keep_variable(std::string& kept, const char* name) {
  const char* value = std::getenv(name);
  kept = value != nullptr ? value : "";
}

// device.conf's path, made again only when a variable that names the device changed
// (tests move between devices): the clock asks for it at every reading. The caller holds
// the cache's lock.
void refresh_path(ConfigCache& state) {
  if (state.loaded && same_variable(state.named_device, "CORV_DEVICE") &&
      same_variable(state.data_home, "XDG_DATA_HOME") && same_variable(state.home, "HOME")) {
    return;
  }
  keep_variable(state.named_device, "CORV_DEVICE");
  keep_variable(state.data_home, "XDG_DATA_HOME");
  keep_variable(state.home, "HOME");
  std::string path = config_path().string();
  if (path != state.path) state.loaded = false;
  state.path = path;
  state.watch = watched_file(path);
}

// Gives an empty text when the file cannot be opened, which includes the path being a link. The
// caller then parses no lines and ends up with the defaults.
std::string read_without_following(const std::string& path) {
  int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t length;
  while ((length = ::read(file, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(length));
  }
  ::close(file);
  return text;
}

// Brings the snapshot up to date; the caller holds the cache's lock.
void refresh_config(ConfigCache& state, BadValues& bad) {
  refresh_path(state);
  // Unchanged since it was read: answered by inotify, without touching the file.
  if (state.loaded && !file_may_have_changed(state.watch)) return;
  const std::string& path = state.path;
  struct stat info {};
  bool exists = ::stat(path.c_str(), &info) == 0;
  if (state.loaded) {
    bool unchanged = exists ? (info.st_mtim.tv_sec == state.modified.tv_sec &&
                               info.st_mtim.tv_nsec == state.modified.tv_nsec &&
                               info.st_size == state.size && info.st_ino == state.inode)
                            : state.size == -1;
    if (unchanged) return;
  }
  if (exists) {
    // Read without following a link: device.conf names the programs' host folder.
    std::istringstream in(read_without_following(path));
    state.config = parse_config(in, bad);
    state.modified = info.st_mtim;
    state.size = info.st_size;
    state.inode = info.st_ino;
  } else {
    state.config = DeviceConfig{};
    state.size = -1;
  }
  state.loaded = true;
  state.version++;
}

// Bad values are logged once the cache lock is released, because writing a log line
// reads the clock, which reads device.conf again (that second reading finds the new
// snapshot and logs nothing).
void log_bad_values(const BadValues& bad) {
  for (const auto& [key, value] : bad) {
    LogLine("device.conf.bad").add("key", key).add("value", value).write();
  }
}

}  // namespace

int scaled(int pixels_at_96_dpi) { return scaled(pixels_at_96_dpi, device_config().dots_per_inch); }

// Multiplies before dividing, because 5 / 96 alone would be 0. The result is cut toward zero: 5
// pixels at 120 dpi give 600 / 96 = 6.
int scaled(int pixels_at_96_dpi, int dots_per_inch) {
  return pixels_at_96_dpi * dots_per_inch / 96;
}

namespace {

// What `read` takes from the cache once it is fresh, under its lock; bad values found on
// the way are logged after the lock is let go.
template <typename Read>
auto read_fresh_config(Read read) {
  BadValues bad;
  decltype(read(cache())) result{};
  {
    ConfigCache& state = cache();
    std::lock_guard lock(state.mutex);
    refresh_config(state, bad);
    result = read(state);
  }
  log_bad_values(bad);
  return result;
}

}  // namespace

DeviceConfig device_config() {
  return read_fresh_config([](const ConfigCache& state) { return state.config; });
}

uint64_t device_config_version() {
  return read_fresh_config([](const ConfigCache& state) { return state.version; });
}

bool set_device_property(const std::string& key, const std::string& value) {
  ensure_device_folder();
  fs::path path = config_path();
  fs::path lock_path = device_run_folder() / "device.conf.lock";
  int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock >= 0) ::flock(lock, LOCK_EX);

  int cause = 0;
  std::vector<std::string> lines;
  std::string before;  // the file as it was, line by line
  bool replaced = false;
  bool readable = true;
  {
    std::ifstream in(path);
    // A file that is there but cannot be read must not be replaced by its one new line.
    if (!in && ::access(path.c_str(), F_OK) == 0) {
      readable = false;
      cause = errno;
    }
    std::string line;
    while (readable && std::getline(in, line)) {
      before += line + '\n';
      std::string content = trim(line);
      size_t equals = content.find('=');
      if (!content.empty() && content[0] != '#' && equals != std::string::npos &&
          trim(content.substr(0, equals)) == key) {
        if (!replaced) lines.push_back(key + " = " + value);
        replaced = true;
        continue;
      }
      lines.push_back(line);
    }
    if (readable && in.bad()) {
      readable = false;
      cause = EIO;
    }
  }
  if (!replaced) lines.push_back(key + " = " + value);

  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  // A value it holds already is not written again: a ring that sets the volume it has
  // waits for no disk.
  bool written = readable && (text == before || replace_file_atomically(path, text));
  if (!written && readable) cause = errno;
  if (lock >= 0) ::close(lock);
  if (!written) {
    LogLine("device.write.failed")
        .add("path", path.string())
        .add("key", key)
        .add("error", std::strerror(cause))
        .write();
    errno = cause;
  }
  return written;
}

}  // namespace corv
