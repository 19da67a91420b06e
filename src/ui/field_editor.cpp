// The field entry editor: one main loop that reads the mouse buttons and the keyboard, edits
// edit_buffer in place on the screen (overwrite or insert, scrolling a text longer than its
// field), and on the way handles the clicks on keycons and form fields, the pop-up programs,
// the help screens, the hover help and the switches of the top row. The outcome is left in
// the shared variables for the calling screen.
#include "ui/field_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/parameters.h"
#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/hover_tracker.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_hooks.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

// The buffer holds 81 characters and its terminating zero.
constexpr int kBufferChars = 81;

// The state of one call: where the field is, where the cursor is, which part of the text is
// visible, and which hover-help box is open.
struct Editor {
  int n = 0;  // the field ends by itself at this many characters
  int x = 0;
  int y = 0;
  int r = 0;
  int gap = 1;               // pixels after each character
  bool digits_only = false;  // the local area code (screen_code 1111)
  int cursor = 0;            // index in edit_buffer
  int first = 0;             // first visible index
  int cursor_x = 0;
  bool insert = false;  // typing overwrites at the start
  bool cursor_shown = false;
  int cursor_cell_x = 0;  // where the shown cursor's cell was saved
  HoverTracker hover;  // the help box open: of one of the editor's hot areas, or the day screen's
  bool installed_store = false;  // this call installed the screen store for the pop-ups
  bool transfer_topic_saved = false;
  char topic_before_transfer[4] = {};
};

// A field that fills up ends by itself, and the user, who cannot see that coming, presses
// Enter or Tab after it anyway. When that is the very next key the keyboard gives, it only
// confirms the full field and is not taken by the next one: this is the keyboard's count of
// keys taken when the last field filled, kept until the next key or click.
bool field_filled = false;
std::uint64_t keys_when_filled = 0;

int Screen() { return shared_state.screen_code; }

bool IsDayScreen() {
  const int s = Screen();
  return s == kScreenCalendarNewDay || s == kScreenCalendarEditDay || s == kScreenTicklerNewDay ||
         s == kScreenTicklerEditDay;
}

// The new-entry screens, where F1 (delete) and F4 (export) are not offered.
bool IsNewEntryScreen() {
  const int s = Screen();
  return s == kScreenProspectNew || s == kScreenQualifyNew || s == kScreenVerifyNew ||
         s == kScreenCommitNew || s == kScreenClosingNew || s == kScreenCalendarNewDay ||
         s == kScreenTicklerNewDay;
}

// The edit screens, which carry the printer keycon.
bool IsPrintScreen() {
  const int s = Screen();
  return s == kScreenProspectEdit || s == kScreenQualifyEdit || s == kScreenVerifyEdit ||
         s == kScreenCommitEdit || s == kScreenClosingEdit || s == kScreenCalendarEditDay ||
         s == kScreenTicklerEditDay;
}

bool TransferSelecting() {
  const int state = shared_state.transfer_state;
  return state == kTransferCalendarSelecting || state == kTransferTicklerSelecting;
}

bool TransferPlacing() {
  const int state = shared_state.transfer_state;
  return state == kTransferCalendarPlacing || state == kTransferTicklerPlacing;
}

// --- The text of the field -----------------------------------------------------------------

void SetFieldStyle(const Editor& e) {
  platform::set_text_font(shared_state.font_hlv13);
  platform::set_text_colors(5, 15);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  platform::set_text_face(platform::kFaceTransparent);
  platform::set_text_gap(e.gap);
}

int TextLength() { return static_cast<int>(std::strlen(shared_state.edit_buffer)); }

// The pixels one character takes in the field: its glyph and the gap after it.
int Advance(const Editor& e, char c) {
  return platform::char_width(static_cast<unsigned char>(c)) + e.gap;
}

// The x at which the character of index `to` starts when the field shows the text from
// index `from`.
int XOfIndex(const Editor& e, int from, int to) {
  SetFieldStyle(e);
  int x = e.x;
  for (int i = from; i < to; ++i) x += Advance(e, shared_state.edit_buffer[i]);
  return x;
}

int FieldBottom(const Editor& e) {
  SetFieldStyle(e);
  return e.y + std::max(platform::char_height(), 13) - 1;
}

// Clears the field and draws the visible part of the text, clipped to the field.
void RedrawVisible(const Editor& e) {
  const int bottom = FieldBottom(e);
  platform::set_fill_mask(nullptr);
  FilledBox(15, e.x, e.y, e.r, bottom);
  SetFieldStyle(e);
  platform::set_text_clip(e.x, e.y, e.r, bottom);
  platform::draw_text(e.x, e.y, shared_state.edit_buffer + e.first);
  platform::clear_text_clip();
}

// Moves the visible text left, a character at a time, until the cursor is at or before the
// limit. True when the text moved.
bool ScrollCursorBefore(Editor& e, int limit) {
  bool moved = false;
  e.cursor_x = XOfIndex(e, e.first, e.cursor);
  while (e.cursor_x > limit && e.first < e.cursor) {
    ++e.first;
    e.cursor_x = XOfIndex(e, e.first, e.cursor);
    moved = true;
  }
  return moved;
}

