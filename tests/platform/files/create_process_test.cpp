// Starting device programs: a recorder program placed on the device writes the command
// line it received, and ends with the code it is told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/device_log.h"
#include "base/unicode.h"
#include "corv/files.h"
#include "corv/process.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv {
namespace {
namespace fs = std::filesystem;

// Each test gets its own device with the recorder copied into its Windows folder. The tests steer
// the recorder through this process's environment, which the started program sees: one variable
// names the file it writes, one its exit code, and one a file whose appearance lets it end.
class CreateProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(device_.root() / "Windows");
    fs::copy_file(CORV_RECORDER, device_.root() / "Windows/recorder.exe");
    out_ = device_.folder() / "recorded.txt";
    ::setenv("CORV_RECORDER_OUT", out_.c_str(), 1);
  }
  // The environment belongs to the whole test process, so all three variables are cleared even if
  // a test set only some. A leftover hold path or exit code would change how the next test's
  // recorder behaves.
  void TearDown() override {
    ::unsetenv("CORV_RECORDER_OUT");
    ::unsetenv("CORV_RECORDER_EXIT");
    ::unsetenv("CORV_RECORDER_HOLD");
  }

  // Reads the log afresh on each call. The starter and the programs it starts write to the same
  // log, so a test must wait for a child before it looks for the child's lines.
  std::string log_text() { return testing::read_host_file(log_file_path()); }

  testing::TestDevice device_;
  fs::path out_;
};

TEST_F(CreateProcessTest, TheCommandLineArrivesExactlyAsGiven) {
  struct Case {
    const char16_t* application;
    const char16_t* command_line;  // null: none
    int exit_code;
  };
  // No two rows share an exit code, so a code carried over from an earlier row cannot pass for the
  // current one.
  const Case cases[] = {
      {u"\\Windows\\recorder.exe", u"/ID:3", 0},
      {u"\\Windows\\recorder.exe", u"a \"quoted arg\" with  two  spaces", 7},
      {u"\\Windows\\recorder.exe", u"  leading and trailing  ", 1},
      {u"\\Windows\\recorder.exe", u"", 2},
      {u"\\Windows\\recorder.exe", nullptr, 3},
      {u"\\Windows\\recorder.exe", u"Будильник №1 «утро»", 4},
      {u"\\WINDOWS\\Recorder.EXE", u"AppRunAfterTimeChange", 5},
      // A bare name is looked for in \Windows, with .exe added.
      {u"recorder", u"/ID:255", 6},
  };
  for (const Case& row : cases) {
    std::u16string shown = row.command_line == nullptr ? u"(none)" : row.command_line;
    SCOPED_TRACE(to_utf8(std::u16string(row.application) + u" " + shown));
    // Without this, a recorder that wrote nothing could pass on the text left by the row before.
    fs::remove(out_);
    ::setenv("CORV_RECORDER_EXIT", std::to_string(row.exit_code).c_str(), 1);
    // CreateProcessW takes a writable command line, so the literal is copied into a string. For
    // the null row the copy is empty and serves only as the expected text: no command line and an
    // empty one are both recorded as empty.
    std::u16string command_line = row.command_line == nullptr ? u"" : row.command_line;
    PROCESS_INFORMATION information{};
    ASSERT_TRUE(CreateProcessW(
        row.application, row.command_line == nullptr ? nullptr : command_line.data(), nullptr,
        nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, &information));
    EXPECT_NE(information.dwProcessId, 0u);
    // The wait has to come before the exit code and the record are read. Until the program has
    // ended, its code is STILL_ACTIVE and its output may be incomplete.
    ASSERT_EQ(WaitForSingleObject(information.hProcess, INFINITE), WAIT_OBJECT_0);
    // Starting from STILL_ACTIVE (259), which no row uses, shows that the call really stored a
    // code.
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(row.exit_code));
    EXPECT_EQ(testing::read_host_file(out_), to_utf8(command_line));
    EXPECT_TRUE(CloseHandle(information.hThread));
    EXPECT_TRUE(CloseHandle(information.hProcess));
  }
}

