// The Select Date Menu: the year boxes on twenty pages of five years (1994 ... 2093) with the
// page strip below them, the twelve month boxes and the month grid with the stored days
// marked. The user goes through the year, the month and the day in turn, by letters and
// digits or by clicks; Esc leaves at any point. The grid's first weekday is computed from the
// date, so a month always shows its real calendar.
#include "ui/date_select.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/hover_tracker.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_hooks.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

// The three areas of the menu, each marked by four nested outlines while it awaits input.
using Area = HoverArea;
constexpr Area kYearArea = {35, 100, 335, 150};
// Between the year area and the month area: the page strip, "PgUp) Back" for the five years
// before, the year being typed, and "PgDn) More" for the five after.
constexpr Area kPageStrip = {35, 152, 335, 173};
constexpr int kStripY = 155;
constexpr int kBackBoxX = 45, kMoreBoxX = 235, kTypedX = 140;
constexpr Area kMonthArea = {35, 175, 335, 275};
constexpr Area kDayArea = {380, 100, 607, 270};

// The bar keycons of the menu (layout 8) and where their clicks lie.
constexpr int kExitLeft = 219, kExitRight = 263;
constexpr int kHelpLeft = 364, kHelpRight = 408;
constexpr int kBarTop = 300, kBarBottom = 331;

void MarkArea(const Area& area, int color) {
  SolidDrawing();
  for (int inset = 0; inset < 4; ++inset) {
    OutlineBox(color, area.x1 + inset, area.y1 + inset, area.x2 - inset, area.y2 - inset);
  }
}

// Year box i (0..5) and month box i (0..11): 90 x 15 at these corners.
int BoxX(int i) { return 45 + 95 * (i % 3); }
int YearBoxY(int i) { return i < 3 ? 105 : 130; }
int MonthBoxY(int i) { return 180 + 25 * (i / 3); }

// One key box: "A) 1994" or "PgUp) Back" in its normal or chosen colours.
void DrawKeyBox(int x, int y, const std::string& key, const char* text, bool chosen) {
  SolidDrawing();
  FilledBox(chosen ? 10 : 5, x, y, x + 90, y + 15);
  OutlineBox(chosen ? 1 : 13, x + 1, y + 1, x + 89, y + 14);
  SetBodyStyle(chosen ? 1 : 11, 1);
  const std::string key_text = key + ") ";
  platform::draw_text(x + 3, y + 1, key_text.c_str());
  platform::set_text_colors(chosen ? 1 : 13, 15);
  platform::draw_text(x + 3 + platform::text_width(key_text.c_str()), y + 1, text);
}

void DrawLetterBox(int x, int y, char letter, const char* text, bool chosen) {
  DrawKeyBox(x, y, std::string(1, letter), text, chosen);
}

// The years come five to a page: boxes A..E hold the page's years, F turns to the next page.
constexpr int kYearsPerPage = 5;
constexpr int kYearPages = kYearCount / kYearsPerPage;
static_assert(kYearPages * kYearsPerPage == kYearCount);

const char* YearBoxText(int page, int i) {
  if (i == 5) return "More";
  return YearText(kYearsPerPage * page + i + 1);
}

// The page that holds a year index; the first page for an index outside the years held.
int PageOfYear(int year_index) {
  return year_index >= 1 && year_index <= kYearCount ? (year_index - 1) / kYearsPerPage : 0;
}

// The page `step` pages on from `page`: past the last page comes the first, before the first
// the last.
int TurnedPage(int page, int step) { return ((page + step) % kYearPages + kYearPages) % kYearPages; }

// The typed year's place in the page strip: "Year ____" while nothing is typed, then the
// digits as they come ("Year 20__").
void DrawTypedYear(const std::string& digits) {
  SolidDrawing();
  FilledBox(15, kTypedX, kStripY, kTypedX + 90, kStripY + 15);
  SetBodyStyle(5, 1, platform::kAlignCentre);
  const std::string text = "Year " + digits + std::string(4 - digits.size(), '_');
  platform::draw_text(kTypedX + 45, kStripY + 1, text.c_str());
}