// --- The cursor ----------------------------------------------------------------------------

int CursorHeight() { return shared_state.cursor_style == 1 ? 10 : 12; }

// Saves the cursor's cell on the off-screen page and draws the cursor over it.
void DrawCursor(Editor& e) {
  if (e.cursor_shown || shared_state.cursor_style == 10) return;
  const int h = CursorHeight();
  const int cx = e.cursor_x;
  copy_screen_area(cx, e.y, cx + 10, e.y + h, 0, cx, e.y, 1);
  e.cursor_cell_x = cx;
  e.cursor_shown = true;
  SolidDrawing();
  if (shared_state.action_code == kActionNew) {
    FilledBox(5, cx, e.y + 2, cx + 10, e.y + h);
    OutlineBox(13, cx + 1, e.y + 3, cx + 9, e.y + h - 1);
  } else {
    OutlineBox(4, cx, e.y + 2, cx + 10, e.y + h);
    platform::set_line_style(0x9999);
    OutlineBox(13, cx, e.y + 2, cx + 10, e.y + h);
    platform::set_line_style(0xFFFF);
  }
}

// Puts the cell under the cursor back.
void RemoveCursor(Editor& e) {
  if (!e.cursor_shown) return;
  const int h = CursorHeight();
  const int cx = e.cursor_cell_x;
  copy_screen_area(cx, e.y, cx + 10, e.y + h, 1, cx, e.y, 0);
  e.cursor_shown = false;
}

// --- Hover help ----------------------------------------------------------------------------

// The place of a keycon's help box: under the top row, or above the bottom band, and never
// past the screen's edges.
void KeyconBoxPlace(int keycon_x, bool bottom, int& box_x, int& box_y) {
  box_x = std::clamp(keycon_x - 55, 0, 489);
  box_y = bottom ? 245 : 81;
}

// The pop-up keycon under the pointer, or -1.
int PopupKeyconAt(int px, int py) {
  for (int which = 0; which < 3; ++which) {
    if (!PopupKeyconShown(which)) continue;
    const int kx = PopupKeyconX(which);
    const int ky = PopupKeyconY();
    const int width = which == 1 ? 41 : 40;  // the calendar's box is one pixel wider
    if (Inside(px, py, kx, ky, kx + width, ky + 28)) return which;
  }
  return -1;
}

struct BarHover {
  int x1;
  int x2;
  int code;
  int box_x;
};

// The help texts of the Prospect screens' bottom bar, by keycon.
constexpr BarHover kProspectNewBar[] = {
    {78, 122, 20, 25}, {188, 232, 2, 135}, {298, 342, 98, 245}, {408, 452, 99, 355},
    {518, 562, 5, 465}};
constexpr BarHover kProspectEditBar[] = {
    {49, 93, 20, 1},     {132, 176, 7, 79},   {215, 259, 2, 162},  {298, 342, 9, 245},
    {381, 425, 98, 328}, {464, 508, 99, 411}, {547, 591, 5, 490}};

int FormFieldAt(int px, int py);

// The help text of a form field of the planner's screens, or 0.
int FieldHelpCode(int field) {
  switch (Screen()) {
    case kScreenProspectNew:
    case kScreenProspectEdit: {
      // Products 1..6, the purchase timeframe, then the decision makers and influencers with
      // their titles, in the order of the help texts.
      constexpr int kProspect[16] = {0,   401, 402, 403, 404, 405, 406, 409,
                                     410, 411, 414, 415, 412, 413, 416, 417};
      return field >= 1 && field <= 15 ? kProspect[field] : 0;
    }
    case kScreenQualifyNew:
    case kScreenQualifyEdit:
      if (field >= 1 && field <= 5) return 420 + field;
      if (field >= 6 && field <= 8) return 420 + field;  // names of the first row
      if (field == 9) return 429;
      if (field >= 10 && field <= 12) return 420 + field;  // names of the second row
      return 0;
    case kScreenVerifyNew:
    case kScreenVerifyEdit:
      return 440 + field;
    case kScreenCommitNew:
    case kScreenCommitEdit:
      return 460 + field;
    case kScreenClosingNew:
    case kScreenClosingEdit:
      return 480 + field;
    default:
      return 0;
  }
}

