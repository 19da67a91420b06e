// The hover help boxes: the small framed "mouse help" box beside the element under the
// pointer, the area it covers kept in a store of its own, its numbered texts, the drawers of
// the schedule and form texts, and the shared handlers of the day screens and the top-right
// switch keycons.
#include "help/hover_help.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/windows.h"

namespace {

// DrawBoxFrame paints x to x + 150 and y to y + 56, both ends included, which makes 151 by 57
// pixels. A larger frame needs these raised as well, or its rim would stay on the screen after
// closing.
constexpr int kBoxWidth = 151;
constexpr int kBoxHeight = 57;

// The pixels under the open box and where it opened. The box keeps them itself, so no other
// window's saved area can overwrite them, and a close always puts them back where they came
// from.
struct BoxStore {
  // True from SaveUnderBox to RestoreUnderBox; while it is false, the pixels and the position are
  // leftovers that must not be drawn.
  bool open = false;
  int x = 0;
  int y = 0;
  std::uint8_t pixels[kBoxHeight][kBoxWidth] = {};
};
// There is one store, hence one open box at a time; show_hover_help restores the old box before it
// saves for a new one.
BoxStore box_store;

// Must run before the frame is drawn. Positions off the screen are stored as 0 and passed over
// again on restoring, so a box may hang over an edge.
void SaveUnderBox(int x, int y) {
  const platform::Page& screen = platform::page(0);
  for (int row = 0; row < kBoxHeight; ++row) {
    for (int column = 0; column < kBoxWidth; ++column) {
      const int sx = x + column;
      const int sy = y + row;
      const bool on_screen =
          sx >= 0 && sy >= 0 && sx < platform::kScreenWidth && sy < platform::kScreenHeight;
      box_store.pixels[row][column] = on_screen ? screen.pixel[sy][sx] : 0;
    }
  }
  box_store.open = true;
  box_store.x = x;
  box_store.y = y;
}

// Uses the stored position and not one given by a caller. Clearing the flag at the end makes a
// second close do nothing, instead of painting old pixels over whatever has been drawn since.
void RestoreUnderBox() {
  if (!box_store.open) return;
  platform::Page& screen = platform::page(0);
  for (int row = 0; row < kBoxHeight; ++row) {
    for (int column = 0; column < kBoxWidth; ++column) {
      const int sx = box_store.x + column;
      const int sy = box_store.y + row;
      if (sx >= 0 && sy >= 0 && sx < platform::kScreenWidth && sy < platform::kScreenHeight) {
        screen.pixel[sy][sx] = box_store.pixels[row][column];
      }
    }
  }
  box_store.open = false;
}

// --- Text lines ----------------------------------------------------------------------------

using Piece = HoverPiece;

// A line of pieces centred on x + 75 of the box at (x, ...), its top at y. Every character
// advances 6 pixels; a line too long for the body's 142 pixels advances 5, so that no text
// runs over the frame.
void BoxLine(int x, int y, std::initializer_list<Piece> pieces) {
  // The style is set before measuring, because the widths depend on the character spacing in
  // force.
  SetKeyLabelStyle(5);
  int width = 0;
  for (const Piece& piece : pieces) width += platform::text_width(piece.text);
  // At 6 pixels a character, 23 characters take 138 and keep the normal spacing, while 24 would
  // take 144 and switch to 5, giving 120. The widths are then added up again, since centring needs
  // the new total.
  if (width > 142) {
    platform::set_text_space(5);
    width = 0;
    for (const Piece& piece : pieces) width += platform::text_width(piece.text);
  }
  int px = x + 75 - width / 2;
  for (const Piece& piece : pieces) {
    // The second colour, 15, is the one the text area is filled with.
    platform::set_text_colors(piece.color, 15);
    platform::draw_text(px, y, piece.text);
    px += platform::text_width(piece.text);
  }
}

// Line positions: five lines (menus and the phase menu) or four (all others).
int LineA(int y, int line) { return y + 14 + 8 * (line - 1); }
// Line numbers start at 1. LineB gives y + 15, 25, 35 and 45; a fifth line would land at y + 55,
// on the frame. LineA packs five lines at y + 14, 22, 30, 38 and 46.
int LineB(int y, int line) { return y + 15 + 10 * (line - 1); }

// Covers just the inside of the outline that DrawBoxFrame puts at x + 3, y + 12 to x + 147, y +
// 54. The text can thus be replaced in an open box without redrawing the frame or touching the
// saved pixels.
void ClearTextArea(int x, int y) { FilledBox(15, x + 4, y + 13, x + 146, y + 53); }

// --- Menu family: the Calendar and Tickler main menus ---------------------------------------

bool DrawMenuText(int code, int x, int y) {
  // Each menu has two runs of five codes, one for its menu boxes and one for its keycons; a code
  // outside the four runs draws nothing and gives false.
  const bool calendar_box = code >= 161 && code <= 165;
  const bool calendar_keycon = code >= 271 && code <= 275;
  const bool tickler_box = code >= 181 && code <= 185;
  const bool tickler_keycon = code >= 281 && code <= 285;
  if (!calendar_box && !calendar_keycon && !tickler_box && !tickler_keycon) return false;
  const bool calendar = calendar_box || calendar_keycon;
  const bool keycon = calendar_keycon || tickler_keycon;
  // The last digit is the number of the menu choice, so 163 and 273 both stand for choice 3.
  const int n = code % 10;
  const char digit[2] = {static_cast<char>('0' + n), '\0'};
  // Choice 5 leaves the menu by ESC and not by a digit, so it has its own wording.
  if (n == 5) {
    BoxLine(x, LineA(y, 1), {{"Type ", 5}, {"ESC ", 4}, {"or Point and", 5}});
    BoxLine(x, LineA(y, 2), {{"Click Left Mouse", 5}});
    if (keycon) {
      BoxLine(x, LineA(y, 3), {{"Button on ", 5}, {"ESC ", 4}, {"Keycon", 5}});
    } else {
      BoxLine(x, LineA(y, 3), {{"Button on ", 5}, {"Menu Box", 5}});
    }
    BoxLine(x, LineA(y, 4), {{"to exit the ", 5}, {calendar ? "Calendar" : "Activity", 4}});
    if (calendar) {
      BoxLine(x, LineA(y, 5), {{"Main Menu", 5}});
    } else {
      BoxLine(x, LineA(y, 5), {{"Tickler ", 4}, {"Main Menu", 5}});
    }
    return true;
  }
  // Indexed by n from 1 to 4; entry 0 is a filler. "Today's" has no trailing blank because its
  // object is empty.
  static const char* const kVerbs[5] = {"", "Today's", "Set ", "Edit ", "Print "};
  // The object and the prefix split the name over the last two lines. Code 161 reads "to Begin
  // Today's" and "Calendar Function", 163 reads "to Begin Edit Calendar" and "Function", and 283
  // reads "to Begin Edit Activity" and "Tickler Function".
  const char* object = n == 1 ? "" : calendar ? "Calendar" : "Activity";
  const char* prefix = !calendar ? "Tickler " : n == 1 ? "Calendar " : "";
  BoxLine(x, LineA(y, 1), {{"Type '", 5}, {digit, 4}, {"' or Point and", 5}});
  BoxLine(x, LineA(y, 2), {{"Click Left Mouse", 5}});
  if (keycon) {
    BoxLine(x, LineA(y, 3), {{"Button on the ", 5}, {digit, 4}, {" Keycon", 5}});
  } else {
    BoxLine(x, LineA(y, 3), {{"Button on ", 5}, {"Menu Box", 5}});
  }
  BoxLine(x, LineA(y, 4), {{"to Begin ", 5}, {kVerbs[n], 4}, {object, 4}});
  BoxLine(x, LineA(y, 5), {{prefix, 4}, {"Function", 5}});
  return true;
}

// --- Phase names ---------------------------------------------------------------------------

const char* const kPhaseNames[6] = {"Prospect", "Qualify", "Verify", "Commit", "Closing", "All"};

// The phase of a phase screen (911 ... 952), 0 .. 4.
int ScreenPhase() { return std::clamp((shared_state.screen_code - kScreenProspectNew) / 10, 0, 4); }

// The phase menu: 902..907 its bar keycons, 912..917 its menu boxes.
bool DrawPhaseMenuText(int code, int x, int y) {
  // Both runs are mapped to 1..6 below: 902 and 912 give 1, 907 and 917 give 6. kPhaseNames is
  // then read at n - 1.
  const bool keycon = code >= 902 && code <= 907;
  const bool box = code >= 912 && code <= 917;
  if (!keycon && !box) return false;
  const int n = keycon ? code - 901 : code - 911;
  const char digit[2] = {static_cast<char>('0' + n), '\0'};
  // Any action other than new or print is worded as editing.
  const char* verb = shared_state.action_code == kActionNew     ? "Enter "
                     : shared_state.action_code == kActionPrint ? "Print "
                                                                : "Edit ";
  BoxLine(x, LineA(y, 1), {{"Type '", 5}, {digit, 4}, {"' or Point and", 5}});
  BoxLine(x, LineA(y, 2), {{"Click Left Mouse", 5}});
  if (keycon) {
    BoxLine(x, LineA(y, 3), {{"Button on the ", 5}, {digit, 4}, {" Keycon", 5}});
  } else {
    BoxLine(x, LineA(y, 3), {{"Button on Menu Box", 5}});
  }
  BoxLine(x, LineA(y, 4), {{"to Select ", 5}, {verb, 4}});
  // The sixth choice takes a plural and reads "All Phases"; the others read like "Verify Phase".
  BoxLine(x, LineA(y, 5), {{kPhaseNames[n - 1], 4}, {" Phase", 4}, {n == 6 ? "s" : "", 4}});
  return true;
}

// Code 98 is the F8 keycon and 99 the F9 keycon; the box names the phase the key would lead to
// from the current screen.
bool DrawPhaseSwitchText(int code, int x, int y) {
  if (code != 98 && code != 99) return false;
  const int phase = ScreenPhase();
  // Adding 4 modulo 5 steps back by one without going negative. From Prospect (0) F8 leads to
  // Closing (4), and from Closing F9 leads round to Prospect. "All" at index 5 is never reached.
  const int target = code == 98 ? (phase + 4) % 5 : (phase + 1) % 5;
  // A last digit of 2 in the screen code marks the edit form of a phase, as in 952.
  const bool edit = shared_state.screen_code % 10 == 2;
  BoxLine(x, LineB(y, 1),
          {{"Type ", 5}, {code == 98 ? "F8" : "F9", 4}, {" key to ", 5}, {"Switch", 4}});
  BoxLine(x, LineB(y, 2), {{"to the ", 5}, {kPhaseNames[target], 4}, {" Phase", 4}});
  BoxLine(x, LineB(y, 3), {{edit ? "Edit " : "Enter ", 5}, {"Information", 5}});
  BoxLine(x, LineB(y, 4), {{"Screen", 5}});
  return true;
}

// --- Keycon family: the bottom bars --------------------------------------------------------

bool DrawKeyconText(int code, int x, int y) {
  // The first line is the same for the exits; callers supply the second and third, because the
  // name of the place is split differently each time.
  auto exit_to = [&](std::initializer_list<Piece> line2, std::initializer_list<Piece> line3) {
    BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"Esc ", 4}, {"key to", 5}});
    BoxLine(x, LineB(y, 2), line2);
    BoxLine(x, LineB(y, 3), line3);
  };
  // The pieces are joined as they stand, so key and where must bring their own trailing blank, as
  // "F4 " and "Previous " do.
  auto go_to = [&](const char* key, const char* where, const char* object) {
    BoxLine(x, LineB(y, 1), {{"Type ", 5}, {key, 4}, {"key to go", 5}});
    BoxLine(x, LineB(y, 2), {{"to ", 5}, {where, 4}, {object, 4}});
    BoxLine(x, LineB(y, 3), {{"Selection ", 4}, {"screen", 5}});
  };
  switch (code) {
    case 20:
      exit_to({{"EXIT ", 4}, {"to ", 5}, {"Sales Cycle", 4}}, {{"Planner ", 4}, {"Main Menu", 5}});
      return true;
    case 3300:
      exit_to({{"EXIT ", 4}, {"to ", 5}, {"Calendar", 4}}, {{"Main Menu", 5}});
      return true;
    case 3310:
      exit_to({{"EXIT ", 4}, {"to ", 5}, {"Activity", 4}}, {{"Tickler ", 4}, {"Main Menu", 5}});
      return true;
    case 3320:
      exit_to({{"EXIT ", 4}, {"Phone Dialer", 4}}, {{"screen", 5}});
      return true;
    // Three codes share the F4 text and three the F6 text below; they differ only in what is
    // stepped through: names, customers or dates.
    case 16:
    case 36:
    case 37:
      go_to("F4 ", "Previous ", code == 16 ? "Name" : code == 36 ? "Customer" : "Date");
      return true;
    case 29:
    case 32:
    case 35:
      go_to("F6 ", "Next ", code == 29 ? "Name" : code == 32 ? "Customer" : "Date");
      return true;
    case 2:
    case 8:
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F2 ", 4}, {"key to ", 5}, {"SAVE", 4}});
      BoxLine(x, LineB(y, 2), {{"and  ", 5}, {"EXIT", 4}});
      BoxLine(x, LineB(y, 3), {{"Entry Screen", 5}});
      return true;
    case 3000:
    case 3001:
    case 3010:
    case 3011: {
      // The last digit gives the direction and the tens digit the screen: 3000 and 3001 belong to
      // the tickler, 3010 and 3011 to the calendar. So 3011 reads "F8", "Next Day's", "Calendar".
      const bool next = code % 10 == 1;
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {next ? "F8 " : "F7 ", 4}, {"key to go to", 5}});
      BoxLine(x, LineB(y, 2), {{next ? "Next " : "Previous ", 4}, {"Day's", 4}});
      BoxLine(x, LineB(y, 3), {{code < 3010 ? "Activity Tickler" : "Calendar", 5}});
      return true;
    }
    case 3002:
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F9 ", 4}, {"key to ", 5}, {"transfer", 5}});
      BoxLine(x, LineB(y, 2), {{"selected events to the", 5}});
      BoxLine(x, LineB(y, 3), {{"next ", 5}, {"Activity Tickler", 4}});
      BoxLine(x, LineB(y, 4), {{"Date", 5}});
      return true;
    case 3012:
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F9 ", 4}, {"key to ", 5}, {"transfer", 5}});
      BoxLine(x, LineB(y, 2), {{"selected events to the", 5}});
      BoxLine(x, LineB(y, 3), {{"next ", 5}, {"Calendar ", 4}, {"Date", 5}});
      return true;
    // The last character of this key name is a capital letter O, not a zero, so a search for the
    // name written with digits does not find it.
    case 5:
    case 33:
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F1O", 4}, {" key to ", 5}});
      BoxLine(x, LineB(y, 2), {{"display ", 5}, {"HELP", 4}, {" screens", 5}});
      return true;
    case 7:
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F1 ", 4}, {"key to ", 5}, {" DELETE", 4}});
      BoxLine(x, LineB(y, 2), {{"Information ", 5}, {"stored in", 5}});
      BoxLine(x, LineB(y, 3), {{"Record ", 5}, {"and ", 5}, {"EXIT", 4}});
      return true;
    case 9:
      BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F4 ", 4}, {"key to ", 5}, {"EXPORT", 4}});
      BoxLine(x, LineB(y, 2), {{"Information ", 5}, {"to ", 5}, {"ASCII", 4}});
      // The export leaves the user on the screen, editing.
      BoxLine(x, LineB(y, 3), {{"File ", 4}, {"and go on editing", 5}});
      return true;
    // Unknown codes leave the box as it is, which lets show_hover_help offer one code to several
    // drawers in turn.
    default:
      return false;
  }
}

