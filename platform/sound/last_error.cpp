/*
 * A plain thread-local slot: it needs no lock, and each set overwrites the last.
 */
#include "sound/last_error.h"

namespace corv::sound {
namespace {

thread_local FMOD_ERRORS current = FMOD_ERR_NONE;

}  // namespace

void set_last_error(FMOD_ERRORS error) { current = error; }

FMOD_ERRORS last_error() { return current; }

}  // namespace corv::sound
