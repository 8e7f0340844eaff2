// The chime player's copies of the texts in which the programs differ.
#include "app/sound/chime_texts.h"

#include "core/program_texts.h"

extern const WCHAR DefaultAlarmName[] = u"Untitled";
extern const WCHAR AlarmNotSetText[] = u"Failed to set alarm!";
extern const WCHAR ChimeOpenFailedCaption[] = u"Open Failed";
extern const WCHAR ChimeUnplayableText[] = u"Unable to play sound!";
