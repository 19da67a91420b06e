// The Activity Tickler program's loop: its main menu, the Select Date Menu of Set and of a
// transfer's target, the date list of Edit and Print, the day screen, and the way back to the
// menu or out of the program.
#include "tickler/tickler_program.h"

#include <cstring>

#include "calendar/date_list.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"
#include "tickler/tickler_screen.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/screen_hooks.h"
#include "ui/windows.h"

namespace {

void ReturnToMenuNotice() {
  ClearWorkArea(3);
  ShowMessage(22);
}

// The day of Today's (the clock's date) or of Set (chosen in the Select Date Menu). A clock
// outside the years the programs hold is told to the user, who chooses the date instead.
// False when the menu was left without a date.
bool NewDayDate() {
  SharedState& s = shared_state;
  if (s.view_mode != kViewTicklerChosen) {
    if (take_clock_date()) return true;
    ShowMessage(406);
    s.view_mode = kViewTicklerChosen;
  }
  return SelectDayDate(404);
}

// Opens the day and runs its screen; a day to print is printed and leaves action_code 10.
void RunDay() {
  open_tickler_day();
  if (shared_state.action_code == kActionLeave || shared_state.action_code == kActionPrint) return;
  edit_tickler_day();
}

// One pass from the main menu's choice. False when the program is to end.
bool RunChoice() {
  SharedState& s = shared_state;
  if (s.action_code == kActionNew) s.start_kind = 1;
  if (s.action_code == kActionEdit) s.start_kind = 2;

  if (s.action_code == kActionNew) {
    if (!NewDayDate()) {
      ReturnToMenuNotice();
      return true;
    }
    RunDay();
    if (s.action_code == kActionLeave) {
      ReturnToMenuNotice();
      return true;
    }
  }
  // Edit and Print, and a day left after a save or delete of a stored day: the date list.
  if (s.action_code != kActionNew && s.action_code != kActionTransfer) {
    const bool printing = s.action_code == kActionPrint;
    choose_stored_date(1);
    if (s.action_code == kActionLeave) return true;
    RunDay();
    if (printing) return true;
    if (s.action_code == kActionLeave) {
      ReturnToMenuNotice();
      return true;
    }
  }
  // A transfer's target day, and any transfer started from it.
  while (s.action_code == kActionTransfer) {
    if (!SelectDayDate(0)) return true;
    RunDay();
    if (s.action_code == kActionLeave) {
      ReturnToMenuNotice();
      return true;
    }
  }
  // A new day saved, or a stored day saved or deleted after the list: the Tickler is done.
  return false;
}

}  // namespace

void run_tickler_program() {
  SharedState& s = shared_state;
  s.program_code = kProgramTickler;
  ClearWorkArea(15);
  s.tickler_menu_left = 0;
  s.tickler_date_changed_by_title = 0;
  DropTransfer();
  while (true) {
    screen_hooks.run_main_menu();
    if (s.action_code == kActionLeave) return;
    if (!RunChoice()) return;
  }
}
