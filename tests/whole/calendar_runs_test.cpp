// Whole runs of the Calendar as a pop-up over the planner, headless, on a set clock: a day
// typed and saved and the planner's screen back; the question about a stored schedule answered
// both ways; the day change at the ends of the years held and with unsaved changes; a day
// printed to a directory and exported; and a clock outside the years held. Each run is
// checked by CALENDAR.KDB afterwards (kavro-db check included), the files written and the
// screens on the way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/dates.h"
#include "whole/day_runs.h"

namespace {

using day_runs::CalendarDay;
using day_runs::ExpectShotMatchesGolden;
using day_runs::SameShots;
using day_runs::SlotOf;
namespace fs = day_runs::fs;

const whole_run::Setting kMarch14 = {"KAVRO_DATE", "1997-03-14"};
// 1997-03-14 is serial day 1169 (1994-01-01 is day 1).
const std::string kMarch14Key = "1169";

class CalendarRunTest : public day_runs::DayRunTest {
 protected:
  // The Calendar's day of 1997-03-14, stored already, opened on its edit form: the printer
  // keycon (485, 58) prints it to a ready printer that collects into a directory, F4 exports
  // it, ESC leaves unsaved. The one print file the printer got ("" when not one).
  std::string PrintAndExportStoredDay() {
    const fs::path queue = data().parent_path() / "lpt1";
    fs::create_directory(queue);
    Run("key 1\nkey F11\nkey 1\nkey E\nclick 500 60\nkey F4\nkey ESC\nkey ESC\nkey ESC\n",
        {kMarch14, {"KAVRO_LPT1", queue.string()}, {"KAVRO_LPT1_STATUS", "0x90"}}, "1");
    std::vector<fs::path> sent;
    for (const auto& entry : fs::directory_iterator(queue)) sent.push_back(entry.path());
    EXPECT_EQ(sent.size(), 1u);
    return sent.size() == 1 ? whole_run::read_file(sent[0]) : "";
  }
};

TEST_F(CalendarRunTest, TodaysCalendarFromThePlannerStoresTheTypedDayAndGivesThePlannerBack) {
  // Blanks around and inside a line are cleaned when it is stored; F2 saves and goes back to
  // the Calendar's main menu, ESC there back to the planner, whose typing goes on.
  Run("key 1\ntype half \n" + ShotLine("planner") + "key F11\nkey 1\n" + ShotLine("new-day") +
          "type Dentist at nine\nkey ENTER\ntype   Call   the   bank  \nkey ENTER\n" +
          ShotLine("typed") + "key F2\nkey ESC\n" + ShotLine("back") +
          "type typed\nkey ENTER\nkey F2\n",
      {kMarch14});
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 1u);
  ASSERT_EQ(days.count(kMarch14Key), 1u);
  const std::string& day = days.at(kMarch14Key);
  EXPECT_STREQ(day.c_str() + 5, "03-14-97");
  EXPECT_EQ(SlotOf(day, 0), "Dentist at nine");
  EXPECT_EQ(SlotOf(day, 1), "Call the bank");
  for (int i = 2; i < 16; ++i) EXPECT_EQ(SlotOf(day, i), "") << i;
  ExpectCalendarSound();
  EXPECT_TRUE(SameShots(Shot("planner"), Shot("back")));
  ExpectShotMatchesGolden(Shot("new-day"), "calendar-new-day");
  ExpectShotMatchesGolden(Shot("typed"), "calendar-typed-day");
}

