// Stand-ins for the help screens until they are built: the help returns at once and the word
// buttons are not drawn. This file goes when the help screens arrive.
#include "help/help_screens.h"

void show_help() {}

void DrawWordButton(int, int, int) {}