// --- Icon family: pop-up keycons, printer, switches, the day title -------------------------

bool DrawIconText(int code, int x, int y) {
  // The four-line pattern of keycons that start something: only the second line changes, while the
  // right-button lines stay the same.
  auto starts = [&](std::initializer_list<Piece> object) {
    BoxLine(x, LineB(y, 1), {{"Left Mouse Button", 5}});
    BoxLine(x, LineB(y, 2), object);
    BoxLine(x, LineB(y, 3), {{"Right Mouse Button", 5}});
    BoxLine(x, LineB(y, 4), {{"Displays ", 5}, {"Key Icon", 4}});
  };
  switch (code) {
    case 41:
      starts({{"Starts ", 5}, {"Activity Tickler", 4}});
      return true;
    case 42:
      starts({{"Starts ", 5}, {"Calendar", 4}});
      return true;
    case 43:
      starts({{"Starts ", 5}, {"Phone Dialer", 4}});
      return true;
    case 2050:
      starts({{"Starts ", 5}, {"Set Area Code", 4}});
      return true;
    case 44:
      BoxLine(x, LineB(y, 1), {{"Left Mouse Button ", 5}, {"prints", 5}});
      BoxLine(x, LineB(y, 2), {{"On-Screen Information", 4}});
      BoxLine(x, LineB(y, 3), {{"Right Mouse Button", 5}});
      BoxLine(x, LineB(y, 4), {{"(De)", 5}, {"Activates ", 4}, {"Printer", 5}});
      return true;
    case 46:
      BoxLine(x, LineB(y, 1), {{"Turns Mouse Help", 5}});
      BoxLine(x, LineB(y, 2), {{"On", 4}, {" or ", 5}, {"Off", 4}});
      return true;
    // The text names what a click will do: 47 belongs to the switch while the display is on, 48 to
    // the one while it is off.
    case 47:
    case 48:
      BoxLine(x, LineB(y, 1), {{"Turns Keycon Display", 5}});
      BoxLine(x, LineB(y, 2), {{code == 47 ? "Off" : "On", 4}});
      return true;
    case 49:
      BoxLine(x, LineB(y, 1), {{"Shows ", 5}, {"HELP ", 4}, {"screens", 5}});
      BoxLine(x, LineB(y, 2), {{"when Keycon display", 5}});
      BoxLine(x, LineB(y, 3), {{"is turned off", 5}});
      return true;
    case 4999:
      BoxLine(x, LineB(y, 1), {{"Point and Click", 5}});
      BoxLine(x, LineB(y, 2), {{"Left Mouse Button", 5}});
      BoxLine(x, LineB(y, 3), {{"to ", 5}, {"Change Date", 4}});
      return true;
    default:
      // The whole range shares one text; update_day_hover uses 2090 in the calendar program and
      // 2080 otherwise.
      if (code >= 2080 && code <= 2090) {
        starts({{"Starts ", 5}, {"Transfer ", 4}, {"Event", 4}});
        return true;
      }
      return false;
  }
}

