// The one backend interface under the platform layer: what a window (sdl) or a scripted run
// without a window (headless) must give. A backend shows page 0 with the mouse pointer drawn
// over it, feeds input into the keyboard buffer and the mouse driver, owns time and finishes
// on the way out. Only the platform layer includes this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;

  // Enters graphics mode (opens the window); called again after finish when an overlay failed.
  virtual void start() = 0;
  // Leaves graphics mode for good or for an overlay (closes the window).
  virtual void finish() = 0;
  // Just before an overlay: leaves in the environment what the next program needs to go on
  // (the headless script's place).
  virtual void hand_over() {}

  // One keyboard or mouse poll of the program: take new input (deliver_* below), show the page
  // when it is due, and let a little time pass.
  virtual void poll_input() = 0;
  // Waits until the BIOS tick count has grown by ticks; no input is handed to the program.
  virtual void pause(int ticks) = 0;
  // The program waited this long in real time for another process (wait_real_ticks): a
  // virtual clock moves on by as much; a window takes its events and shows the page when due.
  virtual void waited(std::uint64_t milliseconds) = 0;
  // Time since the program started, in milliseconds.
  virtual std::uint64_t milliseconds() = 0;

  // The window's title changed (set_window_title); a window shows it.
  virtual void set_title(const std::string& title) = 0;

  // The mouse driver moved the pointer itself (set position, range): the backend may follow.
  virtual void move_pointer(int x, int y) = 0;

  // The desktop's clipboard as UTF-8 text ("" when it holds none), and text put on it.
  virtual std::string clipboard() = 0;
  virtual void set_clipboard(const std::string& text) = 0;
};

std::unique_ptr<Backend> make_sdl_backend();
std::unique_ptr<Backend> make_headless_backend();
// Why the sdl backend could not show a window here (no display, say), or "" when it could.
std::string sdl_window_problem();

// The backend chosen by start_graphics, or nullptr before it (and always in a program that
// starts no graphics, such as the data tool: the clock then keeps real time).
Backend* current_backend();
// Where start_graphics keeps the backend it chose.
std::unique_ptr<Backend>& backend_slot();
// Ends the backend for good, so that the next start_graphics reads the KAVRO_* settings afresh
// and starts with an empty keyboard buffer and a reset mouse (tests run many scripts in one
// process).
void stop_backend();

// What the program says it is waiting on (set_wait_description), for failure messages.
std::string wait_description();

// Wall-clock milliseconds since the program started (the sdl backend's time, and the clock
// before any backend is started).
std::uint64_t real_milliseconds();
// BIOS ticks (18.2 a second) for a time in milliseconds, and the first millisecond of a tick.
std::uint32_t ticks_for_milliseconds(std::uint64_t milliseconds);
std::uint64_t milliseconds_for_tick(std::uint32_t tick);

// Input handed over by a backend. Keys are BIOS keys: an ASCII code, or ascii 0 with the scan
// code of an extended key. Positions are screen pixels; the driver confines them to its range.
void deliver_key(int ascii, int scan);
// Typed text in UTF-8, a key for each character: its code-page byte, or 0 and kScanNoCodePage
// for a character the code page lacks. Control characters are left out (they come as keys).
void deliver_text(std::string_view text);
void deliver_mouse_position(int x, int y);
void deliver_mouse_button(int button, bool down);  // 0 left, 1 right
// The user asked the desktop to close the window: read by the program as kScanWindowClose.
void deliver_close_request();
// True when no key is waiting (including the second half of an extended key).
bool keyboard_empty();
// Counts the press counts the program has taken (reads of a button's presses that found
// some), so that a backend can tell whether the program has taken a click it pressed.
std::uint64_t mouse_presses_seen();
// Empties the keyboard buffer and resets the mouse driver.
void reset_input();

// What the screen shows: page 0 with the pointer drawn over it when it is shown.
struct ShownScreen {
  std::uint8_t pixel[kScreenHeight][kScreenWidth];
};
void compose_shown_screen(ShownScreen& screen);

// True while the program has left graphics for a text mode (set_video_mode).
bool in_text_mode();

}  // namespace platform