// The keyboard's text is UTF-8 and the day file's is code page 437: each character typed is
// stored as its code-page byte, and a character the code page lacks is refused with "Illegal
// Input" (any key closes it) and leaves nothing in the slot.
TEST_F(CalendarRunTest, AccentsTypedAreStoredInTheCodePageAndACharacterItLacksIsRefused) {
  Run("key 1\nkey F11\nkey 1\ntype Caf\u00e9 \u20ac\n" + ShotLine("refused") +
          "key ENTER\ntype Nu\u00f1ez\nkey ENTER\ntype \u00c9mile Zola \u00bd \u00b0\n" +
          ShotLine("accents") + "key F2\nkey ESC\nkey F2\n",
      {kMarch14});
  const auto days = StoredDays();
  ASSERT_EQ(days.count(kMarch14Key), 1u);
  const std::string& day = days.at(kMarch14Key);
  EXPECT_EQ(SlotOf(day, 0), "\x43\x61\x66\x82\x20\x4E\x75\xA4\x65\x7A");  // Caf\u00e9 Nu\u00f1ez
  EXPECT_EQ(SlotOf(day, 1), "\x90mile Zola \xAB \xF8");
  // The file itself holds the slot's bytes as they are.
  const std::string file = whole_run::read_file(data() / "CALENDAR.KDB");
  EXPECT_NE(file.find("Caf\x82 Nu\xA4" "ez"), std::string::npos);
  ExpectCalendarSound();
  // The message window stood over the slot while the refused character was on screen.
  EXPECT_GT(day_runs::CountOf(Shot("refused"), 200, 115, 440, 225, 15), 0);
  EXPECT_FALSE(SameShots(Shot("refused"), Shot("accents")));
  ExpectShotMatchesGolden(Shot("accents"), "calendar-accents-day");
}

TEST_F(CalendarRunTest, AStoredDayIsEditedOnRequestOrReplacedOnlyAfterAsking) {
  StoreDays({CalendarDay(1169, "03-14-97", {{0, "Stored one"}, {3, "Stored four"}})});

  // Edit: the stored slots come up; a line added and saved replaces the day without asking.
  Run("key 1\nkey F11\nkey 1\nkey E\n" + ShotLine("edit-day") +
          "key DOWN\ntype Added\nkey ENTER\nkey F2\nkey ESC\nkey ESC\n",
      {kMarch14});
  ASSERT_EQ(StoredDays().size(), 1u);
  std::string day = StoredDays().at(kMarch14Key);
  EXPECT_EQ(SlotOf(day, 0), "Stored one");
  EXPECT_EQ(SlotOf(day, 1), "Added");
  EXPECT_EQ(SlotOf(day, 3), "Stored four");
  ExpectShotMatchesGolden(Shot("edit-day"), "calendar-edit-day");

  // Another key: an empty schedule, whose save asks before it replaces the stored one; No
  // keeps the stored day and the typed slot on screen.
  Run("key 1\nkey F11\nkey 1\nkey X\ntype Fresh\nkey ENTER\nkey F2\nkey N\n" + ShotLine("kept") +
          "key ESC\nkey ESC\nkey ESC\n",
      {kMarch14});
  EXPECT_EQ(StoredDays().at(kMarch14Key), day);
  EXPECT_GT(day_runs::CountOf(Shot("kept"), 81, 116, 300, 128, 5), 20)
      << "the typed slot is still shown";

  Run("key 1\nkey F11\nkey 1\nkey X\ntype Fresh\nkey ENTER\nkey F2\nkey Y\nkey ESC\nkey ESC\n",
      {kMarch14});
  ASSERT_EQ(StoredDays().size(), 1u);
  day = StoredDays().at(kMarch14Key);
  EXPECT_EQ(SlotOf(day, 0), "Fresh");
  EXPECT_EQ(SlotOf(day, 1), "");
  EXPECT_EQ(SlotOf(day, 3), "");
  ExpectCalendarSound();
}

TEST_F(CalendarRunTest, TheFirstAndTheLastDayHeldStayWhereTheyAre) {
  // The F7 keycon of the new-day bar (x 251..295) on 1994-01-01, F8 on 2093-12-31: the screen
  // stays as it is, and the day typed afterwards is stored under the same day.
  struct Case {
    const char* clock;
    const char* step;
    const char* key;
  };
  for (const Case& c : {Case{"1994-01-01", "click 270 315", "0001"},
                        Case{"2093-12-31", "key F8", "AKGT"}}) {
    SCOPED_TRACE(c.clock);
    Run("key 1\nkey F11\nkey 1\ntype one line\nkey ENTER\n" + ShotLine("before") + c.step + "\n" +
            ShotLine("after") + "key F2\nkey ESC\nkey ESC\n",
        {{"KAVRO_DATE", c.clock}});
    EXPECT_TRUE(SameShots(Shot("before"), Shot("after")));
    const auto days = StoredDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.begin()->first, c.key);
    EXPECT_EQ(SlotOf(days.begin()->second, 0), "one line");
    fs::remove(data() / "CALENDAR.KDB");
    fs::remove(data() / "CALENDAR.KDX");
  }
}

