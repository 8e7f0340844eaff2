// The main program's copies of the chime texts.
#include "app/sound/chime_texts.h"

extern const WCHAR ChimeOpenFailedCaption[] = u"Неудалось";
extern const WCHAR ChimeUnplayableText[] = u"Невозможно проиграть!";
