// The organizer's main menu in the window: the Sales Cycle Planner's three ways in (a new plan
// for a customer named here, edit, print), the Calendar, the Activity Tickler, the Phone List,
// the printer setting and Exit, as menu boxes with their keys and the keycon bar below, worked
// by keys and clicks as the module's own menus are; F10 shows the menu's help, the mouse-help
// keycon its hover texts. A choice starts the module in the shell's place.
#include "window_menu.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/parameters.h"
#include "frame/resources.h"
#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "help/hover_help.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/hover_tracker.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace shell {

namespace {

// The help topic of the menu.
constexpr char kMenuTopic[4] = "001";
constexpr unsigned char kPrinterKey = 'p';

// A menu box and what it does.
struct Entry {
  unsigned char key;
  const char* key_text;
  const char* label;
  int x;
  int y;
  // The hover text's last two lines: what the choice is for.
  const char* purpose;
  const char* object;
};

const Entry kEntries[] = {
    {'1', "1)", "New Sales Plan", 80, 95, "to start a New", "Sales Cycle Plan"},
    {'2', "2)", "Edit Sales Plan", 360, 95, "to Edit a Stored", "Sales Cycle Plan"},
    {'3', "3)", "Print Sales Plan", 80, 135, "to Print a Stored", "Sales Cycle Plan"},
    {'4', "4)", "Calendar", 360, 135, "to open the", "Calendar"},
    {'5', "5)", "Activity Tickler", 80, 175, "to open the", "Activity Tickler"},
    {'6', "6)", "Phone List", 360, 175, "to open the", "Phone List"},
    {kPrinterKey, "P)", "", 80, 215, "to test the Printer", "and keep its Setting"},
    {kEsc, "ESC) ", "Exit", 360, 215, "to leave the", "KAVRO Organizer"},
};

// The bar is the eight-keycon bar of the module (ESC, 1 .. 6, F10): each keycon's key, the x its
// clicks lie strictly between, and where its hover box opens (y 240).
struct BarKeycon {
  unsigned char key;
  int left;
  int right;
  int box_x;
};
constexpr int kBarLayout = 6;
const BarKeycon kBarKeycons[] = {{kEsc, 33, 79, 0},    {'1', 107, 153, 52}, {'2', 181, 227, 126},
                                 {'3', 255, 301, 200}, {'4', 329, 375, 274}, {'5', 403, 449, 348},
                                 {'6', 477, 523, 422}, {kF10, 551, 597, 490}};

const char* PrinterLabel() {
  return shared_state.printer_state == 1 ? "Printer Ready" : "Print to File";
}

void DrawEntry(const Entry& entry, bool selected) {
  DrawMenuBox(entry.x, entry.y, entry.key_text,
              entry.key == kPrinterKey ? PrinterLabel() : entry.label, selected);
}

// The bar's set-up is written again before every full draw, because a press feedback changes
// keycon_last and keycon_bar_param_c.
void DrawBar() {
  shared_state.keycon_bar_layout = kBarLayout;
  shared_state.keycon_last = 7;
  shared_state.keycon_bar_param_c = -2;
  shared_state.skip_letter_keys = 0;
  if (KeyconDisplayOn()) DrawBarKeycons(1, kBarLookRaised);
}

void DrawMenu() {
  ClearWorkArea(15);
  shared_state.screen_code = kScreenOrganizerMenu;
  std::memcpy(shared_state.help_topic, kMenuTopic, 4);
  DrawScreenTitle(" Sales KAVRO Organizer ", 320, 68);
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 575,
                      45);
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 525, 45);
  } else {
    DrawKeyKeycon(10, 575, 305);
    DrawHelpKeycon(kKeyconNormal, 525, 45);
  }
  DrawPopupKeycons();
  for (const Entry& entry : kEntries) DrawEntry(entry, false);
  DrawBar();
  platform::pause_ticks(4);
  ShowSelectionPrompt(1, 100, 255);
}

// The pop-up programs' keycons start the same programs here: Tickler, Calendar, Phone List.
const unsigned char kPopupKeys[3] = {'5', '4', '6'};

