// Stand-in for the Phone List until it is built: the pop-up shows its loading notice and
// closes, so the screen underneath simply comes back. This file goes when the Phone List
// arrives.
#include "phone/phone_program.h"

void run_phone_program() {}
