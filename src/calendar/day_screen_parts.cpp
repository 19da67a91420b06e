// The pieces of the day screens that the Calendar and the Activity Tickler draw and run the
// same way.
#include "calendar/day_screen_parts.h"

#include <algorithm>
#include <cstring>

#include "calendar/day_records.h"
#include "calendar/transfer_window.h"
#include "frame/shared_state.h"
#include "help/help_screens.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/text.h"
#include "printing/printer.h"
#include "printing/report_writer.h"
#include "ui/date_select.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/windows.h"

// Gives two day screens their shared steps over a day record reached through a DayBook, with most
// other state in shared_state. A row edit runs from BeginRowEdit through the field editor to
// KeepRowEdit and MoveBetweenRows. Saving, deleting and the save question rely on the LoadedDay
// copy, which RememberLoadedDay must refresh whenever a day is loaded. A transfer copies the
// chosen texts out before the rows are cleared. Printing and exporting set action_code, then call
// the screen's own function.
std::string DayTitleText() {
  const PlainDate date = WorkingDate();
  if (!DateValid(date)) return "";
  // WeekdayName leaves its text in edit_buffer, which may hold a line being typed, so the buffer
  // is kept here and put back once the name is copied out.
  char kept[sizeof shared_state.edit_buffer];
  std::memcpy(kept, shared_state.edit_buffer, sizeof kept);
  WeekdayName(WeekdayOfDate());
  std::string text = shared_state.edit_buffer;
  std::memcpy(shared_state.edit_buffer, kept, sizeof kept);
  return text + kMonthNames[date.month - 1] + std::to_string(date.day) + ", " +
         YearText(date.year_index);
}

std::string RecordDayTitle(const DayBook& book) {
  const std::string date_text = DayDateText(book);
  // This changes the working date as well, since DayTitleText reads its date from there.
  date_from_text(date_text.c_str());
  return DayTitleText();
}

void DrawDayDateLine() {
  const std::string text = DayTitleText();
  SetBodyStyle(5, 2);
  const int w = platform::text_width(text.c_str()) + 2;
  shared_state.text_width = static_cast<std::int16_t>(w);
  shared_state.title_width = static_cast<std::int16_t>(w);
  SolidDrawing();
  // Half the width goes to each side of x 320, plus 5 pixels. A text 200 wide gives w 202, a box
  // from 214 to 426 and text starting at 219.
  FilledBox(15, 315 - w / 2, 83, 325 + w / 2, 97);
  OutlineBox(5, 315 - w / 2, 83, 325 + w / 2, 97);
  platform::draw_text(320 - w / 2, 83, text.c_str());
}

void DrawDayKeyconBar(bool edit_form) {
  if (KeyconDisplayOn()) {
    DrawKeyconBar(54);
  } else {
    shared_state.keycon_bar_layout = static_cast<std::int16_t>(edit_form ? 55 : 54);
    shared_state.keycon_last = static_cast<std::int16_t>(edit_form ? 7 : 5);
    shared_state.keycon_bar_param_c = -2;
  }
}

void DrawTransferKeycon(bool lit) {
  if (keycon_shows_key()[3] != 0) {
    DrawKeyKeycon(lit ? 32 : 30, 15, 45);
  } else {
    DrawWordButton(lit ? 405 : 400, 15, 45);
  }
}

void DrawDayPrinterKeycon() {
  shared_state.printer_keycon_state = static_cast<std::int16_t>(PrinterKeyconState());
  DrawPrinterKeycon(shared_state.printer_keycon_state, 485, 58);
}

void DrawDayKeycons(bool edit_form) {
  DrawPopupKeycons();
  DrawTransferKeycon(false);
  if (edit_form) DrawDayPrinterKeycon();
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 585,
                      45);
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 535, 45);
  } else {
    DrawHelpKeycon(kKeyconNormal, 535, 45);
    DrawKeyKeycon(10, 585, 305);
  }
}

void StoreEditedRow(const DayBook& book, int row) {
  std::string cleaned;
  bool blank = false;
  // A run of blanks is only remembered, and is written as one blank when another character
  // follows. Leading and trailing blanks therefore vanish: "  Call   Bob " becomes "Call Bob".
  for (const char* c = shared_state.edit_buffer; *c != '\0'; ++c) {
    if (*c == ' ' || *c == '\t') {
      blank = !cleaned.empty();
      continue;
    }
    if (blank) cleaned.push_back(' ');
    blank = false;
    cleaned.push_back(*c);
  }
  char* text = DayRow(book, row);
  // Clearing the whole row first removes the tail of a longer old text and keeps the last byte
  // zero as terminator. With a row_size of 61, at most 60 characters are copied.
  std::memset(text, 0, book.row_size);
  std::memcpy(text, cleaned.data(), std::min<std::size_t>(cleaned.size(), book.row_size - 1));
}

