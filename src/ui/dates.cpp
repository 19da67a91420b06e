// The date arithmetic of the Calendar, the Activity Tickler and the Select Date Menu. Every
// date that comes from a text, a file or the clock is checked here before it becomes the
// working date, so that a year or month never indexes a table it lies outside of.
#include "ui/dates.h"

#include <cstdio>
#include <cstring>

#include "frame/shared_state.h"
#include "platform/clock.h"

// Converts between three ways of naming a day: year index with month and day, day of the year, and
// a serial number counted from 1994-01-01. Some functions take the date as an argument, others
// work on the date fields of shared_state. A parsed text, the clock and a day step all reach those
// fields through SetWorkingDate, which then refreshes the day of the year and the serial, in that
// order, because DaySerial builds on the day of the year. DayOfYearOf, SerialOf and LongDateText
// index tables without a check of their own, so the month must be in range beforehand.
const char* const kMonthNames[12] = {"January ", "February ", "March ",     "April ",
                                     "May ",     "June ",     "July ",      "August ",
                                     "September ", "October ", "November ", "December "};
const char* const kYearTexts[kYearCount] = {"1994", "1995", "1996", "1997", "1998", "1999",
                                            "2000", "2001", "2002", "2003", "2004", "2005",
                                            "2006", "2007", "2008", "2009"};

namespace {

// Days before each month in a year that is not a leap year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// February stands here with 28 days; DaysInMonth supplies the 29 of a leap year before it looks
// here.
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Serial number of the day before January 1 of a year index.
int SerialBeforeYear(int year_index) {
  int serial = (year_index - 1) * 365;
  // Adds one day for each leap year that is already over. The strict comparison keeps a leap
  // year's own extra day out: index 3 gives 730, index 4 gives 1095 + 1 = 1096.
  for (int leap = 3; leap < year_index; leap += 4) ++serial;
  return serial;
}

}  // namespace

// The plain remainder test is enough because 2000, the only century year held, is a leap year.
bool IsLeapYearIndex(int year_index) { return year_index % 4 == 3; }

int DaysInMonth(int month, int year_index) {
  // A length of 0 makes DayFitsMonth refuse each cell of the grid when the month is out of range.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYearIndex(year_index)) return 29;
  return kMonthLengths[month - 1];
}

int DaysInYear(int year_index) { return IsLeapYearIndex(year_index) ? 366 : 365; }

bool DateValid(const PlainDate& date) {
  return date.year_index >= 1 && date.year_index <= kYearCount && date.month >= 1 &&
         date.month <= 12 && date.day >= 1 && date.day <= DaysInMonth(date.month, date.year_index);
}

int YearIndexOf(int year) {
  return year >= kFirstYear && year <= kLastYear ? year - kFirstYear + 1 : 0;
}

int DayOfYearOf(const PlainDate& date) {
  // March 1, 1996 gives 1 + 59, and the leap day below makes it 61. January and February dates lie
  // before the leap day and take no correction.
  int day = date.day + kDaysBeforeMonth[date.month - 1];
  if (date.month > 2 && IsLeapYearIndex(date.year_index)) ++day;
  return day;
}

int SerialOf(const PlainDate& date) { return SerialBeforeYear(date.year_index) + DayOfYearOf(date); }

bool DateOfSerial(int serial, PlainDate* date) {
  if (serial < 1 || serial > kLastDaySerial) return false;
  // Finds the last year that starts before the serial, then takes whole months off the remainder.
  // Serial 790 lies in index 3: 790 - 730 = 60, less 31 for January leaves 29, which fits a leap
  // February, so the result is February 29, 1996.
  int year_index = 1;
  while (year_index < kYearCount && serial > SerialBeforeYear(year_index + 1)) ++year_index;
  int day = serial - SerialBeforeYear(year_index);
  int month = 1;
  while (day > DaysInMonth(month, year_index)) day -= DaysInMonth(month++, year_index);
  *date = PlainDate{year_index, month, day};
  return true;
}

// 1994-01-01, serial 1, was a Saturday.
int SundayWeekdayOf(const PlainDate& date) { return (SerialOf(date) + 5) % 7; }

int FirstWeekdayOfMonth(int month, int year_index) {
  return SundayWeekdayOf(PlainDate{year_index, month, 1});
}

bool ParseDateText(const char* text, PlainDate* date) {
  if (text == nullptr) return false;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  if (text[2] != '-' || text[5] != '-') return false;
  const int year_digits = 10 * (text[6] - '0') + (text[7] - '0');
  PlainDate read;
  read.month = 10 * (text[0] - '0') + (text[1] - '0');
  read.day = 10 * (text[3] - '0') + (text[4] - '0');
  // Two digits from 94 up belong to the 1900s, the rest to the 2000s. "10" to "93" become 2010 to
  // 2093, for which YearIndexOf gives 0, and DateValid then refuses the date.
  read.year_index = YearIndexOf(year_digits >= 94 ? 1900 + year_digits : 2000 + year_digits);
  if (!DateValid(read)) return false;
  *date = read;
  return true;
}

