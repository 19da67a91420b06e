// The keycon bar: the layouts of the bottom strip of key buttons, the labels above them, the
// bar keycons and small letter keys in their three looks, and the press feedback.
#include "ui/keycon_bar.h"

#include <cstdint>
#include <initializer_list>

#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_hooks.h"

using platform::Shape;

namespace {

// x is the cap's left edge before the look shifts it; key is what last_key is compared with.
struct BarKeycon {
  unsigned char key;
  int x;
};

// code is the value that keycon_bar_layout selects by. Only the first count entries of keycons are
// filled and the rest are zero, so every loop must stop at count.
struct BarLayout {
  int code;
  int y;
  bool outlined;
  int count;
  BarKeycon keycons[8];
};

// Every bar the module draws, its keycons in index order.
constexpr BarLayout kLayouts[] = {
    {5, 306, false, 4, {{kEsc, 102}, {kF4, 234}, {kF6, 366}, {kF10, 498}}},
    {6, 305, false, 8,
     {{kEsc, 41}, {'1', 115}, {'2', 189}, {'3', 263}, {'4', 337}, {'5', 411}, {'6', 485},
      {kF10, 559}}},
    {8, 306, false, 2, {{kEsc, 221}, {kF10, 366}}},
    {14, 307, true, 7,
     {{kEsc, 51}, {kF1, 134}, {kF2, 217}, {kF4, 300}, {kF8, 383}, {kF9, 466}, {kF10, 549}}},
    {16, 305, false, 7,
     {{kEsc, 51}, {'1', 134}, {'2', 217}, {'3', 300}, {'4', 383}, {'5', 466}, {kF10, 549}}},
    {20, 288, false, 3, {{kF9, 105}, {kF10, 405}, {kEsc, 495}}},
    {23, 307, false, 6,
     {{kEsc, 68}, {'1', 163}, {'2', 258}, {'3', 353}, {'4', 448}, {kF10, 543}}},
    {30, 307, true, 5, {{kEsc, 80}, {kF2, 190}, {kF8, 300}, {kF9, 410}, {kF10, 520}}},
    {40, 307, true, 5, {{kEsc, 166}, {kF2, 261}, {kF8, 356}, {kF9, 451}, {kF10, 546}}},
    {54, 307, true, 6,
     {{kEsc, 63}, {kF2, 158}, {kF7, 253}, {kF8, 348}, {kF9, 443}, {kF10, 538}}},
    {55, 307, true, 8,
     {{kEsc, 41}, {kF1, 115}, {kF2, 189}, {kF4, 263}, {kF7, 337}, {kF8, 411}, {kF9, 485},
      {kF10, 559}}},
};

// A code without a layout gives nullptr; DrawBarKeycons then draws nothing but still makes its
// pause.
const BarLayout* FindLayout(int code) {
  for (const BarLayout& layout : kLayouts) {
    if (layout.code == code) return &layout;
  }
  return nullptr;
}

// Sixteen letters, one for each small key of the list bar.
bool IsLetterKey(unsigned char key) { return key >= 'a' && key <= 'p'; }
bool IsDigitKey(unsigned char key) { return key >= '1' && key <= '6'; }

// The plan screens: 9k1 shows a phase, 9k2 edits it (k = 1..5).
bool IsPlanScreen(int screen, int last_digit) {
  // The range test is needed beside the digit, because a code such as 12 also ends in 2.
  return screen >= kScreenProspectNew && screen <= kScreenClosingEdit && screen % 10 == last_digit;
}

void Line(int x1, int y1, int x2, int y2) {
  platform::move_to(x1, y1);
  platform::line_to(x2, y2);
}

void Pixels(std::initializer_list<platform::Point> points) {
  for (const platform::Point& point : points) platform::set_pixel(point.x, point.y);
}

// d is the distance from the cap's left edge to the text, smaller for longer names so that they
// stay roughly centred: 3 for ESC, 11 for a single digit. A key without a case of its own is drawn
// as its character.
void DrawKeyName(unsigned char key, int x, int y) {
  char digit[2] = {static_cast<char>(key), '\0'};
  const char* name = digit;
  int d = 11;
  switch (key) {
    case kEsc: name = "ESC"; d = 3; break;
    case kF1: name = "F1"; d = 8; break;
    case kF2: name = "F2"; d = 8; break;
    case kF4: name = "F4"; d = 8; break;
    case kF6: name = "F6"; d = 8; break;
    case kF7: name = "F7"; d = 8; break;
    case kF8: name = "F8"; d = 8; break;
    case kF9: name = "F9"; d = 8; break;
    case kF10: name = "F10"; d = 5; break;
    default: break;
  }
  platform::draw_text(x + d, y, name);
}

// Bar keycon i of the layout in look L, with its white box under it.
void DrawOneBarKeycon(const BarLayout& layout, int i, int look) {
  const int x = layout.keycons[i].x;
  const int y = layout.y;
  // The box stays at the unshifted place while the cap moves with the look. The cap's skirt
  // reaches x + 37 and the box x + 44, so a shift of up to 7 pixels stays inside and the next
  // drawing wipes the old cap entirely.
  FilledBox(15, x - 8, y - 7, x + 44, y + 32);
  if (layout.outlined) OutlineBox(5, x - 8, y - 7, x + 44, y + 32);
  // The dialer draws its own caps even with the keycon display off.
  if (KeyconDisplayOn() || layout.code == 20) DrawBarKeyCap(look + 5, x + look, y - look);
  // The list screens leave their boxes blank while the display is off.
  if (layout.code != 5 || KeyconDisplayOn()) {
    SetBodyLightStyle(look == kBarLookRaised ? 5 : 15);
    DrawKeyName(layout.keycons[i].key, x + look, y - look + 5);
  }
  // Remembers the keycon drawn last, which also changes how many a later mode 1 call draws.
  shared_state.keycon_last = static_cast<std::int16_t>(i);
}

// Small key k ("a" + k) in look L, beside list entry k.
void DrawOneSmallKey(int k, int look) {
  // Even keys stand in the left column and odd ones in the right, with 17 pixels between rows. Key
  // 5, the letter f, lands at x 327 and y 112 + 17 * 2 = 146.
  const int x = k % 2 == 0 ? 63 : 327;
  const int y = 112 + 17 * (k / 2);
  // Only the raised look shifts a small key, by a fixed 2 pixels; a bar cap moves by the value of
  // look itself.
  const int o = look == kBarLookRaised ? 2 : 0;
  FilledBox(15, x - 4, y - 5, x + 19, y + 13);
  DrawSmallKeyCap(look + 5, x + o, y - o);
  SetBarLabelStyle(look == kBarLookRaised ? 5 : 15);
  platform::set_text_space(2);
  const char letter[2] = {static_cast<char>('a' + k), '\0'};
  // The narrow letters sit one pixel further right so they look centred.
  const int nudge = letter[0] == 'i' || letter[0] == 'l' ? 1 : 0;
  platform::draw_text(x + o + 3 + nudge, y - o + 1, letter);
  shared_state.keycon_bar_param_c = static_cast<std::int16_t>(k);
}

void DrawLabel(int x, const char* text) { platform::draw_text(x, 291, text); }

// The labels of the plan screens; the phase names come from the screen code 9k1 or 9k2.
void DrawPlanLabels(int screen) {
  static constexpr int kPreviousX[5][2] = {{296, 379}, {296, 379}, {299, 382}, {299, 382},
                                           {302, 385}};
  static constexpr int kNextX[5][2] = {{409, 465}, {409, 465}, {410, 466}, {407, 463},
                                       {404, 460}};
  // Takes the middle digit: 932 gives 93, then 3. The tables are read at k - 1, so k must be 1..5,
  // and the caller checks for a plan screen first.
  const int k = screen / 10 % 10;
  const int edit = screen % 10 == 2 ? 1 : 0;
  if (edit == 1) {
    DrawLabel(59, "Exit");
    DrawLabel(135, "Delete");
    DrawLabel(204, "Save & Exit");
    DrawLabel(302, "Export");
    DrawLabel(555, "Help");
  } else {
    DrawLabel(88, "Exit");
    DrawLabel(176, "Save & Exit");
    DrawLabel(526, "Help");
  }
  // The names count from 0, so phase k is at k - 1. Adding 3 modulo 5 steps one back and wraps: k
  // = 1 gives 4, the last name. On the next line k = 5 gives 0, the first.
  DrawLabel(kPreviousX[k - 1][edit], kPhaseNames[(k + 3) % 5]);
  DrawLabel(kNextX[k - 1][edit], kPhaseNames[k % 5]);
}

// Any other screen code gets no labels, though DrawKeyconBar still draws the caps of layout 54.
void DrawDayLabels(int screen) {
  if (screen == kScreenCalendarEditDay || screen == kScreenTicklerEditDay) {
    DrawLabel(49, "Exit");
    DrawLabel(116, "Delete");
    DrawLabel(176, "Save & Exit");
    DrawLabel(265, "Export");
    DrawLabel(320, "Previous Day");
    DrawLabel(406, "Next Day");
    DrawLabel(480, "Transfer");
    DrawLabel(565, "Help");
  } else if (screen == kScreenCalendarNewDay || screen == kScreenTicklerNewDay) {
    DrawLabel(70, "Exit");
    DrawLabel(145, "Save & Exit");
    DrawLabel(236, "Previous Day");
    DrawLabel(343, "Next Day");
    DrawLabel(438, "Transfer");
    DrawLabel(544, "Help");
  }
}

void DrawBarLabels(int p) {
  const int screen = shared_state.screen_code;
  if (p == 5) {
    SetBarLabelStyle(5, 49);
    DrawLabel(110, "Exit");
    DrawLabel(229, "Previous");
    DrawLabel(373, "More");
    DrawLabel(504, "Help");
    return;
  }
  SetBarLabelStyle(13, 48);
  if (p == 11 && (IsPlanScreen(screen, 1) || IsPlanScreen(screen, 2))) DrawPlanLabels(screen);
  if (p == 54) DrawDayLabels(screen);
  // Argument 40 stands under a pop-up over another program's screen: the only label places
  // known for that bar are the planner's phase names, which would mislabel the keys there, so
  // that bar shows its key caps alone.
}

}  // namespace

