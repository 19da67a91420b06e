// The keycon pictures: pop-up program keycons (feather, calendar page, telephone), the
// mouse-help switch, the help and printer keycons, the key cap and the keycon holding one.
#include "ui/keycons.h"

#include <initializer_list>

#include "frame/shared_state.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "ui/drawing.h"

using platform::Point;
using platform::Shape;

namespace {

// The colour set here stays in force after the call, so code that plots pixels directly afterwards
// has to set its own colour first.
void Line(int color, int x1, int y1, int x2, int y2) {
  platform::set_color(color);
  platform::move_to(x1, y1);
  platform::line_to(x2, y2);
}

void FilledEllipse(int color, int x1, int y1, int x2, int y2) {
  platform::set_color(color);
  platform::ellipse(Shape::kFilled, x1, y1, x2, y2);
}

// The platform gets a bare pointer to the points, so the list has to outlive the call; a braced
// list written in the argument does.
void Polygon(Shape shape, int color, std::initializer_list<Point> points) {
  platform::set_color(color);
  platform::polygon(shape, points.begin(), static_cast<int>(points.size()));
}

// The two outlines of a keycon box 40 + extra pixels wide.
void KeyconOutlines(int color, int x, int y, int extra = 0) {
  // The two boxes sit one inside the other, making a border two pixels thick. With extra 40 the
  // outer one runs from x to x + 80.
  OutlineBox(color, x, y, x + 40 + extra, y + 28);
  OutlineBox(color, x + 1, y + 1, x + 39 + extra, y + 27);
}

// Code 10 is absent because DrawKeyKeycon turns it into 9 before a cap is drawn. A new highlighted
// code has to be added both here and to the lit test in DrawKeyKeycon, or box and cap will
// disagree.
bool IsDarkCap(int code) {
  return (code >= 2 && code <= 9) || code == 17 || code == 22 || code == 27 || code == 32 ||
         code == 42 || code == 102;
}

// One of the 3-pixel-high letters of the word on the calendar page, its left column at x.
void CalendarLetter(char letter, int x, int y) {
  const int top = y + 5;
  const int middle = y + 6;
  const int bottom = y + 7;
  // Only the letters of "CALENDAR" have a case; any other character draws nothing.
  switch (letter) {
    case 'C':
      Line(12, x, top, x + 2, top);
      Line(12, x, top, x, bottom);
      Line(12, x, bottom, x + 2, bottom);
      break;
    case 'A':
      Line(12, x, top, x + 2, top);
      Line(12, x, top, x, bottom);
      Line(12, x + 2, top, x + 2, bottom);
      Line(12, x, middle, x + 2, middle);
      break;
    case 'L':
      Line(12, x, top, x, bottom);
      Line(12, x, bottom, x + 2, bottom);
      break;
    case 'E':
      Line(12, x, top, x, bottom);
      Line(12, x, top, x + 2, top);
      Line(12, x, middle, x + 1, middle);
      Line(12, x, bottom, x + 2, bottom);
      break;
    case 'N':
      Line(12, x, top, x, bottom);
      Line(12, x + 2, top, x + 2, bottom);
      Line(12, x, top, x + 2, bottom);
      break;
    case 'D':
      Line(12, x, top, x, bottom);
      Line(12, x, top, x + 1, top);
      Line(12, x, bottom, x + 1, bottom);
      // A line whose two ends coincide stands for a single pixel, here the bulge of the D. The R
      // uses the same trick twice.
      Line(12, x + 2, middle, x + 2, middle);
      break;
    case 'R':
      Line(12, x, top, x, bottom);
      Line(12, x, top, x + 2, top);
      Line(12, x + 1, middle, x + 1, middle);
      Line(12, x + 2, bottom, x + 2, bottom);
      break;
  }
}

}  // namespace

// Any state other than kKeyconHighlighted gives the normal look, so kKeyconDim has no look of its
// own here.
void DrawTicklerKeycon(int state, int x, int y) {
  const bool lit = state == kKeyconHighlighted;
  SolidDrawing();
  FilledBox(lit ? 5 : 3, x, y + 2, x + 40, y + 28);
  KeyconOutlines(lit ? 4 : 5, x, y);
  // The feather: vane and nib, then the shaft with its barbs, then the foot of the shaft.
  const int vane = lit ? 13 : 6;
  const int shaft = lit ? 6 : 14;
  FilledEllipse(vane, x + 16, y + 3, x + 24, y + 24);
  Polygon(Shape::kFilled, vane, {{x + 21, y + 26}, {x + 19, y + 22}, {x + 21, y + 22}});
  Line(shaft, x + 20, y + 25, x + 20, y + 3);
  Line(shaft, x + 20, y + 9, x + 17, y + 6);
  Line(shaft, x + 20, y + 9, x + 23, y + 6);
  Line(shaft, x + 20, y + 16, x + 17, y + 13);
  Line(shaft, x + 20, y + 16, x + 23, y + 13);
  // Paints over the shaft's lower end, rows y + 22 to y + 25, in the vane colour, so it has to
  // follow the full-length shaft line above.
  Line(vane, x + 20, y + 22, x + 20, y + 25);
}

