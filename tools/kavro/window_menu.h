// The organizer's main menu in a window, drawn with the module's own framework and look: a
// title, menu boxes with their keys, the keycon bar, the pop-up programs' keycons, mouse help
// and F10 help.
#pragma once

#include "shell.h"

namespace shell {

// Runs the menu in the current (prepared) data directory until the user leaves it (0) or a
// choice starts the module in the shell's place.
int run_window_menu(Settings settings);

}  // namespace shell
