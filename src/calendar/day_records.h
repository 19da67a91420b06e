// The stored days of the Calendar (CALENDAR.KDB: sixteen hourly slots of 40 characters) and
// of the Activity Tickler (TICKLER.KDB: eight activity lines of 60 characters). Both records
// are a day key (four characters from the serial day number, DayKeyOf in ui/dates.h), the
// day's date text MM-DD-YY and the rows; one DayBook describes each program's file, record and messages, and every operation
// below works on either. Each operation opens, locks, works and closes the database within
// the one call; a failure shows the program's numbered database error window and ends the
// operation with the record in memory as it was.
#pragma once

#include <cstdint>
#include <string>


struct FieldDef;
struct KeyPageMark;

// Where the fields lie in a day record.
inline constexpr int kDayKeyOffset = 0;
inline constexpr int kDayDateOffset = 5;
inline constexpr int kDayRowsOffset = 14;
// The date text of list entry n lies at this byte of the list table's entry.
inline constexpr int kListDateOffset = 74;

struct DayBook {
  const char* data_file;       // "CALENDAR.KDB"
  const char* temporary_files[2];  // removed after printing: "CALTMP.KDB", "CALTMP.KDX"
  std::uint16_t record_size;   // 670
  int field_count;
  const FieldDef* fields;
  char* record;                // the working record in the shared state
  int row_count;               // 16 slots
  int row_size;                // 41: 40 characters and NUL
  int creating_message;        // 36, the "Creating" notice
  int no_dates_message;        // 365, no dates on file
  int error_open;              // database error codes: 7
  int error_lock;              // 17
  int error_close;             // 37
  int error_create;            // 47
};

extern const DayBook calendar_days;
extern const DayBook tickler_days;

// Program 0 the Calendar, 1 the Activity Tickler (as choose_stored_date takes it).
const DayBook& DayBookOf(int program);
// The book of the program in use: the Activity Tickler's for program_code 8, else the
// Calendar's.
const DayBook& CurrentDayBook();

// Row r (0-based) of the working record, and its text (at most row_size - 1 characters).
char* DayRow(const DayBook& book, int row);
std::string DayRowText(const DayBook& book, int row);
// Empties every row of the working record.
void ClearDayRows(const DayBook& book);
// The date text field of the working record.
char* DayDateText(const DayBook& book);

// Writes the date text field of the working record from the working date.
void text_from_date(const DayBook& book);
// Asks DaySerial for day_serial and writes the key field of the working record ("0007",
// "A000"; all NUL when the working date is no day held).
void make_day_key(const DayBook& book);
// Takes the date of the date-list entry chosen by customer_slot ("a" ... "p"): its date text
// goes into the working record and becomes the working date (date_from_text). false, with
// nothing changed, when the entry holds no date the programs can hold.
bool date_from_list_entry(const DayBook& book);

// Results of the record operations.
inline constexpr int kDayFailed = -1;   // a failure, shown to the user
inline constexpr int kDayNotFound = 0;
inline constexpr int kDayFound = 1;
inline constexpr int kDaySaved = 0;
inline constexpr int kDayKept = 2;      // the user declined to replace the stored day

// True when the day of the key in the working record is stored (a missing file: false);
// kDayFailed after a shown failure.
int find_day(const DayBook& book);
// Reads the stored day of the key in the working record into the working record. A missing
// file is a day that is not stored and shows nothing. On kDayNotFound and kDayFailed the
// working record is left as it was; the caller decides what an unreadable day shows.
int load_day(const DayBook& book);
// Stores the working record under its key. When a day is stored under the key already and
// `replace` is not set, message 650 asks whether to replace it: No gives kDayKept and
// changes nothing. The stored day is replaced in place, so a failure at any write leaves the
// stored day as it was, the new one, or a file flagged for repair holding one of them; the
// working record is never changed. The first save creates the database (the "Creating"
// notice).
int save_day(const DayBook& book, bool replace);
// Removes the stored day of serial number `serial` (the working date's day_serial for
// delete_day); a day that is not stored leaves the file unchanged. kDaySaved or kDayFailed.
int delete_day_serial(const DayBook& book, int serial);
int delete_day(const DayBook& book);
// Fills day_marks for date_month and date_year_index: "1" for each stored day of that month,
// "0" for the others. A missing or unreadable file marks nothing ("0" for every day).
void mark_month(const DayBook& book);
// The number of stored days, or -1 when the file cannot be opened or locked (nothing shown).
std::int32_t CountDays(const DayBook& book);
// Fills the sixteen list entries with the date texts (at byte 74) of the stored days of page
// `page` (0 = the first sixteen in key order) and empties the rest. Returns the number of
// entries filled; -1 when the file cannot be opened (the no-dates message is shown) or after
// a shown failure. With the list's mark a page next to the one read last is found from there.
int list_dates(const DayBook& book, std::int32_t page, KeyPageMark* mark = nullptr);
