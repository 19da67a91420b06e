// The shape of the real sdl window under Xvfb, as a user meets it: the size it opens at on
// desktops of several sizes, the picture kept in its shape with black bars when the window is
// resized (and clicks still landing on the right screen pixel), maximised by the window manager
// or put in full screen with Alt+Enter; and both programs ending at once with a clear message
// when there is no display at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "support/whole_run.h"
#include "window/xvfb.h"

namespace {

using namespace xvfb;

const std::uint32_t kBlue = platform::kPalette[1], kRed = platform::kPalette[4];

bool have_window_tools() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!have_program(tool)) return false;
  }
  return true;
}

// The window probe on a private Xvfb server of its own; both end with the scope.
struct ProbeWindow {
  Child server;
  Child window;
  EndAll end_all{{&window, &server}};
  std::string display;
  std::string id;

  // Starts the server and the probe with its first picture (left half blue, right half red,
  // no pointer) shown; false when either did not come up. `before` runs once the server is up.
  bool start(const std::string& screen, const std::vector<std::string>& settings,
             const std::function<void()>& before = {}) {
    display = start_server(server, screen + "x24");
    if (display.empty()) return false;
    if (before) before();
    std::vector<std::string> environment = {"DISPLAY=" + display, "KAVRO_VIDEO=sdl",
                                            "KAVRO_SCALE=", "KAVRO_ASPECT=",
                                            "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER="};
    environment.insert(environment.end(), settings.begin(), settings.end());
    window = start_child({std::string(KAVRO_BUILD_DIR) + "/kavro-window-probe"}, environment);
    if (read_line(window) != "ready 1") return false;
    id = run(display, "xdotool search --sync --name 'Sales KAVRO Organizer'");
    id = id.substr(0, id.find('\n'));
    return !id.empty();
  }

