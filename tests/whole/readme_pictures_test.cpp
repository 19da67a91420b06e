// The README's pictures, made by the programs themselves and kept true here: the organizer's
// main menu, and a day of the Calendar with its events typed, both through the shell started
// on a fresh data directory.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/module_run.h"
#include "support/whole_run.h"

namespace {

namespace fs = whole_run::fs;

TEST(ReadmePicturesTest, TheMainMenuAndADayOfTheCalendar) {
  whole_run::TemporaryDirectory directory;
  const fs::path menu = directory.root() / "menu.png";
  const fs::path day = directory.root() / "day.png";
  // Monday, 4 January 2027: eight of the sixteen hours filled, the cursor on the next one.
  const std::string script =
      "shot " + menu.string() + "\n" +
      "key 4\nkey 1\n"
      "key ENTER\nkey ENTER\nkey ENTER\n"
      "type Team breakfast\nkey ENTER\n"
      "type Call ACME Tool Works: the order\nkey ENTER\n"
      "key ENTER\n"
      "type Demo for Smith & Sons\nkey ENTER\n"
      "type Lunch with Jane Roe\nkey ENTER\n"
      "key ENTER\n"
      "type Qualify call: Roe Electric\nkey ENTER\n"
      "key ENTER\n"
      "type Send the proposal to ACME\nkey ENTER\n"
      "type Dentist\nkey ENTER\n"
      "shot " + day.string() + "\n" +
      "key F2\nkey ESC\nkey ESC\n";
  const fs::path script_file = directory.root() / "keys.txt";
  whole_run::write_file(script_file, script);
  const whole_run::Result result = whole_run::run(
      whole_run::built_program("kavro"), {"kavro", (directory.root() / "organizer").string()},
      directory.data(),
      whole_run::headless({{"KAVRO_SCRIPT", script_file.string()},
                           {"KAVRO_SHELL_SETTINGS", std::nullopt},
                           {"KAVRO_LPT1", directory.root().string()},
                           {"KAVRO_DATE", "2027-01-04T08:30"}}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  module_run::ExpectShotMatchesGolden(menu, "organizer-menu");
  module_run::ExpectShotMatchesGolden(day, "readme-calendar-day");
}

}  // namespace
