// The date arithmetic: serial day numbers, weekdays, days of the year, stepping a day, date
// texts read and written, and today's date from the clock.
#include "ui/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/shared_state.h"

namespace {

// Takes a calendar year and converts it to the index PlainDate holds, where 1994 is 1 and 2009 is
// 16, so the case tables can name real years.
void SetDate(int year, int month, int day) {
  SetWorkingDate(PlainDate{YearIndexOf(year), month, day});
}

// Returning a std::string copies the characters out of the local buffer before it goes out of
// scope.
std::string WorkingText() {
  char text[kDateTextSize];
  FormatDateText(WorkingDate(), text);
  return text;
}

TEST(DatesTest, SerialsWeekdaysAndDaysOfTheYear) {
  struct Case {
    int year, month, day;
    int serial;
    int day_of_year;
    const char* weekday;  // WeekdayName of WeekdayOfDate
  };
  // Serial 1 is 1994-01-01, so a serial is the days of all earlier years held plus the day of the
  // year. For 1996-02-29 that is 365 + 365 + 60 = 790; 1997-01-01 comes after the 366 days of
  // 1996, at 730 + 366 + 1 = 1097.
  const Case cases[] = {
      {1994, 1, 1, 1, 1, "Saturday - "},      {1996, 2, 29, 790, 60, "Thursday - "},
      {1996, 3, 1, 791, 61, "Friday - "},     {1996, 12, 31, 1096, 366, "Tuesday - "},
      {1997, 1, 1, 1097, 1, "Wednesday - "},  {2001, 1, 1, 2558, 1, "Monday - "},
      {2009, 12, 31, 5844, 365, "Thursday - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    reset_shared_state();
    SetDate(c.year, c.month, c.day);
    EXPECT_EQ(shared_state.day_serial, c.serial);
    EXPECT_EQ(shared_state.date_day_of_year, c.day_of_year);
    // WeekdayName leaves its text in the shared edit_buffer, with the dash and spaces behind the
    // name, so the check reads it from there.
    WeekdayName(WeekdayOfDate());
    EXPECT_STREQ(shared_state.edit_buffer, c.weekday);
  }
}

TEST(DatesTest, NoSerialForADayOutsideTheYearsHeld) {
  struct Case {
    int year_index, day_of_year;
  };
  // Year indexes 0, 17 and -1 lie outside 1 to 16. Day 366 does not exist for index 2, since 1995
  // has 365 days, nor day 367 for index 3, the leap year 1996.
  const Case cases[] = {{0, 1}, {17, 1}, {2, 0}, {2, 366}, {3, 367}, {-1, 40}};
  for (const Case& c : cases) {
    reset_shared_state();
    // The two fields are written directly, because a month and a day cannot express day 0 or day
    // 367 of a year.
    shared_state.date_year_index = static_cast<std::int16_t>(c.year_index);
    shared_state.date_day_of_year = static_cast<std::int16_t>(c.day_of_year);
    DaySerial();
    EXPECT_EQ(shared_state.day_serial, 0) << c.year_index << " " << c.day_of_year;
  }
}

// Compares each date only with the one before it. The known Saturday at serial 1 and a correct
// step from every day to the next together prove the whole range.
TEST(DatesTest, EveryDayHeldHasTheNextSerialAndWeekday) {
  PlainDate date;
  ASSERT_TRUE(DateOfSerial(1, &date));
  int weekday = SundayWeekdayOf(date);
  EXPECT_EQ(weekday, 6);  // 1994-01-01 was a Saturday
  for (int serial = 2; serial <= kLastDaySerial; ++serial) {
    PlainDate next;
    ASSERT_TRUE(DateOfSerial(serial, &next)) << serial;
    ASSERT_TRUE(DateValid(next)) << serial;
    // The round trip from serial to date and back must give the same number.
    ASSERT_EQ(SerialOf(next), serial);
    // The next day of the calendar: the day after, or the first of the next month or year.
    const bool next_day = next.year_index == date.year_index && next.month == date.month &&
                          next.day == date.day + 1;
    // A new month or year may begin only after the last day of the old month, so 1996-02-28
    // followed by 1996-03-01 would fail here.
    const bool next_month = next.day == 1 && date.day == DaysInMonth(date.month, date.year_index) &&
                            ((next.month == date.month + 1 && next.year_index == date.year_index) ||
                             (next.month == 1 && date.month == 12 &&
                              next.year_index == date.year_index + 1));
    ASSERT_TRUE(next_day || next_month) << serial;
    // Weekdays count from Sunday as 0, so Saturday, 6, wraps to 0.
    ASSERT_EQ(SundayWeekdayOf(next), (weekday + 1) % 7) << serial;
    date = next;
    weekday = SundayWeekdayOf(next);
  }
  EXPECT_FALSE(DateOfSerial(0, &date));
  EXPECT_FALSE(DateOfSerial(kLastDaySerial + 1, &date));
  // The first weekdays of the months the menu shows: January 1994 on a Saturday, March 1996 on
  // a Friday, February 2009 on a Sunday.
  EXPECT_EQ(FirstWeekdayOfMonth(1, 1), 6);
  // The arguments are the month and the year index, so (3, 3) is March 1996.
  EXPECT_EQ(FirstWeekdayOfMonth(3, 3), 5);
  EXPECT_EQ(FirstWeekdayOfMonth(2, 16), 0);
}

TEST(DatesTest, StepDayStaysInsideTheYearsHeld) {
  struct Case {
    const char* from;
    int delta;
    const char* to;
    int day_of_year;
  };
  // At both ends of the years held a step leaves the date where it is: 01-01-94 does not go back
  // and 12-31-09 does not go on.
  const Case cases[] = {
      {"02-29-96", 1, "03-01-96", 61}, {"12-31-96", 1, "01-01-97", 1},
      {"01-01-97", -1, "12-31-96", 366}, {"03-01-96", -1, "02-29-96", 60},
      {"01-01-94", -1, "01-01-94", 1},  {"12-31-09", 1, "12-31-09", 365},
      {"12-31-99", 1, "01-01-00", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " by " + std::to_string(c.delta));
    reset_shared_state();
    ASSERT_TRUE(date_from_text(c.from));
    step_day(c.delta);
    EXPECT_EQ(WorkingText(), c.to);
    EXPECT_EQ(shared_state.date_day_of_year, c.day_of_year);
  }
}

TEST(DatesTest, DateTextsAreCheckedBeforeTheyAreTaken) {
  struct Case {
    const char* text;
    bool taken;
    int year_index;
  };
  // The two year digits 94 to 99 give indexes 1 to 6 and 00 to 09 give 7 to 16; 10, 26 and 93 fall
  // outside and are refused, as are impossible days such as 02-29-97.
  const Case cases[] = {
      {"03-14-97", true, 4},  {"01-01-94", true, 1},  {"01-01-00", true, 7},
      {"12-31-09", true, 16}, {"02-29-96", true, 3},  {"02-29-97", false, 0},
      {"02-30-96", false, 0}, {"13-01-97", false, 0}, {"00-10-97", false, 0},
      {"04-31-97", false, 0}, {"04-00-97", false, 0}, {"01-01-10", false, 0},
      {"12-24-26", false, 0}, {"01-01-93", false, 0}, {"1a-01-97", false, 0},
      {"01/01/97", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_shared_state();
    // A known date and a marker text go in first, so that a refused text which changed either of
    // them would show.
    SetDate(2000, 6, 15);
    std::strcpy(shared_state.saved_date_text, "before");
    EXPECT_EQ(date_from_text(c.text), c.taken);
    if (c.taken) {
      EXPECT_EQ(shared_state.date_year_index, c.year_index);
      EXPECT_EQ(WorkingText(), c.text);
      EXPECT_STREQ(shared_state.saved_date_text, c.text);
    } else {
      // A refused text leaves the working date and the saved text as they were.
      EXPECT_EQ(WorkingText(), "06-15-00");
      EXPECT_STREQ(shared_state.saved_date_text, "before");
    }
  }
  EXPECT_EQ(LongDateText(PlainDate{1, 1, 5}), "January 5, 1994");
  EXPECT_EQ(LongDateText(PlainDate{16, 12, 31}), "December 31, 2009");
}

TEST(DatesTest, TodayComesFromTheClockAndOnlyWhenItIsHeld) {
  struct Case {
    const char* clock;
    bool taken;
    const char* today;
  };
  const Case cases[] = {
      {"1997-03-14", true, "03-14-97"}, {"1994-01-01", true, "01-01-94"},
      {"2009-12-31", true, "12-31-09"}, {"2026-12-24", false, ""},
      {"2010-01-01", false, ""},        {"2021-06-01", false, ""},
      {"1993-12-31", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    reset_shared_state();
    SetDate(2000, 6, 15);
    // KAVRO_DATE stands in for the clock, which keeps the result independent of the day the test
    // runs.
    setenv("KAVRO_DATE", c.clock, 1);
    EXPECT_EQ(take_clock_date(), c.taken);
    if (c.taken) {
      EXPECT_EQ(WorkingText(), c.today);
      EXPECT_TRUE(WorkingDateIsToday());
      EXPECT_EQ(shared_state.today_day_of_year, shared_state.date_day_of_year);
    } else {
      // A clock outside the years held is never shown as another date.
      EXPECT_EQ(WorkingText(), "06-15-00");
      EXPECT_FALSE(WorkingDateIsToday());
    }
  }
  // Today is the whole date: the same day of another year is not today.
  setenv("KAVRO_DATE", "1997-03-14", 1);
  ASSERT_TRUE(take_clock_date());
  // March 14 is day 31 + 28 + 14 = 73 in both 1997 and 1998, so a comparison by day of the year
  // alone would wrongly call this today.
  ASSERT_TRUE(date_from_text("03-14-98"));
  EXPECT_EQ(shared_state.date_day_of_year, shared_state.today_day_of_year);
  EXPECT_FALSE(WorkingDateIsToday());
  unsetenv("KAVRO_DATE");
}

TEST(DatesTest, GridCellsOfTheMonth) {
  reset_shared_state();
  // February 1996 (a leap year) starts on a Thursday: cell (4, 0) is the 1st, (4, 4) the 29th.
  SetDate(1996, 2, 1);
  // A cell is (column, row), and its day is row * 7 + column - f + 1. With f = 4, cell (4, 4) is
  // 32 - 4 + 1 = 29.
  const int f = FirstWeekdayOfMonth(2, 3);
  ASSERT_EQ(f, 4);
  EXPECT_EQ(DayFitsMonth(3, 0, f), 2);
  EXPECT_EQ(DayFitsMonth(4, 0, f), 0);
  EXPECT_EQ(DayFitsMonth(4, 4, f), 0);
  EXPECT_EQ(DayFitsMonth(5, 4, f), 2);
  // February 1997 has no 29th.
  SetDate(1997, 2, 1);
  const int g = FirstWeekdayOfMonth(2, 4);
  // Counting cells from 0, the 28th stands 27 cells after the 1st at g. The next cell would be a
  // 29th and must give 2, the answer for a cell outside the month.
  EXPECT_EQ(DayFitsMonth((g + 27) % 7, (g + 27) / 7, g), 0);
  EXPECT_EQ(DayFitsMonth((g + 28) % 7, (g + 28) / 7, g), 2);
}

}  // namespace
