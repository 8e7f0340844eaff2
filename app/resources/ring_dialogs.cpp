// The ringing dialogs' templates: 100 x 120 dialog units captioned "Сигнал", each with one
// picture control of a red alarm clock, the larger picture on portrait screens.
#include "app/resources/bitmap_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/ring_dialog_templates.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr DWORD RingDialogStyle = WS_POPUP | WS_CAPTION | DS_SETFONT;
constexpr WCHAR RingCaption[] = u"Сигнал";
constexpr WCHAR DialogFont[] = u"Tahoma";
constexpr WORD DialogFontPoints = 8;

// 180 x 180 pixels in a 100 x 100 frame.
const DialogItemTemplate LargeClock[] = {
    {WC_STATIC, MAKEINTRESOURCEW(BitmapRingClockLarge), RingPictureId, SS_BITMAP, 15, 10, 100, 100,
     0},
};
// 125 x 134 pixels in an 80 x 83 frame.
const DialogItemTemplate SmallClock[] = {
    {WC_STATIC, MAKEINTRESOURCEW(BitmapRingClockSmall), RingPictureId, SS_BITMAP, 15, 10, 80, 83,
     0},
};

}  // namespace

const DialogTemplate RingDialogs[] = {
    {DialogAlarmRingPortrait, RingDialogStyle, RingCaption, DialogFont, DialogFontPoints, 0, 0, 100,
     120, LargeClock, 1, 0},
    {DialogCountdownRingPortrait, RingDialogStyle, RingCaption, DialogFont, DialogFontPoints, 0, 0,
     100, 120, LargeClock, 1, 0},
    {DialogAlarmRingSmall, RingDialogStyle, RingCaption, DialogFont, DialogFontPoints, 0, 0, 100,
     120, SmallClock, 1, 0},
    {DialogCountdownRingSmall, RingDialogStyle, RingCaption, DialogFont, DialogFontPoints, 0, 0,
     100, 120, SmallClock, 1, 0},
    {DialogAlarmRingLandscape, RingDialogStyle, RingCaption, DialogFont, DialogFontPoints, 0, 0,
     100, 120, SmallClock, 1, 0},
    {DialogCountdownRingLandscape, RingDialogStyle, RingCaption, DialogFont, DialogFontPoints, 0, 0,
     100, 120, SmallClock, 1, 0},
};

const int RingDialogCount = sizeof RingDialogs / sizeof RingDialogs[0];
