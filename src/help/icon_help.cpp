// The "Icon Help" page, the last page of every help: the keycon pictures that every screen
// shares, one line each, with the screen's word button on the day screens and the phone card.
// Clicking an icon shows it working; the right button flips a pop-up keycon to its key. The
// icons only demonstrate themselves here: nothing is started.
#include <string>

#include "frame/shared_state.h"
#include "help/help_screens.h"
#include "help/help_viewer.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keycons.h"
#include "ui/windows.h"

namespace {

// The page's variant: which word button it shows (0 none) and where its parts go.
struct IconPage {
  int word_button = 0;
  const char* word_text = "";
  int top = 26, bottom = 324;
  int first_line_y = 44;
  int p = 30;
  int box_y = 300;
  bool flipped[8] = {};  // per row (0 the word button, 1..7 the keycons): showing its key
};

IconPage IconPageOf(int screen_code) {
  IconPage page;
  if (screen_code == kScreenDialer) {
    page.word_button = 50;
    page.word_text = "Set Local Area Code";
  } else if (screen_code == kScreenCalendarNewDay || screen_code == kScreenCalendarEditDay) {
    page.word_button = 400;
    page.word_text = "Calendar Event Transfer";
  } else if (screen_code == kScreenTicklerNewDay || screen_code == kScreenTicklerEditDay) {
    page.word_button = 400;
    page.word_text = "Activity Tickler Event Transfer";
  }
  if (page.word_button != 0) {
    page.top = 10;
    page.bottom = 340;
    page.first_line_y = 28;
    page.p = 47;
    page.box_y = 316;
  }
  return page;
}

void SetPageTextStyle(int color) {
  platform::set_text_font(shared_state.font_hlv13);
  platform::set_text_colors(color, 15);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  platform::set_text_face(32);
  platform::set_text_space(0);
  // One pixel between letters keeps the longest description inside the page.
  platform::set_text_gap(1);
}

void Text(int color, int x, int y, const char* text) {
  SetPageTextStyle(color);
  platform::draw_text(x, y, text);
}

int RowY(const IconPage& page, int k) { return page.p + 33 * k; }

// The rows' pointer ranges in y (row 0 the word button).
void RowRange(const IconPage& page, int k, int& y1, int& y2) {
  if (k == 0) {
    y1 = 47;
    y2 = 75;
  } else if (k == 4 && page.word_button != 0) {
    y1 = 176;
    y2 = 207;
  } else {
    y1 = RowY(page, k);
    y2 = y1 + 28;
  }
}

const char* const kDescriptions[8] = {
    "",
    "Starts Activity Tickler. Returns to current program.",
    "Starts Calendar Manager. Returns to current program.",
    "Starts Automatic Phone Dialer. Returns to current program.",
    "Prints on-screen information. Returns to current program.",
    "Turns Keycon display on and off.",
    "Displays HELP screens when Keycon display is turned off.",
    "Turns Mouse Help on and off."};

// A row's description, in its colours or all in colour 4 while the icon is tested.
void DrawDescription(const IconPage& page, int k, bool lit) {
  const int normal = lit ? 4 : 5;
  if (k == 0) {
    const std::string text = std::string("Enters ") + page.word_text + " Utility.";
    Text(4, 166, 56, "[R] ");
    Text(normal, 190, 56, text.c_str());
    return;
  }
  const int y = RowY(page, k);
  if (k <= 3) {
    Text(4, 128, y + 9, "[R] ");
    Text(normal, 152, y + 9, kDescriptions[k]);
  } else if (k == 4) {
    Text(normal, 128, y + 10, kDescriptions[k]);
  } else {
    Text(normal, 128, y + 9, kDescriptions[k]);
  }
}

// A row's icon in its normal or highlighted look, as its picture or as its key.
void DrawIcon(const IconPage& page, int k, bool lit) {
  const int state = lit ? kKeyconHighlighted : kKeyconNormal;
  if (k == 0) {
    FilledBox(15, 70, 47, 160, 75);
    if (page.flipped[0]) {
      const int key = page.word_button == 50 ? 100 : 30;
      DrawKeyKeycon(lit ? key + 2 : key, 70, 47);
    } else {
      DrawWordButton(lit ? page.word_button + 5 : page.word_button, 70, 47);
    }
    return;
  }
  const int y = RowY(page, k);
  static constexpr int kKeys[4] = {0, 25, 20, 15};  // the F12, F11 and F5 keys
  if (k <= 3 && page.flipped[k]) {
    FilledBox(15, 70, y, 110, y + 28);
    DrawKeyKeycon(lit ? kKeys[k] + 2 : kKeys[k], 70, y);
    return;
  }
  switch (k) {
    case 1:
      DrawTicklerKeycon(state, 70, y);
      break;
    case 2:
      DrawCalendarKeycon(state, 70, y);
      break;
    case 3:
      DrawPhoneKeycon(state, 70, y);
      break;
    case 4:
      DrawPrinterKeycon(state, 70, y + 13);
      break;
    case 5:
      DrawKeyKeycon(lit ? 10 : 5, 70, y);
      break;
    case 6:
      DrawHelpKeycon(state, 70, y);
      break;
    case 7:
      DrawMouseHelpKeycon(state, 70, y);
      break;
  }
}

void DrawBottomBox(int y0) {
  SolidDrawing();
  FilledBox(5, 55, y0 - 5, 585, y0 + 22);
  platform::set_color(13);
  platform::move_to(55, y0 - 4);
  platform::line_to(585, y0 - 4);
  OutlineBox(5, 55, y0 - 3, 585, y0 + 22);
  OutlineBox(11, 56, y0 - 2, 584, y0 + 21);
  SetBarLabelStyle(15, 48);
  DrawCentredPieces(320, y0 + 1, {{"Click Left Mouse Button On Icon To Test - ", 13},
                                  {"Type Any Key To Exit", 4}});
  SetBarLabelStyle(15, 48);
  DrawCentredPieces(320, y0 + 11, {{"Click Right Mouse Button on Icon with ", 15},
                                   {"[R]", 4},
                                   {" Displayed to Show Key Icon", 15}});
}

void DrawIconPage(const IconPage& page) {
  platform::mouse_hide();
  DrawHelpWindowFrame(page.top, page.bottom, "Icon Help");
  Text(5, 70, page.first_line_y, "Click on any icon to activate the function described.");
  for (int k = page.word_button != 0 ? 0 : 1; k <= 7; ++k) {
    DrawIcon(page, k, false);
    DrawDescription(page, k, false);
  }
  DrawBottomBox(page.box_y);
}

// The row whose icon is under the pointer, or -1.
int RowAt(const IconPage& page, int px, int py) {
  for (int k = page.word_button != 0 ? 0 : 1; k <= 7; ++k) {
    int y1 = 0;
    int y2 = 0;
    RowRange(page, k, y1, y2);
    const int x2 = k == 0 ? 148 : 110;
    if (Inside(px, py, 70, y1, x2, y2)) return k;
  }
  return -1;
}

void TestIcon(const IconPage& page, int k) {
  platform::mouse_hide();
  const int y = k == 0 ? 47 : RowY(page, k);
  FilledBox(15, 128, y, 535, y + 28);
  DrawIcon(page, k, true);
  DrawDescription(page, k, true);
  platform::pause_ticks(18);
  FilledBox(15, 128, y, 535, y + 28);
  DrawIcon(page, k, false);
  DrawDescription(page, k, false);
  platform::mouse_show();
}

}  // namespace

void show_icon_help(int screen_code) {
  IconPage page = IconPageOf(screen_code);
  DrawIconPage(page);
  platform::mouse_set_range(50, page.top, 590, page.bottom);
  platform::mouse_set_position(550, page.top + 20);
  platform::mouse_show();
  while (true) {
    if (platform::key_waiting()) {
      if (platform::read_key() == 0) platform::read_key();
      return;
    }
    const platform::ButtonEvents left = platform::mouse_presses(0);
    if (left.count > 0) {
      const int k = RowAt(page, left.x, left.y);
      if (k >= 0) TestIcon(page, k);
      continue;
    }
    const platform::ButtonEvents right = platform::mouse_presses(1);
    if (right.count > 0) {
      const int k = RowAt(page, right.x, right.y);
      if (k < 0 || k > 3) return;
      page.flipped[k] = !page.flipped[k];
      platform::mouse_hide();
      DrawIcon(page, k, false);
      platform::mouse_show();
      platform::pause_ticks(6);
    }
  }
}
