// kavro: the stand-in for the suite's shell KAVRO.EXE, the program a user starts. A plain
// terminal menu that starts the Sales Cycle Planner module (kavro11) in its own place with the
// launch vector, and that the module starts again in its place, with the return vector, when
// the user leaves the planner.
//
//   kavro                 the menu
//   kavro --edit          pick and edit a plan at once
//   kavro --new "NAME"    start a new plan for the customer NAME at once
//   kavro --print         print a plan at once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/code_page.h"
#include "platform/dos.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Launch modes of the module.
constexpr int kModeEdit = 5;
constexpr int kModePrint = 10;
constexpr int kModeNew = 15;

// The longest customer name whose plan key still fits its 74 bytes.
constexpr std::size_t kLongestCustomerName = 67;

// What the shell remembers between runs of the module. The process is overlaid by the module
// and the module overlays itself with the shell again, so these live in the environment,
// which survives both overlays.
struct ShellSettings {
  int hover_help_on = 0;  // 0 or 1, as the module hands it back
  int printer_state = 2;  // 0 print to a file, 1 printer ready, 2 not tested yet
  int pointer_style = 1;  // 1 the pointer of the mouse driver, 2 the module's own
};
constexpr const char* kSettingsVariable = "KAVRO_SHELL_SETTINGS";

ShellSettings read_settings() {
  ShellSettings settings;
  const char* text = std::getenv(kSettingsVariable);
  int hover = 0;
  int printer = 0;
  int pointer = 0;
  if (text != nullptr && std::sscanf(text, "%d %d %d", &hover, &printer, &pointer) == 3) {
    if (hover == 0 || hover == 1) settings.hover_help_on = hover;
    if (printer >= 0 && printer <= 2) settings.printer_state = printer;
    if (pointer == 1 || pointer == 2) settings.pointer_style = pointer;
  }
  return settings;
}

void keep_settings(const ShellSettings& settings) {
  std::string text = std::to_string(settings.hover_help_on) + " " +
                     std::to_string(settings.printer_state) + " " +
                     std::to_string(settings.pointer_style);
  setenv(kSettingsVariable, text.c_str(), 1);
}

fs::path directory_of_this_program() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path();
  return self.parent_path();
}

fs::path module_program() {
  const char* module = std::getenv("KAVRO_MODULE");
  if (module != nullptr && module[0] != '\0') return module;
  return directory_of_this_program() / "kavro11";
}

