// The Phone List program run as a pop-up: the name list, then the chosen person's card with
// its dialer.
#pragma once

// Runs the Phone List until the user leaves the list or the card. The caller keeps and puts
// back what the screen under it needs.
void run_phone_program();