void BeginRowEdit(const DayBook& book, bool edit_form) {
  SharedState& s = shared_state;
  // The row is always one of this day's: a line number left by another screen never reaches
  // past the record.
  if (s.current_line < 1 || s.current_line > book.row_count) s.current_line = 1;
  const char* row = DayRow(book, s.current_line - 1);
  s.action_code = edit_form || s.start_kind == 2 ? kActionEdit : kActionNew;
  std::memset(s.edit_buffer, 0, sizeof s.edit_buffer);
  if (row[0] != '\0') {
    s.action_code = kActionEdit;
    std::strncpy(s.edit_buffer, row, book.row_size - 1);
  }
  // Cleared so that MoveBetweenRows does not act on a backward move left over from the previous
  // field.
  s.field_back = 0;
}

bool KeepRowEdit(const DayBook& book, bool edit_form) {
  // Set from the form alone, so the edit code that BeginRowEdit gives a filled row does not
  // outlast its field.
  shared_state.action_code = edit_form ? kActionEdit : kActionNew;
  if (!FieldEditKept()) return false;
  StoreEditedRow(book, shared_state.current_line - 1);
  return true;
}

bool MoveBetweenRows(int rows) {
  SharedState& s = shared_state;
  // A click is tested before the other exits. One outside the rows still returns true, with
  // current_line unchanged, so the same row is edited again.
  if (s.field_exit == 9) {
    if (s.clicked_field >= 1 && s.clicked_field <= rows) s.current_line = s.clicked_field;
    return true;
  }
  if (s.field_back == 1 || s.field_back == 3) {
    s.current_line = static_cast<std::int16_t>(std::max(1, s.current_line - 1));
    return true;
  }
  // Exits 1 and 2 are no row moves and are left to the caller. Any other exit steps forward and
  // stops at the last row: with 16 rows, row 16 stays 16.
  if (s.field_exit != 2 && s.field_exit != 1) {
    s.current_line = static_cast<std::int16_t>(std::min(rows, s.current_line + 1));
    return true;
  }
  return false;
}

bool SelectDayDate(int notice) {
  SharedState& s = shared_state;
  const std::int16_t action = s.action_code;
  const std::int16_t view = s.view_mode;
  if (notice != 0) ShowMessage(notice);
  // Cleared first, so that a kActionLeave found after SelectDate comes from this run of the menu.
  s.saved_action_code = kActionNone;
  SelectDate();
  if (s.saved_action_code == kActionLeave) {
    DropTransfer();
    return false;
  }
  s.action_code = action;
  s.view_mode = view;
  return true;
}

void DrawRowText(int x, int y, const char* text, int max_width) {
  std::string shown;
  int width = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // Each character counts one pixel more than its width. With 7-pixel characters and max_width
    // 20, two fit (16) and the third (24) ends the loop. The cast keeps codes above 127 from
    // turning negative.
    width += platform::char_width(static_cast<unsigned char>(*c)) + 1;
    if (width > max_width) break;
    shown.push_back(*c);
  }
  if (!shown.empty()) platform::draw_text(x, y, shown.c_str());
}

DayProgramState day_program_state;

void reset_day_program_state() { day_program_state = DayProgramState{}; }

void RememberLoadedDay(const DayBook& book, LoadedDay& loaded, int serial) {
  // Rows beyond row_count are emptied too, so nothing of an earlier day remains. The book must fit
  // the copy: at most 16 rows of 61 bytes.
  std::memset(loaded.rows, 0, sizeof loaded.rows);
  for (int i = 0; i < book.row_count; ++i) {
    std::memcpy(loaded.rows[i], DayRow(book, i), book.row_size);
    loaded.rows[i][book.row_size - 1] = '\0';
  }
  loaded.serial = serial;
}

bool DayDiffersFromLoaded(const DayBook& book, const LoadedDay& loaded) {
  for (int i = 0; i < book.row_count; ++i) {
    if (DayRowText(book, i) != std::string(loaded.rows[i])) return true;
  }
  return false;
}

bool SaveShownDay(const DayBook& book, LoadedDay& loaded, std::int16_t& moved) {
  DaySerial();
  const int serial = shared_state.day_serial;
  text_from_date(book);
  make_day_key(book);
  // Serial 0 means the day was not loaded from a stored one, so it never counts as the same day.
  const bool same_day = loaded.serial != 0 && loaded.serial == serial;
  if (save_day(book, same_day) != kDaySaved) return false;
  // The earlier copy goes only after the new one is stored, so a failed save loses nothing. A day
  // loaded as serial 100 and moved to 105 is saved under 105, then 100 is deleted.
  if (loaded.serial != 0 && loaded.serial != serial) delete_day_serial(book, loaded.serial);
  // From here on the saved day is the loaded one, so a second save replaces it without asking and
  // the save question sees no difference.
  RememberLoadedDay(book, loaded, serial);
  moved = 0;
  return true;
}

bool SaveQuestionAnswered(const DayBook& book, LoadedDay& loaded, std::int16_t& moved) {
  if (!DayDiffersFromLoaded(book, loaded)) return true;
  return !AskSaveChanges() || SaveShownDay(book, loaded, moved);
}