// --- Scroll-bar texts of the selection lists -----------------------------------------------

bool DrawScrollBarText(int code, int x, int y) {
  // These codes overlap the 401..417 of draw_prospect_field_help. A field code handed to
  // show_hover_help would therefore bring up a scroll-bar text; field texts have to be drawn by
  // their own function into a box already open.
  if (code < 400 || code > 405) return false;
  const bool dates = code >= 403;
  // 400..402 are the names list and 403..405 the dates list, in the same order of parts. Code 404
  // gives (404 - 400) % 3 = 1, the track of the dates list.
  const int part = (code - 400) % 3;  // 0 up arrow, 1 track, 2 down arrow
  const char* kind = dates ? "Dates " : "Names ";
  BoxLine(x, LineB(y, 1), {{"Click on ", 5}, {"Scroll Bar", 4}, {" or", 5}});
  if (part == 0) {
    BoxLine(x, LineB(y, 2), {{"Up Arrow", 4}, {" to Scroll Up", 5}});
    BoxLine(x, LineB(y, 3), {{"16 New ", 5}, {kind, 5}, {"from", 5}});
  } else if (part == 1) {
    BoxLine(x, LineB(y, 2), {{"Drag Scroll Button", 4}, {" to", 5}});
    BoxLine(x, LineB(y, 3), {{"List 16 New ", 5}, {kind, 5}, {"from", 5}});
  } else {
    BoxLine(x, LineB(y, 2), {{"Down Arrow", 4}, {" to Scroll", 5}});
    BoxLine(x, LineB(y, 3), {{"Down ", 5}, {"16 New ", 5}, {kind, 5}, {"from", 5}});
  }
  // The last line completes the "from" that ends the third line in all three cases.
  BoxLine(x, LineB(y, 4), {{dates ? "Date List" : "Customer Name List", 4}});
  return true;
}

