// The mouse-help box that a menu, the date selection, a list or the field editor keeps open
// (ui/hover_tracker.h).
#include "ui/hover_tracker.h"

#include "frame/shared_state.h"
#include "platform/input.h"
#include "ui/drawing.h"
#include "ui/screen_hooks.h"

// While an area's or a help code's box is open, or a handler state outside 46..49 such as 160, the
// hook is not called and the answer is false.
bool HoverTopIconsTurn(HoverTracker& hover, int px, int py) {
  return HoverHandlerTurn(hover, 46, 49, [px, py](int state) {
    return screen_hooks.update_top_icon_hover(px, py, state);
  });
}

bool HoverDayScreenTurn(HoverTracker& hover, int px, int py) {
  // Its states: 160 and 180 the rows, 2080, 2090 and 4999 the keycon and the title, 8000..8017
  // the bar keycons.
  return HoverHandlerTurn(hover, 160, 8017, [px, py](int state) {
    return screen_hooks.update_day_hover(px, py, state);
  });
}

// Overwrites the tracker without closing anything, so a box still open must be closed first or its
// closing rule is lost.
void TrackHoverBox(HoverTracker& hover, int code, const HoverArea& area) {
  hover = {code, area, HoverBoxKind::kArea};
}

void OpenHoverBox(HoverTracker& hover, int code, int box_x, int box_y, const HoverArea& area) {
  screen_hooks.show_hover_help(code, box_x, box_y);
  TrackHoverBox(hover, code, area);
}

void CloseHoverBoxOffArea(HoverTracker& hover, int px, int py) {
  // Boxes of the other two kinds stay untouched here, wherever the pointer is.
  if (hover.state == 0 || hover.kind != HoverBoxKind::kArea) return;
  const HoverArea& a = hover.area;
  if (!Inside(px, py, a.x1, a.y1, a.x2, a.y2) && !platform::key_waiting()) CloseHoverBox(hover);
}

bool HoverHelpCodeTurn(HoverTracker& hover, int code, int box_x, int box_y,
                       void (*open)(int code, int box_x, int box_y)) {
  if (hover.state != 0 && hover.kind != HoverBoxKind::kHelpCode) return false;
  // An unchanged code redraws nothing. With code 0 this means no box is open, hence true.
  if (code == hover.state) return code == 0;
  CloseHoverBox(hover);
  if (code != 0) {
    open(code, box_x, box_y);
    hover = {code, {}, HoverBoxKind::kHelpCode};
  }
  return code == 0;
}

void CloseHoverBox(HoverTracker& hover) {
  if (hover.state == 0) return;
  // The tracker holds no box position, so the close call takes it from shared_state.
  screen_hooks.show_hover_help(kHoverClose, shared_state.help_box_x, shared_state.help_box_y);
  hover = {};
}

void CloseHoverBoxForKey(HoverTracker& hover) {
  // With no box open the pointer stays where it is.
  if (hover.state == 0) return;
  CloseHoverBox(hover);
  platform::mouse_set_position(620, 300);
}
