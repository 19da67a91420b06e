// The module's way in: the launch check and the launch vector, the run sequence of the Sales
// Cycle Planner, and the platform's preparation. The start-up stands above everything it starts;
// the ways out are in frame/way_out.h, the fonts and traps in frame/resources.h.
#pragma once

// The module's own file name, which the shell passes as position 1, and its module number.
inline constexpr const char* kModuleFileName = "KAVRO11.EXE";
inline constexpr int kModuleNumber = 11;

// Launch modes (position 3) are action codes (ActionCode): the planner's kActionEdit,
// kActionPrint, kActionNew and kActionPhoneList, and the organizer's own programs run on their
// own (kActionLaunchCalendar, kActionLaunchTickler, kActionLaunchPhoneList).

// The pop-up program (kPopupTickler, kPopupCalendar, kPopupPhone) a launch mode starts on its
// own, or 0 for the planner's modes.
int program_of_launch_mode(int launch_mode);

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

// The text-mode page that refuses a start by hand; never returns.
[[noreturn]] void show_direct_start_screen(int module_number);

// The module's main function: plan list, phase menu, phase screens or the printout.
void run_planner_sequence();

// Runs pop-up program n (kPopupTickler, kPopupCalendar, kPopupPhone) on its own over the
// organizer's empty work area, with the screen store installed for it and its nested pop-ups;
// returns when the user has left it. The return vector then names that program.
void run_program_on_its_own(int n);

// Prepares the platform for the module: the window or headless backend, what a headless run
// waits on, and an orderly end when the window is closed.
void start_module_graphics();
