// A test device for play lists: files made at device paths, lists read back as paths, and
// the message boxes the device logged (headless, so each is answered at once).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sound/play_list.h"
#include "support/test_device.h"

namespace corv::testing {

class PlayListTest : public ::testing::Test {
 protected:
  // Writes a file at a device path ("\My Documents\a.mp3"), making its folders.
  void make_file(const std::u16string& device_path, const std::string& bytes = "x");
  void make_folder(const std::u16string& device_path);
  // The host path of a device path below the root (no storage cards).
  std::filesystem::path host(const std::u16string& device_path) const;
  // The texts of the message boxes shown so far, with their captions: "caption: text".
  static std::vector<std::string> message_boxes();

  TestDevice device_;
};

// The paths of a list, in order; the list is released.
std::vector<std::u16string> take_paths(PlayListEntry* list);
// A readable form of a list of paths for failure messages.
std::string describe(const std::vector<std::u16string>& paths);

}  // namespace corv::testing
