// Calendar printing: the day in calendar_record as a printed page (CALENDAR.PRN, sent to the
// printer or left on disk) or as an export (CALENDAR.TXT).
#pragma once

// Prints (action_code 10) or exports (action_code 45) the day in calendar_record. A print from
// the printer keycon of the day screen (print_from_screen 99) has had its printer check; a
// print from the Print action makes its own and leaves action_code 99 for the main menu. A file
// that cannot be written is reported and nothing is printed.
void print_calendar();