// Runs a program and waits for it; its exit status, or -1 when it could not run.
int run_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// A data directory the module can work in: the databases other programs of the suite would
// have made, through the data tool, and in any case the six fonts and VIDEOBUF.
void prepare_data_directory() {
  if (fs::exists("HLV13.GFT")) return;
  fs::path data_tool = directory_of_this_program() / "kavro-db";
  if (access(data_tool.c_str(), X_OK) == 0) {
    std::cout << "Preparing this directory: " << data_tool.string() << " init .\n";
    if (run_and_wait(data_tool.string(), {data_tool.string(), "init", "."}) != 0) {
      std::cerr << "kavro: the data tool could not prepare this directory\n";
    }
  }
  fs::path fonts = directory_of_this_program() / "fonts";
  for (const char* name : {"HLV13.GFT", "HLV16.GFT", "HLV20.GFT", "SSM15.GFT", "BIT5X8.GFT",
                           "BIT5X7.GFT"}) {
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

// Starts the module in the shell's place. Returns only when it could not be started.
void start_module(int mode, const std::string& customer, const ShellSettings& settings) {
  keep_settings(settings);
  std::string program = module_program().string();
  // The shell writes the blanks of a name as 0x1F so that the name stays one argument.
  std::string customer_text = customer.empty() ? "0" : customer;
  for (char& c : customer_text) {
    if (c == ' ') c = 0x1F;
  }
  std::cout.flush();
  platform::exec_overlay(program, {program, "KAVRO11.EXE", "0", std::to_string(mode),
                                   std::to_string(settings.hover_help_on),
                                   std::to_string(settings.printer_state), customer_text, "1",
                                   std::to_string(settings.pointer_style)});
  std::cerr << "kavro: cannot start the Sales Cycle Planner (" << program << ")\n";
}

// The name typed (UTF-8) as the plan key holds it, in code page 437: not empty, printable, at
// most 67 characters. False, with the complaint, for a name the key cannot hold.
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
  if (name->size() > kLongestCustomerName) {
    *complaint = "the customer name is longer than 67 characters";
    return false;
  }
  for (char c : *name) {
    if (!platform::cp437_printable(static_cast<std::uint8_t>(c))) {
      *complaint = "the customer name holds a character that is not printable";
      return false;
    }
  }
  return true;
}

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

const char* printer_words(int printer_state) {
  switch (printer_state) {
    case 0: return "print to a file";
    case 1: return "printer ready";
    default: return "not tested yet";
  }
}

int run_menu(ShellSettings settings) {
  for (;;) {
    std::cout << "\nSales KAVRO Organizer\n"
              << "  1  Sales Cycle Planner: pick and edit a plan\n"
              << "  2  Sales Cycle Planner: new plan for a customer\n"
              << "  3  Sales Cycle Planner: print a plan\n"
              << "  4  Printer: " << printer_words(settings.printer_state) << " (change)\n"
              << "  5  Quit\n"
              << "Choice: " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::cout << "\n";
      return 0;
    }
    std::string choice = trimmed(line);
    if (choice == "1") {
      start_module(kModeEdit, "", settings);
    } else if (choice == "2") {
      std::cout << "Customer name: " << std::flush;
      std::string name;
      if (!std::getline(std::cin, name)) return 0;
      std::string customer;
      std::string complaint;
      if (customer_name_of(trimmed(name), &customer, &complaint)) {
        start_module(kModeNew, customer, settings);
      } else {
        std::cout << "Not started: " << complaint << ".\n";
      }
    } else if (choice == "3") {
      start_module(kModePrint, "", settings);
    } else if (choice == "4") {
      // Round the three states: not tested, ready, to a file.
      settings.printer_state = settings.printer_state == 2 ? 1 : settings.printer_state == 1 ? 0 : 2;
      keep_settings(settings);
    } else if (choice == "5" || choice == "q" || choice == "Q") {
      return 0;
    } else if (!choice.empty()) {
      std::cout << "Type 1, 2, 3, 4 or 5.\n";
    }
  }
}

void print_usage() {
  std::cout << "usage: kavro [--edit | --new NAME | --print]\n"
               "  The stand-in for the organizer's shell: a menu that starts the Sales Cycle\n"
               "  Planner in the current directory (prepared the first time).\n"
               "  --edit        pick and edit a plan at once\n"
               "  --new NAME    start a new plan for the customer NAME at once\n"
               "  --print       print a plan at once\n";
}

}  // namespace

int main(int argc, char** argv) {
  ShellSettings settings = read_settings();

  // The module comes back by starting the shell with its return vector.
  if (argc >= 8 && std::strcmp(argv[1], "KAVRO.EXE") == 0) {
    settings.hover_help_on = std::strcmp(argv[4], "1") == 0 ? 1 : 0;
    settings.pointer_style = std::strcmp(argv[7], "2") == 0 ? 2 : 1;
    keep_settings(settings);
    if (std::strcmp(argv[3], "9") == 0) std::cout << "Back from the Sales Cycle Planner.\n";
    prepare_data_directory();
    return run_menu(settings);
  }

  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_usage();
    return 0;
  }

  int mode = 0;
  std::string customer;
  if (argc == 2 && std::strcmp(argv[1], "--edit") == 0) {
    mode = kModeEdit;
  } else if (argc == 2 && std::strcmp(argv[1], "--print") == 0) {
    mode = kModePrint;
  } else if (argc == 3 && std::strcmp(argv[1], "--new") == 0) {
    mode = kModeNew;
    std::string complaint;
    if (!customer_name_of(trimmed(argv[2]), &customer, &complaint)) {
      std::cerr << "kavro: " << complaint << "\n";
      return 1;
    }
  } else if (argc != 1) {
    print_usage();
    return 1;
  }

  // The module would only end at once: better to say why before any menu.
  std::string problem = platform::backend_problem();
  if (!problem.empty()) {
    std::cerr << "kavro: the Sales Cycle Planner cannot open its window: " << problem << "\n";
    return 1;
  }

  prepare_data_directory();
  if (mode == 0) return run_menu(settings);
  start_module(mode, customer, settings);
  return 1;
}
