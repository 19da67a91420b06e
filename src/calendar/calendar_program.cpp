// The Calendar program's loop: its main menu, and the screens its choices lead to.
#include "calendar/calendar_program.h"

#include "frame/shared_state.h"
#include "menus/main_menu.h"

void run_calendar_program() {
  shared_state.program_code = 7;
  while (true) {
    RunMainMenu();
    if (shared_state.action_code == 99) return;
  }
}
