// The programs' sound layer over the device's stream engine (corv/fsound.h) and waveform
// volume (corv/wave_audio.h): a counted opening of the engine, three stream slots and
// their end handlers, and the alarm volume with the device's sound profile.
//
//   RingingAlarmIndex = 2;                        // app/sound/ringing_state.h
//   if (RingPlay(path, true)) { ... }             // repeats, half a second apart
//   RingStop();                                   // always stop before closing
//   RingClose(true);                              // puts volume and profile back
//
// Slots, each holding at most one stream:
// - RingStream: RingPlay; its end handler waits 500 ms and plays it again until RingStop.
// - SleepStream: SleepStreamOpen; its end handler belongs to the sleep player.
// - ChimeStream: ChimePlay; its end handler sets ChimeEnded.
//
// Threads: every operation is called on the user-interface thread. The end handlers run on
// the engine's notifier thread (never inside the audio output), so the flags they share
// with the user-interface thread are atomic bytes, and so are the slots they read. Each
// stop sets its flag before it stops the stream, so a handler that runs meanwhile finds it.
//
// Waits are plain sleeps on the calling thread: engine start-up 11 attempts 100 ms apart,
// an open 6 attempts 500 ms apart (one, when the file is there and does not decode), a
// close 6 attempts 200 ms apart.
//
// Paths: callers pass UTF-16 paths; the engine takes the device's code page in buffers of
// SoundPathBytes. A path that does not convert, or whose converted form does not fit,
// does not open (it fails like a missing file).
#pragma once

#include <atomic>
#include <cstdint>

#include "corv/fsound.h"
#include "corv/types.h"
#include "corv/window.h"

// Bytes of a converted path, the terminator included.
constexpr int SoundPathBytes = 260;

// Open mode of the ring and chime streams and of a sleep list's tracks; a sleep list of
// one entry adds FSOUND_LOOP_NORMAL so the engine repeats it by itself.
constexpr unsigned int SoundOpenMode = FSOUND_NORMAL;

// Users of the engine: it is started when the first one arrives and closed when the last
// one leaves.
extern LONG SoundOpenCount;

extern std::atomic<FSOUND_STREAM*> RingStream;
extern std::atomic<FSOUND_STREAM*> SleepStream;
extern std::atomic<FSOUND_STREAM*> ChimeStream;

// Set by RingStop; cleared at the start of every RingPlay.
extern std::atomic<uint8_t> RingStopping;
// Set by SleepStreamStop and by the sleep player while it stops or skips.
extern std::atomic<uint8_t> SleepStopping;
// Set by the chime end handler; cleared at the start of every ChimePlay. The main window
// clears it when it closes the ended chime.
extern std::atomic<uint8_t> ChimeEnded;
// Set when the last track of a list that does not repeat has ended (by the sleep player,
// or by the end handler itself when it has no window to tell); the main window's timer
// leaves sleep mode.
extern std::atomic<uint8_t> SleepListEnded;

// The volume word before an alarm rang with its own volume.
extern DWORD SavedWaveVolume;
// The device was on vibrate before the ring and was switched to sound on.
extern BYTE ProfileWasVibrate;

// ---- The engine -------------------------------------------------------------------------

// Adds a user; starts the engine when there was none. False (and no user added) when the
// engine did not start within 11 attempts.
bool SoundSystemOpen();
// Removes a user; closes the engine when none is left. Does nothing at zero.
void SoundSystemClose();
// The engine is started (some user holds it). Right after a failed RingPlay, false means
// the engine could not start: there is no sound output.
bool SoundSystemReady();
// Right after FSOUND_Stream_Open failed, before any other sound call: true when another
// attempt cannot change that (the file is there but holds no sound the engine plays, or
// cannot be read). Only a file that is not there yet (a storage card still waking) or a
// passing engine failure is worth a retry.
bool SoundOpenRefusedForGood();
// True when the device was powered off and on since the last question.
bool SoundPowerCycled();
// Pauses or resumes every channel.
void SoundPauseAll(bool paused);

// Converts a UTF-16 path to the device's code page. False, with bytes empty, when the path
// has a character the code page cannot represent or does not fit.
bool SoundPathToMultibyte(LPCWSTR path, char (&bytes)[SoundPathBytes]);

// Closes the stream a slot holds: FSOUND_Stream_Close up to 6 times, 200 ms after each
// refusal. The slot is empty afterwards whether or not the engine confirmed.
void CloseSoundSlot(std::atomic<FSOUND_STREAM*>& slot);