TEST_F(CalendarRunTest, AFullSlotAndTheEnterAfterItLeaveTheNextSlotForTheNextEvent) {
  // The fortieth character ends the slot by itself; the Enter typed after it only confirms
  // that slot, and the next event goes into slot 2.
  const std::string full = "Meet Ann Roe at the airport, gate 12 B4.";
  ASSERT_EQ(full.size(), 40u);
  Run("key 1\nkey F11\nkey 1\ntype " + full + "\nkey ENTER\ntype Lunch\nkey ENTER\n"
      "key F2\nkey ESC\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 0), full);
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 1), "Lunch");
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 2), "");
}

// The printer keycon of the edit form is dim only while reports go to a text file (printer
// state 0), not for a printer that is ready (1) or not tested yet (2); so it stays after the
// keycon display is switched off, which draws the top row again.
TEST_F(CalendarRunTest, ThePrinterKeyconIsDimOnlyWhenReportsGoToAFile) {
  StoreDays({CalendarDay(1169, "03-14-97", {{0, "Stored one"}})});
  for (const char* printer_state : {"0", "1", "2"}) {
    SCOPED_TRACE(printer_state);
    Run("key 1\nkey F11\nkey 1\nkey E\n" + ShotLine("edit") + "click 550 60\n" +
            ShotLine("off") + "click 600 320\nkey ESC\nkey ESC\nkey ESC\n",
        {kMarch14}, printer_state);
    const bool dim = std::string(printer_state) == "0";
    for (const char* shot : {"edit", "off"}) {
      SCOPED_TRACE(shot);
      // The dim picture is filled in colour 9, the normal one in colour 15.
      EXPECT_EQ(day_runs::CountOf(Shot(shot), 485, 44, 525, 73, 9) > 0, dim);
    }
  }
}

TEST_F(CalendarRunTest, ADayChangeAsksToSaveChangesWhereverTheCursorIs) {
  // A line typed with the cursor back on line 1: F8 asks; Save stores March 14 and the next
  // day opens, where F7 with nothing typed asks nothing and goes back to the stored day.
  Run("key 1\nkey F11\nkey 1\ntype first\nkey ENTER\nkey UP\nkey F8\nkey S\ntype next day\nkey ENTER\n"
      "key F2\nkey ESC\nkey ESC\n",
      {kMarch14});
  auto days = StoredDays();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 0), "first");
  EXPECT_EQ(SlotOf(days.at("1170"), 0), "next day");

  // Exit drops the changes: the day after stays unstored.
  Run("key 1\nkey F11\nkey 1\nkey E\ntype changed\nkey ENTER\nclick 270 315\nkey E\nkey ESC\nkey ESC\n"
      "key ESC\n",
      {kMarch14});
  days = StoredDays();
  EXPECT_EQ(SlotOf(days.at(kMarch14Key), 0), "first");
  EXPECT_EQ(days.size(), 2u);
  ExpectCalendarSound();
}

TEST_F(CalendarRunTest, APrintedDayGoesToTheReadyPrinterAndF4ExportsIt) {
  StoreDays({CalendarDay(1169, "03-14-97",
                         {{0, "Dentist"},
                          {4, "Call the bank"},
                          {7, "Lunch with Ann"},
                          {12, "Team meeting"},
                          {15, "Quarterly review with the whole sales te"}})});
  const std::string printed = PrintAndExportStoredDay();
  EXPECT_EQ(printed, day_runs::ExpectedFile("calendar-day.prn"));
  EXPECT_FALSE(fs::exists(data() / "CALENDAR.PRN"));
  EXPECT_EQ(whole_run::read_file(data() / "CALENDAR.TXT"),
            day_runs::ExpectedFile("calendar-day.txt"));
}

// A report and an export keep the day's text in the code page, the character set of a
// printer's plain-text mode: "é" is the one byte 0x82, not UTF-8's two.
TEST_F(CalendarRunTest, APrintedAndExportedDayKeepsItsTextInTheCodePage) {
  StoreDays({CalendarDay(1169, "03-14-97", {{0, "Caf\x82 Nu\xA4" "ez"}, {1, "\x90mile Zola"}})});
  for (const std::string& written :
       {PrintAndExportStoredDay(), whole_run::read_file(data() / "CALENDAR.TXT")}) {
    EXPECT_NE(written.find("Caf\x82 Nu\xA4" "ez"), std::string::npos) << written;
    EXPECT_NE(written.find("\x90mile Zola"), std::string::npos) << written;
    EXPECT_EQ(written.find("\xC3"), std::string::npos) << written;
  }
}

