// Music to fall asleep to, through the screen: the user opens "Послушать" from
// "Инструменты", chooses what to play (a folder in the folder browser, a single file or a
// playlist in the sound chooser), presses "Играть", and the face enters sleep mode, shows
// each track's title and artist as it plays and returns to the clock at the end. A timed
// stop repeats the list until its minute is over; pause, next, previous and stop come from
// the menu. The tracks are short Ogg Vorbis files made here, each with its own title and
// artist.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/resources/dialog_ids.h"
#include "base/unicode.h"
#include "corv/text.h"
#include "e2e/on_screen_fixture.h"
#include "support/host_program.h"
#include "support/png_file.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* MainKey = "Software\\Marlstone\\Corvane";
constexpr const char* SleepFolder = "\\My Documents\\Music\\Sleep";
constexpr const char* DeviceTime = "2026-12-22T21:00:00";

// The tracks in the order the folder's list plays them (by file name). Titles grow longer
// and artists shorter from one track to the next, so that the width of the ink in each of
// the face's two track lines tells which track they show.
struct Track {
  const char* file;
  const char* title;
  const char* artist;
};
constexpr Track Tracks[] = {
    {"Трек 1.ogg", "Луна", "Оркестр сверчков"},
    {"Трек 2.ogg", "Тихая гавань", "Ансамбль Сон"},
    {"Трек 3.ogg", "Колыбельная морю", "Ёж"},
};
constexpr double TrackSeconds = 4.0;
constexpr int TrackRate = 22050;

std::string track_path(int index) { return std::string(SleepFolder) + "\\" + Tracks[index].file; }

// The face's two track lines (device pixel rows of the 240 x 320 screen), the title above
// the artist.
struct Band {
  uint32_t top, bottom;
};
constexpr Band TitleBand{219, 239};
constexpr Band ArtistBand{243, 261};

// Where the sleep dialog's controls are tapped (device pixels of the 240 x 320 screen):
// the radio "Остановиться по окончанию воспроизведения", the kind list's next arrow and
// "Выбрать".
constexpr int AtEndX = 12, AtEndY = 50;
constexpr int NextKindX = 110, NextKindY = 233;
constexpr int ChooseX = 40, ChooseY = 257;

// A mono sine tone as Ogg Vorbis with a title and an artist in its comments.
void write_track(const fs::path& file, const Track& track) {
  SF_INFO info{};
  info.samplerate = TrackRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  // Comments go into the header, which is written with the first samples.
  sf_set_string(sound, SF_STR_TITLE, track.title);
  sf_set_string(sound, SF_STR_ARTIST, track.artist);
  std::vector<float> samples(static_cast<size_t>(TrackSeconds * TrackRate));
  for (size_t at = 0; at < samples.size(); ++at) {
    samples[at] = 0.2f * static_cast<float>(std::sin(2.0 * M_PI * 330.0 * at / TrackRate));
  }
  sf_write_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sound);
}

// Whether a sound.pause line paused or resumed.
bool paused(const std::string& line) { return line.find("\"paused\":true") != std::string::npos; }

// UTF-8 text in the device's code page.
std::string in_code_page(const std::string& text) {
  std::u16string wide = to_utf16(text);
  char bytes[MAX_PATH * 2] = {};
  int length =
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
  return length > 0 ? std::string(bytes) : "";
}

// A log line's device local time moved by some seconds, as `corv time set` takes it.
std::string time_after(const std::string& line, int seconds) {
  std::time_t moved = static_cast<std::time_t>(log_time_ms(line) / 1000 + seconds);
  std::tm calendar{};
  gmtime_r(&moved, &calendar);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &calendar);
  return text;
}

