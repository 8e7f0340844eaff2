// The sound chooser's template: 100 x 121 dialog units captioned "Выбрать звук", without
// controls of its own (the dialog makes its list view over the whole client area).
#include "app/resources/sound_chooser_template.h"

#include "app/resources/dialog_ids.h"
#include "corv/window.h"

const DialogTemplate SoundChooserTemplate = {DialogSoundChooser,
                                             WS_POPUP | WS_CAPTION | DS_SETFONT,
                                             u"Выбрать звук",
                                             u"Tahoma",
                                             8,
                                             0,
                                             0,
                                             100,
                                             121,
                                             nullptr,
                                             0,
                                             0};
