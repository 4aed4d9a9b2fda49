#pragma once

// The program's icon, drawn in code so that the window icon and the icon files of the desktop
// entry are one picture: a dark rounded square with three read-out bars.

#include <vector>

namespace scalvue::startup {

// size x size pixels, RGBA, rows from the top.
std::vector<unsigned char> app_icon_rgba(int size);

}  // namespace scalvue::startup
