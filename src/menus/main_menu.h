// The main menu of the Calendar and the Activity Tickler and the planner's phase menu.
#pragma once

// Runs the menu that program_code and action_code call for. On the phase menu returns the
// chosen key's character code, also left in menu_choice (255 = leave).
int RunMainMenu();
