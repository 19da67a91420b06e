// The text of a printed and of an exported Calendar day, and the printing run around it.
#include "calendar/calendar_printing.h"

#include <string>

#include "calendar/day_records.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"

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

std::string Body(bool exporting) {
  std::string body;
  for (int k = 0; k < 16; ++k) {
    const std::string text = DayRowText(calendar_days, k);
    if (exporting) {
      body += "\n" + ExportedHour(k) + ":00 \t" + text;
      continue;
    }
    const std::string hour = PrintedHour(k);
    body += std::string(k == 0 ? "\n\n\n\n" : "\n\n\n") + std::string(5, ' ') + hour + ":00 " +
            (hour.size() == 1 ? " " : "") + (k <= 6 ? "A" : "P") + "M" + std::string(5, ' ') +
            text;
  }
  return body;
}

void ExportDay() {
  const std::string date_text = DayDateText(calendar_days);
  ExportDayReport(kExportFile, date_text + "\n" + RecordDayTitle(calendar_days) + Body(true) + "\n\n\n");
}

void PrintDay() {
  const std::string heading = "\n\n" + std::string(31, ' ') + "CALENDAR INFORMATION\n\n\n\n" +
                              std::string(5, ' ') + "Calendar for ";
  PrintDayReport(kCalendarReport, kPrintFile, heading + RecordDayTitle(calendar_days) + Body(false) + "\n\n\f");
  // A print from the Print action goes back to the main menu, whatever became of it.
  if (shared_state.print_from_screen != 99) shared_state.action_code = kActionLeave;
}

}  // namespace

void print_calendar() {
  if (shared_state.action_code == kActionExport) {
    ExportDay();
  } else if (shared_state.action_code == kActionPrint) {
    PrintDay();
  }
  shared_state.field_exit = 0;
  shared_state.field_back = 0;
}
