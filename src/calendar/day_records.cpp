// The stored days of the Calendar and the Activity Tickler: loading, saving with the replace
// question, deleting, the marks of a month and the pages of the stored-date list, for either
// program's file. A stored day is replaced in place, never deleted and inserted again, so a
// failed save can only leave the day that was stored, the new one, or a file the data tool
// repairs with one of them in it.
#include "calendar/day_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "frame/shared_state.h"
#include "ui/dates.h"
#include "ui/key_pages.h"
#include "ui/windows.h"

const DayBook calendar_days = {"CALENDAR.KDB",
                               {"CALTMP.KDB", "CALTMP.KDX"},
                               calendar_record_size,
                               calendar_field_count,
                               calendar_fields,
                               shared_state.calendar_record,
                               16,
                               41,
                               36,
                               365,
                               7,
                               17,
                               37,
                               47};

const DayBook tickler_days = {"TICKLER.KDB",
                              {"TICKTMP.KDB", "TICKTMP.KDX"},
                              tickler_record_size,
                              tickler_field_count,
                              tickler_fields,
                              shared_state.tickler_record,
                              8,
                              61,
                              37,
                              366,
                              8,
                              18,
                              38,
                              48};

namespace {

constexpr int kErrorInsert = 55;
constexpr int kErrorSearch = 100;

// A record buffer as long as the file's records (a file made with longer records is read and
// written through it whole), starting with the working record.
std::vector<char> RecordBuffer(const DayBook& book, Database* database) {
  std::vector<char> record(
      std::max<std::size_t>(RecordFile::record_size(database->records), book.record_size));
  std::memcpy(record.data(), book.record, book.record_size);
  return record;
}

// Shows the numbered window of a failure, closes the database as far as it still can be, and
// gives the failed result.
int Fail(Database* database, int code) {
  show_database_error(code);
  if (database != nullptr) Database::close(database);
  return kDayFailed;
}

int Close(const DayBook& book, Database* database, int result) {
  if (Database::close(database) != 0) {
    show_database_error(book.error_close);
    return kDayFailed;
  }
  return result;
}

Database* Open(const DayBook& book, const char* mode) {
  return Database::open(book.data_file, mode, book.field_count, book.fields);
}

// Why the day file could not be opened for reading.
enum class Unread { kNone, kMissing, kUnopened, kUnlocked };

// Opens the day file for reading and locks it; null when it cannot be, with the reason. A
// lock failure is shown; a file that cannot be opened is shown only with report_open.
Database* OpenForReading(const DayBook& book, Unread* why, bool report_open) {
  *why = Unread::kNone;
  Database* database = Open(book, "r");
  if (database == nullptr) {
    *why = engine_error == 2 ? Unread::kMissing : Unread::kUnopened;
    if (*why == Unread::kUnopened && report_open) show_database_error(book.error_open);
    return nullptr;
  }
  if (lock_with_retry(database, 3) != 0) {
    *why = Unread::kUnlocked;
    Fail(database, book.error_lock);
    return nullptr;
  }
  return database;
}

// Opens the day file for update, creating it on the first save; null after a shown failure.
Database* OpenForUpdate(const DayBook& book, bool create) {
  Database* database = Open(book, "r+");
  if (database == nullptr && engine_error == 2 && create) {
    ShowMessage(book.creating_message);
    const int made = Database::create(book.data_file, book.record_size, book.field_count,
                                      book.fields);
    ShowMessage(100);
    if (made != 0) {
      show_database_error(book.error_create);
      return nullptr;
    }
    database = Open(book, "r+");
  }
  if (database == nullptr) {
    show_database_error(book.error_open);
    return nullptr;
  }
  if (lock_with_retry(database, 4) != 0) {
    Fail(database, book.error_lock);
    return nullptr;
  }
  return database;
}

// True when the working record's key names a day held and its date text names the same day:
// nothing is ever stored under another day than the one it shows.
bool RecordNamesOneDay(const DayBook& book) {
  PlainDate date;
  const int serial = SerialOfDayKey(book.record + kDayKeyOffset);
  return serial != 0 && ParseDateText(book.record + kDayDateOffset, &date) &&
         SerialOf(date) == serial;
}

// Asks message 650 until it is answered: true to replace the stored day.
bool ConfirmReplace() {
  shared_state.screen_result = kResultYesNoQuestion;
  do {
    ShowMessage(650);
  } while (shared_state.screen_result != kResultYes && shared_state.screen_result != kResultNo);
  return shared_state.screen_result == kResultYes;
}

// Overwrites the current (stored) record with the working record; its key bytes are the
// stored ones, which compare equal to the working key.
int ReplaceCurrent(const DayBook& book, Database* database) {
  std::vector<char> record = RecordBuffer(book, database);
  if (Database::get_record(database, record.data()) != 0) return -1;
  std::memcpy(record.data(), book.record, book.record_size);
  if (Database::get_field(database, 0, record.data() + kDayKeyOffset) != 0) return -1;
  return Database::replace(database, record.data());
}

}  // namespace

