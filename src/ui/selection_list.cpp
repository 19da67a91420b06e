// The input loop of the list screens: keys and clicks of the entries, the page keys and the
// scroll bars, the bar keycons, the top switches, help and the hover texts, the same for every
// list; the owner's page reader shows each new page.
#include "ui/selection_list.h"

#include <cstring>

#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/drawing.h"
#include "ui/hover_tracker.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_hooks.h"
#include "ui/screen_input.h"
#include "ui/scroll_list.h"
#include "ui/windows.h"

namespace {

// What TakeListKey leads to besides a chosen entry.
constexpr int kGoOn = -2;
constexpr int kLeave = -1;

// One page up or down, as the arrows of the right bar move it. The bar's own wrap into the
// next turn of 111 pages is only taken on lists of more than 2000 entries, so on a list of
// 1777..2000 entries the page keys make that wrap here, and every entry can be reached.
void TurnListPage(const SelectionList& list, bool down) {
  const std::int32_t count = list.count;
  const int t = shared_state.list_scrollbar_y;
  const int page = ListPage();
  if (!down && page <= 1) return;
  if (down && static_cast<long>(page) * 16 >= count) return;
  const int end = down ? t + 111 : t + 1;
  if (shared_state.page_thumb != end || (count > 2000 && shared_state.coarse_page > 0)) {
    if (down) {
      ScrollPageDown(kRightScrollBarX + 1, t, kRightScrollBarX, kLeftScrollBarX, count);
    } else {
      ScrollPageUp(kRightScrollBarX + 1, t, kRightScrollBarX, kLeftScrollBarX, count);
    }
  } else {
    platform::mouse_hide();
    if (shared_state.last_key == (down ? kF6 : kF4) && KeyconDisplayOn()) PressKeycon();
    shared_state.page_thumb_old = shared_state.page_thumb;
    shared_state.page_thumb = static_cast<std::int16_t>(down ? t + 1 : t + 111);
    shared_state.coarse_page = static_cast<std::int16_t>(shared_state.coarse_page + (down ? 1 : -1));
    shared_state.page_moved = 1;
    shared_state.page_redraw = 1;
    RedrawListArea(kRightScrollBarX, kLeftScrollBarX);
  }
  list.fill_page(count);
}

// A click on a scroll bar: above its thumb a page up, below it a page down, on the thumb a
// drag to any page. True when the click was on a bar.
bool TakeScrollBarClick(const SelectionList& list, int px, int py) {
  const std::int32_t count = list.count;
  const int t = shared_state.list_scrollbar_y;
  const bool right = count > 16 && px >= kRightScrollBarX + 1 && px <= kRightScrollBarX + 20;
  const bool left = count > 2000 && px >= kLeftScrollBarX + 1 && px <= kLeftScrollBarX + 20;
  if ((!right && !left) || py < t - 15 || py > t + 141) return false;
  const int thumb = right ? shared_state.page_thumb : shared_state.coarse_thumb;
  shared_state.last_key = 0;
  if (py >= thumb && py <= thumb + 14) {
    DragScrollThumb(px, py, kRightScrollBarX, kLeftScrollBarX);
    list.fill_page(count);
  } else if (right) {
    TurnListPage(list, py > thumb + 14);
  } else {
    const int page = ListPage();
    if (py < thumb && page > 1) {
      ScrollPageUp(px, py, kRightScrollBarX, kLeftScrollBarX, count);
      list.fill_page(count);
    } else if (py > thumb + 14 && static_cast<long>(page) * 16 < count) {
      ScrollPageDown(px, py, kRightScrollBarX, kLeftScrollBarX, count);
      list.fill_page(count);
    }
  }
  return true;
}

// The entry under a click, or -1.
int ListEntryAt(int px, int py) {
  for (int row = 0; row < 8; ++row) {
    if (Inside(px, py, 62, 110 + 17 * row, 290, 123 + 17 * row)) return 2 * row;
    if (Inside(px, py, 326, 110 + 17 * row, 554, 123 + 17 * row)) return 2 * row + 1;
  }
  return -1;
}

// The rectangle of the entry's text (ListEntryAt).
HoverArea EntryArea(int entry) {
  const int x = entry % 2 == 0 ? 62 : 326;
  const int y = 110 + 17 * (entry / 2);
  return {x, y, x + 228, y + 13};
}

// The hover box open on the list: 46..49 the top icons, 400..402 the right bar, 8020..8023
// the bottom keycons (each kept by its own handler), otherwise an entry's text.
void UpdateListHover(const SelectionList& list, int px, int py, HoverTracker& hover) {
  const auto scroll_bar = [&](int state) {
    return UpdateScrollBarHover(px, py, state, list.scroll_hover[0], list.scroll_hover[1],
                                list.scroll_hover[2]);
  };
  const auto bar_keycons = [&](int state) {
    return UpdateBarHover4(px, py, state, list.bar_hover[0], list.bar_hover[1],
                           list.bar_hover[2], list.bar_hover[3]);
  };
  // Each handler has its turn: one whose box is open must get it back to close it.
  HoverTopIconsTurn(hover, px, py);
  if (list.count > 16) HoverHandlerTurn(hover, 400, 402, scroll_bar);
  HoverHandlerTurn(hover, 8020, 8023, bar_keycons);
  if (hover.state != 0) {
    CloseHoverBoxOffArea(hover, px, py);
    return;
  }
  const int entry = ListEntryAt(px, py);
  if (entry < 0) return;
  const int code = list.entry_hover + (entry % 2 == 0 ? 0 : 10) + entry / 2;
  ShowEntryHoverBox(code, 245, 145);
  TrackHoverBox(hover, code, EntryArea(entry));
}

void ShowListHelp(const SelectionList& list, bool from_help_keycon) {
  std::memcpy(shared_state.help_topic, list.help_topic, 4);
  ShowScreenHelp(from_help_keycon);
}

// The top switches of the list: mouse help and the keycon display off and on, as the help
// module's switch handler takes them (which saves the user's choice of display either way),
// and the help keycon that stands in the display switch's place while the display is off.
// True when taken.
bool TakeTopSwitchClick(const SelectionList& list, int px, int py) {
  const bool mouse_help = Inside(px, py, 575, 45, 615, 73);
  if (!KeyconDisplayOn() && Inside(px, py, 525, 45, 565, 73)) {
    ShowListHelp(list, true);
    return true;
  }
  const bool display_switch = KeyconDisplayOn() ? Inside(px, py, 525, 45, 565, 73)
                                                : Inside(px, py, 575, 305, 615, 333);
  if (!mouse_help && !display_switch) return false;
  screen_hooks.click_top_switches(px, py, shared_state.hover_help_on == 1 ? 10 : 0);
  // The small keys beside the entries were left standing: only the bar was drawn again.
  shared_state.skip_letter_keys = 0;
  return true;
}

// The key a click on the bottom bar gives (layout 5), or 0.
unsigned char ListBarKeyAt(int px, int py) {
  if (!KeyconDisplayOn() || py < 300 || py > 331) return 0;
  if (px > 100 && px < 146) return kEsc;
  if (px > 232 && px < 278) return kF4;
  if (px > 364 && px < 410) return kF6;
  if (px > 496 && px < 542) return kF10;
  return 0;
}

// What the list does with a key (from the keyboard or a keycon; extended keys as 0x100 + scan
// code): the chosen entry, kLeave, or kGoOn.
int TakeListKey(const SelectionList& list, int key) {
  if (key >= 'A' && key <= 'P') key = key - 'A' + 'a';
  if (key >= 'a' && key <= 'p') {
    const int entry = key - 'a';
    if (list.entry_empty(entry)) {
      ShowMessage(list.empty_message);
      return kGoOn;
    }
    shared_state.last_key = static_cast<unsigned char>(key);
    return entry;
  }
  switch (key) {
    case kEsc:
      shared_state.last_key = kEsc;
      if (KeyconDisplayOn()) PressKeycon();
      return kLeave;
    case 0x100 | kF4:
    case 0x100 | kF6:
      shared_state.last_key = static_cast<unsigned char>(key & 0xFF);
      TurnListPage(list, (key & 0xFF) == kF6);
      return kGoOn;
    case 0x100 | platform::kScanWheelUp:
    case 0x100 | platform::kScanWheelDown:
      // The mouse wheel turns the pages as F4 and F6 do, without pressing their keycons.
      shared_state.last_key = 0;
      TurnListPage(list, key == (0x100 | platform::kScanWheelDown));
      return kGoOn;
    case 0x100 | kF10:
      ShowListHelp(list, false);
      return kGoOn;
    default:
      // Other extended keys are ignored; other characters are refused.
      if ((key & 0x100) == 0) ShowMessage(1);
      return kGoOn;
  }
}

}  // namespace