// The editor's own hot area under the pointer: its help code and the box's place, or 0.
int HoverAreaAt(int px, int py, int& box_x, int& box_y) {
  const bool off = !KeyconDisplayOn();
  if (int which = PopupKeyconAt(px, py); which >= 0) {
    KeyconBoxPlace(PopupKeyconX(which), off, box_x, box_y);
    return 41 + which;
  }
  if (shared_state.action_code == kActionEdit && Inside(px, py, 485, 45, 525, 73)) {
    KeyconBoxPlace(485, false, box_x, box_y);
    return 44;
  }
  if (Inside(px, py, 585, 45, 625, 73)) {
    KeyconBoxPlace(585, false, box_x, box_y);
    return 46;
  }
  if (Inside(px, py, 535, 45, 575, 73)) {
    KeyconBoxPlace(535, false, box_x, box_y);
    return off ? 49 : 47;
  }
  if (off && Inside(px, py, 585, 305, 625, 333)) {
    KeyconBoxPlace(585, true, box_x, box_y);
    return 48;
  }
  if (!off && py >= 293 && py <= 324 &&
      (Screen() == kScreenProspectNew || Screen() == kScreenProspectEdit)) {
    const bool new_plan = Screen() == kScreenProspectNew;
    const BarHover* begin = new_plan ? std::begin(kProspectNewBar) : std::begin(kProspectEditBar);
    const BarHover* end = new_plan ? std::end(kProspectNewBar) : std::end(kProspectEditBar);
    for (const BarHover* keycon = begin; keycon != end; ++keycon) {
      if (px >= keycon->x1 && px <= keycon->x2) {
        box_x = keycon->box_x;
        box_y = 240;
        return keycon->code;
      }
    }
  }
  if (Screen() >= kScreenProspectNew && Screen() <= kScreenClosingEdit) {
    if (int code = FieldHelpCode(FormFieldAt(px, py)); code != 0) {
      // Beside the pointer, below it in the upper half of the form and above it lower down,
      // so that the box never hides the field it explains.
      box_x = std::clamp(px - 75, 0, 489);
      box_y = py < 175 ? py + 12 : py - 69;
      return code;
    }
  }
  return 0;
}

void OpenBox(int code, int box_x, int box_y) {
  if (code >= 401 && code <= 417) {
    screen_hooks.show_hover_help(kHoverEmptyBox, box_x, box_y);
    screen_hooks.draw_prospect_field_help(code, box_x, box_y);
  } else if (code >= 421 && code <= 432) {
    screen_hooks.show_hover_help(kHoverEmptyBox, box_x, box_y);
    screen_hooks.draw_qualify_field_help(code, box_x, box_y);
  } else if (code >= 441 && code <= 490) {
    screen_hooks.show_hover_help(kHoverEmptyBox, box_x, box_y);
    screen_hooks.draw_status_help(code, box_x, box_y);
  } else {
    screen_hooks.show_hover_help(code, box_x, box_y);
  }
}

// The box of the editor's hot area under the pointer follows the area's help code; on the day
// screens, while the editor shows none, their own handler keeps theirs. One box at a time.
void UpdateHover(Editor& e, int px, int py) {
  int box_x = 0;
  int box_y = 0;
  const int code = HoverAreaAt(px, py, box_x, box_y);
  HoverHelpCodeTurn(e.hover, code, box_x, box_y, OpenBox);
  if (Screen() >= kScreenFirstDay && Screen() <= kScreenLastDay) {
    HoverDayScreenTurn(e.hover, px, py);
  }
}

// --- Actions shared by keys and clicks -----------------------------------------------------

// Ends the field with a command key: the key's keycon is pressed on the bar.
bool EndWithCommand(Editor& e, int key) {
  shared_state.last_key = static_cast<unsigned char>(key);
  RemoveCursor(e);
  shared_state.field_exit = 2;
  if (KeyconDisplayOn()) PressKeycon();
  return true;
}

// Runs pop-up program which (0 tickler, 1 calendar, 2 phone) unless it is the one running.
// The pop-up's own screens use the editor too, so the text being edited is kept aside.
void RunPopup(Editor& e, int which) {
  const std::int16_t active[3] = {shared_state.popup_tickler_active,
                                  shared_state.popup_calendar_active,
                                  shared_state.popup_phone_active};
  if (active[which] != 0) return;
  RemoveCursor(e);
  char text[sizeof shared_state.edit_buffer];
  std::memcpy(text, shared_state.edit_buffer, sizeof text);
  const std::int16_t cursor_style = shared_state.cursor_style;
  const std::int16_t field_nav = shared_state.field_nav;
  screen_hooks.start_popup(which + 1);
  std::memcpy(shared_state.edit_buffer, text, sizeof text);
  shared_state.cursor_style = cursor_style;
  shared_state.field_nav = field_nav;
  shared_state.field_y = static_cast<std::int16_t>(e.y);
  shared_state.last_key = 0;
  platform::mouse_set_range(10, 40, 630, 340);
  DrawCursor(e);
}

// F10: the help screens, after the F10 keycon's press (or with the keycon display off the
// help keycon highlighted meanwhile). The editor goes on afterwards.
void ShowHelpScreens(Editor& e) {
  RemoveCursor(e);
  if (KeyconDisplayOn()) {
    shared_state.last_key = kF10;
    PressKeycon();
    screen_hooks.show_help();
  } else {
    DrawHelpKeycon(kKeyconHighlighted, 535, 45);
    screen_hooks.show_help();
    DrawHelpKeycon(kKeyconNormal, 535, 45);
  }
  shared_state.last_key = 0;
  platform::mouse_set_range(10, 40, 630, 340);
  DrawCursor(e);
}

