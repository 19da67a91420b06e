// The scrolling selection lists: list position, scroll bars, thumbs and dragging, entry texts,
// the mark of a chosen entry and the hover texts of entries, scroll bar and bottom keycons.
#include "ui/scroll_list.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/screen_hooks.h"
#include "ui/windows.h"

using platform::Shape;

namespace {

// Compared with last_key, which the list loop stores as the bare scan code, without the 0x100 that
// marks extended keys.
constexpr unsigned char kKeyF4 = 62;
constexpr unsigned char kKeyF6 = 64;
constexpr int kFieldSeparator = 127;

// Tests the 20 columns between the bar's outlines and leaves y to the caller.
bool InBar(int px, int bar_x) { return px >= bar_x + 1 && px <= bar_x + 20; }

// A box of the bar: paper first, then the grey through the dither, so that the arrows drawn
// in solid grey stand out from it.
void FillBarBox(int x1, int y1, int x2, int y2) {
  FilledBox(15, x1, y1, x2, y2);
  platform::set_fill_mask(shared_state.fill_pattern);
  FilledBox(7, x1, y1, x2, y2);
  // The mask stays in force for later fills, so it is taken off again here.
  platform::set_fill_mask(nullptr);
}

void OutlineArrowBoxes(int x, int t) {
  OutlineBox(5, x, t - 15, x + 21, t);
  OutlineBox(5, x, t + 126, x + 21, t + 141);
}

void FilledTriangle(int color, platform::Point a, platform::Point b, platform::Point c) {
  const platform::Point points[3] = {a, b, c};
  platform::set_color(color);
  platform::polygon(Shape::kFilled, points, 3);
}

void Pixel(int color, int x, int y) {
  platform::set_color(color);
  platform::set_pixel(x, y);
}

// The entry help and the keycon help use the mouse-help box's text style: font 6, fixed 6.
void SetBoxTextStyle(int color) {
  platform::set_text_font(shared_state.font_bit5x7);
  platform::set_text_colors(color, 15);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  platform::set_text_face(48);
  platform::set_text_space(6);
}

// A line of pieces centred on cx in the box text style.
void BoxLine(int cx, int y, std::initializer_list<TextPiece> pieces) {
  SetBoxTextStyle(5);
  DrawCentredPieces(cx, y, pieces);
}


// "MM-DD-YY" written out as "January 5, 1994"; "" when the text holds no date.
std::string DateEntryText(const char* date) {
  // A slot without a valid date gives an empty text, so its row stays blank.
  PlainDate read;
  return ParseDateText(date, &read) ? LongDateText(read) : "";
}

}  // namespace

// With the track's top at 110, a thumb at 111 and coarse_page 0 stand for page 1. Clearing
// bars_drawn is what lets DrawScrollBars draw again for the new list.
void ResetListPosition() {
  shared_state.list_scrollbar_y = 110;
  shared_state.page_thumb = 111;
  shared_state.page_thumb_old = 111;
  shared_state.coarse_thumb = 111;
  shared_state.coarse_thumb_old = 111;
  shared_state.coarse_page = 0;
  shared_state.page_moved = 0;
  shared_state.coarse_moved = 0;
  shared_state.page_redraw = 0;
  shared_state.coarse_redraw = 0;
  shared_state.bars_drawn = 0;
  shared_state.drag_y = 111;
  shared_state.drag_x = 0;
  shared_state.coarse_drag_y = 111;
  shared_state.coarse_drag_x = 0;
}

// Each thumb pixel is one page and each coarse_page adds 111: thumb 111 on turn 0 is page 1, thumb
// 221 is page 111, and thumb 111 on turn 1 is page 112. The 110 is the list_scrollbar_y that
// ResetListPosition sets, so the two must change together.
int ListPage() { return 111 * shared_state.coarse_page + shared_state.page_thumb - 110; }

