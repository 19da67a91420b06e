// The date arithmetic shared by the Calendar, the Activity Tickler and the Select Date Menu:
// the sixteen years the programs hold (1994 ... 2009, year index 1 ... 16), leap years, the
// days of the months, the day of the year, the serial day number that keys a stored day, the
// weekday and the MM-DD-YY date text. The operations without a plain date argument work on
// the working date of the shared state (date_year_index, date_month, date_day,
// date_day_of_year, day_serial).
#pragma once

#include <string>

inline constexpr int kFirstYear = 1994;
inline constexpr int kLastYear = 2009;
inline constexpr int kYearCount = 16;
// Serial day number of 2009-12-31; 1994-01-01 is 1.
inline constexpr int kLastDaySerial = 5844;
// A date text: MM-DD-YY and its NUL.
inline constexpr int kDateTextSize = 9;

// "January " ... "December " (with their trailing blank), "1994" ... "2009".
extern const char* const kMonthNames[12];
extern const char* const kYearTexts[kYearCount];

// A date the programs can hold: year index 1..16, month 1..12, day 1..31.
struct PlainDate {
  int year_index = 0;
  int month = 0;
  int day = 0;
};

bool IsLeapYearIndex(int year_index);  // 3, 7, 11, 15
int DaysInMonth(int month, int year_index);
int DaysInYear(int year_index);
// True when the year index, month and day name a real day of 1994 ... 2009.
bool DateValid(const PlainDate& date);
// The year index of a calendar year, 0 outside 1994 ... 2009.
int YearIndexOf(int year);
// Day of the year (1 ... 366) and serial day number of a valid date.
int DayOfYearOf(const PlainDate& date);
int SerialOf(const PlainDate& date);
// The date of a serial day number 1 ... 5844; false (date unchanged) for any other number.
bool DateOfSerial(int serial, PlainDate* date);
// Weekday of a valid date, 0 = Sunday ... 6 = Saturday.
int SundayWeekdayOf(const PlainDate& date);
// The weekday (0 = Sunday) of the first day of a month; the Select Date Menu's grid starts
// from it, so it is computed, never read from a file.
int FirstWeekdayOfMonth(int month, int year_index);

// Reads a date text MM-DD-YY (year digits "94" ... "99" for 1994 ... 1999, "00" ... "09" for
// 2000 ... 2009); false, with date unchanged, for anything that is not such a day.
bool ParseDateText(const char* text, PlainDate* date);
// Writes the date text of a valid date into text (9 bytes).
void FormatDateText(const PlainDate& date, char* text);
// "January 5, 1994": the date list's and the title's way of naming a day.
std::string LongDateText(const PlainDate& date);

// The working date as a plain date, and setting it (with date_day_of_year and day_serial).
PlainDate WorkingDate();
void SetWorkingDate(const PlainDate& date);

// Sets date_day_of_year from date_month, date_day and date_year_index.
void compute_day_of_year();
// Moves the working date one day back (-1) or forward (+1); 1994-01-01 and 2009-12-31 stay.
void step_day(int delta);
// Sets the working date from a date text and copies the text into saved_date_text. A text
// that is not a day of 1994 ... 2009 changes nothing and gives false.
bool date_from_text(const char* text);
// Sets the working date to today's date of the platform clock (KAVRO_DATE fixes it) and
// records today (today_day_of_year, today_serial). A clock date outside 1994 ... 2009 is no
// date the programs hold: nothing changes, today_serial becomes 0 and the result is false.
bool take_clock_date();
// True when the working date is the whole date last taken from the clock.
bool WorkingDateIsToday();

// Sets day_serial from date_year_index and date_day_of_year.
void DaySerial();
// Weekday of the working date, 0 = Saturday ... 6 = Friday.
int WeekdayOfDate();
// Puts the weekday's name and "day - " into edit_buffer ("Wednesday - " for index 4).
void WeekdayName(int index);
// 0 when the cell in column p (0..6) and row m of a month grid whose first day falls on
// weekday f (0 = Sunday) is a day of date_month, 2 otherwise.
int DayFitsMonth(int p, int m, int f);
