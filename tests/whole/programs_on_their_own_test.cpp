// Whole runs of the Calendar, the Activity Tickler and the Phone List started on their own by
// their launch modes, headless: each runs over the organizer's empty work area as it runs as a
// pop-up (its screens the same pixels, its nested pop-ups included), stores what is typed, and
// hands the shell a return vector that names it; and the same through the shell's --calendar,
// --tickler and --phones in a fresh data directory, back in the shell's menu afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole/day_runs.h"

namespace {

using day_runs::ExpectShotMatchesGolden;
using day_runs::kTicklerFile;
using day_runs::RowOf;
using day_runs::SameShots;
using day_runs::SlotOf;
namespace fs = day_runs::fs;

const whole_run::Setting kMarch14 = {"KAVRO_DATE", "1997-03-14"};
// 1997-03-14 is serial day 1169.
const std::string kMarch14Key = "1169";

class ProgramOnItsOwnTest : public day_runs::DayRunTest {
 protected:
  // The module started by the shell with the launch mode alone.
  void RunOnItsOwn(int mode, const std::string& script, std::vector<whole_run::Setting> more = {}) {
    more.push_back(kMarch14);
    RunModule({"KAVRO11.EXE", "0", std::to_string(mode), "0", "0", "0", "1", "1"}, script,
              std::move(more));
  }

  std::vector<std::string> ShellArguments() const {
    return whole_run::recorded_arguments(ShellRecord());
  }

  void ImportJaneRoe() const {
    whole_run::write_file(root() / "people.csv",
                          "name,title,company,phone,fax\n"
                          "Roe Jane,Buyer,ACME Tool Works,212-555-1234,\n");
    const whole_run::Result imported =
        whole_run::run(whole_run::built_program("kavro-db"),
                       {"kavro-db", "import-phones", (root() / "people.csv").string()}, data());
    ASSERT_EQ(imported.exit_code, 0) << imported.out << imported.err;
  }
};

// The return vector of each program names it in position 3.
std::vector<std::string> BackFrom(const char* program) {
  return {"KAVRO.EXE", "10", program, "0", "0", "0", "1"};
}

TEST_F(ProgramOnItsOwnTest, CalendarStoresTheTypedDayAndGoesBackToTheShell) {
  // Today's Calendar, a line typed and saved with F2, the main menu left with Esc. The day
  // screen is the one the Calendar shows as a pop-up over the planner, pixel for pixel.
  RunOnItsOwn(30, ShotLine("menu") + "key 1\n" + ShotLine("new-day") +
                      "type Dentist at nine\nkey ENTER\nkey F2\nkey ESC\n");
  const auto days = StoredDays();
  ASSERT_EQ(days.count(kMarch14Key), 1u);
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 0), "Dentist at nine");
  ExpectCalendarSound();
  EXPECT_EQ(ShellArguments(), BackFrom("7"));
  ExpectShotMatchesGolden(Shot("menu"), "menu-calendar");
  ExpectShotMatchesGolden(Shot("new-day"), "calendar-new-day");
}

TEST_F(ProgramOnItsOwnTest, TicklerStoresTheTypedDayAndGoesBackToTheShell) {
  // A new day's save ends the Tickler, as it ends the pop-up.
  RunOnItsOwn(31, ShotLine("menu") + "key 1\ntype Call ACME about the order\nkey ENTER\nkey F2\n");
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.count(kMarch14Key), 1u);
  EXPECT_EQ(RowOf(kTicklerFile, days.at(kMarch14Key), 0), "Call ACME about the order");
  ExpectDaysSound(kTicklerFile);
  EXPECT_EQ(ShellArguments(), BackFrom("8"));
  ExpectShotMatchesGolden(Shot("menu"), "menu-tickler");
}

TEST_F(ProgramOnItsOwnTest, PhoneListShowsTheChosenPersonsCardAndGoesBackToTheShell) {
  // The first person picked by letter; the area-code question of the first dial is left with
  // Esc, the card with Esc.
  ImportJaneRoe();
  RunOnItsOwn(32, ShotLine("list") + "key a\nkey ESC\n" + ShotLine("card") + "key ESC\n");
  EXPECT_EQ(ShellArguments(), BackFrom("2"));
  ExpectShotMatchesGolden(Shot("list"), "phone-list-on-its-own");
  ExpectShotMatchesGolden(Shot("card"), "phone-card-on-its-own");
}

TEST_F(ProgramOnItsOwnTest, PopupsNestInsideAProgramOnItsOwn) {
  // Inside the Calendar's day the Tickler (F12) and the Phone List (F5) open over it and give
  // the day back as it was, the typed line included; F11 inside the Calendar does nothing.
  ImportJaneRoe();
  RunOnItsOwn(30, "key 1\ntype kept\n" + ShotLine("before") + "key F12\n" + ShotLine("tickler") +
                      "key ESC\n" + ShotLine("after-tickler") + "key F5\nkey ESC\n" +
                      ShotLine("after-phone") + "key F11\n" + ShotLine("after-f11") +
                      "key ENTER\nkey F2\nkey ESC\n");
  EXPECT_TRUE(SameShots(Shot("before"), Shot("after-tickler")));
  EXPECT_TRUE(SameShots(Shot("before"), Shot("after-phone")));
  EXPECT_TRUE(SameShots(Shot("before"), Shot("after-f11")));
  ExpectShotMatchesGolden(Shot("tickler"), "menu-tickler");
  EXPECT_EQ(SlotOf(StoredDays().at(kMarch14Key), 0), "kept");
  EXPECT_EQ(ShellArguments(), BackFrom("7"));
}

TEST_F(ProgramOnItsOwnTest, PlannerModesStillNameThePlanner) {
  RunModule({"KAVRO11.EXE", "0", "15", "0", "0", "ACME", "1", "1"}, "key ESC\n");
  EXPECT_EQ(ShellArguments(), BackFrom("9"));
}

}  // namespace