// ---- The ring ---------------------------------------------------------------------------

// Plays the ring sound on RingStream, repeating until RingStop. With applyAlarmVolume and
// an alarm (AlarmTable[RingingAlarmIndex]) that does not use the system volume, sets the
// alarm's volume step and, when IsOsVersion5, switches vibrate to sound on. False when the
// engine did not start (the caller's RingClose restores) or the file did not open in six
// attempts, or in one when it does not decode (restored here). Shows no message.
bool RingPlay(LPCWSTR path, bool applyAlarmVolume);
// Within the wait before an alarm rings: keeps now the record of the volume and profile
// that RingPlay with applyAlarmVolume keeps before it changes them, so that the ring's
// start does not wait for the record's write and flush. Nothing is changed or played.
void PrepareRing();
// Later within that wait, once the beep is over: sets the alarm's volume step and the
// profile as RingPlay would (recording the device before them first), so that the write
// and flush of the device's settings are not on the ring's road either; the next RingPlay
// keeps what was recorded and finds the level set. Nothing for an alarm at the system
// volume.
void PrepareRingLevel();
// After the ringing dialog: a level PrepareRingLevel set that no RingPlay took (the dialog
// never started its sound) is put back.
void ReleasePreparedRing();
// Sets RingStopping and stops RingStream; nothing on an empty slot.
void RingStop();
// Closes RingStream and removes the ring's user; with restoreVolume and an alarm with its
// own volume, puts back the saved volume and the vibrate profile.
void RingClose(bool restoreVolume);

// ---- The chime --------------------------------------------------------------------------

// Plays a sound once on ChimeStream and adds a user of the engine that stays until the
// caller's SoundSystemClose. Each of six failed opens (one, when the file does not decode)
// shows a box with the path and the caption ChimeOpenFailedCaption, then
// ChimeUnplayableText follows and the result is false. A stream that opens but does not
// start playing is closed again and the result is false too (logged, no box), since its end
// would never come.
bool ChimePlay(LPCWSTR path);
void ChimeStop();
// Closes ChimeStream; does not remove the user.
void ChimeClose();

// ---- The sleep player's track -----------------------------------------------------------

// Posted to SleepEndWindow when a sleep track has played to its end; lParam is the
// FSOUND_STREAM that ended. Handles are never reused, so the receiver can tell an end that
// a skip or a stop overtook.
constexpr UINT WM_SLEEP_TRACK_END = 0x8010;
// The window that hears of the sleep tracks' ends (the sleep player sets the main window).
// Without one, or when the post fails, a track's end is the end of the list.
extern std::atomic<HWND> SleepEndWindow;

// Opens one track into SleepStream (once, no retry: the sleep player retries) with the
// sleep end handler, and reads its tags into TrackTitle, TrackArtist and TrackAlbum
// (app/sound/sleep_state.h), setting TrackInfoChanged. loop: the sleep list has exactly
// one entry, which the engine then repeats by itself.
bool SleepStreamOpen(const char* path, LPCWSTR widePath, bool loop);
// Sets SleepStopping and stops SleepStream; nothing on an empty slot.
void SleepStreamStop();
// Closes SleepStream; does not remove a user.
void SleepStreamClose();

// ---- Volume and sound profile -----------------------------------------------------------

DWORD GetWaveVolume();
void SetWaveVolume(DWORD volume);
// The volume word of an alarm volume step: (step x 10) x 655.35 truncated, low word only
// (step 5 is 0x7FFF, 10 is 0xFFFF). Steps outside 0 to 10 count as the nearest of them.
DWORD AlarmVolumeWord(LONG step);
void SetAlarmVolumeStep(LONG step);
// The device's overall sound setting is vibrate.
bool SoundProfileIsVibrate();
void SoundProfileSetVibrate();
void SoundProfileSetOn();
// The record of SavedWaveVolume and ProfileWasVibrate in the registry while a ring has the
// device at its own level: kept before the level changes, forgotten once it is put back.
// A record that holds these values already (PrepareRing kept it) is left as it is.
void KeepRingVolumeRecord();
void ForgetRingVolumeRecord();
// At start-up: a record left by a ring that never ended (the program crashed) puts the
// volume and the profile back as they were before that ring.
void RestoreVolumeAfterCrashedRing();
