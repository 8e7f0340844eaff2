#include "files/device_path.h"

#include <sys/stat.h>

#include <vector>

#include "base/device.h"
#include "base/unicode.h"

namespace corv {
namespace fs = std::filesystem;

namespace {

constexpr char16_t kSeparator = u'\\';

// Characters no device name may hold. The device separates only with backslashes, so a
// forward slash is one of them; it would otherwise become a host separator.
bool is_forbidden_character(char16_t c) {
  return c < 0x20 || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
         c == u'>' || c == u'|';
}

// The host folder of a storage card; a relative folder in device.conf is taken from the
// device folder.
fs::path card_folder(const std::string& host_folder) {
  fs::path folder(host_folder);
  if (folder.is_relative()) folder = device_folder() / folder;
  return folder;
}

// The host spelling of one component inside an existing host folder: the exact
// spelling when it exists, else the entry that equals it without regard to case (the
// first in byte order when several do), else nothing.
std::optional<std::string> find_entry(const fs::path& folder, const std::string& exact,
                                      std::u16string_view name) {
  std::error_code error;
  if (fs::symlink_status(folder / exact, error).type() != fs::file_type::not_found && !error) {
    return exact;
  }
  std::u16string wanted = fold_case(name);
  std::optional<std::string> best;
  for (fs::directory_iterator entries(folder, error), end; !error && entries != end;
       entries.increment(error)) {
    std::string host_name = entries->path().filename().string();
    if (fold_case(to_utf16(host_name)) != wanted) continue;
    if (!best || host_name < *best) best = host_name;
  }
  return best;
}

}  // namespace

bool is_valid_device_name(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == kSeparator || is_forbidden_character(c)) return false;
  }
  return true;
}

std::pair<std::u16string_view, std::u16string_view> split_device_path(
    std::u16string_view device_path) {
  size_t last = device_path.rfind(kSeparator);
  if (last == std::u16string_view::npos) return {std::u16string_view(), device_path};
  std::u16string_view folder = device_path.substr(0, last == 0 ? 1 : last);
  return {folder, device_path.substr(last + 1)};
}

std::optional<fs::path> host_path_for(std::u16string_view device_path, DWORD* error) {
  auto fail = [error](DWORD code) -> std::optional<fs::path> {
    if (error != nullptr) *error = code;
    return std::nullopt;
  };
  if (device_path.empty()) return fail(ERROR_PATH_NOT_FOUND);
  if (device_path.size() > static_cast<size_t>(MAX_PATH - 1)) {
    return fail(ERROR_FILENAME_EXCED_RANGE);
  }

  // 1. Split into components; empty and "." components are dropped, ".." is refused.
  std::vector<std::u16string_view> components;
  size_t start = 0;
  while (start <= device_path.size()) {
    size_t end = device_path.find(kSeparator, start);
    if (end == std::u16string_view::npos) end = device_path.size();
    std::u16string_view component = device_path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == u".") continue;
    if (!is_valid_device_name(component)) return fail(ERROR_BAD_PATHNAME);
    components.push_back(component);
  }

  // 2. A top-level folder named by a storage card is that card's host folder.
  fs::path host = device_root();
  size_t next = 0;
  const auto cards = device_config().storage_cards;
  if (!components.empty() && !cards.empty()) {
    std::u16string first = fold_case(components[0]);
    for (const auto& [name, folder] : cards) {
      if (fold_case(to_utf16(name)) == first) {
        host = card_folder(folder);
        next = 1;
        break;
      }
    }
  }

  // 3. When the path exists as spelled, every component is its own exact spelling, which
  // the lookup below would take anyway: one lstat instead of one per component.
  if (next < components.size()) {
    fs::path exact = host;
    for (size_t index = next; index < components.size(); ++index) {
      exact /= to_utf8(components[index]);
    }
    struct stat info {};
    if (::lstat(exact.c_str(), &info) == 0) {
      if (error != nullptr) *error = ERROR_SUCCESS;
      return exact;
    }
  }

  // 4. Look each component up in the folder above it while that folder exists; the
  // rest keeps the spelling given.
  bool folder_exists = true;
  for (; next < components.size(); ++next) {
    std::string exact = to_utf8(components[next]);
    if (folder_exists) {
      std::optional<std::string> found = find_entry(host, exact, components[next]);
      if (found) {
        host /= *found;
        continue;
      }
      folder_exists = false;
    }
    host /= exact;
  }
  if (error != nullptr) *error = ERROR_SUCCESS;
  return host;
}

std::optional<std::u16string> device_path_for(const fs::path& host_path) {
  fs::path normal = fs::absolute(host_path).lexically_normal();
  auto below = [&normal](const fs::path& folder) -> std::optional<fs::path> {
    fs::path relative = normal.lexically_relative(fs::absolute(folder).lexically_normal());
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative;
  };
  auto join = [](std::u16string prefix, const fs::path& relative) {
    for (const fs::path& part : relative) {
      if (part == "." || part.empty()) continue;
      prefix += kSeparator;
      prefix += to_utf16(part.string());
    }
    return prefix.empty() ? std::u16string(1, kSeparator) : prefix;
  };
  for (const auto& [name, folder] : device_config().storage_cards) {
    if (auto relative = below(card_folder(folder))) {
      return join(std::u16string(1, kSeparator) + to_utf16(name), *relative);
    }
  }
  if (auto relative = below(device_root())) return join(std::u16string(), *relative);
  return std::nullopt;
}

}  // namespace corv