void DrawPageStrip() {
  DrawKeyBox(kBackBoxX, kStripY, "PgUp", "Back", false);
  DrawTypedYear("");
  DrawKeyBox(kMoreBoxX, kStripY, "PgDn", "More", false);
}

void DrawYearBoxes(int page, int chosen) {
  for (int i = 0; i < 6; ++i) {
    DrawLetterBox(BoxX(i), YearBoxY(i), static_cast<char>('A' + i), YearBoxText(page, i),
                  i == chosen);
  }
}

void DrawMonthBox(int i, bool chosen) {
  DrawLetterBox(BoxX(i), MonthBoxY(i), static_cast<char>('A' + i), kMonthNames[i], chosen);
}

// The cell of grid column p and row m.
int CellX(int p) { return 390 + 30 * p; }
int CellY(int m) { return 130 + 23 * m; }

enum class CellLook { kPlain, kMarked, kChosen };

void DrawDayCell(int p, int m, int day, CellLook look) {
  const int x = CellX(p);
  const int y = CellY(m);
  const int fill = look == CellLook::kChosen ? 10 : look == CellLook::kMarked ? 13 : 5;
  const int ink = look == CellLook::kChosen ? 1 : look == CellLook::kMarked ? 5 : 13;
  SolidDrawing();
  FilledBox(fill, x + 1, y + 1, x + 25, y + 19);
  OutlineBox(ink, x + 2, y + 2, x + 24, y + 18);
  SetHeadingStyle(ink);
  const std::string digits = std::to_string(day);
  if (day < 10) {
    platform::draw_text(x + 14, y + 2, digits.c_str());
    return;
  }
  const char first[2] = {digits[0], '\0'};
  const char second[2] = {digits[1], '\0'};
  platform::draw_text(x + 5, y + 2, first);
  platform::draw_text(x + 5 + platform::text_width(first) + 2, y + 2, second);
}

int FirstWeekday() { return FirstWeekdayOfMonth(shared_state.date_month, shared_state.date_year_index); }
int GridRows(int first_weekday) { return first_weekday > 4 ? 6 : 5; }

// The month title and the grid of the working month; with `marks` the stored days stand out.
void DrawMonthGrid(bool marks) {
  SharedState& s = shared_state;
  SolidDrawing();
  FilledBox(15, kDayArea.x1, kDayArea.y1, kDayArea.x2, kDayArea.y2);
  FilledBox(5, 390, 102, 596, 128);
  OutlineBox(13, 391, 103, 595, 127);
  SetBodyStyle(13, 2, platform::kAlignCentre);
  const std::string title = std::string(" ") + kMonthNames[s.date_month - 1] +
                            YearText(s.date_year_index) + " Calendar ";
  platform::draw_text(495, 103, title.c_str());
  SetBarLabelStyle(11, 49);
  static const char* const kLetters[7] = {"S", "M", "T", "W", "T", "F", "S"};
  for (int c = 0; c < 7; ++c) platform::draw_text(400 + 30 * c, 118, kLetters[c]);
  const int f = FirstWeekday();
  for (int m = 0; m < GridRows(f); ++m) {
    for (int p = 0; p < 7; ++p) {
      if (DayFitsMonth(p, m, f) != 0) continue;
      const int day = 7 * m + p - f + 1;
      DrawDayCell(p, m, day, marks && s.day_marks[day - 1] == '1' ? CellLook::kMarked
                                                                    : CellLook::kPlain);
    }
  }
}

void DrawChosenDay(int day) {
  const int cell = FirstWeekday() + day - 1;
  DrawDayCell(cell % 7, cell / 7, day, CellLook::kChosen);
}

void DrawTitle() {
  const SharedState& s = shared_state;
  std::string title;
  if (s.program_code == kProgramTickler) {
    title = " Activity Tickler ";
  } else {
    title = s.action_code == kActionNew        ? " Set "
            : s.action_code == kActionEdit     ? " Edit "
            : s.action_code == kActionTransfer ? " "
                                               : " Enter ";
    title += "Calendar ";
  }
  title += s.action_code == kActionTransfer ? "Event Transfer " : "Select ";
  title += "Date Menu ";
  DrawScreenTitle(title.c_str(), 320, 50);
}

