// Stand-in for the Activity Tickler until it is built: the pop-up opens and closes at once, so
// the screen underneath simply comes back. This file goes when the Tickler arrives.
#include "tickler/tickler_program.h"

void run_tickler_program() {}
