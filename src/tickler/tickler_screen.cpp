// The Activity Tickler's day screen: opening a day (today's, a chosen date, a stored day, the
// target of a transfer), drawing its title, date line, eight numbered lines and keycons, and
// the loop over the lines with its command keys, the day change inside the screen (F7, F8 and
// the date title) and the event transfer.
//
// The screen remembers the day as it was loaded, so that whatever would put another day (or
// the stored day again) in place of the one on screen first asks whether to save it.
#include "tickler/tickler_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "calendar/day_records.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/input.h"
#include "platform/text.h"
#include "tickler/tickler_printing.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/screen_hooks.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

constexpr int kLines = 8;
constexpr int kLineChars = 60;
constexpr int kLineWidth = 403;
constexpr int kTicklerReport = 8;
// The printer keycon ends the editor with "<", which is F2's code as well.
constexpr unsigned char kPrintKey = '<';
// A save or a delete ends the screen with this key.
constexpr unsigned char kDoneKey = 'c';

const DayBook& Book() { return tickler_days; }

int LineY(int i) { return 108 + 22 * i; }
bool LineFilled(int i) { return DayRow(Book(), i)[0] != '\0'; }
bool EditForm() { return shared_state.screen_code == kScreenTicklerEditDay; }

// --- Drawing --------------------------------------------------------------------------------

// The screen code and help topic of the form shown: the edit form for a stored day opened for
// editing, the new-day form otherwise.
void SetScreenCodes() {
  SharedState& s = shared_state;
  s.screen_code = s.action_code == kActionEdit ? kScreenTicklerEditDay : kScreenTicklerNewDay;
  const char* topic = s.action_code == kActionEdit        ? "053"
                      : s.view_mode == kViewTicklerChosen ? "051"
                                                          : "160";
  std::memcpy(s.help_topic, topic, 4);
}

// The title, the keycon bar and the eight empty line boxes with their labels.
void DrawTicklerTitle() {
  SharedState& s = shared_state;
  const int action = s.action_code;
  const char* verb = action == kActionEdit               ? " Edit "
                     : action == kActionTransfer         ? " Transfer "
                     : s.view_mode == kViewTicklerChosen ? " Set "
                                                         : " Today's ";
  const std::string title = std::string(verb) + "Activity Tickler ";
  DrawScreenTitle(title.c_str(), 320, 50);
  DrawDayKeyconBar(EditForm());
  for (int i = 0; i < kLines; ++i) {
    const int y = LineY(i);
    SolidDrawing();
    FilledBox(15, 154, y, 560, y + 14);
    OutlineBox(5, 154, y, 560, y + 14);
    SetBodyStyle(5, 3);
    EngravedText(65, y, "Activity ");
    const int number_x = 65 + platform::text_width("Activity ");
    EngravedText(number_x, y, std::to_string(i + 1).c_str(), 13);
    EngravedText(number_x + 9, y, ":");
  }
}

void DrawLineText(int i) {
  SetBodyLightStyle(5);
  DrawRowText(156, LineY(i), DayRow(Book(), i), kLineWidth);
}

void DrawOneLine(int i) {
  SolidDrawing();
  FilledBox(15, 155, LineY(i) + 1, 559, LineY(i) + 13);
  DrawLineText(i);
}

void DrawAllLines() {
  for (int i = 0; i < kLines; ++i) DrawLineText(i);
}

void DrawTicklerScreen() {
  DrawDayDateLine();
  DrawTicklerTitle();
  DrawDayKeycons(EditForm());
  if (shared_state.action_code != kActionNew) DrawAllLines();
}

// The placed events of a transfer go into their lines, which are drawn framed.
void PlaceTransferredEvents() {
  SharedState& s = shared_state;
  for (int i = 0; i < kLines; ++i) {
    const int n = s.transfer_order[i];
    if (n <= 0 || n > s.transfer_count) continue;
    char* line = DayRow(Book(), i);
    std::memset(line, 0, Book().row_size);
    std::strncpy(line, transfer_texts()[n], kLineChars);
    SolidDrawing();
    FilledBox(15, 154, LineY(i), 560, LineY(i) + 14);
    OutlineBox(5, 154, LineY(i), 560, LineY(i) + 14);
    DrawLineText(i);
  }
  DropTransfer();
}