// Only the value 9 means off; any other value counts as on.
bool KeyconDisplayOn() { return shared_state.keycon_display != 9; }

// The argument is not always a layout code: 11 becomes layout 14 or 30 and 54 may become 55,
// depending on the screen. An argument other than 5, 11, 40 or 54 leaves the screen and the shared
// state untouched.
void DrawKeyconBar(int p) {
  if (p != 5 && p != 11 && p != 40 && p != 54) return;
  if (p != 5 || KeyconDisplayOn()) DrawBarLabels(p);

  const int screen = shared_state.screen_code;
  // -2 means no small keys: the letter loop in DrawBarKeycons then runs from 0 to -2, that is, not
  // at all.
  shared_state.keycon_bar_param_c = -2;
  if (p == 5) {
    shared_state.keycon_bar_layout = 5;
    // keycon_last is the index of the last keycon to draw, one less than the layout's count, here
    // and in the branches below. A layout that gains a keycon needs its number raised here too.
    shared_state.keycon_last = 3;
    // 15 is the index of the letter p, so all sixteen small keys are drawn, except during a
    // transfer.
    if (shared_state.action_code != kActionTransfer) shared_state.keycon_bar_param_c = 15;
  } else if (p == 11) {
    const bool edit = IsPlanScreen(screen, 2);
    shared_state.keycon_bar_layout = edit ? 14 : 30;
    shared_state.keycon_last = edit ? 6 : 4;
  } else if (p == 54) {
    const bool edit = screen == kScreenCalendarEditDay || screen == kScreenTicklerEditDay;
    shared_state.keycon_bar_layout = edit ? 55 : 54;
    shared_state.keycon_last = edit ? 7 : 5;
  } else {
    shared_state.keycon_bar_layout = 40;
    shared_state.keycon_last = 4;
  }

  DrawBarKeycons(1, kBarLookRaised);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
}

