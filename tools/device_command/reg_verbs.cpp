// corv reg dump|get|set: the device registry as a user reads and edits it. KEY is a path
// below HKEY_LOCAL_MACHINE ("Software\Marlstone\Corvane\Alarms\0"). The dump prints each
// key's full path, and a KEY may start with "HKEY_LOCAL_MACHINE\" (or "HKLM\") too, so a
// path from a dump can be pasted back; another root's name is refused. Texts are UTF-8
// here and UTF-16 in the registry.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/database_repair.h"
#include "base/device.h"
#include "base/unicode.h"
#include "corv/registry.h"
#include "registry/registry_store.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

constexpr const char* kRegUsage =
    "reg dump [KEY] | reg get KEY VALUE | reg set KEY VALUE dword|sz DATA";
constexpr const char* kDumpUsage = "reg dump [KEY]";
constexpr const char* kGetUsage = "reg get KEY VALUE";
constexpr const char* kSetUsage = "reg set KEY VALUE dword|sz DATA";
constexpr const char* kRootName = "HKEY_LOCAL_MACHINE";

// Whether KEY starts with the name of another root (HKEY_CURRENT_USER\..., HKCU\...), which
// would otherwise become a key of that name below HKEY_LOCAL_MACHINE, one no program reads.
bool names_another_root(const std::string& argument) {
  std::string first = fold_case_utf8(argument.substr(0, argument.find('\\')));
  if (first == fold_case_utf8(kRootName)) return false;
  return first.rfind("hkey_", 0) == 0 || first == "hkcu" || first == "hkcr" || first == "hku" ||
         first == "hkcc";
}

// Reads KEY into its path below HKEY_LOCAL_MACHINE, without a "HKEY_LOCAL_MACHINE" (or
// "HKLM") prefix if given; refuses another root's name. Returns 0, or the exit code.
int key_path(const std::string& argument, const char* usage, std::u16string* path) {
  if (names_another_root(argument)) {
    std::fprintf(stderr,
                 "corv: '%s' names a registry root; KEY is a path below %s, with or without "
                 "that prefix (Software\\Marlstone\\Corvane\\Alarms\\0)\n",
                 argument.c_str(), kRootName);
    return print_usage_error(usage);
  }
  std::string folded = fold_case_utf8(argument);
  for (std::string root : {fold_case_utf8(kRootName), std::string("hklm")}) {
    if (folded == root) {
      path->clear();
      return 0;
    }
    if (folded.rfind(root + "\\", 0) == 0) {
      *path = to_utf16(argument.substr(root.size() + 1));
      return 0;
    }
  }
  *path = to_utf16(argument);
  return 0;
}

std::string display_path(const std::u16string& path) {
  std::string text = kRootName;
  if (!path.empty()) text += "\\" + to_utf8(path);
  return text;
}

// Opens KEY, or says why not: returns 0, or the exit code.
int open_key(const std::u16string& path, const char* usage, HKEY* key) {
  LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, key);
  if (result == ERROR_SUCCESS) return 0;
  if (result == ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "corv: no key %s\n", display_path(path).c_str());
    return 1;
  }
  if (result == ERROR_INVALID_PARAMETER) {
    std::fprintf(stderr, "corv: '%s' is not a key path (a part between backslashes is empty)\n",
                 to_utf8(path).c_str());
    return print_usage_error(usage);
  }
  std::fprintf(stderr, "corv: cannot open %s (registry error %d)\n", display_path(path).c_str(),
               static_cast<int>(result));
  return 1;
}

// The text of a REG_SZ-like value: the characters up to the first terminator.
// *terminated is false when the value holds no terminator at all.
std::u16string value_text(const std::vector<BYTE>& data, bool* terminated) {
  std::u16string text;
  *terminated = false;
  for (size_t at = 0; at + 1 < data.size(); at += 2) {
    auto unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (unit == 0) {
      *terminated = true;
      break;
    }
    text += unit;
  }
  return text;
}

// The strings of a REG_MULTI_SZ value, which ends with an empty string.
std::vector<std::u16string> value_texts(const std::vector<BYTE>& data) {
  std::vector<std::u16string> texts(1);
  for (size_t at = 0; at + 1 < data.size(); at += 2) {
    auto unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (unit != 0) {
      texts.back() += unit;
    } else if (texts.back().empty()) {
      break;
    } else {
      texts.emplace_back();
    }
  }
  if (texts.back().empty()) texts.pop_back();
  return texts;
}