void DrawBar() {
  SharedState& s = shared_state;
  s.keycon_bar_layout = 8;
  s.keycon_last = 1;
  s.keycon_bar_param_c = -2;
  if (!KeyconDisplayOn()) return;
  DrawBarKeycons(1, kBarLookRaised);
  SetBarLabelStyle(5, 49);
  platform::draw_text(228, 291, "Exit");
  platform::draw_text(373, 291, "Help");
}

void DrawMenu(int year_page) {
  SharedState& s = shared_state;
  ClearWorkArea(15);
  DrawMouseHelpKeycon(s.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 575, 45);
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 525, 45);
  } else {
    DrawHelpKeycon(kKeyconNormal, 525, 45);
    DrawKeyKeycon(10, 575, 305);
  }
  DrawTitle();
  DrawYearBoxes(year_page, -1);
  DrawPageStrip();
  for (int i = 0; i < 12; ++i) DrawMonthBox(i, false);
  DrawMonthGrid(false);
  MarkArea(kYearArea, 5);
  DrawBar();
}

void SetHelpTopic() {
  const SharedState& s = shared_state;
  const bool tickler = s.program_code == kProgramTickler;
  const char* topic = s.action_code == kActionEdit       ? (tickler ? "149" : "148")
                      : s.action_code == kActionTransfer ? (tickler ? "122" : "121")
                                                         : (tickler ? "069" : "068");
  std::memcpy(shared_state.help_topic, topic, 4);
}

// The box of an area of the menu or of a bar keycon, after the top icons.
void UpdateHover(HoverTracker& hover, int px, int py) {
  if (HoverTopIconsTurn(hover, px, py)) {
    struct Target {
      Area area;
      int code, box_x, box_y;
    };
    const int exit_code = shared_state.program_code == kProgramTickler ? 3310 : 3300;
    const Target targets[] = {
        {kYearArea, 990, 340, 97},
        {kPageStrip, 993, 340, 127},
        {kMonthArea, 991, 340, 197},
        {kDayArea, 992, 225, 157},
        {{kExitLeft, kBarTop, kExitRight, kBarBottom}, exit_code, kExitLeft - 53, 240},
        {{kHelpLeft, kBarTop, kHelpRight, kBarBottom}, 33, kHelpLeft - 53, 240},
    };
    for (int i = 0; i < 6; ++i) {
      const Area& area = targets[i].area;
      if (i >= 4 && !KeyconDisplayOn()) break;
      if (Inside(px, py, area.x1, area.y1, area.x2, area.y2)) {
        OpenHoverBox(hover, targets[i].code, targets[i].box_x, targets[i].box_y, area);
        return;
      }
    }
    return;
  }
  CloseHoverBoxOffArea(hover, px, py);
}

// What the user did: a key (extended keys as 256 + scan code) or a left click.
struct Input {
  int key = 0;
  bool click = false;
  int x = 0, y = 0;
};
constexpr int kExtended = 256;

Input WaitForInput(HoverTracker& hover) {
  // The right button does nothing here.
  const ScreenInput input =
      WaitForScreenInput(false, [&](int x, int y) { UpdateHover(hover, x, y); });
  CloseHoverBox(hover);
  return {input.key, input.key == 0, input.press.x, input.press.y};
}

void IllegalInput() {
  ShowMessage(1);
  platform::pause_ticks(9);
}

// What an input means to every state: leave, help, a switch, or one for the state itself.
enum class Common { kNone, kLeave, kDone };

Common TakeCommon(const Input& input) {
  if (input.key == kEsc) return Common::kLeave;
  if (input.key == kExtended + kF10) {
    ShowScreenHelp(false);
    return Common::kDone;
  }
  if (!input.click) return Common::kNone;
  const int px = input.x, py = input.y;
  if (KeyconDisplayOn() && py >= kBarTop && py <= kBarBottom) {
    if (px >= kExitLeft && px <= kExitRight) return Common::kLeave;
    if (px >= kHelpLeft && px <= kHelpRight) {
      ShowScreenHelp(false);
      return Common::kDone;
    }
  }
  if (!KeyconDisplayOn() && Inside(px, py, 525, 45, 565, 73)) {
    ShowScreenHelp(true);
    return Common::kDone;
  }
  if (Inside(px, py, 575, 45, 625, 73)) {
    shared_state.hover_help_on = shared_state.hover_help_on == 1 ? 0 : 1;
    DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                        575, 45);
    return Common::kDone;
  }
  return Common::kNone;
}

