// The texts of a printed and of an exported Activity Tickler day: the heading, eight numbered
// lines whatever they hold, whole 60-character lines, and the line ends of the page.
#include "tickler/tickler_printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "calendar/day_records.h"
#include "frame/shared_state.h"
#include "ui/dates.h"

namespace {

// Fills the shared tickler_days record from scratch, so no line of an earlier case can show in the
// next. The date goes through shared state: date_from_text takes only the text, and the two calls
// after it take only the file. The array reference admits exactly eight lines, and strcpy checks
// no length, so each must fit its row. A failed ASSERT_TRUE leaves only this helper; the calling
// test goes on.
void SetDay(const char* date, const char* const (&lines)[8]) {
  reset_shared_state();
  std::memset(tickler_days.record, 0, tickler_days.record_size);
  ASSERT_TRUE(date_from_text(date));
  text_from_date(tickler_days);
  make_day_key(tickler_days);
  for (int i = 0; i < 8; ++i) std::strcpy(DayRow(tickler_days, i), lines[i]);
}

// Exactly 60 characters. The cases keep pointers into this string, so it has to outlive them.
const std::string k60 = "Book the WORLD MARKETING FORUM trip, hotel rooms and the car";

TEST(TicklerPrintingTest, EveryLineIsNumberedWhateverItHolds) {
  struct Case {
    const char* name;
    const char* date;
    const char* title;
    const char* lines[8];
    // The text between the day title and the two closing newlines; those and the form feed are
    // added in the comparison.
    std::string printed_body;
    std::string exported;
  };
  const Case cases[] = {
      {"an empty day", "01-01-00", "Saturday - January 1, 2000", {"", "", "", "", "", "", "", ""},
       "\n\n\n\n\n  Activity 1:   \n\n\n  Activity 2:   \n\n\n  Activity 3:   \n\n\n  Activity 4:   "
       "\n\n\n  Activity 5:   \n\n\n  Activity 6:   \n\n\n  Activity 7:   \n\n\n  Activity 8:   ",
       "01-01-00\nSaturday - January 1, 2000\n1\t\n2\t\n3\t\n4\t\n5\t\n6\t\n7\t\n8\t\n\n\n"},
      {"whole lines of 60 characters", "12-31-09", "Thursday - December 31, 2009",
       {k60.c_str(), "", "", "", "", "", "", k60.c_str()},
       "\n\n\n\n\n  Activity 1:   " + k60 +
           "\n\n\n  Activity 2:   \n\n\n  Activity 3:   \n\n\n  Activity 4:   \n\n\n  Activity 5:   "
           "\n\n\n  Activity 6:   \n\n\n  Activity 7:   \n\n\n  Activity 8:   " + k60,
       "12-31-09\nThursday - December 31, 2009\n1\t" + k60 + "\n2\t\n3\t\n4\t\n5\t\n6\t\n7\t\n8\t" +
           k60 + "\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDay(c.date, c.lines);
    const std::string printed = TicklerPrintText();
    const std::string title = c.title;
    EXPECT_EQ(printed, "\n\n" + std::string(32, ' ') + "ACTIVITY REPORT\n\n\n\n  Activity Tickler for " +
                           title + c.printed_body + "\n\n\f");
    // 2 before the heading, 4 after it, 5 before Activity 1, 3 before each of the other seven and
    // 2 at the end: 2 + 4 + 5 + 21 + 2 = 34, whatever the lines hold.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 34);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 1);
    EXPECT_EQ(TicklerExportText(), c.exported);
  }
}

TEST(TicklerPrintingTest, TheDayTitleNamesEveryYearHeld) {
  // June 15 of every year 1994 ... 2093: the export begins with the date text MM-DD-YY, and
  // the title names the weekday the C library gives and the whole year.
  const char* const empty[8] = {"", "", "", "", "", "", "", ""};
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    SCOPED_TRACE(year);
    char date[kDateTextSize];
    // 1994 gives 06-15-94 and 2093 gives 06-15-93; across a hundred years no two-digit year comes
    // twice.
    std::snprintf(date, sizeof date, "06-15-%02d", year % 100);
    SetDay(date, empty);
    const std::string exported = TicklerExportText();
    EXPECT_EQ(exported.substr(0, 9), std::string(date) + "\n");
    std::tm day{};
    day.tm_year = year - 1900;
    day.tm_mon = 5;
    day.tm_mday = 15;
    // Noon keeps a daylight saving adjustment from moving the time into a neighbouring day.
    day.tm_hour = 12;
    day.tm_isdst = -1;
    // Called for its side effect: it fills in tm_wday, which %A reads and which would otherwise
    // stay 0, Sunday.
    std::mktime(&day);
    char weekday[16];
    std::strftime(weekday, sizeof weekday, "%A", &day);
    // The title starts at 9, after the eight date characters and their newline, and runs to the
    // next newline.
    const std::string title = exported.substr(9, exported.find('\n', 9) - 9);
    EXPECT_EQ(title, std::string(weekday) + " - June 15, " + std::to_string(year));
  }
}

}  // namespace
