// A test device for the programs' sound layer: the stream engine on SDL's disk driver
// (much faster than real time, so a sound of a fraction of a second ends in a few
// milliseconds), the ten alarms in memory and the layer's globals fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/device_log_reader.h"
#include "support/test_device.h"

namespace corv::testing {

class SoundLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a 16-bit mono WAV tone into My Documents; its device path.
  std::u16string make_tone(const std::string& name, double seconds);
  // The log lines of an event whose path field is the given device path.
  static std::vector<std::string> lines_for(const std::string& event, const std::u16string& path);
  // The device's overall sound setting as device.conf keeps it: "sound" or "vibrate".
  static std::string profile();

  TestDevice device_;
};

// Milliseconds of a log line's "t" field, counted from an arbitrary origin.
int64_t log_time_ms(const std::string& line);

}  // namespace corv::testing
