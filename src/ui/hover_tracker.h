// The one mouse-help box a screen keeps open while hover help is on, as the main menus, the date
// selection and the selection lists track it: the top row's icons have their turn first (their
// states 46..49 belong to update_top_icon_hover), then the screen's own areas; an area's box
// closes once the pointer has left the area and no key waits, and any box closes with the
// screen.
#pragma once

// A rectangle of the screen, its corners included.
struct HoverArea {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct HoverTracker {
  int state = 0;     // 0 no box; 46..49 a top icon's; otherwise the code of the area's box
  HoverArea area{};  // the area whose box is open
};

// The top icons' turn, unless an area's box is open. True when no box is open after it: the
// screen may open the box of the area under the pointer.
bool HoverTopIconsTurn(HoverTracker& hover, int px, int py);
// Opens the box of help code `code` at (box_x, box_y) for the area.
void OpenHoverBox(HoverTracker& hover, int code, int box_x, int box_y, const HoverArea& area);
// Closes an area's box once the pointer is outside the area and no key waits.
void CloseHoverBoxOffArea(HoverTracker& hover, int px, int py);
// Closes the open box, if any.
void CloseHoverBox(HoverTracker& hover);
