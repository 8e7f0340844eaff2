// Ids of the clock face's bitmap resources, by role and screen class (class 1: portrait,
// -1: landscape, 0: 176x220). The pictures are drawn by tools/bitmap_generator.
#pragma once

#include "corv/types.h"

// Backgrounds, copied to the window at (0, 0).
constexpr WORD BitmapBackgroundPortrait = 308;   // 240 x 266
constexpr WORD BitmapBackgroundLandscape = 309;  // 320 x 186
constexpr WORD BitmapBackgroundSmall = 307;      // 176 x 180

// Digits 0 to 9.
constexpr WORD BitmapDigitsPortrait[10] = {205, 206, 207, 208, 209, 210, 211, 212, 213, 214};
constexpr WORD BitmapDigitsLandscape[10] = {248, 249, 250, 251, 252, 253, 254, 255, 247, 256};
constexpr WORD BitmapDigitsSmall[10] = {219, 221, 222, 223, 224, 225, 226, 227, 228, 229};

// The hour-tens cell of a 12-hour clock before ten o'clock. The landscape face uses the
// portrait one.
constexpr WORD BitmapBlankPortrait = 215;  // 40 x 110
constexpr WORD BitmapBlankSmall = 230;     // 29 x 60

constexpr WORD BitmapColonLitPortrait = 217;    // 20 x 90
constexpr WORD BitmapColonDarkPortrait = 216;   // 21 x 90
constexpr WORD BitmapColonLitLandscape = 279;   // 20 x 70
constexpr WORD BitmapColonDarkLandscape = 280;  // 20 x 70
constexpr WORD BitmapColonLitSmall = 231;       // 20 x 65
constexpr WORD BitmapColonDarkSmall = 220;      // 21 x 70

// AM/PM strips with the one that applies highlighted; the small face uses the landscape
// ones.
constexpr WORD BitmapAmPortrait = 116;   // 200 x 22
constexpr WORD BitmapPmPortrait = 117;   // 200 x 22
constexpr WORD BitmapAmLandscape = 277;  // 180 x 22
constexpr WORD BitmapPmLandscape = 278;  // 180 x 22

constexpr WORD BitmapCountdownPortrait = 200;   // 200 x 22
constexpr WORD BitmapCountdownLandscape = 204;  // 180 x 22

// The silenced icon keeps its own colours (it is not tinted).
constexpr WORD BitmapSilencedIcon = 193;       // 16 x 16
constexpr WORD BitmapSilencedIconSmall = 312;  // 16 x 16

// The older flavour's toolbar: cancel snooze and settings, 16 x 16 each side by side on
// the button face's grey (192, 192, 192), which the bar leaves transparent.
constexpr WORD BitmapToolbar = 151;  // 32 x 16

// The red alarm clock of the ringing dialogs (not tinted): portrait screens take the large
// one, the others the small one.
constexpr WORD BitmapRingClockLarge = 325;  // 180 x 180
constexpr WORD BitmapRingClockSmall = 324;  // 125 x 134

// The sound chooser's small icons, two 16 x 16 images side by side (not tinted): 0 a file
// under the documents folder, 1 a file on a storage card.
constexpr WORD BitmapChooserIcons = 323;  // 32 x 16

// The TimeSpinner's pictures (not tinted), drawn on the dialogs' white: the colon between
// the hours and the minutes, and the arrows left of the rows of up and down buttons.
constexpr WORD BitmapSpinnerColon = 131;      // 17 x 16
constexpr WORD BitmapSpinnerUpArrow = 134;    // 9 x 9
constexpr WORD BitmapSpinnerDownArrow = 135;  // 9 x 9

// The folder browser's tree images, two 16 x 15 images side by side on pure green (0, 255,
// 0), the transparent colour (not tinted): 0 an open folder, 1 a closed one.
constexpr WORD BitmapFolderImages = 180;  // 32 x 15
