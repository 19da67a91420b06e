// The Calendar program: its main menu and the day screens behind it, run as a pop-up program.
#pragma once

// Runs the Calendar from its main menu until the user leaves it (or a database failure ends
// it). program_code is 7 meanwhile; the caller keeps and puts back what the screen under it
// needs.
void run_calendar_program();
