// The clock face's bitmaps, built into the program: the build draws them
// (tools/bitmap_generator) and generates bitmap_table.cpp with their BMP bytes.
#pragma once

#include "corv/resources.h"

extern const BitmapResource ProgramBitmaps[];
extern const int ProgramBitmapCount;
