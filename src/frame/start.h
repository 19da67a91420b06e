// The module's way in and out: the launch check and the launch vector, the run sequence of the
// Sales Cycle Planner, the fonts, and the two ways out (back to the shell, or to DOS).
#pragma once

#include <string>
#include <vector>

// The module's own file name, which the shell passes as position 1, and its module number.
inline constexpr const char* kModuleFileName = "KAVRO11.EXE";
inline constexpr int kModuleNumber = 11;

// Decimal conversion of a launch argument: leading blanks and a sign are accepted, the digits
// end at the first character that is not one, and no digits give 0. Numbers too large for an
// int are held at its limit.
int decimal_conversion(const char* text);

// Position `position` of the launch vector; a position the shell did not pass reads as "".
const char* launch_argument(int argc, char** argv, int position);

// Position 1 names the module exactly (case matters).
bool started_by_shell(int argc, char** argv);
// Position 2 is exactly "49": go straight back to the shell.
bool straight_back_to_shell(int argc, char** argv);

// Reads positions 3 to 8 into shared_state (launch mode, hover help, printer state, pointer,
// and for launch mode 15 the customer of positions 6 and 7). A position 7 outside 1..16 is
// taken as 1 and a position 6 longer than an entry of customer_names holds is cut to 104
// characters, so that no launch vector writes outside the list table.
void read_launch_arguments(int argc, char** argv);

// The five keyboard traps: switched on at start, off before leaving.
void install_keyboard_traps();
void remove_keyboard_traps();

// Loads the six fonts into their slots in order; a font that cannot be loaded ends the program
// with the font error page.
void load_fonts();
// Frees the fonts of slots 1, 2, 3, 5 and 6; slot 4 stays loaded until the process ends.
void free_fonts();

// Sets the video mode recorded in the organizer parameters.
void restore_text_mode();

// The text-mode page that refuses a start by hand; never returns.
[[noreturn]] void show_direct_start_screen(int module_number);

// The module's main function: plan list, phase menu, phase screens or the printout.
void run_planner_sequence();

// The argument vector handed back to the shell (position 0 first).
std::vector<std::string> return_vector();

// Leaves the planner by overlaying the process with the shell; style 1 follows a database
// error. Never returns: when the shell cannot be started it ends through abort_to_dos.
[[noreturn]] void return_to_shell(int style);
// The orderly end when the shell cannot be started: notice, text mode, VIDEOBUF removed, exit 0.
[[noreturn]] void abort_to_dos();

// Prepares the platform for the module: the window or headless backend, what a headless run
// waits on, and an orderly end when the window is closed.
void start_module_graphics();