void DrawListScreen(const char* title, int cx) {
  ClearWorkArea(15);
  DrawScreenTitle(title, cx, 50);
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 575,
                      45);
  DrawKeyconBar(5);
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 525, 45);
  } else {
    FilledBox(15, 11, 290, 629, 339);
    DrawHelpKeycon(kKeyconNormal, 525, 45);
    DrawKeyKeycon(10, 575, 305);
  }
  shared_state.screen_code = kScreenSelectionList;
  ResetListPosition();
}

int RunSelectionList(const SelectionList& list) {
  HoverTracker hover;
  int pause = 4;
  while (true) {
    platform::pause_ticks(pause);
    pause = 6;
    // A right click chooses an entry as a left click does, and does nothing else here.
    const ScreenInput input = WaitForScreenInput(
        true, [&](int x, int y) { UpdateListHover(list, x, y, hover); });

    int result = kGoOn;
    const platform::ButtonEvents& click = input.press;
    if (input.key != 0) {
      CloseHoverBoxForKey(hover);
      result = TakeListKey(list, input.key);
    } else {
      CloseHoverBox(hover);
      const int entry = ListEntryAt(click.x, click.y);
      if (input.right_button) {
        if (entry >= 0) result = TakeListKey(list, 'a' + entry);
      } else if (TakeTopSwitchClick(list, click.x, click.y) ||
                 TakeScrollBarClick(list, click.x, click.y)) {
        result = kGoOn;
      } else if (const unsigned char bar_key = ListBarKeyAt(click.x, click.y); bar_key != 0) {
        result = TakeListKey(list, bar_key == kEsc ? kEsc : 0x100 | bar_key);
      } else if (entry >= 0) {
        result = TakeListKey(list, 'a' + entry);
      }
    }
    if (result != kGoOn) return result;
  }
}
