// Stand-ins for the pop-up programs until they are built: starting one does nothing, so the
// field editor simply goes on, and there are no keycons to redraw yet. This file goes when the
// pop-up programs arrive.
#include "menus/popups.h"

void StartPopup(int) {}

void RedrawKeycons(int, int) {}
