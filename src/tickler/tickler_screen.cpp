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
#include "calendar/transfer_window.h"
#include "frame/shared_state.h"
#include "menus/main_menu.h"
#include "menus/popups.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/text.h"
#include "printing/printer.h"
#include "tickler/tickler_printing.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keycon_bar.h"
#include "ui/keys.h"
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

LoadedDay loaded_day;

int LineY(int i) { return 108 + 22 * i; }
bool LineFilled(int i) { return DayRow(Book(), i)[0] != '\0'; }
bool EditForm() { return shared_state.screen_code == 812; }

void DropTransfer() {
  SharedState& s = shared_state;
  s.transfer_state = 0;
  s.transfer_count = 0;
  std::memset(s.transfer_order, 0, sizeof s.transfer_order);
}

// --- Drawing --------------------------------------------------------------------------------

// The screen code and help topic of the form shown: the edit form for a stored day opened for
// editing, the new-day form otherwise.
void SetScreenCodes() {
  SharedState& s = shared_state;
  s.screen_code = static_cast<std::int16_t>(s.action_code == 5 ? 812 : 811);
  const char* topic = s.action_code == 5 ? "053" : s.view_mode == 6 ? "051" : "160";
  std::memcpy(s.help_topic, topic, 4);
}

// The title, the keycon bar and the eight empty line boxes with their labels.
void DrawTicklerTitle() {
  SharedState& s = shared_state;
  const int action = s.action_code;
  const char* verb = action == 5    ? " Edit "
                     : action == 25 ? " Transfer "
                     : s.view_mode == 6 ? " Set "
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
  if (shared_state.action_code != 15) DrawAllLines();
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
  const bool new_day = s.action_code == 15 || s.action_code == 25;
  ClearDayRows(book);
  int loaded = 0;
  if (new_day) {
    const int found = find_day(book);
    if (found == kDayFailed) {
      s.action_code = 99;
      return false;
    }
    if (found == kDayFound) {
      ClearWorkArea(7);
      const std::int16_t action = s.action_code;
      AskEditExisting(5);
      if (s.action_code == 5) {
        if (load_day(book) != kDayFound) {
          ClearDayRows(book);
          s.action_code = 99;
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
      s.action_code = 99;
      return false;
    }
    loaded = s.day_serial;
  }
  RememberLoadedDay(book, loaded_day, loaded);
  if (s.transfer_state == 6669) {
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

// The save of F2 and of the save question. False when nothing was stored (the user kept the
// stored day, or a failure was shown); the lines on screen stay for the user to go on.
bool SaveShownDay() {
  DaySerial();
  const int serial = shared_state.day_serial;
  text_from_date(Book());
  make_day_key(Book());
  const bool same_day = loaded_day.serial != 0 && loaded_day.serial == serial;
  if (save_day(Book(), same_day) != kDaySaved) return false;
  RememberLoadedDay(Book(), loaded_day, serial);
  shared_state.tickler_date_changed_by_title = 0;
  return true;
}

// Asks whether to save a day that differs from what was loaded. True to go on (saved, or the
// user chose Exit), false to stay on the day (the save did not store).
bool SaveQuestionAnswered() {
  if (!DayDiffersFromLoaded(Book(), loaded_day)) return true;
  shared_state.screen_result = 81;
  ShowMessage(5);
  const bool save = shared_state.screen_result == 97;
  shared_state.screen_result = 0;
  return !save || SaveShownDay();
}

// Puts another day on the screen in place of the one shown, after the save question: the day
// `to` opens as a new day. A choice of events to transfer is dropped; events being placed go
// to the new day instead. False when edit_tickler_day is to return.
bool ShowOtherDay(const PlainDate& to) {
  SharedState& s = shared_state;
  if (!SaveQuestionAnswered()) return true;
  if (s.transfer_state == 6666 || s.transfer_state == 99) DropTransfer();
  SetWorkingDate(to);
  s.action_code = 15;
  s.view_mode = static_cast<std::int16_t>(WorkingDateIsToday() ? 0 : 6);
  return ReopenDay();
}

// F7 and F8: the day before or after.
bool ChangeDay(int delta) {
  const PlainDate before = WorkingDate();
  step_day(delta);
  const PlainDate after = WorkingDate();
  SetWorkingDate(before);
  // The first and the last day of the years held stay where they are: nothing to reopen.
  if (after.year_index == before.year_index && after.month == before.month &&
      after.day == before.day) {
    return true;
  }
  return ShowOtherDay(after);
}

// The date title was clicked: the chosen day is shown in place of this one.
bool ChangeDateThroughTitle() {
  const PlainDate before = WorkingDate();
  if (!ChangeDayDate()) {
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
  if (!SaveQuestionAnswered()) return true;
  shared_state.action_code = static_cast<std::int16_t>(loaded_day.serial != 0 ? 5 : 15);
  return ReopenDay();
}

// --- The event transfer ---------------------------------------------------------------------

// F9 after events were chosen: their texts go into the transfer table in the order they were
// chosen, empty ones left out. True when edit_tickler_day is to return for the target date.
bool EndSelection() {
  SharedState& s = shared_state;
  int count = 0;
  for (int n = 1; n <= s.transfer_count; ++n) {
    for (int i = 0; i < kLines; ++i) {
      if (s.transfer_order[i] != n || !LineFilled(i)) continue;
      ++count;
      std::memset(transfer_texts()[count], 0, sizeof transfer_texts()[count]);
      std::strncpy(transfer_texts()[count], DayRow(Book(), i), kLineChars);
    }
  }
  if (count == 0) {
    ShowEmptyTransferNotice();
    for (int i = 0; i < kLines; ++i) {
      if (s.transfer_order[i] != 0) DrawOneLine(i);
    }
    DrawTransferKeycon(false);
    DropTransfer();
    SetScreenCodes();
    return false;
  }
  // The source day's own changes are not dropped unasked on the way to the target.
  if (!SaveQuestionAnswered()) return false;
  s.transfer_count = static_cast<std::int16_t>(count);
  ClearDayRows(Book());
  std::memset(s.transfer_order, 0, sizeof s.transfer_order);
  ClearWorkArea(7);
  s.action_code = 25;
  s.transfer_state = 6669;
  return true;
}

// --- Command keys ---------------------------------------------------------------------------

// F1: the stored day of the screen is deleted after the question. True when the screen ends.
bool DeleteShownDay() {
  SharedState& s = shared_state;
  s.screen_result = 83;
  ShowMessage(5);
  const bool yes = s.screen_result == 97;
  s.screen_result = 0;
  if (!yes) return false;
  if (loaded_day.serial != 0 && delete_day_serial(Book(), loaded_day.serial) != kDaySaved) {
    return false;
  }
  ClearWorkArea(15);
  s.action_code = 50;
  ShowBusyMessage(1);
  platform::pause_ticks(9);
  ShowBusyMessage(200);
  return true;
}

// F4: the day goes to TICKLER.TXT; editing goes on.
void ExportShownDay() {
  shared_state.action_code = 45;
  ShowBusyMessage(5);
  print_tickler();
  platform::pause_ticks(18);
  ShowBusyMessage(200);
  shared_state.action_code = 5;
}

// The printer keycon: the day on screen is printed after the printer check.
void PrintShownDay() {
  SharedState& s = shared_state;
  if (check_printer(kTicklerReport) != 1) {
    s.action_code = 10;
    print_tickler();
  }
  DrawDayPrinterKeycon();
  s.action_code = 5;
  s.print_from_screen = 0;
}

}  // namespace

void open_tickler_day() {
  SharedState& s = shared_state;
  const DayBook& book = Book();
  if (s.action_code != 25) SetUpScreenPointer(620, 300);
  ClearWorkArea(s.action_code == 10 ? 15 : 7);
  if (s.action_code == 15 || s.action_code == 25) {
    text_from_date(book);
  } else if (!date_from_list_entry(book)) {
    // The entry was checked when the list was read; a date the programs cannot hold is never
    // opened under a wrong key.
    ShowMessage(310);
    s.action_code = 99;
    return;
  }
  DaySerial();
  make_day_key(book);
  if (!LoadShownDay()) return;
  if (s.action_code == 10) {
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
    const int start_form = s.start_kind == 2 ? 5 : 15;
    s.action_code = static_cast<std::int16_t>(EditForm() ? 5 : start_form);
    std::memset(s.edit_buffer, 0, sizeof s.edit_buffer);
    if (LineFilled(i)) {
      s.action_code = 5;
      std::strncpy(s.edit_buffer, DayRow(Book(), i), kLineChars);
    }
    s.field_back = 0;
    EditField(kLineChars, 156, 86 + 22 * s.current_line, 559);
    s.action_code = static_cast<std::int16_t>(EditForm() ? 5 : 15);

    const unsigned char key = s.last_key;
    // Every way out but Esc keeps what the line now holds.
    if (FieldEditKept()) {
      StoreEditedRow(Book(), i);
      DrawOneLine(i);
    }
    if (s.field_back == 5) {
      if (!ChangeDateThroughTitle()) return;
      continue;
    }
    if (key == kF9 && s.transfer_state == 99) {
      DropTransfer();
      DrawTransferKeycon(false);
      SetScreenCodes();
      continue;
    }
    if (key == kF9 && s.transfer_state == 6669) {
      PlaceTransferredEvents();
      continue;
    }
    if (key == kF7 || key == kF8) {
      if (!ChangeDay(key == kF7 ? -1 : 1)) return;
      continue;
    }
    if (key == kF9 && s.transfer_state == 6666) {
      if (EndSelection()) return;
      continue;
    }
    if (s.field_exit == 9) {
      if (s.clicked_field >= 1 && s.clicked_field <= kLines) s.current_line = s.clicked_field;
      continue;
    }
    if (s.field_back == 1 || s.field_back == 3) {
      s.current_line = static_cast<std::int16_t>(std::max(1, s.current_line - 1));
      continue;
    }
    if (s.field_exit != 2 && s.field_exit != 1) {
      s.current_line = static_cast<std::int16_t>(std::min(kLines, s.current_line + 1));
      continue;
    }

    // A command key.
    if (key == kPrintKey && s.print_from_screen == 99) {
      PrintShownDay();
      continue;
    }
    switch (key) {
      case kEsc:
        DropTransfer();
        s.action_code = 99;
        return;
      case kF1:
        if (EditForm() && DeleteShownDay()) {
          s.last_key = kDoneKey;
          return;
        }
        continue;
      case kF2:
        if (!SaveShownDay()) continue;
        ClearWorkArea(15);
        ShowBusyMessage(1);
        platform::pause_ticks(9);
        ShowBusyMessage(200);
        s.last_key = kDoneKey;
        return;
      case kF4:
        if (EditForm()) {
          ExportShownDay();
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