// A letter key A..A+count-1 (either case) or a click in one of the boxes: its index, or -1.
int ChosenBox(const Input& input, int count, int (*box_y)(int)) {
  if (input.click) {
    for (int i = 0; i < count; ++i) {
      if (Inside(input.x, input.y, BoxX(i), box_y(i), BoxX(i) + 90, box_y(i) + 15)) return i;
    }
    return -1;
  }
  const int letter = input.key >= 'a' && input.key <= 'z' ? input.key - 'a' + 'A' : input.key;
  return letter >= 'A' && letter < 'A' + count ? letter - 'A' : -1;
}

// The day of a click on the grid, 0 outside its days.
int ClickedDay(const Input& input) {
  const int f = FirstWeekday();
  for (int m = 0; m < GridRows(f); ++m) {
    for (int p = 0; p < 7; ++p) {
      if (DayFitsMonth(p, m, f) != 0) continue;
      if (Inside(input.x, input.y, CellX(p) + 1, CellY(m) + 1, CellX(p) + 25, CellY(m) + 19))
        return 7 * m + p - f + 1;
    }
  }
  return 0;
}

// The day typed after the first digit d (1..9), or 0 when the second key refuses it.
int TypedDay(int d, int second) {
  const SharedState& s = shared_state;
  const bool february = s.date_month == 2;
  if (second == kEnter) return d;
  if (d >= 4) return february ? 0 : d;
  const int day = 10 * d + (second - '0');
  return day <= DaysInMonth(s.date_month, s.date_year_index) ? day : 0;
}

// The year of typed digits: four digits, or two and Enter read as a date text's year; 0 when
// they name no year held.
int TypedYearIndex(const std::string& digits) {
  const int number = std::stoi(digits);
  return YearIndexOf(digits.size() == 2 ? YearOfTwoDigits(number) : number);
}

// Waits for the year, on the page of the working date's year first; false when the user left.
// A letter or a click on a year box chooses that year; F, PgDn and the More box turn to the
// next five years, PgUp and the Back box to the five before; digits typed one after another
// choose the year they make.
bool TakeYear(HoverTracker& hover, int page) {
  std::string digits;
  while (true) {
    const Input input = WaitForInput(hover);
    const Common common = TakeCommon(input);
    if (common == Common::kLeave) return false;
    if (common == Common::kDone) continue;
    int step = 0;
    if (input.key == kExtended + platform::kScanPageUp ||
        (input.click && Inside(input.x, input.y, kBackBoxX, kStripY, kBackBoxX + 90, kStripY + 15)))
      step = -1;
    if (input.key == kExtended + platform::kScanPageDown ||
        (input.click && Inside(input.x, input.y, kMoreBoxX, kStripY, kMoreBoxX + 90, kStripY + 15)))
      step = 1;
    int year_index = 0;
    if (step == 0 && !input.click && ((input.key >= '0' && input.key <= '9') ||
                                      (input.key == kEnter && !digits.empty()))) {
      if (input.key != kEnter) digits += static_cast<char>(input.key);
      const bool complete = digits.size() == 4 || input.key == kEnter;
      if (complete) {
        year_index = digits.size() == 2 || digits.size() == 4 ? TypedYearIndex(digits) : 0;
        digits.clear();
        if (year_index == 0) IllegalInput();
      }
      DrawTypedYear(digits);
      if (year_index == 0) continue;
      page = PageOfYear(year_index);
    }
    if (year_index == 0 && step == 0) {
      const int box = ChosenBox(input, 6, YearBoxY);
      if (box < 0) {
        if (!input.click) IllegalInput();
        continue;
      }
      if (box == 5) {
        DrawYearBoxes(page = TurnedPage(page, 1), -1);
        const platform::MouseState mouse = platform::mouse_state();
        platform::mouse_set_position(mouse.x, mouse.y + 16);
        continue;
      }
      year_index = box + 1 + kYearsPerPage * page;
    }
    if (step != 0) {
      // Turning the page drops the digits typed so far.
      digits.clear();
      DrawTypedYear(digits);
      DrawYearBoxes(page = TurnedPage(page, step), -1);
      continue;
    }
    if (!digits.empty()) DrawTypedYear("");
    shared_state.date_year_index = static_cast<std::int16_t>(year_index);
    DrawYearBoxes(page, (year_index - 1) % kYearsPerPage);
    MarkArea(kYearArea, 15);
    MarkArea(kMonthArea, 5);
    return true;
  }
}

