// The drawing vocabulary every screen shares: text styles, engraved text, the work area, the
// title box, the found-records badge and the progress dots.
#include "ui/drawing.h"

#include <algorithm>
#include <string>

#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/graphics.h"

using platform::Shape;

namespace {

// All the named styles below go through here and set every text attribute, so nothing carries over
// from the style used before. Changing the fixed 15 or the top alignment changes each of them.
void SetTextStyle(platform::Font* font, int color, int align, int face, int space, int gap) {
  platform::set_text_font(font);
  platform::set_text_colors(color, 15);
  platform::set_text_align(align, platform::kAlignTop);
  platform::set_text_face(face);
  platform::set_text_space(space);
  platform::set_text_gap(gap);
}

// One dot of the progress row: index i along the row on base line b.
void DrawProgressDot(int fill, int i, int offset, int b) {
  // Dots stand 21 pixels apart and are 8 wide: index 3 with offset 0 spans x 287 to 295.
  const int left = 224 + offset + 21 * i;
  platform::set_color(fill);
  platform::ellipse(Shape::kFilled, left, b + 95, left + 8, b + 101);
  platform::set_color(5);
  platform::ellipse(Shape::kOutline, left, b + 95, left + 8, b + 101);
}

}  // namespace

// Line style and fill mask stay set between calls, so the drawing routines below call this before
// their boxes; FilledBox and OutlineBox do not reset them.
void SolidDrawing() {
  platform::set_line_style(0xFFFF);
  platform::set_fill_mask(nullptr);
}

void FilledBox(int color, int x1, int y1, int x2, int y2) {
  platform::set_color(color);
  platform::rectangle(Shape::kFilled, x1, y1, x2, y2);
}

void OutlineBox(int color, int x1, int y1, int x2, int y2) {
  platform::set_color(color);
  platform::rectangle(Shape::kOutline, x1, y1, x2, y2);
}

void SetBodyStyle(int color, int gap, int align) {
  SetTextStyle(shared_state.font_hlv13, color, align, 33, 0, gap);
}

void SetBodyLightStyle(int color, int align) {
  SetTextStyle(shared_state.font_hlv13, color, align, 32, 0, 1);
}

void SetHeadingStyle(int color, int align) {
  SetTextStyle(shared_state.font_hlv16, color, align, 33, 0, 3);
}

void SetLargeHeadingStyle(int color, int gap, int align) {
  SetTextStyle(shared_state.font_hlv20, color, align, 33, 0, gap);
}

void SetWindowTitleStyle(int color) {
  SetTextStyle(shared_state.font_bit5x8, color, platform::kAlignCentre, 48, 6, 1);
}

void SetBarLabelStyle(int color, int face, int align) {
  SetTextStyle(shared_state.font_bit5x8, color, align, face, 6, 1);
}

void SetKeyLabelStyle(int color, int space) {
  SetTextStyle(shared_state.font_bit5x7, color, platform::kAlignLeft, 48, space, 1);
}

// The text colour is left at light, so a caller that goes on with plain text must set its colour
// again.
void EngravedText(int x, int y, const char* text, int light) {
  platform::set_text_colors(5, 15);
  platform::draw_text(x, y, text);
  platform::set_text_colors(light, 15);
  platform::draw_text(x + 1, y, text);
}

