// The single instance of the program-wide record.
#include "frame/shared_state.h"

SharedState shared_state;

void reset_shared_state() { shared_state = SharedState{}; }
