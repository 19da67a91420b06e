// The numbered help screens: the record of shared_state.help_topic read from KAVHELP.KDB, its
// one or two text pages drawn in a framed window over the caller's screen with pictures of
// the keys they explain, the key test, and the way on to the "Icon Help" page. The caller's
// screen is given back exactly when the help ends, and the caller's flow is left alone.
#include "help/help_screens.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "engine/record_file.h"
#include "frame/shared_state.h"
#include "help/help_text.h"
#include "help/help_viewer.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/keycons.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

// Keys as the test knows them: an ASCII code, or kExtended + the scan code.
constexpr int kExtended = 1000;
constexpr int kEsc = 27;

// What a picture on a page stands for, and where it is.
struct Testable {
  char type;        // '2', '3', '4' or '5'
  int key;          // the key that tests it (0: only a click does)
  const char* label;  // the cap's label (letters and digits point into labels below)
  int x1, y1, x2, y2;  // the picture
  int line;         // index of its text line
  int line_y;       // top of its text line's rows
  std::string message;  // shown after the test, or empty
};

struct Layout {
  int x = 60;       // where the line's text starts
  int desc_x = 60;  // where its description starts
  int width = 0;    // its text's width
};

struct Page {
  HelpText text;
  int number = 1;       // 1 or 2
  int first = 0;        // lines [first, last)
  int last = 0;
  int top = 0;
  int bottom = 0;
  std::vector<Testable> testables;
  std::vector<int> scroll_thumb;  // per scroll-bar testable, the thumb's offset in its track
  std::string message;  // the last test's message, shown in the prompt box
  std::uint32_t message_until = 0;  // the tick at which the prompt comes back in its place
};

// How long a key test's message stays in the prompt box before the prompt is back: about two
// seconds, time enough to read it.
constexpr std::uint32_t kTestMessageTicks = 36;

// The indent set by "Z" lines; 0 when the help opens.
int current_indent = 0;

HelpExtent extent;

// --- Reading the record --------------------------------------------------------------------

// The page shown for a topic that has no record (or a record that is not the topic's).
void NoHelpText(HelpText& text) {
  text = HelpText{};
  std::memcpy(text.lines[0].code, "1   ", 4);
  std::strcpy(text.lines[0].text, "No Help For This Screen");
  std::memcpy(text.lines[1].code, "0   ", 4);
  std::strcpy(text.lines[1].text, "There is no help text for this screen in the help database.");
  std::memcpy(text.lines[2].code, "9   ", 4);
  text.end_line = 2;
}

// --- Drawing pieces ------------------------------------------------------------------------

void SetLineStyle(int color) {
  platform::set_text_font(shared_state.font_hlv13);
  platform::set_text_colors(color, 15);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  platform::set_text_face(32);
  platform::set_text_space(0);
  platform::set_text_gap(2);
}

// A text as label and description: up to and including its first "-" in colour 4, the rest
// in colour 5 (all in `only` when it is not 0). The description starts at desc_x when that
// is given. Returns the layout of what was drawn.
Layout DrawTwoColours(int x, int y, const char* text, int desc_x = -1, int only = 0) {
  Layout layout{x, x, 0};
  const char* dash = std::strchr(text, '-');
  SetLineStyle(only != 0 ? only : 5);
  if (dash == nullptr) {
    platform::draw_text(x, y, text);
    layout.width = platform::text_width(text);
    return layout;
  }
  const std::string label(text, dash + 1);
  SetLineStyle(only != 0 ? only : 4);
  platform::draw_text(x, y, label.c_str());
  const int after_label = x + platform::text_width(label.c_str()) + 2;
  layout.desc_x = desc_x >= 0 ? desc_x : after_label;
  SetLineStyle(only != 0 ? only : 5);
  platform::draw_text(layout.desc_x, y, dash + 1);
  layout.width = layout.desc_x + platform::text_width(dash + 1) - x;
  return layout;
}

