// The text-mode page shown when one of the six fonts cannot be loaded at start-up.
#pragma once

// Restores a text mode, names the font of the slot (1..6) on the page, waits for a key and
// ends the program with exit code 0.
[[noreturn]] void ShowFontLoadError(int slot);
