// file_may_have_changed stands in for a stat on every read of device.conf and the host's
// zone link: it must say yes after every kind of change a file can see, and no otherwise.
#include "base/file_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/test_device.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

TEST(FileWatchTest, EveryKindOfChangeIsSeenOnceAndQuietMeansNo) {
  TestDevice device;
  fs::path folder = device.folder() / "watched";
  fs::create_directories(folder);
  fs::path file = folder / "device.conf";
  std::ofstream(file) << "a = 1\n";

  EXPECT_TRUE(file_may_have_changed(file)) << "the first question reads the file";
  EXPECT_FALSE(file_may_have_changed(file)) << "nothing happened";

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"written in place", [&] { std::ofstream(file, std::ios::app) << "b = 2\n"; }},
      {"replaced by rename",
       [&] {
         std::ofstream(folder / "device.conf.new") << "c = 3\n";
         fs::rename(folder / "device.conf.new", file);
       }},
      {"removed", [&] { fs::remove(file); }},
      {"made again", [&] { std::ofstream(file) << "d = 4\n"; }},
      {"its folder removed and made again",
       [&] {
         fs::remove_all(folder);
         fs::create_directories(folder);
         std::ofstream(file) << "e = 5\n";
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    row.change();
    EXPECT_TRUE(file_may_have_changed(file));
    EXPECT_FALSE(file_may_have_changed(file));
  }

  // A neighbour's change is not this file's.
  std::ofstream(folder / "other.txt") << "x\n";
  EXPECT_FALSE(file_may_have_changed(file));
}

TEST(FileWatchTest, AFileWhoseFolderIsMissingIsAlwaysToBeRead) {
  TestDevice device;
  fs::path file = device.folder() / "not-yet" / "device.conf";
  EXPECT_TRUE(file_may_have_changed(file));
  EXPECT_TRUE(file_may_have_changed(file));
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(file_may_have_changed(file)) << "the folder's first watch reads the file";
  EXPECT_FALSE(file_may_have_changed(file));
}

// The clock asks about device.conf and the host's zone link at every reading with one
// read of the queue: the second answer comes from what that read brought.
TEST(FileWatchTest, AnAnswerWithoutReadingWaitsForTheNextRead) {
  TestDevice device;
  fs::path folder = device.folder() / "pair";
  fs::create_directories(folder);
  const WatchedFile first = watched_file(folder / "first");
  const WatchedFile second = watched_file(folder / "second");
  EXPECT_EQ(watched_file(folder / "second"), second) << "one token a path";
  EXPECT_NE(first, second);
  EXPECT_TRUE(file_may_have_changed(first));
  EXPECT_TRUE(file_may_have_changed_without_reading(second)) << "a first question says yes";
  EXPECT_FALSE(file_may_have_changed(first));
  EXPECT_FALSE(file_may_have_changed_without_reading(second));

  std::ofstream(folder / "second") << "changed\n";
  EXPECT_FALSE(file_may_have_changed_without_reading(second)) << "nothing was read since";
  EXPECT_FALSE(file_may_have_changed(first)) << "the read brings the other file's news";
  EXPECT_TRUE(file_may_have_changed_without_reading(second));
  EXPECT_FALSE(file_may_have_changed_without_reading(second));
  EXPECT_FALSE(file_may_have_changed(folder / "second")) << "the path names the same file";
}

}  // namespace
}  // namespace corv::testing
