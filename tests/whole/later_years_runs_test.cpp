// The Calendar and the Tickler on a clock of 2027, a year past the four-digit day keys: the
// day typed and saved from the Prospect screen is stored after the days of 2009-12-31,
// 2021-05-17 and 2021-05-18, and the data tool lists, checks and exports it on 2027-01-02;
// events transferred from that day reach the last day held.
#include <gtest/gtest.h>

#include <string>

#include "whole/day_runs.h"

namespace {

using day_runs::DayFile;
using day_runs::DayRecord;
namespace fs = day_runs::fs;

using LaterYearsRunTest = day_runs::DayRunTest;

TEST_F(LaterYearsRunTest, TodaysDayOf2027IsStoredListedAndExported) {
  struct Case {
    const char* name;
    const DayFile* file;
    const char* script;  // Today's day from the Prospect screen, one line typed, saved
  };
  const Case cases[] = {
      {"Calendar", &day_runs::kCalendarFile,
       "key 1\nkey F11\nkey 1\ntype Call the bank\nkey ENTER\nkey F2\nkey ESC\nkey ESC\n"},
      {"Tickler", &day_runs::kTicklerFile,
       "key 1\nkey F12\nkey 1\ntype Call the bank\nkey ENTER\nkey F2\nkey ESC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreDays({DayRecord(*c.file, 5844, "12-31-09", {{0, "Last of 2009"}}),
               DayRecord(*c.file, 9999, "05-17-21", {{0, "Last four digits"}}),
               DayRecord(*c.file, 10000, "05-18-21", {{0, "First letter key"}})},
              *c.file);
    Run(c.script, {{"KAVRO_DATE", "2027-01-02"}});
    const auto days = StoredDays(*c.file);
    ASSERT_EQ(days.size(), 4u);
    ASSERT_EQ(days.count("A1L3"), 1u);
    const std::string& today = days.at("A1L3");
    EXPECT_STREQ(today.c_str() + 5, "01-02-27");
    EXPECT_EQ(day_runs::RowOf(*c.file, today, 0), "Call the bank");

    // The dump lists the days in date order, the new one last.
    const std::string data_file = c.file->data_file;
    whole_run::Result dump = whole_run::run(whole_run::built_program("kavro-db"),
                                            {"kavro-db", "dump", data_file}, data());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    const std::size_t at_2009 = dump.out.find("\n5844,12-31-09,");
    const std::size_t at_9999 = dump.out.find("\n9999,05-17-21,");
    const std::size_t at_10000 = dump.out.find("\nA000,05-18-21,");
    const std::size_t at_today = dump.out.find("\nA1L3,01-02-27,Call the bank,");
    ASSERT_NE(at_today, std::string::npos) << dump.out;
    EXPECT_LT(at_2009, at_9999);
    EXPECT_LT(at_9999, at_10000);
    EXPECT_LT(at_10000, at_today);
    EXPECT_EQ(whole_run::run(whole_run::built_program("kavro-db"),
                             {"kavro-db", "check", data_file}, data())
                  .exit_code,
              0);
  }
  // The Calendar's export writes the hour on 2027-01-02 at 5:00, the first slot.
  whole_run::Result exported =
      whole_run::run(whole_run::built_program("kavro-db"),
                     {"kavro-db", "export-ics", "CALENDAR.KDB", "-"}, data());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_NE(exported.out.find("DTSTART:20270102T050000\r\nDTEND:20270102T060000\r\n"
                              "SUMMARY:Call the bank\r\n"),
            std::string::npos)
      << exported.out;
  EXPECT_NE(exported.out.find("DTSTART:20210518T050000"), std::string::npos);
  EXPECT_NE(exported.out.find("DTSTART:20210517T050000"), std::string::npos);
}

TEST_F(LaterYearsRunTest, EventsTransferFrom2027To2093) {
  // An event typed on 2027-01-02 is chosen (F6, a click), F9 saves the day first, the Select
  // Date Menu opens on the page of 2027 and the digits 2093 reach the last year; December 31
  // takes the event in its 6:00 slot.
  Run("key 1\nkey F11\nkey 1\ntype Move me\nkey ENTER\nkey F6\nkey SPACE\nclick 100 120\n"
      "key F9\nkey S\ntype 2\ntype 0\ntype 9\ntype 3\ntype L\ntype 3\ntype 1\n"
      "click 100 142\nkey F2\nkey ESC\nkey ESC\n",
      {{"KAVRO_DATE", "2027-01-02"}});
  const auto days = StoredDays();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(day_runs::SlotOf(days.at("A1L3"), 0), "Move me");
  const std::string& target = days.at("AKGT");
  EXPECT_STREQ(target.c_str() + 5, "12-31-93");
  EXPECT_EQ(day_runs::SlotOf(target, 1), "Move me");
}

}  // namespace