class SleepOnScreenTest : public OnScreenTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    // The three tracks in the user's sleep folder, and nothing of the host's music.
    fs::path documents = device_.root() / "My Documents";
    fs::remove(documents / "My Music");
    fs::path folder = documents / "Music" / "Sleep";
    fs::create_directories(folder);
    for (const Track& track : Tracks) write_track(folder / track.file, track);
    // A clock whose lines under the digits stay as they are while a test runs: no internet
    // time, which changes every 86.4 seconds, and a day far from its midnight.
    reg_set("ShowITime", "dword", "0");
    ASSERT_EQ(corv({"time", "set", DeviceTime}), 0);
  }

  size_t dialog_opens(int template_id) {
    size_t count = 0;
    for (const std::string& line : lines_of("dialog.open", "Corvane")) {
      if (json_number(line, "template") == template_id) ++count;
    }
    return count;
  }
  std::string reg_get(const char* value) {
    std::string out = run_device_command({"reg", "get", MainKey, value}, device_.folder()).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void reg_set(const char* value, const char* type, const std::string& data) {
    ASSERT_EQ(corv({"reg", "set", MainKey, value, type, data}), 0) << value;
  }
  // The sleep settings as a user left them last time, so that the dialog opens on them.
  void store_sleep(int path_type, const std::string& path, bool timed, int minutes) {
    reg_set("SleepPathType", "dword", std::to_string(path_type));
    reg_set("SleepPath", "sz", path);
    reg_set("TimedSleep", "dword", timed ? "1" : "0");
    reg_set("SleepTime", "dword", std::to_string(minutes));
  }
  void start_main_program() {
    ASSERT_NE(start(kMainProgram, nullptr), 0u);
    wait_for_main_window_in_front();
  }

  // The device paths of the main program's sound.open lines, in order.
  std::vector<std::string> opened() {
    std::vector<std::string> paths;
    for (const std::string& line : lines_of("sound.open", "Corvane")) {
      paths.push_back(json_field(line, "path"));
    }
    return paths;
  }
  // Waits until the main program has opened more sounds than before; the newest.
  std::string wait_for_open(size_t opened_before, std::chrono::seconds timeout) {
    if (!wait_until([&] { return opened().size() > opened_before; }, timeout)) return "";
    return opened()[opened_before];
  }

  // "Инструменты" > "Послушать и спать" > "Послушать": the sleep dialog.
  void open_sleep_dialog() {
    size_t dialogs = windows_shown("Dialog");
    keys({"F1", "Right", "Enter"});
    wait_for_window("Dialog", dialogs);
  }
  // "Выбрать" with the kind so many steps after "Папка" in the list, and the window it opens:
  // the folder browser, or the sound chooser.
  void choose(int kind_steps) {
    for (int step = 0; step < kind_steps; ++step) tap(NextKindX, NextKindY);
    size_t dialogs = windows_shown("Dialog");
    tap(ChooseX, ChooseY);
    wait_for_window("Dialog", dialogs);
  }
  // The browser opens with nothing selected: the first key selects the documents folder,
  // then each branch is opened and its first folder taken: "Music", then "Sleep".
  void choose_sleep_folder() {
    size_t ended = dialog_ends(DialogFolderBrowserPortrait);
    choose(0);
    keys({"Down", "Right", "Right", "Right", "Right", "F1"});
    EXPECT_EQ(wait_for_dialog_end(DialogFolderBrowserPortrait, ended), 1);
  }
  // The sound chooser's entry so many steps below its first, for a file (1 step in the kind
  // list) or a playlist (2 steps).
  void choose_in_chooser(int kind_steps, int entry) {
    size_t ended = dialog_ends(DialogSoundChooser);
    choose(kind_steps);
    for (int step = 0; step < entry; ++step) key("Down");
    key("F1");
    EXPECT_EQ(wait_for_dialog_end(DialogSoundChooser, ended), 1);
  }
  static constexpr int FileKind = 1, PlayListKind = 2;

  // The sleep submenu's command so many steps down from "Послушать" (negative: up, the
  // menu wrapping round). The separator is skipped: 1 "Предыдущий", 2 "Стоп", 3 "Пауза",
  // 4 or -1 "Следующий".
  void sleep_menu(int steps) {
    size_t popups = windows_shown("MenuPopup");
    key("F1");
    wait_for_window("MenuPopup", popups);
    popups = windows_shown("MenuPopup");
    key("Right");
    wait_for_window("MenuPopup", popups);
    for (int step = 0; step < std::abs(steps); ++step) key(steps > 0 ? "Down" : "Up");
    key("Enter");
  }
  static constexpr int Previous = 1, Stop = 2, Pause = 3, Next = -1;

  // Presses "Играть" and waits for the first track to open; its device path.
  std::string play() {
    size_t before = opened().size();
    size_t ended = dialog_ends(DialogSleep);
    key("F1");
    EXPECT_EQ(wait_for_dialog_end(DialogSleep, ended), 1046);
    return wait_for_open(before, std::chrono::seconds(15));
  }

  // The main program's screen.
  Png shot() {
    fs::path file = device_.folder() / "face.png";
    EXPECT_EQ(corv({"shot", file.string()}), 0);
    Png picture = read_png(file);
    fs::remove(file);
    return picture;
  }
  // The rows of a band of the screen, as RGB bytes of the full width.
  static std::vector<uint8_t> rows(const Png& picture, Band band) {
    if (!picture.read || picture.height < band.bottom) return {};
    size_t row = static_cast<size_t>(picture.width) * 3;
    return {picture.pixels.begin() + static_cast<std::ptrdiff_t>(band.top * row),
            picture.pixels.begin() + static_cast<std::ptrdiff_t>(band.bottom * row)};
  }
  // Columns from the first to the last pixel of the band that differs from its top left
  // one, the background: the width of the line's text; 0 when the line is empty.
  static int ink_width(const Png& picture, Band band) {
    if (!picture.read || picture.height < band.bottom) return 0;
    COLORREF background = picture.at(0, static_cast<int>(band.top));
    int first = -1, last = -1;
    for (uint32_t y = band.top; y < band.bottom; ++y) {
      for (uint32_t x = 0; x < picture.width; ++x) {
        if (picture.at(static_cast<int>(x), static_cast<int>(y)) == background) continue;
        if (first < 0 || static_cast<int>(x) < first) first = static_cast<int>(x);
        last = std::max(last, static_cast<int>(x));
      }
    }
    return first < 0 ? 0 : last - first + 1;
  }
  struct Lines {
    int title = 0, artist = 0;
    bool operator==(const Lines&) const = default;
  };
  // The ink widths of the track lines once they have settled on something other than
  // before (the face takes new track texts once a second).
  Lines wait_for_track_lines(const Lines& before) {
    Lines now;
    wait_until(
        [&] {
          Png picture = shot();
          now = {ink_width(picture, TitleBand), ink_width(picture, ArtistBand)};
          return now.title > 0 && now.artist > 0 && !(now == before);
        },
        std::chrono::seconds(5));
    return now;
  }
  // True once the text bands under the digits show what they showed on the clock.
  bool wait_for_clock(const std::vector<uint8_t>& clock) {
    return wait_until([&] { return clock_bands() == clock; });
  }
  std::vector<uint8_t> clock_bands() { return rows(shot(), {TitleBand.top, ArtistBand.bottom}); }
};