void DrawScrollBars(long count) {
  if (shared_state.bars_drawn != 0) return;
  // Sixteen entries fill one page, so a shorter list has nothing to scroll.
  if (count > 16) {
    DrawScrollBar(kRightScrollBarX);
    DrawScrollThumb(0, kRightScrollBarX);
  }
  if (count > 2000) {
    DrawScrollBar(kLeftScrollBarX);
    DrawScrollThumb(0, kLeftScrollBarX);
  }
  // Set even when the list was too short for a bar, so a count that grows later draws none until
  // ResetListPosition.
  shared_state.bars_drawn = 1;
}

void DrawScrollBar(int x) {
  // t is the top of the track, with an arrow box of 15 pixels above and below it. For t = 110 the
  // bar covers y 95..251, the span that UpdateScrollBarHover tests.
  const int t = shared_state.list_scrollbar_y;
  platform::set_line_style(0xFFFF);
  FillBarBox(x, t - 15, x + 21, t);
  FillBarBox(x, t, x + 21, t + 126);
  FillBarBox(x, t + 126, x + 21, t + 141);
  OutlineBox(5, x, t - 15, x + 21, t);
  OutlineBox(5, x, t, x + 21, t + 126);
  OutlineBox(5, x, t + 126, x + 21, t + 141);
  FilledBox(7, x + 8, t - 5, x + 12, t - 3);
  FilledBox(7, x + 8, t + 129, x + 13, t + 131);
  FilledTriangle(7, {x + 5, t - 5}, {x + 10, t - 11}, {x + 16, t - 5});
  FilledTriangle(7, {x + 5, t + 131}, {x + 10, t + 137}, {x + 16, t + 131});
  Pixel(7, x + 6, t - 7);
  Pixel(7, x + 5, t - 6);
  Pixel(7, x + 7, t - 8);
  Pixel(7, x + 9, t + 136);
  Pixel(7, x + 8, t + 135);
}

// Erases the thumb at its old place and draws it at the present one. The caller must have stored
// the old position before moving the thumb, or a stale thumb is left on the track.
int DrawScrollThumb(int mode, int x) {
  const int t = shared_state.list_scrollbar_y;
  // The side of x = 40 chooses which pair of thumb variables is used, so the left bar must stay
  // below 40 and the right bar at or above it.
  const bool right = x >= 40;
  const int c = std::clamp<int>(right ? shared_state.page_thumb : shared_state.coarse_thumb,
                                t + 1, t + 112);
  const int old = right ? shared_state.page_thumb_old : shared_state.coarse_thumb_old;
  const bool at_end = c <= t + 1 || c >= t + 111;
  platform::set_line_style(0xFFFF);

  // The old place is given back to the track, which keeps its outline.
  if (old >= t && old <= t + 126) {
    // Clears 20 pixels either way of the old top but never past the track: for t = 110 and an old
    // top of 111, that is y 111..131.
    FillBarBox(x + 1, std::max(old - 20, t + 1), x + 20, std::min(old + 20, t + 125));
  }
  OutlineBox(mode == 1 && !at_end ? 15 : 12, x + 1, c, x + 20, c + 14);
  OutlineArrowBoxes(x, t);
  FilledBox(15, x + 1, c, x + 20, c + 14);
  platform::set_fill_mask(shared_state.fill_pattern);
  FilledBox(right ? 7 : 9, x + 2, c + 1, x + 19, c + 13);
  platform::set_fill_mask(nullptr);
  // A resting thumb gets its outline last, because the paper box has just covered its edge. During
  // a drag it goes without one.
  if (mode != 1) OutlineBox(12, x + 1, c, x + 20, c + 14);
  return mode == 1 && at_end ? 1 : 0;
}