// The key-cap face of the keycons with a short label centred on its top face.
void DrawCap(const char* label, bool dark, int x, int y) {
  DrawKeyCapFace(dark, x + 4, y);
  const int length = static_cast<int>(std::strlen(label));
  SetKeyLabelStyle(dark ? 15 : 5, length >= 3 ? 5 : 6);
  const int width = platform::text_width(label);
  platform::draw_text(x + 4 + (18 - width) / 2, y + 4, label);
}

// A wide key (Enter, Tab...) of the same look: top face w wide over a wider base.
void DrawWideCap(const char* label, bool dark, int x, int y, int w) {
  SolidDrawing();
  const int face = dark ? 5 : 15;
  FilledBox(face, x + 3, y, x + 3 + w, y + 14);
  FilledBox(face, x, y + 3, x + 6 + w, y + 18);
  platform::set_color(7);
  for (int i = 0; i <= 2; ++i) {
    platform::move_to(x + 4 - i, y + 14 + i);
    platform::line_to(x + 2 + w + i, y + 14 + i);
  }
  platform::move_to(x + 3, y);
  platform::line_to(x + 3 + w, y);
  SetKeyLabelStyle(dark ? 15 : 5, 5);
  platform::draw_text(x + 3 + (w + 1 - platform::text_width(label)) / 2, y + 4, label);
}

// The small key of a selection row.
void DrawSmallCap(const char* label, bool dark, int x, int y) {
  SolidDrawing();
  const int face = dark ? 5 : 15;
  FilledBox(face, x + 1, y, x + 12, y + 11);
  FilledBox(face, x, y + 2, x + 13, y + 14);
  platform::set_color(7);
  platform::move_to(x + 1, y + 13);
  platform::line_to(x + 12, y + 13);
  platform::move_to(x + 1, y);
  platform::line_to(x + 12, y);
  SetKeyLabelStyle(dark ? 15 : 5, 6);
  platform::draw_text(x + 4, y + 3, label);
}

// The scroll bar of a list in small: arrows, track and the button at offset `thumb`.
void DrawSmallScrollBar(int x, int y, int thumb) {
  SolidDrawing();
  FilledBox(7, x, y, x + 21, y + 56);
  OutlineBox(5, x, y, x + 21, y + 10);
  OutlineBox(5, x, y + 10, x + 21, y + 46);
  OutlineBox(5, x, y + 46, x + 21, y + 56);
  const platform::Point up[3] = {{x + 5, y + 8}, {x + 10, y + 2}, {x + 16, y + 8}};
  const platform::Point down[3] = {{x + 5, y + 48}, {x + 10, y + 54}, {x + 16, y + 48}};
  platform::set_color(15);
  platform::polygon(platform::Shape::kFilled, up, 3);
  platform::polygon(platform::Shape::kFilled, down, 3);
  FilledBox(15, x + 1, y + 11 + thumb, x + 20, y + 21 + thumb);
  OutlineBox(12, x + 1, y + 11 + thumb, x + 20, y + 21 + thumb);
}

constexpr int kScrollTrack = 24;  // the button's offsets run 0 .. kScrollTrack

const char* const kScrollListNames[8] = {
    "Customer Name List", "Date List",    "Order List",  "Sales Call Report List",
    "Expense Report List", "Name List",   "Product List", "Product Category List"};

// The names that a selection-key test reports, by the line's third code character.
const char* SelectionItemName(char which) {
  switch (which) {
    case '1': return "Customer Name ";
    case '2': return "Date ";
    case '3': return "Year ";
    case '4': return "Month ";
    // The digit row names the planner's phases on the phase menu, the programs on the
    // organizer's main menu (screen code 1), days elsewhere.
    case '5':
      return shared_state.screen_code == kScreenPhaseMenu       ? "Phase "
             : shared_state.screen_code == kScreenOrganizerMenu ? "Program "
                                                                : "Day ";
    case '6': return "Name ";
    default: return "Entry ";
  }
}