bool OnPopupKeycon(int px, int py, int which) {
  const int x = PopupKeyconX(which);
  const int y = PopupKeyconY();
  return Inside(px, py, x, y, x + 40, y + 28);
}

// --- Hover help ----------------------------------------------------------------------------

// A menu element's box has the state 1.
using Hover = HoverTracker;

void OpenTextBox(Hover& hover, int box_x, int box_y, const char* key, bool keycon,
                 const char* purpose, const char* object, int x1, int y1, int x2, int y2) {
  show_hover_help(kHoverEmptyBox, box_x, box_y);
  const bool word_key = std::strlen(key) > 1;
  if (word_key) {
    DrawHoverLine(box_x, box_y, 1, {{"Type ", 5}, {key, 4}, {" or Point and", 5}});
  } else {
    DrawHoverLine(box_x, box_y, 1, {{"Type '", 5}, {key, 4}, {"' or Point and", 5}});
  }
  DrawHoverLine(box_x, box_y, 2, {{"Click Left Mouse", 5}});
  if (keycon) {
    DrawHoverLine(box_x, box_y, 3, {{"Button on the ", 5}, {key, 4}, {" Keycon", 5}});
  } else {
    DrawHoverLine(box_x, box_y, 3, {{"Button on ", 5}, {"Menu Box", 5}});
  }
  DrawHoverLine(box_x, box_y, 4, {{purpose, 5}});
  DrawHoverLine(box_x, box_y, 5, {{object, 4}});
  TrackHoverBox(hover, 1, {x1, y1, x2, y2});
}

const char* KeyName(unsigned char key) {
  static char letter[2] = {};
  switch (key) {
    case kEsc: return "ESC";
    case kF10: return "F10";
    case kPrinterKey: return "P";
    default:
      letter[0] = static_cast<char>(key);
      return letter;
  }
}

