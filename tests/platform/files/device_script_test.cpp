// ./corv's own argument handling: the verb and --device are checked before anything is
// built, --device may stand anywhere, and the verb list is there before the first build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_program.h"
#include "support/test_device.h"

// Declared outside the namespace, since inside it the name would mean a different variable from
// the C library's.
extern char** environ;

namespace corv {
namespace {
namespace fs = std::filesystem;

const fs::path kScript = fs::path(CORV_SOURCE_DIR) / "corv";
const fs::path kVerbList = fs::path(CORV_SOURCE_DIR) / "tools/device_command/verbs.txt";

// An exit code of -1 means that the script could not be started or was ended by a signal; a normal
// exit gives 0 to 255.
struct ScriptRun {
  int exit_code = -1;
  std::string out;
  std::string error;
};

class DeviceScriptTest : public ::testing::Test {
 protected:
  // Runs `bash ./corv arguments` with the build folder given (an empty one: nothing
  // built yet) and a home of its own, so the default device is one this test can watch.
  ScriptRun run(const std::vector<std::string>& arguments, const fs::path& build) {
    // The arguments are passed as separate words with no shell to parse them, so an empty argument
    // or one with spaces reaches the script unchanged.
    std::vector<std::string> words{"/bin/bash", kScript.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment{"CORV_BUILD_DIR=" + build.string(),
                                         "HOME=" + home_.string(),
                                         "XDG_DATA_HOME=" + (home_ / "data").string()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      std::string entry = *variable;
      for (const char* name : {"CORV_DEVICE=", "CORV_BUILD_DIR=", "HOME=", "XDG_DATA_HOME="}) {
        // Drops inherited values of the variables set above, which would otherwise appear twice,
        // and CORV_DEVICE, which would override the default device. The "=" in each name makes the
        // match exact. An emptied entry matches none of the remaining names and is skipped below.
        if (entry.rfind(name, 0) == 0) entry.clear();
      }
      if (!entry.empty()) environment.push_back(entry);
    }
    // These arrays point into the strings of words and environment, so neither vector may change
    // from here until the spawn. Both arrays must end with a null pointer.
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Output goes to files rather than pipes, so the script can be waited for before anything is
    // read, without blocking on a full pipe. Truncating keeps text of an earlier run in the same
    // test out of the result.
    fs::path out = device_.folder() / "script.out";
    fs::path error = device_.folder() / "script.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, error.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ScriptRun result;
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno. The actions are
    // released before that result is checked, so both ways out free them.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testing::read_host_file(out);
    result.error = testing::read_host_file(error);
    return result;
  }

  static bool is_empty_folder(const fs::path& folder) {
    // The first test keeps is_empty from throwing on a missing folder. A build folder that has
    // vanished therefore counts as a failure, not as empty.
    return fs::is_directory(folder) && fs::is_empty(folder);
  }

  // The usages of verbs.txt, by line.
  static std::vector<std::string> listed_usages() {
    std::vector<std::string> usages;
    std::istringstream lines(testing::read_host_file(kVerbList));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#') continue;
      // Keeps the text before the first tab: a line with "time get", a tab and a description gives
      // "time get". Without a tab, find returns npos and the whole line is the usage.
      usages.push_back(line.substr(0, line.find('\t')));
    }
    return usages;
  }

  // The order of these members matters, because each path below is built from a member declared
  // above it.
  testing::TestDevice device_;
  fs::path home_ = device_.folder() / "home";
  fs::path empty_build_ = device_.folder() / "no-build";
  fs::path default_device_ = home_ / "data/corvane/device";

