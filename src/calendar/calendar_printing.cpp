// The text of a printed and of an exported Calendar day, and the printing run around it.
#include "calendar/calendar_printing.h"

#include <string>

#include "calendar/day_records.h"
#include "calendar/day_screen.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "printing/printer.h"
#include "printing/report_writer.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/keycons.h"
#include "ui/windows.h"

namespace {

constexpr int kCalendarReport = 7;
constexpr const char* kPrintFile = "CALENDAR.PRN";
constexpr const char* kExportFile = "CALENDAR.TXT";

// The hour of slot k on the page ("5" ... "12" ... "8") and in the export (" 5" ... "20").
std::string PrintedHour(int k) { return std::to_string(k < 8 ? k + 5 : k - 7); }
std::string ExportedHour(int k) {
  const std::string hour = std::to_string(k + 5);
  return hour.size() == 1 ? " " + hour : hour;
}

void WriteBody(bool exporting) {
  for (int k = 0; k < 16; ++k) {
    const std::string text = DayRowText(calendar_days, k);
    if (exporting) {
      WriteReport("\n" + ExportedHour(k) + ":00 \t" + text);
      continue;
    }
    const std::string hour = PrintedHour(k);
    WriteReport(std::string(k == 0 ? "\n\n\n\n" : "\n\n\n") + std::string(5, ' ') + hour +
                ":00 " + (hour.size() == 1 ? " " : "") + (k <= 6 ? "A" : "P") + "M" +
                std::string(5, ' ') + text);
  }
}

void ExportDay() {
  if (!OpenReport(kExportFile)) return;
  date_from_text(DayDateText(calendar_days));
  WriteReport(std::string(DayDateText(calendar_days)) + "\n" + DayTitleText());
  WriteBody(true);
  WriteReport("\n\n\n");
  CloseReport();
}

void PrintDay() {
  SharedState& s = shared_state;
  const bool from_screen = s.print_from_screen == 99;
  if (!OpenReport(kPrintFile)) {
    if (!from_screen) s.action_code = 99;
    return;
  }
  WriteReport("\n\n" + std::string(31, ' ') + "CALENDAR INFORMATION\n\n\n\n" + std::string(5, ' ') +
              "Calendar for ");
  date_from_text(DayDateText(calendar_days));
  WriteReport(DayTitleText());
  WriteBody(false);
  WriteReport("\n\n\f");
  if (!CloseReport()) {
    if (!from_screen) s.action_code = 99;
    return;
  }
  if (!from_screen && check_printer(kCalendarReport) == 1) {
    if (platform::file_exists(kPrintFile)) send_print_file(1, kCalendarReport);
    s.action_code = 99;
    return;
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
  if (s.printer_state == 1) send_report(kCalendarReport);
  if (!from_screen) s.action_code = 99;
}

}  // namespace

void print_calendar() {
  if (shared_state.action_code == 45) {
    ExportDay();
  } else if (shared_state.action_code == 10) {
    PrintDay();
  }
  shared_state.field_exit = 0;
  shared_state.field_back = 0;
}