// --- The Select Date Menu and the Dial keycon ----------------------------------------------
// In the fixed face like every other text: the proportional letters of the small font are
// too wide for the box's longest lines.

bool DrawDateSelectionText(int code, int x, int y) {
  // The test must stay ahead of ClearTextArea: show_hover_help calls this drawer for other codes
  // too, and clearing first would wipe out the text an earlier drawer has just written.
  if (code != 231 && (code < 990 || code > 993)) return false;
  ClearTextArea(x, y);
  // This is the one text here that fits in four lines and uses the wider LineB spacing; the date
  // menus need five lines and use LineA.
  if (code == 231) {
    BoxLine(x, LineB(y, 1), {{"Type ", 5}, {"F9 ", 4}, {"Key or Click Left", 5}});
    BoxLine(x, LineB(y, 2), {{"Mouse Button on ", 5}, {"F9", 4}});
    BoxLine(x, LineB(y, 3), {{"Keycon to ", 5}, {"Dial ", 4}, {"Displayed", 5}});
    BoxLine(x, LineB(y, 4), {{"Phone Number", 5}});
  } else if (code == 990) {
    BoxLine(x, LineA(y, 1), {{"Type ", 5}, {"A, B, C, D, E, ", 4}, {"or", 5}});
    BoxLine(x, LineA(y, 2), {{"Click Left Mouse Button", 5}});
    BoxLine(x, LineA(y, 3), {{"on Year Box to Choose ", 5}, {"Year", 4}});
    BoxLine(x, LineA(y, 4), {{"Type ", 5}, {"F ", 4}, {"or Click on ", 5}, {"F Box", 4}});
    BoxLine(x, LineA(y, 5), {{"for ", 5}, {"More Years", 4}});
  } else if (code == 993) {
    // The page strip under the year boxes.
    BoxLine(x, LineA(y, 1), {{"Type ", 5}, {"PgUp ", 4}, {"or Click", 5}});
    BoxLine(x, LineA(y, 2), {{"Back Box ", 4}, {"for Earlier", 5}});
    BoxLine(x, LineA(y, 3), {{"Years, ", 5}, {"PgDn ", 4}, {"or ", 5}, {"More", 4}});
    BoxLine(x, LineA(y, 4), {{"Box ", 4}, {"for Later Years;", 5}});
    BoxLine(x, LineA(y, 5), {{"Type ", 5}, {"4 Digits ", 4}, {"for Year", 5}});
  } else if (code == 991) {
    BoxLine(x, LineA(y, 1), {{"Type ", 5}, {"A, B, C, D, E, F,", 4}});
    BoxLine(x, LineA(y, 2), {{"G, H, I, J, K, or L", 4}});
    BoxLine(x, LineA(y, 3), {{"or Click Left Mouse", 5}});
    BoxLine(x, LineA(y, 4), {{"Button on Month Box", 5}});
    BoxLine(x, LineA(y, 5), {{"to Choose ", 5}, {"Month", 4}});
  } else {
    // Reached for code 992, the day boxes. The first digit of a two-digit day can be 1 or 2 in
    // February and 1, 2 or 3 in other months, so the digits offered depend on the chosen month.
    const bool february = shared_state.date_month == 2;
    BoxLine(x, LineA(y, 1), {{"Click Left Mouse Button", 5}});
    BoxLine(x, LineA(y, 2), {{"on ", 5}, {"Day Box ", 4}, {"or Type", 5}});
    BoxLine(x, LineA(y, 3),
            {{"Day# ", 4}, {"and ", 5}, {"\"CR\" ", 4}, {"for ", 5}, {"1 digit", 4}});
    BoxLine(x, LineA(y, 4),
            {{"days ", 5}, {"or ", 5}, {"1", 4}, {february ? "" : ", 2, ", 4}, {"or ", 5},
             {february ? "2 " : "3 ", 4}, {"and ", 5}, {"2nd", 4}});
    BoxLine(x, LineA(y, 5), {{"Day# ", 4}, {"for ", 5}, {"two digit days", 5}});
  }
  return true;
}

