// The three main menus of the module: the Calendar's and the Activity Tickler's (Today's, Set,
// Edit, Print, Exit) and the planner's phase menu in its Sales and Print forms. One operation
// draws the menu, waits for a key or a click with hover help and the top switches working,
// shows the choice and hands it back in the shared state.
#include "menus/main_menu.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "frame/way_out.h"
#include "planner/plan_records.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/hover_tracker.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

// A menu box, 200 x 28 at (x, y), chosen by its key.
struct Entry {
  unsigned char key;
  const char* key_text;
  std::string label;
  int x;
  int y;
  int hover_code;
};

// A keycon of the bottom bar: the key it gives, the x its clicks lie strictly between, its
// hover text and where that box opens (y 240).
struct BarKeycon {
  // A key of kF10 opens the help in TakeClick instead of becoming a choice, so ESC and the digits
  // are the only keys a keycon can return.
  unsigned char key;
  int left;
  int right;
  int hover_code;
  int box_x;
};

struct Menu {
  bool phase_menu;
  std::vector<Entry> entries;
  std::vector<BarKeycon> keycons;
  int bar_layout;
  // Counted from zero, so it is one less than the number of keycons in the list: 5 for the six of
  // the Calendar and Tickler bar, 6 for the Sales form and 7 for the Print form. Adding a keycon
  // means raising it too.
  int bar_last;
  unsigned char last_digit;  // the highest digit the menu takes
};

// The hover codes run in menu order from a base for each program, with ESC last. Calendar entries
// take 161 to 165 and its keycons 271 to 275; the Tickler's take 181 to 185 and 281 to 285. The
// F10 keycon has code 5 in both.
Menu CalendarOrTicklerMenu(bool calendar) {
  const std::string word = calendar ? "Calendar" : "Tickler";
  const int entry_code = calendar ? 161 : 181;
  const int keycon_code = calendar ? 271 : 281;
  Menu menu{false, {}, {}, 23, 5, '4'};
  menu.entries = {{'1', "1)", "Today's " + word, 80, 105, entry_code},
                  {'2', "2)", "Set " + word, 360, 105, entry_code + 1},
                  {'3', "3)", "Edit " + word, 80, 155, entry_code + 2},
                  {'4', "4)", "Print " + word, 360, 155, entry_code + 3},
                  {kEsc, "ESC) ", "Exit", 220, 205, entry_code + 4}};
  // The keycons stand 95 pixels apart, and each hover box opens 53 pixels left of its keycon's
  // left bound, for example 156 - 53 = 103. Moving a keycon means changing all three numbers.
  menu.keycons = {{kEsc, 61, 107, keycon_code + 4, 8},   {'1', 156, 202, keycon_code, 103},
                  {'2', 251, 297, keycon_code + 1, 198}, {'3', 346, 392, keycon_code + 2, 293},
                  {'4', 441, 487, keycon_code + 3, 388}, {kF10, 536, 582, 5, 483}};
  return menu;
}

// Phases 1 to 5 are read from plan_phases at n - 1. The value 6 stands for all phases: it takes
// its name from kAllPhasesName without touching the table, and gets the plural. Other values would
// index outside the phases meant here.
std::string PhaseLabel(int n) {
  return std::string(n == 6 ? kAllPhasesName : plan_phases[n - 1].name) + " Phase" + (n == 6 ? "s" : "");
}

