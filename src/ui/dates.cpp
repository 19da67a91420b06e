// The working date of the Calendar, the Activity Tickler and the Select Date Menu, kept in the
// shared state. Every date that comes from a text, a file or the clock is checked before it
// becomes the working date, so that a year or month never indexes a table it lies outside of.
#include "ui/dates.h"

#include <cstdio>
#include <cstring>

#include "frame/shared_state.h"
#include "platform/clock.h"

namespace {

int SerialBeforeYear(int year_index) { return SerialOf(PlainDate{year_index, 1, 1}) - 1; }

}  // namespace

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
    shared_state.today_serial = 0;
    return false;
  }
  SetWorkingDate(today);
  shared_state.today_day_of_year = shared_state.date_day_of_year;
  shared_state.today_serial = SerialOf(today);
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
  s.day_serial = SerialBeforeYear(s.date_year_index) + s.date_day_of_year;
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
