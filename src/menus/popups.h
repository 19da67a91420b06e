// The pop-up programs: the Activity Tickler, the Calendar and the Phone List started over the
// current screen from the field editor, each coming back to that screen unchanged; the date
// change that the Calendar and Tickler day screens run over themselves; and the redrawing of
// the screen's keycons afterwards.
#pragma once

// Pop-up program numbers of StartPopup and RedrawKeycons.
inline constexpr int kPopupTickler = 1;
inline constexpr int kPopupCalendar = 2;
inline constexpr int kPopupPhone = 3;

// Starts pop-up program n (1 Tickler, 2 Calendar, 3 Phone) over the current screen and
// returns when it has been left, with the screen and everything the screen keeps in the
// shared state put back. Nothing happens while program n already runs. The pop-up is refused
// (database error 250, the screen left as it was) when the screen cannot be saved: no store
// was installed by the field editor, or the store could not take the screen.
void StartPopup(int n);

// The three programs as pop-ups: each marks itself active, runs its main menu and the screens
// behind it, and marks itself left when the user leaves (also after a database error).
void RunTicklerPopup();
void RunCalendarPopup();
void RunPhonePopup();

// The date change over a Calendar or Tickler day screen (its date title was clicked): the
// Select Date Menu over the day screen, then the day screen back with its old date title
// cleared. True when a date was chosen: it is the working date now, view_mode is 2, and the
// caller draws the new title and decides what happens to the day. False when the menu was
// left without a date, or the screen could not be saved (database error 250): the working
// date and everything else are as before.
bool ChangeDayDate();

// Redraws the keycons of the screen underneath for keycon display d (9 off); n 0 after the
// display was switched (the whole top row and the bar), otherwise only the keycon of pop-up n.
void RedrawKeycons(int d, int n);
