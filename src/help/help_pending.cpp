// Stand-in for the help screens until they are built: the help returns at once. This file goes
// when the help screens arrive.
#include "help/help_screens.h"

void show_help() {}
