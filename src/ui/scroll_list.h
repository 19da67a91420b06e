// The scrolling selection lists shared by the plan, phone and date selection menus: a page of
// sixteen entries "a".."p" in two columns, the list position kept in shared_state, the scroll
// bars with their arrows, thumbs and dragging, the mark of a chosen entry, and the hover texts
// of entries, scroll bar and bottom keycons. The owner screens read the records and run their
// own input loops.
#pragma once

// Entry k (0..15, letter 'a' + k) stands in column k % 2, row k / 2: text left edge x 85 or
// 350, text top y 111 + 17 * row.
inline constexpr int kListLeftTextX = 85;
inline constexpr int kListRightTextX = 350;
inline int ListEntryTextX(int k) { return k % 2 == 0 ? kListLeftTextX : kListRightTextX; }
inline int ListEntryTextY(int k) { return 111 + 17 * (k / 2); }

// The bars' places: right (pages) at x 600, left (turns of 111 pages) at x 25.
inline constexpr int kRightScrollBarX = 600;
inline constexpr int kLeftScrollBarX = 25;

// Gives every list position variable its value for a list opened anew (page 1).
void ResetListPosition();

// The page the position stands for: 111 * coarse_page + page_thumb - 110 (1 at the top).
int ListPage();

// Once per opened list (bars_drawn): the right bar and its thumb when the count is above 16,
// the left bar and its thumb as well when it is above 2000.
void DrawScrollBars(long count);

// The empty bar at x with both arrows.
void DrawScrollBar(int x);

// The thumb of the bar at x (x >= 40 the right bar). Mode 1 while dragging; then returns 1
// when the thumb stands at the top or the bottom end, else 0.
int DrawScrollThumb(int mode, int x);

// One step up (or down) of the bar the pointer x lies in, with the F4 (F6) keycon pressed when
// last_key says the key did it, and the list area redrawn.
void ScrollPageUp(int px, int py, int right_x, int left_x, long count);
void ScrollPageDown(int px, int py, int right_x, int left_x, long count);

// Follows the pointer with the thumb of the clicked bar until the left button is released or
// the pointer leaves the bar sideways; the owner then shows the page of the new position.
void DragScrollThumb(int px, int py, int right_x, int left_x);

// When a bar is flagged for redrawing: its thumb, the blank keycons, both list boxes cleared.
void RedrawListArea(int right_x, int left_x);

// One entry's text in its row: x 85 or 350, y the row's text top. The planner shows the key
// part of the slot (up to its first character 127, at most 29 characters), the Calendar and the
// Activity Tickler the stored date written out ("January 5, 1994"), other lists the display
// part (byte 74 on).
void ShowEntry(int letter, int x, int y);

// Marks the entry of the letter as chosen: its row saved to the off-screen page at (x0, 0) and
// filled with the light dither.
void MarkEntry(int letter);

// Opens the mouse-help box of an entry at (x, y) and writes its five lines: codes 301..308 the
// entries a, c, .. o and 311..318 the entries b, d, .. p of a name list, 321..328 and 331..338
// the same of a date list. show_hover_help(1000, x, y) closes it.
void ShowEntryHoverBox(int code, int x, int y);

// Hover texts of the right bar's up arrow, track and down arrow (text numbers up, track, down)
// while the pointer is in the bar column; the screens call it while hover help is on. A text
// is erased when the pointer has left its part and no key is waiting. States: 0 nothing
// shown, 400 up, 401 track, 402 down.
int UpdateScrollBarHover(int px, int py, int state, int up, int track, int down);

// Hover texts t1..t4 of the four keycons of the list screens' bar (layout 5) while the keycon
// display is on. States: 0 nothing shown, 8020 + i for the keycon of index i.
int UpdateBarHover4(int px, int py, int state, int t1, int t2, int t3, int t4);
