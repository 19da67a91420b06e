// The stored-date list of the Calendar and the Activity Tickler.
#include "calendar/date_list.h"

#include "calendar/day_records.h"
#include "frame/shared_state.h"

void choose_stored_date(int program) {
  // Until the list is drawn, it is left as with Esc.
  shared_state.action_code = 99;
}
