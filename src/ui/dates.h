// The date arithmetic shared by the Calendar, the Activity Tickler and the Select Date Menu:
// the hundred years the programs hold (1994 ... 2093, year index 1 ... 100), leap years, the
// days of the months, the day of the year, the serial day number and the day key that it
// gives a stored day, the weekday and the MM-DD-YY date text. The operations without a plain date argument work on
// the working date of the shared state (date_year_index, date_month, date_day,
// date_day_of_year, day_serial).
#pragma once

#include <string>

inline constexpr int kFirstYear = 1994;
inline constexpr int kLastYear = 2093;
inline constexpr int kYearCount = kLastYear - kFirstYear + 1;
// Serial day number of 2093-12-31; 1994-01-01 is 1.
inline constexpr int kLastDaySerial = 36525;
// A date text: MM-DD-YY and its NUL.
inline constexpr int kDateTextSize = 9;

// "January " ... "December " (with their trailing blank).
extern const char* const kMonthNames[12];
// "1994" ... "2093" for the year index 1 ... 100 ("" for any other index).
const char* YearText(int year_index);

// A date the programs can hold: year index 1..100, month 1..12, day 1..31.
struct PlainDate {
  int year_index = 0;
  int month = 0;
  int day = 0;
};

// Leap years by the Gregorian rule: 1996, 2000, 2004 ... 2092.
bool IsLeapYearIndex(int year_index);
int DaysInMonth(int month, int year_index);
int DaysInYear(int year_index);
// True when the year index, month and day name a real day of 1994 ... 2093.
bool DateValid(const PlainDate& date);
// The year index of a calendar year, 0 outside 1994 ... 2093.
int YearIndexOf(int year);
// The calendar year of two year digits 0 ... 99: 94 ... 99 are 1994 ... 1999, 0 ... 93 are
// 2000 ... 2093.
int YearOfTwoDigits(int digits);
// Day of the year (1 ... 366) and serial day number of a valid date.
int DayOfYearOf(const PlainDate& date);
int SerialOf(const PlainDate& date);
// The date of a serial day number 1 ... 36525; false (date unchanged) for any other number.
bool DateOfSerial(int serial, PlainDate* date);
// Weekday of a valid date, 0 = Sunday ... 6 = Saturday.
int SundayWeekdayOf(const PlainDate& date);
// The weekday (0 = Sunday) of the first day of a month; the Select Date Menu's grid starts
// from it, so it is computed, never read from a file.
int FirstWeekdayOfMonth(int month, int year_index);

// Reads a date text MM-DD-YY (year digits "94" ... "99" for 1994 ... 1999, "00" ... "93" for
// 2000 ... 2093); false, with date unchanged, for anything that is not such a day.
bool ParseDateText(const char* text, PlainDate* date);
// Writes the date text of a valid date into text (9 bytes).
void FormatDateText(const PlainDate& date, char* text);
// "January 5, 1994": the date list's and the title's way of naming a day.
std::string LongDateText(const PlainDate& date);

// The working date as a plain date, and setting it (with date_day_of_year and day_serial).
PlainDate WorkingDate();
void SetWorkingDate(const PlainDate& date);

// The day key of a stored day: the 5-byte key field of a CALENDAR.KDB or TICKLER.KDB record,
// four characters and a NUL. The index orders keys as text, byte by byte (unsigned), so the
// keys must sort as their days do:
// - serial 1 ... 9999 (1994-01-01 ... 2021-05-17): the serial as four decimal digits with
//   leading zeros, "0001" ... "9999", the keys every file has held from the start;
// - serial 10000 ... 36525 (2021-05-18 ... 2093-12-31): "A", then serial - 10000 as three
//   base-36 digits (0 ... 9, then A ... Z), "A000" ... "AKGT". "A" sorts after every digit,
//   and numerals of one length over 0-9A-Z sort by their value, so these keys follow "9999"
//   in date order. (The four characters are the base-36 numeral of serial - 10000 + 466560.)
// Every key is upper case, so it orders the same when compared without case.
inline constexpr int kDayKeySize = 5;
// Writes the key of a serial day number into key (kDayKeySize bytes); false, with the key all
// NUL, for a number that names no day of 1994 ... 2093.
bool DayKeyOf(int serial, char* key);
// The serial day number of a day key ("0007" gives 7, "A000" 10000), 0 for anything that is
// not the key of a day of 1994 ... 2093 as DayKeyOf writes it.
int SerialOfDayKey(const char* key);

// Sets date_day_of_year from date_month, date_day and date_year_index.
void compute_day_of_year();
// Moves the working date one day back (-1) or forward (+1); 1994-01-01 and 2093-12-31 stay.
void step_day(int delta);
// Sets the working date from a date text and copies the text into saved_date_text. A text
// that is not a day of 1994 ... 2093 changes nothing and gives false.
bool date_from_text(const char* text);
// Sets the working date to today's date of the platform clock (KAVRO_DATE fixes it) and
// records today (today_day_of_year, today_serial). A clock date outside 1994 ... 2093 is no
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