// Paging moves the thumb of the clicked bar by one. The right bar's thumb runs over 111 pages;
// on the lists that have the left bar, stepping past either end of the right bar carries into
// the next or previous turn, so that the page always moves by one.
void ScrollPageUp(int px, int py, int right_x, int left_x, long count) {
  // Callers that act for a key pass an x inside the right bar, so keys and clicks take the same
  // path. The new position is only stored and drawn here; the caller must then fill the cleared
  // rows.
  const int t = shared_state.list_scrollbar_y;
  platform::mouse_hide();
  // A click on the bar comes with last_key 0, so the keycon is pressed only for F4 itself.
  if (shared_state.last_key == kKeyF4 && KeyconDisplayOn()) PressKeycon();
  bool redraw = false;
  if (InBar(px, right_x)) {
    shared_state.page_thumb_old = shared_state.page_thumb;
    --shared_state.page_thumb;
    shared_state.page_moved = 1;
    if (shared_state.page_thumb < t + 1) {
      if (shared_state.coarse_page > 0 && count > 2000) {
        // Page 112 is turn 1 with thumb 111; one step up gives turn 0 with thumb 221, which is
        // page 111.
        shared_state.page_thumb = static_cast<std::int16_t>(t + 111);
        --shared_state.coarse_page;
      } else {
        shared_state.page_thumb = static_cast<std::int16_t>(t + 1);
      }
    }
    shared_state.page_redraw = 1;
    redraw = true;
  } else if (InBar(px, left_x)) {
    shared_state.coarse_thumb_old = shared_state.coarse_thumb;
    --shared_state.coarse_thumb;
    // One step of the left bar is a whole turn, 111 pages, while the right thumb keeps its place.
    if (count > 2000 && shared_state.coarse_page > 0) --shared_state.coarse_page;
    shared_state.coarse_moved = 1;
    if (shared_state.coarse_thumb < t + 1) shared_state.coarse_thumb = static_cast<std::int16_t>(t + 1);
    shared_state.coarse_redraw = 1;
    redraw = true;
  }
  if (redraw) {
    // RedrawListArea shows the pointer again at its end, so only the other branch has to do it.
    RedrawListArea(right_x, left_x);
  } else {
    platform::mouse_show();
  }
}

void ScrollPageDown(int px, int py, int right_x, int left_x, long count) {
  const int t = shared_state.list_scrollbar_y;
  platform::mouse_hide();
  if (shared_state.last_key == kKeyF6 && KeyconDisplayOn()) PressKeycon();
  bool redraw = false;
  if (InBar(px, right_x)) {
    shared_state.page_thumb_old = shared_state.page_thumb;
    ++shared_state.page_thumb;
    shared_state.page_moved = 1;
    if (shared_state.page_thumb > t + 111) {
      // The carry here needs a turn above 0. From turn 0 TurnListPage makes the step into turn 1
      // itself and does not call this function.
      if (shared_state.coarse_page > 0 && count > 2000) {
        // Page 222 is turn 1 with thumb 221; one step down gives turn 2 with thumb 111, which is
        // page 223.
        shared_state.page_thumb = static_cast<std::int16_t>(t + 1);
        ++shared_state.coarse_page;
      } else {
        shared_state.page_thumb = static_cast<std::int16_t>(t + 111);
      }
    }
    shared_state.page_redraw = 1;
    redraw = true;
  } else if (InBar(px, left_x)) {
    shared_state.coarse_thumb_old = shared_state.coarse_thumb;
    ++shared_state.coarse_thumb;
    if (count > 2000) ++shared_state.coarse_page;
    shared_state.coarse_moved = 1;
    if (shared_state.coarse_thumb > t + 111) {
      shared_state.coarse_thumb = static_cast<std::int16_t>(t + 111);
    }
    shared_state.coarse_redraw = 1;
    redraw = true;
  }
  if (redraw) {
    RedrawListArea(right_x, left_x);
  } else {
    platform::mouse_show();
  }
}

