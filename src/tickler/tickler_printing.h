// Activity Tickler printing: the day in tickler_record as a printed page (TICKLER.PRN, sent to
// the printer or left on disk) or as an export (TICKLER.TXT).
#pragma once

#include <string>

// The texts of a printed and of an exported day, from tickler_record (the working date is set
// from its date text on the way).
std::string TicklerPrintText();
std::string TicklerExportText();

// Prints (action_code 10) or exports (action_code 45) the day in tickler_record. A print from
// the printer keycon of the day screen (print_from_screen 99) has had its printer check; a
// print from the Print action makes its own. A file that cannot be written is reported and
// nothing is printed. action_code is left as it was.
void print_tickler();
