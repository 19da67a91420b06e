// The text of a printed and of an exported Activity Tickler day, handed to the day printing run.
#include "tickler/tickler_printing.h"

#include <string>

#include "calendar/day_records.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"

namespace {

constexpr int kTicklerReport = 8;

}  // namespace

std::string TicklerPrintText() {
  std::string text = "\n\n" + std::string(32, ' ') + "ACTIVITY REPORT\n\n\n\n" +
                     std::string(2, ' ') + "Activity Tickler for " + RecordDayTitle(tickler_days);
  // Rows without text still get their numbered label, so the numbers match the lines on the day
  // screen.
  for (int j = 0; j < tickler_days.row_count; ++j) {
    // The title carries no line feed of its own: the first gap ends its line and leaves four blank
    // ones, later gaps leave two.
    text += j == 0 ? "\n\n\n\n\n" : "\n\n\n";
    text += "  Activity " + std::to_string(j + 1) + ":   " + DayRowText(tickler_days, j);
  }
  return text + "\n\n\f";
}

std::string TicklerExportText() {
  std::string text = std::string(DayDateText(tickler_days)) + "\n";
  text += RecordDayTitle(tickler_days);
  for (int j = 0; j < tickler_days.row_count; ++j) {
    // The tab splits number and text into two columns.
    text += "\n" + std::to_string(j + 1) + "\t" + DayRowText(tickler_days, j);
  }
  return text + "\n\n\n";
}

// The text is built in full before the report run is called. Any other action_code writes nothing
// but still clears the key state below.
void print_tickler() {
  SharedState& s = shared_state;
  if (s.action_code == kActionExport) {
    ExportDayReport("TICKLER.TXT", TicklerExportText());
  } else if (s.action_code == kActionPrint) {
    PrintDayReport(kTicklerReport, "TICKLER.PRN", TicklerPrintText());
  }
  s.field_exit = 0;
  s.field_back = 0;
  s.last_key = 0;
}
