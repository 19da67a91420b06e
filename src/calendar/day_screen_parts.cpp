// The pieces of the day screens that the Calendar and the Activity Tickler draw and run the
// same way.
#include "calendar/day_screen_parts.h"

#include <algorithm>
#include <cstring>

#include "calendar/day_records.h"
#include "frame/shared_state.h"
#include "help/help_screens.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/text.h"
#include "printing/printer.h"
#include "printing/report_writer.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/windows.h"

std::string DayTitleText() {
  const PlainDate date = WorkingDate();
  if (!DateValid(date)) return "";
  char kept[sizeof shared_state.edit_buffer];
  std::memcpy(kept, shared_state.edit_buffer, sizeof kept);
  WeekdayName(WeekdayOfDate());
  std::string text = shared_state.edit_buffer;
  std::memcpy(shared_state.edit_buffer, kept, sizeof kept);
  return text + kMonthNames[date.month - 1] + std::to_string(date.day) + ", " +
         kYearTexts[date.year_index - 1];
}

std::string RecordDayTitle(const DayBook& book) {
  const std::string date_text = DayDateText(book);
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
  shared_state.printer_keycon_state = static_cast<std::int16_t>(
      shared_state.printer_state == 1 ? kKeyconNormal : kKeyconDim);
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
  std::memset(text, 0, book.row_size);
  std::memcpy(text, cleaned.data(), std::min<std::size_t>(cleaned.size(), book.row_size - 1));
}

void DrawRowText(int x, int y, const char* text, int max_width) {
  std::string shown;
  int width = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    width += platform::char_width(static_cast<unsigned char>(*c)) + 1;
    if (width > max_width) break;
    shown.push_back(*c);
  }
  if (!shown.empty()) platform::draw_text(x, y, shown.c_str());
}

void RememberLoadedDay(const DayBook& book, LoadedDay& loaded, int serial) {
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

bool PrintDayReport(int program, const char* print_file, const std::string& text) {
  SharedState& s = shared_state;
  const bool from_screen = s.print_from_screen == 99;
  if (!OpenReport(print_file)) return false;
  WriteReport(text);
  if (!CloseReport()) return false;
  if (!from_screen && check_printer(program) == 1) {
    if (platform::file_exists(print_file)) send_print_file(1, program);
    return false;
  }
  ShowBusyMessage(9);
  if (from_screen) {
    platform::pause_ticks(18);
    DrawPrinterKeycon(s.printer_keycon_state, 485, 58);
  } else {
    PauseWithDots();
  }
  ShowBusyMessage(200);
  // Without a ready printer the file stays on disk as the printout.
  if (s.printer_state == 1) send_report(program);
  return true;
}

bool ExportDayReport(const char* export_file, const std::string& text) {
  if (!OpenReport(export_file)) return false;
  WriteReport(text);
  return CloseReport();
}
