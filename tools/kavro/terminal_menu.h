// The organizer's main menu in the terminal (kavro --terminal): numbered choices read from the
// standard input.
#pragma once

#include "shell.h"

namespace shell {

// Runs the menu until the user quits or the input ends (0), or starts the module in the
// shell's place.
int run_terminal_menu(Settings settings);

}  // namespace shell
