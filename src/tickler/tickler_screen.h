// The Activity Tickler's day screen: one day as eight numbered activity lines, opened for
// Today's, Set, Edit, Print or as the target of an event transfer, and the loop in which its
// lines are typed, saved, deleted, exported, printed, moved to another day and transferred.
#pragma once

// Prepares the working day for action_code (5 edit, 10 print, 15 new, 25 transfer target)
// and view_mode, loads it and draws the day screen; a day to print is printed. Leaves
// action_code 99 when the day cannot be opened (the user has been told why).
void open_tickler_day();

// The day screen's interaction loop. Returns with action_code 99 (Esc), 25 (the events to
// transfer are chosen: the target date comes next), or, after a save or a delete, with
// last_key 'c' and action_code 5, 15 or 50 as it was; any other action_code after a database
// failure.
void edit_tickler_day();