// --- The box -------------------------------------------------------------------------------

void DrawBoxFrame(int x, int y) {
  // Painted from the outside in, each shape covering the middle of the one before; changing the
  // order would hide the inner parts.
  FilledBox(5, x, y, x + 150, y + 56);
  FilledBox(13, x + 1, y + 1, x + 149, y + 55);
  FilledBox(15, x + 3, y + 12, x + 147, y + 54);
  // The outline lies on the rim of the area just filled, which leaves x + 4..x + 146 and y + 13..y
  // + 53 for text, the rectangle ClearTextArea uses.
  OutlineBox(5, x + 3, y + 12, x + 147, y + 54);
  FilledBox(5, x + 3, y + 2, x + 147, y + 10);
  // The title plate is symmetrical about x + 75, the same centre BoxLine uses: x + 30..x + 120,
  // with a small coloured field at either end set off by a two-pixel bar.
  FilledBox(15, x + 30, y + 3, x + 120, y + 9);
  OutlineBox(4, x + 30, y + 2, x + 120, y + 10);
  OutlineBox(4, x + 29, y + 2, x + 121, y + 10);
  FilledBox(4, x + 40, y + 3, x + 41, y + 9);
  FilledBox(4, x + 109, y + 3, x + 110, y + 9);
  FilledBox(11, x + 31, y + 3, x + 39, y + 9);
  FilledBox(11, x + 111, y + 3, x + 119, y + 9);
  SetKeyLabelStyle(5);
  platform::draw_text(x + 47, y + 2, "mouse help");
}

// The words a drawer begins with: "Edit " on the edit form of the screen, else "Enter ".
const char* EnterOrEdit(bool edit) { return edit ? "Edit " : "Enter "; }

}  // namespace

// Opens the box for a code at (x, y) or, with kHoverClose, takes it away. The pointer is hidden
// during the work and shown again on both ways out. A code that no drawer knows leaves an empty
// frame, which another function can then fill.
void show_hover_help(int code, int x, int y) {
  SolidDrawing();
  platform::mouse_hide();
  // A close ignores x and y, because the store knows where the box stands; closing when none is
  // open changes no pixels.
  if (code == kHoverClose) {
    RestoreUnderBox();
    platform::mouse_show();
    return;
  }
  // One box at a time: a box still open gives its place back before the new one opens.
  RestoreUnderBox();
  // The position is also left in shared_state, and a close does not reset it, so these fields
  // alone do not tell whether a box is open.
  shared_state.help_box_x = static_cast<std::int16_t>(x);
  shared_state.help_box_y = static_cast<std::int16_t>(y);
  // Has to lie between the restore above and the frame below: earlier it would save the old box,
  // later the new one.
  SaveUnderBox(x, y);
  DrawBoxFrame(x, y);
  // Every family whose codes hold the code draws; 231 belongs to the Dial keycon alone.
  if (code != 231) DrawMenuText(code, x, y);
  DrawIconText(code, x, y);
  // The codes known to DrawKeyconText lie within these two ranges. A new case outside them would
  // need this condition widened, or it would never be drawn.
  if (code <= 40 || (code >= 3000 && code <= 3350)) DrawKeyconText(code, x, y);
  DrawScrollBarText(code, x, y);
  DrawPhaseMenuText(code, x, y);
  DrawPhaseSwitchText(code, x, y);
  DrawDateSelectionText(code, x, y);
  // Alignment ends up left and top whichever drawers ran, including when none of them wrote a
  // line.
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  platform::mouse_show();
}

// Gives other drawers a line in the five-line spacing, line running from 1 to 5. It neither clears
// the text area nor hides the pointer, so the caller has to see to both.
void DrawHoverLine(int x, int y, int line, std::initializer_list<HoverPiece> pieces) {
  BoxLine(x, LineA(y, line), pieces);
}