void DrawCalendarKeycon(int state, int x, int y) {
  const bool lit = state == kKeyconHighlighted;
  SolidDrawing();
  FilledBox(lit ? 12 : 3, x, y, x + 41, y + 28);
  KeyconOutlines(lit ? 4 : 5, x, y);
  // The page with its month grid, a red dot in every day, and the word across the top.
  FilledBox(lit ? 7 : 15, x + 3, y + 3, x + 38, y + 25);
  OutlineBox(5, x + 3, y + 3, x + 38, y + 25);
  // Six vertical rules from x + 8 to x + 33 and the page's own edges make seven columns; four
  // horizontal rules from y + 9 to y + 21 and the bottom edge make four rows.
  for (int i = 0; i < 6; ++i) Line(5, x + 8 + 5 * i, y + 9, x + 8 + 5 * i, y + 25);
  for (int j = 0; j < 4; ++j) Line(5, x + 3, y + 9 + 4 * j, x + 38, y + 9 + 4 * j);
  // The grid lines left colour 5 set, so the dots need their own colour. The first dot, at (x + 6,
  // y + 11), lies inside the cell bounded by x + 3, x + 8, y + 9 and y + 13.
  platform::set_color(4);
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 7; ++i) platform::set_pixel(x + 6 + 5 * i, y + 11 + 4 * j);
  }
  const char word[] = "CALENDAR";
  // Letters are three pixels wide and step by four, which leaves one blank column between them.
  // The last R covers x + 33 to x + 35, still inside the page edge at x + 38.
  for (int k = 0; k < 8; ++k) CalendarLetter(word[k], x + 5 + 4 * k, y);
}

void DrawPhoneKeycon(int state, int x, int y) {
  const bool lit = state == kKeyconHighlighted;
  SolidDrawing();
  FilledBox(lit ? 1 : 13, x, y, x + 40, y + 28);
  KeyconOutlines(lit ? 4 : 5, x, y);
  FilledBox(lit ? 4 : 7, x + 8, y + 5, x + 32, y + 24);
  // The handset lying across the top: grip, then ear and mouth pieces.
  const int handset = lit ? 7 : 5;
  FilledBox(handset, x + 11, y + 4, x + 29, y + 5);
  FilledBox(handset, x + 6, y + 6, x + 34, y + 7);
  FilledBox(handset, x + 6, y + 8, x + 13, y + 9);
  FilledBox(handset, x + 27, y + 8, x + 34, y + 9);
  const int button = lit ? 11 : 15;
  // Buttons are three pixels wide and two high with a one-pixel gap: columns start at x + 15, 19
  // and 23, rows at y + 11, 14 and 17.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      FilledBox(button, x + 15 + 4 * column, y + 11 + 3 * row, x + 17 + 4 * column,
                y + 12 + 3 * row);
    }
  }
  // The single button of the fourth row, under the middle column.
  FilledBox(button, x + 19, y + 20, x + 21, y + 21);
}

void DrawMouseHelpKeycon(int state, int x, int y) {
  const bool lit = state == kKeyconHighlighted;
  SolidDrawing();
  FilledBox(lit ? 5 : 13, x + 2, y + 2, x + 38, y + 28);
  KeyconOutlines(lit ? 13 : 5, x, y);
  const int body = lit ? 7 : 15;
  const int edge = lit ? 4 : 5;
  FilledEllipse(body, x + 8, y + 11, x + 32, y + 26);
  platform::set_color(edge);
  platform::ellipse(Shape::kOutline, x + 8, y + 11, x + 32, y + 26);
  // Covers the upper part of the ellipse and its outline, so only the rounded lower end shows
  // below the box. The ellipse therefore has to be drawn first.
  FilledBox(body, x + 8, y + 3, x + 32, y + 19);
  OutlineBox(edge, x + 8, y + 3, x + 32, y + 19);
  OutlineBox(edge, x + 8, y + 3, x + 32, y + 13);
  // Frames the left button; the right one is what remains of the wider frame, from x + 20 to x +
  // 32.
  OutlineBox(edge, x + 8, y + 3, x + 20, y + 13);
  // Opens the buttons' frame into the body below them.
  Line(body, x + 9, y + 19, x + 31, y + 19);
  SetKeyLabelStyle(lit ? 15 : 4, 6);
  platform::draw_text(x + 12, y + 5, "M");
  platform::draw_text(x + 24, y + 5, "H");
  if (lit) {
    // Only the colours change for the word on the body; the rest of the label style set for M and
    // H carries over.
    platform::set_text_colors(15, 15);
    platform::draw_text(x + 15, y + 16, "ON");
  } else {
    platform::set_text_colors(5, 15);
    platform::draw_text(x + 13, y + 16, "OFF");
  }
}

