// `corv install` installs the notification service for its device: the daemon in the
// device folder, which the client calls then start, and a systemd user unit that runs
// that daemon for that device, whatever characters the device's path holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "corv/notify.h"
#include "notify/notify_service.h"
#include "support/device_log_reader.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

TEST(InstallServiceTest, InstallPlacesTheDaemonAndAUnitThatRunsItForTheDevice) {
  TestDevice outer;
  // A device path that a unit file must quote and escape.
  fs::path device = outer.folder() / "my \"device\" 100%";
  ::setenv("CORV_DEVICE", device.c_str(), 1);
  ::unsetenv("CORV_NOTIFYD");

  ASSERT_EQ(run_device_command({"install"}, outer.folder()).exit_code, 0);
  fs::path daemon = device / "bin" / "corv-notifyd";
  struct stat info {};
  ASSERT_EQ(::stat(daemon.c_str(), &info), 0) << "no daemon at " << daemon;
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  std::string unit = read_host_file(device / "bin" / "corv-notifyd.service");
  std::string escaped = outer.folder().string() + "/my \\\"device\\\" 100%%";
  EXPECT_NE(unit.find("\nExecStart=\"" + escaped + "/bin/corv-notifyd\"\n"), std::string::npos)
      << unit;
  EXPECT_NE(unit.find("\nEnvironment=\"CORV_DEVICE=" + escaped + "\"\n"), std::string::npos)
      << unit;
  EXPECT_EQ(unit.find('@'), std::string::npos) << "a placeholder was left: " << unit;

  // A client call now starts the installed daemon, not the build's.
  ASSERT_NE(CeRunAppAtEvent(u"\\Windows\\nothing.exe", NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  std::optional<pid_t> pid = notify::running_daemon_pid();
  ASSERT_TRUE(pid);
  std::error_code error;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*pid) + "/exe", error), daemon);
  ::kill(*pid, SIGTERM);
  EXPECT_TRUE(wait_until([] { return !notify::running_daemon_pid(); }));
  ::setenv("CORV_DEVICE", outer.folder().c_str(), 1);
}

}  // namespace
}  // namespace corv::testing
