// What the module takes from the machine at start and gives back on the way out: the keyboard
// traps, the six fonts and the text mode.
#pragma once

// The five keyboard traps: switched on at start, off before leaving.
void install_keyboard_traps();
void remove_keyboard_traps();

// Loads the six fonts into their slots in order; a slot that still holds its font keeps it, so
// that loading again after free_fonts never loses the font of slot 4. A font that cannot be
// loaded ends the program with the font error page.
void load_fonts();
// Frees the fonts of slots 1, 2, 3, 5 and 6; slot 4 stays loaded until the process ends.
void free_fonts();

// Sets the video mode recorded in the organizer parameters.
void restore_text_mode();
