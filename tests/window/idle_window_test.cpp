// The module waiting for the user in a real sdl window under Xvfb costs almost nothing: on the
// Prospect screen, a help page, the Calendar's day screen and the Phone List it uses at most 2%
// of one core over 10 s, while the window still shows each screen as the headless backend
// draws it, and its title names the program shown (in the planner with the customer). The four run side by side, each on a display of its own, and are measured over the
// same 10 s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/whole_run.h"
#include "window/module_window.h"
#include "window/xvfb.h"

namespace {

namespace fs = std::filesystem;
using module_window::Step;

struct IdleScreen {
  const char* name;
  std::vector<Step> steps;  // from the phase menu to the screen
  const char* title;        // of the window there
};

const IdleScreen kIdleScreens[] = {
    {"the Prospect screen",
     {{"key 1", "key 1"}},
     "Sales KAVRO Organizer \u2014 Sales Cycle Planner \u2014 ACME"},
    {"a help page",
     {{"key 1", "key 1"}, {"key F10", "key F10"}},
     "Sales KAVRO Organizer \u2014 Sales Cycle Planner \u2014 ACME"},
    {"the Calendar's day screen",
     {{"key 1", "key 1"}, {"key F11", "key F11"}, {"key 1", "key 1"}},
     "Sales KAVRO Organizer \u2014 Calendar"},
    {"the Phone List", {{"key 1", "key 1"}, {"key F5", "key F5"}}, "Sales KAVRO Organizer \u2014 Phone List"},
};

const whole_run::Setting kDate = {"KAVRO_DATE", "1997-03-14"};

// CPU time the process has used, in clock ticks of the system (user and system time).
long cpu_ticks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's name in parentheses; utime and stime are the 14th and 15th.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) ticks += std::stol(field);
  }
  return ticks;
}

// One module in its window on its own display, in a ready data directory with a phone list.
struct IdleWindow {
  whole_run::TemporaryDirectory directory;
  xvfb::Child server, window;
  std::string display, id;
};

TEST(IdleWindow, WaitingOnAnyScreenCostsAtMostTwoPercentOfACore) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!xvfb::have_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  constexpr std::size_t kCount = std::size(kIdleScreens);
  IdleWindow idle[kCount];
  xvfb::EndAll end_all;
  for (IdleWindow& one : idle) end_all.children.insert(end_all.children.end(), {&one.window, &one.server});

  for (std::size_t i = 0; i < kCount; ++i) {
    const IdleScreen& screen = kIdleScreens[i];
    SCOPED_TRACE(screen.name);
    IdleWindow& one = idle[i];
    const fs::path data = one.directory.data();
    ASSERT_EQ(whole_run::run(whole_run::built_program("kavro-db"), {"kavro-db", "init", data.string()},
                             one.directory.root())
                  .exit_code,
              0);
    const fs::path people = one.directory.root() / "people.csv";
    whole_run::write_file(people,
                          "name,title,company,phone,fax\nRoe Jane,Buyer,ACME,212-555-1234,\n"
                          "Doe John,Owner,Doe Inc,415-555-9876,\n");
    ASSERT_EQ(whole_run::run(whole_run::built_program("kavro-db"),
                             {"kavro-db", "import-phones", people.string()}, data)
                  .exit_code,
              0);
    std::vector<platform::Page> pages;
    ASSERT_TRUE(module_window::shoot_walk(data, one.directory.root(), screen.steps, {kDate}, pages));

    one.display = xvfb::start_server(one.server);
    ASSERT_FALSE(one.display.empty()) << "Xvfb did not start";
    xvfb::run(one.display, "xdotool mousemove 1590 1190");
    one.id = module_window::start_module_window(one.window, one.display, data, "/bin/true",
                                                {"KAVRO_SCALE=", "KAVRO_ASPECT=", "KAVRO_DATE=1997-03-14"});
    ASSERT_FALSE(one.id.empty()) << "no module window";
    xvfb::WindowImage image;
    bool read = false;
    for (std::size_t step = 0; step <= screen.steps.size(); ++step) {
      module_window::Difference difference =
          module_window::wait_until_shown(one.display, one.id, pages[step], image, read);
      ASSERT_TRUE(read) << "xwd could not read the window";
      ASSERT_TRUE(module_window::only_the_pointer(difference))
          << "step " << step << ": " << difference.count << " screen pixels differ from x "
          << difference.left << ", y " << difference.top;
      if (step == 0) xvfb::run(one.display, "xdotool mousemove --window " + one.id + " 4 4");
      if (step < screen.steps.size()) xvfb::run(one.display, "xdotool " + screen.steps[step].xdotool);
    }
    // The title says where the user is, once the screen waits for input.
    std::string title;
    for (int attempt = 0; attempt < 50 && title != screen.title; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      title = xvfb::run(one.display, "xdotool getwindowname " + one.id);
    }
    EXPECT_EQ(title, screen.title);
  }

  long before[kCount];
  for (std::size_t i = 0; i < kCount; ++i) before[i] = cpu_ticks(idle[i].window.pid);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  for (std::size_t i = 0; i < kCount; ++i) {
    const long used = cpu_ticks(idle[i].window.pid) - before[i];
    // 2% of one core over 10 s.
    EXPECT_LE(used, ticks_per_second * 10 / 50)
        << kIdleScreens[i].name << ": " << used << " CPU ticks of " << ticks_per_second * 10;
  }
}

}  // namespace
