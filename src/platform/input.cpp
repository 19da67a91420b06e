// The keyboard buffer and the mouse driver of the platform. Backends hand input over with the
// deliver_* calls; the program reads it in the BIOS and interrupt 33h shapes of input.h. Every
// read is one input poll of the backend, so a waiting loop keeps the window alive.
#include "platform/input.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The BIOS keyboard buffer holds 15 keys; a key typed into a full buffer is lost.
constexpr std::size_t kKeyboardBufferSize = 15;

struct BiosKey {
  int ascii;
  int scan;
};

std::deque<BiosKey> keyboard_buffer;
int pending_scan = -1;  // the scan code still to be read after the 0 of an extended key
bool close_waiting = false;  // a close request not yet read; it comes after the buffer's keys
bool close_read = false;     // the program has read a close request
std::uint64_t keys_taken_count = 0;

// The default pointer: an arrow with its hot spot at the tip. '#' black, 'o' white, '.' the
// screen shows through.
const char* const kArrow[16] = {
    "#...............", "##..............", "#o#.............", "#oo#............",
    "#ooo#...........", "#oooo#..........", "#ooooo#.........", "#oooooo#........",
    "#ooooooo#.......", "#oooo#####......", "#oo#oo#.........", "#o#.#oo#........",
    "##..#oo#........", "#....#oo#.......", ".....#oo#.......", "......##........",
};

struct MouseDriver {
  int x = kScreenWidth / 2;
  int y = kScreenHeight / 2;
  int buttons = 0;
  int x_min = 0, x_max = kScreenWidth - 1;
  int y_min = 0, y_max = kScreenHeight - 1;
  int shown = -1;  // the driver's show counter: the pointer is drawn while it is 0
  ButtonEvents presses[2]{};
  ButtonEvents releases[2]{};
  int hot_x = 0, hot_y = 0;
  std::uint16_t screen_mask[16]{};
  std::uint16_t pointer_mask[16]{};
};

MouseDriver mouse;
// Kept apart from the driver, which a reset starts afresh: a backend compares it across resets.
std::uint64_t presses_seen = 0;

void set_arrow_pointer() {
  mouse.hot_x = 0;
  mouse.hot_y = 0;
  for (int row = 0; row < 16; ++row) {
    std::uint16_t screen = 0, pointer = 0;
    for (int column = 0; column < 16; ++column) {
      std::uint16_t bit = static_cast<std::uint16_t>(0x8000 >> column);
      char c = kArrow[row][column];
      if (c == '.') screen |= bit;
      if (c == 'o') pointer |= bit;
    }
    mouse.screen_mask[row] = screen;
    mouse.pointer_mask[row] = pointer;
  }
}

void confine_pointer() {
  mouse.x = std::clamp(mouse.x, mouse.x_min, mouse.x_max);
  mouse.y = std::clamp(mouse.y, mouse.y_min, mouse.y_max);
}

// One input poll; the first poll of a program that never entered graphics enters it.
void poll() {
  if (!graphics_started()) start_graphics();
  current_backend()->poll_input();
}

ButtonEvents take_events(ButtonEvents* table, int button) {
  poll();
  if (button < 0 || button > 1) return {0, mouse.x, mouse.y};
  ButtonEvents events = table[button];
  table[button].count = 0;
  if (table == mouse.presses && events.count > 0) ++presses_seen;
  return events;
}

}  // namespace

// --- What backends use ---------------------------------------------------------------------

void deliver_key(int ascii, int scan) {
  if (keyboard_buffer.size() >= kKeyboardBufferSize) return;
  keyboard_buffer.push_back({ascii, scan});
}

void deliver_text(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character c = utf8_first(text);
    // A byte that is not UTF-8 types nothing.
    text.remove_prefix(c.length == 0 ? 1 : c.length);
    if (c.length == 0 || c.code_point < 0x20 || c.code_point == 0x7F) continue;
    std::uint8_t byte = 0;
    if (unicode_to_cp437(c.code_point, &byte)) {
      deliver_key(byte, 0);
    } else {
      deliver_key(0, kScanNoCodePage);
    }
  }
}

void deliver_mouse_position(int x, int y) {
  mouse.x = x;
  mouse.y = y;
  confine_pointer();
}

void deliver_mouse_button(int button, bool down) {
  if (button < 0 || button > 1) return;
  int bit = 1 << button;
  if (down == ((mouse.buttons & bit) != 0)) return;
  ButtonEvents& events = down ? mouse.presses[button] : mouse.releases[button];
  ++events.count;
  events.x = mouse.x;
  events.y = mouse.y;
  mouse.buttons ^= bit;
}

void deliver_close_request() { close_waiting = true; }

bool keyboard_empty() { return pending_scan < 0 && keyboard_buffer.empty() && !close_waiting; }

