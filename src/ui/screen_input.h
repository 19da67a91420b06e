// The wait of the screens' input loops (the menus, the lists, the dialer): the pointer shown
// until a key or a mouse press comes, the hover texts kept up to date meanwhile; and the
// pointer set-up with which the screens open.
#pragma once

#include <functional>

#include "platform/input.h"

// The key of a character typed that the code page lacks: a character no screen takes, so that
// each refuses it as it refuses any other.
inline constexpr int kCharacterWithoutCodePage = 0x200;

struct ScreenInput {
  int key = 0;                  // the key read, extended keys as 0x100 + scan code; 0 for a press
  bool right_button = false;    // the press was of the right button
  platform::ButtonEvents press{};
};

// Shows the pointer and waits for a key or a press of the left button, or with take_right of
// either button; while hover help is on, `hover` is given the pointer's position on every pass.
// Then hides the pointer and reads the key. Where the right button is not taken its presses are
// taken and dropped, so that no later screen sees them.
// The window's title names the organizer and the program shown, and in the planner the
// customer: "Sales KAVRO Organizer — Calendar". Every wait for input keeps it up to date.
void ShowProgramInWindowTitle();

ScreenInput WaitForScreenInput(bool take_right, const std::function<void(int x, int y)>& hover);

// Sets the pointer up as the module's screens open: resets the mouse driver, installs the
// pointing hand unless pointer_style is 1, keeps the pointer in x 10..630, y 40..340 and puts it
// at (x, y).
void SetUpPointingHand(int x, int y);
