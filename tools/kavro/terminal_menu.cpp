// The organizer's main menu in the terminal: each choice a number typed on a line.
#include "terminal_menu.h"

#include <iostream>
#include <string>

namespace shell {

namespace {

// Returns without a word when the input ends at the prompt; std::cin is then left failed, which is
// how the caller learns of it.
void start_planner_for_new_customer(const Settings& settings) {
  std::cout << "Customer name: " << std::flush;
  std::string name;
  if (!std::getline(std::cin, name)) return;
  std::string customer;
  std::string complaint;
  // Trimming comes first, so a name of blanks only is refused as empty. What goes to the module is
  // the code page 437 form, not the UTF-8 typed.
  if (customer_name_of(trimmed(name), &customer, &complaint)) {
    start_module(kModeNew, customer, settings);
  } else {
    std::cout << "Not started: " << complaint << ".\n";
  }
}

}  // namespace

int run_terminal_menu(Settings settings) {
  // start_module writes this into the environment, so a shell that reads the settings back finds
  // the terminal menu still chosen.
  settings.terminal = true;
  for (;;) {
    // Building the printer line may itself test LPT1 and save the result, when the kept state is
    // neither 0 nor 1.
    std::cout << "\nSales KAVRO Organizer (data in " << fs::current_path().string() << ")\n"
              << "  1  Sales Cycle Planner: pick and edit a plan\n"
              << "  2  Sales Cycle Planner: new plan for a customer\n"
              << "  3  Sales Cycle Planner: print a plan\n"
              << "  4  Calendar\n"
              << "  5  Activity Tickler\n"
              << "  6  Phone List\n"
              << "  7  Printer: " << printer_words(printer_state_to_pass()) << " (test again)\n"
              << "  8  Quit\n"
              << "Choice: " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::cout << "\n";
      return 0;
    }
    const std::string choice = trimmed(line);
    if (choice == "1") {
      // Comes back only after a failed start, already reported on the standard error; the loop
      // then shows the menu again.
      start_module(kModeEdit, "", settings);
    } else if (choice == "2") {
      start_planner_for_new_customer(settings);
      // Without this check the menu would be printed once more before the next read failed.
      if (!std::cin) return 0;
    } else if (choice == "3") {
      start_module(kModePrint, "", settings);
    } else if (choice == "4") {
      start_module(kModeCalendar, "", settings);
    } else if (choice == "5") {
      start_module(kModeTickler, "", settings);
    } else if (choice == "6") {
      start_module(kModePhoneList, "", settings);
    } else if (choice == "7") {
      std::string found;
      // Stricter than the first test: a target that is named but takes no jobs gives 0 here.
      const int state = test_printer(&found);
      std::cout << "Printer: " << printer_words(state) << ": found " << found << ".\n";
      if (state == 0) {
        std::cout << "Reports stay in " << fs::current_path().string()
                  << " as SALESPLN.PRN, CALENDAR.PRN and TICKLER.PRN.\n";
      }
    } else if (choice == "8" || choice == "q" || choice == "Q") {
      return 0;
    } else if (!choice.empty()) {
      std::cout << "Type a number from 1 to 8.\n";
    }
  }
}

}  // namespace shell