const DayBook& DayBookOf(int program) { return program == 1 ? tickler_days : calendar_days; }

const DayBook& CurrentDayBook() {
  return shared_state.program_code == kProgramTickler ? tickler_days : calendar_days;
}

char* DayRow(const DayBook& book, int row) {
  return book.record + kDayRowsOffset + book.row_size * row;
}

std::string DayRowText(const DayBook& book, int row) {
  const char* text = DayRow(book, row);
  return std::string(text, strnlen(text, book.row_size - 1));
}

void ClearDayRows(const DayBook& book) {
  std::memset(book.record + kDayRowsOffset, 0, book.row_count * book.row_size);
}

char* DayDateText(const DayBook& book) { return book.record + kDayDateOffset; }

void text_from_date(const DayBook& book) {
  const PlainDate date = WorkingDate();
  if (DateValid(date)) FormatDateText(date, DayDateText(book));
}

void make_day_key(const DayBook& book) {
  DaySerial();
  DayKeyOf(shared_state.day_serial, book.record + kDayKeyOffset);
}

bool date_from_list_entry(const DayBook& book) {
  const int n = shared_state.customer_slot - 'a';
  if (n < 0 || n > 15) return false;
  const char* entry_text = shared_state.customer_names[n] + kListDateOffset;
  PlainDate date;
  if (!ParseDateText(entry_text, &date)) return false;
  std::memcpy(DayDateText(book), entry_text, kDateTextSize - 1);
  DayDateText(book)[kDateTextSize - 1] = '\0';
  return date_from_text(DayDateText(book));
}

int find_day(const DayBook& book) {
  Unread why;
  Database* database = OpenForReading(book, &why, true);
  if (database == nullptr) return why == Unread::kMissing ? kDayNotFound : kDayFailed;
  const int found = Database::key_search(database, 0, book.record + kDayKeyOffset);
  if (found < 0) return Fail(database, kErrorSearch);
  return Close(book, database, found == 1 ? kDayFound : kDayNotFound);
}

int load_day(const DayBook& book) {
  const int serial = SerialOfDayKey(book.record + kDayKeyOffset);
  if (serial == 0) return kDayNotFound;
  Unread why;
  Database* database = OpenForReading(book, &why, true);
  if (database == nullptr) return why == Unread::kMissing ? kDayNotFound : kDayFailed;
  const int found = Database::key_search(database, 0, book.record + kDayKeyOffset);
  if (found < 0) return Fail(database, kErrorSearch);
  if (found == 0) return Close(book, database, kDayNotFound);
  std::vector<char> record = RecordBuffer(book, database);
  if (Database::get_record(database, record.data()) != 0) return Fail(database, kErrorSearch);
  const int result = Close(book, database, kDayFound);
  if (result != kDayFound) return result;
  std::memcpy(book.record, record.data(), book.record_size);
  // The day is the key's: a damaged date text is never shown, and every row ends in its NUL.
  PlainDate date;
  DateOfSerial(serial, &date);
  FormatDateText(date, DayDateText(book));
  for (int row = 0; row < book.row_count; ++row) DayRow(book, row)[book.row_size - 1] = '\0';
  return kDayFound;
}

int save_day(const DayBook& book, bool replace) {
  if (!RecordNamesOneDay(book)) {
    engine_error = 22;
    show_database_error(kErrorInsert);
    return kDayFailed;
  }
  Database* database = OpenForUpdate(book, true);
  if (database == nullptr) return kDayFailed;
  for (;;) {
    const int found = Database::key_search(database, 0, book.record + kDayKeyOffset);
    if (found < 0) return Fail(database, kErrorSearch);
    if (found == 1) {
      if (!replace && !ConfirmReplace()) return Close(book, database, kDayKept);
      if (ReplaceCurrent(book, database) != 0) return Fail(database, kErrorInsert);
      break;
    }
    if (Database::insert(database, RecordBuffer(book, database).data()) == 0) break;
    // Another program stored the day between the search and the insert: ask about that one.
    if (engine_error != -67) return Fail(database, kErrorInsert);
  }
  return Close(book, database, kDaySaved);
}