// F6 on a day screen: the transfer keycon lights up and the selection of events begins.
void StartTransfer(Editor& e) {
  RemoveCursor(e);
  if (keycon_shows_key()[3] != 0) {
    DrawKeyKeycon(32, 15, 45);
  } else {
    screen_hooks.draw_word_button(405, 15, 45);
  }
  shared_state.last_key = kF6;
  std::memcpy(e.topic_before_transfer, shared_state.help_topic, 4);
  e.transfer_topic_saved = true;
  const bool calendar = Screen() == kScreenCalendarNewDay || Screen() == kScreenCalendarEditDay;
  shared_state.transfer_state = calendar ? kTransferCalendarSelecting : kTransferTicklerSelecting;
  std::memcpy(shared_state.help_topic, calendar ? "119" : "120", 4);
  screen_hooks.open_transfer_window();
  DrawCursor(e);
}

// F9 on a day screen with no event chosen: the transfer is given up.
bool CancelTransfer(Editor& e) {
  RemoveCursor(e);
  shared_state.last_key = kF9;
  if (KeyconDisplayOn()) PressKeycon();
  screen_hooks.close_transfer_window();
  if (e.transfer_topic_saved) std::memcpy(shared_state.help_topic, e.topic_before_transfer, 4);
  shared_state.transfer_state = kTransferCancelled;
  shared_state.field_exit = 2;
  return true;
}

// --- Keys ----------------------------------------------------------------------------------

// Ends the field forward (Enter, Tab, Down): 3 when nothing was typed.
bool EndForward(Editor& e, int key) {
  RemoveCursor(e);
  shared_state.last_key = static_cast<unsigned char>(key);
  shared_state.field_exit = e.cursor == 0 ? 3 : 0;
  return true;
}

bool TypeCharacter(Editor& e, char c) {
  char* text = shared_state.edit_buffer;
  const int length = TextLength();
  if (e.cursor >= kBufferChars) return false;
  if (e.insert) {
    // A full buffer takes nothing more.
    if (length > e.n || length >= kBufferChars) return false;
    std::memmove(text + e.cursor + 1, text + e.cursor, length - e.cursor + 1);
  }
  RemoveCursor(e);
  const bool appending = e.cursor == length;
  text[e.cursor] = c;
  // A character added at the end needs its terminating zero: the bytes after a kept text are
  // whatever an earlier, longer text left there.
  if (e.cursor >= e.n || appending) text[e.cursor + 1] = 0;
  ++e.cursor;
  ScrollCursorBefore(e, e.r - 10);
  RedrawVisible(e);
  if (e.cursor >= e.n) {
    // The field is full: it ends as with Enter, but last_key stays as it was.
    shared_state.field_exit = 0;
    field_filled = true;
    keys_when_filled = platform::keys_taken();
    return true;
  }
  DrawCursor(e);
  return false;
}

bool Backspace(Editor& e) {
  if (e.cursor == 0) return false;
  RemoveCursor(e);
  char* text = shared_state.edit_buffer;
  std::memmove(text + e.cursor - 1, text + e.cursor, TextLength() - e.cursor + 1);
  --e.cursor;
  if (e.cursor < e.first) e.first = e.cursor;
  e.cursor_x = XOfIndex(e, e.first, e.cursor);
  RedrawVisible(e);
  DrawCursor(e);
  return false;
}

void MoveLeft(Editor& e) {
  if (e.cursor == 0) return;
  RemoveCursor(e);
  --e.cursor;
  if (e.cursor < e.first) {
    e.first = e.cursor;
    RedrawVisible(e);
  }
  e.cursor_x = XOfIndex(e, e.first, e.cursor);
  DrawCursor(e);
}

void MoveRight(Editor& e) {
  if (e.cursor >= TextLength()) return;
  RemoveCursor(e);
  ++e.cursor;
  if (ScrollCursorBefore(e, e.r - 12)) RedrawVisible(e);
  DrawCursor(e);
}

void MoveHome(Editor& e) {
  RemoveCursor(e);
  e.cursor = 0;
  if (e.first != 0) {
    e.first = 0;
    RedrawVisible(e);
  }
  e.cursor_x = e.x;
  DrawCursor(e);
}

void MoveEnd(Editor& e) {
  RemoveCursor(e);
  e.cursor = TextLength();
  const int old_first = e.first;
  // The whole text when it fits, otherwise its last part, ending before r - 12.
  e.first = 0;
  ScrollCursorBefore(e, e.r - 12 + e.gap);
  if (e.first != old_first) RedrawVisible(e);
  DrawCursor(e);
}

// A function key or F11, F12. True when it ends the field.
bool FunctionKey(Editor& e, int key) {
  switch (key) {
    case kF12:
      RunPopup(e, 0);
      return false;
    case kF11:
      RunPopup(e, 1);
      return false;
    case kF5:
      RunPopup(e, 2);
      return false;
    case kF10:
      ShowHelpScreens(e);
      return false;
    case kF3:
      return false;
    case kF7:
      // The day screens, whose bar carries the F7 keycon, go to the day before; elsewhere
      // the key means nothing.
      if (!IsDayScreen()) return false;
      break;
    case kF1:
    case kF4:
      if (IsNewEntryScreen()) return false;
      break;
    case kF6:
      if (IsDayScreen()) StartTransfer(e);
      return false;
    case kF9:
      if (IsDayScreen() && shared_state.transfer_count == 0) return CancelTransfer(e);
      break;
    default:
      break;
  }
  if (key == kF2 || ((key == kF8 || key == kF9) && shared_state.program_code == kProgramPlanner)) {
    shared_state.field_nav = 0;
  }
  return EndWithCommand(e, key);
}

