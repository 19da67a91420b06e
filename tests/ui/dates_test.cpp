// The date arithmetic: serial day numbers, weekdays, days of the year, stepping a day, date
// texts read and written, the day keys of every day held, and today's date from the clock.
#include "ui/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/field_types.h"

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
  const Case cases[] = {
      {1994, 1, 1, 1, 1, "Saturday - "},      {1996, 2, 29, 790, 60, "Thursday - "},
      {1996, 3, 1, 791, 61, "Friday - "},     {1996, 12, 31, 1096, 366, "Tuesday - "},
      {1997, 1, 1, 1097, 1, "Wednesday - "},  {2001, 1, 1, 2558, 1, "Monday - "},
      {2009, 12, 31, 5844, 365, "Thursday - "},   {2021, 5, 17, 9999, 137, "Monday - "},
      {2021, 5, 18, 10000, 138, "Tuesday - "},    {2027, 1, 2, 12055, 2, "Saturday - "},
      {2092, 2, 29, 35854, 60, "Friday - "},      {2093, 12, 31, 36525, 365, "Thursday - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    reset_shared_state();
    SetDate(c.year, c.month, c.day);
    EXPECT_EQ(shared_state.day_serial, c.serial);
    EXPECT_EQ(shared_state.date_day_of_year, c.day_of_year);
    WeekdayName(WeekdayOfDate());
    EXPECT_STREQ(shared_state.edit_buffer, c.weekday);
  }
}