Menu PhaseMenu(bool print_form) {
  Menu menu{true, {}, {}, print_form ? 6 : 16, print_form ? 7 : 6,
            static_cast<unsigned char>(print_form ? '6' : '5')};
  // ESC has no box on this menu, only a keycon. The fifth box sits centred at x 220 on the Sales
  // form and moves to x 80 on the Print form, which leaves x 360 in that row for the sixth.
  menu.entries = {{'1', "1)", PhaseLabel(1), 80, 105, 912},
                  {'2', "2)", PhaseLabel(2), 360, 105, 913},
                  {'3', "3)", PhaseLabel(3), 80, 155, 914},
                  {'4', "4)", PhaseLabel(4), 360, 155, 915},
                  {'5', "5)", PhaseLabel(5), print_form ? 80 : 220, 205, 916}};
  if (print_form) {
    menu.entries.push_back({'6', "6)", PhaseLabel(6), 360, 205, 917});
    // One keycon more than the Sales bar, so the spacing is 74 pixels instead of 83. The bounds
    // here and in the Sales list belong to their own bar_layout and cannot be swapped.
    menu.keycons = {{kEsc, 33, 79, 20, 0},    {'1', 107, 153, 902, 52}, {'2', 181, 227, 903, 126},
                    {'3', 255, 301, 904, 200}, {'4', 329, 375, 905, 274}, {'5', 403, 449, 906, 348},
                    {'6', 477, 523, 907, 422}, {kF10, 551, 597, 33, 490}};
  } else {
    menu.keycons = {{kEsc, 43, 89, 20, 0},    {'1', 126, 172, 902, 71}, {'2', 209, 255, 903, 154},
                    {'3', 292, 338, 904, 237}, {'4', 375, 421, 905, 320}, {'5', 458, 504, 906, 403},
                    {kF10, 541, 587, 33, 486}};
  }
  return menu;
}

void DrawEntry(const Entry& entry, bool selected) {
  DrawMenuBox(entry.x, entry.y, entry.key_text, entry.label.c_str(), selected);
}

// The bar's set-up is written again before every full draw, because a press feedback changes
// keycon_last and keycon_bar_param_c.
void DrawMenuBar(const Menu& menu) {
  // These fields are set even when the keycon display is off; only the drawing depends on it.
  shared_state.keycon_bar_layout = static_cast<std::int16_t>(menu.bar_layout);
  shared_state.keycon_last = static_cast<std::int16_t>(menu.bar_last);
  shared_state.keycon_bar_param_c = -2;
  shared_state.skip_letter_keys = 0;
  if (KeyconDisplayOn()) DrawBarKeycons(1, kBarLookRaised);
}

// Copies exactly four bytes, three digits and the terminating zero, so the topic must be a
// three-character string; a shorter one would be read past its end.
void SetHelpTopic(const char* topic) { std::memcpy(shared_state.help_topic, topic, 4); }

// Besides drawing, this sets screen_code from program_code. Any program that is neither the
// planner nor the Calendar is drawn as the Tickler.
void DrawMenu(const Menu& menu) {
  ClearWorkArea(15);
  std::string title;
  const int program = shared_state.program_code;
  if (program == kProgramPlanner) {
    title = std::string(shared_state.action_code == kActionPrint ? " Print " : " Sales ") +
            "Cycle Plan Select Phase Menu ";
    shared_state.screen_code = kScreenPhaseMenu;
  } else {
    title = std::string(program == kProgramCalendar ? " Calendar" : " Activity Tickler") +
            "  Main Menu ";
    shared_state.screen_code =
        program == kProgramCalendar ? kScreenCalendarMenu : kScreenTicklerMenu;
  }
  DrawScreenTitle(title.c_str(), 320, 68);

  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                      575, 45);
  // With the display on, help is reached through the bar's F10 keycon and the display switch
  // stands at (525, 45). With it off, the switch moves to (575, 305) and the help keycon takes its
  // place; TakeClick tests the same positions.
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 525, 45);
  } else {
    DrawKeyKeycon(10, 575, 305);
    FilledBox(15, 100, 255, 540, 286);
    DrawHelpKeycon(kKeyconNormal, 525, 45);
  }

  for (const Entry& entry : menu.entries) DrawEntry(entry, false);
  DrawMenuBar(menu);
  platform::pause_ticks(4);
  ShowSelectionPrompt(1, 100, 255);
}

// A menu element's box keeps its help code as its state (1 on this menu).
void UpdateMenuHover(const Menu& menu, int px, int py, HoverTracker& hover) {
  if (HoverTopIconsTurn(hover, px, py)) {
    if (KeyconDisplayOn() && py >= 293 && py <= 324) {
      for (const BarKeycon& keycon : menu.keycons) {
        if (px > keycon.left && px < keycon.right) {
          // The area handed over matches the strict test above: bounds 61 and 107 accept x 62 to
          // 106, and those are the edges passed on.
          OpenHoverBox(hover, keycon.hover_code, keycon.box_x, 240,
                       {keycon.left + 1, 293, keycon.right - 1, 324});
          return;
        }
      }
    }
    // Unlike the keycons, every entry opens its box at the same place, (245, 145); only the code
    // and the area differ.
    for (const Entry& entry : menu.entries) {
      if (Inside(px, py, entry.x, entry.y, entry.x + 199, entry.y + 28)) {
        OpenHoverBox(hover, entry.hover_code, 245, 145,
                     {entry.x, entry.y, entry.x + 199, entry.y + 28});
        return;
      }
    }
    return;
  }
  CloseHoverBoxOffArea(hover, px, py);
}