TEST_F(CreateProcessTest, ARunningProgramIsStillActiveUntilItEnds) {
  fs::path hold = device_.folder() / "hold";
  ::setenv("CORV_RECORDER_HOLD", hold.c_str(), 1);
  ::setenv("CORV_RECORDER_EXIT", "9", 1);
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(u"\\Windows\\recorder.exe", nullptr, nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, nullptr, &information));
  // Recorded by the starter as the start returns, before the child may have reached its
  // own start-up: a `corv stop` that saw this process end still finds the child.
  fs::path record = device_.folder() / "run/programs" / std::to_string(information.dwProcessId);
  EXPECT_EQ(testing::read_host_file(record),
            fs::canonical(device_.root() / "Windows/recorder.exe").string() + "\n");
  EXPECT_EQ(WaitForSingleObject(information.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(information.hThread, 10), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  testing::write_host_file(hold, "");
  EXPECT_EQ(WaitForSingleObject(information.hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(information.hProcess, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
  EXPECT_EQ(code, 9u);
  EXPECT_FALSE(fs::exists(record)) << "the ended program's record is left";
  EXPECT_FALSE(GetExitCodeProcess(information.hThread, &code));
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  EXPECT_EQ(WaitForSingleObject(information.hProcess, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A program whose device is removed while it runs (a test's teardown, a user's rm -r)
// does not bring the folder back with its last log line.
TEST_F(CreateProcessTest, AProgramWhoseDeviceWentDoesNotMakeItAgain) {
  // The hold and record files lie outside the device, because the device folder is deleted while
  // the program still needs them. The process id in the name keeps test processes running at the
  // same time apart.
  fs::path outside = fs::temp_directory_path() / ("corv-hold-" + std::to_string(::getpid()));
  fs::create_directories(outside);
  fs::path hold = outside / "hold";
  fs::path started = outside / "started.txt";
  ::setenv("CORV_RECORDER_HOLD", hold.c_str(), 1);
  ::setenv("CORV_RECORDER_OUT", started.c_str(), 1);
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(u"\\Windows\\recorder.exe", nullptr, nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, nullptr, &information));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The recorder's output file is the sign that it is really running. Deleting the device before
  // then would test a failed start instead of a running program that loses its device.
  while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(started)) << "the program never started";

  // The order matters: the folder goes while the program is held, then the hold file releases it,
  // so everything it does on its way out happens without a device folder.
  fs::remove_all(device_.folder());
  testing::write_host_file(hold, "");
  // The folder may be checked only after the program has ended, since its exit is the moment at
  // which it could create the folder again.
  EXPECT_EQ(WaitForSingleObject(information.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  EXPECT_FALSE(fs::exists(device_.folder())) << "the ending program made its device again";
  fs::remove_all(outside);
}

TEST_F(CreateProcessTest, LogsTheStartInTheStarterAndTheExitInTheProgram) {
  ::setenv("CORV_RECORDER_EXIT", "4", 1);
  std::u16string command_line = u"/ID:3";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(u"\\windows\\recorder.exe", command_line.data(), nullptr, nullptr,
                             FALSE, 0, nullptr, nullptr, nullptr, &information));
  // The exit line is written by the child, so the log is complete only once the child has ended.
  WaitForSingleObject(information.hProcess, INFINITE);
  CloseHandle(information.hProcess);
  CloseHandle(information.hThread);
  std::string log = log_text();
  // The process id stays valid as a number after the handles are closed. It ties the two lines
  // together: the starter logs it as the child, and the program logs it as its own pid.
  // Backslashes are doubled in the log, so \windows is searched for as \\windows.
  std::string child = std::to_string(information.dwProcessId);
  // The path as the starter gave it.
  EXPECT_NE(log.find("\"ev\":\"process.start\",\"path\":\"\\\\windows\\\\recorder.exe\","
                     "\"cmdline\":\"/ID:3\",\"child\":" +
                     child),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\"pid\":" + child +
                     ",\"prog\":\"recorder\",\"ev\":\"process.exit\","
                     "\"code\":4"),
            std::string::npos)
      << log;
}

TEST_F(CreateProcessTest, AProgramThatCannotStartFailsCleanly) {
  testing::write_host_file(device_.root() / "Windows/notes.txt", "not a program");
  // Owner read alone leaves the file without any execute permission, so it exists and can be found
  // but cannot be run.
  fs::permissions(device_.root() / "Windows/notes.txt", fs::perms::owner_read);
  struct Case {
    const char16_t* application;
    DWORD error;
  };
  // A missing file in an existing folder and a missing folder give different errors. The folder
  // \Windows itself exists but is no program, and paths with .. or forward slashes are refused as
  // malformed, even where the host has such a program.
  const Case cases[] = {
      {u"\\Windows\\missing.exe", ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\missing.exe", ERROR_PATH_NOT_FOUND},
      {u"peghelp", ERROR_FILE_NOT_FOUND},
      {u"\\Windows", ERROR_ACCESS_DENIED},
      {u"\\Windows\\notes.txt", ERROR_ACCESS_DENIED},
      {u"\\Windows\\..\\..\\..\\bin\\sh", ERROR_BAD_PATHNAME},
      {u"/bin/sh", ERROR_BAD_PATHNAME},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.application));
    PROCESS_INFORMATION information{};
    // Neighbouring rows can expect the same error, so the last error is cleared to keep one row's
    // result from passing for the next.
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(row.application, nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, nullptr, &information));
    EXPECT_EQ(GetLastError(), row.error);
    // The structure was zeroed before the call, and a failed start must not leave a handle in it
    // that a caller might wait on or close.
    EXPECT_EQ(information.hProcess, nullptr);
  }
  EXPECT_NE(
      log_text().find("\"ev\":\"process.start.failed\",\"path\":\"\\\\Windows\\\\missing.exe\""),
      std::string::npos);
}

TEST_F(CreateProcessTest, AProgramNobodyWaitsForLeavesNoZombie) {
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(u"\\Windows\\recorder.exe", nullptr, nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, nullptr, &information));
  // The handles are neither waited for nor closed, as the programs do. Once the child
  // has ended, nothing may be left of it in the process table.
  fs::path entry = "/proc/" + std::to_string(information.dwProcessId);
  // An ended child keeps its /proc entry until its parent collects it, so the entry's
  // disappearance proves that it was collected and not merely that it ended. The loop stops as
  // soon as that happens, with 30 seconds as the limit.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::exists(entry) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(fs::exists(entry)) << "the ended child is still in the process table";
}

}  // namespace
}  // namespace corv
