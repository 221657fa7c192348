#pragma once
// The X server's keyboard focus, given from outside the program.

namespace outside {

// Gives the focus to the top-level X window, as a window manager gives it
// to the window it activates; false when the display cannot be reached.
// Bare Xvfb has no window manager: its focus follows the pointer, and a
// grab of the pointer by a pop-up of the program then takes the focus from
// the window under it, so that the toolkit closes the pop-up at once.
bool GiveInputFocus(unsigned long window);

} // namespace outside
