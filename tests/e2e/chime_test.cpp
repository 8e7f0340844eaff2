// The hourly chime with the real programs: the chime's notification starts the manager,
// which starts the chime player; it plays the built-in bell once, registers the next
// chime one second past the next full hour, stores its handle and tells the main program.
#include <filesystem>
#include <string>

#include "base/unicode.h"
#include "core/program_messages.h"
#include "corv/registry.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"

namespace corv::testing {
namespace {

constexpr char kSettingsKey[] = "Software\\Marlstone\\Corvane";
constexpr char kBell[] = "\\IPSM\\Program Files\\Corvane\\sounds\\CBell.wav";

struct PendingChime {
  int64_t handle = 0;
  std::string start;
};

std::vector<PendingChime> PendingChimes() {
  std::vector<PendingChime> chimes;
  for (const auto& notification : notify::NotificationStore().pending()) {
    if (to_utf8(notification.arguments) == "/ID:255") {
      chimes.push_back({notification.handle, notification.start_local});
    }
  }
  return chimes;
}

class ChimePlayerTest : public EndToEndTest {
 protected:
  // The manager, started as the chime's notification starts it; returns when the chime
  // player it started has ended.
  void RunChime() {
    size_t ended = lines_of("process.exit", "Chime").size();
    ASSERT_EQ(corv({"start", "Corvmgr", "/ID:255"}), 0);
    ASSERT_TRUE(wait_until([&] { return lines_of("process.exit", "Chime").size() > ended; },
                           std::chrono::seconds(30)));
    EXPECT_EQ(json_number(lines_of("process.exit", "Chime").back(), "code"), 0);
  }

  std::vector<std::string> BellLines(const std::string& event) {
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(event, "Chime")) {
      if (json_field(line, "path") == kBell) lines.push_back(line);
    }
    return lines;
  }

  // ChimeHandle as the registry holds it; -1 when it is not there.
  static int64_t StoredChimeHandle() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key) !=
        ERROR_SUCCESS) {
      return -1;
    }
    DWORD handle = 0;
    DWORD size = sizeof handle;
    LONG result = RegQueryValueExW(key, u"ChimeHandle", nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(&handle), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? int64_t{handle} : -1;
  }
};

TEST_F(ChimePlayerTest, PlaysTheBellOnceAndRegistersTheNextHourForTheRunningMainProgram) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T14:00:01"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "1"}), 0);
  ASSERT_NE(start(kMainProgram, nullptr), 0u);
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));

  RunChime();

  // The built-in bell, opened and played once to its end.
  EXPECT_EQ(BellLines("sound.open").size(), 1u);
  EXPECT_EQ(BellLines("sound.play").size(), 1u);
  EXPECT_EQ(BellLines("sound.end").size(), 1u);
  EXPECT_TRUE(lines_of("msgbox", "Chime").empty());

  // The next chime: one second past the next full hour, its handle stored.
  std::vector<PendingChime> chimes = PendingChimes();
  ASSERT_EQ(chimes.size(), 1u);
  EXPECT_EQ(chimes[0].start, "2026-12-22T15:00:01.000");
  EXPECT_EQ(StoredChimeHandle(), chimes[0].handle);

  // The main program was told to re-read it.
  ASSERT_TRUE(wait_until([this] {
    for (const std::string& line : lines_of("window.receive", "Corvane")) {
      if (json_number(line, "message") == WM_CHIME_CHANGED) return true;
    }
    return false;
  }));
}

TEST_F(ChimePlayerTest, SilencedPlaysNothingButStillRegistersTheNextChime) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T23:30:00"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "1"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Silenced", "dword", "1"}), 0);

  RunChime();

  EXPECT_TRUE(lines_of("sound.open", "Chime").empty());
  std::vector<PendingChime> chimes = PendingChimes();
  ASSERT_EQ(chimes.size(), 1u);
  EXPECT_EQ(chimes[0].start, "2026-12-23T00:00:01.000");
  EXPECT_EQ(StoredChimeHandle(), chimes[0].handle);
}

TEST_F(ChimePlayerTest, ChimeSwitchedOffPlaysOnceAndRemovesTheNextChime) {
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "1"}), 0);
  RunChime();
  ASSERT_EQ(PendingChimes().size(), 1u);

  // A deleted sound of the user's falls back to the bell without a message.
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "0"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "ChimeSound", "sz", "\\My Documents\\gone.wav"}), 0);
  RunChime();

  EXPECT_EQ(BellLines("sound.play").size(), 2u);
  EXPECT_TRUE(lines_of("msgbox", "Chime").empty());
  EXPECT_TRUE(PendingChimes().empty());
  EXPECT_EQ(StoredChimeHandle(), 0);
}

TEST_F(ChimePlayerTest, NoBellAtAllIsToldAndTheChimeIsStillRearmed) {
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "1"}), 0);
  std::filesystem::remove(device_.root() / "IPSM" / "Program Files" / "Corvane" / "sounds" /
                          "CBell.wav");
  RunChime();

  std::vector<std::string> boxes = lines_of("msgbox", "Chime");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(json_field(boxes[0], "text"), std::string("Can't find the chime sound file ") + kBell +
                                              ".  Please select a valid sound file.");
  EXPECT_EQ(json_field(boxes[0], "caption"), "Error");
  EXPECT_TRUE(lines_of("sound.open", "Chime").empty());
  EXPECT_EQ(PendingChimes().size(), 1u);
}

}  // namespace
}  // namespace corv::testing
