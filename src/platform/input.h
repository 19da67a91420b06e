// Keyboard and mouse of the platform, in the shape of the BIOS keyboard service and the
// interrupt 33h mouse driver: the system polls them in its own loops.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Keyboard. Extended keys come as 0 and then the scan code on the next read.
inline constexpr int kScanF1 = 59;   // F1 59 ... F10 68
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
inline constexpr int kScanUp = 72;
inline constexpr int kScanDown = 80;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanHome = 71;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanShiftTab = 15;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanPageDown = 81;
// Keys of our own beyond the BIOS's scan codes. The window's text input gives each character
// as its code-page byte; a character the code page lacks comes as 0 and kScanNoCodePage, so
// that the program can refuse it. Ctrl+V or Shift+Insert asks to paste the clipboard's text,
// Ctrl+C to copy a field's text to it.
inline constexpr int kScanNoCodePage = 0xF0;
inline constexpr int kScanPaste = 0xF1;
inline constexpr int kScanCopy = 0xF2;

bool key_waiting();
int read_key();  // waits for a key; no echo

// The desktop's request to close the window (its close button, Alt+F4, the window manager)
// comes as an extended key of its own, after the keys typed before it; no key of the keyboard
// has its scan code. Once the program has read it, window_close_requested() holds until the
// program lets it go again (forget_window_close), so that every screen on the way out knows.
inline constexpr int kScanWindowClose = 0xF3;
// The mouse wheel turned one step up (away from the user) or down, as extended keys of their own.
inline constexpr int kScanWheelUp = 0xF4;
inline constexpr int kScanWheelDown = 0xF5;
bool window_close_requested();
void forget_window_close();
// How many keys have been taken from the keyboard so far (an extended key counts once), so
// that a reader can tell whether another key came between two of its own.
std::uint64_t keys_taken();

// The desktop's clipboard, in code page 437: the text it holds up to its first line break,
// with the characters the code page lacks (false, *text then empty), and the text put on it.
// Tabs are read as blanks and other control characters are left out.
bool clipboard_text(std::string* text);
void set_clipboard_text(const std::string& text);

// Mouse. Buttons: 0 left, 1 right. Positions are screen pixels of the 640 x 350 page.
struct MouseState {
  int buttons;  // bit 0 left down, bit 1 right down
  int x;
  int y;
};
struct ButtonEvents {
  int count;  // presses (or releases) since the last call for this button; reading clears it
  int x;      // position of the last one
  int y;
};

int mouse_reset();  // hides the pointer, centres it, full range; returns the button count
void mouse_show();
void mouse_hide();
MouseState mouse_state();
ButtonEvents mouse_presses(int button);
ButtonEvents mouse_releases(int button);
void mouse_set_position(int x, int y);
void mouse_set_range(int x1, int y1, int x2, int y2);
// A 16 x 16 graphic pointer: screen mask ANDed, then pointer mask XORed, top row first.
void mouse_set_pointer_shape(int hot_x, int hot_y, const std::uint16_t screen_mask[16],
                             const std::uint16_t pointer_mask[16]);

}  // namespace platform
