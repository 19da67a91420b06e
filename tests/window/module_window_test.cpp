// The module itself in a real sdl window under Xvfb, as a user would meet it: started by the
// shell's launch vector for a new plan, its first screen must show in the window exactly as the
// headless backend draws it (but for the mouse pointer), also in its 4:3 shape between black
// bars once the window is resized to 1000 x 500, and a key must reach it, so that Esc takes it
// back to the shell with the return vector. Quick clicks, a press and release sent back to
// back, must each be taken: by a question's button and by an entry box of a phase screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "planner/plan_files.h"
#include "planner/plan_records.h"
#include "platform/graphics.h"
#include "support/whole_run.h"
#include "window/module_window.h"
#include "window/xvfb.h"

namespace {

namespace fs = std::filesystem;
using module_window::compare;
using module_window::Difference;
using module_window::kNewPlanVector;
using module_window::only_the_pointer;
using module_window::start_module_window;
using module_window::wait_until_shown;

// A data directory with the fonts and a recorder as the shell; the tools the tests drive the
// window with must be installed.
class ModuleWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
      if (!xvfb::have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    directory.copy_fonts();
    fs::create_directory(directory.data() / "VIDEOBUF");
    shell = whole_run::write_argument_recorder(directory.root() / "shell", record);
  }