int delete_day_serial(const DayBook& book, int serial) {
  char key[kDayKeySize];
  if (!DayKeyOf(serial, key)) return kDaySaved;
  Database* database = Open(book, "r+");
  if (database == nullptr) {
    // No file: no day is stored, so there is nothing to remove.
    if (engine_error == 2) return kDaySaved;
    show_database_error(book.error_open);
    return kDayFailed;
  }
  if (lock_with_retry(database, 4) != 0) return Fail(database, book.error_lock);
  const int found = Database::key_search(database, 0, key);
  if (found < 0) return Fail(database, kErrorSearch);
  if (found == 1 && Database::remove(database) != 0) return Fail(database, kErrorInsert);
  return Close(book, database, kDaySaved);
}

int delete_day(const DayBook& book) {
  DaySerial();
  return delete_day_serial(book, shared_state.day_serial);
}

void mark_month(const DayBook& book) {
  SharedState& s = shared_state;
  std::memset(s.day_marks, '0', sizeof s.day_marks);
  const PlainDate first{s.date_year_index, s.date_month, 1};
  if (!DateValid(first)) return;
  const int first_serial = SerialOf(first);
  const int last_serial = first_serial + DaysInMonth(first.month, first.year_index) - 1;
  Unread why;
  Database* database = OpenForReading(book, &why, false);
  if (database == nullptr) return;
  // The month's days lie together in key order: from the first day's key to the last day's.
  char key[kDayKeySize];
  DayKeyOf(first_serial, key);
  if (Database::key_search(database, 0, key) < 0) {
    Fail(database, kErrorSearch);
    return;
  }
  while (database->records->cursor != 0) {
    if (Database::get_field(database, 0, key) != 0) {
      Fail(database, kErrorSearch);
      return;
    }
    key[kDayKeySize - 1] = '\0';
    const int serial = SerialOfDayKey(key);
    if (serial > last_serial || serial == 0) break;
    if (serial >= first_serial) s.day_marks[serial - first_serial] = '1';
    if (Database::key_next(database, 0) != 0) {
      Fail(database, kErrorSearch);
      return;
    }
  }
  Close(book, database, kDaySaved);
}

std::int32_t CountDays(const DayBook& book) {
  Database* database = Open(book, "r");
  if (database == nullptr) return -1;
  std::int32_t count = -1;
  if (lock_with_retry(database, 3) == 0)
    count = static_cast<std::int32_t>(RecordFile::record_count(database->records));
  Database::close(database);
  return count;
}

int list_dates(const DayBook& book, std::int32_t page, KeyPageMark* mark) {
  SharedState& s = shared_state;
  for (auto& entry : s.customer_names) std::memset(entry, 0, sizeof entry);
  Unread why;
  Database* database = OpenForReading(book, &why, false);
  if (database == nullptr) {
    // Only a missing file has no dates; one that cannot be opened says what is wrong with it.
    if (why == Unread::kMissing) ShowMessage(book.no_dates_message);
    if (why == Unread::kUnopened) show_database_error(book.error_open);
    return kDayFailed;
  }
  BTreeIndex* index = database->indexes[0];
  int filled = 0;
  if (page >= 0) {
    std::vector<char> keys;
    filled = ReadKeyPage(index, page, mark, keys);
    if (filled < 0) return Fail(database, kErrorSearch);
    const std::size_t key_size = BTreeIndex::key_size(index);
    std::vector<char> key(std::max<std::size_t>(key_size, kDayKeySize));
    for (int entry = 0; entry < filled; ++entry) {
      std::copy_n(keys.data() + entry * key_size, key_size, key.data());
      key[kDayKeySize - 1] = '\0';
      // The entry shows the day its key names; a key that names no day stays an empty entry.
      PlainDate date;
      if (DateOfSerial(SerialOfDayKey(key.data()), &date))
        FormatDateText(date, s.customer_names[entry] + kListDateOffset);
    }
  }
  return Close(book, database, filled);
}
