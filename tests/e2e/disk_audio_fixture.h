// An end-to-end device whose programs play into SDL's disk driver, in real time, so that a
// test can hear what the device played.
#pragma once

#include <memory>

#include "e2e/e2e_fixture.h"
#include "platform/sound/sound_fixture.h"

namespace corv::testing {

class DiskAudioTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    // Whatever the install started goes, so every program from now on plays into the disk
    // driver's FIFO, in real time.
    corv({"stop"});
    capture_ = std::make_unique<OutputCapture>(device_.folder() / "output.raw");
    device_.set_property("audio_driver", "disk");
    device_.set_property("audio_file", (device_.folder() / "output.raw").string());
  }
  void TearDown() override {
    EndToEndTest::TearDown();
    capture_.reset();
  }

  std::unique_ptr<OutputCapture> capture_;
};

}  // namespace corv::testing