std::string hex_bytes(const std::vector<BYTE>& data) {
  std::string text;
  char pair[4];
  for (size_t at = 0; at < data.size(); ++at) {
    std::snprintf(pair, sizeof pair, at == 0 ? "%02x" : ",%02x", data[at]);
    text += pair;
  }
  return text;
}

// Control characters in a dumped text are escaped so that every value stays on its line.
std::string quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char c : to_utf8(text)) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool is_dword(DWORD type, const std::vector<BYTE>& data) {
  return type == REG_DWORD && data.size() == sizeof(DWORD);
}

bool is_text(DWORD type, const std::vector<BYTE>& data) {
  return (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && data.size() % 2 == 0;
}

DWORD dword_of(const std::vector<BYTE>& data) {
  return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
         static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
}

// One value as the dump shows it after "Name = ". A value whose size does not fit its type
// is shown as hex with its type number.
std::string dumped_value(DWORD type, const std::vector<BYTE>& data) {
  char text[64];
  if (is_dword(type, data)) {
    DWORD number = dword_of(data);
    std::snprintf(text, sizeof text, "dword:0x%08x (%u)", number, number);
    return text;
  }
  if (is_text(type, data) && type == REG_MULTI_SZ) {
    std::string out = "multi_sz:";
    std::vector<std::u16string> texts = value_texts(data);
    for (size_t index = 0; index < texts.size(); ++index) {
      out += (index == 0 ? "" : ",") + device_command::quoted(texts[index]);
    }
    return out;
  }
  if (is_text(type, data)) {
    bool terminated = false;
    std::u16string value = value_text(data, &terminated);
    std::string out = (type == REG_SZ ? "sz:" : "expand_sz:") + device_command::quoted(value);
    if (!terminated) out += " (no terminator)";
    return out;
  }
  if (type == REG_BINARY) return "hex:" + hex_bytes(data);
  std::snprintf(text, sizeof text, "hex(%u):", type);
  return text + hex_bytes(data);
}

std::string dumped_name(const std::u16string& name) {
  return name.empty() ? std::string("@") : to_utf8(name);
}

// Prints the key and everything below it. A key that only leads to deeper keys (no values
// of its own) is not printed by itself: the deeper paths show it.
int dump_key(registry::KeyId key, const std::string& path, bool* first) {
  std::vector<registry::Value> values;
  std::vector<registry::Subkey> subkeys;
  LONG result = registry::list_values(key, &values);
  if (result == ERROR_SUCCESS) result = registry::list_subkeys(key, &subkeys);
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "corv: cannot read %s (registry error %d)\n", path.c_str(),
                 static_cast<int>(result));
    return 1;
  }
  if (*first || !values.empty() || subkeys.empty()) {
    std::printf("%s[%s]\n", *first ? "" : "\n", path.c_str());
    *first = false;
  }
  for (const registry::Value& value : values) {
    std::printf("%s = %s\n", dumped_name(value.name).c_str(),
                dumped_value(value.type, value.data).c_str());
  }
  for (const registry::Subkey& subkey : subkeys) {
    if (int code = dump_key(subkey.id, path + "\\" + to_utf8(subkey.name), first)) return code;
  }
  return 0;
}

int dump(const Arguments& arguments) {
  if (arguments.size() > 1) return print_usage_error(kDumpUsage);
  std::u16string path;
  if (!arguments.empty()) {
    if (int code = key_path(arguments[0], kDumpUsage, &path)) return code;
  }
  HKEY key = nullptr;
  int opened = open_key(path, kDumpUsage, &key);
  // Opening the registry repairs a damaged one; the dump says so as long as the damaged file
  // is kept.
  if (std::string notice = sqlite::database_repair_notice(device_folder()); !notice.empty()) {
    std::fprintf(stderr, "corv reg dump: %s", notice.c_str());
  }
  if (opened != 0) return opened;
  registry::KeyId id = 0;
  int code = 1;
  if (registry::key_of_handle(key, &id) == ERROR_SUCCESS) {
    bool first = true;
    code = dump_key(id, display_path(path), &first);
  }
  RegCloseKey(key);
  return code;
}

