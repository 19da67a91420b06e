// The Calendar's day screen: opening a day (today's, a chosen date, a stored day, the target of
// a transfer), drawing the title, the date line, the hour grid, the slots and the keycons, and
// the loop over the sixteen slots with its command keys, the day change, the date change
// through the title and the event transfer.
//
// The screen remembers the day as it was loaded (its slots and the stored day they came from),
// so that the save question comes whenever the day on screen differs from it, a save replaces
// without asking only the stored day it came from, and a schedule moved to another date
// through its title leaves no copy under the old date.
#include "calendar/day_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "calendar/calendar_printing.h"
#include "calendar/day_records.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/screen_hooks.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

constexpr int kSlots = 16;
constexpr int kSlotChars = 40;
constexpr int kSlotWidth = 228;
constexpr int kCalendarReport = 7;
// The printer keycon ends the editor with "<", which is F2's code as well.
constexpr unsigned char kPrintKey = '<';

const DayBook& Book() { return calendar_days; }

bool SlotFilled(int i) { return DayRow(Book(), i)[0] != '\0'; }

int SlotX(int i) { return i < 8 ? 81 : 371; }
int SlotY(int i) { return 115 + 22 * (i % 8); }

bool EditForm() { return shared_state.screen_code == kScreenCalendarEditDay; }

// --- Drawing --------------------------------------------------------------------------------

void DrawDayTitle() {
  const int action = shared_state.action_code;
  const char* verb = action == kActionEdit                          ? " Edit "
                     : action == kActionPrint                       ? " Print "
                     : action == kActionTransfer                    ? " Transfer "
                     : shared_state.view_mode == kViewCalendarToday ? " Today's "
                                                                    : " Set ";
  const bool wide = action == kActionTransfer ||
                    (action == kActionNew && shared_state.view_mode == kViewCalendarToday);
  const std::string title = std::string(verb) + "Calendar Information ";
  DrawScreenTitle(title.c_str(), wide ? 340 : 322, 50);
}

void DrawHourGrid() {
  SolidDrawing();
  for (int column = 0; column < 2; ++column) {
    const int x1 = column == 0 ? 79 : 369;
    for (int r = 0; r < 8; ++r) {
      FilledBox(15, x1, 115 + 22 * r, x1 + 231, 129 + 22 * r);
      OutlineBox(5, x1, 115 + 22 * r, x1 + 231, 129 + 22 * r);
    }
  }
  SetBodyStyle(5, 2);
  const int a_width = platform::text_width("A");
  EngravedText(194 - a_width, 101, "AM", 13);
  EngravedText(484 - a_width, 101, "PM", 13);
  for (int r = 0; r < 8; ++r) {
    const int y = 115 + 22 * r;
    const std::string morning = std::to_string(r + 5) + ":00";
    EngravedText(r < 5 ? 39 : 32, y, morning.c_str());
    const std::string afternoon = std::to_string(r + 1) + ":00";
    EngravedText(329, y, afternoon.c_str());
  }
  DrawDayKeyconBar(EditForm());
}

// A text wider than 228 pixels is shown cut; the stored text stays whole.
void DrawSlotText(int i, const char* text) {
  SetBodyLightStyle(5);
  DrawRowText(SlotX(i), SlotY(i), text, kSlotWidth);
}

void DrawOneSlot(int i) {
  SolidDrawing();
  FilledBox(15, SlotX(i) - 1, SlotY(i) + 1, SlotX(i) + 228, SlotY(i) + 13);
  DrawSlotText(i, DayRow(Book(), i));
}

void DrawAllSlots() {
  for (int i = 0; i < kSlots; ++i) DrawSlotText(i, DayRow(Book(), i));
}

// The placed events of a transfer go into their slots, which are drawn highlighted.
void PlaceTransferredEvents() {
  SharedState& s = shared_state;
  for (int i = 0; i < kSlots; ++i) {
    const int n = s.transfer_order[i];
    if (n <= 0 || n > s.transfer_count) continue;
    char* slot = DayRow(Book(), i);
    std::memset(slot, 0, 41);
    std::strncpy(slot, transfer_texts()[n], kSlotChars);
    SolidDrawing();
    FilledBox(15, SlotX(i) - 1, SlotY(i) + 1, SlotX(i) + 229, SlotY(i) + 13);
    OutlineBox(5, SlotX(i) - 2, SlotY(i), SlotX(i) + 230, SlotY(i) + 14);
    DrawSlotText(i, slot);
  }
  DropTransfer();
}

