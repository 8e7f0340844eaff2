// Ids of the main program's string resources.
#pragma once

constexpr unsigned StringClassName = 1;
constexpr unsigned StringWindowTitle = 2;