bool ExtendedKey(Editor& e, int scan) {
  if (TransferPlacing() && scan != kF10) return false;
  if ((scan >= kF1 && scan <= kF10) || scan == kF11 || scan == kF12) return FunctionKey(e, scan);
  switch (scan) {
    case platform::kScanDown:
      shared_state.field_nav = 0;
      return EndForward(e, platform::kScanDown);
    case platform::kScanUp:
    case platform::kScanShiftTab:
      RemoveCursor(e);
      shared_state.field_nav = 1;
      shared_state.field_back = 1;
      shared_state.field_exit = 0;
      return true;
    case platform::kScanInsert:
      e.insert = !e.insert;
      return false;
    case platform::kScanLeft:
      MoveLeft(e);
      return false;
    case platform::kScanRight:
      MoveRight(e);
      return false;
    case platform::kScanHome:
      MoveHome(e);
      return false;
    case platform::kScanEnd:
      MoveEnd(e);
      return false;
    default:
      return false;
  }
}

// The local area code takes digits only, at most three.
bool RefusedInAreaCode(const Editor& e, int key) {
  if (key == kEsc || key == kEnter || key == kBackspace) return false;
  if (key < '0' || key > '9') return true;
  return e.cursor >= 3 || (e.insert && TextLength() >= 3);
}

// "Illegal Input" for a key the field does not take; the field goes on.
void RefuseKey(Editor& e) {
  RemoveCursor(e);
  ShowMessage(1);
  SetFieldStyle(e);
  DrawCursor(e);
}

// Ctrl+V or Shift+Insert: the clipboard's text typed into the field, up to its first line
// break and as far as the field takes it. A text with a character the code page lacks (or, in
// the local area code, anything but digits) is refused whole. True when it filled the field.
bool Paste(Editor& e) {
  std::string text;
  bool refused = !platform::clipboard_text(&text);
  for (std::size_t i = 0; i < text.size() && !refused && e.digits_only; ++i) {
    refused = text[i] < '0' || text[i] > '9';
  }
  if (refused) {
    RefuseKey(e);
    return false;
  }
  for (char c : text) {
    if (e.digits_only && RefusedInAreaCode(e, static_cast<unsigned char>(c))) {
      RefuseKey(e);
      return false;
    }
    if (TypeCharacter(e, c)) return true;
  }
  return false;
}

// Ctrl+C: the field's text on the clipboard, without the blanks at its end; an empty field
// leaves the clipboard as it is.
void Copy() {
  std::string text = shared_state.edit_buffer;
  text.erase(text.find_last_not_of(' ') + 1);
  if (!text.empty()) platform::set_clipboard_text(text);
}

// One key: ascii, or 0 and the scan code. True when it ends the field.
bool HandleKey(Editor& e, int ascii, int scan) {
  CloseHoverBoxForKey(e.hover);
  const bool confirms_filled_field =
      field_filled && platform::keys_taken() == keys_when_filled + 1;
  field_filled = false;
  if (confirms_filled_field && (ascii == kEnter || ascii == kTab)) return false;
  if (ascii == 0) {
    switch (scan) {
      case platform::kScanNoCodePage:  // a character typed that the code page lacks
        RefuseKey(e);
        return false;
      case platform::kScanPaste:
        return Paste(e);
      case platform::kScanCopy:
        Copy();
        return false;
      default:
        return ExtendedKey(e, scan);
    }
  }
  if (e.digits_only && RefusedInAreaCode(e, ascii)) {
    RefuseKey(e);
    return false;
  }
  switch (ascii) {
    case kEsc:
      RemoveCursor(e);
      shared_state.last_key = kEsc;
      shared_state.field_exit = 2;
      if (KeyconDisplayOn()) PressKeycon();
      return true;
    case kEnter:
    case kTab:
      // A revised value goes forward; otherwise field_nav stays the caller's.
      if (shared_state.field_nav == 1) shared_state.field_nav = 0;
      return EndForward(e, ascii);
    case kBackspace:
      return Backspace(e);
    default:
      if (!platform::cp437_printable(static_cast<std::uint8_t>(ascii))) return false;
      return TypeCharacter(e, static_cast<char>(ascii));
  }
}

// --- Left clicks ---------------------------------------------------------------------------

