// Whole runs that close the window, headless, with the script's close as the desktop's close
// button sends it: answers typed on a phase screen and events typed on a day are saved or
// dropped by the user's answer to the question about changes not saved (Save saves as F2
// does, the answer being typed included), the Calendar's day first and then the plan under it;
// then the module goes back to the shell. Where nothing was typed, the close goes back at once
// from any screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "planner/plan_files.h"
#include "planner/plan_records.h"
#include "whole/day_runs.h"

namespace {

namespace fs = day_runs::fs;
using day_runs::ExpectShotMatchesGolden;
using day_runs::kTicklerFile;
using day_runs::SlotOf;

const std::vector<std::string> kBackToShell = {"KAVRO.EXE", "10", "9", "0", "0", "0", "1"};
const whole_run::Setting kMarch14 = {"KAVRO_DATE", "1997-03-14"};
const std::string kMarch14Key = "1169";

class WindowCloseRunTest : public day_runs::DayRunTest {
 protected:
  // Runs a new plan for ACME on the script; what the shell was started with.
  std::vector<std::string> RunToShell(const std::string& script) {
    fs::remove(ShellRecord());
    Run(script, {kMarch14});
    return whole_run::recorded_arguments(ShellRecord());
  }

  std::map<std::string, std::string> Plans() const {
    std::map<std::string, std::string> stored;
    InData([&] { stored = StoredPlans(); });
    return stored;
  }

  // Answer `slot` of the Prospect phase of the one stored plan.
  std::string ProspectAnswer(int slot) const {
    const auto plans = Plans();
    if (plans.size() != 1) return "(" + std::to_string(plans.size()) + " plans)";
    return plans.begin()->second.c_str() + kPlanFieldOffset[1] + kPlanSlotLength * (slot - 1);
  }
};

TEST_F(WindowCloseRunTest, TypedAnswersAreSavedOrDroppedByTheAnswerToTheQuestion) {
  // One answer ended with Enter, the next still being typed when the window is closed.
  const std::string typed = "key 1\ntype first\nkey ENTER\ntype second\nclose\n";

  // The question comes once the module has read the close: the picture a little later.
  EXPECT_EQ(RunToShell(typed + "wait 30\n" + ShotLine("question") + "key S\n"), kBackToShell);
  EXPECT_EQ(ProspectAnswer(1), "first");
  EXPECT_EQ(ProspectAnswer(2), "second");
  ExpectShotMatchesGolden(Shot("question"), "window-close-plan-question");

  EXPECT_EQ(RunToShell(typed + "key E\n"), kBackToShell);
  EXPECT_EQ(Plans().size(), 1u) << "Exit stores nothing";

  // The question takes only its own answers; a second close while it is open changes nothing.
  EXPECT_EQ(RunToShell(typed + "key ESC\nkey x\nclose\nkey S\n"), kBackToShell);
  EXPECT_EQ(Plans().size(), 2u);
}

TEST_F(WindowCloseRunTest, TheDayIsAskedForFirstAndThenThePlanUnderIt) {
  EXPECT_EQ(RunToShell("key 1\ntype plan answer\nkey ENTER\nkey F11\nkey 1\ntype Dentist\nclose\nwait 30\n" +
                       ShotLine("day-question") + "key S\nwait 60\n" + ShotLine("plan-question") +
                       "key S\n"),
            kBackToShell);
  const auto days = StoredDays();
  ASSERT_EQ(days.count(kMarch14Key), 1u);
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 0), "Dentist");
  EXPECT_EQ(ProspectAnswer(1), "plan answer");
  ExpectShotMatchesGolden(Shot("day-question"), "window-close-day-question");
  ExpectShotMatchesGolden(Shot("plan-question"), "window-close-plan-question-over-day");

  // Exit on the Tickler's day drops its line; the plan had nothing typed and is not asked for.
  EXPECT_EQ(RunToShell("key 1\nkey F12\nkey 1\ntype Call the bank\nclose\nkey E\n"), kBackToShell);
  EXPECT_TRUE(StoredDays(kTicklerFile).empty());
  EXPECT_EQ(Plans().size(), 1u);
}

TEST_F(WindowCloseRunTest, WithNothingTypedEveryScreenGoesBackToTheShellAtOnce) {
  struct Case {
    const char* screen;
    const char* keys;  // from the phase menu to the screen
  };
  const Case cases[] = {
      {"the phase menu", ""},
      {"the Prospect screen", "key 1\n"},
      {"a help page", "key 1\nkey F10\n"},
      {"the Calendar's menu", "key 1\nkey F11\n"},
      {"the Calendar's day", "key 1\nkey F11\nkey 1\n"},
      {"the Tickler's day", "key 1\nkey F12\nkey 1\n"},
      {"the Phone List's notice of no phone list", "key 1\nkey F5\n"},
      {"an Illegal Input notice", "key x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    EXPECT_EQ(RunToShell(std::string(c.keys) + "close\n"), kBackToShell);
    EXPECT_TRUE(Plans().empty());
    EXPECT_TRUE(StoredDays().empty());
  }
}

}  // namespace
