// The DOS services the module uses, done natively: files, the few command lines it runs,
// overlaying the process with another program, and leaving.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// File names are DOS names: the case of the letters does not matter ("plantmp.kdb" finds
// PLANTMP.KDB) and a backslash separates directories.
bool file_exists(const std::string& path);
// Opens a file in binary mode (no text translation); the mode is that of fopen without "b".
std::FILE* open_file(const std::string& path, const char* mode);
int delete_file(const std::string& path);       // 0 or -1
int remove_directory(const std::string& path);  // 0 or -1

// Runs one of the module's command lines without a shell: "cls", "TYPE file>LPT1",
// "DELETE file", "dir/b dir> file". Returns 0 on success, -1 otherwise (also for any other
// command line).
int run_command(const std::string& command_line);

// Replaces the process with the program (overlay mode). argv[0] is passed as given. Returns
// -1 only when the program could not be started.
int exec_overlay(const std::string& program, const std::vector<std::string>& argv);

// The program started as the suite's shell "KAVRO.EXE": the setting KAVRO_SHELL, else the
// `kavro` program beside this one.
std::string shell_program();

// The folder this program was started from (its own file's folder).
std::string directory_of_this_program();

// The folder of the files the programs share (the fonts, the help sources): PREFIX/share/kavro
// when this program is installed as PREFIX/bin/NAME and that folder exists, else this program's
// own folder (a build, whose fonts/ lies beside the programs).
std::string shared_files_directory();

// Free extended memory ("XMS") for whole-screen buffers, in bytes: the setting KAVRO_XMS_KB in
// KiB, 16 MiB when unset; 0 means the machine has no XMS driver.
long free_xms_bytes();

// Ends the process with the code, after the backend has finished (window closed, shot taken).
[[noreturn]] void exit_program(int code);

}  // namespace platform
