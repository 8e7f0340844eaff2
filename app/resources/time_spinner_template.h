// The TimeSpinner's twelve controls for a dialog template: its three fields with a button
// above and below each, the colon between the hours and the minutes, and the two arrows.
#pragma once

#include <array>

#include "corv/resources.h"

constexpr int TimeSpinnerItemCount = 12;

// The controls with the row of up buttons at `top` (dialog units); the fields are 13 and
// the down buttons 31 below it.
std::array<DialogItemTemplate, TimeSpinnerItemCount> TimeSpinnerItems(short top);
