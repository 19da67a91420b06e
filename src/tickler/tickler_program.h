// The Activity Tickler program: its main menu and the day screens behind it, run as a pop-up
// program.
#pragma once

// Runs the Activity Tickler from its main menu until the user leaves it (or a database failure
// ends it). The caller keeps and puts back what the screen under it needs.
void run_tickler_program();