  // Waits until the window shows the page but for the pointer; a failure says how it differs.
  static ::testing::AssertionResult Shows(const std::string& display, const std::string& id,
                                          const platform::Page& page) {
    xvfb::WindowImage image;
    bool read = false;
    const Difference difference = wait_until_shown(display, id, page, image, read);
    if (!read) return ::testing::AssertionFailure() << "xwd could not read the window";
    if (only_the_pointer(difference)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference.count << " screen pixels differ from x "
                                         << difference.left << ", y " << difference.top;
  }

  // The purchase timeframe (item 7) of the one plan stored once the module has gone back to
  // the shell; "" (and a failure) when it did not go back or did not store one plan.
  std::string StoredPurchaseTimeframe() const {
    for (int attempt = 0; attempt < 50 && !fs::exists(record); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!fs::exists(record)) {
      ADD_FAILURE() << "the module did not go back to the shell";
      return "";
    }
    const fs::path old = fs::current_path();
    fs::current_path(directory.data());
    const std::map<std::string, std::string> stored = StoredPlans();
    fs::current_path(old);
    if (stored.size() != 1) {
      ADD_FAILURE() << stored.size() << " plans stored";
      return "";
    }
    return stored.begin()->second.c_str() + kPlanFieldOffset[1] + kPlanSlotLength * 6;
  }

  whole_run::TemporaryDirectory directory;
  const fs::path record = directory.root() / "shell-arguments";
  fs::path shell;
};

TEST_F(ModuleWindow, ShowsTheFirstScreenAndTakesAKey) {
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

  std::string id =
      start_module_window(window, display, directory.data(), shell, {"KAVRO_SCALE=", "KAVRO_ASPECT="});
  ASSERT_FALSE(id.empty()) << "no module window";

  // The screen is drawn once the module waits: poll until the window matches, for a while.
  xvfb::WindowImage image;
  bool window_read = false;
  Difference difference = wait_until_shown(display, id, expected, image, window_read);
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

TEST_F(ModuleWindow, TakesAPressAndReleaseSentBackToBack) {

  // The screens on the way, as the headless backend draws them: the phase menu, "Illegal
  // Input" after a wrong key, the menu again once a click on the Any Key button has closed it,
  // the Prospect screen, its purchase timeframe box (item 7) current after a click into it,
  // and a word typed there. Esc leaves without a plan stored; in the window F2 stores it.
  const char* const steps[] = {"menu", "message", "menu-again", "prospect", "item7", "typed"};
  const std::string input[] = {"key x",         "click 320 194", "key 1",
                               "click 300 168", "type tapped",   "key ESC"};
  constexpr int kSteps = 6;
  std::string lines;
  for (int step = 0; step < kSteps; ++step) {
    lines += "shot " + (directory.root() / (std::string(steps[step]) + ".png")).string() + "\n" +
             input[step] + "\n";
  }
  fs::path script = directory.root() / "steps.script";
  whole_run::write_file(script, lines);
  whole_run::run(whole_run::built_program("kavro11"), kNewPlanVector, directory.data(),
                 whole_run::headless({{"KAVRO_SCRIPT", script.string()}}));
  static platform::Page expected[kSteps];
  for (int step = 0; step < kSteps; ++step) {
    ASSERT_TRUE(platform::read_png((directory.root() / (std::string(steps[step]) + ".png")).string(),
                                   expected[step]))
        << steps[step];
  }

  xvfb::Child server, window;
  xvfb::EndAll end_all{{&window, &server}};
  std::string display = xvfb::start_server(server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  xvfb::run(display, "xdotool mousemove 1590 1190");
  // At scale 1 with square pixels a screen pixel is a window pixel.
  std::string id =
      start_module_window(window, display, directory.data(), shell, {"KAVRO_SCALE=1", "KAVRO_ASPECT=1"});
  ASSERT_FALSE(id.empty()) << "no module window";

  // The press and the release in one command, with nothing between them: one poll of the
  // window's events brings both.
  const auto quick_click = [&](int x, int y) {
    xvfb::run(display, "xdotool mousemove --window " + id + " " + std::to_string(x) + " " +
                           std::to_string(y) + " mousedown 1 mouseup 1");
  };
  // Each step's input is sent once the window shows the step's screen. Input of two xdotool
  // runs may reach the server in either order (a run can end before the server has taken its
  // events), so no input follows another run's without a screen between them to wait for.
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(steps[step]);
    ASSERT_TRUE(Shows(display, id, expected[step]));
    if (step == 0) xvfb::run(display, "xdotool mousemove --window " + id + " 4 4 key x");
    if (step == 1) quick_click(320, 194);  // the Any Key button
    if (step == 2) xvfb::run(display, "xdotool key 1");
    if (step == 3) quick_click(300, 168);
    if (step == 4) xvfb::run(display, "xdotool type tapped");
    if (step == 5) xvfb::run(display, "xdotool key F2");
  }
  EXPECT_EQ(StoredPurchaseTimeframe(), "tapped");
}

// The desktop's clipboard in the window: a text that another program (xclip) put on it, in
// UTF-8, pasted with Ctrl+V into the Prospect screen's purchase timeframe box, is stored in
// the code page as if it had been typed. The headless walk, with the same text on its own
// clipboard, draws the screens the window must show on the way.
TEST_F(ModuleWindow, PastesTheClipboardIntoAProspectBoxAsTyped) {
  if (!xvfb::have_program("xclip")) GTEST_SKIP() << "xclip is not installed";
  const std::string pasted = "Nu\u00f1ez y Hijos, S.A.";
  const std::vector<module_window::Step> steps = {
      {"key 1", "key 1"},
      {"click 300 168", "mousemove --window WINDOW 300 168 mousedown 1 mouseup 1"},
      {"clipboard " + pasted + "\nkey CTRL-V", "key ctrl+v"},
  };
  std::vector<platform::Page> pages;
  ASSERT_TRUE(module_window::shoot_walk(directory.data(), directory.root(), steps, {}, pages));

  xvfb::Child server, window;
  xvfb::EndAll end_all{{&window, &server}};
  std::string display = xvfb::start_server(server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  xvfb::run(display, "xdotool mousemove 1590 1190");
  // xclip keeps the clipboard until the server ends (its output must not hold the pipe); it
  // holds the text once it can be read back.
  const fs::path text = directory.root() / "clipboard.txt";
  whole_run::write_file(text, pasted);
  xvfb::run(display, "xclip -selection clipboard -in '" + text.string() + "' >/dev/null");
  std::string held;
  for (int attempt = 0; attempt < 50 && held != pasted; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held = xvfb::run(display, "xclip -selection clipboard -o");
  }
  ASSERT_EQ(held, pasted);
  // At scale 1 with square pixels a screen pixel is a window pixel.
  std::string id = start_module_window(window, display, directory.data(), shell,
                                       {"KAVRO_SCALE=1", "KAVRO_ASPECT=1"});
  ASSERT_FALSE(id.empty()) << "no module window";

  for (std::size_t step = 0; step <= steps.size(); ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(Shows(display, id, pages[step]));
    if (step == 0) xvfb::run(display, "xdotool mousemove --window " + id + " 4 4");
    std::string command = step < steps.size() ? steps[step].xdotool : "key F2";
    if (const std::size_t at = command.find("WINDOW"); at != std::string::npos) {
      command.replace(at, 6, id);
    }
    xvfb::run(display, "xdotool " + command);
  }
  EXPECT_EQ(StoredPurchaseTimeframe(), "Nu\xA4" "ez y Hijos, S.A.");
}

// Under a window manager (openbox), its close of the window while answers typed on the Prospect
// screen are not saved brings the question; Save stores the plan and the shell comes back.
TEST_F(ModuleWindow, TheCloseButtonAsksAboutTypedAnswersAndSaveStoresThem) {
  if (!xvfb::have_program("openbox") || !xvfb::have_program("wmctrl")) {
    GTEST_SKIP() << "openbox or wmctrl is not installed";
  }
  // The screens on the way, as the headless backend draws them: the phase menu, the Prospect
  // screen, a word typed there, and the question the close brings up (once the module has read
  // the close, a little later).
  const std::vector<module_window::Step> steps = {
      {"key 1", "key 1"}, {"type closing", "type closing"}, {"close\nwait 30", ""},
      {"key s", "key s"}};
  std::vector<platform::Page> pages;
  ASSERT_TRUE(module_window::shoot_walk(directory.data(), directory.root(),
                                        {steps.begin(), steps.end() - 1}, {}, pages));

  xvfb::Child server, manager, window;
  xvfb::EndAll end_all{{&window, &manager, &server}};
  std::string display = xvfb::start_server(server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  manager = xvfb::start_child({"openbox", "--sm-disable"}, {"DISPLAY=" + display});
  for (int attempt = 0; attempt < 50 && xvfb::run(display, "wmctrl -m").empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  xvfb::run(display, "xdotool mousemove 1590 1190");
  std::string id = start_module_window(window, display, directory.data(), shell,
                                       {"KAVRO_SCALE=1", "KAVRO_ASPECT=1"});
  ASSERT_FALSE(id.empty()) << "no module window";
  // The window manager frames the window; what it shows is read from the module's own window.
  xvfb::WindowImage image;
  bool read = false;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    SCOPED_TRACE(steps[step].script);
    Difference difference = wait_until_shown(display, id, pages[step], image, read);
    ASSERT_TRUE(read) << "xwd could not read the window";
    ASSERT_TRUE(only_the_pointer(difference))
        << difference.count << " screen pixels differ from x " << difference.left << ", y "
        << difference.top;
    if (steps[step].xdotool.empty()) {
      // As the title bar's close button asks: through the window manager.
      xvfb::run(display, "wmctrl -i -c " + id);
    } else {
      xvfb::run(display, "xdotool windowactivate --sync " + id + " " + steps[step].xdotool);
    }
  }
  for (int attempt = 0; attempt < 50 && !fs::exists(record); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(fs::exists(record)) << "the module did not go back to the shell";
  std::vector<std::string> expected_vector = {"KAVRO.EXE", "10", "9", "0", "0", "0", "1"};
  EXPECT_EQ(whole_run::recorded_arguments(record), expected_vector);
  const fs::path old = fs::current_path();
  fs::current_path(directory.data());
  const std::map<std::string, std::string> stored = StoredPlans();
  fs::current_path(old);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_STREQ(stored.begin()->second.c_str() + kPlanFieldOffset[1], "closing");
}

}  // namespace
