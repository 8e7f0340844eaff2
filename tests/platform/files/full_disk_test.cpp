// Writes of device.conf on a disk that is full: the old file stays whole and the caller hears
// of the failure. A file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored) makes every write
// past a few bytes fail as a full disk would, for root too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/device.h"
#include "corv/datetime.h"
#include "corv/power.h"
#include "corv/wave_audio.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv {
namespace {
namespace fs = std::filesystem;

// Fewer bytes than any device.conf the tests write.
constexpr rlim_t kFullDiskBytes = 32;

// Makes this process's file writes fail past kFullDiskBytes while it lives.
class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &previous_limit_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_limit_;
    limit.rlim_cur = kFullDiskBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &previous_limit_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit previous_limit_{};
  sighandler_t previous_handler_ = SIG_DFL;
};

struct VerbRun {
  int exit_code = -1;
  std::string error;
};

// Runs a program (the device command unless named) as on a disk with room for `room`
// bytes a file; its standard error comes back through a pipe, which the limit does not touch.
VerbRun run_on_full_disk(const std::vector<std::string>& arguments, rlim_t room = kFullDiskBytes,
                         const std::string& program = CORV_BUILD_DIR "/tools/corv-device") {
  std::vector<std::string> line = {program};
  line.insert(line.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : line) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], 2);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{room, room};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  VerbRun run;
  char buffer[512];
  ssize_t length;
  while ((length = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    run.error.append(buffer, length);
  ::close(pipe_ends[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  }
  return run;
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.set_property("screen_width", "240");
    device_.set_property("screen_height", "320");
    device_.set_property("os_major", "5");
    device_.set_property("time_zone", "Europe/Moscow");
    device_.set_property("volume", "0x12345678");
    device_.set_property("power_state", "on");
    before_ = conf();
  }

  std::string conf() const { return testing::read_host_file(device_.folder() / "device.conf"); }

  // Nothing half-written is left beside device.conf.
  void expect_no_leftovers() const {
    for (const auto& entry : fs::directory_iterator(device_.folder())) {
      EXPECT_EQ(entry.path().filename().string().find("device.conf.new"), std::string::npos)
          << entry.path();
    }
  }

  testing::TestDevice device_;
  std::string before_;
};

TEST_F(FullDiskTest, VerbsThatChangeDeviceConfSayTheyFailedAndKeepTheOldFile) {
  const std::vector<std::vector<std::string>> verbs = {
      {"tz", "set", "Europe/Berlin"},
      {"time", "set", "2030-01-01T07:00:00"},
      {"flavour", "4"},
      {"power", "cycle"},
      {"screen", "320x240"},
  };
  for (const auto& verb : verbs) {
    SCOPED_TRACE(verb[0]);
    VerbRun run = run_on_full_disk(verb);
    EXPECT_EQ(run.exit_code, 1) << run.error;
    EXPECT_NE(run.error.find("device.conf could not be written"), std::string::npos) << run.error;
    EXPECT_EQ(conf(), before_);
    expect_no_leftovers();
  }
}

TEST_F(FullDiskTest, AProgramDoesNotStartWhenTheRunFolderCannotBeWritten) {
  VerbRun run = run_on_full_disk({}, 0, CORV_RECORDER);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.error.find("run folder"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("cannot be written"), std::string::npos) << run.error;
  // It never got as far as recording itself.
  std::error_code error;
  EXPECT_TRUE(fs::is_empty(device_.folder() / "run" / "programs", error) || error);
}

TEST_F(FullDiskTest, CallsReportTheFailureAndKeepTheOldValues) {
  SYSTEMTIME wake{2030, 1, 2, 1, 7, 0, 0, 0};
  {
    FullDisk full;
    EXPECT_EQ(waveOutSetVolume(nullptr, 0x0000FFFF), MMSYSERR_ERROR);
    SetLastError(0);
    EXPECT_FALSE(SetLocalTime(&wake));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(SetSystemPowerState(u"suspend", 0, 0), static_cast<DWORD>(ERROR_WRITE_FAULT));
  }
  EXPECT_EQ(conf(), before_);
  expect_no_leftovers();
  DWORD volume = 0;
  ASSERT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x12345678u);
}

TEST_F(FullDiskTest, ThePowerStateIsWrittenOnlyWhenItChanges) {
  struct stat before {};
  ASSERT_EQ(::stat((device_.folder() / "device.conf").c_str(), &before), 0);
  {
    // The manager asks for "on" at every event; that must not need the disk.
    FullDisk full;
    EXPECT_EQ(SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE), ERROR_SUCCESS);
    EXPECT_EQ(SetSystemPowerState(u"On", 0, 0), ERROR_SUCCESS);
  }
  struct stat after {};
  ASSERT_EQ(::stat((device_.folder() / "device.conf").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(SetSystemPowerState(u"suspend", 0, 0), ERROR_SUCCESS);
  EXPECT_NE(conf().find("power_state = suspend"), std::string::npos);
}

}  // namespace
}  // namespace corv
