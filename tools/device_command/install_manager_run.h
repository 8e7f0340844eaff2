// The installer's last step: the manager runs once on its own, as after a fresh
// installation, so the device is left armed and registered for time and zone changes.
#pragma once

#include <string>

namespace corv::device_command {

// Runs the installed manager (at manager_path) without a command line and waits until it
// has registered for the time-change and zone-change events; the manager then stays
// resident, so it is closed. Does nothing when a manager is resident already (it made the
// registrations when it started). False, with a message, when the registrations did not
// appear.
bool run_manager_once(const std::u16string& manager_path);

}  // namespace corv::device_command
