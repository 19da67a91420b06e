// Whole runs of the Activity Tickler as a pop-up over the planner, headless, on a set clock:
// Today's and Set Tickler typed and saved with the planner's screen back; Edit from the date
// list; the day change with unsaved lines; a transfer of events to a stored day; a day printed
// to a directory and exported; and the Tickler and the Calendar inside each other. Each run is
// checked by TICKLER.KDB afterwards (kavro-db check included), the files written and the
// screens on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "whole/day_runs.h"

namespace {

using day_runs::DayRecord;
using day_runs::ExpectShotMatchesGolden;
using day_runs::kCalendarFile;
using day_runs::kTicklerFile;
using day_runs::RowOf;
using day_runs::SameShots;
namespace fs = day_runs::fs;

using TicklerRunTest = day_runs::DayRunTest;

const whole_run::Setting kMarch14 = {"KAVRO_DATE", "1997-03-14"};
// 1997-03-14 is serial day 1169 (1994-01-01 is day 1).
const std::string kMarch14Key = "1169";

std::string Line(const std::string& record, int i) { return RowOf(kTicklerFile, record, i); }

// Types the lines, each ended with Enter.
std::string TypeLines(const std::vector<std::string>& lines) {
  std::string script;
  for (const std::string& line : lines) script += "type " + line + "\nkey ENTER\n";
  return script;
}

const std::vector<std::string> kEightLines = {
    "Call ACME about the order", "Send the price list",  "Visit the Denver office",
    "Lunch with Ann",           "Quote for the new line", "Order the samples",
    "Plan the sales meeting",   "Review the quarter"};

std::string TheFile(const std::string& name) {
  return whole_run::read_file(fs::path(KAVRO_SOURCE_DIR) / "tests/tickler/expected" / name);
}

TEST_F(TicklerRunTest, TodaysTicklerFromAPhaseScreenStoresEightLinesAndGivesTheScreenBack) {
  // F12 over the Prospect screen; the eighth line's Enter leaves the cursor on line 8; F2
  // saves and the Tickler ends, the phase screen back as it was and its typing going on.
  Run("key 1\ntype half \n" + ShotLine("planner") + "key F12\n" + ShotLine("menu") + "key 1\n" +
          ShotLine("new-day") + TypeLines(kEightLines) + ShotLine("typed") + "key F2\n" +
          ShotLine("back") + "type typed\nkey ENTER\nkey F2\n",
      {kMarch14});
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 1u);
  ASSERT_EQ(days.count(kMarch14Key), 1u);
  const std::string& day = days.at(kMarch14Key);
  EXPECT_STREQ(day.c_str() + 5, "03-14-97");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Line(day, i), kEightLines[i]) << i;
  ExpectDaysSound(kTicklerFile);
  EXPECT_TRUE(SameShots(Shot("planner"), Shot("back")));
  ExpectShotMatchesGolden(Shot("menu"), "menu-tickler");
  ExpectShotMatchesGolden(Shot("new-day"), "tickler-new-day");
  ExpectShotMatchesGolden(Shot("typed"), "tickler-typed-day");
}

