// The DOS services the module uses, done natively: files, the few command lines it runs,
// overlaying the process with another program, and leaving.
#pragma once

#include <string>
#include <vector>

namespace platform {

bool file_exists(const std::string& path);
int delete_file(const std::string& path);       // 0 or -1
int remove_directory(const std::string& path);  // 0 or -1

// Runs one of the module's command lines without a shell: "cls", "TYPE file>LPT1",
// "DELETE file", "dir/b dir> file". Returns 0 on success, -1 otherwise (also for any other
// command line).
int run_command(const std::string& command_line);

// Replaces the process with the program (overlay mode). argv[0] is passed as given. Returns
// -1 only when the program could not be started.
int exec_overlay(const std::string& program, const std::vector<std::string>& argv);

// Ends the process with the code, after the backend has finished (window closed, shot taken).
[[noreturn]] void exit_program(int code);

}  // namespace platform
