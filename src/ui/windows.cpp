// The pieces every window is built from: the bells, the window frame and title, lines of
// coloured text pieces, the answer buttons and hint with the answer loop, the busy panel, the
// "Please Wait" line, the hourglass and the selection prompt bar.
#include "ui/windows.h"

#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keys.h"

namespace {

// The busy panel keeps what it covers below the message window's spot on the off-screen
// page, so that a message or error window can open over the panel and close again.
constexpr int kBusySpotX = 250;
constexpr int kBusySpotY = 240;
bool busy_panel_open = false;

// The first and second button labels of an answer kind.
const char* FirstLabel(int kind) {
  switch (kind) {
    case kAnswerYesNo: return "Yes";
    case kAnswerSaveExit: return "Save";
    case kAnswerEditOther: return "Edit";
    default: return "";
  }
}

const char* SecondLabel(int kind) {
  switch (kind) {
    case kAnswerYesNo: return "No";
    case kAnswerSaveExit: return "Exit";
    case kAnswerEditOther: return "Other Key";
    default: return "Any Key";
  }
}

// One answer button whose released box is (left + 30, y + 37) .. (left + 100, y + 57).
void DrawAnswerButton(const char* label, int left, int y, bool pressed) {
  const int dx = pressed ? -2 : 0;
  const int dy = pressed ? 2 : 0;
  const int released_colors[4] = {5, 13, 5, 7};
  const int pressed_colors[4] = {15, 5, 15, 5};
  for (int inset = 0; inset < 4; ++inset) {
    FilledBox(pressed ? pressed_colors[inset] : released_colors[inset],
              left + 30 + inset + dx, y + 37 + inset + dy, left + 100 - inset + dx,
              y + 57 - inset + dy);
  }
  SetWindowTitleStyle(pressed ? 13 : 5);
  platform::draw_text(left + 66 + dx, y + 44 + dy, label);
  platform::set_text_colors(15, 15);
  platform::draw_text(left + 67 + dx, y + 44 + dy, label);
}

// The first key of a kind that chooses its first answer; 0 when the kind has no first button.
int FirstAnswerKey(int kind) {
  switch (kind) {
    case kAnswerYesNo: return 'Y';
    case kAnswerSaveExit: return 'S';
    case kAnswerEditOther: return 'E';
    default: return 0;
  }
}

bool KindAcceptsKey(int kind, int key) {
  if (kind == kAnswerYesNo) return key == 'Y' || key == 'N';
  if (kind == kAnswerSaveExit) return key == 'S' || key == 'E';
  return true;
}

// Waits until the clock's second changes; the second is counted in BIOS ticks, so that a
// fixed system time can never hold the hourglass still.
void WaitForNextSecond() {
  const auto second = [] { return platform::bios_ticks() * 10 / 182; };
  const std::uint32_t start = second();
  while (second() == start) platform::pause_ticks(1);
}

void DrawHourglassPicture(int kind, int c) {
  SolidDrawing();
  const int cap = kind == 3 ? 11 : 13;
  FilledBox(cap, 311, c, 327, c + 2);
  OutlineBox(5, 311, c, 327, c + 2);
  FilledBox(cap, 311, c + 20, 327, c + 22);
  OutlineBox(5, 311, c + 20, 327, c + 22);
  // The glass: two bulbs meeting at a narrow neck on x 319.
  platform::set_color(5);
  platform::move_to(313, c + 3);
  platform::line_to(318, c + 10);
  platform::line_to(318, c + 12);
  platform::line_to(313, c + 19);
  platform::move_to(325, c + 3);
  platform::line_to(320, c + 10);
  platform::line_to(320, c + 12);
  platform::line_to(325, c + 19);
  // Sand left in the upper bulb, a thread through the neck and a heap below.
  platform::set_color(13);
  for (int row = 0; row < 4; ++row) {
    platform::move_to(316 + row / 2, c + 6 + row);
    platform::line_to(322 - row / 2, c + 6 + row);
  }
  platform::set_pixel(319, c + 11);
  platform::set_pixel(319, c + 13);
  for (int row = 0; row < 4; ++row) {
    platform::move_to(318 - row, c + 16 + row);
    platform::line_to(320 + row, c + 16 + row);
  }
}

}  // namespace

void RingBells() { platform::console_print("\a\a"); }