TEST_F(SleepOnScreenTest, FolderFromTheBrowserPlaysItsTracksInOrderShowingEachThenTheClock) {
  start_main_program();
  std::vector<uint8_t> clock = clock_bands();
  ASSERT_FALSE(clock.empty());

  open_sleep_dialog();
  // No timed stop; "Выбрать" on "Папка", and the sleep folder in the browser.
  tap(AtEndX, AtEndY);
  choose_sleep_folder();
  ASSERT_EQ(play(), track_path(0));

  // Each track as it plays: its sound opened in order, its title and artist on the face.
  std::vector<Lines> shown;
  size_t seen = 1;
  Lines lines;
  for (int track = 0; track < 3; ++track) {
    SCOPED_TRACE(Tracks[track].file);
    if (track > 0) {
      ASSERT_EQ(wait_for_open(seen, std::chrono::seconds(15)), track_path(track));
      ++seen;
    }
    lines = wait_for_track_lines(lines);
    shown.push_back(lines);
  }
  EXPECT_LT(shown[0].title, shown[1].title);
  EXPECT_LT(shown[1].title, shown[2].title);
  EXPECT_GT(shown[0].artist, shown[1].artist);
  EXPECT_GT(shown[1].artist, shown[2].artist);

  // After the third the list is over: the clock comes back and nothing more plays.
  EXPECT_TRUE(wait_for_clock(clock)) << "the face did not return to the clock";
  EXPECT_EQ(opened().size(), 3u);
  EXPECT_EQ(reg_get("SleepPath"), SleepFolder);
  EXPECT_EQ(reg_get("SleepPathType"), "0");
  EXPECT_EQ(reg_get("TimedSleep"), "0");
}

