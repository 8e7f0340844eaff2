/*
 * Turns device paths into host paths below the test device's root, so tests can make files there
 * and compare lists as plain strings. Both makers go through the same mapping and create whatever
 * folders are needed. The free functions drain a list into copied paths and format them for
 * failure output.
 */
#include "app/sound/play_list_fixture.h"

#include <filesystem>
#include <fstream>

#include "base/unicode.h"
#include "support/device_log_reader.h"

namespace corv::testing {

std::filesystem::path PlayListTest::host(const std::u16string& device_path) const {
  std::string relative = to_utf8(device_path);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  // An absolute right-hand side would replace the root in this join, which is why the leading
  // slashes were stripped: "\M\a.mp3" arrives here as "M/a.mp3".
  return device_.root() / relative;
}

void PlayListTest::make_file(const std::u16string& device_path, const std::string& bytes) {
  std::filesystem::path path = host(device_path);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void PlayListTest::make_folder(const std::u16string& device_path) {
  std::filesystem::create_directories(host(device_path));
}

std::vector<std::u16string> take_paths(PlayListEntry* list) {
  std::vector<std::u16string> paths;
  for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next) {
    paths.emplace_back(entry->Path);
  }
  // The paths were copied above, so they outlive the entries freed here.
  PlayListFree(list);
  return paths;
}

std::vector<std::string> PlayListTest::message_boxes() {
  std::vector<std::string> boxes;
  for (const std::string& line : log_lines("msgbox")) {
    boxes.push_back(json_field(line, "caption") + ": " + json_field(line, "text"));
  }
  return boxes;
}

std::string describe(const std::vector<std::u16string>& paths) {
  std::string text = "[";
  for (const std::u16string& path : paths) text += "\n  " + to_utf8(path);
  return text + "]";
}

}  // namespace corv::testing