// --- Opening a day --------------------------------------------------------------------------

// Loads the day of the working record's key: a new day (action_code 15 or 25) asks whether to
// edit a stored one, a stored day (5, 10) is read. False, with action_code 99, when it cannot
// be read.
bool LoadShownDay() {
  SharedState& s = shared_state;
  const DayBook& book = Book();
  const bool new_day = s.action_code == kActionNew || s.action_code == kActionTransfer;
  ClearDayRows(book);
  int loaded = 0;
  if (new_day) {
    const int found = find_day(book);
    if (found == kDayFailed) {
      s.action_code = kActionLeave;
      return false;
    }
    if (found == kDayFound) {
      ClearWorkArea(7);
      const std::int16_t action = s.action_code;
      AskEditExisting(5);
      if (s.action_code == kActionEdit) {
        if (load_day(book) != kDayFound) {
          ClearDayRows(book);
          s.action_code = kActionLeave;
          return false;
        }
        loaded = s.day_serial;
      } else {
        // A new day for that date, which the save offers to put in place of the stored one.
        s.action_code = action;
      }
    }
  } else {
    // The lines of the day shown before never stay under this day's key.
    if (load_day(book) != kDayFound) {
      ClearDayRows(book);
      s.action_code = kActionLeave;
      return false;
    }
    loaded = s.day_serial;
  }
  RememberLoadedDay(book, day_program_state.tickler_day, loaded);
  if (s.transfer_state == kTransferTicklerPlacing) {
    for (int i = 0; i < kLines; ++i) s.slot_taken[i] = LineFilled(i) ? '1' : '0';
    s.slot_taken[kLines] = '\0';
  }
  return true;
}

// Opens the day of the working date again inside the screen (a day change, a reload): loaded,
// drawn, the cursor on line 1. False when it could not be opened (action_code 99).
bool ReopenDay() {
  SharedState& s = shared_state;
  ClearWorkArea(7);
  text_from_date(Book());
  DaySerial();
  make_day_key(Book());
  if (!LoadShownDay()) return false;
  SetScreenCodes();
  DrawTicklerScreen();
  s.current_line = 1;
  return true;
}

// --- Saving and the day change ----------------------------------------------------------------

bool SaveDay() {
  return SaveShownDay(Book(), day_program_state.tickler_day,
                      shared_state.tickler_date_changed_by_title);
}
bool SaveQuestion() {
  return SaveQuestionAnswered(Book(), day_program_state.tickler_day,
                              shared_state.tickler_date_changed_by_title);
}

// Puts another day on the screen in place of the one shown, after the save question: the day
// `to` opens as a new day. A choice of events to transfer is dropped; events being placed go
// to the new day instead. False when edit_tickler_day is to return.
bool ShowOtherDay(const PlainDate& to) {
  SharedState& s = shared_state;
  if (!SaveQuestion()) return true;
  if (s.transfer_state == kTransferTicklerSelecting || s.transfer_state == kTransferCancelled) {
    DropTransfer();
  }
  SetWorkingDate(to);
  s.action_code = kActionNew;
  s.view_mode = WorkingDateIsToday() ? kViewTicklerToday : kViewTicklerChosen;
  return ReopenDay();
}

// F7 and F8: the day before or after. Returns true when edit_tickler_day is to return.
bool ChangeDay(int delta) {
  const PlainDate before = WorkingDate();
  step_day(delta);
  const PlainDate after = WorkingDate();
  SetWorkingDate(before);
  // The first and the last day of the years held stay where they are: nothing to reopen.
  if (after.year_index == before.year_index && after.month == before.month &&
      after.day == before.day) {
    return false;
  }
  return !ShowOtherDay(after);
}

// The date title was clicked: the chosen day is shown in place of this one.
bool ChangeDateThroughTitle() {
  const PlainDate before = WorkingDate();
  if (!screen_hooks.change_day_date()) {
    DrawDayDateLine();
    return true;
  }
  const PlainDate chosen = WorkingDate();
  SetWorkingDate(before);
  DrawDayDateLine();
  if (!ShowOtherDay(chosen)) return false;
  shared_state.tickler_date_changed_by_title = 1;
  return true;
}

