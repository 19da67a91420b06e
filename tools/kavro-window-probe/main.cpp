// kavro-window-probe: shows a known picture in the window, waits for a key, shows a second
// picture with the mouse pointer over it, reports the key, then reports a left click and ends
// on Esc. The window smoke test drives it from outside and checks the window's pixels.
//
// Lines on stdout, each once the window shows what it says:
//   ready 1               first picture: left half colour 1, right half colour 4
//   ready 2 KEY [SCAN]    second picture: quadrants 2, 14 / 15, 5; pointer at (100, 250)
//   click X Y             a left click, in screen pixels
//   bye                   Esc was pressed; the program ends with code 0
#include <cstdio>

#include "platform/platform.h"

namespace {

void box(int color, int x1, int y1, int x2, int y2) {
  platform::set_color(color);
  platform::rectangle(platform::Shape::kFilled, x1, y1, x2, y2);
}

// The window shows a page only at its next present, which a short pause brings about.
void report(const char* line) {
  platform::pause_ticks(3);
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main() {
  platform::start_graphics();
  platform::mouse_reset();
  platform::set_fill_mask(nullptr);

  box(1, 0, 0, 319, 349);
  box(4, 320, 0, 639, 349);
  report("ready 1");

  int key = platform::read_key();
  int scan = key == 0 ? platform::read_key() : -1;
  box(2, 0, 0, 319, 174);
  box(14, 320, 0, 639, 174);
  box(15, 0, 175, 319, 349);
  box(5, 320, 175, 639, 349);
  box(2, 80, 230, 140, 290);  // under the pointer, so that its white inside stands out
  platform::mouse_set_position(100, 250);
  platform::mouse_show();
  char line[64];
  if (scan >= 0)
    std::snprintf(line, sizeof line, "ready 2 %d %d", key, scan);
  else
    std::snprintf(line, sizeof line, "ready 2 %d", key);
  report(line);

  for (;;) {
    platform::ButtonEvents presses = platform::mouse_presses(0);
    if (presses.count > 0) {
      std::printf("click %d %d\n", presses.x, presses.y);
      std::fflush(stdout);
    }
    if (platform::key_waiting() && platform::read_key() == 27) break;
  }
  std::printf("bye\n");
  std::fflush(stdout);
  platform::exit_program(0);
}