TEST(DatesTest, NoSerialForADayOutsideTheYearsHeld) {
  struct Case {
    int year_index, day_of_year;
  };
  const Case cases[] = {{0, 1}, {101, 1}, {2, 0}, {2, 366}, {3, 367}, {100, 366}, {-1, 40}};
  for (const Case& c : cases) {
    reset_shared_state();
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

// Every day of 1994 ... 2093: its key reads back to the day, the keys rise strictly under the
// index's comparison of the key field (text, and text without case), and the weekday is the C
// library's.
TEST(DatesTest, EveryDayHasAKeyInDateOrderThatReadsBack) {
  const KeyCompare compare = field_compare(field_type_text);
  const KeyCompare compare_ignoring_case = field_compare(field_type_text_ignore_case);
  char previous[kDayKeySize] = {};
  for (int serial = 1; serial <= kLastDaySerial; ++serial) {
    char key[kDayKeySize];
    ASSERT_TRUE(DayKeyOf(serial, key)) << serial;
    ASSERT_EQ(key[kDayKeySize - 1], '\0') << serial;
    ASSERT_EQ(std::strlen(key), 4u) << serial;
    ASSERT_EQ(SerialOfDayKey(key), serial) << key;
    PlainDate date;
    ASSERT_TRUE(DateOfSerial(serial, &date));
    ASSERT_EQ(SerialOf(date), serial);
    if (serial > 1) {
      ASSERT_LT(compare(previous, key, kDayKeySize), 0) << previous << " " << key;
      ASSERT_LT(compare_ignoring_case(previous, key, kDayKeySize), 0) << previous << " " << key;
    }
    std::memcpy(previous, key, kDayKeySize);

    std::tm day{};
    day.tm_year = kFirstYear + date.year_index - 1 - 1900;
    day.tm_mon = date.month - 1;
    day.tm_mday = date.day;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    ASSERT_NE(std::mktime(&day), static_cast<std::time_t>(-1)) << key;
    // mktime normalises an impossible date into another one: the day must stay as it was.
    ASSERT_EQ(day.tm_mday, date.day) << key;
    ASSERT_EQ(day.tm_mon, date.month - 1) << key;
    ASSERT_EQ(day.tm_yday + 1, DayOfYearOf(date)) << key;
    ASSERT_EQ(SundayWeekdayOf(date), day.tm_wday) << key;
    reset_shared_state();
    SetWorkingDate(date);
    ASSERT_EQ(shared_state.day_serial, serial);
    ASSERT_EQ(WeekdayOfDate(), (day.tm_wday + 1) % 7) << key;  // 0 = Saturday
  }
}

TEST(DatesTest, DayKeysOfTheTwoFormsAndKeysThatNameNoDay) {
  struct Case {
    int serial;
    const char* key;
  };
  // The days up to 9999 keep their four digits; the later ones are "A" and three base-36
  // digits counted from 10000.
  const Case keys[] = {
      {1, "0001"},      {7, "0007"},      {1234, "1234"},   {5844, "5844"},
      {9999, "9999"},   {10000, "A000"},  {10001, "A001"},  {10035, "A00Z"},
      {10036, "A010"},  {11295, "A0ZZ"},  {11296, "A100"},  {12055, "A1L3"},
      {36525, "AKGT"},
  };
  for (const Case& c : keys) {
    char key[kDayKeySize];
    ASSERT_TRUE(DayKeyOf(c.serial, key));
    EXPECT_STREQ(key, c.key) << c.serial;
    EXPECT_EQ(SerialOfDayKey(c.key), c.serial) << c.key;
  }
  // Nothing else reads as a day: not the key after the last day, nor a lower-case, short,
  // unterminated or mixed key.
  const char* const refused[] = {"0000", "AKGU", "AZZZ", "B000", "a000", "Akgt", "A0b0",
                                 "9A99", "000",  "00012", " 001", "A 00", "-001", "@999",
                                 "0x10", "",     ":000"};
  for (const char* text : refused) {
    char key[kDayKeySize + 1] = {};
    std::strncpy(key, text, kDayKeySize);
    EXPECT_EQ(SerialOfDayKey(key), 0) << text;
  }
  for (int serial : {0, -1, kLastDaySerial + 1, 99999}) {
    char key[kDayKeySize] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_FALSE(DayKeyOf(serial, key)) << serial;
    EXPECT_EQ(std::string(key, kDayKeySize), std::string(kDayKeySize, '\0')) << serial;
  }
}

TEST(DatesTest, StepDayStaysInsideTheYearsHeld) {
  struct Case {
    const char* from;
    int delta;
    const char* to;
    int day_of_year;
  };
  const Case cases[] = {
      {"02-29-96", 1, "03-01-96", 61}, {"12-31-96", 1, "01-01-97", 1},
      {"01-01-97", -1, "12-31-96", 366}, {"03-01-96", -1, "02-29-96", 60},
      {"01-01-94", -1, "01-01-94", 1},  {"12-31-09", 1, "01-01-10", 1},
      {"12-31-99", 1, "01-01-00", 1},   {"05-17-21", 1, "05-18-21", 138},
      {"05-18-21", -1, "05-17-21", 137}, {"12-31-26", 1, "01-01-27", 1},
      {"02-28-00", 1, "02-29-00", 60},  {"02-29-92", 1, "03-01-92", 61},
      {"12-31-93", 1, "12-31-93", 365}, {"01-01-93", -1, "12-31-92", 366},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " by " + std::to_string(c.delta));
    reset_shared_state();
    ASSERT_TRUE(date_from_text(c.from));
    step_day(c.delta);
    EXPECT_EQ(WorkingText(), c.to);
    EXPECT_EQ(shared_state.date_day_of_year, c.day_of_year);
  }
  // Every year end, both ways.
  for (int index = 1; index < kYearCount; ++index) {
    SCOPED_TRACE(YearText(index));
    reset_shared_state();
    SetWorkingDate(PlainDate{index, 12, 31});
    step_day(1);
    EXPECT_EQ(WorkingDate().year_index, index + 1);
    EXPECT_EQ(WorkingDate().month, 1);
    EXPECT_EQ(WorkingDate().day, 1);
    EXPECT_EQ(shared_state.date_day_of_year, 1);
    step_day(-1);
    EXPECT_EQ(WorkingDate().year_index, index);
    EXPECT_EQ(WorkingDate().day, 31);
    EXPECT_EQ(shared_state.date_day_of_year, DaysInYear(index));
  }
}

TEST(DatesTest, DateTextsAreCheckedBeforeTheyAreTaken) {
  struct Case {
    const char* text;
    bool taken;
    int year_index;
  };
  const Case cases[] = {
      {"03-14-97", true, 4},  {"01-01-94", true, 1},  {"01-01-00", true, 7},
      {"12-31-09", true, 16}, {"02-29-96", true, 3},  {"02-29-97", false, 0},
      {"02-30-96", false, 0}, {"13-01-97", false, 0}, {"00-10-97", false, 0},
      {"04-31-97", false, 0}, {"04-00-97", false, 0}, {"01-01-10", true, 17},
      {"12-24-26", true, 33}, {"05-18-21", true, 28}, {"12-31-93", true, 100},
      {"02-29-92", true, 99}, {"02-29-93", false, 0}, {"1a-01-97", false, 0},
      {"01/01/97", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_shared_state();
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
  EXPECT_EQ(LongDateText(PlainDate{34, 1, 2}), "January 2, 2027");
  EXPECT_EQ(LongDateText(PlainDate{100, 12, 31}), "December 31, 2093");
}

TEST(DatesTest, TodayComesFromTheClockAndOnlyWhenItIsHeld) {
  struct Case {
    const char* clock;
    bool taken;
    const char* today;
  };
  const Case cases[] = {
      {"1997-03-14", true, "03-14-97"}, {"1994-01-01", true, "01-01-94"},
      {"2009-12-31", true, "12-31-09"}, {"2026-12-24", true, "12-24-26"},
      {"2010-01-01", true, "01-01-10"}, {"2027-01-02", true, "01-02-27"},
      {"2093-12-31", true, "12-31-93"}, {"2094-01-01", false, ""},
      {"1993-12-31", false, ""},        {"2099-06-15", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    reset_shared_state();
    SetDate(2000, 6, 15);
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