void DrawDayScreen() {
  DrawDayTitle();
  DrawDayDateLine();
  DrawDayKeycons(EditForm());
  DrawHourGrid();
}

// --- Saving and the day change ----------------------------------------------------------------

bool SaveDay() {
  return SaveShownDay(Book(), day_program_state.calendar_day, shared_state.date_changed_by_title);
}
bool SaveQuestion() {
  return SaveQuestionAnswered(Book(), day_program_state.calendar_day,
                              shared_state.date_changed_by_title);
}

// F7 and F8: the day before or after. Returns true when edit_day is to return.
bool ChangeDay(int delta) {
  SharedState& s = shared_state;
  const PlainDate before = WorkingDate();
  step_day(delta);
  const PlainDate after = WorkingDate();
  SetWorkingDate(before);
  // The first and the last day of the years held stay where they are: nothing to reload.
  if (after.year_index == before.year_index && after.month == before.month &&
      after.day == before.day) {
    return false;
  }
  if (!SaveQuestion()) return false;
  SetWorkingDate(after);
  if (EditForm() && s.view_mode != kViewCalendarToday) {
    s.action_code = kActionDayChangeEdit;
    s.view_mode = kViewDateListEdit;
  } else {
    s.action_code = kActionDayChangeNew;
    s.view_mode = WorkingDateIsToday() ? kViewCalendarToday : kViewChosenDate;
  }
  return true;
}

// The date title was clicked: the schedule on screen takes the chosen date.
// Left without a date, the day keeps its own, drawn again where the title was cleared.
void ChangeDateThroughTitle() {
  if (!screen_hooks.change_day_date()) {
    DrawDayDateLine();
    return;
  }
  text_from_date(Book());
  make_day_key(Book());
  shared_state.date_changed_by_title = 1;
  DrawDayDateLine();
}

// --- The event transfer ---------------------------------------------------------------------

// F9 after events were chosen. True when the screen is to return for the target date.
bool EndSelection() {
  return EndTransferSelection(Book(), day_program_state.calendar_day,
                              shared_state.date_changed_by_title, DrawOneSlot,
                              kTransferCalendarPlacing);
}

// --- Command keys ---------------------------------------------------------------------------

void SetHelpTopic() {
  SharedState& s = shared_state;
  if (EditForm()) {
    std::memcpy(s.help_topic, "049", 4);
  } else {
    s.help_topic[0] = '0';
    s.help_topic[1] = '4';
    s.help_topic[2] = static_cast<char>('5' + s.view_mode);
    s.help_topic[3] = '\0';
  }
}

}  // namespace

