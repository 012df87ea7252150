#pragma once
#include <cstdint>
#include <vector>

namespace host
{
// The pixels of an X window on the display named by DISPLAY, windows inside it included, as
// ARGB words row by row. False when there is no display or the window cannot be read.
// Lets the program live through X errors (reported requests that failed), as JUCE's own
// applications do; Xlib's default ends the process at the first one.
void tolerateXErrors();

bool captureXWindow(unsigned long window, int& width, int& height, std::vector<std::uint32_t>& argb);
} // namespace host
