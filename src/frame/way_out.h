// The module's ways out: back to the shell with the return vector, or to DOS when the shell
// cannot be started. Every screen that ends the module calls these; they call no screen above
// the message windows.
#pragma once

#include <string>
#include <vector>

// The program number the return vector names in position 3: 9, the planner, unless the
// module ran the Calendar (7), the Activity Tickler (8) or the Phone List (2) on its own.
void set_returning_program(int program_code);

// The argument vector handed back to the shell (position 0 first).
std::vector<std::string> return_vector();

// Leaves the planner by overlaying the process with the shell; style 1 follows a database
// error. Never returns: when the shell cannot be started it ends through abort_to_dos.
[[noreturn]] void return_to_shell(int style);
// The orderly end when the shell cannot be started: notice, text mode, VIDEOBUF removed, exit 0.
[[noreturn]] void abort_to_dos();