// A key the screen does not serve: the day is shown again as it is stored.
bool ReloadDay() {
  if (!SaveQuestion()) return true;
  shared_state.action_code = day_program_state.tickler_day.serial != 0 ? kActionEdit : kActionNew;
  return ReopenDay();
}

// --- The event transfer ---------------------------------------------------------------------

// F9 after events were chosen. True when the screen is to return for the target date.
bool EndSelection() {
  return EndTransferSelection(Book(), day_program_state.tickler_day,
                              shared_state.tickler_date_changed_by_title, DrawOneLine,
                              kTransferTicklerPlacing);
}

// --- Command keys ---------------------------------------------------------------------------

}  // namespace

void open_tickler_day() {
  SharedState& s = shared_state;
  const DayBook& book = Book();
  if (s.action_code != kActionTransfer) SetUpPointingHand(620, 300);
  ClearWorkArea(s.action_code == kActionPrint ? 15 : 7);
  if (s.action_code == kActionNew || s.action_code == kActionTransfer) {
    text_from_date(book);
  } else if (!date_from_list_entry(book)) {
    // The entry was checked when the list was read; a date the programs cannot hold is never
    // opened under a wrong key.
    ShowMessage(310);
    s.action_code = kActionLeave;
    return;
  }
  DaySerial();
  make_day_key(book);
  if (!LoadShownDay()) return;
  if (s.action_code == kActionPrint) {
    print_tickler();
    for (const char* file : book.temporary_files) {
      if (platform::file_exists(file)) platform::delete_file(file);
    }
    return;
  }
  SetScreenCodes();
  DrawTicklerScreen();
  s.current_line = 1;
}

void edit_tickler_day() {
  SharedState& s = shared_state;
  s.current_line = 1;
  while (true) {
    const int i = s.current_line - 1;
    BeginRowEdit(Book(), EditForm());
    EditField(kLineChars, 156, 86 + 22 * s.current_line, 559);
    unsigned char key = s.last_key;
    if (KeepRowEdit(Book(), EditForm())) DrawOneLine(i);
    if (key == kWindowClose) {
      key = static_cast<unsigned char>(
          KeyForWindowClose(DayDiffersFromLoaded(Book(), day_program_state.tickler_day)));
    }
    if (s.field_back == 5) {
      if (!ChangeDateThroughTitle()) return;
      continue;
    }
    if (key == kF9 && s.transfer_state == kTransferCancelled) {
      DropTransfer();
      DrawTransferKeycon(false);
      SetScreenCodes();
      continue;
    }
    if (key == kF9 && s.transfer_state == kTransferTicklerPlacing) {
      PlaceTransferredEvents();
      continue;
    }
    if (key == kF7 || key == kF8) {
      if (ChangeDay(key == kF7 ? -1 : 1)) return;
      continue;
    }
    if (key == kF9 && s.transfer_state == kTransferTicklerSelecting) {
      if (EndSelection()) return;
      SetScreenCodes();
      continue;
    }
    if (MoveBetweenRows(kLines)) continue;

    // A command key.
    if (key == kPrintKey && s.print_from_screen == 99) {
      PrintShownDay(kTicklerReport, print_tickler);
      continue;
    }
    switch (key) {
      case kEsc:
        DropTransfer();
        s.action_code = kActionLeave;
        return;
      case kF1:
        if (EditForm() && DeleteShownDay(Book(), day_program_state.tickler_day)) {
          s.last_key = kDoneKey;
          return;
        }
        continue;
      case kF2:
        if (!SaveDay()) {
          platform::forget_window_close();  // the day stays on screen, the window open
          continue;
        }
        ShowSavedNotice();
        s.last_key = kDoneKey;
        return;
      case kF4:
        if (EditForm()) {
          ExportShownDay(print_tickler);
          continue;
        }
        break;
      default:
        break;
    }
    // Any other key that ends the editor shows the day again as it is stored.
    if (!ReloadDay()) return;
  }
}
