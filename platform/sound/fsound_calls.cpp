// The FSOUND calls: thin wrappers over the stream engine.
#include "corv/fsound.h"
#include "sound/last_error.h"
#include "sound/power_on.h"
#include "sound/sound_engine.h"

using corv::sound::Engine;

namespace {

// Starts a call: a call that succeeds leaves no error behind.
Engine& engine() {
  // Cleared before the engine runs, so that finish() can tell a reason set by this call from an
  // older one.
  corv::sound::set_last_error(FMOD_ERR_NONE);
  return Engine::instance();
}

// Ends a call: a failure the engine gave no reason for is a bad argument.
template <typename Result>
Result finish(Result result, bool failed) {
  // A reason the engine has set is kept: a play that finds no free channel stays
  // FMOD_ERR_CHANNEL_ALLOC, while an unknown handle, for which it sets none, becomes
  // FMOD_ERR_INVALID_PARAM.
  if (failed && corv::sound::last_error() == FMOD_ERR_NONE) {
    corv::sound::set_last_error(FMOD_ERR_INVALID_PARAM);
  }
  return result;
}

bool finish(bool ok) { return finish(ok, !ok); }

}  // namespace

// Does not go through engine(), which would clear the code before it is read.
FMOD_ERRORS FSOUND_GetError() { return corv::sound::last_error(); }

bool FSOUND_SetOutput(int output_type) {
  corv::sound::set_last_error(FMOD_ERR_NONE);
  return finish(output_type == FSOUND_OUTPUT_WINMM);
}

// The rate and flags are ignored; a repeated call while open succeeds and keeps the first channel
// limit.
bool FSOUND_Init(int /*mixing_rate*/, int max_software_channels, unsigned int /*flags*/) {
  return finish(engine().initialise(max_software_channels));
}

void FSOUND_Close() { engine().close(); }

bool FSOUND_File_HasFatalErrorOccurred() { return false; }

// Asking uses up the report; the last error stays as it was.
bool FSOUND_HasPowerOnOccurred() { return corv::sound::power_on_occurred(); }

FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length) {
  Engine& sound = engine();
  if (offset != 0 || length != 0) return finish<FSOUND_STREAM*>(nullptr, true);
  FSOUND_STREAM* stream = sound.open_stream(path, mode);
  return finish(stream, stream == nullptr);
}

bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                  void* user) {
  return finish(engine().set_end_callback(stream, callback, user));
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  int played = engine().play(channel, stream);
  // Channel 0 is a valid result, so only a negative one is a failure.
  return finish(played, played < 0);
}

bool FSOUND_Stream_Stop(FSOUND_STREAM* stream) { return finish(engine().stop(stream)); }

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) { return finish(engine().close_stream(stream)); }

bool FSOUND_SetPaused(int channel, bool paused) {
  // With nothing to pause, FSOUND_ALL still succeeds but a single channel fails.
  return finish(engine().set_paused(channel, paused));
}

bool FSOUND_Stream_GetNumTagFields(FSOUND_STREAM* stream, int* count) {
  return finish(engine().tag_count(stream, count));
}

bool FSOUND_Stream_GetTagField(FSOUND_STREAM* stream, int index, int* type, char** name,
                               void** value, int* length) {
  // The name and value pointers lead into the stream's own tags and hold only until it is
  // released.
  return finish(engine().tag_field(stream, index, type, name, value, length));
}
