// The device's stream engine: the sound library's FSOUND stream calls that the programs use.
//
//   FSOUND_SetOutput(FSOUND_OUTPUT_WINMM);
//   if (FSOUND_Init(22050, 32, 0)) {
//     FSOUND_STREAM* stream = FSOUND_Stream_Open("\\My Documents\\a.mp3", FSOUND_NORMAL, 0, 0);
//     FSOUND_Stream_SetEndCallback(stream, OnEnd, nullptr);
//     FSOUND_Stream_Play(FSOUND_FREE, stream);  // returns at once; OnEnd runs at the end
//     ...
//     FSOUND_Stream_Stop(stream);
//     FSOUND_Stream_Close(stream);
//     FSOUND_Close();
//   }
//
// Words: a frame is one sample for every channel of the sound at one instant; a channel
// (in FSOUND_Stream_Play and FSOUND_SetPaused) is one of the engine's 32 software voices that
// a stream plays on, not a left or right channel.
//
// Threads: every call may be made from any thread. End callbacks run on the engine's own
// notifier thread, one at a time, never inside the audio output: a callback may sleep, and
// may call any FSOUND function, the stream's own Play, Stop and Close included. A stream
// ends when its file has decoded to its last frame and that frame has been mixed; a stream
// opened with FSOUND_LOOP_NORMAL starts again by itself and never ends. Stopping a stream
// does not call its end callback, and an end that was about to be reported when the stream
// was stopped, played again or closed is dropped.
//
// Output: SDL2 audio. SDL picks the host's sound server or card by itself (PulseAudio,
// PipeWire, ALSA); device.conf's audio_driver = dummy plays into nothing and
// audio_driver = disk into the file audio_file names, for hosts without sound and for tests
// (SDL_AUDIODRIVER and SDL_DISKAUDIOFILE do the same for one process). Without any
// usable driver FSOUND_Init fails.
//
// Paths are device paths in the device's code page (UTF-8 or 1251), at most 259 bytes.
// WAV, Ogg Vorbis and MP3 files play; a file that cannot be decoded is refused at the open,
// and so is one that holds less than 20 ms of sound or stays below -60 dB of full scale
// throughout its first minute (a ring that starts quietly, or a track after a silent start,
// still plays). The decoder's reason goes to the device log; the sound libraries never
// write to the terminal.
//
// Errors: every call that can fail records on the calling thread why it failed, and
// FSOUND_GetError tells the reason of the last failed call; a call that succeeds leaves
// FMOD_ERR_NONE. FMOD_ERR_FILE_NOTFOUND and FMOD_ERR_FILE_FORMAT are lasting (the same file
// fails the same way until it is replaced); FMOD_ERR_INIT means no sound output could be
// opened, and the engine then answers at once for a second instead of probing again; it is
// not lasting, so a caller may try again later.
#pragma once

#include "corv/types.h"

// A stream: one opened sound file. Handles stay valid until FSOUND_Stream_Close or
// FSOUND_Close; a closed handle is refused by every call, never reused.
struct FSOUND_STREAM;

// Called when a stream has played to its end; buffer and length are null and 0, user is
// the value given to FSOUND_Stream_SetEndCallback. The result is not used.
using FSOUND_STREAMCALLBACK = signed char (*)(FSOUND_STREAM* stream, void* buffer, int length,
                                              void* user);

constexpr int FSOUND_OUTPUT_WINMM = 1;  // the platform's waveform output

constexpr int FSOUND_FREE = -1;  // FSOUND_Stream_Play: any free channel
constexpr int FSOUND_ALL = -3;   // FSOUND_SetPaused: every channel

// Open modes. FSOUND_NORMAL (16-bit, signed, mono) is accepted for shape: files play in
// their own format, mono or stereo. FSOUND_LOOP_NORMAL repeats the file without end.
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x00000002;
constexpr unsigned int FSOUND_NORMAL = 0x00000130;

// Tag field types of FSOUND_Stream_GetTagField.
constexpr int FSOUND_TAGFIELD_VORBISCOMMENT = 0;  // name: field name; value: UTF-8 text
constexpr int FSOUND_TAGFIELD_ID3V1 = 1;          // "TITLE", "ARTIST", "ALBUM"; Latin-1 text
constexpr int FSOUND_TAGFIELD_ID3V2 = 2;  // name: frame id ("TIT2"); value: encoding byte + text

