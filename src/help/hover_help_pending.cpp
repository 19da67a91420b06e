// Stand-ins for the hover help boxes until they are built: no box opens and the handlers keep
// their state. This file goes when the hover help arrives.
#include "help/hover_help.h"

void show_hover_help(int, int, int) {}

void draw_prospect_field_help(int, int, int) {}
void draw_qualify_field_help(int, int, int) {}
void draw_status_help(int, int, int) {}

int update_day_hover(int, int, int state) { return state; }

int update_top_icon_hover(int, int, int state) { return state; }
