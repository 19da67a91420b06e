// The Calendar program's loop: its main menu, the date list of Edit and Print, the Select
// Date Menu of Set and of a transfer's target, the day screen, and the way back to the menu.
#include "calendar/calendar_program.h"

#include <cstring>

#include "calendar/calendar_printing.h"
#include "calendar/date_list.h"
#include "calendar/day_records.h"
#include "calendar/day_screen.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"
#include "platform/dos.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/screen_hooks.h"
#include "ui/windows.h"

namespace {

void ReturnToMenuNotice() {
  ClearWorkArea(3);
  ShowMessage(21);
}

// Today's Calendar on a clock outside the years held: the user is told which years they are,
// and chooses a date instead.
void TodayOutsideTheYears() {
  ShowMessage(406);
  shared_state.view_mode = kViewChosenDate;
}

// The day screen and the days that follow from it (day changes, a transfer's target), until
// the user goes back to the menu. False when a failure ends the program.
bool RunDays() {
  SharedState& s = shared_state;
  while (true) {
    if ((s.action_code == kActionNew && s.view_mode != kViewCalendarToday) ||
        s.action_code == kActionTransfer) {
      if (!SelectDayDate(403)) return true;
    }
    open_day_screen();
    if (s.action_code == kActionPrint) {
      print_calendar();
      for (const char* file : calendar_days.temporary_files) {
        if (platform::file_exists(file)) platform::delete_file(file);
      }
    }
    if (s.action_code == kActionLeave) {
      ReturnToMenuNotice();
      return true;
    }
    edit_day();
    switch (s.action_code) {
      case kActionTransfer:
      case kActionDayChangeEdit:
      case kActionDayChangeNew:
        continue;
      case kActionLeave:
        ReturnToMenuNotice();
        return true;
      default:
        return false;
    }
  }
}

}  // namespace

void run_calendar_program() {
  SharedState& s = shared_state;
  s.program_code = kProgramCalendar;
  s.date_changed_by_title = 0;
  DropTransfer();
  take_clock_date();
  while (true) {
    screen_hooks.run_main_menu();
    if (s.action_code == kActionLeave) return;
    if (s.action_code == kActionNew) s.start_kind = 1;
    if (s.action_code == kActionEdit) s.start_kind = 2;
    if (s.action_code == kActionEdit || s.action_code == kActionPrint) {
      choose_stored_date(0);
      if (s.action_code == kActionLeave) continue;
    }
    if (s.action_code == kActionNew && s.view_mode == kViewCalendarToday && !take_clock_date())
      TodayOutsideTheYears();
    if (!RunDays()) return;
  }
}
