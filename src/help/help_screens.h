// The numbered help screens: the help text of shared_state.help_topic drawn in a framed window
// over the current screen, its keycon page and the "Icon Help" page, and the two-line word
// buttons that the dialer and the day screens also use.
#pragma once

// Shows the help of shared_state.help_topic and returns when the user leaves it; the screen
// underneath is given back as it was.
void show_help();

// A two-line word button at (x, y): 400 "TRANSFER" / "EVENTS", 405 the same pressed, and the
// dialer's "SET AREA" / "CODE".
void DrawWordButton(int code, int x, int y);
