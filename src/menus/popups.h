// The pop-up programs: the Activity Tickler, the Calendar and the Phone List started over the
// current screen from the field editor, each coming back to that screen unchanged, and the
// redrawing of the screen's keycons afterwards.
#pragma once

// Pop-up program numbers of StartPopup and RedrawKeycons.
inline constexpr int kPopupTickler = 1;
inline constexpr int kPopupCalendar = 2;
inline constexpr int kPopupPhone = 3;

// Starts pop-up program n (1 Tickler, 2 Calendar, 3 Phone) over the current screen and
// returns when it has been left and the screen and its shared fields are back. Nothing
// happens while program n already runs. The field editor has prepared the screen store when
// it was entered: the pop-up is refused (database error 250) when no store is installed and
// the current program is neither the Calendar nor the Tickler.
void StartPopup(int n);

// Redraws the keycons of the screen underneath for keycon display d (9 off); n 0 after the
// display was switched (the whole top row and the bar), otherwise only the keycon of pop-up n.
void RedrawKeycons(int d, int n);
