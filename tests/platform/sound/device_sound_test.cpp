// The device's other sounds and reports: PlaySound, MessageBeep, the power-on report,
// and the built-in sounds that the build makes and the installer places.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "base/device.h"
#include "corv/wave_audio.h"
#include "platform/sound/sound_fixture.h"
#include "support/device_log_reader.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDeviceCommand = CORV_BUILD_DIR "/tools/corv-device";

// The rate of the output's last opening, from its log line.
double last_output_rate() {
  std::vector<std::string> lines = log_lines("sound.output");
  return lines.empty() ? 0.0 : static_cast<double>(json_number(lines.back(), "rate").value_or(0));
}

// Both open the output by themselves (FSOUND is closed here) and close it when done.
TEST_F(SoundTest, PlaySoundAndTheBeepPlayWithoutTheStreamEngine) {
  std::string path = make_tone("once.wav", 22050, 0.1, 0.5);
  std::u16string wide(path.begin(), path.end());
  std::string long_path = make_tone("long.wav", 22050, 10.0, 0.5);
  std::u16string long_wide(long_path.begin(), long_path.end());
  stop_engine();
  auto output_closed = [] { return sound::Engine::instance().output_rate() == 0; };
  ASSERT_TRUE(output_closed());

  // Without SND_ASYNC the call returns when the sound has played.
  ::setenv("SDL_DISKAUDIOFILE", (device_.folder() / "once.raw").c_str(), 1);
  EXPECT_TRUE(PlaySoundW(wide.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT));
  ASSERT_TRUE(eventually(output_closed));
  Recording once = read_recording(device_.folder() / "once.raw");
  // The output opened for the sound alone runs at its rate.
  EXPECT_EQ(last_output_rate(), 22050.0);
  EXPECT_NEAR(static_cast<double>(once.audible_frames()), 0.1 * 22050, 0.1 * 22050 * 0.03);
  EXPECT_NEAR(once.peak(0), 0.5f, 0.02f);

  // A null path stops the sound that plays.
  EXPECT_TRUE(PlaySoundW(long_wide.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
  EXPECT_FALSE(output_closed());
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
  EXPECT_TRUE(eventually(output_closed));

  EXPECT_FALSE(PlaySoundW(u"\\My Documents\\missing.wav", nullptr,
                          SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(output_closed());

  // The beep: short, and well below full scale.
  ::setenv("SDL_DISKAUDIOFILE", (device_.folder() / "beep.raw").c_str(), 1);
  EXPECT_TRUE(MessageBeep(MB_DEFAULT_BEEP));
  ASSERT_TRUE(eventually(output_closed));
  Recording beep = read_recording(device_.folder() / "beep.raw");
  const double rate = last_output_rate();
  ASSERT_GT(rate, 0.0);
  EXPECT_GT(static_cast<double>(beep.audible_frames()), 0.1 * rate);
  EXPECT_LT(static_cast<double>(beep.audible_frames()), 0.4 * rate);
  EXPECT_GT(beep.peak(0), 0.1f);
  EXPECT_LT(beep.peak(0), 0.5f);
}

TEST_F(SoundTest, PowerOnIsReportedOnceAfterEachPowerCycle) {
  FSOUND_HasPowerOnOccurred();  // the starting point, whatever came before
  EXPECT_FALSE(FSOUND_HasPowerOnOccurred());
  ASSERT_EQ(run_host_program({kDeviceCommand, "power", "cycle"}), 0);
  EXPECT_EQ(device_config().power_cycles, 1u);
  EXPECT_TRUE(FSOUND_HasPowerOnOccurred());
  EXPECT_FALSE(FSOUND_HasPowerOnOccurred()) << "reported once";
  ASSERT_EQ(run_host_program({kDeviceCommand, "power", "cycle"}), 0);
  ASSERT_EQ(run_host_program({kDeviceCommand, "power", "cycle"}), 0);
  EXPECT_TRUE(FSOUND_HasPowerOnOccurred());
  EXPECT_FALSE(FSOUND_HasPowerOnOccurred());
  EXPECT_EQ(run_host_program({kDeviceCommand, "power", "off"}), 2);
}

// The build synthesises the four built-in sounds; the installer copies them to the sounds
// folder, where they play through the engine.
TEST_F(SoundTest, BuiltInSoundsAreInstalledAndPlay) {
  ASSERT_EQ(run_host_program({kDeviceCommand, "install"}, device_.folder() / "install.txt"), 0)
      << read_host_file(device_.folder() / "install.txt");
  for (const char* name : {"buzz.wav", "CBuzzer.wav", "CBell.wav", "volume.wav"}) {
    SCOPED_TRACE(name);
    fs::path host = device_.root() / "IPSM" / "Program Files" / "Corvane" / "sounds" / name;
    SF_INFO info{};
    SNDFILE* file = sf_open(host.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 22050);
    std::vector<short> samples(static_cast<size_t>(info.frames));
    sf_read_short(file, samples.data(), info.frames);
    sf_close(file);
    EXPECT_GT(info.frames, 22050 / 4);
    EXPECT_LT(info.frames, 22050 * 4);
    // Quiet at both ends (no click when the ring repeats), loud enough in between, and
    // never at full scale.
    EXPECT_LT(std::abs(samples.front()), 200);
    EXPECT_LT(std::abs(samples.back()), 200);
    short loudest = 0;
    for (short sample : samples)
      loudest = std::max<short>(loudest, static_cast<short>(std::abs(sample)));
    EXPECT_GT(loudest, 8000);
    EXPECT_LT(loudest, 30000);

    std::string device_path = std::string("\\IPSM\\Program Files\\Corvane\\sounds\\") + name;
    FSOUND_STREAM* stream = open(device_path);
    ASSERT_NE(stream, nullptr);
    EndRecorder recorder;
    FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(recorder.wait_for(1));
    FSOUND_Stream_Close(stream);
  }
}

}  // namespace
}  // namespace corv::testing
