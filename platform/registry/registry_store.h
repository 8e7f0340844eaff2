// The registry's store: the tables registry_keys and registry_values in the device's
// registry.db, shared by every process of the device. The Reg* calls are built on these
// functions; the device tools use them to walk the tree (`corv reg dump`).
//
// Every function takes the process-wide connection's lock for its whole run, so they may
// be called from any thread. The connection follows the device: when CORV_DEVICE names
// another folder, the next call opens that device's database. A fork() closes the
// connection first (both parent and child reopen on their next call), because an SQLite
// connection must never be used on both sides of a fork.
//
// Results are the platform's error codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_KEY_DELETED for a key id that is not in the database,
// ERROR_REGISTRY_CORRUPT or ERROR_GEN_FAILURE when SQLite fails (logged as
// "registry.error").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corv/registry.h"

namespace corv::registry {

// A key's row id in registry_keys. The predefined roots have fixed ids; 0 is the parent
// of the roots and is not itself a key.
using KeyId = int64_t;
constexpr KeyId kClassesRootId = 1;
constexpr KeyId kCurrentUserId = 2;
constexpr KeyId kLocalMachineId = 3;

struct Subkey {
  KeyId id = 0;
  std::u16string name;  // as first created
};

struct Value {
  std::u16string name;  // as first written; empty for the key's default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Follows the path components (already split, none empty) below parent.
LONG find_key(KeyId parent, const std::vector<std::u16string>& components, KeyId* key);
// Like find_key, creating every missing component; *created tells whether the last one
// was made by this call. Runs as one write transaction.
LONG create_key(KeyId parent, const std::vector<std::u16string>& components, KeyId* key,
                bool* created);

LONG query_value(KeyId key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data);
// Stores type and bytes as given; a value that exists keeps the case of its name.
LONG set_value(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
LONG delete_value(KeyId key, std::u16string_view name);
// A full WAL checkpoint: every committed write of the device is then in the database file
// and synced, so it survives a power loss.
LONG flush();

// Subkeys sorted by name without regard to case; values in the order first written.
LONG list_subkeys(KeyId key, std::vector<Subkey>* subkeys);
LONG list_values(KeyId key, std::vector<Value>* values);

// The key behind an open handle or a predefined root (defined with the Reg* calls);
// ERROR_INVALID_HANDLE for anything else.
LONG key_of_handle(HKEY handle, KeyId* key);

// Closes this process's connection now; the next call opens it again.
void close_connection();

}  // namespace corv::registry