// The references below bind to the clicked bar's variables in shared_state, so one loop serves
// both bars and the position is current on every pass. The drag ends on release, on leaving the
// bar sideways, or when the thumb reaches either end.
void DragScrollThumb(int px, int py, int right_x, int left_x) {
  const int t = shared_state.list_scrollbar_y;
  const bool right = InBar(px, right_x);
  const int bar_x = right ? right_x : left_x;
  std::int16_t& thumb = right ? shared_state.page_thumb : shared_state.coarse_thumb;
  std::int16_t& thumb_old = right ? shared_state.page_thumb_old : shared_state.coarse_thumb_old;
  std::int16_t& seen_y = right ? shared_state.drag_y : shared_state.coarse_drag_y;
  std::int16_t& seen_x = right ? shared_state.drag_x : shared_state.coarse_drag_x;

  // The range is a few pixels wider than the bar, so that the pointer can leave it sideways and
  // end the drag, but cannot wander off over the screen.
  platform::mouse_set_range(bar_x - 4, t - 4, bar_x + 24, t + 129);
  // While the button is still held, the releases counted so far belong to earlier clicks.
  if ((platform::mouse_state().buttons & 1) != 0) platform::mouse_releases(0);
  bool was_inside = false;
  while (true) {
    const platform::ButtonEvents released = platform::mouse_releases(0);
    platform::mouse_presses(0);  // presses during the drag do not start another one
    if (released.count > 0) break;
    const platform::MouseState mouse = platform::mouse_state();
    if (InBar(mouse.x, bar_x)) {
      was_inside = true;
      seen_y = static_cast<std::int16_t>(mouse.y);
      seen_x = static_cast<std::int16_t>(mouse.x);
      const bool resting_at_top = thumb == t + 1 && mouse.y >= t + 1 && mouse.y <= t + 8;
      const bool resting_at_bottom =
          thumb == t + 111 && mouse.y >= t + 111 && mouse.y <= t + 125;
      // The thumb's top follows the pointer, so without this a press at y 115 on a thumb resting
      // at 111 would jump from page 1 to page 5.
      if (resting_at_top || resting_at_bottom) continue;
      // The thumb never goes above t + 1: that place is page 1.
      const int follow = std::clamp(mouse.y, t + 1, t + 111);
      // Stored before the move, since DrawScrollThumb erases around the old place.
      thumb_old = thumb;
      if (follow != thumb) {
        thumb = static_cast<std::int16_t>(follow);
        platform::mouse_hide();
        const int at_end = DrawScrollThumb(1, bar_x);
        platform::mouse_show();
        // An end position stops the drag with the button perhaps still down. The release that
        // follows is discarded when the next drag starts.
        if (at_end != 0) break;
      }
    } else if (was_inside) {
      (right ? shared_state.page_moved : shared_state.coarse_moved) = 1;
      platform::mouse_hide();
      DrawScrollThumb(0, bar_x);
      platform::mouse_show();
      break;
    }
  }
  platform::mouse_set_range(10, 40, 630, 340);
  (right ? shared_state.page_redraw : shared_state.coarse_redraw) = 1;
  platform::mouse_hide();
  RedrawListArea(right_x, left_x);
  // RedrawListArea has shown the pointer, so it is hidden once more before drawing.
  platform::mouse_hide();
  DrawScrollThumb(0, bar_x);
  platform::mouse_show();
}

