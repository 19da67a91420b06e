// The drawing vocabulary every screen shares: the standard text styles, two-pass (engraved)
// text, the work area, the raised title box, the screen title, the found-records badge and
// the dot-row progress indicator.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Text styles. Each sets the font, the colours (the background argument is always 15, paper),
// the face, the fixed advance, the gap and the alignment (vertical is always top).
void SetBodyStyle(int color, int gap = 1, int align = platform::kAlignLeft);  // font 1, face 33
void SetBodyLightStyle(int color, int align = platform::kAlignLeft);          // font 1, face 32
void SetHeadingStyle(int color, int align = platform::kAlignLeft);            // font 2, face 33
void SetLargeHeadingStyle(int color, int gap = 3, int align = platform::kAlignLeft);  // font 3
void SetWindowTitleStyle(int color);  // font 5, face 48, space 6, centred
void SetBarLabelStyle(int color, int face = 48, int align = platform::kAlignLeft);  // font 5
void SetKeyLabelStyle(int color, int space = 6);  // font 6, face 48, left aligned

// Draws the text twice with the current font and face: colour 5 at (x, y), then `light`
// (15, or 13 for the variant) at (x + 1, y). The styles above are all transparent, which the
// look needs: an opaque second pass would erase the first.
void EngravedText(int x, int y, const char* text, int light = 15);

// Solid lines and solid fills, whatever line style and fill mask a screen set before.
void SolidDrawing();

// A rectangle of inclusive corners in one colour, filled or outlined (the outline follows the
// current line style, the fill the current fill mask).
void FilledBox(int color, int x1, int y1, int x2, int y2);
void OutlineBox(int color, int x1, int y1, int x2, int y2);

// Whether the point (px, py) lies in the rectangle of inclusive corners.
bool Inside(int px, int py, int x1, int y1, int x2, int y2);

// Fills the work area x 10..629, y 42..340 with the colour.
void ClearWorkArea(int color);

// The raised box under a label of shared_state.text_width pixels; x is its left-centre
// reference, y its top.
void HighlightLabel(int x, int y);

// The title of a screen: its heading-style width goes into shared_state.text_width, the box
// is drawn at (cx - 5, y) and the title centred on cx at y in colour 14.
void DrawScreenTitle(const char* title, int cx, int y = 50);

// A menu box, 200 x 28 at (x, y): its key text ("1)", "ESC) ") in colour 11 and its label in
// colour 13 on colour 5, or all in colour 1 on colour 10 when selected. Labels line up after the
// width of "3) "; a wider key text ("ESC) ") pushes its own label on.
void DrawMenuBox(int x, int y, const char* key_text, const char* label, bool selected);

// The badge "<count> Record(s) Found" centred on x at y.
void ShowFoundCount(std::int32_t count, int x, int y);

// One step of the dot-row progress indicator: steps 0..9 move a light dot, 10 and up grow a
// dark row; 100 is added for the lower row. Returns the new progress_count, or 0 when no
// count is shown (action_code 10, or a growing row).
std::int32_t ShowProgressTick(int step);

// About 2.1 s of pause while six dots appear one by one.
void PauseWithDots();
