/*
 * Gives each sound test a known starting state: SDL's disk driver as output, the layer's globals
 * at their initial values and a freshly reset alarm table. Tests then make tones on the device,
 * run the layer, and read the results back from the device log and configuration. It also defines
 * the texts and the version flag that the sound layer and alarm core link against. Teardown shuts
 * the engine whatever user count the test left behind.
 */
#include "app/sound/sound_layer_fixture.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numbers>

#include "app/shell/program_state.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "base/device.h"
#include "base/unicode.h"
#include "core/alarm_store.h"
#include "core/program_texts.h"
#include "corv/fsound.h"

// The main program's texts, which the sound layer and the alarm core use.
extern const WCHAR DefaultAlarmName[] = u"БезИмени";
// A const at namespace scope has internal linkage by default; extern lets other translation units
// link to it.
extern const WCHAR AlarmNotSetText[] = u"Сигнал не установлен";
extern const WCHAR ChimeOpenFailedCaption[] = u"Неудалось";
extern const WCHAR ChimeUnplayableText[] = u"Невозможно проиграть!";
// Set by the main program's start-up; each test picks its flavour.
BYTE IsOsVersion5 = 1;

namespace corv::testing {

void SoundLayerTest::SetUp() {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", (device_.folder() / "output.raw").c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "1", 1);
  // These globals outlive the fixture object, so values from the previous test would otherwise
  // carry over.
  SoundOpenCount = 0;
  RingStream = nullptr;
  SleepStream = nullptr;
  ChimeStream = nullptr;
  RingStopping = 0;
  SleepStopping = 0;
  ChimeEnded = 0;
  SleepListEnded = 0;
  SavedWaveVolume = 0;
  ProfileWasVibrate = 0;
  IsOsVersion5 = 1;
  RingingAlarmIndex = 0;
  // The table must exist before ResetAlarms fills it.
  ASSERT_TRUE(CreateAlarmTable());
  ResetAlarms();
}

void SoundLayerTest::TearDown() {
  // Closes the engine directly, not through the counted close, because a test may end with users
  // still counted, as the chime tests do.
  FSOUND_Close();
  SoundOpenCount = 0;
  FreeAlarmTable();
}

std::u16string SoundLayerTest::make_tone(const std::string& name, double seconds) {
  constexpr int kRate = 22050;
  std::filesystem::path host = device_.root() / "My Documents" / name;
  std::filesystem::create_directories(host.parent_path());
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(host.c_str(), SFM_WRITE, &info);
  // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
  // an empty path returned.
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return {};
  std::vector<double> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    // At 22050 samples a second, 441 Hz takes exactly 50 samples per period; half amplitude stays
    // clear of clipping.
    samples[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / kRate);
  }
  sf_write_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return u"\\My Documents\\" + to_utf16(name);
}

std::vector<std::string> SoundLayerTest::lines_for(const std::string& event,
                                                   const std::u16string& path) {
  std::vector<std::string> found;
  for (const std::string& line : log_lines(event)) {
    if (json_field(line, "path") == to_utf8(path)) found.push_back(line);
  }
  return found;
}

int64_t log_time_ms(const std::string& line) {
  std::tm calendar{};
  int milliseconds = 0;
  if (std::sscanf(json_field(line, "t").c_str(), "%d-%d-%dT%d:%d:%d.%d", &calendar.tm_year,
                  &calendar.tm_mon, &calendar.tm_mday, &calendar.tm_hour, &calendar.tm_min,
                  &calendar.tm_sec, &milliseconds) != 7) {
    // A time that does not parse counts as 0.
    return 0;
  }
  // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm reads
  // the fields as UTC, so no daylight saving shift enters the differences.
  calendar.tm_year -= 1900;
  calendar.tm_mon -= 1;
  return int64_t{timegm(&calendar)} * 1000 + milliseconds;
}

std::string SoundLayerTest::profile() { return device_config().sound_profile; }

}  // namespace corv::testing