void draw_slot_help(int code, int x, int y) {
  if (code < 140 || code > 155) return;
  platform::mouse_hide();
  ClearTextArea(x, y);
  static const char* const kHours[16] = {"5", "6", "7",  "8", "9", "1O", "11", "12",
                                         "1", "2", "3",  "4", "5", "6",  "7",  "8"};
  // Codes 140..146 are 5 to 11 in the morning and 147..155 are 12 to 8 in the afternoon and
  // evening. Code 148 takes entry 8 and becomes a 1 o'clock PM event. The zeros in these texts are
  // capital letters O.
  const std::string hour = std::string(kHours[code - 140]) + ":OO " +
                           (code <= 146 ? "A" : "P") + "M Event";
  BoxLine(x, LineB(y, 1),
          {{EnterOrEdit(shared_state.screen_code == kScreenCalendarEditDay), 5}, {"Calendar", 5}});
  // The string is kept in a local variable so that its characters outlive the call that draws
  // them.
  BoxLine(x, LineB(y, 2), {{hour.c_str(), 4}});
  BoxLine(x, LineB(y, 3), {{"Schedule ", 4}, {"in Box", 5}});
  platform::mouse_show();
}

// Like draw_slot_help, for the eight tickler lines. Its codes 160..167 overlap the calendar menu's
// 161..165, so they must come here and not to show_hover_help, which would draw a menu text for
// them.
void draw_line_help(int code, int x, int y) {
  if (code < 160 || code > 167) return;
  platform::mouse_hide();
  ClearTextArea(x, y);
  // Code 160 gives the digit '1' and 167 gives '8'; the single-character sum works because there
  // are no more than nine lines.
  const std::string line = std::string("Activity ") + static_cast<char>('0' + code - 159) +
                           " Schedule";
  BoxLine(x, LineB(y, 1),
          {{EnterOrEdit(shared_state.screen_code == kScreenTicklerEditDay), 5},
           {"Activity Tickler", 5}});
  BoxLine(x, LineB(y, 2), {{line.c_str(), 4}});
  BoxLine(x, LineB(y, 3), {{"in Box", 5}});
  platform::mouse_show();
}

// Builds the text from two parts, whose field it is and which kind of field, and writes it into
// the box already open at (x, y).
void draw_prospect_field_help(int code, int x, int y) {
  if (code < 401 || code > 417) return;
  platform::mouse_hide();
  ClearTextArea(x, y);
  std::string subject;
  // Codes 401..408 are products 1 to 8.
  if (code <= 408) {
    subject = "Product " + std::to_string(code - 400);
  } else if (code == 409) {
    subject = "Purchase";
  } else {
    // The people come in pairs of name and title: 410 and 411 are the first decision maker, 412
    // and 413 the first influencer, 414 and 415 the second decision maker, 416 and 417 the second
    // influencer. Code 416 thus reads "Influencer 2" and "Name in Box".
    const bool influencer = code == 412 || code == 413 || code == 416 || code == 417;
    subject = std::string(influencer ? "Influencer " : "Decision Maker ") + (code <= 413 ? "1" : "2");
  }
  const bool title = code == 411 || code == 413 || code == 415 || code == 417;
  // For 409 the subject "Purchase" runs on into "Timeframe"; the product codes fall through to
  // "Name".
  const char* what = code == 409 ? "Timeframe " : title ? "Title " : "Name ";
  BoxLine(
      x, LineB(y, 1),
      {{EnterOrEdit(shared_state.screen_code == kScreenProspectEdit), 5}, {subject.c_str(), 4}});
  BoxLine(x, LineB(y, 2), {{what, 4}, {"in Box", 5}});
  platform::mouse_show();
}

void draw_qualify_field_help(int code, int x, int y) {
  if (code < 421 || code > 432) return;
  platform::mouse_hide();
  ClearTextArea(x, y);
  // "Status" stands for 421..425 and for 429, the codes the two tests below leave alone. 426..428
  // and 430..432 both become names 1 to 3, so 431 reads "Name 2".
  std::string subject = "Status";
  if (code >= 426 && code <= 428) subject = "Name " + std::to_string(code - 425);
  if (code >= 430) subject = "Name " + std::to_string(code - 429);
  BoxLine(x, LineB(y, 1),
          {{EnterOrEdit(shared_state.screen_code == kScreenQualifyEdit), 5}, {subject.c_str(), 4}});
  BoxLine(x, LineB(y, 2), {{"in Box", 5}});
  platform::mouse_show();
}

// One text serves the status fields of three phases, so the code is not needed; the parameter
// stays, which keeps the same arguments as the other field drawers.
void draw_status_help(int, int x, int y) {
  platform::mouse_hide();
  ClearTextArea(x, y);
  const int screen = shared_state.screen_code;
  // Any screen other than these three edit forms is worded as entering.
  const bool edit =
      screen == kScreenVerifyEdit || screen == kScreenCommitEdit || screen == kScreenClosingEdit;
  BoxLine(x, LineB(y, 1), {{EnterOrEdit(edit), 4}, {"Status", 4}});
  BoxLine(x, LineB(y, 2), {{"in Box", 5}});
  platform::mouse_show();
}

// --- The day screens -----------------------------------------------------------------------

