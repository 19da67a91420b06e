// The main menu of the Calendar and the Activity Tickler and the planner's phase menu.
#pragma once

// Runs the menu that program_code (7 Calendar, 8 Activity Tickler, 9 planner) and action_code
// (10 the phase menu's Print form) call for, until one choice is made. The choice is left in
// last_key ('1'..'6' or 27); the Calendar and Tickler menus set action_code and view_mode from
// it. On the phase menu returns the chosen key's character code, also left in menu_choice; ESC
// there leaves the module through the shell and does not return.
int RunMainMenu();

// The keycon-display switch at (525, 45) turned off on a menu-like screen: the switch shown ON,
// the bar's strip from strip_top down cleared, the switch moved to (575, 305), the help keycon
// in its place, and the new setting saved to the parameters.
void SwitchKeyconDisplayOff(int strip_top);
