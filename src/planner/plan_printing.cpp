// The plan report and the plan export. The report (SALESPLN.PRN) lays one phase, or all five
// on two pages, out in columns for the printer; the export (SALESPLN.TXT) lists the customer
// and the answers that are filled in, phase by phase, as plain text.
#include "planner/plan_printing.h"

#include <cstdio>
#include <string>

#include "frame/shared_state.h"
#include "frame/way_out.h"
#include "planner/plan_records.h"
#include "platform/dos.h"
#include "printing/printer.h"
#include "printing/report_writer.h"
#include "ui/drawing.h"
#include "ui/windows.h"

namespace {

constexpr const char* kReportFile = "SALESPLN.PRN";
constexpr const char* kExportFile = "SALESPLN.TXT";
constexpr int kPlannerReport = 9;

// The report's columns at which the answers start, by phase.
constexpr int kAnswerColumn[kPlanPhaseCount] = {27, 55, 54, 45, 43};

// One item line of the report: the label after 2 spaces, blanks up to the answer's column,
// the answer, a line feed.
void WriteItem(const std::string& label, const std::string& answer, int column) {
  std::string line = "  " + label;
  if (line.size() < static_cast<std::size_t>(column)) line.resize(column, ' ');
  WriteReport(line + answer + "\n");
}

// A line feed, 32 spaces and "SALES CYCLE PLAN", four line feeds; the second page's heading
// has no line feed in front.
void WriteReportHeading(bool leading_line_feed) {
  if (leading_line_feed) WriteReportLineFeeds(1);
  WriteReport(std::string(32, ' ') + "SALES CYCLE PLAN");
  WriteReportLineFeeds(4);
}

// "Customer Name:" and the name (at most 70 characters); a name longer than 61 characters
// goes on under itself on the next line.
void WriteCustomerLine() {
  const std::string name = PlanCustomerName(shared_state.plan_record).substr(0, 70);
  WriteReport("  Customer Name:   " + name.substr(0, 61));
  if (name.size() > 61) WriteReport("\n" + std::string(19, ' ') + name.substr(61));
  WriteReportLineFeeds(1);
}

void WriteReportPhaseHeading(int p) {
  WriteReport(std::string(p == 0 ? 33 : 34, ' '));
  WritePhaseHeading(p + 1);
}

// The Prospect items: the products, the timeframe, and the decision makers and influencers
// each with their title. `gap` empty lines set the groups apart.
void WriteProspectItems(bool all_phases) {
  const int column = kAnswerColumn[0];
  const int gap = all_phases ? 1 : 2;
  WriteReportLineFeeds(1);
  WriteItem(PhaseLabel(0, 1) + " Interest:", PlanSlotText(1, 1), column);
  for (int slot = 2; slot <= 6; ++slot) WriteItem("", PlanSlotText(1, slot), column);
  for (int slot = 7; slot <= 15; ++slot) {
    // The timeframe and each person's line start a group; a title follows its person.
    if (slot == 7 || slot % 2 == 0) WriteReportLineFeeds(gap);
    WriteItem(PhaseLabel(slot - 5, 1), PlanSlotText(1, slot), column);
  }
  WriteReportLineFeeds(1);
}

// Three names of the Qualify phase (field 3), the first beside "Names:".
void WriteQualifyNames(int first_slot) {
  const int column = kAnswerColumn[1];
  WriteItem("Names:", PlanSlotText(3, first_slot), column);
  WriteItem("", PlanSlotText(3, first_slot + 1), column);
  WriteItem("", PlanSlotText(3, first_slot + 2), column);
}

void WriteQualifyItems(bool all_phases) {
  const int column = kAnswerColumn[1];
  for (int question = 0; question < 5; ++question) {
    if (question > 0) WriteReportLineFeeds(all_phases ? 1 : 2);
    WriteItem(PhaseLabel(question, 2), PlanSlotText(2, question + 1), column);
  }
  WriteReportLineFeeds(1);
  WriteQualifyNames(1);
  WriteReportLineFeeds(2);
  WriteItem(PhaseLabel(5, 2), PlanSlotText(2, 6), column);
  WriteReportLineFeeds(1);
  WriteQualifyNames(4);
  WriteReportLineFeeds(1);
  if (all_phases) WriteReport("\f");
}

// Verify, Commit and Closing: their questions, two line feeds before each in a single-phase
// report, and in the all-phases report two before the first and one before the others.
void WriteQuestionItems(int p, bool all_phases) {
  const PlanPhase& phase = plan_phases[p];
  for (int question = 0; question < phase.slot_count; ++question) {
    WriteReportLineFeeds(!all_phases || question == 0 ? 2 : 1);
    WriteItem(PhaseLabel(question, p + 1), PlanSlotText(phase.first_field, question + 1),
              kAnswerColumn[p]);
  }
  WriteReportLineFeeds(1);
}

void WriteReportPhase(int p, bool all_phases) {
  if (!all_phases) {
    WriteReportHeading(true);
    WriteReportPhaseHeading(p);
    WriteReportLineFeeds(3);
    WriteReportLineFeeds(1);
    WriteCustomerLine();
  } else if (p == 0 || p == 2) {
    // Each page starts with the report heading and the customer.
    WriteReportHeading(p == 0);
    WriteCustomerLine();
    WriteReportLineFeeds(3);
    WriteReportPhaseHeading(p);
    WriteReportLineFeeds(1);
  } else {
    WriteReportPhaseHeading(p);
    WriteReportLineFeeds(3);
  }
  if (p == 0) {
    WriteProspectItems(all_phases);
  } else if (p == 1) {
    WriteQualifyItems(all_phases);
  } else {
    WriteQuestionItems(p, all_phases);
  }
}

// The export lists only the answers that are filled in, in the order of the screens.
void WriteExportAnswer(int field, int slot) {
  const std::string answer = PlanSlotText(field, slot);
  if (!answer.empty()) WriteReport(answer + "\n");
}

void WriteExport() {
  WriteReport(PlanCustomerName(shared_state.plan_record) + "\n");
  for (int p = 0; p < kPlanPhaseCount; ++p) {
    WritePhaseHeading(p + 1);
    if (p == 1) {
      for (int slot = 1; slot <= 5; ++slot) WriteExportAnswer(2, slot);
      for (int slot = 1; slot <= 3; ++slot) WriteExportAnswer(3, slot);
      WriteExportAnswer(2, 6);
      for (int slot = 4; slot <= 6; ++slot) WriteExportAnswer(3, slot);
    } else {
      for (int slot = 1; slot <= plan_phases[p].slot_count; ++slot)
        WriteExportAnswer(plan_phases[p].first_field, slot);
    }
  }
  WriteReportLineFeeds(2);
}

void ExportPlan() {
  if (!OpenReport(kExportFile)) return;
  ShowBusyMessage(5);
  WriteExport();
  CloseReport();
}

void PrintReport() {
  SharedState& s = shared_state;
  const bool from_screen = s.print_from_screen == 99;
  if (!OpenReport(kReportFile)) {
    if (!from_screen) s.action_code = kActionLeave;
    return;
  }
  if (!from_screen) ClearWorkArea(15);

  const bool all_phases = s.last_key == '6';
  const int first = all_phases ? 0 : s.last_key - '1';
  const int last = all_phases ? kPlanPhaseCount - 1 : first;
  if (first >= 0 && last < kPlanPhaseCount) {
    for (int p = first; p <= last; ++p) WriteReportPhase(p, all_phases);
  }
  WriteReport("\f");
  if (!CloseReport()) {
    if (!from_screen) s.action_code = kActionLeave;
    return;
  }

  if (check_printer(kPlannerReport) == 1) {
    platform::delete_file(kReportFile);
    return_to_shell(1);
  }
  ShowPrintingPanel(from_screen);
  // Without a ready printer the file stays on disk as the printout. A last check that says
  // not to print has deleted the file already.
  if (s.printer_state == 1 && send_report(kPlannerReport) == 1) return_to_shell(1);
  if (!from_screen) s.action_code = kActionLeave;
}

}  // namespace

void WritePhaseHeading(int phase) {
  if (phase < 1 || phase > kPlanPhaseCount) return;
  WriteReport(std::string(plan_phases[phase - 1].capitals) + " PHASE");
  if (shared_state.action_code == kActionExport) WriteReportLineFeeds(1);
}

void PrintPlan() {
  if (shared_state.action_code == kActionExport) {
    ExportPlan();
  } else if (shared_state.action_code == kActionPrint) {
    PrintReport();
  }
}