// The form field (or day-screen row) of the current screen under the pointer, or 0.
int FormFieldAt(int px, int py) {
  switch (Screen()) {
    case kScreenProspectNew:
    case kScreenProspectEdit:
      for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 3; ++c) {
          if (Inside(px, py, 164 + 155 * c, 116 + 23 * row, 314 + 155 * c, 130 + 23 * row)) {
            return 1 + 3 * row + c;
          }
        }
      }
      if (Inside(px, py, 164, 162, 614, 176)) return 7;
      for (int b = 0; b < 2; ++b) {
        for (int r = 0; r < 2; ++r) {
          for (int c = 0; c < 2; ++c) {
            if (Inside(px, py, 164 + 300 * c, 185 + 46 * b + 23 * r, 314 + 300 * c,
                      199 + 46 * b + 23 * r)) {
              return 8 + 4 * b + 2 * c + r;
            }
          }
        }
      }
      return 0;
    case kScreenQualifyNew:
    case kScreenQualifyEdit:
      // The question boxes start right of their labels, beyond x 110.
      for (int s = 0; s < 5; ++s) {
        if (Inside(px, py, 110, 112 + 22 * s, 605, 126 + 22 * s)) return s + 1;
      }
      if (Inside(px, py, 110, 244, 605, 258)) return 9;
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
          if (Inside(px, py, 110 + 175 * c, 222 + 44 * r, 255 + 175 * c, 234 + 44 * r)) {
            return 6 + 4 * r + c;
          }
        }
      }
      return 0;
    case kScreenVerifyNew:
    case kScreenVerifyEdit:
      for (int s = 0; s < 8; ++s) {
        if (Inside(px, py, 10, 112 + 22 * s, 629, 126 + 22 * s)) return s + 1;
      }
      return 0;
    case kScreenCommitNew:
    case kScreenCommitEdit:
      for (int s = 0; s < 5; ++s) {
        if (Inside(px, py, 10, 135 + 30 * s, 629, 149 + 30 * s)) return s + 1;
      }
      return 0;
    case kScreenClosingNew:
    case kScreenClosingEdit:
      for (int s = 0; s < 3; ++s) {
        if (Inside(px, py, 10, 148 + 40 * s, 629, 162 + 40 * s)) return s + 1;
      }
      return 0;
    case kScreenCalendarNewDay:
    case kScreenCalendarEditDay:
      for (int i = 0; i < 2; ++i) {
        for (int m = 0; m < 8; ++m) {
          if (Inside(px, py, 80 + 290 * i, 115 + 22 * m, 310 + 290 * i, 129 + 22 * m)) {
            return 8 * i + m + 1;
          }
        }
      }
      return 0;
    case kScreenTicklerNewDay:
    case kScreenTicklerEditDay:
      for (int j = 0; j < 8; ++j) {
        if (Inside(px, py, 155, 108 + 22 * j, 560, 122 + 22 * j)) return j + 1;
      }
      return 0;
    default:
      return 0;
  }
}

// The dithered colour 13 bar over a day-screen row chosen for a transfer.
void MarkTransferRow(int row) {
  platform::set_fill_mask(shared_state.fill_pattern);
  if (Screen() == kScreenCalendarNewDay || Screen() == kScreenCalendarEditDay) {
    const int x = row <= 8 ? 81 : 371;
    const int y = 115 + 22 * ((row - 1) % 8);
    FilledBox(13, x - 1, y + 1, x + 228, y + 13);
  } else {
    const int y = 87 + 22 * row;
    FilledBox(13, 155, y, 559, y + 12);
  }
  platform::set_fill_mask(nullptr);
}

// A click on a day-screen row while a transfer runs. True when the last event is placed.
bool TransferRowClick(Editor& e, int row) {
  std::int16_t& order = shared_state.transfer_order[row - 1];
  // A row counts once: a second click on it would give one event two numbers.
  if (order != 0) return false;
  if (TransferSelecting()) {
    RemoveCursor(e);
    MarkTransferRow(row);
    order = ++shared_state.transfer_count;
    DrawCursor(e);
    return false;
  }
  if (shared_state.slot_taken[row - 1] == '1') {
    RemoveCursor(e);
    shared_state.screen_result = kResultNone;
    screen_hooks.ask_replace_event(row);
    DrawCursor(e);
    if (shared_state.screen_result == kResultReplaceRefused) return false;
  }
  int placed = 0;
  for (std::int16_t number : shared_state.transfer_order) placed += number != 0;
  RemoveCursor(e);
  MarkTransferRow(row);
  order = static_cast<std::int16_t>(++placed);
  if (placed >= shared_state.transfer_count) {
    shared_state.last_key = kF9;
    shared_state.field_exit = 2;
    return true;
  }
  DrawCursor(e);
  return false;
}

// A click on a form field. True when it ends the field.
bool FieldClick(Editor& e, int field) {
  if (IsDayScreen()) {
    if (TransferSelecting() || TransferPlacing()) return TransferRowClick(e, field);
    if (field == shared_state.current_line) return false;
  }
  RemoveCursor(e);
  shared_state.clicked_field = static_cast<std::int16_t>(field);
  shared_state.field_exit = 9;
  return true;
}

