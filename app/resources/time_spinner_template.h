// The TimeSpinner's twelve controls for a dialog template: its three fields with a button
// above and below each, the colon between the hours and the minutes, and the two arrows.
#pragma once

#include <array>

#include "corv/resources.h"

constexpr int TimeSpinnerItemCount = 12;

// Where the spinner's parts sit below its row of up buttons, and their heights (dialog
// units). The columns are the same in every dialog.
struct TimeSpinnerLayout {
  short ButtonHeight;
  short FieldBelowButtons;
  short DownButtonsBelowUp;
  short ColonBelowButtons;
  short UpArrowBelowButtons;
  short DownArrowBelowUp;
  short ArrowWidth;
  short ArrowHeight;
};

// The countdown's and the snooze time's spinner: the fields 13 and the down buttons 31
// below the up buttons.
constexpr TimeSpinnerLayout TallTimeSpinner = {11, 13, 31, 16, 2, 34, 6, 6};
// The sleep dialog's, with flatter buttons: the fields 8 and the down buttons 23 below.
constexpr TimeSpinnerLayout FlatTimeSpinner = {9, 8, 23, 11, 2, 25, 15, 13};

// The controls with the row of up buttons at `top` (dialog units).
std::array<DialogItemTemplate, TimeSpinnerItemCount> TimeSpinnerItems(
    short top, const TimeSpinnerLayout& layout = TallTimeSpinner);