int PrinterKeyconState() {
  return shared_state.printer_state == 0 ? kKeyconDim : kKeyconNormal;
}

// The point (x, y) is the front corner of the printer body, not the top of the picture: the sheet
// rises to y - 13 and the right side reaches x + 40.
void DrawPrinterKeycon(int state, int x, int y) {
  const int solid = state == kKeyconHighlighted ? 5 : state == kKeyconDim ? 9 : 15;
  const int dither = state == kKeyconDim ? 3 : 7;
  SolidDrawing();
  // The shapes are kept in named lists because each is drawn three times: solid, dithered and as
  // an outline.
  const std::initializer_list<Point> side = {{x + 32, y}, {x + 40, y - 2}, {x + 40, y + 6},
                                            {x + 32, y + 9}};
  const std::initializer_list<Point> top = {{x, y}, {x + 32, y}, {x + 40, y - 2}, {x + 9, y - 2}};
  const std::initializer_list<Point> tray_side = {{x + 28, y + 10}, {x + 38, y + 7},
                                                 {x + 38, y + 11}, {x + 28, y + 15}};
  // Each shape solid, then dithered over, then outlined in white.
  for (int pass = 0; pass < 2; ++pass) {
    // A null mask fills solid. The second pass then lays the dither colour over it through the
    // pattern, so the first colour shows between the dots.
    platform::set_fill_mask(pass == 0 ? nullptr : shared_state.fill_pattern);
    const int color = pass == 0 ? solid : dither;
    FilledBox(color, x, y, x + 32, y + 9);
    FilledBox(color, x + 4, y + 10, x + 28, y + 15);
    Polygon(Shape::kFilled, color, side);
    Polygon(Shape::kFilled, color, top);
    Polygon(Shape::kFilled, color, tray_side);
  }
  // The mask stays set until changed, so it is cleared here; otherwise the sheet below would be
  // filled through the pattern too.
  platform::set_fill_mask(nullptr);
  OutlineBox(15, x, y, x + 32, y + 9);
  // Starts at y + 9, one row above the tray's fill, so that the tray shares the body's bottom
  // edge.
  OutlineBox(15, x + 4, y + 9, x + 28, y + 15);
  Polygon(Shape::kOutline, 15, side);
  Polygon(Shape::kOutline, 15, top);
  Polygon(Shape::kOutline, 15, tray_side);
  FilledBox(11, x + 24, y + 3, x + 27, y + 4);
  // The sheet standing out of the top, with four lines of print.
  const std::initializer_list<Point> sheet = {{x + 30, y - 1}, {x + 37, y - 13},
                                             {x + 17, y - 13}, {x + 10, y - 1}};
  // Drawn after the printer's outlines because its foot, at y - 1, overlaps the top face.
  Polygon(Shape::kFilled, 15, sheet);
  Polygon(Shape::kOutline, 7, sheet);
  // Each line of print moves one pixel left for two rows down, following the slant of the sheet.
  Line(5, x + 18, y - 10, x + 32, y - 10);
  Line(5, x + 17, y - 8, x + 31, y - 8);
  Line(5, x + 16, y - 6, x + 30, y - 6);
  Line(5, x + 15, y - 4, x + 29, y - 4);
}

void DrawHelpKeycon(int state, int x, int y) {
  const bool lit = state == kKeyconHighlighted;
  SolidDrawing();
  FilledBox(lit ? 9 : 3, x + 2, y + 2, x + 38, y + 28);
  KeyconOutlines(5, x, y);
  DrawKeyCap(lit ? 8 : 1, x + 11, y + 5);
}

void DrawKeyCapFace(bool dark, int x, int y) {
  SolidDrawing();
  const int face = dark ? 5 : 15;
  FilledBox(face, x, y, x + 17, y + 18);
  // Widens the face by three pixels on both sides from y + 3 down, leaving the upper corners
  // stepped for the bevels.
  FilledBox(face, x - 3, y + 3, x + 20, y + 18);
  // Grey bevels: the bottom one widening downwards, the sides widening outwards, the top edge.
  for (int i = 0; i <= 2; ++i) Line(7, x - i + 1, y + 14 + i, x + 17 + i, y + 14 + i);
  // Each column further out starts and ends one row lower: x - 1 covers y + 1 to y + 14, x - 4
  // covers y + 4 to y + 17. With the right side reaching x + 21, the cap is 26 pixels wide.
  for (int j = 1; j <= 4; ++j) {
    Line(7, x - j, y + j, x - j, y + 13 + j);
    Line(7, x + 17 + j, y + j, x + 17 + j, y + 13 + j);
  }
  Line(7, x, y, x + 17, y);
  platform::set_color(7);
  platform::set_pixel(x, y + 1);
  platform::set_pixel(x + 17, y + 1);
}

