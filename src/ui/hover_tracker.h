// The one mouse-help box a screen keeps open while hover help is on, as the main menus, the date
// selection and the selection lists track it: the handlers that keep boxes of their own have
// their turn first (the top row's icons, states 46..49 of update_top_icon_hover, and on a list
// its scroll bar and bar keycons), then the screen's own areas; an area's box closes once the
// pointer has left the area and no key waits, and any box closes with the screen.
#pragma once

// A rectangle of the screen, its corners included.
struct HoverArea {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct HoverTracker {
  int state = 0;          // 0 no box; a handler's own state, or the code of an area's box
  HoverArea area{};       // the area whose box is open
  bool area_box = false;  // the open box is an area's (a handler keeps its own otherwise)
};

// A handler's turn, when no box is open or the handler's own is (states first ... last):
// update(state) gives the handler's new state. True when no box is open after it.
template <typename Update>
bool HoverHandlerTurn(HoverTracker& hover, int first, int last, Update update) {
  if (hover.state != 0 && (hover.state < first || hover.state > last)) return false;
  hover.state = update(hover.state);
  hover.area_box = false;
  return hover.state == 0;
}
// The top icons' turn (update_top_icon_hover). True when no box is open after it: the screen
// may open the box of the area under the pointer.
bool HoverTopIconsTurn(HoverTracker& hover, int px, int py);
// The box of help code `code` now open for the area (drawn by the caller).
void TrackHoverBox(HoverTracker& hover, int code, const HoverArea& area);
// Opens the box of help code `code` at (box_x, box_y) for the area.
void OpenHoverBox(HoverTracker& hover, int code, int box_x, int box_y, const HoverArea& area);
// Closes an area's box once the pointer is outside the area and no key waits.
void CloseHoverBoxOffArea(HoverTracker& hover, int px, int py);
// Closes the open box, if any.
void CloseHoverBox(HoverTracker& hover);