// What a left click leads to.
enum class Click { kNothing, kSwitch, kHelp, kChoice };

// Tests the top switches first, then the bar, then the entries, and returns at the first hit. The
// key is written only together with kChoice; for other results the caller's value stays as it was.
Click TakeClick(const Menu& menu, int px, int py, unsigned char& key) {
  if (Inside(px, py, 575, 45, 625, 73)) {
    shared_state.hover_help_on = shared_state.hover_help_on == 1 ? 0 : 1;
    DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                        575, 45);
    return Click::kSwitch;
  }
  // Turns the display back on. The strip is cleared first, taking the switch at (575, 305) with
  // it, and keycon_display is set before DrawMenuBar, which would otherwise draw no keycons. The
  // parameters are saved last so that they hold the new setting.
  if (!KeyconDisplayOn() && Inside(px, py, 575, 305, 615, 333)) {
    DrawKeyKeycon(5, 525, 45);
    FilledBox(15, 11, 305, 629, 333);
    shared_state.keycon_display = 0;
    DrawMenuBar(menu);
    save_parameters(0, 0, 0, 0);
    return Click::kSwitch;
  }
  // One spot with two meanings: the display switch while the keycons are shown, the help keycon
  // while they are not.
  if (Inside(px, py, 525, 45, 565, 73)) {
    if (KeyconDisplayOn()) {
      SwitchKeyconDisplayOff(300);
      return Click::kSwitch;
    }
    ShowScreenHelp(true);
    return Click::kHelp;
  }
  if (KeyconDisplayOn() && py >= 300 && py <= 331) {
    for (const BarKeycon& keycon : menu.keycons) {
      if (px > keycon.left && px < keycon.right) {
        if (keycon.key == kF10) {
          ShowScreenHelp(false);
          return Click::kHelp;
        }
        key = keycon.key;
        return Click::kChoice;
      }
    }
  }
  for (const Entry& entry : menu.entries) {
    if (Inside(px, py, entry.x, entry.y, entry.x + 199, entry.y + 28)) {
      key = entry.key;
      return Click::kChoice;
    }
  }
  return Click::kNothing;
}

// The chosen entry drawn selected, the keycon pressed, the prompt bar erased.
void ShowChoice(const Menu& menu, unsigned char key) {
  if (!(menu.phase_menu && key == kEsc)) {
    for (const Entry& entry : menu.entries) {
      if (entry.key == key) DrawEntry(entry, true);
    }
  }
  // The conditional yields the flag itself, so the 1 is stored in calendar_menu_left or
  // tickler_menu_left according to the running program.
  if (!menu.phase_menu && key == kEsc) {
    (shared_state.program_code == kProgramCalendar ? shared_state.calendar_menu_left
                                                   : shared_state.tickler_menu_left) = 1;
  }
  // Set before PressKeycon and again after it, so that the choice stands in last_key whatever the
  // press feedback leaves there.
  shared_state.last_key = key;
  if (KeyconDisplayOn()) PressKeycon();
  shared_state.last_key = key;
  ShowSelectionPrompt(200, 100, 255);
}