const char* const kLetterLabels[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
const char* const kSmallLetters[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
const char* const kDigits[6] = {"1", "2", "3", "4", "5", "6"};

// The cap and key of a function-key line by its third code character.
void FunctionKeyOf(char which, const char*& label, int& key) {
  static const struct {
    char which;
    const char* label;
    int key;
  } kKeys[] = {{'1', "F1O", kExtended + 68}, {'2', "F1", kExtended + 59},
               {'3', "F2", kExtended + 60},  {'4', "F3", kExtended + 61},
               {'5', "F4", kExtended + 62},  {'6', "ESC", 0},
               {'7', "F6", kExtended + 64},  {'8', "F7", kExtended + 65},
               {'9', "F8", kExtended + 66},  {'j', "F1O", kExtended + 68},
               {'x', "F9", kExtended + 67}};
  for (const auto& k : kKeys) {
    if (k.which == which) {
      label = k.label;
      key = k.key;
      return;
    }
  }
  const char upper = static_cast<char>(which >= 'a' ? which - 'a' + 'A' : which);
  label = kLetterLabels[(upper - 'A') % 26];
  key = upper - 'A' + 'a';
}

// Draws the picture of a testable in its normal or dark look, moved by (dx, dy).
void DrawTestablePicture(const Testable& t, bool dark, int dx, int dy, const Page& page,
                         int index) {
  const int x = t.x1 + dx;
  const int y = t.y1 + dy;
  switch (t.type) {
    case '2':
      DrawCap(t.label, dark, x, y);
      break;
    case '3':
      if (std::strcmp(t.label, "Shift-Tab") == 0) {
        DrawWideCap("Shift", dark, x, y, 26);
        DrawWideCap("Tab", dark, x + 35, y, 16);
      } else {
        DrawWideCap(t.label, dark, x, y, t.x2 - t.x1 - 6);
      }
      break;
    case '4':
      DrawSmallCap(t.label, dark, x, y);
      break;
    case '5':
      DrawSmallScrollBar(x, y, page.scroll_thumb[index]);
      break;
  }
}

// --- The window and the prompt -------------------------------------------------------------

}  // namespace

void DrawHelpWindowFrame(int top, int bottom, const char* title) {
  SolidDrawing();
  FilledBox(5, 50, top - 2, 590, bottom);
  FilledBox(13, 52, top, 588, bottom - 2);
  FilledBox(5, 55, top + 1, 585, top + 10);
  OutlineBox(5, 55, top + 12, 585, bottom - 5);
  FilledBox(15, 56, top + 13, 584, bottom - 6);
  FilledBox(15, 275, top, 365, top + 11);
  OutlineBox(4, 275, top, 365, top + 11);
  SetWindowTitleStyle(5);
  platform::draw_text(320, top + 2, title);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
}

namespace {

bool ShowsTestPrompt(const Page& page) {
  if (shared_state.screen_code == kScreenDialer) return true;
  for (const Testable& t : page.testables) {
    if (t.type != '5') return true;
  }
  return false;
}

void DrawPrompt(const Page& page) {
  const int bottom = page.bottom;
  SolidDrawing();
  FilledBox(5, 55, bottom - 29, 585, bottom - 2);
  platform::set_color(13);
  platform::move_to(55, bottom - 28);
  platform::line_to(585, bottom - 28);
  OutlineBox(5, 55, bottom - 27, 585, bottom - 2);
  OutlineBox(11, 56, bottom - 26, 584, bottom - 3);
  SetBarLabelStyle(15, 48);
  const bool next_is_icons = page.number == 2 || HelpPageCount(page.text) == 1;
  if (!page.message.empty()) {
    DrawCentredPieces(320, bottom - 23, {{page.message.c_str(), 14}});
  } else if (ShowsTestPrompt(page)) {
    DrawCentredPieces(320, bottom - 23,
                      {{"Type Displayed Keys or Click Left Mouse Button on Keycon To Test -", 13},
                       {"- Type Esc To Exit", 12}});
  } else {
    DrawCentredPieces(320, bottom - 23, {{"Type Esc to Exit", 12}});
  }
  SetBarLabelStyle(15, 48);
  DrawCentredPieces(320, bottom - 13,
                    {{"Type Any Other Key or Click Right Mouse Button for ", 15},
                     {next_is_icons ? "Icon" : "More Keycon", 15},
                     {" Help", 15}});
}

// --- Drawing a page ------------------------------------------------------------------------

// Where a plain line's text starts.
int PlainLineX(const HelpLine& line, const Layout& before) {
  const char second = line.code[1];
  const char third = line.code[2];
  if (second == 'q' && third == '8') return before.desc_x;
  if (second == 'q' && third == '7') return 106;
  if (third == '8' || third == '9') return 106 + current_indent;
  if (third == '7') return 60 + current_indent + (second == 'x' ? 46 : 0);
  return 60;
}

// The vertical place of a picture h high in a line whose rows take `advance` pixels.
int PictureTop(int y, int advance, int h) { return y + std::max(0, (advance - h) / 2); }

// Draws line i at y; `only` draws all its text in one colour (the test's look). Adds the
// line's testables to the page when `collect` is set. Returns the line's layout.
Layout DrawLine(Page& page, int i, int y, const Layout& before, int only, bool collect) {
  const HelpLine& line = page.text.lines[i];
  const int advance = HelpLineAdvance(line);
  Layout layout;
  switch (line.code[0]) {
    case '0': {
      if (line.code[1] == 'u' && (line.code[2] == '8' || line.code[2] == '9')) {
        // On the row of the line before, after its text.
        layout = DrawTwoColours(before.x + before.width - 15, y - 13, line.text, -1, only);
        return before;
      }
      layout = DrawTwoColours(PlainLineX(line, before), y, line.text, -1, only);
      break;
    }
    case '1': {
      layout = DrawTwoColours(60, y, line.text, -1, only);
      SetLineStyle(5);
      const int under = y + platform::char_height() - 1;
      platform::set_color(5);
      platform::move_to(60, under);
      platform::line_to(60 + layout.width - 1, under);
      break;
    }
    case '2': {
      const char* label = nullptr;
      int key = 0;
      FunctionKeyOf(line.code[2], label, key);
      const int top = PictureTop(y, advance, 19);
      if (collect) page.testables.push_back({'2', key, label, 60, top, 85, top + 18, i, y, ""});
      if (collect) DrawCap(label, false, 60, top);
      layout = DrawTwoColours(106, top + 3, line.text, -1, only);
      break;
    }
    case '3': {
      const int top = PictureTop(y, advance, 19);
      const char which = line.code[2];
      const char* label = which == '2' ? "Back" : which == '3' ? "Tab" : which == '4' ? "Shift-Tab"
                                                                                      : "Enter";
      const int key = which == '2' ? 8 : which == '3' ? 9 : which == '4' ? kExtended + 15 : 13;
      const int width = which == '4' ? 57 : which == '2' || which == '3' ? 30 : 36;
      std::string message;
      if (which == '2') message = "Rub out the character left of the cursor";
      if (which == '4') message = "Move back to previous input line";
      if (which == '1' || which == '3') message = "Move to next input line";
      if (which == '6') message = "Ends day selection for single digit dates";
      if (which == '7') message = line.text;
      if (collect) {
        page.testables.push_back({'3', key, label, 60, top, 60 + width, top + 18, i, y, message});
        DrawTestablePicture(page.testables.back(), false, 0, 0, page, 0);
      }
      layout = DrawTwoColours(std::max(106, 60 + width + 10), top + 3, line.text, -1, only);
      break;
    }
    case '4': {
      const bool digits = line.code[2] == '5';
      const int count = digits ? 6 : 8;
      const int top = PictureTop(y, advance, 15);
      for (int k = 0; k < count && collect; ++k) {
        const char* label = digits ? kDigits[k] : kSmallLetters[k];
        const std::string message = std::string(SelectionItemName(line.code[2])) +
                                    "at position '" + label + "' selected";
        page.testables.push_back(
            {'4', label[0], label, 60 + 16 * k, top, 73 + 16 * k, top + 14, i, y, message});
        DrawSmallCap(label, false, 60 + 16 * k, top);
      }
      layout = DrawTwoColours(60 + 16 * count + 10, top + 1, line.text, -1, only);
      break;
    }
    case '5': {
      const int top = y + 6;
      if (collect) {
        page.testables.push_back({'5', 0, "", 60, top, 81, top + 56, i, y, ""});
        page.scroll_thumb.resize(page.testables.size(), 0);
        DrawSmallScrollBar(60, top, 0);
      }
      const int reference = top + 28;
      SetLineStyle(only != 0 ? only : 5);
      platform::draw_text(105, reference - 9,
                          "Point and click left mouse button on scroll bar arrows or click");
      platform::draw_text(105, reference + 4, "and drag scroll bar button to move");
      const char* name = kScrollListNames[line.code[2] - '1'];
      SetLineStyle(only != 0 ? only : 4);
      platform::draw_text(105, reference + 17, name);
      const int name_width = platform::text_width(name);
      SetLineStyle(only != 0 ? only : 5);
      platform::draw_text(105 + name_width + 6, reference + 17, "Up and Down");
      const int widest = std::max(
          platform::text_width("Point and click left mouse button on scroll bar arrows or click"),
          name_width + 6 + platform::text_width("Up and Down"));
      layout = {105, 105, widest};
      break;
    }
    case 'Z': {
      const int n = (line.code[1] - '0') * 10 + (line.code[2] - '0');
      SetLineStyle(5);
      current_indent = n * platform::char_width('E');
      layout = DrawTwoColours(before.x, y, line.text, before.x + current_indent, only);
      break;
    }
    case 'z':
      layout = DrawTwoColours(before.x, y, line.text,
                              current_indent > 0 ? before.x + current_indent : -1, only);
      break;
    default:
      return before;
  }
  return layout;
}

void DrawPage(Page& page) {
  const PageMeasure measure = MeasureHelpPage(page.text, page.first, page.last);
  const int height = std::min(measure.height, kHelpMaxPageHeight);
  page.top = 175 - height / 2;
  page.bottom = 175 + height / 2;
  page.testables.clear();
  page.scroll_thumb.clear();
  page.message.clear();
  platform::mouse_hide();
  const std::string title = "Help Screen " + std::to_string(page.number);
  DrawHelpWindowFrame(page.top, page.bottom, title.c_str());
  // Nothing of a text, however long, is drawn outside the page.
  const int page_end = page.bottom - 30;
  platform::set_text_clip(56, page.top + 13, 584, page_end);
  Layout before;
  int y = page.top + 15;
  for (int i = page.first; i < page.last; ++i) {
    const int advance = HelpLineAdvance(page.text.lines[i]);
    if (y + advance > page_end + 1) {
      extent.lines_left_out += page.last - i;
      break;
    }
    before = DrawLine(page, i, y, before, 0, true);
    extent.right = std::max(extent.right, before.x + before.width - 1);
    y += advance;
  }
  platform::clear_text_clip();
  DrawPrompt(page);
  platform::mouse_set_range(50, page.top, 590, page.bottom);
  platform::mouse_set_position(550, page.top + 20);
  platform::mouse_show();
}

// Redraws the text of a testable's line, in one colour or in its two.
void RedrawLineText(Page& page, const Testable& t, int only) {
  const HelpLine& line = page.text.lines[t.line];
  const int advance = HelpLineAdvance(line);
  const int text_x = t.type == '4' ? 60 + 16 * (line.code[2] == '5' ? 6 : 8) + 10
                     : t.type == '3' ? std::max(106, t.x2 + 10)
                                     : t.type == '5' ? 105 : 106;
  // The text stands within its picture's rows; above them a letter of the line before may
  // reach down.
  FilledBox(15, text_x, t.y1, 584, t.type == '5' ? t.line_y + advance - 1 : t.y2);
  platform::set_text_clip(56, page.top + 13, 584, page.bottom - 30);
  Layout before;
  DrawLine(page, t.line, t.line_y, before, only, false);
  platform::clear_text_clip();
}

// The pictures of one line, all in their normal look except `pressed` (dark, moved).
void DrawLinePictures(const Page& page, int line, int pressed) {
  int x1 = 584, y1 = 349, x2 = 0, y2 = 0;
  for (const Testable& t : page.testables) {
    if (t.line != line) continue;
    x1 = std::min(x1, t.x1 - 2);
    y1 = std::min(y1, t.y1);
    x2 = std::max(x2, t.x2);
    y2 = std::max(y2, t.y2 + 2);
  }
  FilledBox(15, x1, y1, x2, y2);
  for (int k = 0; k < static_cast<int>(page.testables.size()); ++k) {
    const Testable& t = page.testables[k];
    if (t.line != line) continue;
    if (k == pressed) {
      DrawTestablePicture(t, true, -2, 2, page, k);
    } else {
      DrawTestablePicture(t, false, 0, 0, page, k);
    }
  }
}

// The key test: the key shown pressed and its line lit, then both back, and its message.
void TestKey(Page& page, int index) {
  const Testable t = page.testables[index];
  platform::mouse_hide();
  DrawLinePictures(page, t.line, index);
  RedrawLineText(page, t, 4);
  platform::pause_ticks(15);
  DrawLinePictures(page, t.line, -1);
  RedrawLineText(page, t, 0);
  page.message = t.message;
  page.message_until = platform::bios_ticks() + kTestMessageTicks;
  DrawPrompt(page);
  platform::mouse_show();
}

// A test's message has been read: the prompt, which tells how to go on, is back.
void PutPromptBack(Page& page) {
  if (page.message.empty() || platform::bios_ticks() < page.message_until) return;
  page.message.clear();
  platform::mouse_hide();
  DrawPrompt(page);
  platform::mouse_show();
}

// A click on a small scroll bar moves its button as the list's bar would.
void ClickScrollBar(Page& page, int index, int py) {
  const Testable& t = page.testables[index];
  int& thumb = page.scroll_thumb[index];
  if (py <= t.y1 + 10) {
    thumb = std::max(0, thumb - 8);
  } else if (py >= t.y1 + 46) {
    thumb = std::min(kScrollTrack, thumb + 8);
  } else {
    thumb = std::clamp(py - (t.y1 + 16), 0, kScrollTrack);
  }
  platform::mouse_hide();
  DrawSmallScrollBar(t.x1, t.y1, thumb);
  RedrawLineText(page, t, 0);
  platform::mouse_show();
}

int TestableForKey(const Page& page, int key) {
  for (int k = 0; k < static_cast<int>(page.testables.size()); ++k) {
    const Testable& t = page.testables[k];
    if (t.key == 0) continue;
    if (t.key == key) return k;
    if (t.key >= 'a' && t.key <= 'z' && key == t.key - 'a' + 'A') return k;
  }
  return -1;
}

int TestableAt(const Page& page, int px, int py) {
  for (int k = 0; k < static_cast<int>(page.testables.size()); ++k) {
    const Testable& t = page.testables[k];
    if (Inside(px, py, t.x1, t.y1, t.x2, t.y2)) return k;
  }
  return -1;
}

enum class PageEnd { kLeave, kNext };

// Waits on a page until the user leaves the help or goes on.
PageEnd RunPage(Page& page) {
  while (true) {
    PutPromptBack(page);
    if (platform::key_waiting()) {
      int key = platform::read_key();
      if (key == 0) key = kExtended + platform::read_key();
      if (key == kEsc || platform::window_close_requested()) return PageEnd::kLeave;
      const int k = TestableForKey(page, key);
      if (k < 0) return PageEnd::kNext;
      TestKey(page, k);
      continue;
    }
    const platform::ButtonEvents left = platform::mouse_presses(0);
    if (left.count > 0) {
      const int k = TestableAt(page, left.x, left.y);
      if (k >= 0 && page.testables[k].type == '5') {
        ClickScrollBar(page, k, left.y);
      } else if (k >= 0) {
        TestKey(page, k);
      }
      continue;
    }
    if (platform::mouse_presses(1).count > 0) return PageEnd::kNext;
  }
}

// The caller's screen, kept in the help's own memory while it is open.
struct SavedScreen {
  platform::ScreenImage image;
};

void GiveScreenBack(const SavedScreen& saved) {
  platform::mouse_hide();
  platform::show_screen(saved.image);
}

void LeaveHelp(const SavedScreen& saved) {
  GiveScreenBack(saved);
  platform::mouse_set_range(10, 40, 630, 340);
  platform::mouse_set_position(620, 300);
  platform::mouse_show();
}

}  // namespace

HelpExtent last_help_extent() { return extent; }

HelpLoad load_help_record() {
  char* record = shared_state.help_record;
  std::memcpy(record, shared_state.help_topic, 3);
  record[3] = '\0';
  Database* database = Database::open("KAVHELP.KDB", "r", kavhelp_field_count, kavhelp_fields);
  if (database == nullptr) {
    show_database_missing(10);
    platform::mouse_set_range(10, 40, 630, 340);
    platform::mouse_set_position(620, 300);
    return HelpLoad::kNoDatabase;
  }
  if (lock_with_retry(database, 3) != 0) {
    show_database_error(61);
    Database::close(database);
    return HelpLoad::kFailed;
  }
  // A file of longer records is read through a buffer of its own record size.
  std::vector<char> stored(std::max<std::size_t>(RecordFile::record_size(database->records),
                                                 kHelpRecordSize),
                           '\0');
  HelpLoad result = HelpLoad::kNoRecord;
  char key[4] = {record[0], record[1], record[2], '\0'};
  if (Database::key_search(database, 0, key) == 1 &&
      Database::get_record(database, stored.data()) == 0) {
    std::memcpy(record, stored.data(), kHelpRecordSize);
    result = HelpLoad::kFound;
  }
  if (Database::close(database) != 0) {
    show_database_error(63);
    return HelpLoad::kFailed;
  }
  return result;
}

void show_help() {
  SetUpPointingHand(620, 300);
  const std::int16_t screen_code = shared_state.screen_code;
  SavedScreen saved;
  platform::mouse_hide();
  platform::capture_screen(saved.image);

  const HelpLoad load = load_help_record();
  if (load == HelpLoad::kNoDatabase || load == HelpLoad::kFailed) {
    LeaveHelp(saved);
    return;
  }
  Page page;
  if (load != HelpLoad::kFound ||
      !ReadHelpRecord(shared_state.help_record, shared_state.help_topic, page.text)) {
    NoHelpText(page.text);
  }
  current_indent = 0;
  extent = HelpExtent{};
  const int pages = HelpPageCount(page.text);
  for (int number = 1; number <= pages; ++number) {
    if (number > 1) GiveScreenBack(saved);
    page.number = number;
    HelpPageLines(page.text, number, page.first, page.last);
    DrawPage(page);
    if (RunPage(page) == PageEnd::kLeave) {
      LeaveHelp(saved);
      return;
    }
  }
  GiveScreenBack(saved);
  show_icon_help(screen_code);
  LeaveHelp(saved);
}
