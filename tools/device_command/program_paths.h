// Where the installed programs are, found as the programs themselves find them.
#pragma once

#include <string>

namespace corv::device_command {

// The install folder: the install record, else the fallback.
std::u16string install_folder();
// The application-data folder: the shell's, else the fallback.
std::u16string application_data_folder();

}  // namespace corv::device_command
