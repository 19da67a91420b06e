// The Calendar's day screen: one day as sixteen hour slots, opened for Today's, Set, Edit,
// Print or as the target of an event transfer, and the loop in which its slots are typed,
// saved, deleted, exported, printed, moved to another day and transferred.
#pragma once

// Prepares the working day for action_code (5 edit, 10 print, 15 new, 25 transfer target,
// 58 and 59 the day after a day change) and view_mode, loads it and draws the day screen.
// Leaves action_code 99 when the day cannot be opened (the user has been told why).
void open_day_screen();

// The day screen's interaction loop; returns with action_code telling the program what comes
// next: 99 back to the main menu, 25 the target date of a transfer, 58 or 59 the next or
// previous day.
void edit_day();
