// The mouse-help box that a menu, the date selection or a list keeps open (ui/hover_tracker.h).
#include "ui/hover_tracker.h"

#include "frame/shared_state.h"
#include "platform/input.h"
#include "ui/drawing.h"
#include "ui/screen_hooks.h"

bool HoverTopIconsTurn(HoverTracker& hover, int px, int py) {
  return HoverHandlerTurn(hover, 46, 49, [px, py](int state) {
    return screen_hooks.update_top_icon_hover(px, py, state);
  });
}

void TrackHoverBox(HoverTracker& hover, int code, const HoverArea& area) {
  hover = {code, area, true};
}

void OpenHoverBox(HoverTracker& hover, int code, int box_x, int box_y, const HoverArea& area) {
  screen_hooks.show_hover_help(code, box_x, box_y);
  TrackHoverBox(hover, code, area);
}

void CloseHoverBoxOffArea(HoverTracker& hover, int px, int py) {
  if (hover.state == 0 || !hover.area_box) return;
  const HoverArea& a = hover.area;
  if (!Inside(px, py, a.x1, a.y1, a.x2, a.y2) && !platform::key_waiting()) CloseHoverBox(hover);
}

void CloseHoverBox(HoverTracker& hover) {
  if (hover.state == 0) return;
  screen_hooks.show_hover_help(kHoverClose, shared_state.help_box_x, shared_state.help_box_y);
  hover = {};
}
