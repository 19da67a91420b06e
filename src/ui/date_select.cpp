// The Select Date Menu.
#include "ui/date_select.h"

#include "frame/shared_state.h"
#include "ui/dates.h"

void SelectDate() {
  // Until the menu is drawn, the working date stays and the menu is left as with Esc.
  SharedState& s = shared_state;
  s.last_key = 27;
  s.action_code = 99;
  s.saved_action_code = 99;
  s.transfer_count = 0;
  s.transfer_state = 0;
  s.screen_result = 11111;
}