int get(const Arguments& arguments) {
  if (arguments.size() != 2) return print_usage_error(kGetUsage);
  std::u16string path;
  if (int code = key_path(arguments[0], kGetUsage, &path)) return code;
  std::u16string name = to_utf16(arguments[1]);
  HKEY key = nullptr;
  if (int code = open_key(path, kGetUsage, &key)) return code;
  // Ask for the size first, then read the value at that size; once more if a running
  // program made it longer in between.
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::vector<BYTE> data;
  LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
    data.resize(size);
    result = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (result == ERROR_SUCCESS) {
      data.resize(size);
      break;
    }
  }
  RegCloseKey(key);
  if (result == ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "corv: no value '%s' in %s\n", arguments[1].c_str(),
                 display_path(path).c_str());
    return 1;
  }
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "corv: cannot read '%s' in %s (registry error %d)\n", arguments[1].c_str(),
                 display_path(path).c_str(), static_cast<int>(result));
    return 1;
  }
  if (is_dword(type, data)) {
    std::printf("%u\n", dword_of(data));
  } else if (is_text(type, data) && type == REG_MULTI_SZ) {
    for (const std::u16string& text : value_texts(data)) std::printf("%s\n", to_utf8(text).c_str());
  } else if (is_text(type, data)) {
    bool terminated = false;
    std::printf("%s\n", to_utf8(value_text(data, &terminated)).c_str());
  } else {
    std::printf("%s\n", hex_bytes(data).c_str());
  }
  return 0;
}

// A dword given in decimal or as 0x hex; false when it is neither or does not fit.
bool parse_dword(const std::string& text, DWORD* number) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex && (text[2] == '-' || text[2] == '+' || text[2] == ' ')) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || end == nullptr || *end != 0 || parsed > 0xFFFFFFFFull) return false;
  *number = static_cast<DWORD>(parsed);
  return true;
}

int set(const Arguments& arguments) {
  if (arguments.size() != 4) return print_usage_error(kSetUsage);
  std::u16string path;
  if (int code = key_path(arguments[0], kSetUsage, &path)) return code;
  std::u16string name = to_utf16(arguments[1]);
  const std::string& type = arguments[2];
  const std::string& text = arguments[3];
  std::vector<BYTE> data;
  DWORD value_type = REG_NONE;
  if (type == "dword") {
    DWORD number = 0;
    if (!parse_dword(text, &number)) {
      std::fprintf(stderr, "corv: '%s' is not a dword (decimal, or hex as 0x...)\n", text.c_str());
      return print_usage_error(kSetUsage);
    }
    value_type = REG_DWORD;
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<BYTE>(number >> shift));
  } else if (type == "sz") {
    // UTF-16LE with its terminator, as the programs store texts.
    value_type = REG_SZ;
    for (char16_t unit : to_utf16(text)) {
      data.push_back(static_cast<BYTE>(unit & 0xFF));
      data.push_back(static_cast<BYTE>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
  } else {
    std::fprintf(stderr, "corv: unknown value type '%s' (dword or sz)\n", type.c_str());
    return print_usage_error(kSetUsage);
  }

  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (result == ERROR_INVALID_PARAMETER) {
    std::fprintf(stderr, "corv: '%s' is not a key path (a part between backslashes is empty)\n",
                 arguments[0].c_str());
    return print_usage_error(kSetUsage);
  }
  if (result == ERROR_SUCCESS) {
    result = RegSetValueExW(key, name.c_str(), 0, value_type, data.data(),
                            static_cast<DWORD>(data.size()));
    // The write is committed already; the flush only adds that it survives a power loss.
    if (result == ERROR_SUCCESS) RegFlushKey(key);
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "corv: cannot write '%s' in %s (registry error %d)\n",
                 arguments[1].c_str(), display_path(path).c_str(), static_cast<int>(result));
    return 1;
  }
  return 0;
}

int reg(const Arguments& arguments) {
  if (arguments.empty()) return print_usage_error(kRegUsage);
  Arguments rest(arguments.begin() + 1, arguments.end());
  if (arguments[0] == "dump") return dump(rest);
  if (arguments[0] == "get") return get(rest);
  if (arguments[0] == "set") return set(rest);
  return print_usage_error(kRegUsage);
}

}  // namespace

CORV_VERB("reg", kRegUsage, reg);

}  // namespace corv::device_command