bool Inside(int px, int py, int x1, int y1, int x2, int y2) {
  return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

void ClearWorkArea(int color) {
  SolidDrawing();
  FilledBox(color, 10, 42, 629, 340);
}

// The caller must have put the label's width into text_width. With width 100 and x 315, h is 50:
// the shadow spans x 265 to 372 and the raised face 268 to 375, around a title running from about
// 270 to 370.
void HighlightLabel(int x, int y) {
  const int h = shared_state.text_width / 2;
  SolidDrawing();
  FilledBox(5, x - h, y, x + h + 7, y + 21);
  FilledBox(5, x - h + 3, y - 2, x + h + 10, y + 18);
  OutlineBox(12, x - h + 3, y - 2, x + h + 10, y + 19);
  OutlineBox(13, x - h + 4, y - 1, x + h + 9, y + 18);
}

void DrawScreenTitle(const char* title, int cx, int y) {
  SetHeadingStyle(14);
  // Measured after the heading style is set, since the width depends on the font, and before
  // HighlightLabel, which reads it.
  shared_state.text_width = static_cast<std::int16_t>(platform::text_width(title));
  HighlightLabel(cx - 5, y);
  SetHeadingStyle(14, platform::kAlignCentre);
  platform::draw_text(cx, y, title);
}

void DrawMenuBox(int x, int y, const char* key_text, const char* label, bool selected) {
  SolidDrawing();
  FilledBox(selected ? 10 : 5, x, y, x + 200, y + 28);
  OutlineBox(selected ? 1 : 13, x + 1, y + 1, x + 199, y + 27);
  SetHeadingStyle(selected ? 1 : 11);
  platform::draw_text(x + 12, y + 4, key_text);
  const int key_width = platform::text_width(key_text);
  // Both widths are taken in the heading font set above; the colour change that follows leaves
  // that font in place for the label.
  const int label_x = x + 12 + std::max(key_width, platform::text_width("3) "));
  platform::set_text_colors(selected ? 1 : 13, 15);
  platform::draw_text(label_x, y + 4, label);
}

// On return text_width holds the width of the suffix alone, not of the whole badge. With a number
// 16 wide and a suffix 100 wide, half is 63: the number starts at x - 60 and the suffix at x - 42,
// two pixels after the number ends.
void ShowFoundCount(std::int32_t count, int x, int y) {
  const std::string number = std::to_string(count);
  const std::string suffix = std::string(" Record") + (count == 1 ? "" : "s") + " Found";
  SetBodyStyle(5);
  const int w = platform::text_width(number.c_str());
  const int suffix_width = platform::text_width(suffix.c_str());
  shared_state.text_width = static_cast<std::int16_t>(suffix_width);
  const int half = (w + suffix_width + 10) / 2;

  SolidDrawing();
  FilledBox(13, x - half - 3, y + 1, x + half + 3, y + 15);
  OutlineBox(5, x - half - 3, y + 1, x + half + 3, y + 15);
  OutlineBox(5, x - half - 4, y, x + half + 4, y + 16);
  platform::set_text_colors(4, 15);
  platform::draw_text(x - half + 3, y + 2, number.c_str());
  platform::set_text_colors(5, 15);
  platform::draw_text(x - half + 5 + w, y + 2, suffix.c_str());
}

// Step 113 becomes row base 135 and step 13, which draws dark dot 3 at x 326.
std::int32_t ShowProgressTick(int step) {
  int b = 115;
  if (step >= 100) {
    b = 135;
    step -= 100;
  }
  SolidDrawing();
  if (step < 10) {
    FilledBox(7, 220, b + 94, 340, b + 102);
    DrawProgressDot(13, step, 0, b);
  } else {
    DrawProgressDot(5, step - 10, 39, b);
  }
  // Each call counts, even one that returns 0 and shows no number.
  shared_state.progress_count += 1;
  if (shared_state.action_code == kActionPrint || step >= 10) return 0;

  const std::int32_t count = shared_state.progress_count;
  const std::string number = std::to_string(count);
  SetBodyStyle(5);
  const int w = platform::text_width(number.c_str());
  // From x 359, where the count starts: a digit with ink in its first column ("4") would
  // otherwise leave that column behind under the next count.
  FilledBox(7, 359, b + 92, 375 + w, b + 104);
  // Between these counts the label is not redrawn; it stays intact because it starts at 377 + w,
  // just past the area cleared for the number.
  if (count == 1 || count == 10 || count == 100 || count == 1000 || count == 10000) {
    // The count has just gained a digit: the label moves one digit to the right.
    FilledBox(7, 375, b + 92, 474, b + 120);
    EngravedText(377 + w, b + 92, "Records");
    EngravedText(377 + w, b + 106, "Loaded");
  }
  // The number comes after both fills: one wider than 16 pixels reaches past x 375 and would be
  // cut by the label's fill.
  EngravedText(359, b + 92, number.c_str());
  return count;
}

void PauseWithDots() {
  platform::pause_ticks(12);
  for (int k = 0; k < 6; ++k) {
    // Steps 110 to 115 select the lower row and its dark dots, which stay once drawn. They also
    // add six to progress_count.
    ShowProgressTick(110 + k);
    platform::pause_ticks(3);
  }
  platform::pause_ticks(9);
}
