// The FSOUND calls: thin wrappers over the stream engine.
#include "corv/fsound.h"
#include "sound/power_on.h"
#include "sound/sound_engine.h"

using corv::sound::Engine;

bool FSOUND_SetOutput(int output_type) { return output_type == FSOUND_OUTPUT_WINMM; }

bool FSOUND_Init(int /*mixing_rate*/, int max_software_channels, unsigned int /*flags*/) {
  return Engine::instance().initialise(max_software_channels);
}

void FSOUND_Close() { Engine::instance().close(); }

bool FSOUND_File_HasFatalErrorOccurred() { return false; }

bool FSOUND_HasPowerOnOccurred() { return corv::sound::power_on_occurred(); }

FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length) {
  if (offset != 0 || length != 0) return nullptr;
  return Engine::instance().open_stream(path, mode);
}

bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                  void* user) {
  return Engine::instance().set_end_callback(stream, callback, user);
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  return Engine::instance().play(channel, stream);
}

bool FSOUND_Stream_Stop(FSOUND_STREAM* stream) { return Engine::instance().stop(stream); }

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) { return Engine::instance().close_stream(stream); }

bool FSOUND_SetPaused(int channel, bool paused) {
  return Engine::instance().set_paused(channel, paused);
}

bool FSOUND_Stream_GetNumTagFields(FSOUND_STREAM* stream, int* count) {
  return Engine::instance().tag_count(stream, count);
}

bool FSOUND_Stream_GetTagField(FSOUND_STREAM* stream, int index, int* type, char** name,
                               void** value, int* length) {
  return Engine::instance().tag_field(stream, index, type, name, value, length);
}
