// Helpers of the tests that run the module itself in a real sdl window under Xvfb: starting it
// with the shell's launch vector for a new plan, comparing the window with the pages the
// headless backend draws for the same input, and walking it through screens, each input sent
// once the window shows the screen the input is for.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "support/whole_run.h"
#include "window/xvfb.h"

namespace module_window {

namespace fs = std::filesystem;

inline const std::vector<std::string> kNewPlanVector = {"kavro11", "KAVRO11.EXE", "0", "15", "0",
                                                        "2",       "ACME",        "1", "1"};

// Where the window's picture differs from the page: how many screen pixels and their bounds.
struct Difference {
  int count = 0;
  int left = 640, top = 350, right = -1, bottom = -1;
};

// The picture placed at `place` in the window.
inline Difference compare(const xvfb::WindowImage& image, const platform::Page& page,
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
inline bool only_the_pointer(const Difference& difference) {
  return difference.count <= 16 * 16 && difference.right - difference.left < 16 &&
         difference.bottom - difference.top < 16;
}

// Starts the module in its window in the data directory with these settings added, and
// returns the window's id ("" when no window came).
inline std::string start_module_window(xvfb::Child& window, const std::string& display,
                                       const fs::path& data, const fs::path& shell,
                                       std::vector<std::string> settings) {
  std::vector<std::string> command = {
      "/bin/sh", "-c",
      "cd '" + data.string() + "' && exec '" + whole_run::built_program("kavro11").string() +
          "' \"$@\"",
      "kavro11"};
  command.insert(command.end(), kNewPlanVector.begin() + 1, kNewPlanVector.end());
  settings.insert(settings.end(), {"DISPLAY=" + display, "KAVRO_VIDEO=sdl", "SDL_AUDIODRIVER=dummy",
                                   "KAVRO_SHELL=" + shell.string(), "KAVRO_SCRIPT=",
                                   "KAVRO_SHOT_AT_EXIT="});
  window = xvfb::start_child(command, settings);
  // The shell's exec keeps the process, whose window the window system knows by its id; it is
  // taken once it is shown.
  std::string id =
      xvfb::run(display, "xdotool search --sync --onlyvisible --pid " + std::to_string(window.pid));
  return id.substr(0, id.find('\n'));
}

// Polls the window until it shows the page (but for the pointer), for a while; the last
// difference seen, and whether the window could be read at all.
inline Difference wait_until_shown(const std::string& display, const std::string& id,
                                   const platform::Page& page, xvfb::WindowImage& image,
                                   bool& read) {
  Difference difference;
  read = false;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!xvfb::read_window(display, id, image)) continue;
    read = true;
    difference = compare(image, page, xvfb::whole(image));
    if (only_the_pointer(difference)) break;
  }
  return difference;
}

// One step of a walk through the screens: the input as a line of the headless script, and the
// same input as xdotool's arguments for the window.
struct Step {
  std::string script;
  std::string xdotool;
};

// The screens a walk passes, as the headless backend draws them: the first screen and the one
// after each step, shot where the module next waits for input. False when a shot is missing.
inline bool shoot_walk(const fs::path& data, const fs::path& scratch, const std::vector<Step>& steps,
                       const std::vector<whole_run::Setting>& settings,
                       std::vector<platform::Page>& pages) {
  std::string lines;
  for (std::size_t step = 0; step <= steps.size(); ++step) {
    lines += "shot " + (scratch / ("step-" + std::to_string(step) + ".png")).string() + "\n";
    if (step < steps.size()) lines += steps[step].script + "\n";
  }
  const fs::path script = scratch / "walk.script";
  whole_run::write_file(script, lines);
  std::vector<whole_run::Setting> all = settings;
  all.push_back({"KAVRO_SCRIPT", script.string()});
  whole_run::run(whole_run::built_program("kavro11"), kNewPlanVector, data, whole_run::headless(all));
  pages.assign(steps.size() + 1, platform::Page{});
  for (std::size_t step = 0; step <= steps.size(); ++step) {
    if (!platform::read_png((scratch / ("step-" + std::to_string(step) + ".png")).string(),
                            pages[step])) {
      return false;
    }
  }
  return true;
}

}  // namespace module_window
