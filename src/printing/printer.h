// Printer output: the printer check of LPT1 before a report, the printer windows, the printer
// keycon's two mouse buttons, and sending a finished print file to the printer or deleting it.
// A report is written into its print file (base name + ".PRN") and then either sent to LPT1
// or left on disk as the user's printout; printer_state says which.
#pragma once

// The base name of the reports of a program (7 "CALENDAR", 8 "TICKLER", 9 "SALESPLN"); null
// for any other program number.
const char* report_base_name(int program_number);

// Decides where the report of the program goes, asking the user when the printer is not
// ready: 0 go on (printer_state 1 the printer, otherwise the print file), 1 do not print.
int check_printer(int program_number);

// The printer windows in the central window at (200, 115): 2 and 3 ask whether to make the
// printer available or unavailable and return 1 for the answer that wants it available;
// 10 and 100 say it is or is not available, 26..28 that the report of program type - 19 goes
// to its print file, 31 and 32 ask to connect it or to put paper in. The others return 0.
int show_printer_window(int type);

// Draws printer window `type` (frame, title, texts and pictures, with the hourglass of types
// 26..28) without its answer buttons; show_printer_window draws it this way.
void draw_printer_window(int type);

// The right-button action of the printer keycon (x 485..525, y 45..73) on the edit screens:
// asks whether to make the printer available or not, tests it, and redraws the keycon.
void toggle_printer();

// The left-button action of the printer keycon on the edit screens: asks the screen to print
// what it shows (action_code 10, last_key '<', print_from_screen 99, the old action_code kept
// in saved_action_code). The caller returns from its input loop with field_exit 2.
void print_from_printer_keycon();

// "TYPE base.PRN>LPT1" (delete 0) or "DELETE base.PRN" (delete 1) for the program's print
// file; returns the command's result (0, or -1 when it failed).
int send_print_file(int delete_file, int program_number);

// Sends the program's finished print file to the printer and deletes it, after one more
// printer check. Returns 1 when that check said not to print (the print file is deleted and
// the report takes its way out), otherwise 0. When the check turned printing to the file, or
// the printer did not take the file (the user is told so), the file stays on disk as the
// printout.
int send_report(int program_number);

// The "Printing" panel while a report is made ready: printed from a screen's printer keycon, a
// short pause and the printer keycon drawn again; from a menu, the panel's dots.
void ShowPrintingPanel(bool from_screen);
