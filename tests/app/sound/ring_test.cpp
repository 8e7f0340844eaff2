// The ring: its volume and sound profile around the ring, and its repetition.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/shell/program_state.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_layer_fixture.h"
#include "base/device.h"
#include "base/unicode.h"
#include "core/alarm_store.h"
#include "core/registry_access.h"
#include "corv/fsound.h"

namespace corv::testing {
namespace {

using RingTest = SoundLayerTest;

// The same value as the "0x44443333" volume property. Its two halves differ, so a restore that
// mixed them up or wrote one into both would show.
constexpr DWORD kUserVolume = 0x44443333u;

struct VolumeCase {
  const char* name;
  bool apply_alarm_volume;
  bool use_system_volume;
  bool os_version_5;
  const char* profile_before;
  DWORD volume_while_ringing;
  const char* profile_while_ringing;
  bool profile_written;  // any "sound.profile" line at all
};

// Each row sets the device and the alarm, starts the ring, compares volume and profile while it is
// active, then stops and closes it and expects the user's own values back. The rows share one
// device, so the properties are written anew each time.
TEST_F(RingTest, AlarmVolumeAndProfileHoldOnlyWhileTheRingRings) {
  const VolumeCase kCases[] = {
      {"own volume, vibrate, version 5", true, false, true, "vibrate", 0x7FFF, "sound", true},
      {"own volume, sound on, version 5", true, false, true, "sound", 0x7FFF, "sound", false},
      {"own volume, vibrate, version 4", true, false, false, "vibrate", 0x7FFF, "vibrate", false},
      {"system volume", true, true, true, "vibrate", kUserVolume, "vibrate", false},
      {"countdown ring", false, false, true, "vibrate", kUserVolume, "vibrate", false},
  };
  std::u16string tone = make_tone("ring.wav", 0.2);
  for (const VolumeCase& row : kCases) {
    SCOPED_TRACE(row.name);
    // The log keeps growing from row to row, so a write by this row is seen as growth over this
    // count.
    size_t profile_lines = log_lines("sound.profile").size();
    device_.set_property("sound_profile", row.profile_before);
    device_.set_property("volume", "0x44443333");
    IsOsVersion5 = row.os_version_5 ? 1 : 0;
    // Entry 3 instead of the 0 that SetUp leaves, so the settings below belong to the alarm the
    // index points at.
    RingingAlarmIndex = 3;
    AlarmTable[3].UseSystemVol = row.use_system_volume ? TRUE : FALSE;
    AlarmTable[3].Volume = 5;

    ASSERT_TRUE(RingPlay(tone.c_str(), row.apply_alarm_volume));
    EXPECT_EQ(GetWaveVolume(), row.volume_while_ringing);
    EXPECT_EQ(profile(), row.profile_while_ringing);
    RingStop();
    // Takes the same flag as RingPlay; volume and profile are checked only after this call, when
    // both must be back.
    RingClose(row.apply_alarm_volume);

    EXPECT_EQ(GetWaveVolume(), kUserVolume);
    EXPECT_EQ(profile(), row.profile_before);
    EXPECT_EQ(log_lines("sound.profile").size() > profile_lines, row.profile_written);
    EXPECT_EQ(SoundOpenCount, 0);
    EXPECT_EQ(RingStream.load(), nullptr);
  }
}

TEST_F(RingTest, RepeatsHalfASecondApartUntilStopped) {
  std::u16string tone = make_tone("short.wav", 0.1);
  ASSERT_TRUE(RingPlay(tone.c_str(), false));
  // Three plays give two gaps to measure.
  ASSERT_TRUE(wait_until([&] { return lines_for("sound.play", tone).size() >= 3; },
                         std::chrono::seconds(20)));
  std::vector<std::string> plays = lines_for("sound.play", tone);
  // Each repetition waits its half second after the end; the disk output plays the tenth
  // of a second of sound in far less than that.
  for (size_t index = 1; index < plays.size(); ++index) {
    // The 450 leaves 50 ms of slack below the half second.
    EXPECT_GE(log_time_ms(plays[index]) - log_time_ms(plays[index - 1]), 450);
  }
  RingStop();
  size_t after_stop = lines_for("sound.play", tone).size();
  // Three times the half-second pause, so a repetition still pending at the stop would have been
  // logged by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(lines_for("sound.play", tone).size(), after_stop) << "the ring started again";
  RingClose(false);
  EXPECT_FALSE(lines_for("sound.close", tone).empty());
}

// A failed start has to undo its own volume and profile changes before returning, while its engine
// user is released separately by RingClose. The values are therefore checked twice: after the
// failure, and again after the close, which must not disturb them.
TEST_F(RingTest, AFileThatDoesNotOpenPutsTheVolumeBackAndReportsNothing) {
  device_.set_property("sound_profile", "vibrate");
  device_.set_property("volume", "0x44443333");
  // SetUp left RingingAlarmIndex at 0, so this is the ringing alarm's entry.
  AlarmTable[0].UseSystemVol = FALSE;
  AlarmTable[0].Volume = 10;
  EXPECT_FALSE(RingPlay(u"\\My Documents\\missing.wav", true));
  EXPECT_EQ(lines_for("sound.open", u"\\My Documents\\missing.wav").size(), 6u);
  EXPECT_EQ(GetWaveVolume(), kUserVolume);
  EXPECT_EQ(profile(), "vibrate");
  EXPECT_TRUE(log_lines("msgbox").empty());
  // The engine's user stays until the caller's RingClose.
  EXPECT_EQ(SoundOpenCount, 1);
  RingStop();
  RingClose(true);
  EXPECT_EQ(SoundOpenCount, 0);
  EXPECT_EQ(GetWaveVolume(), kUserVolume);
  EXPECT_EQ(profile(), "vibrate");
}

// The record of the volume before the ring, as a restore after a crash would read it: the
// saved word and the vibrate flag, or nothing.
struct VolumeRecord {
  bool present = false;
  DWORD volume = 0;
  DWORD was_vibrate = 0;
};

VolumeRecord ring_volume_record() {
  VolumeRecord record;
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane");
  if (key == nullptr) return record;
  record.present = ReadNumber(key, u"SavedWaveVolume", &record.volume);
  ReadNumber(key, u"ProfileWasVibrate", &record.was_vibrate);
  RegCloseKey(key);
  return record;
}

// The device on vibrate at the user's volume; alarm 3, at its own volume step 5, rings on a
// version 5 device.
void ring_alarm_three_on_vibrate() {
  set_device_property("sound_profile", "vibrate");
  set_device_property("volume", "0x44443333");
  IsOsVersion5 = 1;
  RingingAlarmIndex = 3;
  AlarmTable[3].UseSystemVol = FALSE;
  AlarmTable[3].Volume = 5;
}

// The wait before a ring keeps the record early and changes nothing; a volume the user
// changes after that is what the ring records and puts back, not the early one.
TEST_F(RingTest, PreparingKeepsTheRecordEarlyAndTheRingRecordsWhatTheVolumeIsWhenItStarts) {
  std::u16string tone = make_tone("ring.wav", 0.2);
  ring_alarm_three_on_vibrate();

  PrepareRing();
  VolumeRecord early = ring_volume_record();
  EXPECT_TRUE(early.present);
  EXPECT_EQ(early.volume, kUserVolume);
  EXPECT_EQ(early.was_vibrate, 1u);
  EXPECT_EQ(GetWaveVolume(), kUserVolume);
  EXPECT_EQ(profile(), "vibrate");
  EXPECT_TRUE(log_lines("sound.open").empty());

  device_.set_property("volume", "0x22221111");
  ASSERT_TRUE(RingPlay(tone.c_str(), true));
  VolumeRecord ringing = ring_volume_record();
  EXPECT_TRUE(ringing.present);
  EXPECT_EQ(ringing.volume, 0x22221111u);
  EXPECT_EQ(ringing.was_vibrate, 1u);
  EXPECT_EQ(GetWaveVolume(), 0x7FFFu);
  RingStop();
  RingClose(true);
  EXPECT_EQ(GetWaveVolume(), 0x22221111u);
  EXPECT_EQ(profile(), "vibrate");
  EXPECT_FALSE(ring_volume_record().present);

  // An alarm at the system volume keeps no record.
  AlarmTable[3].UseSystemVol = TRUE;
  PrepareRing();
  EXPECT_FALSE(ring_volume_record().present);
}

ino_t file_identity(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Late in the wait the alarm's level is set, so that the ring's start waits for no write
// of device.conf; the ring keeps what the device was before it, and a level no ring took
// is put back after the dialog.
TEST_F(RingTest, APreparedLevelIsWhatTheRingFindsAndTheDeviceBeforeItComesBack) {
  std::u16string tone = make_tone("ring.wav", 0.2);
  ring_alarm_three_on_vibrate();
  const std::filesystem::path conf = device_.folder() / "device.conf";

  PrepareRing();
  PrepareRingLevel();
  EXPECT_EQ(GetWaveVolume(), 0x7FFFu);
  EXPECT_EQ(profile(), "sound");
  VolumeRecord prepared = ring_volume_record();
  EXPECT_TRUE(prepared.present);
  EXPECT_EQ(prepared.volume, kUserVolume);
  EXPECT_EQ(prepared.was_vibrate, 1u);

  const ino_t before_ring = file_identity(conf);
  ASSERT_TRUE(RingPlay(tone.c_str(), true));
  EXPECT_EQ(file_identity(conf), before_ring) << "the ring's start rewrote device.conf";
  EXPECT_EQ(GetWaveVolume(), 0x7FFFu);
  EXPECT_EQ(ring_volume_record().volume, kUserVolume);
  RingStop();
  RingClose(true);
  ReleasePreparedRing();
  EXPECT_EQ(GetWaveVolume(), kUserVolume);
  EXPECT_EQ(profile(), "vibrate");
  EXPECT_FALSE(ring_volume_record().present);

  // A dialog that never started its sound: the level goes back after it.
  PrepareRing();
  PrepareRingLevel();
  ASSERT_EQ(GetWaveVolume(), 0x7FFFu);
  ReleasePreparedRing();
  EXPECT_EQ(GetWaveVolume(), kUserVolume);
  EXPECT_EQ(profile(), "vibrate");
  EXPECT_FALSE(ring_volume_record().present);

  // An alarm at the system volume changes nothing.
  AlarmTable[3].UseSystemVol = TRUE;
  PrepareRing();
  PrepareRingLevel();
  EXPECT_EQ(GetWaveVolume(), kUserVolume);
  EXPECT_EQ(profile(), "vibrate");
  EXPECT_FALSE(ring_volume_record().present);
}

}  // namespace
}  // namespace corv::testing