bool TakeMonth(HoverTracker& hover) {
  while (true) {
    const Input input = WaitForInput(hover);
    const Common common = TakeCommon(input);
    if (common == Common::kLeave) return false;
    if (common == Common::kDone) continue;
    const int box = ChosenBox(input, 12, MonthBoxY);
    if (box < 0) {
      if (!input.click) IllegalInput();
      continue;
    }
    shared_state.date_month = static_cast<std::int16_t>(box + 1);
    DrawMonthBox(box, true);
    MarkArea(kMonthArea, 15);
    return true;
  }
}

bool TakeDay(HoverTracker& hover) {
  int first_digit = 0;
  while (true) {
    const Input input = WaitForInput(hover);
    const Common common = TakeCommon(input);
    if (common == Common::kLeave) return false;
    if (common == Common::kDone) continue;
    int day = 0;
    if (input.click) {
      day = ClickedDay(input);
    } else if (first_digit == 0) {
      if (input.key >= '1' && input.key <= '9') {
        first_digit = input.key - '0';
      } else {
        IllegalInput();
      }
    } else if (input.key == kEnter || (input.key >= '0' && input.key <= '9')) {
      day = TypedDay(first_digit, input.key);
      // A refused day starts the entry again from its first digit.
      if (day == 0) {
        IllegalInput();
        first_digit = 0;
      }
    } else {
      IllegalInput();
    }
    if (day == 0) continue;
    shared_state.date_day = static_cast<std::int16_t>(day);
    DrawChosenDay(day);
    return true;
  }
}

}  // namespace

void SelectDate() {
  SharedState& s = shared_state;
  const std::int16_t kept_screen = s.screen_code;
  const std::int16_t kept_program = s.program_code;
  const PlainDate kept_date = WorkingDate();
  s.screen_code = kScreenDateSelect;
  SetUpPointingHand(620, 300);
  SetHelpTopic();

  // The years open on the page of the date the menu was opened on. The preview: January 1994,
  // unmarked, while the year is awaited.
  const int year_page = PageOfYear(kept_date.year_index);
  s.date_year_index = 1;
  s.date_month = 1;
  s.date_day = 1;
  s.date_day_of_year = 1;
  DrawMenu(year_page);

  HoverTracker hover;
  bool chosen = TakeYear(hover, year_page) && TakeMonth(hover);
  if (chosen) {
    screen_hooks.mark_current_month();
    DrawMonthGrid(true);
    MarkArea(kDayArea, 5);
    chosen = TakeDay(hover);
  }

  if (chosen) {
    compute_day_of_year();
    DaySerial();
    platform::pause_ticks(4);
  } else {
    s.last_key = kEsc;
    if (KeyconDisplayOn()) PressKeycon();
    s.last_key = kEsc;
    s.action_code = kActionLeave;
    s.saved_action_code = kActionLeave;
    s.transfer_count = 0;
    s.transfer_state = kTransferNone;
    s.screen_result = kResultDateEscaped;
    // Leaving changes no date: the working date is the one the menu was opened with.
    s.date_year_index = static_cast<std::int16_t>(kept_date.year_index);
    s.date_month = static_cast<std::int16_t>(kept_date.month);
    s.date_day = static_cast<std::int16_t>(kept_date.day);
    if (DateValid(kept_date)) DaySerial();
  }
  compute_day_of_year();
  if (chosen || DateValid(kept_date)) DaySerial();
  s.screen_code = kept_screen;
  s.program_code = kept_program;
}