// Expects the pointer hidden and leaves it shown. The rows are only cleared here, so the owner has
// to write the page's entries afterwards.
void RedrawListArea(int right_x, int left_x) {
  const bool page = shared_state.page_redraw == 1;
  const bool coarse = shared_state.coarse_redraw == 1;
  // This way out does not show the pointer, so a caller that has hidden it must set a redraw flag
  // first.
  if (!page && !coarse) return;
  if (page) {
    DrawScrollThumb(0, right_x);
    // ScrollPageUp and ScrollPageDown set page_moved before they come here, so this is reached by
    // a drag that ended on the button's release with no earlier move.
    if (shared_state.page_moved != 1 && KeyconDisplayOn()) DrawBarKeycons(1, kBarLookBlank);
  }
  if (coarse) {
    DrawScrollThumb(0, left_x);
    if (shared_state.coarse_moved != 1 && KeyconDisplayOn()) DrawBarKeycons(1, kBarLookBlank);
  }
  platform::set_fill_mask(nullptr);
  // The two boxes take in all eight rows of both columns: the last row's text starts at 111 + 17 *
  // 7 = 230 and its cell ends at 242.
  FilledBox(15, 80, 110, 325, 244);
  FilledBox(15, 345, 110, 580, 244);
  if (page) DrawScrollThumb(0, right_x);
  if (coarse) DrawScrollThumb(0, left_x);
  // The redraw has been done; the moved flags stay for the owner to read.
  shared_state.page_redraw = 0;
  shared_state.coarse_redraw = 0;
  platform::mouse_show();
}

void ShowEntry(int letter, int x, int y) {
  const int k = letter - 'a';
  // Letters outside a..p are ignored, which keeps the index inside the page's sixteen slots.
  if (k < 0 || k > 15) return;
  const char* slot = shared_state.customer_names[k];
  platform::set_fill_mask(nullptr);
  // The cell is wiped first, or a short text would leave the tail of a longer one behind it.
  FilledBox(15, x, y, x + 206, y + 12);
  std::string text;
  const int program = shared_state.program_code;
  if (program == kProgramPlanner) {
    // The key's fields are separated by character 127; the name is the first of them.
    for (int i = 0; i < 29 && i < 74 && slot[i] != '\0' && slot[i] != kFieldSeparator; ++i) {
      text += slot[i];
    }
  } else if (program == kProgramCalendar || program == kProgramTickler) {
    text = DateEntryText(slot + 74);
  } else {
    // strnlen ends the text after 31 bytes when the field holds no NUL.
    text.assign(slot + 74, strnlen(slot + 74, 31));
  }
  SetBodyStyle(5, program == kProgramCalendar || program == kProgramTickler ? 1 : 2);
  // A text of wide characters stays inside its cell, clear of the other column and the bar.
  platform::set_text_clip(x, y, x + 206, y + 16);
  platform::draw_text(x, y, text.c_str());
  // Left in force, the clip would cut off whatever text is drawn next elsewhere.
  platform::clear_text_clip();
}

void MarkEntry(int letter) {
  const int k = letter - 'a';
  if (k < 0 || k > 15) return;
  // 'a' is 97, so odd letters belong to the left column. For 'f' k is 5, which gives the right
  // column and y 111 + 17 * 2 = 145.
  const int x0 = letter % 2 == 1 ? kListLeftTextX : kListRightTextX;
  const int y0 = 111 + 17 * (k / 2);
  // Must come before the fill, so that the saved row is the unmarked one. There is one saving
  // place for each column, so a second mark in the same column overwrites the first copy.
  copy_screen_area(x0, y0, x0 + 206, y0 + 12, 0, x0, 0, 1);
  platform::set_fill_mask(shared_state.fill_pattern);
  FilledBox(13, x0, y0, x0 + 206, y0 + 12);
  platform::set_fill_mask(nullptr);
  if (!KeyconDisplayOn()) platform::pause_ticks(12);
}