namespace {

// One keycon of a bottom bar: the columns x1..x2 it covers, both included, its help code on each
// kind of day screen, the left edge of its box, and the hover state that stands for its open box.
// The states must differ across both bars, because BarBoxOfState finds an entry by state alone.
struct BarBox {
  int x1, x2;
  int calendar_code, tickler_code;
  int box_x;
  int state;
};

// The keycons of the new-schedule bar (layout 54) and of the edit bar (55).
constexpr BarBox kNewScheduleBar[] = {
    {56, 100, 3300, 3310, 6, 8000},    {151, 195, 8, 8, 101, 8001},
    {246, 290, 3010, 3000, 196, 8002}, {341, 385, 3011, 3001, 291, 8003},
    {436, 480, 3012, 3002, 386, 8004}, {531, 575, 5, 5, 481, 8005}};
// A box normally starts 50 pixels left of its keycon, as 109 - 50 = 59. The first and last are
// moved inwards: 0 in place of -15, and 490 in place of 503.
constexpr BarBox kEditBar[] = {
    {35, 79, 3300, 3310, 0, 8010},     {109, 153, 7, 7, 59, 8011},
    {183, 227, 8, 8, 133, 8012},       {257, 301, 9, 9, 207, 8013},
    {331, 375, 3010, 3000, 281, 8014}, {405, 449, 3011, 3001, 355, 8015},
    {479, 523, 3012, 3002, 429, 8016}, {553, 597, 5, 5, 490, 8017}};

// Looks through both bars whatever layout is showing now, so a box can still be closed after the
// bar has changed. A state that belongs to no bar keycon gives nullptr.
const BarBox* BarBoxOfState(int state) {
  for (const BarBox& box : kNewScheduleBar) {
    if (box.state == state) return &box;
  }
  for (const BarBox& box : kEditBar) {
    if (box.state == state) return &box;
  }
  return nullptr;
}

void OpenBox(int code, int x, int y) { show_hover_help(code, x, y); }
// The coordinates only document which box is meant; the restore goes by the stored position.
void CloseBox(int x, int y) { show_hover_help(kHoverClose, x, y); }

}  // namespace

// The caller passes in the state returned last time, 0 meaning no box, and keeps the new one. A
// call opens or closes at most one box, so moving straight from one element to another takes two
// calls: the first closes and returns 0, the second opens.
int update_day_hover(int px, int py, int state) {
  const int screen = shared_state.screen_code;
  const bool tickler = screen == kScreenTicklerNewDay || screen == kScreenTicklerEditDay;
  const bool calendar = screen == kScreenCalendarNewDay || screen == kScreenCalendarEditDay;
  if (!tickler && !calendar) return state;

  // The event transfer keycon (the word button at 15, 45) and the date title.
  const bool on_transfer = Inside(px, py, 15, 45, 95, 73);
  // Opening is tried only from state 0, so a box that belongs to another element is not replaced
  // from here.
  if (state == 0 && on_transfer) {
    // The code serves as the state as well. The close below accepts either value, so it does not
    // depend on which program is running.
    const int code = shared_state.program_code == kProgramCalendar ? 2090 : 2080;
    OpenBox(code, 0, 81);
    return code;
  }
  if ((state == 2080 || state == 2090) && !on_transfer) {
    CloseBox(0, 81);
    return 0;
  }
  // The title is centred on column 320, so a width of 200 makes columns 220..420 sensitive; the
  // area follows the width of the date last written.
  const int half_title = shared_state.title_width / 2;
  const bool on_title = Inside(px, py, 320 - half_title, 83, 320 + half_title, 97);
  if (state == 0 && on_title) {
    OpenBox(4999, 245, 105);
    return 4999;
  }
  if (state == 4999 && !on_title) {
    CloseBox(245, 105);
    return 0;
  }

  // The rows: one box whose text follows the pointer from row to row.
  if (tickler) {
    // Eight rows of 22 pixels, 105 + 8 * 22 = 281.
    const bool on_lines = Inside(px, py, 145, 105, 555, 281);
    if (on_lines && (state == 0 || state == 180)) {
      // With a key waiting, nothing is drawn and the state stays as it is, so the caller can get
      // to the key first.
      if (platform::key_waiting()) return state;
      int i = 0;
      while (i < 7 && !(py >= 105 + 22 * i && py <= 127 + 22 * i)) ++i;
      // Neighbouring rows share their border pixel and the first match wins, so 127 still belongs
      // to the top row. The loop stops at 7 for the last row without testing it. At py = 150 i is
      // 2, the code 162 and the text "Activity 3 Schedule".
      const int code = 160 + i;
      if (state == 0) {
        // The box is opened empty and filled by draw_line_help, since these codes mean menu texts
        // to show_hover_help.
        OpenBox(kHoverEmptyBox, 245, 145);
        draw_line_help(code, 245, 145);
        shared_state.hover_row = static_cast<std::int16_t>(code);
        return 180;
      }
      // State 180 covers all eight rows; hover_row remembers which one the text is for, so the box
      // is rewritten only when the row changes and does not flicker under a resting pointer.
      if (code != shared_state.hover_row) {
        draw_line_help(code, 245, 145);
        shared_state.hover_row = static_cast<std::int16_t>(code);
      }
      return 180;
    }
    // Reached in state 180 only when the pointer is off the rows, because the branch above returns
    // in the other case.
    if (state == 180) {
      CloseBox(245, 145);
      return 0;
    }
  } else {
    // Two columns of eight slots; the area ends at 283, so the last row, which starts at 269, is
    // shorter than the others.
    const bool on_slots = Inside(px, py, 80, 115, 550, 283);
    if (on_slots && (state == 0 || state == 160)) {
      if (platform::key_waiting()) return state;
      int i = 0;
      while (i < 7 && !(py >= 115 + 22 * i && py <= 137 + 22 * i)) ++i;
      // Columns from 316 on belong to the right-hand half, eight slots later. At px = 400, py =
      // 120 the slot is 0 + 1 + 8 = 9 and the code 148, the 1 o'clock slot.
      const int slot = i + 1 + (px >= 316 ? 8 : 0);
      const int code = 139 + slot;
      if (state == 0) {
        OpenBox(kHoverEmptyBox, 245, 145);
        draw_slot_help(code, 245, 145);
        shared_state.hover_row = static_cast<std::int16_t>(code);
        return 160;
      }
      if (code != shared_state.hover_row) {
        draw_slot_help(code, 245, 145);
        shared_state.hover_row = static_cast<std::int16_t>(code);
      }
      return 160;
    }
    // As for the tickler rows, this is reached only once the pointer has left the slots.
    if (state == 160) {
      CloseBox(245, 145);
      return 0;
    }
  }

  // The keycons of the bottom bar, while it shows them.
  const bool in_bar_row = py >= 293 && py <= 324;
  // A keycon_display of 9 means the bar is switched off, and then there is nothing here to
  // explain.
  if (state == 0 && shared_state.keycon_display != 9 && in_bar_row) {
    const int layout = shared_state.keycon_bar_layout;
    // For any other layout both pointers are null, so the loop below does not run and the state
    // comes back unchanged.
    const BarBox* begin = layout == 54 ? std::begin(kNewScheduleBar)
                          : layout == 55 ? std::begin(kEditBar)
                                         : nullptr;
    const BarBox* end = layout == 54 ? std::end(kNewScheduleBar)
                        : layout == 55 ? std::end(kEditBar)
                                       : nullptr;
    for (const BarBox* box = begin; box != end; ++box) {
      if (platform::key_waiting()) return state;
      if (px >= box->x1 && px <= box->x2) {
        // Both day screens share one table; the previous, next, transfer and exit keycons have
        // different texts on each, while the rest carry the same code twice.
        OpenBox(tickler ? box->tickler_code : box->calendar_code, box->box_x, 240);
        return box->state;
      }
    }
    return state;
  }
  // Closing needs neither the display switch nor the layout, since the state alone leads to the
  // keycon's columns and to the place of its box.
  if (const BarBox* box = BarBoxOfState(state); box != nullptr) {
    if (platform::key_waiting()) return state;
    if (!in_bar_row || px < box->x1 || px > box->x2) {
      CloseBox(box->box_x, 240);
      return 0;
    }
  }
  return state;
}