void DrawKeyCap(int code, int x, int y) {
  const bool dark = IsDarkCap(code);
  DrawKeyCapFace(dark, x, y);
  const int label = dark ? 15 : 5;
  // The question mark uses the body style instead of the key label style, so these two codes are
  // finished before the label style is set.
  if (code == 1 || code == 8) {
    SetBodyStyle(code == 1 ? 4 : 11);
    platform::draw_text(x + 5, y + 1, "?");
    return;
  }
  const int space = code == 9 ? 7 : code < 20 ? 6 : 5;
  SetKeyLabelStyle(label, space);
  // A code without a case leaves the cap blank. 100 and 102 look just like 30 and 32 here; they
  // differ only in the box that DrawKeyKeycon puts around them.
  switch (code) {
    case 0:
      platform::draw_text(x + 1, y + 4, "OFF");
      break;
    case 9:
      platform::draw_text(x + 3, y + 4, "ON");
      break;
    case 15:
    case 17:
      platform::draw_text(x + 4, y + 4, "F5");
      break;
    case 20:
    case 22:
      platform::draw_text(x + 2, y + 4, "F11");
      break;
    case 25:
    case 27:
      platform::draw_text(x + 2, y + 4, "F12");
      break;
    case 30:
    case 32:
    case 100:
    case 102:
      platform::draw_text(x + 4, y + 4, "F6");
      break;
    case 40:
    case 42:
      platform::draw_text(x + 4, y + 4, "F9");
      break;
  }
}

void DrawKeyKeycon(int code, int x, int y) {
  const bool lit = code == 10 || code == 17 || code == 22 || code == 27 || code == 32 ||
                   code == 42 || code == 102;
  const int extra = code < 30 ? 0 : code < 100 ? 40 : 50;
  // The cap moves right by half the extra width to stay centred: 11 + 40 / 2 = 31 and 11 + 50 / 2
  // = 36.
  const int cap_x = code < 30 ? x + 11 : code < 100 ? x + 31 : x + 36;
  // Box codes become cap codes here: 5 gives cap 0, "OFF"; 10 gives cap 9, "ON"; 15 and above pass
  // through unchanged.
  const int cap = code < 10 ? 0 : code == 10 ? 9 : code;
  SolidDrawing();
  FilledBox(lit ? 13 : 15, x + 2, y + 2, x + 38 + extra, y + 28);
  KeyconOutlines(5, x, y, extra);
  DrawKeyCap(cap, cap_x, y + 5);
}

bool PopupKeyconShown(int which) {
  const int program = shared_state.program_code;
  // The Phone List's screens carry no pop-up keycons: the dialer's area-code button stands
  // where they would.
  if (program == kProgramPhoneList) return false;
  return !((program == kProgramCalendar && which == 1) ||
           (program == kProgramTickler && which == 0));
}

int PopupKeyconX(int which) {
  // Tested before the program, so in the bottom row a keycon keeps its place even where its
  // neighbour is not shown.
  if (shared_state.keycon_display == 9) return 158 + 142 * which;
  // The day screens hold the event transfer keycon at the left: the other two programs'
  // keycons stand right of it.
  const int program = shared_state.program_code;
  // Keycons 0 and 1 can share x 100 because PopupKeyconShown hides one of them on each of these
  // two programs' screens.
  if (program == kProgramCalendar || program == kProgramTickler) return which == 2 ? 148 : 100;
  return 25 + 50 * which;
}

int PopupKeyconY() { return shared_state.keycon_display == 9 ? 305 : 45; }

// Draws without asking PopupKeyconShown, so a caller that picks a single keycon has to check that
// first; DrawPopupKeycons does.
void DrawPopupKeycon(int which, int state) {
  const int x = PopupKeyconX(which);
  const int y = PopupKeyconY();
  if (keycon_shows_key()[which] != 0) {
    // F12, F11, F5; the highlighted caps are two codes further on.
    const int key = 25 - 5 * which;
    // For the calendar, which 1, the key is 25 - 5 = 20, the light F11 cap, and 22 is its dark
    // form.
    DrawKeyKeycon(state == kKeyconHighlighted ? key + 2 : key, x, y);
  } else if (which == 0) {
    DrawTicklerKeycon(state, x, y);
  } else if (which == 1) {
    DrawCalendarKeycon(state, x, y);
  } else {
    DrawPhoneKeycon(state, x, y);
  }
}

void DrawPopupKeycons() {
  for (int which = 0; which < 3; ++which) {
    if (PopupKeyconShown(which)) DrawPopupKeycon(which);
  }
}
