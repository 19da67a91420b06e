// Printer output: the printer status of LPT1, the printer windows and the printer keycon's
// right-button test.
#pragma once

// The right-button action of the printer keycon (x 485..525, y 45..73) on the edit screens:
// asks whether to make the printer available or not, tests it, and redraws the keycon.
void toggle_printer();