// The date title of a day screen, clicked to change the date.
bool TitleClick(Editor& e, int px, int py) {
  const int half = shared_state.title_width / 2;
  if (!Inside(px, py, 320 - half, 83, 320 + half, 97)) return false;
  RemoveCursor(e);
  platform::set_fill_mask(shared_state.fill_pattern);
  FilledBox(13, 320 - half, 83, 320 + half, 97);
  platform::set_fill_mask(nullptr);
  platform::pause_ticks(12);
  shared_state.field_back = 5;
  return true;
}

// The printer keycon asks the screen to print what it shows.
bool PrintClick(Editor& e) {
  RemoveCursor(e);
  screen_hooks.print_from_printer_keycon();
  shared_state.field_exit = 2;
  return true;
}

void SwitchMouseHelp(Editor& e) {
  shared_state.hover_help_on = shared_state.hover_help_on == 1 ? 0 : 1;
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                      585, 45);
  if (shared_state.hover_help_on == 0) CloseHoverBox(e.hover);
  platform::pause_ticks(9);
}

// The keycon display goes off (9) or on (0); the choice outlives the run.
void SwitchKeyconDisplay(Editor& e, int display) {
  RemoveCursor(e);
  shared_state.keycon_display = static_cast<std::int16_t>(display);
  save_parameters(0, 0, 0, 0);
  screen_hooks.redraw_keycons(shared_state.keycon_display, 0);
  platform::pause_ticks(9);
  DrawCursor(e);
}

// The keycons of the top row (some of them in the bottom band while the keycon display is
// off). True when the click ends the field; *taken tells whether a keycon was hit.
bool TopKeyconClick(Editor& e, int px, int py, bool& taken) {
  taken = true;
  if (IsPrintScreen() && Inside(px, py, 485, 45, 525, 73)) return PrintClick(e);
  if (Inside(px, py, 585, 45, 625, 73)) {
    SwitchMouseHelp(e);
    return false;
  }
  if (KeyconDisplayOn() && Inside(px, py, 535, 45, 575, 73)) {
    SwitchKeyconDisplay(e, 9);
    return false;
  }
  if (!KeyconDisplayOn() && Inside(px, py, 585, 305, 625, 333)) {
    SwitchKeyconDisplay(e, 0);
    return false;
  }
  if (!KeyconDisplayOn() && Inside(px, py, 535, 45, 575, 73)) {
    ShowHelpScreens(e);
    return false;
  }
  if (int which = PopupKeyconAt(px, py); which >= 0) {
    RunPopup(e, which);
    return false;
  }
  // The TRANSFER EVENTS button does what F6 does, as its hover box and the icon page say.
  if (IsDayScreen() && Inside(px, py, 15, 45, 95, 73)) {
    StartTransfer(e);
    return false;
  }
  taken = false;
  return false;
}

struct BarKey {
  int key;
  int x1;
  int x2;
};

struct BarClicks {
  int layout;
  int count;
  BarKey keys[8];
};

// Click ranges of the bottom bar's keycons, by layout.
constexpr BarClicks kBarClicks[] = {
    {30, 5, {{kEsc, 74, 118}, {kF2, 184, 228}, {kF8, 294, 338}, {kF9, 404, 448},
             {kF10, 514, 558}}},
    {14, 7, {{kEsc, 45, 89}, {kF1, 128, 172}, {kF2, 212, 256}, {kF4, 294, 338},
             {kF8, 376, 420}, {kF9, 460, 504}, {kF10, 544, 588}}},
    {40, 5, {{kEsc, 164, 208}, {kF2, 259, 303}, {kF8, 354, 398}, {kF9, 449, 493},
             {kF10, 544, 588}}},
    {54, 6, {{kEsc, 61, 105}, {kF2, 156, 200}, {kF7, 251, 295}, {kF8, 346, 390},
             {kF9, 441, 485}, {kF10, 536, 580}}},
    {55, 8, {{kEsc, 39, 84}, {kF1, 113, 157}, {kF2, 187, 231}, {kF4, 261, 305},
             {kF7, 335, 379}, {kF8, 409, 453}, {kF9, 483, 527}, {kF10, 557, 601}}},
};

// The bar keycon under the pointer, as its key, or 0.
int BarKeyAt(int px, int py) {
  if (py < 300 || py > 334) return 0;
  for (const BarClicks& bar : kBarClicks) {
    if (bar.layout != shared_state.keycon_bar_layout) continue;
    for (int i = 0; i < bar.count; ++i) {
      if (px >= bar.keys[i].x1 && px <= bar.keys[i].x2) return bar.keys[i].key;
    }
  }
  return 0;
}

// A click on a keycon of the bottom bar does what its key does, without the filters of the
// typed keys. True when it ends the field.
bool BarClick(Editor& e, int px, int py) {
  if (!KeyconDisplayOn()) return false;
  const int layout = shared_state.keycon_bar_layout;
  if ((layout == 54 || layout == 55) && TransferPlacing()) return false;
  const int key = BarKeyAt(px, py);
  if (key == 0) return false;
  if (key == kF10) {
    ShowHelpScreens(e);
    return false;
  }
  if (key == kF9 && IsDayScreen() && shared_state.transfer_count == 0) return CancelTransfer(e);
  return EndWithCommand(e, key);
}