std::uint64_t mouse_presses_seen() { return presses_seen; }

void reset_input() {
  keyboard_buffer.clear();
  pending_scan = -1;
  close_waiting = false;
  close_read = false;
  mouse = MouseDriver{};
  set_arrow_pointer();
}

void compose_shown_screen(ShownScreen& screen) {
  std::memcpy(screen.pixel, page(0).pixel, sizeof screen.pixel);
  if (mouse.shown < 0) return;
  // The driver's graphic pointer: each pixel is ANDed with the screen mask and XORed with the
  // pointer mask, as in all 16 colour modes (white is all four planes set).
  for (int row = 0; row < 16; ++row) {
    int y = mouse.y - mouse.hot_y + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int column = 0; column < 16; ++column) {
      int x = mouse.x - mouse.hot_x + column;
      if (x < 0 || x >= kScreenWidth) continue;
      std::uint16_t bit = static_cast<std::uint16_t>(0x8000 >> column);
      std::uint8_t value = (mouse.screen_mask[row] & bit) ? screen.pixel[y][x] : 0;
      if (mouse.pointer_mask[row] & bit) value ^= 0x0F;
      screen.pixel[y][x] = value;
    }
  }
}

// --- Keyboard ------------------------------------------------------------------------------

bool key_waiting() {
  poll();
  return !keyboard_empty();
}

int read_key() {
  while (keyboard_empty()) poll();
  if (pending_scan >= 0) {
    int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  if (keyboard_buffer.empty()) {
    // Only a close request is left: it reads as the close key.
    close_waiting = false;
    close_read = true;
    pending_scan = kScanWindowClose;
    return 0;
  }
  BiosKey key = keyboard_buffer.front();
  keyboard_buffer.pop_front();
  ++keys_taken_count;
  if (key.ascii == 0) {
    pending_scan = key.scan;
    return 0;
  }
  return key.ascii;
}

std::uint64_t keys_taken() { return keys_taken_count; }

bool window_close_requested() { return close_read; }

void forget_window_close() { close_read = false; }

// --- Clipboard -----------------------------------------------------------------------------

bool clipboard_text(std::string* text) {
  text->clear();
  if (!graphics_started()) start_graphics();
  const std::string utf8 = current_backend()->clipboard();
  const std::string line = utf8.substr(0, utf8.find_first_of("\r\n"));
  std::string converted;
  if (!utf8_to_cp437(line, &converted)) return false;
  for (char c : converted) {
    if (c == '\t') {
      text->push_back(' ');
    } else if (cp437_printable(static_cast<std::uint8_t>(c))) {
      text->push_back(c);
    }
  }
  return true;
}

void set_clipboard_text(const std::string& text) {
  if (!graphics_started()) start_graphics();
  current_backend()->set_clipboard(cp437_to_utf8(text));
}

// --- Mouse ---------------------------------------------------------------------------------

int mouse_reset() {
  if (!graphics_started()) start_graphics();
  mouse = MouseDriver{};
  set_arrow_pointer();
  current_backend()->move_pointer(mouse.x, mouse.y);
  return 2;
}

void mouse_show() {
  if (mouse.shown < 0) ++mouse.shown;
}

void mouse_hide() { --mouse.shown; }

MouseState mouse_state() {
  poll();
  return {mouse.buttons, mouse.x, mouse.y};
}

ButtonEvents mouse_presses(int button) { return take_events(mouse.presses, button); }

ButtonEvents mouse_releases(int button) { return take_events(mouse.releases, button); }

void mouse_set_position(int x, int y) {
  mouse.x = x;
  mouse.y = y;
  confine_pointer();
  if (Backend* backend = current_backend()) backend->move_pointer(mouse.x, mouse.y);
}

void mouse_set_range(int x1, int y1, int x2, int y2) {
  mouse.x_min = std::clamp(std::min(x1, x2), 0, kScreenWidth - 1);
  mouse.x_max = std::clamp(std::max(x1, x2), 0, kScreenWidth - 1);
  mouse.y_min = std::clamp(std::min(y1, y2), 0, kScreenHeight - 1);
  mouse.y_max = std::clamp(std::max(y1, y2), 0, kScreenHeight - 1);
  confine_pointer();
  if (Backend* backend = current_backend()) backend->move_pointer(mouse.x, mouse.y);
}

void mouse_set_pointer_shape(int hot_x, int hot_y, const std::uint16_t screen_mask[16],
                             const std::uint16_t pointer_mask[16]) {
  mouse.hot_x = hot_x;
  mouse.hot_y = hot_y;
  std::copy(screen_mask, screen_mask + 16, mouse.screen_mask);
  std::copy(pointer_mask, pointer_mask + 16, mouse.pointer_mask);
}

}  // namespace platform