TEST_F(SleepOnScreenTest, TimedStopOfAMinuteRepeatsTheListUntilTheMinuteIsOver) {
  // Two of the tracks make the short list.
  fs::remove(device_.root() / "My Documents" / "Music" / "Sleep" / Tracks[2].file);
  store_sleep(0, SleepFolder, true, 1);
  start_main_program();
  std::vector<uint8_t> clock = clock_bands();
  open_sleep_dialog();
  ASSERT_EQ(play(), track_path(0));
  std::string started = lines_of("sound.open", "Corvane").back();

  // The list starts again after its end: 1, 2, 1.
  ASSERT_EQ(wait_for_open(1, std::chrono::seconds(15)), track_path(1));
  ASSERT_EQ(wait_for_open(2, std::chrono::seconds(15)), track_path(0));

  // Most of the minute gone: it goes on playing.
  ASSERT_EQ(corv({"time", "set", time_after(started, 45)}), 0);
  size_t before = opened().size();
  EXPECT_NE(wait_for_open(before, std::chrono::seconds(15)), "") << "the list stopped early";
  // The minute over: the sleep ends within a second or two, and the clock is back.
  ASSERT_EQ(corv({"time", "set", time_after(started, 65)}), 0);
  EXPECT_TRUE(wait_for_clock(clock)) << "the sleep did not end with its minute";
  before = opened().size();
  std::this_thread::sleep_for(std::chrono::seconds(static_cast<int>(TrackSeconds) + 1));
  EXPECT_EQ(opened().size(), before) << "a track played after the stop time";
}

TEST_F(SleepOnScreenTest, PauseNextAndPreviousFromTheMenuDoWhatTheySay) {
  store_sleep(0, SleepFolder, true, 30);
  start_main_program();
  std::vector<uint8_t> clock = clock_bands();
  open_sleep_dialog();
  ASSERT_EQ(play(), track_path(0));

  // "Следующий": the second track.
  size_t before = opened().size();
  sleep_menu(Next);
  EXPECT_EQ(wait_for_open(before, std::chrono::seconds(5)), track_path(1));
  // "Предыдущий": the first again.
  before = opened().size();
  sleep_menu(Previous);
  EXPECT_EQ(wait_for_open(before, std::chrono::seconds(5)), track_path(0));

  // "Пауза": nothing ends or starts for longer than a track lasts.
  size_t pauses = lines_of("sound.pause", "Corvane").size();
  sleep_menu(Pause);
  ASSERT_TRUE(wait_until([&] { return lines_of("sound.pause", "Corvane").size() > pauses; }));
  EXPECT_TRUE(paused(lines_of("sound.pause", "Corvane").back()));
  before = opened().size();
  size_t ends = lines_of("sound.end", "Corvane").size();
  std::this_thread::sleep_for(std::chrono::seconds(static_cast<int>(TrackSeconds) + 1));
  EXPECT_EQ(opened().size(), before) << "a track started while paused";
  EXPECT_EQ(lines_of("sound.end", "Corvane").size(), ends) << "a track ended while paused";

  // "Следующий" while paused resumes and plays the second track.
  sleep_menu(Next);
  EXPECT_EQ(wait_for_open(before, std::chrono::seconds(5)), track_path(1));
  EXPECT_FALSE(paused(lines_of("sound.pause", "Corvane").back())) << "the player was not resumed";
  // And it plays on by itself: the third track follows.
  EXPECT_EQ(wait_for_open(before + 1, std::chrono::seconds(15)), track_path(2));

  // "Стоп": the clock, and nothing more plays.
  sleep_menu(Stop);
  EXPECT_TRUE(wait_for_clock(clock)) << "\"Стоп\" did not return to the clock";
  before = opened().size();
  std::this_thread::sleep_for(std::chrono::seconds(static_cast<int>(TrackSeconds) + 1));
  EXPECT_EQ(opened().size(), before) << "a track played after \"Стоп\"";
}