// Mode 1 draws the keycons up to keycon_last, and on the list bar the small keys up to
// keycon_bar_param_c. Mode 0 redraws just the one that belongs to last_key. Mode 1 can overwrite
// last_key, so a caller that still needs the key must save it.
void DrawBarKeycons(int mode, int look) {
  SolidDrawing();
  const BarLayout* layout = FindLayout(shared_state.keycon_bar_layout);
  const bool small_keys = layout != nullptr && layout->code == 5;
  const bool letters_kept = shared_state.skip_letter_keys == 20;

  if (mode == 0 && small_keys && IsLetterKey(shared_state.last_key)) {
    if (!letters_kept) {
      DrawOneSmallKey(shared_state.last_key - 'a', look);
      // The small key is now the last one drawn, its index in keycon_bar_param_c, so the bar's own
      // index is voided. A press on a bar keycon does the reverse below.
      shared_state.keycon_last = -2;
    }
  } else if (layout != nullptr) {
    if (mode == 1) {
      // A stale keycon_last from another bar never reaches past this layout's keycons.
      const int last = shared_state.keycon_last < layout->count ? shared_state.keycon_last
                                                                : layout->count - 1;
      // The limit was copied beforehand because DrawOneBarKeycon writes i into keycon_last on each
      // turn. A limit of -2, left by a small key, draws nothing.
      for (int i = 0; i <= last; ++i) {
        // After a bar with digits last_key holds its highest one, '6' for layout 6 and '5' for
        // layout 16.
        if (IsDigitKey(layout->keycons[i].key)) shared_state.last_key = layout->keycons[i].key;
        DrawOneBarKeycon(*layout, i, look);
      }
    } else {
      for (int i = 0; i < layout->count; ++i) {
        // A key that is not on this bar matches nothing, and only the pause remains.
        if (layout->keycons[i].key != shared_state.last_key) continue;
        DrawOneBarKeycon(*layout, i, look);
        shared_state.keycon_bar_param_c = -2;
        break;
      }
    }
    if (mode == 1 && small_keys && !letters_kept && shared_state.keycon_bar_param_c != 0) {
      // Copied before the loop for the same reason: DrawOneSmallKey writes k into
      // keycon_bar_param_c.
      const int last = shared_state.keycon_bar_param_c < 15 ? shared_state.keycon_bar_param_c : 15;
      for (int k = 0; k <= last; ++k) {
        shared_state.last_key = static_cast<unsigned char>('a' + k);
        DrawOneSmallKey(k, look);
      }
    }
  }

  // Runs even when nothing was drawn. It keeps the pressed look visible before the raised one
  // replaces it.
  platform::pause_ticks(look == kBarLookPressed ? 9 : 5);
}