TEST_F(CalendarRunTest, AClockOutsideTheYearsHeldIsNamedAndNothingIsStored) {
  // The clock at 2094-01-01: the message names the years, then the Select Date Menu comes,
  // and leaving it returns to the main menu.
  Run("key 1\nkey F11\nkey 1\n" + ShotLine("outside") + "key SPACE\n" + ShotLine("select") +
          "key ESC\n" + ShotLine("menu") + "key ESC\nkey ESC\n",
      {{"KAVRO_DATE", "2094-01-01"}});
  ExpectShotMatchesGolden(Shot("outside"), "calendar-clock-outside");
  EXPECT_FALSE(SameShots(Shot("select"), Shot("menu")));
  EXPECT_EQ(day_runs::PixelOf(Shot("menu"), 320, 250), 15);
  EXPECT_FALSE(fs::exists(data() / "CALENDAR.KDB"));
}

// Keys of the Select Date Menu for a day of March 1997: year "D", month "C", then the day.
std::string March1997(int day) {
  std::string keys = "key D\nkey C\n";
  for (char digit : std::to_string(day)) keys += std::string("key ") + digit + "\n";
  if (day < 10) keys += "key ENTER\n";
  return keys;
}

TEST_F(CalendarRunTest, ThreeEventsTransferredToADayWithATakenSlotAskBeforeReplacingIt) {
  // March 20 holds 5:00 and 9:00. Three events typed on March 14 are chosen in the order one,
  // three, two; F9 asks to save March 14 first. On March 20 the click on 9:00 asks: No uses up
  // no number, the 10:00 slot takes the first event, 9:00 asked again and Yes takes the
  // second, 2:00 PM the third, which ends the placing.
  StoreDays({CalendarDay(1175, "03-20-97", {{0, "Early run"}, {4, "Taken nine"}})});
  Run("key 1\nkey F11\nkey 1\ntype Event one\nkey ENTER\ntype Event two\nkey ENTER\n"
      "type Event three\nkey ENTER\nkey F6\nkey SPACE\nclick 100 120\nclick 100 164\n"
      "click 100 142\n" +
          ShotLine("selecting") + "key F9\nkey S\n" + March1997(20) + "key E\n" +
          ShotLine("target") + "click 100 208\nkey N\nclick 100 230\nclick 100 208\nkey Y\n" +
          "click 400 142\n" + ShotLine("placed") + "key F2\nkey ESC\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 2u);
  const std::string& source = days.at(kMarch14Key);
  EXPECT_EQ(SlotOf(source, 0), "Event one");
  EXPECT_EQ(SlotOf(source, 1), "Event two");
  EXPECT_EQ(SlotOf(source, 2), "Event three");
  const std::string& target = days.at("1175");
  EXPECT_STREQ(target.c_str() + 5, "03-20-97");
  EXPECT_EQ(SlotOf(target, 0), "Early run");
  EXPECT_EQ(SlotOf(target, 5), "Event one");
  EXPECT_EQ(SlotOf(target, 4), "Event three");
  EXPECT_EQ(SlotOf(target, 9), "Event two");
  for (int i : {1, 2, 3, 6, 7, 8, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(SlotOf(target, i), "") << i;
  ExpectCalendarSound();
  ExpectShotMatchesGolden(Shot("selecting"), "calendar-transfer-selecting");
  ExpectShotMatchesGolden(Shot("placed"), "calendar-transfer-placed");
}

TEST_F(CalendarRunTest, AClickOnTheTransferButtonStartsTheSelectionAsF6Does) {
  // The same three events chosen after a click on TRANSFER EVENTS instead of F6: the window,
  // the lit button and the marked slots are what F6 gives.
  Run("key 1\nkey F11\nkey 1\ntype Event one\nkey ENTER\ntype Event two\nkey ENTER\n"
      "type Event three\nkey ENTER\nclick 55 58\nkey SPACE\nclick 100 120\nclick 100 164\n"
      "click 100 142\n" +
          ShotLine("selecting") + "key F9\nkey S\nkey ESC\nkey ESC\nkey ESC\n",
      {kMarch14});
  ExpectShotMatchesGolden(Shot("selecting"), "calendar-transfer-selecting");
}

TEST_F(CalendarRunTest, AScheduleGivenAnotherDateThroughItsTitleMovesThere) {
  // The stored March 14 opened for editing, its title clicked and March 21 chosen: the save
  // stores the schedule under March 21 and March 14 holds it no more. March 25 is stored
  // already: moving onto it asks first, and No leaves both days as they were.
  StoreDays({CalendarDay(1169, "03-14-97", {{2, "Moving day"}}),
             CalendarDay(1180, "03-25-97", {{0, "Keep me"}})});
  Run("key 1\nkey F11\nkey 1\nkey E\nclick 320 90\n" + March1997(21) + ShotLine("moved") +
          "key F2\nkey ESC\nkey ESC\n",
      {kMarch14});
  auto days = StoredDays();
  ASSERT_EQ(days.size(), 2u);
  ASSERT_EQ(days.count("1176"), 1u);
  EXPECT_STREQ(days.at("1176").c_str() + 5, "03-21-97");
  EXPECT_EQ(SlotOf(days.at("1176"), 2), "Moving day");
  EXPECT_EQ(days.count(kMarch14Key), 0u);

  Run("key 1\nkey F11\nkey 2\n" + March1997(21) + "key E\nclick 320 90\n" + March1997(25) +
          "key F2\nkey N\nkey ESC\nkey ESC\nkey ESC\n",
      {kMarch14});
  EXPECT_EQ(StoredDays(), days);
  ExpectCalendarSound();
}

TEST_F(CalendarRunTest, ADateTitleClickLeftWithEscShowsTheDayAsBefore) {
  // The Select Date Menu over the day screen left without a date: the day screen comes back
  // with its own date line, pixel for pixel as before the click, and nothing is stored.
  Run("key 1\nkey F11\nkey 1\ntype Dentist\nkey ENTER\n" + ShotLine("before") +
          "click 320 90\nkey ESC\n" + ShotLine("after") + "key ESC\nkey ESC\nkey ESC\n",
      {kMarch14});
  EXPECT_TRUE(SameShots(Shot("before"), Shot("after")));
  EXPECT_TRUE(StoredDays().empty());
}

TEST_F(CalendarRunTest, ASaveThatFailsKeepsTheTypedDayOnScreen) {
  // The Calendar's index cannot be made (a folder holds its name): the first save fails with
  // the error window, no "Saving" follows, and the typed slots stay on the day screen.
  fs::create_directory(data() / "CALENDAR.KDX");
  Run("key 1\nkey F11\nkey 1\ntype Kept line\nkey ENTER\nkey F2\n" + ShotLine("error") +
          "key SPACE\n" + ShotLine("after") + "key ESC\nkey ESC\nkey ESC\n",
      {kMarch14});
  EXPECT_FALSE(SameShots(Shot("error"), Shot("after")));
  EXPECT_GT(day_runs::CountOf(Shot("after"), 81, 116, 300, 128, 5), 20);
  EXPECT_EQ(day_runs::PixelOf(Shot("after"), 320, 200), 7) << "still the day screen";
  EXPECT_TRUE(StoredDays().empty());
}

TEST_F(CalendarRunTest, APopupOverTheDayScreenGivesItBackWithItsLineAndTyping) {
  // On line 3 half a text is typed; the Phone pop-up (F5) runs over the Calendar's day screen
  // inside the Calendar pop-up and is left from its name list; the same line goes on, and the day and then the
  // planner come back whole.
  Run("key 1\n" + ShotLine("planner") + "key F11\nkey 1\nkey DOWN\nkey DOWN\ntype half \n" +
          ShotLine("before") + "key F5\nkey ESC\n" + ShotLine("after") +
          "type done\nkey ENTER\nkey F2\nkey ESC\n" + ShotLine("planner-again") + "key ESC\n",
      {kMarch14});
  EXPECT_TRUE(SameShots(Shot("before"), Shot("after")));
  EXPECT_TRUE(SameShots(Shot("planner"), Shot("planner-again")));
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(SlotOf(days.begin()->second, 2), "half done");
}

TEST_F(CalendarRunTest, EditAndPrintTakeTheirDayFromTheDateList) {
  // Forty stored days from March 14, 1997 on: the list pages twice (F6) to its last page,
  // whose eighth entry ("h") is the fortieth day, edited and saved there.
  std::vector<std::string> records;
  for (int k = 0; k < 40; ++k) {
    PlainDate date;
    ASSERT_TRUE(DateOfSerial(1169 + k, &date));
    char text[kDateTextSize];
    FormatDateText(date, text);
    records.push_back(CalendarDay(1169 + k, text, {{0, "Day " + std::to_string(k + 1)}}));
  }
  StoreDays(records);
  Run("key 1\nkey F11\nkey 3\nkey F6\nkey F6\nkey h\nkey DOWN\ntype Second line\nkey ENTER\n"
      "key F2\nkey ESC\nkey ESC\n",
      {kMarch14});
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 40u);
  EXPECT_EQ(SlotOf(days.at("1208"), 0), "Day 40");
  EXPECT_EQ(SlotOf(days.at("1208"), 1), "Second line");
  EXPECT_EQ(SlotOf(days.at("1207"), 1), "");

  // Print Calendar, with the printer not tested yet: the day goes to CALENDAR.PRN.
  StoreDays({CalendarDay(1, "01-01-94", {})});
  Run("key 1\nkey F11\nkey 4\nkey a\nkey ESC\nkey ESC\n", {kMarch14}, "2");
  std::string printed = whole_run::read_file(data() / "CALENDAR.PRN");
  EXPECT_NE(printed.find("Calendar for Saturday - January 1, 1994"), std::string::npos);
  int line_ends = 0;
  for (std::size_t at = printed.find("\r\n"); at != std::string::npos; at = printed.find("\r\n", at + 2)) {
    ++line_ends;
  }
  EXPECT_EQ(line_ends, 57);
  EXPECT_EQ(printed.substr(printed.size() - 1), "\f");
}

TEST_F(CalendarRunTest, TheKeyconDisplaySwitchedOnADayScreenShowsItAsAFreshScreen) {
  // A new day and a stored day in the edit form (with the printer keycon): the display
  // switched off and on again there, then a fresh day screen drawn with the display off.
  StoreDays({CalendarDay(1170, "03-15-97", {{0, "Stored"}})});
  struct Case {
    const char* clock;
    const char* open;
  };
  for (const Case& c : {Case{"1997-03-14", ""}, Case{"1997-03-15", "key E\n"}}) {
    SCOPED_TRACE(c.clock);
    const whole_run::Setting clock = {"KAVRO_DATE", c.clock};
    const std::string open = std::string("key 1\nkey F11\nkey 1\n") + c.open;
    Run(open + ShotLine("on-fresh") + "click 550 60\n" + ShotLine("off-switched") +
            "click 600 315\n" + ShotLine("on-switched") + "click 550 60\nkey ESC\nkey ESC\n"
            "key ESC\n",
        {clock});
    Run(open + ShotLine("off-fresh") + "click 600 315\nkey ESC\nkey ESC\nkey ESC\n", {clock});
    EXPECT_TRUE(SameShots(Shot("on-fresh"), Shot("on-switched")));
    EXPECT_TRUE(SameShots(Shot("off-fresh"), Shot("off-switched")));
  }
}

TEST_F(CalendarRunTest, DeleteAsksFirstAndAnExportThatCannotBeWrittenIsReported) {
  StoreDays({CalendarDay(1169, "03-14-97", {{0, "Doomed"}}),
             CalendarDay(1170, "03-15-97", {{0, "Stays"}})});
  // A folder holds the export's name: F4 shows the error window instead of a done export.
  fs::create_directory(data() / "CALENDAR.TXT");
  Run("key 1\nkey F11\nkey 1\nkey E\n" + ShotLine("edit") + "key F4\n" + ShotLine("refused") +
          "key SPACE\n" + ShotLine("after") +
          "key F1\nkey N\nkey F1\nkey Y\nkey ESC\nkey ESC\n",
      {kMarch14});
  EXPECT_FALSE(SameShots(Shot("edit"), Shot("refused")));
  EXPECT_TRUE(SameShots(Shot("edit"), Shot("after")));
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days.count("1170"), 1u);
  ExpectCalendarSound();
}

}  // namespace