bool DeleteShownDay(const DayBook& book, const LoadedDay& loaded) {
  SharedState& s = shared_state;
  // Set before the message to mark it as a yes/no question; the answer comes back in the same
  // field, which is then reset so that it does not linger.
  s.screen_result = kResultYesNoQuestion;
  ShowMessage(5);
  const bool yes = s.screen_result == kResultYes;
  s.screen_result = kResultNone;
  if (!yes) return false;
  // A day that was never stored has nothing to delete and goes straight on. A failed deletion
  // returns before the work area or action_code is touched.
  if (loaded.serial != 0 && delete_day_serial(book, loaded.serial) != kDaySaved) return false;
  ClearWorkArea(15);
  s.action_code = kActionDelete;
  ShowBusyMessage(1);
  platform::pause_ticks(9);
  ShowBusyMessage(200);
  return true;
}

void ShowSavedNotice() {
  ClearWorkArea(15);
  ShowBusyMessage(1);
  platform::pause_ticks(9);
  ShowBusyMessage(200);
}

void ExportShownDay(void (*print_day)()) {
  shared_state.action_code = kActionExport;
  ShowBusyMessage(5);
  print_day();
  platform::pause_ticks(18);
  ShowBusyMessage(200);
  shared_state.action_code = kActionEdit;
}

void PrintShownDay(int program, void (*print_day)()) {
  SharedState& s = shared_state;
  if (check_printer(program) != 1) {
    s.action_code = kActionPrint;
    print_day();
  }
  // Redrawn whether or not anything was printed, because the check may have found the printer in
  // another state.
  DrawDayPrinterKeycon();
  s.action_code = kActionEdit;
  // Cleared only after print_day, since PrintDayReport reads the mark to skip a second printer
  // check.
  s.print_from_screen = 0;
}

void DropTransfer() {
  SharedState& s = shared_state;
  s.transfer_state = kTransferNone;
  s.transfer_count = 0;
  std::memset(s.transfer_order, 0, sizeof s.transfer_order);
}

int TakeTransferTexts(const DayBook& book) {
  SharedState& s = shared_state;
  int count = 0;
  // Walks the order numbers, not the rows. If row index 9 was chosen first and 3 second, text 1
  // comes from 9 and text 2 from 3. An empty row leaves no gap, and entry 0 is not filled.
  for (int n = 1; n <= s.transfer_count; ++n) {
    for (int i = 0; i < book.row_count; ++i) {
      if (s.transfer_order[i] != n || DayRow(book, i)[0] == '\0') continue;
      ++count;
      std::memset(transfer_texts()[count], 0, sizeof transfer_texts()[count]);
      std::strncpy(transfer_texts()[count], DayRow(book, i), book.row_size - 1);
    }
  }
  return count;
}

bool EndTransferSelection(const DayBook& book, LoadedDay& loaded, std::int16_t& moved,
                          void (*draw_row)(int), TransferState placing) {
  SharedState& s = shared_state;
  const int count = TakeTransferTexts(book);
  if (count == 0) {
    ShowEmptyTransferNotice();
    // The marks in transfer_order say which rows to redraw, so DropTransfer must wait until after
    // this loop.
    for (int i = 0; i < book.row_count; ++i) {
      if (s.transfer_order[i] != 0) draw_row(i);
    }
    DrawTransferKeycon(false);
    DropTransfer();
    return false;
  }
  // The source day's own changes are not dropped unasked on the way to the target.
  if (!SaveQuestionAnswered(book, loaded, moved)) return false;
  // The marks and count stay untouched until the save question is passed, so a user kept on the
  // day keeps the selection. The count then drops to the rows that held text.
  s.transfer_count = static_cast<std::int16_t>(count);
  // Must follow both the copying of the texts and the save question; earlier, blank rows would be
  // transferred or saved.
  ClearDayRows(book);
  std::memset(s.transfer_order, 0, sizeof s.transfer_order);
  ClearWorkArea(7);
  s.action_code = kActionTransfer;
  s.transfer_state = placing;
  return true;
}

bool PrintDayReport(int program, const char* print_file, const std::string& text) {
  SharedState& s = shared_state;
  const bool from_screen = s.print_from_screen == 99;
  if (!OpenReport(print_file)) return false;
  WriteReport(text);
  if (!CloseReport()) return false;
  // The report is already written and closed here, so a refusal by the check still leaves a
  // finished file to hand to send_print_file.
  if (!from_screen && check_printer(program) == 1) {
    if (platform::file_exists(print_file)) send_print_file(1, program);
    return false;
  }
  ShowPrintingPanel(from_screen);
  ShowBusyMessage(200);
  // Without a ready printer the file stays on disk as the printout.
  if (s.printer_state == 1) send_report(program);
  return true;
}

bool ExportDayReport(const char* export_file, const std::string& text) {
  if (!OpenReport(export_file)) return false;
  WriteReport(text);
  // The result of closing is the result of the export, so a report that opened but failed to close
  // counts as not written.
  return CloseReport();
}