const Entry* EntryOfKey(unsigned char key) {
  for (const Entry& entry : kEntries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void UpdateHover(int px, int py, Hover& hover) {
  if (HoverTopIconsTurn(hover, px, py)) {
    if (KeyconDisplayOn() && py >= 293 && py <= 324) {
      for (const BarKeycon& keycon : kBarKeycons) {
        if (px <= keycon.left || px >= keycon.right) continue;
        const Entry* entry = EntryOfKey(keycon.key);
        OpenTextBox(hover, keycon.box_x, 240, KeyName(keycon.key), true,
                    entry != nullptr ? entry->purpose : "to show the Help",
                    entry != nullptr ? entry->object : "of this Menu", keycon.left + 1, 293,
                    keycon.right - 1, 324);
        return;
      }
    }
    for (const Entry& entry : kEntries) {
      if (Inside(px, py, entry.x, entry.y, entry.x + 199, entry.y + 28)) {
        OpenTextBox(hover, 245, 145, KeyName(entry.key), false, entry.purpose, entry.object,
                    entry.x, entry.y, entry.x + 199, entry.y + 28);
        return;
      }
    }
    return;
  }
  CloseHoverBoxOffArea(hover, px, py);
}

// --- Clicks --------------------------------------------------------------------------------

enum class Click { kNothing, kSwitch, kHelp, kChoice };

Click TakeClick(int px, int py, unsigned char& key) {
  if (Inside(px, py, 575, 45, 625, 73)) {
    shared_state.hover_help_on = shared_state.hover_help_on == 1 ? 0 : 1;
    DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                        575, 45);
    return Click::kSwitch;
  }
  if (!KeyconDisplayOn() && Inside(px, py, 575, 305, 615, 333)) {
    // The keycon display comes back: the switch at the top, the bar, the pop-up keycons above.
    FilledBox(15, 11, 300, 629, 339);
    shared_state.keycon_display = 0;
    DrawKeyKeycon(5, 525, 45);
    DrawPopupKeycons();
    DrawBar();
    save_parameters(0, 0, 0, 0);
    return Click::kSwitch;
  }
  if (Inside(px, py, 525, 45, 565, 73)) {
    if (KeyconDisplayOn()) {
      FilledBox(15, 11, 45, 175, 73);
      FilledBox(15, 11, 290, 629, 339);
      shared_state.keycon_display = 9;
      DrawKeyKeycon(10, 575, 305);
      DrawHelpKeycon(kKeyconNormal, 525, 45);
      DrawPopupKeycons();
      save_parameters(0, 0, 0, 0);
      return Click::kSwitch;
    }
    ShowScreenHelp(true);
    return Click::kHelp;
  }
  for (int which = 0; which < 3; ++which) {
    if (OnPopupKeycon(px, py, which)) {
      key = kPopupKeys[which];
      return Click::kChoice;
    }
  }
  if (KeyconDisplayOn() && py >= 300 && py <= 331) {
    for (const BarKeycon& keycon : kBarKeycons) {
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
  for (const Entry& entry : kEntries) {
    if (Inside(px, py, entry.x, entry.y, entry.x + 199, entry.y + 28)) {
      key = entry.key;
      return Click::kChoice;
    }
  }
  return Click::kNothing;
}

// The chosen box drawn selected, its keycon pressed, the prompt bar erased.
void ShowChoice(unsigned char key) {
  if (const Entry* entry = EntryOfKey(key)) DrawEntry(*entry, true);
  shared_state.last_key = key;
  if (KeyconDisplayOn() && key != kPrinterKey) PressKeycon();
  ShowSelectionPrompt(200, 100, 255);
}

// --- Windows of the menu -------------------------------------------------------------------

// A window 440 x 120 at (100, 115) over the menu, the menu's pixels kept on page 1 meanwhile.
void OpenWideWindow(const char* title) {
  copy_screen_area(100, 115, 540, 235, 0, 100, 115, 1);
  DrawWindowFrame(100, 115, 240, 40, kWindowWhite);
  DrawWindowTitle(title, 321, 118);
}

void CloseWideWindow() { copy_screen_area(100, 115, 540, 235, 1, 100, 115, 0); }

// A notice of up to three lines (the middle one in red) that waits for a key.
void ShowNotice(const char* title, const std::string& first, const std::string& second,
                const std::string& third) {
  OpenWideWindow(title);
  RingBells();
  SetBodyStyle(5, 1);
  DrawCentredPieces(320, 133, {{first.c_str(), 5}});
  DrawCentredPieces(320, 150, {{second.c_str(), 4}});
  DrawCentredPieces(320, 167, {{third.c_str(), 5}});
  AskAnswer(kAnswerAnyKey, 40);
  CloseWideWindow();
}

// Asks for the new plan's customer; true with an acceptable name, false when the user left with
// Esc or the name cannot be taken (said in a notice).
bool AskCustomerName(std::string* name) {
  OpenWideWindow("Action Window");
  SetHeadingStyle(5);
  DrawCentredPieces(320, 135, {{"New Sales Cycle Plan", 5}});
  SetBodyStyle(5, 1);
  DrawCentredPieces(320, 160, {{"Type the ", 5}, {"Customer Name", 4}, {" and ", 5}, {"ENTER", 4}});
  DrawCentredPieces(320, 212, {{"ESC", 4}, {" leaves without a new plan", 5}});
  FilledBox(15, 118, 184, 522, 202);
  OutlineBox(5, 118, 184, 522, 202);
  // The programs of the menu are started from the menu, not over the entry.
  shared_state.popup_tickler_active = 1;
  shared_state.popup_calendar_active = 1;
  shared_state.popup_phone_active = 1;
  std::memset(shared_state.edit_buffer, 0, sizeof shared_state.edit_buffer);
  shared_state.action_code = kActionNew;
  shared_state.field_nav = 0;
  shared_state.field_exit = 0;
  EditField(67, 122, 186, 518);
  shared_state.popup_tickler_active = 0;
  shared_state.popup_calendar_active = 0;
  shared_state.popup_phone_active = 0;
  CloseWideWindow();
  // A window closed meanwhile leaves the entry as Esc does, and the menu after it.
  if (shared_state.last_key == kEsc || platform::window_close_requested()) return false;
  *name = trimmed(shared_state.edit_buffer);
  std::string complaint;
  if (acceptable_customer_name(*name, &complaint)) return true;
  complaint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(complaint[0])));
  ShowNotice("Status Window", "No New Plan:", complaint, "");
  return false;
}

void TestPrinter() {
  std::string found;
  if (test_printer(&found) == 1) {
    ShowNotice("Status Window", "Printer Ready: Reports Go To", found, "");
  } else {
    ShowNotice("Status Window", "Printing to File: Found", found,
               "Reports Stay in the Data Directory");
  }
  if (const Entry* entry = EntryOfKey(kPrinterKey)) DrawEntry(*entry, false);
}

// Starts the module for the choice; back in the menu only when it could not be started.
void StartChoice(unsigned char key, const std::string& customer, Settings& settings) {
  static const struct {
    unsigned char key;
    int mode;
    const char* program;
  } kModes[] = {{'1', kModeNew, "Sales Cycle Planner"},   {'2', kModeEdit, "Sales Cycle Planner"},
                {'3', kModePrint, "Sales Cycle Planner"}, {'4', kModeCalendar, "Calendar"},
                {'5', kModeTickler, "Activity Tickler"},  {'6', kModePhoneList, "Phone List"}};
  for (const auto& mode : kModes) {
    if (mode.key != key) continue;
    settings.hover_help_on = shared_state.hover_help_on == 1 ? 1 : 0;
    start_module(mode.mode, customer, settings);
    ShowNotice("Status Window", "Error Starting the", mode.program, "");
    return;
  }
}

}  // namespace

