// The date arithmetic of the Calendar, the Activity Tickler and the Select Date Menu: the
// years held, serial day numbers, date texts and day keys. It needs nothing but itself, so the
// data tool reads and writes the days' files with it too.
#include "ui/dates.h"

#include <cstring>

const char* const kMonthNames[12] = {"January ", "February ", "March ",     "April ",
                                     "May ",     "June ",     "July ",      "August ",
                                     "September ", "October ", "November ", "December "};

namespace {

// Days before each month in a year that is not a leap year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The four digits of every year held, and the serial number of the day before January 1 of
// each year index (index 101 gives the last day held).
struct YearTable {
  char texts[kYearCount + 1][5] = {};
  int serial_before[kYearCount + 2] = {};
};

constexpr YearTable MakeYearTable() {
  YearTable table;
  for (int index = 1; index <= kYearCount; ++index) {
    int year = kFirstYear + index - 1;
    for (int digit = 3; digit >= 0; --digit, year /= 10)
      table.texts[index][digit] = static_cast<char>('0' + year % 10);
    table.serial_before[index + 1] =
        table.serial_before[index] + (IsLeapYear(kFirstYear + index - 1) ? 366 : 365);
  }
  return table;
}

constexpr YearTable kYears = MakeYearTable();
static_assert(kYears.serial_before[kYearCount + 1] == kLastDaySerial);

int SerialBeforeYear(int year_index) { return kYears.serial_before[year_index]; }

// The serial numbers the first form of the day key holds, and where the second form begins.
constexpr int kDecimalKeyLast = 9999;
constexpr int kLetterKeyFirst = 10000;
constexpr char kBase36Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The value of a base-36 digit (upper case only), -1 for any other byte.
int Base36Value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* YearText(int year_index) {
  return year_index >= 1 && year_index <= kYearCount ? kYears.texts[year_index] : "";
}

bool IsLeapYearIndex(int year_index) { return IsLeapYear(kFirstYear + year_index - 1); }

int DaysInMonth(int month, int year_index) {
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

int YearOfTwoDigits(int digits) { return digits >= kFirstYear % 100 ? 1900 + digits : 2000 + digits; }

int DayOfYearOf(const PlainDate& date) {
  int day = date.day + kDaysBeforeMonth[date.month - 1];
  if (date.month > 2 && IsLeapYearIndex(date.year_index)) ++day;
  return day;
}

int SerialOf(const PlainDate& date) { return SerialBeforeYear(date.year_index) + DayOfYearOf(date); }

bool DateOfSerial(int serial, PlainDate* date) {
  if (serial < 1 || serial > kLastDaySerial) return false;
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
  read.year_index = YearIndexOf(YearOfTwoDigits(year_digits));
  if (!DateValid(read)) return false;
  *date = read;
  return true;
}

void FormatDateText(const PlainDate& date, char* text) {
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
         YearText(date.year_index);
}

bool DayKeyOf(int serial, char* key) {
  std::memset(key, 0, kDayKeySize);
  if (serial < 1 || serial > kLastDaySerial) return false;
  if (serial <= kDecimalKeyLast) {
    for (int i = 3; i >= 0; --i, serial /= 10) key[i] = static_cast<char>('0' + serial % 10);
    return true;
  }
  key[0] = 'A';
  int rest = serial - kLetterKeyFirst;
  for (int i = 3; i >= 1; --i, rest /= 36) key[i] = kBase36Digits[rest % 36];
  return true;
}

int SerialOfDayKey(const char* key) {
  if (key[4] != '\0') return 0;
  int serial = 0;
  if (key[0] >= '0' && key[0] <= '9') {
    for (int i = 0; i < 4; ++i) {
      if (key[i] < '0' || key[i] > '9') return 0;
      serial = serial * 10 + (key[i] - '0');
    }
  } else if (key[0] == 'A') {
    int rest = 0;
    for (int i = 1; i < 4; ++i) {
      const int value = Base36Value(key[i]);
      if (value < 0) return 0;
      rest = rest * 36 + value;
    }
    serial = kLetterKeyFirst + rest;
  }
  return serial >= 1 && serial <= kLastDaySerial ? serial : 0;
}