TEST_F(TicklerRunTest, SetTicklerStoresTheDayChosenInTheSelectDateMenu) {
  // 2 on the main menu, then 1997 ("D"), March ("C") and the 20th: serial day 1175.
  Run("key 1\nkey F12\nkey 2\ntype D\ntype C\ntype 2\ntype 0\n" + ShotLine("set-day") +
          "type   Trade   fair  \nkey ENTER\nkey F2\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 1u);
  ASSERT_EQ(days.count("1175"), 1u);
  EXPECT_STREQ(days.at("1175").c_str() + 5, "03-20-97");
  EXPECT_EQ(Line(days.at("1175"), 0), "Trade fair");
  ExpectShotMatchesGolden(Shot("set-day"), "tickler-set-day");
}

TEST_F(TicklerRunTest, EditFromTheDateListReplacesTheChosenDay) {
  StoreDays({DayRecord(kTicklerFile, 1169, "03-14-97", {{0, "First day"}}),
             DayRecord(kTicklerFile, 1175, "03-20-97", {{0, "Second day"}, {2, "Third line"}})},
            kTicklerFile);
  // 3 opens the Tickler's date list; "b" is the second stored day.
  Run("key 1\nkey F12\nkey 3\n" + ShotLine("list") + "type b\n" + ShotLine("edit-day") +
          "key DOWN\ntype Added\nkey ENTER\nkey F2\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(Line(days.at("1169"), 0), "First day");
  EXPECT_EQ(Line(days.at("1175"), 0), "Second day");
  EXPECT_EQ(Line(days.at("1175"), 1), "Added");
  EXPECT_EQ(Line(days.at("1175"), 2), "Third line");
  ExpectDaysSound(kTicklerFile);
  ExpectShotMatchesGolden(Shot("list"), "tickler-date-list");
  ExpectShotMatchesGolden(Shot("edit-day"), "tickler-edit-day");
}

TEST_F(TicklerRunTest, TodaysTicklerOnAStoredDayAsksToEditItAndAsksBeforeReplacingIt) {
  StoreDays({DayRecord(kTicklerFile, 1169, "03-14-97", {{0, "Stored"}})}, kTicklerFile);
  // Another key than E: empty lines; the save asks whether to replace, and No keeps both the
  // stored day and the typed line on screen; Yes then replaces it.
  Run("key 1\nkey F12\nkey 1\n" + ShotLine("question") + "key X\ntype Fresh\nkey ENTER\nkey F2\n"
          "key N\n" + ShotLine("kept") + "key F2\nkey Y\nkey ESC\n",
      {kMarch14});
  EXPECT_GT(day_runs::CountOf(Shot("kept"), 170, 109, 559, 121, 5), 20)
      << "the typed line is still shown";
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(Line(days.at(kMarch14Key), 0), "Fresh");
  ExpectShotMatchesGolden(Shot("question"), "tickler-edit-existing");
}

TEST_F(TicklerRunTest, TheDayChangeAsksAboutUnsavedLinesWhereverTheCursorIs) {
  // A line typed, the cursor back on line 1, F8: the save question comes. Save stores March
  // 14 and the 15th opens inside the screen, where a typed line is saved with F2.
  Run("key 1\nkey F12\nkey 1\ntype first\nkey ENTER\nkey UP\nkey F8\n" + ShotLine("asked") +
          "key S\n" + ShotLine("next-day") + "type next day\nkey ENTER\nkey F2\nkey ESC\n",
      {kMarch14});
  auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(Line(days.at(kMarch14Key), 0), "first");
  EXPECT_EQ(Line(days.at("1170"), 0), "next day");
  ExpectShotMatchesGolden(Shot("asked"), "tickler-day-change-asked");

  // Exit drops the change and opens the day after; F7 (its keycon) with nothing changed asks
  // nothing and opens March 14 again, stored, so its own question comes: E edits it.
  Run("key 1\nkey F12\nkey 1\nkey E\ntype changed\nkey ENTER\nkey F8\nkey E\nkey Y\n" +
          ShotLine("after-exit") + "click 270 315\nkey E\n" + ShotLine("back-edit") +
          "key ESC\nkey ESC\nkey ESC\n",
      {kMarch14});
  days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(Line(days.at(kMarch14Key), 0), "first");
  // The day after was stored: its question was answered with Y (not Edit), so it shows empty.
  EXPECT_EQ(day_runs::CountOf(Shot("after-exit"), 170, 109, 559, 121, 5), 0);
  EXPECT_GT(day_runs::CountOf(Shot("back-edit"), 170, 109, 559, 121, 5), 20);
  ExpectDaysSound(kTicklerFile);
}

TEST_F(TicklerRunTest, TypedF7OpensTheDayBeforeAsItsKeyconDoesOnBothDayScreens) {
  // The Tickler's F2 ends it; the Calendar's goes back to its main menu, left with ESC.
  struct Case {
    const char* program;
    const char* start;
    const char* leave;
    const day_runs::DayFile& file;
  };
  const Case programs[] = {{"Tickler", "key F12\n", "key ESC\n", kTicklerFile},
                           {"Calendar", "key F11\n", "key ESC\nkey ESC\n", kCalendarFile}};
  for (const Case& c : programs) {
    for (const char* step : {"key F7", "click 270 315"}) {
      SCOPED_TRACE(std::string(c.program) + ", " + step);
      Run(std::string("key 1\n") + c.start + "key 1\n" + step +
              "\ntype day before\nkey ENTER\nkey F2\n" + c.leave,
          {kMarch14});
      const auto days = StoredDays(c.file);
      ASSERT_EQ(days.size(), 1u);
      // March 13 is the day before serial day 1169.
      ASSERT_EQ(days.count("1168"), 1u);
      EXPECT_EQ(RowOf(c.file, days.at("1168"), 0), "day before");
      for (const char* name : {"TICKLER.KDB", "TICKLER.KDX", "CALENDAR.KDB", "CALENDAR.KDX"}) {
        fs::remove(data() / name);
      }
    }
  }
}

TEST_F(TicklerRunTest, ATransferPlacesTheChosenLinesOnAStoredDayAskingBeforeItReplacesOne) {
  StoreDays({DayRecord(kTicklerFile, 1169, "03-14-97",
                       {{0, "Move me first"}, {1, "Stay here"}, {2, "Move me second"}}),
             DayRecord(kTicklerFile, 1175, "03-20-97", {{0, "Taken"}})},
            kTicklerFile);
  // Edit March 14; F6, lines 1 and 3 chosen, F9; the target March 20 is edited (E); a click
  // on its taken line 1 asks and N refuses, lines 2 and 4 take the events, F2 saves.
  Run("key 1\nkey F12\nkey 3\ntype a\nkey F6\nkey SPACE\nclick 300 115\nclick 300 159\n" +
          ShotLine("selecting") + "key F9\ntype D\ntype C\ntype 2\ntype 0\nkey E\n" +
          "click 300 115\nkey N\nclick 300 137\nclick 300 181\n" + ShotLine("placed") +
          "key F2\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 2u);
  const std::string& source = days.at(kMarch14Key);
  EXPECT_EQ(Line(source, 0), "Move me first");
  EXPECT_EQ(Line(source, 1), "Stay here");
  EXPECT_EQ(Line(source, 2), "Move me second");
  const std::string& target = days.at("1175");
  EXPECT_EQ(Line(target, 0), "Taken");
  EXPECT_EQ(Line(target, 1), "Move me first");
  EXPECT_EQ(Line(target, 2), "");
  EXPECT_EQ(Line(target, 3), "Move me second");
  ExpectDaysSound(kTicklerFile);
  ExpectShotMatchesGolden(Shot("selecting"), "tickler-transfer-selecting");
  ExpectShotMatchesGolden(Shot("placed"), "tickler-transfer-placed");
}

TEST_F(TicklerRunTest, APrintedDayGoesToTheReadyPrinterAndF4ExportsIt) {
  StoreDays({DayRecord(kTicklerFile, 1169, "03-14-97",
                       {{0, "Call ACME about the order"},
                        {1, "Send the price list"},
                        {3, "Book the WORLD MARKETING FORUM trip, hotel rooms and the car"},
                        {7, "Review the quarter"}})},
            kTicklerFile);
  const fs::path queue = data().parent_path() / "lpt1";
  const std::vector<whole_run::Setting> printer = {
      kMarch14, {"KAVRO_LPT1", queue.string()}, {"KAVRO_LPT1_STATUS", "0x90"}};
  struct Case {
    const char* name;
    std::string script;
  };
  // The printer keycon of the edit form (485, 58) with F4 after it, and the Print action.
  const Case cases[] = {
      {"printer keycon", "key 1\nkey F12\nkey 3\ntype a\nclick 500 60\nkey F4\nkey ESC\nkey ESC\n"
                         "key ESC\n"},
      {"Print action", "key 1\nkey F12\nkey 4\ntype a\nkey ESC\nkey ESC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(queue);
    fs::create_directory(queue);
    Run(c.script, printer, "1");
    std::vector<fs::path> sent;
    for (const auto& entry : fs::directory_iterator(queue)) sent.push_back(entry.path());
    ASSERT_EQ(sent.size(), 1u);
    const std::string printed = whole_run::read_file(sent[0]);
    EXPECT_EQ(printed, TheFile("tickler-day.prn"));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 34);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 1);
    EXPECT_FALSE(fs::exists(data() / "TICKLER.PRN"));
  }
  EXPECT_EQ(whole_run::read_file(data() / "TICKLER.TXT"), TheFile("tickler-day.txt"));
}

TEST_F(TicklerRunTest, F1DeletesTheStoredDayOnlyAfterYes) {
  StoreDays({DayRecord(kTicklerFile, 1169, "03-14-97", {{0, "Going"}}),
             DayRecord(kTicklerFile, 1175, "03-20-97", {{0, "Staying"}})},
            kTicklerFile);
  // No goes back to editing; Yes deletes March 14 and the Tickler ends.
  Run("key 1\nkey F12\nkey 3\ntype a\nkey F1\nkey N\n" + ShotLine("refused") +
          "key F1\nkey Y\n" + ShotLine("planner") + "key ESC\n",
      {kMarch14});
  EXPECT_GT(day_runs::CountOf(Shot("refused"), 170, 109, 559, 121, 5), 20);
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(Line(days.at("1175"), 0), "Staying");
  ExpectDaysSound(kTicklerFile);
}

TEST_F(TicklerRunTest, TheDateTitleOpensTheChosenDayAfterAskingAboutUnsavedLines) {
  // A click on the date line: the Select Date Menu over the day, March 20 chosen; the typed
  // line of March 14 is saved first (S), and March 20 opens empty for its own line.
  Run("key 1\nkey F12\nkey 1\ntype Before the move\nkey ENTER\nclick 320 90\n"
      "type D\ntype C\ntype 2\ntype 0\nkey S\n" +
          ShotLine("moved") + "type After the move\nkey ENTER\nkey F2\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(Line(days.at(kMarch14Key), 0), "Before the move");
  EXPECT_EQ(Line(days.at("1175"), 0), "After the move");
  ExpectShotMatchesGolden(Shot("moved"), "tickler-set-day");
}

TEST_F(TicklerRunTest, TheDateTitleLeftWithoutADateGivesTheDayScreenBackAsItWas) {
  // On either program's day screen, a line typed and the cursor back on it: the date title
  // clicked, Esc in the Select Date Menu, and the day screen is back as it was, its date line
  // no longer lit.
  for (const char* start : {"key F12", "key F11"}) {
    SCOPED_TRACE(start);
    Run(std::string("key 1\n") + start + "\nkey 1\ntype A line\nkey ENTER\nkey UP\n" +
            ShotLine("before") + "click 320 90\nkey ESC\n" + ShotLine("after") +
            "key ESC\nkey ESC\nkey ESC\n",
        {kMarch14});
    EXPECT_TRUE(SameShots(Shot("before"), Shot("after")));
  }
}

TEST_F(TicklerRunTest, AWideLineIsShownCutInsideItsBoxButStoredWhole) {
  // Sixty W are far wider than the 403 pixels of a line: nothing of them is drawn right of
  // the box (x 560), and the stored line holds all sixty.
  const std::string wide(60, 'W');
  Run("key 1\nkey F12\nkey 1\ntype " + wide + "\n" + ShotLine("wide") + "key F2\nkey ESC\n",
      {kMarch14});
  EXPECT_GT(day_runs::CountOf(Shot("wide"), 156, 109, 559, 121, 5), 200);
  EXPECT_EQ(day_runs::CountOf(Shot("wide"), 561, 108, 629, 122, 5), 0);
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(Line(days.at(kMarch14Key), 0), wide);
}

TEST_F(TicklerRunTest, AFullLineAndTheEnterAfterItLeaveTheNextLineForTheNextText) {
  // The sixtieth character ends the line by itself; the Enter typed after it only confirms
  // that line, and the next text goes into line 2.
  const std::string full = "Call the Denver office about the spring order and the prices";
  ASSERT_EQ(full.size(), 60u);
  Run("key 1\nkey F12\nkey 1\ntype " + full + "\nkey ENTER\ntype Send samples\nkey ENTER\n"
      "key F2\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays(kTicklerFile);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(Line(days.at(kMarch14Key), 0), full);
  EXPECT_EQ(Line(days.at(kMarch14Key), 1), "Send samples");
  EXPECT_EQ(Line(days.at(kMarch14Key), 2), "");
}

TEST_F(TicklerRunTest, FailuresAndAClockOutsideTheYearsHeldStoreNothing) {
  struct Case {
    const char* name;
    std::vector<whole_run::Setting> clock;
    const char* golden;
  };
  // A TICKLER.KDB that cannot be opened shows the database error of the Tickler's file and
  // goes back to the main menu; a clock at 2026 names the years held and opens the Select
  // Date Menu, which Esc leaves for the main menu.
  const Case cases[] = {
      {"cannot open", {kMarch14}, "tickler-error-opening"},
      {"clock outside", {{"KAVRO_DATE", "2094-01-01"}}, "tickler-clock-outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool unreadable = std::string(c.name) == "cannot open";
    if (unreadable) fs::create_directory(data() / "TICKLER.KDB");
    Run("key 1\nkey F12\nkey 1\n" + ShotLine("notice") + "key SPACE\n" +
            (unreadable ? "" : "key ESC\n") + ShotLine("menu") + "key ESC\nkey ESC\n",
        c.clock);
    ExpectShotMatchesGolden(Shot("notice"), c.golden);
    ExpectShotMatchesGolden(Shot("menu"), "menu-tickler");
    if (unreadable) fs::remove(data() / "TICKLER.KDB");
    EXPECT_FALSE(fs::exists(data() / "TICKLER.KDB"));
  }
}

TEST_F(TicklerRunTest, TheKeyconDisplaySwitchedOnADayScreenShowsWhatAFreshScreenShows) {
  // The display switched off on the new-day and edit forms (switch at 535, 45) and on again
  // (at 585, 305); then, the setting kept, the same forms opened afresh with the display off.
  StoreDays({DayRecord(kTicklerFile, 1169, "03-14-97", {{0, "Stored"}})}, kTicklerFile);
  struct Case {
    const char* name;
    const char* open;
  };
  for (const Case& c : {Case{"new day", "key 1\nkey X\n"}, Case{"edit form", "key 3\ntype a\n"}}) {
    SCOPED_TRACE(c.name);
    Run(std::string("key 1\nkey F12\n") + c.open + ShotLine("on-fresh") + "click 550 60\n" +
            ShotLine("off-switched") + "click 600 315\n" + ShotLine("on-switched") +
            "click 550 60\nkey ESC\nkey ESC\nkey ESC\n",
        {kMarch14});
    Run(std::string("key 1\nkey F12\n") + c.open + ShotLine("off-fresh") +
            "click 600 315\nkey ESC\nkey ESC\nkey ESC\n",
        {kMarch14});
    EXPECT_TRUE(SameShots(Shot("on-fresh"), Shot("on-switched")));
    EXPECT_TRUE(SameShots(Shot("off-fresh"), Shot("off-switched")));
  }
  ExpectShotMatchesGolden(Shot("off-fresh"), "tickler-edit-day-display-off");
}

TEST_F(TicklerRunTest, TheCalendarInsideTheTicklerLeavesItsLinesAndDateAsTheyWere) {
  // Seven lines typed, the cursor on line 8; F12 there does nothing. F11 opens the Calendar
  // over the Tickler, where Today's slot 16 (the cursor at line 16) is typed and saved; ESC
  // back on the Tickler shows its screen as it was, the eighth line is typed and F2 stores
  // the Tickler's day of March 14 whole, the planner's screen back.
  const std::vector<std::string> seven(kEightLines.begin(), kEightLines.begin() + 7);
  Run("key 1\ntype half \n" + ShotLine("planner") + "key F12\nkey 1\n" + TypeLines(seven) +
          ShotLine("tickler") + "key F12\n" + ShotLine("tickler-f12") + "key F11\n" +
          ShotLine("calendar-menu") + "key 1\nclick 450 275\ntype Late call\nkey ENTER\n" +
          ShotLine("calendar-day") + "key F2\nkey ESC\n" + ShotLine("tickler-back") +
          TypeLines({kEightLines[7]}) + "key F2\n" + ShotLine("planner-back") + "key ESC\n",
      {kMarch14});
  EXPECT_TRUE(SameShots(Shot("tickler"), Shot("tickler-f12")));
  EXPECT_TRUE(SameShots(Shot("tickler"), Shot("tickler-back")));
  EXPECT_TRUE(SameShots(Shot("planner"), Shot("planner-back")));
  ExpectShotMatchesGolden(Shot("calendar-menu"), "tickler-calendar-menu");
  ExpectShotMatchesGolden(Shot("calendar-day"), "tickler-calendar-day");

  const auto ticklers = StoredDays(kTicklerFile);
  ASSERT_EQ(ticklers.size(), 1u);
  const std::string& day = ticklers.at(kMarch14Key);
  EXPECT_STREQ(day.c_str() + 5, "03-14-97");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Line(day, i), kEightLines[i]) << i;
  const auto calendars = StoredDays(kCalendarFile);
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_EQ(day_runs::SlotOf(calendars.at(kMarch14Key), 15), "Late call");
  ExpectDaysSound(kTicklerFile);
  ExpectDaysSound(kCalendarFile);
}

TEST_F(TicklerRunTest, TheTicklerInsideTheCalendarLeavesItsSlotsAsTheyWere) {
  // The Calendar first, a slot typed and the cursor on slot 16; F12 opens the Tickler over
  // it, where F11 does nothing; its eight lines saved end the Tickler and the Calendar's day
  // comes back as it was, to be saved with F2.
  Run("key 1\ntype half \n" + ShotLine("planner") + "key F11\nkey 1\ntype Dentist\nkey ENTER\n"
          "click 450 275\ntype Late call\n" +
          ShotLine("calendar") + "key F12\nkey 1\n" + ShotLine("tickler") + "key F11\n" +
          ShotLine("tickler-f11") + TypeLines(kEightLines) + "key F2\n" +
          ShotLine("calendar-back") + "key ENTER\nkey F2\nkey ESC\n" + ShotLine("planner-back") +
          "key ESC\n",
      {kMarch14});
  EXPECT_TRUE(SameShots(Shot("tickler"), Shot("tickler-f11")));
  EXPECT_TRUE(SameShots(Shot("calendar"), Shot("calendar-back")));
  EXPECT_TRUE(SameShots(Shot("planner"), Shot("planner-back")));
  ExpectShotMatchesGolden(Shot("tickler"), "tickler-new-day");

  const auto ticklers = StoredDays(kTicklerFile);
  ASSERT_EQ(ticklers.size(), 1u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Line(ticklers.at(kMarch14Key), i), kEightLines[i]) << i;
  const auto calendars = StoredDays(kCalendarFile);
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_EQ(day_runs::SlotOf(calendars.at(kMarch14Key), 0), "Dentist");
  EXPECT_EQ(day_runs::SlotOf(calendars.at(kMarch14Key), 15), "Late call");
  ExpectDaysSound(kTicklerFile);
  ExpectDaysSound(kCalendarFile);
}

}  // namespace