void open_day_screen() {
  SharedState& s = shared_state;
  const DayBook& book = Book();
  if (s.action_code == kActionDayChangeEdit || s.action_code == kActionDayChangeNew) {
    s.action_code = kActionNew;
  } else if (s.view_mode != kViewCalendarToday) {
    s.view_mode = s.action_code == kActionEdit    ? kViewDateListEdit
                  : s.action_code == kActionPrint ? kViewDateListPrint
                                                  : kViewChosenDate;
  }
  SetUpPointingHand(620, 300);
  ClearWorkArea(s.action_code == kActionPrint ? 15 : 7);
  s.edit_opened = 0;

  const bool new_schedule = s.action_code == kActionNew || s.action_code == kActionTransfer;
  if (new_schedule) {
    text_from_date(book);
    make_day_key(book);
    std::memset(s.edit_buffer, 0, sizeof s.edit_buffer);
    if (s.action_code == kActionTransfer) ClearDayRows(book);
  } else {
    // A stored day from the date list; its date was checked when it was read.
    if (!date_from_list_entry(book)) {
      ShowMessage(310);
      s.action_code = kActionLeave;
      return;
    }
    make_day_key(book);
    if (s.view_mode == kViewDateListEdit) s.edit_opened = 1;
  }

  DaySerial();
  int loaded = 0;
  if (new_schedule) {
    const int found = find_day(book);
    if (found == kDayFailed) {
      s.action_code = kActionLeave;
      return;
    }
    ClearDayRows(book);
    if (found == kDayFound) {
      ClearWorkArea(7);
      const int action = s.action_code;
      AskEditExisting(2);
      if (s.action_code == kActionEdit) {
        if (load_day(book) != kDayFound) {
          ClearDayRows(book);
          s.action_code = kActionLeave;
          return;
        }
        loaded = s.day_serial;
      } else {
        // A new schedule for that date, which the save offers to put in place of the stored.
        s.action_code = action == kActionTransfer ? kActionTransfer : kActionNew;
      }
    }
  } else {
    // The slots of the day shown before never stay under this day's key: an unreadable day
    // shows nothing and goes back to the menu.
    ClearDayRows(book);
    if (load_day(book) != kDayFound) {
      ClearDayRows(book);
      s.action_code = kActionLeave;
      return;
    }
    loaded = s.day_serial;
  }
  RememberLoadedDay(Book(), day_program_state.calendar_day, loaded);

  if (s.transfer_state == kTransferCalendarPlacing) {
    for (int i = 0; i < kSlots; ++i) s.slot_taken[i] = SlotFilled(i) ? '1' : '0';
    s.slot_taken[kSlots] = '\0';
  }
  if (s.action_code == kActionPrint) return;

  s.screen_code = s.action_code == kActionEdit ? kScreenCalendarEditDay : kScreenCalendarNewDay;
  DrawDayScreen();
  if (s.action_code == kActionTransfer) s.action_code = kActionEdit;
  if (s.action_code != kActionNew) DrawAllSlots();
}

void edit_day() {
  SharedState& s = shared_state;
  SetHelpTopic();
  s.current_line = 1;
  while (true) {
    const int i = s.current_line - 1;
    BeginRowEdit(Book(), EditForm());
    const int x = SlotX(i);
    const int y = s.current_line <= 8 ? 93 + 22 * s.current_line : 22 * s.current_line - 83;
    EditField(kSlotChars, x, y, x + kSlotWidth);
    unsigned char key = s.last_key;
    if (KeepRowEdit(Book(), EditForm())) DrawOneSlot(i);
    if (key == kWindowClose) {
      key = static_cast<unsigned char>(
          KeyForWindowClose(DayDiffersFromLoaded(Book(), day_program_state.calendar_day)));
    }
    if (s.field_back == 5) {
      ChangeDateThroughTitle();
      continue;
    }
    if (key == kF9 && s.transfer_state == kTransferCancelled) {
      DropTransfer();
      DrawTransferKeycon(false);
      continue;
    }
    if (key == kF9 && s.transfer_state == kTransferCalendarPlacing) {
      PlaceTransferredEvents();
      continue;
    }
    if (key == kF7 || key == kF8) {
      if (ChangeDay(key == kF7 ? -1 : 1)) return;
      continue;
    }
    if (key == kF9 && s.transfer_state == kTransferCalendarSelecting) {
      if (EndSelection()) return;
      continue;
    }
    if (MoveBetweenRows(kSlots)) continue;

    // A command key.
    if (key == kPrintKey && s.print_from_screen == 99) {
      PrintShownDay(kCalendarReport, print_calendar);
      continue;
    }
    switch (key) {
      case kEsc:
        DropTransfer();
        s.action_code = kActionLeave;
        return;
      case kF1:
        if (!EditForm() || !DeleteShownDay(Book(), day_program_state.calendar_day)) continue;
        s.action_code = kActionLeave;
        return;
      case kF2:
        if (!SaveDay()) {
          platform::forget_window_close();  // the day stays on screen, the window open
          continue;
        }
        ShowSavedNotice();
        s.action_code = kActionLeave;
        return;
      case kF4:
        if (EditForm()) ExportShownDay(print_calendar);
        continue;
      default:
        // Keys the day screen does not serve leave everything as it is.
        continue;
    }
  }
}
