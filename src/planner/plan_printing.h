// The plan report and the plan export: the open plan written as text, the report to
// SALESPLN.PRN for the printer and the export to SALESPLN.TXT.
#pragma once

// Writes plan_record as a report (action_code 10: the phase of last_key, '6' for all five) or
// as an export (action_code 45).
void PrintPlan();

// Writes the heading of phase `phase` (1 Prospect .. 5 Closing) into print_stream: its name in
// capitals and " PHASE", with a line feed when exporting (action_code 45).
void WritePhaseHeading(int phase);
