// The module itself in a real sdl window under Xvfb, as a user would meet it: started by the
// shell's launch vector for a new plan, its first screen must show in the window exactly as the
// headless backend draws it (but for the mouse pointer), also in its 4:3 shape between black
// bars once the window is resized to 1000 x 500, and a key must reach it, so that Esc takes it
// back to the shell with the return vector.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "support/whole_run.h"
#include "window/xvfb.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNewPlanVector = {"kavro11", "KAVRO11.EXE", "0", "15", "0",
                                                 "2",       "ACME",        "1", "1"};

// Where the window's picture differs from the page: how many screen pixels and their bounds.
struct Difference {
  int count = 0;
  int left = 640, top = 350, right = -1, bottom = -1;
};

// The picture placed at `place` in the window.
Difference compare(const xvfb::WindowImage& image, const platform::Page& page,
                   const xvfb::Box& place) {
  Difference difference;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      std::uint32_t shown = image.at(xvfb::shown_x(place, x), xvfb::shown_y(place, y));
      if (shown == platform::kPalette[page.pixel[y][x]]) continue;
      ++difference.count;
      difference.left = std::min(difference.left, x);
      difference.top = std::min(difference.top, y);
      difference.right = std::max(difference.right, x);
      difference.bottom = std::max(difference.bottom, y);
    }
  }
  return difference;
}

// Only the mouse pointer, at most one 16 x 16 shape, may differ from the headless page.
bool only_the_pointer(const Difference& difference) {
  return difference.count <= 16 * 16 && difference.right - difference.left < 16 &&
         difference.bottom - difference.top < 16;
}

TEST(ModuleWindow, ShowsTheFirstScreenAndTakesAKey) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!xvfb::have_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  fs::create_directory(directory.data() / "VIDEOBUF");
  fs::path record = directory.root() / "shell-arguments";
  fs::path shell = whole_run::write_argument_recorder(directory.root() / "shell", record);
  fs::path module = whole_run::built_program("kavro11");

  // The first screen as the headless backend draws it, taken where the module waits for input.
  fs::path script = directory.root() / "first.script";
  fs::path expected_png = directory.root() / "first.png";
  whole_run::write_file(script, "shot " + expected_png.string() + "\n");
  whole_run::run(module, kNewPlanVector, directory.data(),
                 whole_run::headless({{"KAVRO_SCRIPT", script.string()}}));
  static platform::Page expected;
  ASSERT_TRUE(platform::read_png(expected_png.string(), expected));

  xvfb::Child server, window;
  xvfb::EndAll end_all{{&window, &server}};
  std::string display = xvfb::start_server(server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  // The user's pointer stays off the window until the key is sent.
  xvfb::run(display, "xdotool mousemove 1590 1190");

  std::string data = directory.data().string();
  std::vector<std::string> command = {"/bin/sh", "-c", "cd '" + data + "' && exec '" +
                                                           module.string() + "' \"$@\"",
                                      "kavro11"};
  command.insert(command.end(), kNewPlanVector.begin() + 1, kNewPlanVector.end());
  window = xvfb::start_child(command, {"DISPLAY=" + display, "KAVRO_VIDEO=sdl", "KAVRO_SCALE=",
                                       "KAVRO_ASPECT=", "SDL_AUDIODRIVER=dummy",
                                       "KAVRO_SHELL=" + shell.string(), "KAVRO_SCRIPT=",
                                       "KAVRO_SHOT_AT_EXIT="});
  std::string id = xvfb::run(display, "xdotool search --sync --name 'Sales Cycle Planner'");
  ASSERT_FALSE(id.empty()) << "no module window";
  id = id.substr(0, id.find('\n'));

  // The screen is drawn once the module waits: poll until the window matches, for a while.
  xvfb::WindowImage image;
  Difference difference;
  bool window_read = false;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!xvfb::read_window(display, id, image)) continue;
    window_read = true;
    difference = compare(image, expected, xvfb::whole(image));
    if (only_the_pointer(difference)) break;
  }
  ASSERT_TRUE(window_read) << "xwd could not read the window";
  // Only the mouse pointer, at most one 16 x 16 shape, may differ from the headless page.
  EXPECT_LE(difference.count, 16 * 16);
  EXPECT_LT(difference.right - difference.left, 16) << "differences from x " << difference.left;
  EXPECT_LT(difference.bottom - difference.top, 16) << "differences from y " << difference.top;
  // A pixel fact of every first screen: the work area's corner is drawn, the frame is not.
  EXPECT_EQ(image.at(xvfb::window_x(image, 10), xvfb::window_y(image, 42)),
            platform::kPalette[expected.pixel[42][10]]);

  // Resized to 1000 x 500 the picture keeps its 4:3 shape, 667 x 500 in the middle, and the
  // bars beside it are black.
  xvfb::run(display, "xdotool windowsize " + id + " 1000 500");
  const xvfb::Box place{166, 0, 832, 499};
  xvfb::WindowImage resized;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!xvfb::read_window(display, id, resized) || resized.width != 1000) continue;
    difference = compare(resized, expected, place);
    if (only_the_pointer(difference)) break;
  }
  ASSERT_EQ(resized.width, 1000);
  ASSERT_EQ(resized.height, 500);
  EXPECT_TRUE(only_the_pointer(difference))
      << difference.count << " screen pixels differ from x " << difference.left << ", y "
      << difference.top;
  xvfb::Box lit = xvfb::lit_box(resized);
  EXPECT_GE(lit.left, place.left);
  EXPECT_LE(lit.right, place.right);

  // No window manager runs: the keyboard goes to the window under the pointer.
  xvfb::run(display, "xdotool mousemove --window " + id + " 4 4 key Escape");
  for (int attempt = 0; attempt < 50 && !fs::exists(record); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::vector<std::string> expected_vector = {"KAVRO.EXE", "10", "9", "0", "0", "0", "1"};
  EXPECT_EQ(whole_run::recorded_arguments(record), expected_vector);
}

}  // namespace
