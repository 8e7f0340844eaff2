// The Reg* calls: argument rules, key paths and handles, on top of the registry's store.
#include "corv/registry.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/device.h"
#include "base/unicode.h"
#include "registry/registry_store.h"

namespace corv::registry {
namespace {

// Open keys by handle value. Handle values are numbers handed out once and never reused, so
// a handle used after RegCloseKey, or one that was never opened, is simply not found.
class HandleTable {
 public:
  HKEY add(KeyId key) {
    std::lock_guard lock(mutex_);
    uintptr_t value = next_;
    next_ += kHandleStep;
    // Stay clear of the predefined roots' values.
    if (next_ >= kPredefinedFirst && next_ <= kPredefinedLast) next_ = kPredefinedLast + 1;
    open_.emplace(value, OpenKey{key, registry_database()});
    return reinterpret_cast<HKEY>(value);
  }

  std::optional<KeyId> find(HKEY handle) {
    std::lock_guard lock(mutex_);
    auto found = open_.find(reinterpret_cast<uintptr_t>(handle));
    if (found == open_.end()) return std::nullopt;
    // A key of another device (CORV_DEVICE has changed since it was opened) is not valid here.
    if (found->second.database != registry_database()) return std::nullopt;
    return found->second.key;
  }

  bool remove(HKEY handle) {
    std::lock_guard lock(mutex_);
    return open_.erase(reinterpret_cast<uintptr_t>(handle)) > 0;
  }

 private:
  struct OpenKey {
    KeyId key;
    std::filesystem::path database;  // the registry.db the key id belongs to
  };

  static constexpr uintptr_t kHandleStep = 4;
  static constexpr uintptr_t kPredefinedFirst = 0x80000000u;
  static constexpr uintptr_t kPredefinedLast = 0x8000000Fu;

  std::mutex mutex_;
  std::unordered_map<uintptr_t, OpenKey> open_;
  uintptr_t next_ = 0x1000;
};

HandleTable& handles() {
  // Never destroyed: a program's own static destructors may still close keys.
  static HandleTable* table = new HandleTable;
  return *table;
}

std::optional<KeyId> predefined_key(HKEY handle) {
  if (handle == HKEY_CLASSES_ROOT) return kClassesRootId;
  if (handle == HKEY_CURRENT_USER) return kCurrentUserId;
  if (handle == HKEY_LOCAL_MACHINE) return kLocalMachineId;
  return std::nullopt;
}

// Splits a key path at its backslashes. One leading backslash is ignored (the install
// record's key is written "\Security\AppInstall\..."); null and "" name the key itself. An
// empty component ("A\\B", "A\") makes the path invalid.
bool split_path(LPCWSTR path, std::vector<std::u16string>* components) {
  components->clear();
  std::u16string_view rest(path == nullptr ? u"" : path);
  if (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  if (rest.empty()) return true;
  for (;;) {
    size_t separator = rest.find(u'\\');
    std::u16string_view component = rest.substr(0, separator);
    if (component.empty()) return false;
    components->emplace_back(component);
    if (separator == std::u16string_view::npos) return true;
    rest.remove_prefix(separator + 1);
  }
}

std::u16string_view value_name(LPCWSTR name) {
  return name == nullptr ? std::u16string_view() : std::u16string_view(name);
}

}  // namespace

LONG key_of_handle(HKEY handle, KeyId* key) {
  std::optional<KeyId> found = predefined_key(handle);
  if (!found) found = handles().find(handle);
  if (!found) return ERROR_INVALID_HANDLE;
  *key = *found;
  return ERROR_SUCCESS;
}

}  // namespace corv::registry

using corv::registry::KeyId;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD /*options*/, REGSAM /*access*/, PHKEY result) {
  // The access mask is not checked: the handheld platform ignores it too.
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyId parent = 0;
  if (LONG error = corv::registry::key_of_handle(key, &parent); error != ERROR_SUCCESS) {
    return error;
  }
  std::vector<std::u16string> components;
  if (!corv::registry::split_path(subkey, &components)) return ERROR_INVALID_PARAMETER;
  KeyId opened = 0;
  if (LONG error = corv::registry::find_key(parent, components, &opened); error != ERROR_SUCCESS) {
    return error;
  }
  *result = corv::registry::handles().add(opened);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD /*reserved*/, LPWSTR /*key_class*/,
                     DWORD /*options*/, REGSAM /*access*/, void* /*security*/, PHKEY result,
                     LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyId parent = 0;
  if (LONG error = corv::registry::key_of_handle(key, &parent); error != ERROR_SUCCESS) {
    return error;
  }
  std::vector<std::u16string> components;
  if (!corv::registry::split_path(subkey, &components)) return ERROR_INVALID_PARAMETER;
  KeyId opened = 0;
  bool created = false;
  if (LONG error = corv::registry::create_key(parent, components, &opened, &created);
      error != ERROR_SUCCESS) {
    return error;
  }
  *result = corv::registry::handles().add(opened);
  if (disposition != nullptr)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD data_size) {
  KeyId id = 0;
  if (LONG error = corv::registry::key_of_handle(key, &id); error != ERROR_SUCCESS) return error;
  if (reserved != nullptr) return ERROR_INVALID_PARAMETER;
  // A buffer without its size cannot be checked.
  if (data != nullptr && data_size == nullptr) return ERROR_INVALID_PARAMETER;
  DWORD stored_type = REG_NONE;
  std::vector<BYTE> stored;
  if (LONG error =
          corv::registry::query_value(id, corv::registry::value_name(name), &stored_type, &stored);
      error != ERROR_SUCCESS) {
    return error;
  }
  auto needed = static_cast<DWORD>(stored.size());
  if (type != nullptr) *type = stored_type;
  if (data_size == nullptr) return ERROR_SUCCESS;
  if (data == nullptr) {
    *data_size = needed;
    return ERROR_SUCCESS;
  }
  if (*data_size < needed) {
    *data_size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed > 0) std::memcpy(data, stored.data(), needed);
  *data_size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD data_size) {
  KeyId id = 0;
  if (LONG error = corv::registry::key_of_handle(key, &id); error != ERROR_SUCCESS) return error;
  if (data == nullptr && data_size > 0) return ERROR_INVALID_PARAMETER;
  std::span<const BYTE> bytes;
  if (data != nullptr) bytes = std::span<const BYTE>(data, data_size);
  return corv::registry::set_value(id, corv::registry::value_name(name), type, bytes);
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  KeyId id = 0;
  if (LONG error = corv::registry::key_of_handle(key, &id); error != ERROR_SUCCESS) return error;
  return corv::registry::delete_value(id, corv::registry::value_name(name));
}

LONG RegFlushKey(HKEY key) {
  KeyId id = 0;
  if (LONG error = corv::registry::key_of_handle(key, &id); error != ERROR_SUCCESS) return error;
  return corv::registry::flush();
}

LONG RegCloseKey(HKEY key) {
  if (corv::registry::predefined_key(key)) return ERROR_SUCCESS;
  return corv::registry::handles().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
