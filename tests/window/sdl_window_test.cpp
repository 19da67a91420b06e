// Smoke test of the real sdl window, driven as a user would: a private Xvfb server, the window
// probe (tools/kavro-window-probe) started with KAVRO_VIDEO=sdl, a key and a click sent with
// xdotool, and the window's pixels read back with xwd at the scaled positions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window/xvfb.h"

namespace {

using namespace xvfb;

constexpr std::uint32_t kGreen = 0x00AA00, kYellow = 0xFFFF55, kWhite = 0xFFFFFF,
                        kMagenta = 0xAA00AA;

TEST(SdlWindow, ShowsThePageTakesKeysAndClicks) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  std::string probe = std::string(KAVRO_BUILD_DIR) + "/kavro-window-probe";
  ASSERT_EQ(access(probe.c_str(), X_OK), 0) << "build the target kavro-window-probe first";

  // Xvfb picks a free display itself and writes its number once it is ready.
  Child server = start_child(
      {"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, {});
  // Whatever happens below, neither process outlives the test.
  struct EndBoth {
    Child* server;
    Child* window;
    ~EndBoth() {
      for (Child* child : {window, server}) {
        if (child->pid > 0) {
          kill(child->pid, SIGKILL);
          wait_child(*child);
        }
      }
    }
  };
  Child window;
  EndBoth end_both{&server, &window};
  std::string number = read_line(server);
  ASSERT_FALSE(number.empty() || number[0] == '(') << "Xvfb did not start";
  std::string display = ":" + number;

  window = start_child({probe}, {"DISPLAY=" + display, "KAVRO_VIDEO=sdl",
                                 "KAVRO_SCALE=", "KAVRO_ASPECT=", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(read_line(window), "ready 1");
  std::string id = run(display, "xdotool search --sync --name 'Sales KAVRO Organizer'");
  ASSERT_FALSE(id.empty());
  id = id.substr(0, id.find('\n'));

  // No window manager runs: the keyboard goes to the window under the pointer.
  run(display, "xdotool mousemove --window " + id + " 4 4 key F5");
  EXPECT_EQ(read_line(window), "ready 2 0 63");

  std::string dump = "/tmp/kavro-window-" + std::to_string(getpid()) + ".xwd";
  WindowImage image;
  ASSERT_EQ(run(display, "xwd -silent -id " + id + " -out " + dump), "");
  ASSERT_TRUE(read_xwd(dump, image));
  std::remove(dump.c_str());
  // The 640 x 350 page shown on the 4:3 screen at twice the size, as the desktop has room.
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 960);
  if (image.width == 1280 && image.height == 960) {
    struct Spot {
      int x, y;
      std::uint32_t rgb;
    };
    const Spot spots[] = {
        {10, 10, kGreen},     {310, 170, kGreen}, {330, 10, kYellow},   {629, 165, kYellow},
        {10, 180, kWhite},    {319, 349, kWhite}, {320, 175, kMagenta}, {639, 349, kMagenta},
        {101, 253, kWhite},    // inside the arrow pointer drawn at (100, 250)
        {100, 250, 0x000000},  // its black tip
        {130, 280, kGreen},    // the box under it, away from the pointer
    };
    for (const Spot& spot : spots) {
      EXPECT_EQ(image.at(window_x(image, spot.x), window_y(image, spot.y)), spot.rgb)
          << "screen pixel " << spot.x << ", " << spot.y;
    }
  }

  // A click in the middle of screen pixel (480, 80) comes back as that pixel.
  run(display, "xdotool mousemove --window " + id + " 961 220 click 1");
  EXPECT_EQ(read_line(window), "click 480 80");
  run(display, "xdotool key Escape");
  EXPECT_EQ(read_line(window), "bye");
  EXPECT_EQ(wait_child(window), 0);
}

}  // namespace