  void SetUp() override {
    fs::create_directories(home_);
    fs::create_directories(empty_build_);
  }
};

TEST_F(DeviceScriptTest, HelpListsEveryVerbBeforeTheFirstBuild) {
  ScriptRun help = run({"help"}, empty_build_);
  ASSERT_EQ(help.exit_code, 0) << help.error;
  for (const std::string& usage : listed_usages())
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
  for (const char* verb :
       {"install", "notify list", "start Corvane", "stop", "time get", "tz set"}) {
    EXPECT_NE(help.out.find(verb), std::string::npos) << verb;
  }
  // The folder started out empty, so anything in it now would come from a build that help must not
  // need.
  EXPECT_TRUE(is_empty_folder(empty_build_)) << "help built something";
  EXPECT_FALSE(fs::exists(default_device_));
}

TEST_F(DeviceScriptTest, BadArgumentsFailAtOnceWithoutBuildingOrTouchingTheDefaultDevice) {
  fs::path a_file = device_.folder() / "a-file";
  testing::write_host_file(a_file, "not a device\n");
  // This folder is only named, never created, so its absence after each run shows that the script
  // did not prepare a device before rejecting its arguments.
  fs::path other = device_.folder() / "other";
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"bogus", "--device", other.string()}, "unknown verb 'bogus'"},
      {{"--device", other.string(), "bogus"}, "unknown verb 'bogus'"},
      {{"run", "--device"}, "--device needs a folder"},
      {{"--device"}, "--device needs a folder"},
      {{"install", "--device", ""}, "--device needs a folder"},
      {{"install", "--device", a_file.string()}, "is not a folder"},
      {{"log", "--device", other.string(), "--device", other.string()}, "given twice"},
  };
  for (const Case& test : cases) {
    std::string line;
    for (const std::string& argument : test.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    ScriptRun result = run(test.arguments, empty_build_);
    // Code 2 marks wrong usage, and the message check makes sure that the script failed for the
    // reason the row expects.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.error.find(test.message), std::string::npos) << result.error;
    EXPECT_TRUE(is_empty_folder(empty_build_)) << "a build was started";
    EXPECT_FALSE(fs::exists(default_device_)) << "the default device was touched";
    EXPECT_FALSE(fs::exists(other));
  }
}

TEST_F(DeviceScriptTest, DeviceAfterTheVerbPicksThatDevice) {
  fs::path chosen = device_.folder() / "chosen";
  // The option stands after all other words in one run and, in its "=" form, between the two words
  // of the verb in the other. The read further down puts it first.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"time", "set", "2026-03-04T05:06:07", "--device", chosen.string()},
        std::vector<std::string>{"time", "--device=" + chosen.string(), "get"}}) {
    // These verbs really run the built device command, so this test passes the real build folder
    // instead of the empty one.
    ScriptRun result = run(arguments, CORV_BUILD_DIR);
    ASSERT_EQ(result.exit_code, 0) << result.error;
  }
  ScriptRun get = run({"--device", chosen.string(), "time", "get"}, CORV_BUILD_DIR);
  // The first 16 characters stop at the minute. The time was set to 05:06:07, so the device clock
  // may run on for nearly 53 seconds before this comparison would change.
  EXPECT_EQ(get.out.substr(0, 16), "2026-03-04T05:06") << get.out;
  EXPECT_FALSE(fs::exists(default_device_)) << "the default device was touched";
  run({"stop", "--device", chosen.string()}, CORV_BUILD_DIR);
}

// Compares in both directions: each usage the device command prints must stand word for word in
// verbs.txt, and each verb in verbs.txt must be served by the device command or by the script.
TEST_F(DeviceScriptTest, TheVerbListNamesEveryVerbOfTheDeviceCommand) {
  fs::path output = device_.folder() / "help.txt";
  ASSERT_EQ(testing::run_host_program({CORV_BUILD_DIR "/tools/corv-device", "help"}, output), 0);
  std::vector<std::string> listed = listed_usages();
  std::set<std::string> listed_set(listed.begin(), listed.end());
  std::set<std::string> device_verbs;
  std::istringstream lines(testing::read_host_file(output));
  for (std::string line; std::getline(lines, line);) {
    // Usages are the lines indented by two spaces; the others are skipped.
    if (line.rfind("  ", 0) != 0) continue;
    std::string usage = line.substr(2);
    EXPECT_TRUE(listed_set.count(usage)) << "verbs.txt lacks: " << usage;
    // Only the first word is kept, so "time get" counts as "time"; a usage without a space is kept
    // whole.
    device_verbs.insert(usage.substr(0, usage.find(' ')));
  }
  // The script handles these verbs itself, so the device command's help need not list them.
  const std::set<std::string> script_verbs{"build", "test", "bench", "fuzz", "help"};
  for (const std::string& usage : listed) {
    std::string verb = usage.substr(0, usage.find(' '));
    EXPECT_TRUE(device_verbs.count(verb) || script_verbs.count(verb)) << "nobody serves " << verb;
  }
}

}  // namespace
}  // namespace corv
