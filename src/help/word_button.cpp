// The two-line word buttons: screen functions shown by two words instead of a picture (the
// dialer's area-code button and the day screens' event transfer), normal and pressed.
#include "help/help_screens.h"

#include "frame/shared_state.h"
#include "platform/text.h"
#include "ui/drawing.h"

namespace {

struct WordButtonLook {
  int code;
  const char* line1;
  const char* line2;
  int fill;
  int outline;
  int text1;
  int text2;
};

constexpr WordButtonLook kWordButtons[] = {
    {50, "SET AREA", "CODE", 13, 5, 15, 1},
    {55, "SET AREA", "CODE", 3, 1, 1, 1},
    {400, "TRANSFER", "EVENTS", 13, 5, 15, 5},
    {405, "TRANSFER", "EVENTS", 10, 1, 1, 1},
};

// A word drawn twice, the second pass one pixel to the right, centred on cx.
void DoubleWord(int cx, int y, const char* word, int text1, int text2) {
  platform::set_text_colors(text1, 15);
  platform::draw_text(cx, y, word);
  platform::set_text_colors(text2, 15);
  platform::draw_text(cx + 1, y, word);
}

}  // namespace

void DrawWordButton(int code, int x, int y) {
  const WordButtonLook* look = nullptr;
  for (const WordButtonLook& candidate : kWordButtons) {
    if (candidate.code == code) look = &candidate;
  }
  if (look == nullptr) return;
  SolidDrawing();
  FilledBox(look->fill, x + 2, y + 2, x + 78, y + 28);
  OutlineBox(look->outline, x, y, x + 80, y + 28);
  OutlineBox(look->outline, x + 1, y + 1, x + 79, y + 27);
  SetBodyStyle(look->text1, 1, platform::kAlignCentre);
  DoubleWord(x + 39, y + 3, look->line1, look->text1, look->text2);
  DoubleWord(x + 39, y + 14, look->line2, look->text1, look->text2);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
}
