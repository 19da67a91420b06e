// What both menus of the organizer's shell share: the launch modes it starts the module with,
// the settings it keeps between runs of the module, the data directory it works in, the
// printer state it keeps in the organizer parameters, and the start of the module in its place.
#pragma once

#include <filesystem>
#include <string>

namespace shell {

namespace fs = std::filesystem;

// Launch modes of the module.
inline constexpr int kModeEdit = 5;
inline constexpr int kModePrint = 10;
inline constexpr int kModeNew = 15;
inline constexpr int kModeCalendar = 30;
inline constexpr int kModeTickler = 31;
inline constexpr int kModePhoneList = 32;

// What the shell remembers between runs of the module. The process is overlaid by the module
// and the module overlays itself with the shell again, so these live in the environment,
// which survives both overlays. The printer state lives in the organizer parameters.
struct Settings {
  int hover_help_on = 0;  // 0 or 1, as the module hands it back
  int pointer_style = 1;  // 1 the pointer of the mouse driver, 2 the module's own
  bool terminal = false;  // the menu in the terminal instead of the window
};
Settings read_settings();
void keep_settings(const Settings& settings);

// The data directory the organizer works in: the directory argument when given, else
// KAVRO_DATA, else $XDG_DATA_HOME/kavro (~/.local/share/kavro when XDG_DATA_HOME is unset or
// not an absolute path).
fs::path chosen_data_directory(const std::string& argument);

// Makes the directory when missing, makes it the current one and prepares it (the data tool's
// init, or at least the fonts and VIDEOBUF). False, with the reason, when it cannot be used.
bool enter_data_directory(const fs::path& directory, std::string* problem);

// The printer state to pass: the one kept in the organizer parameters of the current
// directory, where a state not tested yet is first tested (ready when LPT1 takes jobs or
// KAVRO_LPT1 names a target, else print to a file) and kept.
int printer_state_to_pass();

// The printer setting chosen in a menu: LPT1 tested now, the state kept (1 ready, 0 print to a
// file); `found` says what the test found.
int test_printer(std::string* found);

// Words for a printer state.
const char* printer_words(int printer_state);

// A name the plan key can hold, in code page 437: not empty, printable, at most 67
// characters. False, with the complaint, otherwise.
bool acceptable_customer_name(const std::string& name, std::string* complaint);
// The name typed (UTF-8) as the plan key holds it, in code page 437, when the key can hold it.
bool customer_name_of(const std::string& typed, std::string* name, std::string* complaint);
std::string trimmed(const std::string& text);

// Starts the module in the shell's place. Returns only when it could not be started, after
// saying so on the standard error.
void start_module(int mode, const std::string& customer, const Settings& settings);

}  // namespace shell
