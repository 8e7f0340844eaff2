// FindFirstFileW, FindNextFileW, FindClose: listing a device folder. The last component
// of the pattern may hold * and ?, which match without regard to case; every entry is
// reported with its host spelling. Entries come in byte order of their host names, so
// a listing is the same every time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/device.h"
#include "base/unicode.h"
#include "files/device_path.h"
#include "files/file_info.h"
#include "files/find_object.h"
#include "files/handle_table.h"

namespace corv {
namespace {

// Matches a name against a pattern of * (any run) and ? (one character); both are
// already case-folded.
bool matches_wildcards(std::u16string_view name, std::u16string_view pattern) {
  size_t n = 0, p = 0;
  size_t star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// As on the platform, a pattern ending in ".*" also takes names without an extension,
// so "*.*" lists everything.
bool matches_pattern(std::u16string_view folded_name, std::u16string_view folded_pattern) {
  if (matches_wildcards(folded_name, folded_pattern)) return true;
  if (folded_pattern.size() >= 2 && folded_pattern.substr(folded_pattern.size() - 2) == u".*") {
    return matches_wildcards(folded_name, folded_pattern.substr(0, folded_pattern.size() - 2));
  }
  return false;
}

bool is_valid_pattern(std::u16string_view pattern) {
  std::u16string named(pattern);
  std::replace(named.begin(), named.end(), u'*', u'x');
  std::replace(named.begin(), named.end(), u'?', u'x');
  return is_valid_device_name(named);
}

void fill_find_data(const FoundEntry& entry, WIN32_FIND_DATAW* found) {
  std::memset(found, 0, sizeof(*found));
  found->dwFileAttributes = file_attributes(entry.host_name, entry.info) | entry.extra_attributes;
  found->ftCreationTime = file_time_from(entry.info.st_mtim);
  found->ftLastAccessTime = file_time_from(entry.info.st_atim);
  found->ftLastWriteTime = file_time_from(entry.info.st_mtim);
  if (S_ISREG(entry.info.st_mode)) {
    auto size = static_cast<uint64_t>(entry.info.st_size);
    found->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    found->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  found->dwOID = object_digest(entry.info);
  std::u16string name = to_utf16(entry.host_name);
  size_t length = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
  std::copy_n(name.begin(), length, found->cFileName);
  found->cFileName[length] = 0;
}

// "*" and "*.*" take every name, so their listings need not look at the names.
bool matches_everything(std::u16string_view folded_pattern) {
  return folded_pattern == u"*" || folded_pattern == u"*.*";
}

// Every entry of an open host folder whose name matches the folded pattern; closes the
// listing. Links are followed; a link that leads nowhere is left out, as nothing could
// open it.
std::vector<FoundEntry> list_matches(DIR* listing, std::u16string_view folded_pattern) {
  std::vector<FoundEntry> entries;
  int folder_descriptor = ::dirfd(listing);
  bool every_name = matches_everything(folded_pattern);
  while (dirent* item = ::readdir(listing)) {
    std::string_view name(item->d_name);
    if (name == "." || name == "..") continue;
    if (!every_name && !matches_pattern(fold_case(to_utf16(name)), folded_pattern)) continue;
    FoundEntry entry{std::string(name), {}};
    if (::fstatat(folder_descriptor, item->d_name, &entry.info, 0) != 0) continue;
    entries.push_back(std::move(entry));
  }
  ::closedir(listing);
  return entries;
}

// Storage cards show as folders in the root, as on the platform.
void add_storage_cards(std::vector<FoundEntry>& entries, std::u16string_view folded_pattern) {
  for (const auto& [name, folder] : device_config().storage_cards) {
    std::u16string folded = fold_case(to_utf16(name));
    if (!matches_pattern(folded, folded_pattern)) continue;
    bool shown = std::any_of(entries.begin(), entries.end(), [&](const FoundEntry& entry) {
      return fold_case(to_utf16(entry.host_name)) == folded;
    });
    if (shown) continue;
    auto host = host_path_for(std::u16string(1, u'\\') + to_utf16(name));
    FoundEntry entry{name, {}, FILE_ATTRIBUTE_TEMPORARY};
    if (host && ::stat(host->c_str(), &entry.info) == 0 && S_ISDIR(entry.info.st_mode)) {
      entries.push_back(std::move(entry));
    }
  }
}

HANDLE fail_find(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE start_find(std::vector<FoundEntry> entries, WIN32_FIND_DATAW* found, DWORD empty_error) {
  if (entries.empty()) return fail_find(empty_error);
  auto find = std::make_shared<FindObject>();
  find->entries = std::move(entries);
  fill_find_data(find->entries[0], found);
  find->next = 1;
  return register_handle(std::move(find));
}

BOOL continue_find(HANDLE handle, WIN32_FIND_DATAW* found) {
  auto find = find_handle_as<FindObject>(handle);
  if (find == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(find->mutex);
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  fill_find_data(find->entries[find->next++], found);
  return TRUE;
}

}  // namespace corv

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) {
  using namespace corv;
  if (pattern == nullptr || found == nullptr) return fail_find(ERROR_INVALID_PARAMETER);
  std::u16string_view path(pattern, text_length(pattern));
  if (path.size() > static_cast<size_t>(MAX_PATH - 1)) {
    return fail_find(ERROR_FILENAME_EXCED_RANGE);
  }
  auto [folder_path, name_pattern] = split_device_path(path);
  if (name_pattern.empty()) return fail_find(ERROR_FILE_NOT_FOUND);
  if (!is_valid_pattern(name_pattern)) return fail_find(ERROR_BAD_PATHNAME);

  DWORD error = ERROR_SUCCESS;
  auto folder = host_path_for(folder_path.empty() ? u"\\" : folder_path, &error);
  if (!folder) return fail_find(error);

  std::vector<FoundEntry> entries;
  if (name_pattern.find_first_of(u"*?") == std::u16string_view::npos) {
    std::error_code status;
    if (!std::filesystem::is_directory(*folder, status)) return fail_find(ERROR_PATH_NOT_FOUND);
    // A plain name finds the one entry the path names, the exact spelling first.
    auto host = host_path_for(path);
    FoundEntry entry{host ? host->filename().string() : std::string(), {}};
    if (host && ::stat(host->c_str(), &entry.info) == 0) entries.push_back(entry);
  } else {
    // Opening the folder tells whether it is one; a folder that cannot be read lists
    // nothing.
    DIR* listing = ::opendir(folder->c_str());
    if (listing == nullptr) {
      std::error_code status;
      if (!std::filesystem::is_directory(*folder, status)) return fail_find(ERROR_PATH_NOT_FOUND);
    }
    // "*.*" and "*" fold to themselves.
    std::u16string folded_pattern =
        matches_everything(name_pattern) ? std::u16string(name_pattern) : fold_case(name_pattern);
    if (listing != nullptr) entries = list_matches(listing, folded_pattern);
    if (*folder == device_root()) add_storage_cards(entries, folded_pattern);
    std::sort(entries.begin(), entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.host_name < b.host_name; });
  }
  return start_find(std::move(entries), found, ERROR_FILE_NOT_FOUND);
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* found) {
  return corv::continue_find(handle, found);
}

BOOL FindClose(HANDLE handle) {
  using namespace corv;
  if (find_handle_as<FindObject>(handle) == nullptr || !release_handle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