void SetCalendarOrTicklerResult(unsigned char key) {
  const bool calendar = shared_state.program_code == kProgramCalendar;
  switch (key) {
    case '1':
      shared_state.action_code = kActionNew;
      shared_state.view_mode = calendar ? kViewCalendarToday : kViewTicklerToday;
      break;
    case '2':
      shared_state.action_code = kActionNew;
      shared_state.view_mode = calendar ? kViewChosenDate : kViewTicklerChosen;
      break;
    case '3':
    case '4':
      // Print clears view_mode and the Calendar's edit sets it, but the Tickler's edit leaves
      // view_mode at whatever it held before the menu.
      shared_state.action_code = key == '3' ? kActionEdit : kActionPrint;
      if (key == '4') {
        shared_state.view_mode = kViewNone;
      } else if (calendar) {
        shared_state.view_mode = kViewDateListEdit;
      }
      if (platform::file_exists(calendar ? "CALENDAR.KDB" : "TICKLER.KDB")) {
        ShowMessage(calendar ? 87 : 86);
      }
      break;
    // The caller passes only '1' to '4' or ESC, so this branch is ESC alone. The working date's
    // month, day and year index are zeroed along with the view.
    default:  // ESC
      shared_state.action_code = kActionLeave;
      shared_state.view_mode = kViewNone;
      shared_state.date_month = 0;
      shared_state.date_day = 0;
      shared_state.date_year_index = 0;
      break;
  }
}

}  // namespace

// The order matters: the strip reaches down to y 339 and covers the switch's new place, so the
// switch is drawn there after the clearing. The value 9 means display off and must be stored
// before the parameters are saved.
void SwitchKeyconDisplayOff(int strip_top) {
  DrawKeyKeycon(10, 525, 45);
  FilledBox(15, 11, strip_top, 629, 339);
  DrawKeyKeycon(10, 575, 305);
  DrawHelpKeycon(kKeyconNormal, 525, 45);
  shared_state.keycon_display = 9;
  save_parameters(0, 0, 0, 0);
}

int RunMainMenu() {
  shared_state.last_key = 0;
  SetUpPointingHand(620, 280);

  const int program = shared_state.program_code;
  // Built once from the codes at entry; the form and its highest digit then stay fixed for the
  // whole run.
  const Menu menu = program == kProgramPlanner ? PhaseMenu(shared_state.action_code == kActionPrint)
                                               : CalendarOrTicklerMenu(program == kProgramCalendar);
  if (program == kProgramPlanner) {
    SetHelpTopic(shared_state.action_code == kActionPrint  ? "088"
                 : shared_state.action_code == kActionEdit ? "089"
                                                           : "065");
  } else {
    SetHelpTopic(program == kProgramCalendar ? "006" : "008");
  }
  DrawMenu(menu);

  HoverTracker hover;
  int pause = 4;
  unsigned char key = 0;
  while (key == 0) {
    platform::pause_ticks(pause);
    // The wait is 4 ticks before the first input and 6 afterwards. A click on a switch raises it
    // to 9 for the next round only, since this line resets it.
    pause = 6;
    // The right button does nothing here.
    const ScreenInput input = WaitForScreenInput(
        false, [&](int x, int y) { UpdateMenuHover(menu, x, y, hover); });

    if (input.key != 0) {
      CloseHoverBoxForKey(hover);
      // Keys with the 0x100 bit are handled apart from characters: F10 opens the help, and the
      // others are dropped without the message a wrong character gets.
      if (input.key & 0x100) {
        if (input.key == (0x100 | kF10)) ShowScreenHelp(false);
        continue;
      }
      // The Sales form's last_digit is '5', so '6' brings message 1 there, while the Print form
      // accepts it.
      if (input.key == kEsc || (input.key >= '1' && input.key <= menu.last_digit)) {
        key = static_cast<unsigned char>(input.key);
      } else {
        ShowMessage(1);
      }
      continue;
    }

    CloseHoverBox(hover);
    unsigned char clicked = 0;
    switch (TakeClick(menu, input.press.x, input.press.y, clicked)) {
      case Click::kSwitch:
        pause = 9;
        break;
      case Click::kChoice:
        key = clicked;
        break;
      // The key stays 0 after help or a click on nothing, so the loop waits for the next input.
      case Click::kHelp:
      case Click::kNothing:
        break;
    }
  }

  ShowChoice(menu, key);
  if (menu.phase_menu) {
    // ESC is dealt with before menu_choice is written, so that field receives only a phase digit.
    if (key == kEsc) return_to_shell(0);
    shared_state.menu_choice = key;
    return key;
  }
  SetCalendarOrTicklerResult(key);
  return key;
}
