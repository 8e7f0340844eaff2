// The device folder is its user's alone, as ssh treats a key folder: the programs, the
// service and the device command refuse one that another user owns or may write, and one
// whose own files (the run folder, the log, the database, device.conf) are symbolic links
// or belong to someone else, because such a folder could make them start a program or
// write a file of another user's choice.
#pragma once

#include <filesystem>
#include <string>

namespace corv {

// Why the device folder must not be used ("" when it may be). A folder that is not there
// yet may be: it is made private.
std::string device_folder_refusal();
// device_folder_refusal() for a starting process: says why on standard error and ends the
// process with exit code 1 when the folder is refused.
void refuse_untrusted_device_folder(const char* program);

// For a program that is starting: makes the device folder, then says why on standard error
// and ends the process with exit code 1 when its run folder cannot be written (a read-only
// or full disk), where the program could neither record itself nor open its sockets, and
// a second copy could start unseen.
void refuse_unwritable_run_folder(const char* program);

// Makes the folder with mode 0700 when it is missing, and takes the other users' rights
// off one that is ours; a symbolic link is never followed for that.
void make_private_folder(const std::filesystem::path& folder);

// The home folder of the account from the password database ("" when it has none).
std::filesystem::path account_home();

}  // namespace corv