// Waits until the clicked button is up; a quick click between two reads is over already.
void WaitForRelease(int button) {
  while ((platform::mouse_state().buttons & (1 << button)) != 0) {
  }
}

bool LeftClick(Editor& e, int px, int py) {
  field_filled = false;
  CloseHoverBox(e.hover);
  WaitForRelease(0);
  if (int field = FormFieldAt(px, py); field != 0) return FieldClick(e, field);
  if (IsDayScreen() && TitleClick(e, px, py)) return true;
  bool taken = false;
  const bool ended = TopKeyconClick(e, px, py, taken);
  if (taken) return ended;
  return BarClick(e, px, py);
}

// --- Right clicks --------------------------------------------------------------------------

// Flips a picture keycon between its picture and its key, or tests the printer.
void RightClick(Editor& e, int px, int py) {
  field_filled = false;
  CloseHoverBox(e.hover);
  WaitForRelease(1);
  const bool program_in_use =
      shared_state.program_code == kProgramCalendar || shared_state.program_code == kProgramTickler;
  if (int which = PopupKeyconAt(px, py); which >= 0 && !program_in_use) {
    keycon_shows_key()[which] = keycon_shows_key()[which] != 0 ? 0 : 1;
    DrawPopupKeycon(which);
    platform::pause_ticks(6);
  } else if (IsDayScreen() && Inside(px, py, 15, 45, 95, 73)) {
    keycon_shows_key()[3] = keycon_shows_key()[3] != 0 ? 0 : 1;
    if (keycon_shows_key()[3] != 0) {
      DrawKeyKeycon(30, 15, 45);
    } else {
      screen_hooks.draw_word_button(400, 15, 45);
    }
    platform::pause_ticks(6);
  } else if (IsPrintScreen() && Inside(px, py, 485, 45, 525, 73)) {
    RemoveCursor(e);
    screen_hooks.toggle_printer();
    platform::mouse_set_range(10, 40, 630, 340);
    DrawCursor(e);
  }
}

// --- Start ---------------------------------------------------------------------------------

void Start(Editor& e, int n, int x, int y, int r) {
  platform::mouse_set_range(10, 40, 630, 340);
  if (shared_state.field_exit == 8) {
    shared_state.field_exit = 0;
  } else {
    platform::mouse_set_position(620, 300);
  }
  platform::mouse_show();
  if (shared_state.action_code != kActionEdit) {
    std::memset(shared_state.edit_buffer, 0, sizeof shared_state.edit_buffer);
  }
  shared_state.edit_buffer[kBufferChars] = 0;
  e.n = std::min(n, kBufferChars);
  e.x = x;
  e.y = y;
  e.r = r;
  e.digits_only = shared_state.screen_code == kScreenAreaCode;
  e.gap = e.digits_only ? 2 : 1;
  e.cursor_x = x;
  shared_state.field_x = static_cast<std::int16_t>(x);
  shared_state.field_y = static_cast<std::int16_t>(y);
  SetFieldStyle(e);
  // A pop-up started from this field can save the screen only into a prepared store. The
  // store stays for every pop-up of this call; a store the caller prepared is the caller's.
  e.installed_store = screen_store(0, kStorePrepare) == 1;
}

}  // namespace

void EditField(int n, int x, int y, int r) {
  ShowProgramInWindowTitle();
  Editor e;
  Start(e, n, x, y, r);
  DrawCursor(e);
  bool ended = false;
  if (shared_state.field_nav == 4) {
    shared_state.field_exit = 0;
    shared_state.field_nav = 0;
    const int first_key = shared_state.last_key;
    shared_state.last_key = 0;
    ended = HandleKey(e, first_key, 0);
  } else {
    shared_state.last_key = 0;
  }
  while (!ended) {
    // Clicks are taken from the press counts, where the place of each press is kept: a press
    // and release that both fall between two passes still count.
    const platform::ButtonEvents right = platform::mouse_presses(1);
    if (right.count > 0) {
      RightClick(e, right.x, right.y);
      continue;
    }
    const platform::ButtonEvents left = platform::mouse_presses(0);
    if (left.count > 0) {
      ended = LeftClick(e, left.x, left.y);
      continue;
    }
    const platform::MouseState mouse = platform::mouse_state();
    if (shared_state.hover_help_on == 1) UpdateHover(e, mouse.x, mouse.y);
    if (platform::window_close_requested()) {
      // The window was closed (now, or inside a pop-up): the screen decides what to keep.
      shared_state.last_key = kWindowClose;
      shared_state.field_exit = 2;
      RemoveCursor(e);
      break;
    }
    if (!platform::key_waiting()) continue;
    const int ascii = platform::read_key();
    const int scan = ascii == 0 ? platform::read_key() : 0;
    ended = HandleKey(e, ascii, scan);
  }
  CloseHoverBox(e.hover);
  if (e.installed_store) screen_store(0, kStoreRelease);
  shared_state.field_x = static_cast<std::int16_t>(e.cursor_x);
}

bool FieldEditKept() { return shared_state.last_key != kEsc; }

void ForgetFilledField() { field_filled = false; }
