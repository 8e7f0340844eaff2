// The device's waveform output volume, one-shot sounds, beeps and the sound profile.
//
// The volume word is the device's master level. The device has one volume control, like
// the handheld's speaker: the low 16 bits set the level of every channel (0 silence, 0xFFFF
// full level, linear) and the high 16 bits are kept but ignored. It is kept in device.conf
// (volume), so every process of the device sees the same level. The vibrate and silent profiles
// mute the device's sound output.
#pragma once

#include "corv/shell.h"
#include "corv/types.h"

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

// Only the device's own output (a null handle) is known; another handle gives
// MMSYSERR_INVALHANDLE.
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
// Sets the master level at once (logged as "volume.set").
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
// The device's output holds no queued buffers of its own, so this only checks the handle.
MMRESULT waveOutReset(HWAVEOUT device);

constexpr DWORD SND_SYNC = 0x00000000;
constexpr DWORD SND_ASYNC = 0x00000001;      // return at once
constexpr DWORD SND_NODEFAULT = 0x00000002;  // no default beep when the file does not play
constexpr DWORD SND_FILENAME = 0x00020000;   // path is a device file path

// Plays one sound file, stopping the previous one; a null path stops it. Without SND_ASYNC
// the call returns when the sound has played. FALSE when the file does not play (then the
// default beep sounds, unless SND_NODEFAULT).
BOOL PlaySoundW(LPCWSTR path, HINSTANCE module, DWORD flags);

constexpr UINT MB_DEFAULT_BEEP = 0xFFFFFFFFu;
// Sounds a short tone (every type sounds the same); returns at once.
BOOL MessageBeep(UINT type);

// Sound events and their settings. Only the overall event is known.
using SND_EVENT = DWORD;
constexpr SND_EVENT SND_EVENT_ALL = 0;

using SND_SOUNDTYPE = DWORD;
constexpr SND_SOUNDTYPE SND_SOUNDTYPE_ON = 0;       // sound on
constexpr SND_SOUNDTYPE SND_SOUNDTYPE_FILE = 1;     // a sound file (not for the overall event)
constexpr SND_SOUNDTYPE SND_SOUNDTYPE_VIBRATE = 2;  // vibrate: sound output muted
constexpr SND_SOUNDTYPE SND_SOUNDTYPE_NONE = 3;     // silent: sound output muted

struct SNDFILEINFO {
  WCHAR szPathName[MAX_PATH];     // sound file; empty for the overall event
  WCHAR szDisplayName[MAX_PATH];  // its name as shown to the user; empty for the overall event
  SND_SOUNDTYPE sstType;
};

// The overall event's setting, from device.conf (sound_profile). E_INVALIDARG for another
// event or a null record.
HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* information);
// Sets the overall event's setting: SND_SOUNDTYPE_ON, _VIBRATE or _NONE; persisted in
// device.conf and applied to the output at once. suppress_ui is accepted for shape.
HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* information, BOOL suppress_ui);