// --- The top-right switches ----------------------------------------------------------------

int update_top_icon_hover(int px, int py, int state) {
  // The place at 525, 45 holds the display switch while the display is on and a help keycon while
  // it is off, so position alone does not decide which text applies.
  const bool display_off = shared_state.keycon_display == 9;
  const bool on_mouse_help = Inside(px, py, 575, 45, 615, 73);
  const bool on_switch = Inside(px, py, 525, 45, 565, 73);
  const bool on_bottom_switch = Inside(px, py, 575, 305, 615, 333);
  // The state is the help code itself, 46 to 49, and 0 means that no box is open.
  if (state == 0) {
    if (on_mouse_help) {
      OpenBox(46, 490, 81);
      return 46;
    }
    if (on_switch && !display_off) {
      OpenBox(47, 460, 81);
      return 47;
    }
    if (on_bottom_switch && display_off) {
      OpenBox(48, 490, 245);
      return 48;
    }
    if (on_switch && display_off) {
      OpenBox(49, 460, 81);
      return 49;
    }
    return 0;
  }
  // A waiting key holds back only the closing; opening from state 0 has already been dealt with
  // above.
  if (platform::key_waiting()) return state;
  // A box closes when the pointer has left its element, or when the top switch no longer is
  // the element it was opened for (the display was switched meanwhile).
  switch (state) {
    case 46:
      if (!on_mouse_help) CloseBox(490, 81);
      return on_mouse_help ? state : 0;
    case 47:
      if (on_switch && !display_off) return state;
      CloseBox(460, 81);
      return 0;
    case 48:
      if (on_bottom_switch) return state;
      CloseBox(490, 245);
      return 0;
    case 49:
      if (on_switch && display_off) return state;
      CloseBox(460, 81);
      return 0;
    // States of other elements pass through untouched, as update_day_hover does with the states 46
    // to 49, so one state variable can go through both handlers.
    default:
      return state;
  }
}

// In this function state is 10 while mouse help is on; the new value is returned and the caller
// has to keep it. Clicks on the display switches leave it alone.
int click_top_switches(int px, int py, int state) {
  if (Inside(px, py, 575, 45, 615, 73)) {
    if (state == 10) {
      DrawMouseHelpKeycon(kKeyconNormal, 575, 45);
      shared_state.hover_help_on = 0;
      // Switching mouse help off also removes its own box; if none is open, the close draws
      // nothing.
      CloseBox(490, 81);
      platform::pause_ticks(9);
      state = 0;
    } else {
      DrawMouseHelpKeycon(kKeyconHighlighted, 575, 45);
      shared_state.hover_help_on = 1;
      platform::pause_ticks(9);
      state = 10;
    }
  } else if (shared_state.keycon_display == 9 && Inside(px, py, 575, 305, 615, 333)) {
    // Wipes the bottom area, including the switch at 575, 305 that was just clicked, before the
    // prompt and the bar are drawn there. The switch then appears in its place at the top right.
    FilledBox(15, 11, 290, 629, 339);
    DrawKeyKeycon(5, 525, 45);
    ShowSelectionPrompt(1, 100, 255);
    shared_state.skip_letter_keys = 20;
    // The flag is set before the parameters are saved further down, so that the new choice is the
    // one kept.
    shared_state.keycon_display = 0;
    DrawKeyconBar(5);
    // The user's choice is kept whichever way the display was switched.
    save_parameters(0, 0, 0, 0);
  } else if (shared_state.keycon_display != 9 && Inside(px, py, 525, 45, 565, 73)) {
    // The reverse of the branch above: the switch moves from the top right to 575, 305 and a help
    // keycon takes its old place, which is what states 48 and 49 of update_top_icon_hover rely on.
    DrawKeyKeycon(10, 525, 45);
    FilledBox(15, 11, 290, 629, 339);
    // Has to follow the wipe, because 575, 305 lies inside the cleared rectangle.
    DrawKeyKeycon(10, 575, 305);
    ShowSelectionPrompt(1, 100, 255);
    DrawHelpKeycon(kKeyconNormal, 525, 45);
    shared_state.keycon_display = 9;
    save_parameters(0, 0, 0, 0);
    platform::pause_ticks(9);
  }
  // This short wait applies to every call, even when the click hit none of the switches.
  platform::pause_ticks(4);
  return state;
}
