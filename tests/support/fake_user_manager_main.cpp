// corv_fake_user_manager READY-FILE [NAME=VALUE ...]: stands in for the systemd user
// manager on the session bus that DBUS_SESSION_BUS_ADDRESS names, for tests of how the
// notification service hands the user's session to the programs it starts. It owns
// org.freedesktop.systemd1, answers the Manager's Environment property with its
// arguments, creates READY-FILE once it serves, and runs until SIGTERM.
#include <signal.h>
#include <systemd/sd-bus.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> environment;
volatile sig_atomic_t ending = 0;

int get_environment(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                    sd_bus_error*) {
  int result = sd_bus_message_open_container(reply, 'a', "s");
  for (const std::string& entry : environment) {
    if (result >= 0) result = sd_bus_message_append(reply, "s", entry.c_str());
  }
  return result < 0 ? result : sd_bus_message_close_container(reply);
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Environment", "as", get_environment, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (int index = 2; index < argc; ++index) environment.emplace_back(argv[index]);
  struct sigaction action {};
  action.sa_handler = [](int) { ending = 1; };
  sigaction(SIGTERM, &action, nullptr);

  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return 1;
  if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/systemd1",
                               "org.freedesktop.systemd1.Manager", kManager, nullptr) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.systemd1", 0) < 0) {
    sd_bus_unref(bus);
    return 1;
  }
  std::ofstream(argv[1]) << "ready\n";
  constexpr uint64_t kWaitMicroseconds = 100000;  // how soon SIGTERM is noticed
  while (!ending) {
    int processed = sd_bus_process(bus, nullptr);
    if (processed < 0) break;
    if (processed == 0) sd_bus_wait(bus, kWaitMicroseconds);
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
