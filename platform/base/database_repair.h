// A damaged registry.db (a disk error, a file cut short) is not used as it is, which would
// show a device with every alarm gone: the damaged file is kept aside under a name with
// the time, what SQLite can still read of it is copied into a fresh database, and the device
// starts from that. Debian's SQLite has no recovery extension, so the copy walks each table
// row by row and keeps every row that still reads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corv::sqlite {

// Whether the database at path opens and passes SQLite's quick check.
bool database_is_sound(const std::string& path);

// Sets the damaged database at path aside and puts in its place what can be read of it.
// Serialised between processes; a database that another process has repaired meanwhile is
// left alone. Logs "registry.repaired" and leaves the notice below for the user.
void repair_damaged_database(const std::string& path);

// The notice of the latest repair ("" when there was none): when, the name the damaged
// file is kept under and how many rows were saved.
std::string database_repair_notice(const std::filesystem::path& device_folder);
// The notice, once: the first caller gets it, every later one "". For the screen.
std::string take_unseen_database_repair_notice(const std::filesystem::path& device_folder);

}  // namespace corv::sqlite