// Reasons of a failed call, as FSOUND_GetError reports them.
enum FMOD_ERRORS : int {
  FMOD_ERR_NONE = 0,           // the last call succeeded
  FMOD_ERR_UNINITIALIZED = 2,  // FSOUND_Init has not succeeded (or FSOUND_Close was called)
  FMOD_ERR_INIT = 3,           // no sound output could be opened (no card, no driver)
  FMOD_ERR_PLAY = 5,           // the output failed to start for a play
  FMOD_ERR_FILE_NOTFOUND = 9,  // the path does not map to an existing file
  // The file exists but is no sound the engine plays: not decodable, an unsupported
  // format, too short, or silent throughout its first seconds.
  FMOD_ERR_FILE_FORMAT = 10,
  FMOD_ERR_FILE_BAD = 11,       // the file exists but cannot be read
  FMOD_ERR_MEMORY = 12,         // the stream could not be made (resources)
  FMOD_ERR_INVALID_PARAM = 14,  // a bad argument: closed handle, unknown channel, bad text
  FMOD_ERR_CHANNEL_ALLOC = 17,  // no free channel to play on
};

// The reason of the last failed FSOUND call on this thread; FMOD_ERR_NONE after a call
// that succeeded.
FMOD_ERRORS FSOUND_GetError();

// Picks the output; only FSOUND_OUTPUT_WINMM is known. Call before FSOUND_Init.
bool FSOUND_SetOutput(int output_type);
// Opens the sound output (SDL audio at the host device's own rate; device.conf's
// audio_driver, else SDL_AUDIODRIVER, picks the driver). The mixing rate is accepted for
// shape: the engine mixes at the output's rate. At most max_software_channels (up to 32)
// streams play at once. Fails (FMOD_ERR_INIT) when no output can be opened; the caller may
// retry, and for a second after a failure a retry with the same driver settings fails at
// once without probing the host again. Calling it again while initialised succeeds.
bool FSOUND_Init(int mixing_rate, int max_software_channels, unsigned int flags);
// Stops and closes every stream and closes the output.
void FSOUND_Close();
// Always false: the device's files report their errors at the open.
bool FSOUND_File_HasFatalErrorOccurred();
// True once after each power-on of the device (corv power cycle) or resume of the host
// since the previous question; the first question only takes the starting point.
bool FSOUND_HasPowerOnOccurred();

// Opens a sound file for streaming; the engine must be initialised. offset and length
// must be 0 (whole file). Null when the path does not convert (FMOD_ERR_INVALID_PARAM) or
// map, the file is missing (FMOD_ERR_FILE_NOTFOUND) or unreadable (FMOD_ERR_FILE_BAD), or
// it holds no sound the engine plays (FMOD_ERR_FILE_FORMAT, see above); it answers within
// milliseconds either way, having decoded at most the file's first seconds. Reads the
// file's tags.
FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length);
// Sets (or, with a null callback, removes) the callback for the stream's end.
bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                  void* user);
// Plays the stream from its beginning on the given channel (FSOUND_FREE: the first free
// one). A stream that is playing starts again. Returns the channel, or -1 on failure
// (invalid stream, engine closed, no free channel).
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops the stream; false for an invalid handle.
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream);
// Stops and releases the stream; its tag fields go with it. False for an invalid handle.
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);
// Pauses or resumes one channel, or every channel with FSOUND_ALL. False for a channel
// that plays nothing.
bool FSOUND_SetPaused(int channel, bool paused);

// The stream's tag fields: ID3v2 text frames, then ID3v1 (MP3); Vorbis comments (Ogg).
bool FSOUND_Stream_GetNumTagFields(FSOUND_STREAM* stream, int* count);
// One field. name and value point into the stream and stay valid until it is closed;
// value holds length bytes and is followed by four zero bytes that length does not count,
// so it may be read as terminated single-byte or UTF-16 text.
bool FSOUND_Stream_GetTagField(FSOUND_STREAM* stream, int index, int* type, char** name,
                               void** value, int* length);
