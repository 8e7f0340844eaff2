// The waveform volume, PlaySound, MessageBeep and the sound profile (SndGetSound and
// SndSetSound for the overall event).
#include <cstdio>
#include <string>

#include "base/device.h"
#include "base/device_log.h"
#include "corv/wave_audio.h"
#include "sound/sound_engine.h"

using corv::sound::Engine;

namespace {

// device.conf sound_profile values.
constexpr char kProfileSound[] = "sound";
constexpr char kProfileVibrate[] = "vibrate";
constexpr char kProfileSilent[] = "silent";

}  // namespace

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  if (device != nullptr) return MMSYSERR_INVALHANDLE;
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  *volume = corv::device_config().volume;
  return MMSYSERR_NOERROR;
}

// The word goes two ways: as text into the device configuration, where waveOutGetVolume reads it
// back, and as a number to the engine. Only a null device is accepted, and that is checked before
// either happens.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  if (device != nullptr) return MMSYSERR_INVALHANDLE;
  char word[16];
  // Eight padded hex digits after 0x make ten characters and a terminator, which fit the 16: a
  // volume of 0x8000 is kept as 0x00008000.
  std::snprintf(word, sizeof word, "0x%08X", static_cast<unsigned>(volume));
  // The sound follows even when device.conf cannot keep the word (a full disk): a ring is
  // still heard at its level, and the caller hears that the word was not kept.
  bool kept = corv::set_device_property("volume", word);
  Engine::instance().apply_volume_word(volume);
  corv::LogLine("volume.set").add("word", static_cast<int64_t>(volume)).write();
  return kept ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  return device == nullptr ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

// A null path is a request to stop, not an error, and answers TRUE whether or not anything was
// playing.
BOOL PlaySoundW(LPCWSTR path, HINSTANCE /*module*/, DWORD flags) {
  if (path == nullptr) {
    Engine::instance().stop_once();
    return TRUE;
  }
  bool played = Engine::instance().play_once(std::u16string(path), (flags & SND_ASYNC) == 0);
  // The beep stands in for a sound that could not be played, unless SND_NODEFAULT forbids it. The
  // caller still gets FALSE, even when the beep was heard.
  if (!played && (flags & SND_NODEFAULT) == 0) Engine::instance().beep();
  return played ? TRUE : FALSE;
}

BOOL MessageBeep(UINT /*type*/) { return Engine::instance().beep() ? TRUE : FALSE; }

HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* information) {
  if (event != SND_EVENT_ALL || information == nullptr) return E_INVALIDARG;
  std::string profile = corv::device_config().sound_profile;
  information->szPathName[0] = 0;
  information->szDisplayName[0] = 0;
  // Only the two quiet profiles are compared, so an empty or unknown word in the configuration
  // counts as sound on.
  information->sstType = profile == kProfileVibrate  ? SND_SOUNDTYPE_VIBRATE
                         : profile == kProfileSilent ? SND_SOUNDTYPE_NONE
                                                     : SND_SOUNDTYPE_ON;
  return S_OK;
}

HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* information, BOOL /*suppress_ui*/) {
  if (event != SND_EVENT_ALL || information == nullptr) return E_INVALIDARG;
  const char* profile = nullptr;
  switch (information->sstType) {
    case SND_SOUNDTYPE_ON:
      profile = kProfileSound;
      break;
    case SND_SOUNDTYPE_VIBRATE:
      profile = kProfileVibrate;
      break;
    case SND_SOUNDTYPE_NONE:
      profile = kProfileSilent;
      break;
    default:
      // Leaving here keeps an unknown type from touching the configuration or the engine, and
      // guarantees that profile is not null below.
      return E_INVALIDARG;
  }
  bool kept = corv::set_device_property("sound_profile", profile);
  // Vibrate mutes the engine just as silent does. This happens even if the property was not kept,
  // so E_FAIL means the profile was not stored, not that nothing changed.
  Engine::instance().apply_muted(information->sstType != SND_SOUNDTYPE_ON);
  corv::LogLine("sound.profile").add("profile", profile).write();
  return kept ? S_OK : E_FAIL;
}