// last_key must already hold the key, since mode 0 finds the keycon by it. The two pauses make a
// press last 9 + 5 = 14 ticks.
void PressKeycon() {
  DrawBarKeycons(0, kBarLookPressed);
  DrawBarKeycons(0, kBarLookRaised);
}

// (x, y) is the top left of the cap's face, not of the whole drawing, whose sloping sides reach 7
// pixels further left and right and 9 below the face. The face is filled after the two boxes under
// it because they overlap it.
void DrawBarKeyCap(int state, int x, int y) {
  const int cap = state == 5 ? 5 : 15;
  FilledBox(15, x - 7, y + 12, x + 37, y + 31);
  FilledBox(10, x - 7, y + 21, x + 37, y + 31);
  FilledBox(cap, x, y, x + 30, y + 22);
  Pixels({{x + 1, y + 1}, {x + 1, y + 21}, {x + 29, y + 21}});

  platform::set_color(7);
  Pixels({{x, y}, {x + 1, y}, {x + 2, y}, {x, y + 1}});
  Pixels({{x + 28, y}, {x + 29, y}, {x + 30, y}, {x + 29, y + 1}, {x + 30, y + 1},
          {x + 30, y + 2}});
  Pixels({{x, y + 20}, {x, y + 21}, {x, y + 22}, {x + 1, y + 22}, {x + 2, y + 22}});
  Pixels({{x + 28, y + 22}, {x + 29, y + 22}, {x + 30, y + 22}, {x + 30, y + 21},
          {x + 30, y + 20}});

  Line(x + 2, y, x + 27, y);
  // Each line lies one pixel lower and reaches one pixel further out on both sides. The last pair,
  // i = 3, runs from x - 5 to x + 35 and from x - 6 to x + 36, and the single line after the loop
  // completes the slope.
  for (int i = 0; i <= 3; ++i) {
    Line(x + 1 - 2 * i, y + 23 + 2 * i, x + 29 + 2 * i, y + 23 + 2 * i);
    Line(x - 2 * i, y + 24 + 2 * i, x + 30 + 2 * i, y + 24 + 2 * i);
  }
  Line(x - 7, y + 31, x + 37, y + 31);
  for (int i = 0; i <= 2; ++i) {
    Line(x - 1 - 2 * i, y + 1 + 2 * i, x - 1 - 2 * i, y + 20 + 2 * i);
    Line(x - 2 - 2 * i, y + 2 + 2 * i, x - 2 - 2 * i, y + 21 + 2 * i);
  }
  Line(x - 7, y + 7, x - 7, y + 26);
  // The right side needs no separate last line: j = 6 gives x + 37 from y + 7 to y + 26, the
  // mirror of the left edge just drawn.
  for (int j = 0; j <= 6; ++j) Line(x + 31 + j, y + 1 + j, x + 31 + j, y + 20 + j);
}

