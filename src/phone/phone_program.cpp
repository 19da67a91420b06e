// The Phone List program as a pop-up: the name list, then the chosen person's card with its
// dialer.
#include "phone/phone_program.h"

#include "frame/shared_state.h"
#include "phone/phone_list.h"

void run_phone_program() {
  RunPhoneList();
  if (shared_state.action_code != kActionLeave) ShowPhoneCard();
}