  // Reads the window until `good` holds for it, for up to five seconds; the last image read.
  WindowImage read_until(const std::function<bool(const WindowImage&)>& good) {
    WindowImage image;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (read_window(display, id, image) && good(image)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return image;
  }
};

struct ScaleCase {
  const char* name;
  const char* screen;
  const char* aspect;  // KAVRO_ASPECT
  const char* scale;   // KAVRO_SCALE
  int width, height;   // of the window as it opens
};
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class WindowScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Without KAVRO_SCALE the window takes the largest whole scale that fits the desktop.
TEST_P(WindowScaleTest, OpensAtTheLargestScaleThatFits) {
  if (!have_window_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
  const ScaleCase& c = GetParam();
  ProbeWindow probe;
  ASSERT_TRUE(probe.start(c.screen, {std::string("KAVRO_ASPECT=") + c.aspect,
                                     std::string("KAVRO_SCALE=") + c.scale}));
  WindowImage image = probe.read_until([](const WindowImage&) { return true; });
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowScaleTest,
    ::testing::Values(ScaleCase{"TwiceOnAWideLaptop", "1600x1000", "", "", 1280, 960},
                      ScaleCase{"OnceOnASmallScreen", "1000x700", "", "", 640, 480},
                      ScaleCase{"ThriceOnALargeScreen", "2000x1500", "", "", 1920, 1440},
                      ScaleCase{"SquarePixelsByTheWidth", "1600x1000", "1", "", 1280, 700},
                      ScaleCase{"SquarePixelsThrice", "2000x1500", "1", "", 1920, 1050},
                      ScaleCase{"SettingWins", "1600x1000", "", "1", 640, 480}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResizeCase {
  const char* name;
  const char* aspect;  // KAVRO_ASPECT
  int width, height;   // the window resized to this
  Box picture;         // where the picture must lie in it
};
void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

class WindowResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResizeTest, KeepsTheShapeWithBlackBarsAndClicksLandRight) {
  if (!have_window_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
  const ResizeCase& c = GetParam();
  const Box& want = c.picture;
  ProbeWindow probe;
  ASSERT_TRUE(probe.start("1600x1200", {std::string("KAVRO_ASPECT=") + c.aspect}));
  run(probe.display, "xdotool windowsize " + probe.id + " " + std::to_string(c.width) + " " +
                         std::to_string(c.height));
  // The window shows the old picture until the program has drawn the new one.
  WindowImage image = probe.read_until([&](const WindowImage& shown) {
    Box lit = lit_box(shown);
    return shown.width == c.width && shown.height == c.height && lit.left == want.left &&
           lit.top == want.top && lit.right == want.right && lit.bottom == want.bottom;
  });
  ASSERT_EQ(image.width, c.width);
  ASSERT_EQ(image.height, c.height);

  // Everything outside the picture is black, and the picture itself has no black pixel.
  Box lit = lit_box(image);
  EXPECT_EQ(lit.left, want.left);
  EXPECT_EQ(lit.top, want.top);
  EXPECT_EQ(lit.right, want.right);
  EXPECT_EQ(lit.bottom, want.bottom);
  // Its halves meet in the middle of the picture, not of the window.
  EXPECT_EQ(image.at(shown_x(want, 319), shown_y(want, 175)), kBlue);
  EXPECT_EQ(image.at(shown_x(want, 320), shown_y(want, 175)), kRed);
  EXPECT_EQ(image.at(shown_x(want, 0), shown_y(want, 0)), kBlue);
  EXPECT_EQ(image.at(shown_x(want, 639), shown_y(want, 349)), kRed);

  // A key moves the probe on to where it reports clicks.
  run(probe.display, "xdotool mousemove --window " + probe.id + " " +
                         std::to_string(shown_x(want, 10)) + " " +
                         std::to_string(shown_y(want, 10)) + " key F5");
  EXPECT_EQ(read_line(probe.window), "ready 2 0 63");
  run(probe.display, "xdotool mousemove --window " + probe.id + " " +
                         std::to_string(shown_x(want, 480)) + " " +
                         std::to_string(shown_y(want, 80)) + " click 1");
  EXPECT_EQ(read_line(probe.window), "click 480 80");
  // A click on a bar lands on the nearest edge of the screen.
  int bar_x = want.left > 0 ? want.left / 2 : shown_x(want, 200);
  int bar_y = want.top > 0 ? (want.bottom + c.height) / 2 : shown_y(want, 100);
  run(probe.display, "xdotool mousemove --window " + probe.id + " " + std::to_string(bar_x) + " " +
                         std::to_string(bar_y) + " click 1");
  EXPECT_EQ(read_line(probe.window), want.left > 0 ? "click 0 100" : "click 200 349");
  run(probe.display, "xdotool key Escape");
  EXPECT_EQ(read_line(probe.window), "bye");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowResizeTest,
    ::testing::Values(
        // 4:3 in a wide window: 667 x 500 in the middle, bars left and right.
        ResizeCase{"WideWindow", "", 1000, 500, {166, 0, 832, 499}},
        // 4:3 in a tall window: 600 x 450, bars above and below.
        ResizeCase{"TallWindow", "", 600, 900, {0, 225, 599, 674}},
        // Square pixels: 914 x 500 in a wide window, 700 x 383 in a square one.
        ResizeCase{"SquarePixelsWide", "1", 1000, 500, {43, 0, 956, 499}},
        ResizeCase{"SquarePixelsSquare", "1", 700, 700, {0, 158, 699, 540}}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture's shape in a window of any size: 4:3 within a pixel, in the middle, touching two
// opposite edges.
bool FourToThreeInTheMiddle(const WindowImage& image) {
  Box lit = lit_box(image);
  return std::abs(lit.width() * 3 - lit.height() * 4) <= 4 &&
         std::abs(lit.left - (image.width - 1 - lit.right)) <= 1 &&
         std::abs(lit.top - (image.height - 1 - lit.bottom)) <= 1 &&
         (lit.width() == image.width || lit.height() == image.height);
}

std::string DescribePicture(const WindowImage& image) {
  Box lit = lit_box(image);
  return "window " + std::to_string(image.width) + " x " + std::to_string(image.height) +
         ", picture " + std::to_string(lit.width()) + " x " + std::to_string(lit.height()) +
         " at " + std::to_string(lit.left) + ", " + std::to_string(lit.top);
}

// With a window manager, as on a desktop: its maximise, and Alt+Enter into full screen and back.
TEST(WindowManager, MaximiseAndFullScreenKeepTheShape) {
  if (!have_window_tools() || !have_program("openbox") || !have_program("wmctrl")) {
    GTEST_SKIP() << "openbox or wmctrl is not installed";
  }
  ProbeWindow probe;
  Child manager;
  EndAll end_manager{{&manager}};
  ASSERT_TRUE(probe.start("1600x1000", {}, [&] {
    manager = start_child({"openbox", "--sm-disable"}, {"DISPLAY=" + probe.display});
    // The manager owns the screen once it answers for it.
    for (int attempt = 0; attempt < 50 && run(probe.display, "wmctrl -m").empty(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }));

  run(probe.display, "wmctrl -i -r " + probe.id + " -b add,maximized_vert,maximized_horz");
  WindowImage maximised = probe.read_until([](const WindowImage& shown) {
    return shown.width == 1600 && FourToThreeInTheMiddle(shown);
  });
  EXPECT_EQ(maximised.width, 1600);
  EXPECT_GT(maximised.height, 960);
  EXPECT_TRUE(FourToThreeInTheMiddle(maximised)) << DescribePicture(maximised);

  run(probe.display, "wmctrl -i -r " + probe.id + " -b remove,maximized_vert,maximized_horz");
  run(probe.display, "xdotool windowactivate --sync " + probe.id + " key alt+Return");
  WindowImage full = probe.read_until([](const WindowImage& shown) {
    return shown.height == 1000 && FourToThreeInTheMiddle(shown);
  });
  EXPECT_NE(run(probe.display, "xprop -id " + probe.id + " _NET_WM_STATE").find("FULLSCREEN"),
            std::string::npos);
  EXPECT_EQ(full.width, 1600);
  EXPECT_EQ(full.height, 1000);
  EXPECT_TRUE(FourToThreeInTheMiddle(full)) << DescribePicture(full);

  run(probe.display, "xdotool key alt+Return");
  WindowImage back = probe.read_until([](const WindowImage& shown) {
    return shown.height == 960 && FourToThreeInTheMiddle(shown);
  });
  EXPECT_EQ(run(probe.display, "xprop -id " + probe.id + " _NET_WM_STATE").find("FULLSCREEN"),
            std::string::npos);
  EXPECT_EQ(back.width, 1280);
  EXPECT_EQ(back.height, 960);
  EXPECT_TRUE(FourToThreeInTheMiddle(back)) << DescribePicture(back);
}

struct NoDisplayCase {
  const char* name;
  const char* program;
  std::vector<std::string> argv;
  std::vector<whole_run::Setting> display;  // the display settings of the run
  const char* reason;                       // part of the message
};
void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

const std::vector<whole_run::Setting> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                    {"WAYLAND_DISPLAY", std::nullopt}};
// A display named but not there: nothing listens on it.
const std::vector<whole_run::Setting> kGoneDisplay = {{"DISPLAY", ":4711"},
                                                      {"WAYLAND_DISPLAY", std::nullopt}};
const std::vector<std::string> kEditVector = {"kavro11", "KAVRO11.EXE", "0", "5", "0",
                                              "2",       "0",           "1", "1"};

// Without a display both the module and the shell's stand-in end at once, say why and name the
// way to run without a window; neither waits for a user who cannot see it.
TEST_P(NoDisplayTest, EndsAtOnceNamingHeadless) {
  const NoDisplayCase& c = GetParam();
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  std::vector<whole_run::Setting> settings = {{"KAVRO_VIDEO", std::nullopt},
                                              {"SDL_VIDEODRIVER", std::nullopt},
                                              {"KAVRO_SCRIPT", std::nullopt},
                                              {"KAVRO_SHELL", "/bin/true"},
                                              {"KAVRO_MODULE", std::nullopt}};
  settings.insert(settings.end(), c.display.begin(), c.display.end());
  auto started = std::chrono::steady_clock::now();
  // The menu would be answered with 1, to start the planner.
  whole_run::Result result = whole_run::run(whole_run::built_program(c.program), c.argv,
                                            directory.data(), settings, "1\n");
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_NE(result.exit_code, 0);
  EXPECT_EQ(result.signal, 0);
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("KAVRO_VIDEO=headless"), std::string::npos) << result.err;
  // The stand-in says so before any menu.
  EXPECT_EQ(result.out.find("Choice:"), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"Module", "kavro11", kEditVector, kNoDisplay, "there is no display"},
        NoDisplayCase{"ShellMenu", "kavro", {"kavro"}, kNoDisplay, "there is no display"},
        NoDisplayCase{"ShellEdit", "kavro", {"kavro", "--edit"}, kNoDisplay, "there is no display"},
        NoDisplayCase{"ModuleDisplayGone", "kavro11", kEditVector, kGoneDisplay,
                      "cannot reach the display :4711"},
        NoDisplayCase{"ShellDisplayGone", "kavro", {"kavro"}, kGoneDisplay,
                      "cannot reach the display :4711"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