void ShowEntryHoverBox(int code, int x, int y) {
  // The code holds the list kind, the column and the row: 313 is family 31 and row 2, so 'b' + 4 =
  // 'f' in a name list; 334 is 'h' in a date list.
  const int family = code / 10;  // 30, 31 name lists, 32, 33 date lists
  const int row = code % 10 - 1;
  // Codes ending in 0 or 9 give row -1 or 8 and are turned away here.
  if (family < 30 || family > 33 || row < 0 || row > 7) return;
  const char letter[2] = {static_cast<char>((family % 2 == 0 ? 'a' : 'b') + 2 * row), '\0'};
  const bool dates = family >= 32;

  // The hook has to open the box first, since the lines are written over its cleared inside.
  screen_hooks.show_hover_help(kHoverEmptyBox, x, y);
  platform::mouse_hide();
  FilledBox(15, x + 4, y + 13, x + 146, y + 53);
  const int cx = x + 75;
  BoxLine(cx, y + 14, {{"Type '", 5}, {letter, 4}, {"' or Point and", 5}});
  BoxLine(cx, y + 22, {{"Click Left Mouse", 5}});
  BoxLine(cx, y + 30, {{"Button on '", 5}, {letter, 4}, {"' Keycon", 5}});
  // The pieces carry no space between "on the" and the kind: one advance keeps them apart.
  BoxLine(cx, y + 38, {{"or ", 5}, {"on the", 5}, {dates ? "Date" : "Name", 5, 6}});
  BoxLine(cx, y + 46,
          {{"to Select ", 5}, {dates ? "Date '" : "Name '", 5}, {letter, 4}, {"'", 5}});
  platform::mouse_show();
}

// The caller keeps the returned state and passes it in again. State 0 looks for a part to open; a
// state of this bar only checks whether its own text should close, so moving from one part to the
// next takes two calls.
int UpdateScrollBarHover(int px, int py, int state, int up, int track, int down) {
  struct Part {
    int state, y1, y2, text_y;
  };
  // The y ranges are those of a bar drawn with list_scrollbar_y 110 and do not follow that
  // variable.
  static constexpr Part kParts[3] = {
      {400, 95, 109, 91}, {401, 110, 236, 161}, {402, 237, 251, 232}};
  const bool in_column = px >= 600 && px <= 621;
  if (state == 0) {
    if (!in_column) return 0;
    const int texts[3] = {up, track, down};
    for (int i = 0; i < 3; ++i) {
      if (py >= kParts[i].y1 && py <= kParts[i].y2) {
        screen_hooks.show_hover_help(texts[i], 440, kParts[i].text_y);
        return kParts[i].state;
      }
    }
    return 0;
  }
  for (const Part& part : kParts) {
    if (part.state != state) continue;
    const bool inside = in_column && py >= part.y1 && py <= part.y2;
    // With a key waiting the text stays, and the input loop closes it when it takes the key.
    if (inside || platform::key_waiting()) return state;
    // The text is closed at the same place where it was opened, which is why the part keeps its
    // text_y.
    screen_hooks.show_hover_help(1000, 440, part.text_y);
    return 0;
  }
  // A state that belongs to another handler is passed back unchanged.
  return state;
}

// Works like UpdateScrollBarHover, with the keycon's index kept in the state: a pointer at x 240
// lies in keycon 1 (232..276) and gives 8021.
int UpdateBarHover4(int px, int py, int state, int t1, int t2, int t3, int t4) {
  static constexpr int kKeyconX[4] = {100, 232, 364, 496};
  static constexpr int kTextX[4] = {47, 179, 311, 443};
  const int texts[4] = {t1, t2, t3, t4};
  const bool in_row = py >= 293 && py <= 324;
  if (state == 0) {
    // The keycon display is asked about only for opening, so a text already open can still be
    // closed after the display is switched off.
    if (!KeyconDisplayOn() || !in_row) return 0;
    for (int i = 0; i < 4; ++i) {
      if (px >= kKeyconX[i] && px <= kKeyconX[i] + 44) {
        screen_hooks.show_hover_help(texts[i], kTextX[i], 240);
        return 8020 + i;
      }
    }
    return 0;
  }
  const int i = state - 8020;
  // States outside 8020..8023 are another handler's, and would index past the tables.
  if (i < 0 || i > 3) return state;
  const bool inside = in_row && px >= kKeyconX[i] && px <= kKeyconX[i] + 44;
  if (inside || platform::key_waiting()) return state;
  screen_hooks.show_hover_help(1000, kTextX[i], 240);
  return 0;
}