void DrawWindowFrame(int x, int y, int w, int h, int fill) {
  SolidDrawing();
  const int c = x + w / 2;
  const int client = fill == kWindowGrey ? 7 : fill == kWindowGreen ? 10 : 15;
  FilledBox(5, x, y, x + w + 200, y + h + 80);
  FilledBox(13, x + 2, y + 2, x + w + 198, y + h + 78);
  FilledBox(5, x + 4, y + 3, x + w + 196, y + 9);
  FilledBox(15, c + 48, y + 2, c + 152, y + 10);
  FilledBox(4, c + 48, y + 2, c + 49, y + 10);
  FilledBox(4, c + 151, y + 2, c + 152, y + 10);
  FilledBox(client, x + 4, y + 13, x + w + 196, y + h + 76);
  OutlineBox(5, x + 4, y + 11, x + w + 196, y + h + 76);
  OutlineBox(5, x + 5, y + 12, x + w + 195, y + h + 75);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
}

void DrawWindowTitle(const char* title, int x, int y) {
  SetWindowTitleStyle(5);
  platform::draw_text(x, y, title);
}

void DrawCentredPieces(int cx, int y, std::initializer_list<TextPiece> pieces) {
  int width = 0;
  for (const TextPiece& piece : pieces) {
    width += piece.space_before + platform::text_width(piece.text);
  }
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  int x = cx - width / 2;
  for (const TextPiece& piece : pieces) {
    x += piece.space_before;
    platform::set_text_colors(piece.color, 15);
    platform::draw_text(x, y, piece.text);
    x += platform::text_width(piece.text);
  }
}

void DrawAnswerButtons(int code, int x, int y) {
  const int kind = code - code % 100;
  int k = code % 100;
  if (code >= 1000 && code <= 1999) k += 10;
  const bool pressed = k % 2 == 1;
  const int x1 = x;
  const int x2 = x;
  SolidDrawing();
  if (k <= 2) {
    if (k >= 1) FilledBox(15, x1 + 28, y + 35, x1 + 102, y + 59);
    DrawAnswerButton(FirstLabel(kind), x1, y, pressed);
  }
  if (k == 0 || k > 2) {
    if (k == 3 || k == 4 || k == 13 || k == 14) {
      FilledBox(15, x2 + 128, y + 35, x2 + 202, y + 59);
    }
    DrawAnswerButton(SecondLabel(kind), x2 + 100, y, pressed);
  }
}

void DrawAnswerHint(int kind, int y) {
  SetWindowTitleStyle(5);
  switch (kind) {
    case kAnswerYesNo:
      DrawCentredPieces(320, y + 65, {{"Type \"", 5}, {"Y", 4}, {"\" or \"", 5}, {"N", 4},
                                      {"\" or \"", 5}, {"Esc", 4}, {"\" to Exit", 5}});
      break;
    case kAnswerSaveExit:
      DrawCentredPieces(320, y + 65, {{"Type \"", 5}, {"S", 4}, {"\" or \"", 5}, {"E", 4},
                                      {"\" or \"", 5}, {"Esc", 4}, {"\" to Exit", 5}});
      break;
    case kAnswerEditOther:
      DrawCentredPieces(320, y + 65, {{"Type \"", 5}, {"E", 4}, {"\" or \"", 5},
                                      {"Any Other Key", 4}, {"\"", 5}});
      break;
    default:
      DrawCentredPieces(320, y + 65, {{"Type \"", 5}, {"Any Key", 4}, {"\" to Continue", 5}});
      break;
  }
}

int AskAnswer(int kind, int height) {
  const int x0 = 205;
  const int u = 135 - height / 2;
  const int v = u + height - 3;
  platform::mouse_set_position(320, 320);
  const int e = kind == kAnswerAnyKey ? x0 - 50 : x0;
  DrawAnswerButtons(kind, e, v);
  DrawAnswerHint(kind, v);

  platform::mouse_show();
  int answer = 0;
  while (answer == 0) {
    // A left press answers where it was made, however quickly the button came up again; the
    // right button answers nothing, and its presses are taken so no later screen sees them.
    const platform::ButtonEvents click = platform::mouse_presses(0);
    platform::mouse_presses(1);
    if (click.count > 0 && click.y >= v + 37 && click.y <= v + 57) {
      if (FirstAnswerKey(kind) != 0 && click.x >= e + 30 && click.x <= e + 100) answer = 1;
      if (click.x >= e + 130 && click.x <= e + 200) answer = 2;
    }
    if (answer == 0 && platform::key_waiting()) {
      int key = platform::read_key();
      if (key == 0) {
        // The scan code of an extended key, which answers nothing; a closed window answers a
        // notice, while a question waits for its answer.
        if (platform::read_key() == platform::kScanWindowClose && kind == kAnswerAnyKey) answer = 2;
        continue;
      }
      if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
      if (!KindAcceptsKey(kind, key)) continue;
      if (key == 27) return 0;
      answer = key == FirstAnswerKey(kind) ? 1 : 2;
    }
  }
  const int pressed = answer == 1 ? kind + 1 : kind + 3;
  DrawAnswerButtons(pressed, e, v);
  platform::pause_ticks(3);
  DrawAnswerButtons(pressed + 1, e, v);
  platform::pause_ticks(3);
  return answer;
}