// Built like the bar cap in the same order, with sides only three pixels deep. DrawOneSmallKey
// clears a box wide enough for this cap both at rest and shifted by 2.
void DrawSmallKeyCap(int state, int x, int y) {
  const int cap = state == 5 ? 5 : 15;
  FilledBox(15, x - 3, y + 5, x + 13, y + 11);
  FilledBox(10, x - 3, y + 4, x + 13, y + 11);
  FilledBox(cap, x, y, x + 10, y + 8);
  Pixels({{x + 1, y + 7}, {x + 9, y + 7}});

  platform::set_color(7);
  Pixels({{x + 1, y + 1}, {x, y}, {x + 1, y}, {x + 2, y}, {x, y + 1}, {x, y + 2}});
  Pixels({{x + 8, y}, {x + 9, y}, {x + 10, y}, {x + 9, y + 1}, {x + 10, y + 1},
          {x + 10, y + 2}});
  Pixels({{x, y + 6}, {x, y + 7}, {x, y + 8}, {x + 1, y + 8}, {x + 2, y + 8}});
  Pixels({{x + 8, y + 8}, {x + 9, y + 8}, {x + 10, y + 8}, {x + 10, y + 7}, {x + 10, y + 6}});

  Line(x + 3, y, x + 7, y);
  Line(x + 1, y + 9, x + 9, y + 9);
  Line(x, y + 10, x + 10, y + 10);
  Line(x - 1, y + 11, x + 11, y + 11);
  Line(x - 2, y + 12, x + 12, y + 12);
  for (int j = 0; j <= 2; ++j) {
    Line(x - 1 - j, y + 1 + j, x - 1 - j, y + 7 + j);
    Line(x + 11 + j, y + 1 + j, x + 11 + j, y + 7 + j);
  }
}

void ShowScreenHelp(bool from_help_keycon) {
  // Set before PressKeycon, which finds the F10 cap through last_key.
  shared_state.last_key = kF10;
  if (KeyconDisplayOn() && !from_help_keycon) {
    PressKeycon();
  } else {
    DrawHelpKeycon(kKeyconHighlighted, 525, 45);
  }
  screen_hooks.show_help();
  // The help viewer resets the mouse driver and keeps the pointer in its window.
  platform::mouse_set_range(10, 40, 630, 340);
  // The caller finds no key left over, so the F10 set above is not acted on a second time.
  shared_state.last_key = 0;
  if (!KeyconDisplayOn()) DrawHelpKeycon(kKeyconNormal, 525, 45);
}