int run_window_menu(Settings settings) {
  settings.terminal = false;
  keep_settings(settings);
  platform::start_graphics();
  load_fonts();
  read_parameters();
  printer_state_to_pass();
  shared_state.hover_help_on = static_cast<std::int16_t>(settings.hover_help_on);
  shared_state.pointer_style = static_cast<std::int16_t>(settings.pointer_style);
  shared_state.program_code = kProgramOrganizer;
  for (int i = 0; i < 8; ++i) shared_state.fill_pattern[i] = (2 - i % 2) * 0x55;

  for (;;) {
    shared_state.last_key = 0;
    platform::mouse_reset();
    platform::mouse_set_range(10, 40, 630, 340);
    platform::mouse_set_position(620, 280);
    DrawMenu();

    Hover hover;
    int pause = 4;
    unsigned char key = 0;
    while (key == 0) {
      platform::pause_ticks(pause);
      pause = 6;
      const ScreenInput input =
          WaitForScreenInput(false, [&](int x, int y) { UpdateHover(x, y, hover); });
      if (input.key != 0) {
        CloseHoverBoxForKey(hover);
        const int k = input.key;
        if (k == (0x100 | kF10)) {
          ShowScreenHelp(false);
        } else if (k == (0x100 | kF11) || k == (0x100 | kF12) || k == (0x100 | kF5)) {
          key = k == (0x100 | kF11) ? '4' : k == (0x100 | kF12) ? '5' : '6';
        } else if (k & 0x100) {
          // Other extended keys do nothing here.
        } else if (k == kEsc || (k >= '1' && k <= '6')) {
          key = static_cast<unsigned char>(k);
        } else if (k == 'p' || k == 'P') {
          key = kPrinterKey;
        } else {
          ShowMessage(1);
        }
        continue;
      }
      CloseHoverBox(hover);
      unsigned char clicked = 0;
      switch (TakeClick(input.press.x, input.press.y, clicked)) {
        case Click::kSwitch:
          pause = 9;
          break;
        case Click::kChoice:
          key = clicked;
          break;
        case Click::kHelp:
        case Click::kNothing:
          break;
      }
    }

    ShowChoice(key);
    if (key == kEsc) break;
    if (key == kPrinterKey) {
      TestPrinter();
      continue;
    }
    std::string customer;
    if (key == '1' && !AskCustomerName(&customer)) continue;
    StartChoice(key, customer, settings);
  }
  free_fonts();
  platform::exit_program(0);
}

}  // namespace shell
