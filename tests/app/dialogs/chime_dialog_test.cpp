// The chime dialog over the main window: what the sound line shows, which file the test
// plays (a chosen sound that is gone falls back to the built-in one, a missing built-in one
// is told), OK and cancel, and the main window's command registering or clearing the chime.
#include "app/dialogs/chime_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dialogs/dialog_frame.h"
#include "app/resources/chime_dialog_ids.h"
#include "app/resources/command_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/main_commands.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "app/sound/sound.h"
#include "base/unicode.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/registry.h"
#include "corv/text.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

constexpr const char* NextFullHourAndASecond = "2026-12-22T08:00:01.000";

class ChimeDialogTest : public RingTest {
 protected:
  void SetUp() override {
    RingTest::SetUp();
    Settings.Chime = 0;
    Settings.ChimeSound[0] = 0;
    Settings.ChimeHandle = 0;
    SaveChimeSettings();
  }

  INT_PTR run_dialog(std::vector<std::function<bool()>> script) {
    run_steps(std::move(script));
    return RunDialogTemplate(DialogChime, MainWindow, ChimeDialog);
  }
};

HWND chime() { return FindWindowW(u"Dialog", u"Почасовый Перезвон"); }

bool post_command(int id) {
  if (chime() == nullptr) return false;
  PostMessageW(chime(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return true;
}

std::u16string sound_line() {
  WCHAR text[MAX_PATH] = {};
  GetDlgItemTextW(chime(), ChimeSoundLineId, text, MAX_PATH);
  return text;
}

// The sound line names the sound, or the default; a name too long for the line is cut
// with "..."; the switch opens as stored.
TEST_F(ChimeDialogTest, OpensWithTheSoundNameAndTheSwitch) {
  const std::u16string long_name =
      u"Очень длинное имя звука для перезвона каждый час, которое не помещается.wav";
  struct Row {
    BOOL chime;
    std::u16string sound;
    std::u16string shown;  // "...": some start of the name and "..."
  };
  const Row rows[] = {
      {1, u"", u"<по умолчанию>"},
      {0, u"\\My Documents\\Звон.wav", u"Звон.wav"},
      {1, u"CBell.wav", u"CBell.wav"},
      {0, u"\\Storage Card\\" + long_name, u"..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.sound));
    Settings.Chime = row.chime;
    lstrcpynW(Settings.ChimeSound, row.sound.c_str(), MAX_PATH);
    INT_PTR result = run_dialog({[&] {
      if (chime() == nullptr) return false;
      EXPECT_EQ(IsDlgButtonChecked(chime(), ChimeOnCheckId) == BST_CHECKED, row.chime == 1);
      std::u16string shown = sound_line();
      if (row.shown == u"...") {
        EXPECT_TRUE(shown.size() > 3 && shown.ends_with(u"...") &&
                    long_name.starts_with(shown.substr(0, shown.size() - 3)))
            << to_utf8(shown);
      } else {
        EXPECT_EQ(shown, row.shown);
      }
      return post_command(IDCANCEL);
    }});
    EXPECT_EQ(result, IDCANCEL);
  }
}

// The test plays the chosen sound, or the built-in one when none is chosen, when the value
// names the built-in one, or when the chosen file is gone; the switch does not matter.
TEST_F(ChimeDialogTest, TestPlaysTheChosenSoundOrTheBuiltInOne) {
  std::filesystem::path documents = host_path(u"\\My Documents");
  std::filesystem::create_directories(documents);
  std::filesystem::copy_file(host_path(built_in(u"buzz.wav")), documents / "Звон.wav");
  struct Row {
    BOOL chime;
    const char16_t* sound;
    std::u16string played;
  };
  const Row rows[] = {
      {1, u"", built_in(u"CBell.wav")},
      {0, u"CBell.wav", built_in(u"CBell.wav")},
      {0, u"\\My Documents\\Звон.wav", u"\\My Documents\\Звон.wav"},
      {1, u"\\My Documents\\Нет такого.wav", built_in(u"CBell.wav")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.sound));
    Settings.Chime = row.chime;
    lstrcpynW(Settings.ChimeSound, row.sound, MAX_PATH);
    size_t opened = opened_sounds().size();
    run_dialog(
        {[&] { return post_command(ChimeTestButtonId); }, [&] { return post_command(IDCANCEL); }});
    std::vector<std::string> sounds = opened_sounds();
    ASSERT_EQ(sounds.size(), opened + 1);
    EXPECT_EQ(sounds.back(), to_utf8(row.played));
    EXPECT_TRUE(log_lines("msgbox").empty());
    EXPECT_EQ(SoundOpenCount, 0) << "the test keeps the sound engine";
  }
}

// With the built-in sound gone too, the user is told its path, nothing plays and the
// dialog stays open.
TEST_F(ChimeDialogTest, MissingBuiltInSoundIsToldAndNothingPlays) {
  std::filesystem::remove(host_path(built_in(u"CBell.wav")));
  lstrcpynW(Settings.ChimeSound, u"\\My Documents\\Нет такого.wav", MAX_PATH);
  INT_PTR result = run_dialog({[&] { return post_command(ChimeTestButtonId); },
                               [&] {
                                 EXPECT_NE(chime(), nullptr);
                                 return post_command(IDOK);
                               }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(opened_sounds().empty());
  std::vector<std::string> boxes = log_lines("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(json_field(boxes[0], "caption"), "Error");
  EXPECT_EQ(json_field(boxes[0], "text"), "Невозможно найти файл  " +
                                              to_utf8(built_in(u"CBell.wav")) +
                                              ". Выбирите поддерживаемый тип файла..");
}

// The main window's command: ticked and OK registers the next chime at one second past the
// next full hour and stores it; cleared and OK takes it away; cancel keeps what was.
TEST_F(ChimeDialogTest, CommandRegistersOrClearsTheChime) {
  struct Row {
    bool tick;
    int ending;
    const char* pending;  // "" none
    const char* stored_chime;
  };
  const Row rows[] = {
      {true, IDOK, NextFullHourAndASecond, "1"},
      {true, IDCANCEL, NextFullHourAndASecond, "1"},
      {false, IDCANCEL, NextFullHourAndASecond, "1"},
      {false, IDOK, "", "0"},
      {false, IDOK, "", "0"},
      {true, IDOK, NextFullHourAndASecond, "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tick ? "ticked" : "cleared") +
                 (row.ending == IDOK ? ", OK" : ", cancel"));
    run_steps({[&] {
      if (chime() == nullptr) return false;
      CheckDlgButton(chime(), ChimeOnCheckId, row.tick ? BST_CHECKED : BST_UNCHECKED);
      return post_command(row.ending);
    }});
    RunMainCommand(MainWindow, CommandChime);
    EXPECT_EQ(pending_start(u"/ID:255"), row.pending);
    EXPECT_EQ(Settings.Chime, std::string(row.stored_chime) == "1" ? TRUE : FALSE);
    DWORD stored = 2;
    DWORD size = sizeof stored;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key),
              ERROR_SUCCESS);
    RegQueryValueExW(key, u"Chime", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size);
    RegCloseKey(key);
    EXPECT_EQ(std::to_string(stored), row.stored_chime);
  }
}

}  // namespace
}  // namespace corv::testing
