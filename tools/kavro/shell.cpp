// The shell's common ground: settings kept in the environment across the overlays, the data
// directory chosen and prepared, the printer state kept in the organizer parameters, and the
// module started in the shell's place with the launch vector.
#include "shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <vector>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "platform/code_page.h"
#include "platform/dos.h"
#include "platform/printer.h"

namespace shell {

namespace {

constexpr const char* kSettingsVariable = "KAVRO_SHELL_SETTINGS";

// The longest customer name whose plan key still fits its 74 bytes.
constexpr std::size_t kLongestCustomerName = 67;

// What the data tool's init makes; any of them missing and the directory is prepared again
// (init leaves what exists alone).
const char* const kPreparedFiles[] = {"KAVPARAM.KDB", "MONTHS.KDB", "PHONE.KDB",  "KAVHELP.KDB",
                                      "HLV13.GFT",    "HLV16.GFT",  "HLV20.GFT",  "SSM15.GFT",
                                      "BIT5X8.GFT",   "BIT5X7.GFT", "VIDEOBUF"};
const char* const kFontFiles[] = {"HLV13.GFT", "HLV16.GFT",  "HLV20.GFT",
                                  "SSM15.GFT", "BIT5X8.GFT", "BIT5X7.GFT"};

fs::path module_program() {
  const char* module = std::getenv("KAVRO_MODULE");
  if (module != nullptr && module[0] != '\0') return module;
  return fs::path(platform::directory_of_this_program()) / "kavro11";
}

// Runs a program with its output on the shell's standard error and waits for it; its exit
// status, or -1 when it could not run.
int run_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    dup2(2, 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

bool prepared() {
  for (const char* name : kPreparedFiles) {
    if (!fs::exists(name)) return false;
  }
  return true;
}

// The databases other programs of the suite would have made, through the data tool, and in
// any case the six fonts and VIDEOBUF.
void prepare_data_directory() {
  if (prepared()) return;
  fs::path data_tool = fs::path(platform::directory_of_this_program()) / "kavro-db";
  if (access(data_tool.c_str(), X_OK) == 0) {
    std::cerr << "Preparing " << fs::current_path().string() << ": " << data_tool.string()
              << " init .\n";
    if (run_and_wait(data_tool.string(), {data_tool.string(), "init", "."}) != 0) {
      std::cerr << "kavro: the data tool could not prepare this directory\n";
    }
  }
  fs::path fonts = fs::path(platform::shared_files_directory()) / "fonts";
  for (const char* name : kFontFiles) {
    if (fs::exists(name)) continue;
    std::error_code error;
    fs::copy_file(fonts / name, name, error);
    if (error) {
      std::cerr << "kavro: cannot copy " << (fonts / name).string() << ": " << error.message()
                << "\n";
    }
  }
  std::error_code error;
  fs::create_directory("VIDEOBUF", error);
}

}  // namespace

Settings read_settings() {
  Settings settings;
  const char* text = std::getenv(kSettingsVariable);
  int hover = 0;
  int pointer = 0;
  int terminal = 0;
  if (text != nullptr && std::sscanf(text, "%d %d %d", &hover, &pointer, &terminal) == 3) {
    if (hover == 0 || hover == 1) settings.hover_help_on = hover;
    if (pointer == 1 || pointer == 2) settings.pointer_style = pointer;
    settings.terminal = terminal == 1;
  }
  return settings;
}

void keep_settings(const Settings& settings) {
  std::string text = std::to_string(settings.hover_help_on) + " " +
                     std::to_string(settings.pointer_style) + " " +
                     (settings.terminal ? "1" : "0");
  setenv(kSettingsVariable, text.c_str(), 1);
}

fs::path chosen_data_directory(const std::string& argument) {
  if (!argument.empty()) return argument;
  const char* data = std::getenv("KAVRO_DATA");
  if (data != nullptr && *data != '\0') return data;
  // Relative values of XDG_DATA_HOME are to be ignored, as the base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "kavro";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && *home != '\0' ? home : ".") / ".local/share/kavro";
}

bool enter_data_directory(const fs::path& directory, std::string* problem) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error || !fs::is_directory(directory)) {
    *problem = "cannot make the data directory " + directory.string() +
               (error ? ": " + error.message() : ": it is not a directory");
    return false;
  }
  fs::current_path(directory, error);
  if (error) {
    *problem = "cannot work in the data directory " + directory.string() + ": " + error.message();
    return false;
  }
  prepare_data_directory();
  return true;
}

int printer_state_to_pass() {
  read_parameters();
  if (shared_state.printer_state == 0 || shared_state.printer_state == 1) {
    return shared_state.printer_state;
  }
  const platform::Lpt1Target target = platform::describe_lpt1();
  shared_state.printer_state = target.named || target.takes_jobs ? 1 : 0;
  save_parameters(0, 0, 0, 0);
  return shared_state.printer_state;
}

int test_printer(std::string* found) {
  read_parameters();
  const platform::Lpt1Target target = platform::describe_lpt1();
  shared_state.printer_state = target.takes_jobs ? 1 : 0;
  save_parameters(0, 0, 0, 0);
  *found = target.description;
  return shared_state.printer_state;
}

const char* printer_words(int printer_state) {
  switch (printer_state) {
    case 0: return "print to a file";
    case 1: return "printer ready";
    default: return "not tested yet";
  }
}

bool acceptable_customer_name(const std::string& name, std::string* complaint) {
  if (name.empty()) {
    *complaint = "the customer name is empty";
    return false;
  }
  if (name.size() > kLongestCustomerName) {
    *complaint = "the customer name is longer than 67 characters";
    return false;
  }
  for (char c : name) {
    if (!platform::cp437_printable(static_cast<std::uint8_t>(c))) {
      *complaint = "the customer name holds a character that is not printable";
      return false;
    }
  }
  return true;
}

bool customer_name_of(const std::string& typed, std::string* name, std::string* complaint) {
  if (typed.empty()) {
    *complaint = "the customer name is empty";
    return false;
  }
  platform::Utf8Failure failure;
  if (!platform::utf8_to_cp437(typed, name, &failure)) {
    if (failure.bad_encoding) {
      *complaint = "the customer name is not UTF-8 text";
    } else {
      std::string character;
      platform::append_utf8(&character, failure.code_point);
      *complaint = "the customer name holds \"" + character +
                   "\", which the organizer's character set (code page 437) lacks";
    }
    return false;
  }
  return acceptable_customer_name(*name, complaint);
}

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

void start_module(int mode, const std::string& customer, const Settings& settings) {
  keep_settings(settings);
  const int printer_state = printer_state_to_pass();
  std::string program = module_program().string();
  // The shell writes the blanks of a name as 0x1F so that the name stays one argument.
  std::string customer_text = customer.empty() ? "0" : customer;
  for (char& c : customer_text) {
    if (c == ' ') c = 0x1F;
  }
  std::cout.flush();
  platform::exec_overlay(program, {program, "KAVRO11.EXE", "0", std::to_string(mode),
                                   std::to_string(settings.hover_help_on),
                                   std::to_string(printer_state), customer_text, "1",
                                   std::to_string(settings.pointer_style)});
  std::cerr << "kavro: cannot start the Sales Cycle Planner (" << program << ")\n";
}

}  // namespace shell