// An alarm that comes while the music plays ends the music and rings; after the ring the
// music does not come back.
TEST_F(SleepOnScreenTest, AlarmDuringTheMusicEndsItAndRings) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:45"}), 0);
  set_alarm(0, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", std::string(MainKey) + "\\Alarms\\0", "Days", "dword", "127"}), 0);
  store_sleep(0, SleepFolder, true, 30);
  start_main_program();
  ASSERT_TRUE(wait_until([this] { return !lines_of("notify.set", "Corvane").empty(); }));
  open_sleep_dialog();
  ASSERT_EQ(play(), track_path(0));

  size_t rings = dialog_opens(DialogAlarmRingPortrait);
  ASSERT_TRUE(wait_until([&] { return dialog_opens(DialogAlarmRingPortrait) > rings; },
                         std::chrono::seconds(40)))
      << "the alarm did not ring";
  // The track that played was stopped, and the ring sounds.
  ASSERT_TRUE(wait_until([this] {
    for (const std::string& line : lines_of("sound.play", "Corvane")) {
      if (json_field(line, "path").ends_with("\\buzz.wav")) return true;
    }
    return false;
  })) << "the alarm is silent";
  size_t played = opened().size();
  std::vector<std::string> stops = lines_of("sound.stop", "Corvane");
  ASSERT_FALSE(stops.empty()) << "the music was not stopped";
  EXPECT_TRUE(json_field(stops.front(), "path").starts_with(SleepFolder)) << stops.front();

  // The ring stopped with its key: no track plays again.
  key("F2");
  std::this_thread::sleep_for(std::chrono::seconds(static_cast<int>(TrackSeconds) + 1));
  for (size_t at = played; at < opened().size(); ++at) {
    EXPECT_FALSE(opened()[at].starts_with(SleepFolder)) << opened()[at];
  }
}

// A playlist from the sound chooser plays its references in its own order, a single file
// plays once; each then leaves the clock.
TEST_F(SleepOnScreenTest, PlaylistAndSingleFilePlayAsSources) {
  // The user's playlist, in the device's code page: the third track, then the first.
  std::ofstream(device_.root() / "My Documents" / "Сон.asx", std::ios::binary)
      << "<ASX version = \"3.0\">\r\n"
      << "  <ENTRY><REF HREF = \"" << in_code_page(track_path(2)) << "\" /></ENTRY>\r\n"
      << "  <ENTRY><REF HREF = \"" << in_code_page(track_path(0)) << "\" /></ENTRY>\r\n"
      << "</ASX>\r\n";
  store_sleep(0, "", false, 30);
  start_main_program();
  std::vector<uint8_t> clock = clock_bands();

  // The chooser's only playlist.
  open_sleep_dialog();
  choose_in_chooser(PlayListKind, 0);
  size_t before = opened().size();
  EXPECT_EQ(play(), track_path(2));
  EXPECT_EQ(wait_for_open(before + 1, std::chrono::seconds(15)), track_path(0));
  EXPECT_TRUE(wait_for_clock(clock)) << "the playlist's end did not return to the clock";
  EXPECT_EQ(opened().size(), before + 2);
  EXPECT_EQ(reg_get("SleepPathType"), "1");

  // The chooser's second sound.
  open_sleep_dialog();
  choose_in_chooser(FileKind, 1);
  before = opened().size();
  EXPECT_EQ(play(), track_path(1));
  EXPECT_TRUE(wait_for_clock(clock)) << "the file's end did not return to the clock";
  EXPECT_EQ(opened().size(), before + 1);
  EXPECT_EQ(reg_get("SleepPathType"), "2");
  EXPECT_EQ(reg_get("SleepPath"), track_path(1));
}

// A real playlist whose references are all on the network: refused when chosen, with
// nothing stored.
TEST_F(SleepOnScreenTest, TestdataPlaylistWithoutMusicOnTheDeviceIsRefused) {
  CORV_REQUIRE_TESTDATA();
  fs::copy_file(testdata_folder() / "asx" / "lizzy-test06.asx",
                device_.root() / "My Documents" / "lizzy-test06.asx");
  store_sleep(0, SleepFolder, false, 30);
  start_main_program();
  open_sleep_dialog();
  size_t ended = dialog_ends(DialogSoundChooser);
  choose(PlayListKind);
  key("F1");
  EXPECT_EQ(wait_for_dialog_end(DialogSoundChooser, ended), 1);
  ASSERT_TRUE(wait_until([&] {
    for (const std::string& line : lines_of("msgbox", "Corvane")) {
      if (json_field(line, "text") == "Поддерживаемые файлы не найдены") return true;
    }
    return false;
  })) << "the playlist was not refused";
  EXPECT_EQ(reg_get("SleepPath"), SleepFolder);
  EXPECT_EQ(reg_get("SleepPathType"), "0");
}

}  // namespace
}  // namespace corv::testing