void FormatDateText(const PlainDate& date, char* text) {
  // The remainder keeps two digits: index 10 is 2003, written as "03".
  const int year = (kFirstYear + date.year_index - 1) % 100;
  const int parts[3] = {date.month % 100, date.day % 100, year};
  for (int i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    text[3 * i + 2] = i < 2 ? '-' : '\0';
  }
}

std::string LongDateText(const PlainDate& date) {
  return std::string(kMonthNames[date.month - 1]) + std::to_string(date.day) + ", " +
         kYearTexts[date.year_index - 1];
}

PlainDate WorkingDate() {
  const SharedState& s = shared_state;
  return PlainDate{s.date_year_index, s.date_month, s.date_day};
}

void SetWorkingDate(const PlainDate& date) {
  shared_state.date_year_index = static_cast<std::int16_t>(date.year_index);
  shared_state.date_month = static_cast<std::int16_t>(date.month);
  shared_state.date_day = static_cast<std::int16_t>(date.day);
  // Reads the three fields just stored, and DaySerial reads its result, so this order must stay.
  compute_day_of_year();
  DaySerial();
}

void compute_day_of_year() {
  SharedState& s = shared_state;
  // A working date outside the held years or months has no day of the year to index with.
  if (s.date_month < 1 || s.date_month > 12) {
    // With 0 here a following DaySerial sets day_serial to 0 as well.
    s.date_day_of_year = 0;
    return;
  }
  s.date_day_of_year = static_cast<std::int16_t>(DayOfYearOf(WorkingDate()));
}

void step_day(int delta) {
  const PlainDate from = WorkingDate();
  // SerialOf would index the month table with a bad month, so an invalid working date is left
  // untouched.
  if (!DateValid(from)) return;
  PlainDate to = from;
  // The first and the last day held stay where they are.
  if (!DateOfSerial(SerialOf(from) + delta, &to)) to = from;
  SetWorkingDate(to);
}

bool date_from_text(const char* text) {
  PlainDate date;
  if (!ParseDateText(text, &date)) return false;
  SetWorkingDate(date);
  // Copies just the eight characters of the date; the NUL is set separately below.
  std::memcpy(shared_state.saved_date_text, text, kDateTextSize - 1);
  shared_state.saved_date_text[kDateTextSize - 1] = '\0';
  return true;
}

bool take_clock_date() {
  const platform::DateTime now = platform::now();
  const PlainDate today{YearIndexOf(now.year), now.month, now.day};
  if (!DateValid(today)) {
    // WorkingDateIsToday takes 0 as "no clock date known"; real serials start at 1.
    shared_state.today_serial = 0;
    return false;
  }
  SetWorkingDate(today);
  shared_state.today_day_of_year = shared_state.date_day_of_year;
  shared_state.today_serial = static_cast<std::int16_t>(SerialOf(today));
  return true;
}

bool WorkingDateIsToday() {
  const PlainDate date = WorkingDate();
  // DateValid must come before SerialOf, which indexes a table by month.
  return shared_state.today_serial != 0 && DateValid(date) &&
         SerialOf(date) == shared_state.today_serial;
}

void DaySerial() {
  SharedState& s = shared_state;
  // A day of the year outside its year would name another day: it has no serial number.
  if (s.date_year_index < 1 || s.date_year_index > kYearCount || s.date_day_of_year < 1 ||
      s.date_day_of_year > DaysInYear(s.date_year_index)) {
    s.day_serial = 0;
    return;
  }
  s.day_serial = static_cast<std::int16_t>(SerialBeforeYear(s.date_year_index) + s.date_day_of_year);
}

int WeekdayOfDate() {
  const SharedState& s = shared_state;
  if (s.date_year_index < 1 || s.date_year_index > kYearCount) return 0;
  // Relies on an up-to-date date_day_of_year. January 5, 1994 gives (0 + 5 + 6) % 7 = 4, a
  // Wednesday in WeekdayName's order, which starts at Saturday. SundayWeekdayOf adds 5 instead and
  // so counts from Sunday.
  return (SerialBeforeYear(s.date_year_index) + s.date_day_of_year + 6) % 7;
}

void WeekdayName(int index) {
  static const char* const kNames[7] = {"Saturday - ", "Sunday - ",   "Monday - ", "Tuesday - ",
                                        "Wednesday - ", "Thursday - ", "Friday - "};
  // The double remainder brings negative indexes into 0..6 too: -1 gives 6, Friday.
  std::snprintf(shared_state.edit_buffer, sizeof shared_state.edit_buffer, "%s",
                kNames[((index % 7) + 7) % 7]);
}

int DayFitsMonth(int p, int m, int f) {
  // January 1994 starts on a Saturday, f = 6: column 5 of row 0 gives 0 and is refused, column 6
  // gives day 1, and column 1 of row 5 gives 35 + 1 - 6 + 1 = 31.
  const int d = 7 * m + p - f + 1;
  const int length = DaysInMonth(shared_state.date_month, shared_state.date_year_index);
  return d < 1 || d > length ? 2 : 0;
}
