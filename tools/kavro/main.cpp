// kavro: the organizer's shell, in the place of the suite's KAVRO.EXE: the program a user
// starts. It works in the organizer's data directory, shows the main menu and starts the
// module (kavro11) in its own place with the launch vector; the module starts the shell again
// in its place, with the return vector, when the user leaves it.
//
//   kavro [DIRECTORY]              the main menu
//   kavro --terminal [DIRECTORY]   the main menu in the terminal
//   kavro --edit                   pick and edit a plan at once
//   kavro --new "NAME"             start a new plan for the customer NAME at once
//   kavro --print                  print a plan at once
//   kavro --calendar, --tickler, --phones
//                                  the Calendar, the Activity Tickler, the Phone List at once
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell.h"
#include "terminal_menu.h"
#include "window_menu.h"

namespace {

using shell::fs::path;

// What the command line asks for.
struct Request {
  int mode = 0;  // a launch mode to start at once, 0 for the menu
  std::string customer;
  bool terminal = false;
  std::string directory;
};

void print_usage() {
  std::cout << "usage: kavro [--terminal] [--edit | --new NAME | --print | --calendar | --tickler |\n"
               "             --phones] [DIRECTORY]\n"
               "  The Sales KAVRO Organizer: its main menu, working in the data directory\n"
               "  DIRECTORY, else KAVRO_DATA, else $XDG_DATA_HOME/kavro (~/.local/share/kavro),\n"
               "  made and prepared the first time.\n"
               "  --terminal    the main menu in the terminal instead of a window\n"
               "  --edit        pick and edit a plan at once\n"
               "  --new NAME    start a new plan for the customer NAME at once\n"
               "  --print       print a plan at once\n"
               "  --calendar    the Calendar at once\n"
               "  --tickler     the Activity Tickler at once\n"
               "  --phones      the Phone List at once\n";
}

// Reads the options; false with a complaint for a command line it cannot take.
bool read_request(int argc, char** argv, Request* request, std::string* complaint) {
  const struct {
    const char* option;
    int mode;
  } kAtOnce[] = {{"--edit", shell::kModeEdit},         {"--print", shell::kModePrint},
                 {"--calendar", shell::kModeCalendar}, {"--tickler", shell::kModeTickler},
                 {"--phones", shell::kModePhoneList},  {"--new", shell::kModeNew}};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--terminal") {
      request->terminal = true;
      continue;
    }
    bool known = false;
    for (const auto& at_once : kAtOnce) {
      if (argument != at_once.option) continue;
      known = true;
      if (request->mode != 0) {
        *complaint = "choose one of --edit, --new, --print, --calendar, --tickler and --phones";
        return false;
      }
      request->mode = at_once.mode;
      if (at_once.mode == shell::kModeNew) {
        if (i + 1 >= argc) {
          *complaint = "--new needs the customer's name";
          return false;
        }
        if (!shell::customer_name_of(shell::trimmed(argv[++i]), &request->customer, complaint)) {
          return false;
        }
      }
    }
    if (known) continue;
    if (argument.empty() || argument[0] == '-' || !request->directory.empty()) {
      *complaint = "cannot take the argument \"" + argument + "\"";
      return false;
    }
    request->directory = argument;
  }
  return true;
}

int run_menu(const shell::Settings& settings) {
  return settings.terminal ? shell::run_terminal_menu(settings) : shell::run_window_menu(settings);
}

}  // namespace

int main(int argc, char** argv) {
  shell::Settings settings = shell::read_settings();

  // The module comes back by starting the shell with its return vector, in the data directory.
  if (argc >= 8 && std::strcmp(argv[1], "KAVRO.EXE") == 0) {
    settings.hover_help_on = std::strcmp(argv[4], "1") == 0 ? 1 : 0;
    settings.pointer_style = std::strcmp(argv[7], "2") == 0 ? 2 : 1;
    shell::keep_settings(settings);
    if (settings.terminal) {
      const std::string program = argv[3];
      const char* name = program == "7"   ? "the Calendar"
                         : program == "8" ? "the Activity Tickler"
                         : program == "2" ? "the Phone List"
                                          : "the Sales Cycle Planner";
      std::cout << "Back from " << name << ".\n";
    }
    std::string problem;
    if (!shell::enter_data_directory(".", &problem)) {
      std::cerr << "kavro: " << problem << "\n";
      return 1;
    }
    return run_menu(settings);
  }

  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_usage();
    return 0;
  }

  Request request;
  std::string complaint;
  if (!read_request(argc, argv, &request, &complaint)) {
    std::cerr << "kavro: " << complaint << "\n";
    print_usage();
    return 1;
  }
  settings.terminal = request.terminal;

  // The module would only end at once: better to say why before any menu.
  std::string problem = platform::backend_problem();
  if (!problem.empty()) {
    std::cerr << "kavro: the organizer cannot open its window: " << problem << "\n";
    return 1;
  }

  if (!shell::enter_data_directory(shell::chosen_data_directory(request.directory), &problem)) {
    std::cerr << "kavro: " << problem << "\n";
    return 1;
  }
  if (request.mode == 0) return run_menu(settings);
  shell::start_module(request.mode, request.customer, settings);
  return 1;
}
