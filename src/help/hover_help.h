// The hover help boxes: the small framed "mouse help" box that opens beside an element while
// hover help is on, its numbered texts, and the shared hover handlers of the day screens and
// the top-right switch keycons.
#pragma once

#include <initializer_list>

#include "ui/screen_hooks.h"

// Code 1000: closes the box that was opened at (x, y). Any other code: opens a 151 x 57 box
// at (x, y) with the code's text (help_box_x, help_box_y keep the place).
void show_hover_help(int code, int x, int y);

// One piece of a line of hover text, in colour 5 (ordinary words) or 4 (keys and key words).
struct HoverPiece {
  const char* text;
  int color;
};
// Line 1..5 of a box opened at (x, y) with kHoverEmptyBox, centred in the box; a line too long
// for the box is drawn narrower. For boxes of programs that have texts of their own.
void DrawHoverLine(int x, int y, int line, std::initializer_list<HoverPiece> pieces);

// Texts of a Calendar slot (140..155) and an Activity Tickler line (160..167), drawn into an
// empty box opened at (x, y).
void draw_slot_help(int code, int x, int y);
void draw_line_help(int code, int x, int y);

// Texts of the planner's forms, drawn into an empty box opened at (x, y): the Prospect fields
// (401..417), the Qualify fields (421..432) and the rows of the Verify, Commit and Closing
// forms.
void draw_prospect_field_help(int code, int x, int y);
void draw_qualify_field_help(int code, int x, int y);
void draw_status_help(int code, int x, int y);

// Hover handling of the Calendar and Tickler day screens (screen codes 701..899: the transfer
// keycon, the date title, the rows and the bar keycons); returns the new hover state, 0 while
// no box is open.
int update_day_hover(int px, int py, int state);

// Hover handling of the top-right switch keycons of the list screens, main menus and date
// selection; returns the new hover state (46..49, or 0).
int update_top_icon_hover(int px, int py, int state);

// The list screens' handler of a left click on the mouse-help keycon and the keycon-display
// switches; the state is 10 while hover help is on, else 0. Returns the new state.
int click_top_switches(int px, int py, int state);
