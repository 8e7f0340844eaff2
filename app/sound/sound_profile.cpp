// The device's overall sound setting (the sound event "all"): sound on or vibrate.
#include "app/sound/sound.h"
#include "corv/wave_audio.h"

namespace {

void SetOverallSoundType(SND_SOUNDTYPE type) {
  SNDFILEINFO information{};
  information.sstType = type;
  SndSetSound(SND_EVENT_ALL, &information, TRUE);
}

}  // namespace

bool SoundProfileIsVibrate() {
  SNDFILEINFO information{};
  if (!SUCCEEDED(SndGetSound(SND_EVENT_ALL, &information))) return false;
  return information.sstType == SND_SOUNDTYPE_VIBRATE;
}

void SoundProfileSetVibrate() { SetOverallSoundType(SND_SOUNDTYPE_VIBRATE); }

void SoundProfileSetOn() { SetOverallSoundType(SND_SOUNDTYPE_ON); }
