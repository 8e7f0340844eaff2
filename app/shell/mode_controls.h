// The text lines under the digits: STATIC controls of the main window, made for the
// current operating mode (their texts come from status_texts.h).
#pragma once

#include "corv/gdi.h"
#include "corv/window.h"

// Clock and countdown modes. InternetTimeLine exists only while ShowITime is 1.
extern HWND DateLine;
extern HWND NextAlarmLine;
extern HWND InternetTimeLine;
// Sleep mode. SleepLeftLine exists only with TimedSleep.
extern HWND TrackTitleLine;
extern HWND TrackArtistLine;
extern HWND SleepLeftLine;

// Each line's font, made with its control.
extern HFONT DateFont;
extern HFONT NextAlarmFont;
extern HFONT InternetTimeFont;
extern HFONT TrackTitleFont;
extern HFONT TrackArtistFont;
extern HFONT SleepLeftFont;

void CreateModeControls();
void DestroyModeControls();
// True for the six text lines, whose colours the main window answers.
bool IsModeControl(HWND control);