bool AskSaveChanges() {
  shared_state.screen_result = kResultSaveQuestion;
  ShowMessage(5);
  const bool save = shared_state.screen_result == kResultYes;
  shared_state.screen_result = kResultNone;
  return save;
}

int KeyForWindowClose(bool changes_not_saved) {
  return changes_not_saved && AskSaveChanges() ? kF2 : kEsc;
}

void ShowBusyMessage(int kind) {
  if (kind == 200) {
    if (busy_panel_open) {
      copy_screen_area(kBusySpotX, kBusySpotY, kBusySpotX + 140, kBusySpotY + 51, 1, 250, 149, 0);
    }
    busy_panel_open = false;
    return;
  }
  // A panel already open keeps the screen it saved; only its word changes.
  if (!busy_panel_open) copy_screen_area(250, 149, 390, 200, 0, kBusySpotX, kBusySpotY, 1);
  busy_panel_open = true;
  SolidDrawing();
  FilledBox(5, 250, 149, 390, 200);
  FilledBox(13, 252, 151, 388, 198);
  FilledBox(5, 254, 152, 386, 158);
  FilledBox(15, 254, 160, 386, 196);
  OutlineBox(5, 254, 160, 386, 196);
  OutlineBox(5, 255, 161, 385, 195);
  FilledBox(15, 280, 151, 360, 159);
  FilledBox(4, 280, 151, 281, 159);
  FilledBox(4, 359, 151, 360, 159);
  DrawWindowTitle("Action Menu", 320, 152);
  const char* word = "";
  if (kind == 1) word = shared_state.action_code == kActionDelete ? "Deleting" : "Saving";
  if (kind == 5) word = "Exporting";
  if (kind == 9) word = "Printing";
  SetHeadingStyle(4, platform::kAlignCentre);
  platform::set_text_gap(2);
  platform::draw_text(320, 166, word);
  ShowPleaseWait(90);
}

void ShowPleaseWait(int y) {
  SetBarLabelStyle(5, 49, platform::kAlignCentre);
  platform::draw_text(320, y + 96, "Please Wait");
}

void ShowHourglass(int kind) {
  const int c = kind == 4 ? 183 : 268;
  const int erase = kind == 1 ? 3 : kind == 2 ? 10 : 15;
  DrawHourglassPicture(kind, c);
  WaitForNextSecond();
  FilledBox(erase, 309, c - 2, 329, c + 24);
  WaitForNextSecond();
  DrawHourglassPicture(kind, c);
}

void ShowSelectionPrompt(int kind, int x, int y) {
  SolidDrawing();
  if (kind == 200) {
    FilledBox(15, x, y, x + 440, y + 31);
    return;
  }
  if (kind != 1) return;
  FilledBox(5, x, y, x + 440, y + 31);
  FilledBox(13, x + 1, y + 1, x + 439, y + 30);
  FilledBox(5, x + 2, y + 2, x + 438, y + 29);
  FilledBox(15, x + 4, y + 11, x + 436, y + 27);
  OutlineBox(13, x + 4, y + 11, x + 436, y + 27);
  OutlineBox(5, x + 5, y + 12, x + 435, y + 26);
  FilledBox(11, x + 173, y + 2, x + 267, y + 10);
  FilledBox(12, x + 173, y + 2, x + 174, y + 10);
  FilledBox(12, x + 266, y + 2, x + 267, y + 10);
  FilledBox(12, x + 177, y + 2, x + 178, y + 10);
  FilledBox(12, x + 262, y + 2, x + 263, y + 10);
  DrawWindowTitle("Action Menu", 320, y + 3);
  SetHeadingStyle(5, platform::kAlignCentre);
  platform::draw_text(320, y + 11, "Please Make a Selection");
}
