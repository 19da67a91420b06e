// Whole runs of the pop-up programs over the planner's phase screens, headless: the Calendar
// started with F11 or its keycon and left again, the phase screen back pixel for pixel with
// the text being typed intact; the keycon display switched inside a pop-up and on the phase
// screens themselves, the keycons redrawn as a fresh screen would show them; and a pop-up
// refused when the screen cannot be saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner/plan_files.h"
#include "planner/plan_records.h"
#include "whole/day_runs.h"

namespace {

using day_runs::PixelOf;
using day_runs::SameShots;
namespace fs = day_runs::fs;

class PopupRunTest : public day_runs::DayRunTest {
 protected:
  std::string FirstProspectAnswer() const {
    const fs::path old = fs::current_path();
    fs::current_path(data());
    const auto plans = StoredPlans();
    fs::current_path(old);
    if (plans.empty()) return "(no plan)";
    return plans.begin()->second.c_str() + kPlanFieldOffset[1];
  }
};

TEST_F(PopupRunTest, CalendarOverAPhaseScreenGivesTheScreenAndTheTypedTextBack) {
  // The Calendar keycon sits at (75, 45) on the planner's screens; F11 and a click both start
  // the Calendar, whose main menu (colour 15 work area) covers the phase screen until ESC.
  struct Case {
    const char* start;
  };
  for (const Case& c : {Case{"key F11"}, Case{"click 90 60"}}) {
    SCOPED_TRACE(c.start);
    Run("key 1\ntype half \n" + ShotLine("before") + c.start + "\n" + ShotLine("menu") +
        "key ESC\n" + ShotLine("after") + "type typed\nkey ENTER\nkey F2\n");
    EXPECT_EQ(PixelOf(Shot("menu"), 320, 250), 15);
    EXPECT_TRUE(SameShots(Shot("before"), Shot("after")));
    EXPECT_EQ(FirstProspectAnswer(), "half typed");
    fs::remove(data() / "SALESPLN.KDB");
    fs::remove(data() / "SALESPLN.KDX");
  }
}

TEST_F(PopupRunTest, KeyconDisplaySwitchedRedrawsTheKeyconsAsAFreshScreenShowsThem) {
  // Each phase screen is shot fresh with the display on, switched off there, switched on
  // again; then the module starts anew with the display off (the setting is kept) and shoots
  // the fresh screen. The switched screens equal the fresh ones.
  for (const char* phase : {"1", "2", "5"}) {
    SCOPED_TRACE(phase);
    Run(std::string("key ") + phase + "\n" + ShotLine("on-fresh") + "click 550 60\n" +
        ShotLine("off-switched") + "click 600 315\n" + ShotLine("on-switched") +
        "click 550 60\nkey ESC\n");
    Run(std::string("key ") + phase + "\n" + ShotLine("off-fresh") + "click 600 315\nkey ESC\n");
    EXPECT_TRUE(SameShots(Shot("on-fresh"), Shot("on-switched")));
    EXPECT_TRUE(SameShots(Shot("off-fresh"), Shot("off-switched")));
  }
}

TEST_F(PopupRunTest, DisplaySwitchedOffInsideThePopupComesBackOffOnThePhaseScreen) {
  // The Calendar's main menu switches the display off (its switch at 525, 45); back on the
  // Prospect screen the keycons are those of a Prospect screen drawn with the display off.
  Run("key 1\nkey F11\nclick 540 60\nkey ESC\n" + ShotLine("switched-in-popup") +
      "key ESC\n");
  Run("key 1\n" + ShotLine("off-fresh") + "click 600 315\nkey ESC\n");
  EXPECT_TRUE(SameShots(Shot("off-fresh"), Shot("switched-in-popup")));
}

TEST_F(PopupRunTest, MouseHelpSwitchedOnInsideAPopupShowsItsSwitchOnOnTheScreenBack) {
  // The main menus' switch sits at (575, 45). Switched on in the Calendar's menu over the
  // Prospect screen, or in the Tickler's menu over a Calendar day over the Prospect screen:
  // each screen that comes back shows its own switch at (585, 45) lit, whose inside holds
  // none of the colour 13 fill of the switch that is off.
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> shots;
  };
  const Case cases[] = {
      {"Calendar menu", "key 1\nkey F11\nclick 590 60\nkey ESC\n" + ShotLine("planner") + "key ESC\n",
       {"planner"}},
      {"Tickler over a Calendar day",
       "key 1\nkey F11\nkey 1\nkey F12\nclick 590 60\nkey ESC\n" + ShotLine("day") +
           "key ESC\nkey ESC\n" + ShotLine("planner") + "key ESC\n",
       {"day", "planner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("key 1\n" + ShotLine("off") + c.script, {{"KAVRO_DATE", "1997-03-14"}});
    EXPECT_GT(day_runs::CountOf(Shot("off"), 588, 48, 622, 70, 13), 100);
    for (const std::string& shot : c.shots) {
      SCOPED_TRACE(shot);
      EXPECT_EQ(day_runs::CountOf(Shot(shot), 588, 48, 622, 70, 13), 0);
      EXPECT_EQ(PixelOf(Shot(shot), 590, 50), 5);
    }
  }
}

TEST_F(PopupRunTest, APopupIsRefusedWhenTheScreenCannotBeSaved) {
  // No XMS and no VIDEOBUF: F11 shows the "Error Opening" window, which waits for a key, and
  // the screen stays as it was.
  fs::remove_all(data() / "VIDEOBUF");
  Run("key 1\n" + ShotLine("before") + "key F11\n" + ShotLine("refused") + "key SPACE\n" +
          ShotLine("after") + "key ESC\n",
      {{"KAVRO_XMS_KB", "0"}});
  EXPECT_FALSE(SameShots(Shot("before"), Shot("refused")));
  EXPECT_TRUE(SameShots(Shot("before"), Shot("after")));
}

}  // namespace
