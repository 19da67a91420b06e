// The one mouse-help box a screen keeps open while hover help is on, as the main menus, the date
// selection, the selection lists and the field editor track it. Each kind of box has its rule
// of closing:
// - a handler's box (the top row's icons, states 46..49 of update_top_icon_hover; on a list its
//   scroll bar and bar keycons; on the day screens update_day_hover) is the handler's to close;
// - an area's box closes once the pointer has left the area and no key waits;
// - a help code's box (the field editor's hot areas) follows the help code under the pointer:
//   it closes the moment that code changes, a waiting key or not, and the new code's opens.
// A handler takes its turn while no box or its own is open, an area or a help code while no box
// or one of theirs is; any box closes with the screen.
#pragma once

// A rectangle of the screen, its corners included.
struct HoverArea {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The kind of the open box: which rule closes it.
enum class HoverBoxKind { kNone, kHandler, kArea, kHelpCode };

struct HoverTracker {
  int state = 0;     // 0 no box; a handler's own state, or the help code of the open box
  HoverArea area{};  // the area whose box is open
  HoverBoxKind kind = HoverBoxKind::kNone;
};

// A handler's turn, when no box is open or the handler's own is (states first ... last):
// update(state) gives the handler's new state. True when no box is open after it.
template <typename Update>
bool HoverHandlerTurn(HoverTracker& hover, int first, int last, Update update) {
  if (hover.state != 0 &&
      (hover.kind != HoverBoxKind::kHandler || hover.state < first || hover.state > last)) {
    return false;
  }
  hover.state = update(hover.state);
  hover.kind = hover.state == 0 ? HoverBoxKind::kNone : HoverBoxKind::kHandler;
  return hover.state == 0;
}
// The top icons' turn (update_top_icon_hover). True when no box is open after it: the screen
// may open the box of the area under the pointer.
bool HoverTopIconsTurn(HoverTracker& hover, int px, int py);
// The day screens' turn (update_day_hover: the transfer keycon, the date title, the rows and the
// bar keycons). True when no box is open after it.
bool HoverDayScreenTurn(HoverTracker& hover, int px, int py);
// The box of help code `code` now open for the area (drawn by the caller).
void TrackHoverBox(HoverTracker& hover, int code, const HoverArea& area);
// Opens the box of help code `code` at (box_x, box_y) for the area.
void OpenHoverBox(HoverTracker& hover, int code, int box_x, int box_y, const HoverArea& area);
// Closes an area's box once the pointer is outside the area and no key waits.
void CloseHoverBoxOffArea(HoverTracker& hover, int px, int py);
// The help code's turn, when no box is open or a help code's is, for `code`, the help code under
// the pointer (0 none): when it is not the open box's, that box closes and open(code, box_x,
// box_y) draws the new one. True when no box is open after it.
bool HoverHelpCodeTurn(HoverTracker& hover, int code, int box_x, int box_y,
                       void (*open)(int code, int box_x, int box_y));
// Closes the open box, if any.
void CloseHoverBox(HoverTracker& hover);
// Before a key is taken: closes the open box, if any, and puts the pointer out of the way at
// (620, 300).
void CloseHoverBoxForKey(HoverTracker& hover);
