// The stored days of both programs: saving and loading in each layout, the replace question,
// deleting, the marks of a month, the pages of the stored-date list, and saves that fail at
// each write of the file layer.
#include "calendar/day_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/check.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/schemas/database_windows.h"
#include "engine/file_io.h"
#include "engine/schemas/databases.h"
#include "engine/schemas/repair.h"
#include "frame/shared_state.h"
#include "support/data_directory_screen.h"
#include "support/whole_run.h"
#include "ui/dates.h"

namespace {

class DayRecordsTest : public DataDirectoryScreenTest {
 protected:
  void TearDown() override {
    clear_file_fault();
    DataDirectoryScreenTest::TearDown();
  }

 public:
  // Makes the working record the day of the date text, each row holding the seed and its
  // number (rows past `filled` empty).
  static void FillDay(const DayBook& book, const char* date, const std::string& seed,
                      int filled = 99) {
    std::memset(book.record, 0, book.record_size);
    ASSERT_TRUE(date_from_text(date)) << date;
    text_from_date(book);
    make_day_key(book);
    for (int row = 0; row < book.row_count && row < filled; ++row) {
      std::snprintf(DayRow(book, row), book.row_size, "%s %d", seed.c_str(), row);
    }
  }

  static void SaveDay(const DayBook& book, const char* date, const std::string& seed) {
    FillDay(book, date, seed);
    ASSERT_EQ(save_day(book, false), kDaySaved) << date;
  }

  static std::string Record(const DayBook& book) {
    return std::string(book.record, book.record_size);
  }

  // The stored days by key, read straight from the file.
  static std::map<std::string, std::string> StoredDays(const DayBook& book) {
    std::map<std::string, std::string> days;
    Database* database =
        Database::open(book.data_file, "r", book.field_count, book.fields);
    if (database == nullptr) return days;
    EXPECT_EQ(Database::lock(database, 3), 0);
    std::string record(book.record_size, '\0');
    if (Database::key_first(database, 0) == 0) {
      while (database->records->cursor != 0 && Database::get_record(database, record.data()) == 0) {
        days[record.substr(0, 4)] = record;
        Database::key_next(database, 0);
      }
    }
    Database::close(database);
    return days;
  }

  static std::string IndexName(const DayBook& book) {
    return std::string(book.fields[0].index_name);
  }

};

const DayBook* const kBooks[] = {&calendar_days, &tickler_days};

TEST_F(DayRecordsTest, DaysAreStoredAndLoadedInEachLayout) {
  for (const DayBook* book : kBooks) {
    SCOPED_TRACE(book->data_file);
    SaveDay(*book, "01-07-94", "seventh");
    SaveDay(*book, "05-18-97", "key 1234");
    const std::string stored = Record(*book);
    EXPECT_EQ(std::string(book->record, 4), "1234");
    EXPECT_STREQ(DayDateText(*book), "05-18-97");

    // Loading by the key of the working record gives the whole day back.
    std::memset(book->record, 0, book->record_size);
    ASSERT_TRUE(date_from_text("05-18-97"));
    make_day_key(*book);
    EXPECT_EQ(load_day(*book), kDayFound);
    EXPECT_EQ(Record(*book), stored);
    EXPECT_EQ(DayRowText(*book, book->row_count - 1),
              "key 1234 " + std::to_string(book->row_count - 1));

    // Day 7 is stored under "0007"; a day that is not stored leaves the record as it was.
    const auto days = StoredDays(*book);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days.begin()->first, "0007");
    ASSERT_TRUE(date_from_text("05-19-97"));
    make_day_key(*book);
    const std::string asked = Record(*book);
    EXPECT_EQ(load_day(*book), kDayNotFound);
    EXPECT_EQ(Record(*book), asked);
    const CheckReport report = check_database(book->data_file, book->field_count, book->fields);
    EXPECT_TRUE(report.faults.empty()) << report.faults.front();
  }
  // The two programs keep their days apart.
  EXPECT_EQ(StoredDays(calendar_days).begin()->second.substr(14, 9), "seventh 0");
  EXPECT_EQ(StoredDays(tickler_days).begin()->second.substr(14, 9), "seventh 0");
  EXPECT_EQ(tickler_days.record_size, 502);
  EXPECT_EQ(calendar_days.row_count * calendar_days.row_size + kDayRowsOffset, 670);
  EXPECT_EQ(tickler_days.row_count * tickler_days.row_size + kDayRowsOffset, 502);
}

TEST_F(DayRecordsTest, NoFileMeansNoStoredDays) {
  FillDay(calendar_days, "03-14-97", "kept");
  const std::string asked = Record(calendar_days);
  EXPECT_EQ(load_day(calendar_days), kDayNotFound);
  EXPECT_EQ(find_day(calendar_days), kDayNotFound);
  EXPECT_EQ(Record(calendar_days), asked);
  EXPECT_EQ(delete_day(calendar_days), kDaySaved);
  EXPECT_EQ(CountDays(calendar_days), -1);
  EXPECT_FALSE(whole_run::fs::exists("CALENDAR.KDB"));
}

TEST_F(DayRecordsTest, ADayStoredAlreadyIsReplacedOnlyWhenTheUserSaysSo) {
  SaveDay(calendar_days, "03-14-97", "stored");
  const auto before = StoredDays(calendar_days);

  // A new day whose key is taken: No keeps the stored day and the edited slots.
  Script("key N");
  FillDay(calendar_days, "03-14-97", "edited");
  const std::string edited = Record(calendar_days);
  EXPECT_EQ(save_day(calendar_days, false), kDayKept);
  EXPECT_EQ(StoredDays(calendar_days), before);
  EXPECT_EQ(Record(calendar_days), edited);

  // Yes replaces it in place.
  Script("key Y");
  EXPECT_EQ(save_day(calendar_days, false), kDaySaved);
  auto after = StoredDays(calendar_days);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.begin()->second, edited);

  // An existing day opened for editing is replaced without the question (the script is empty:
  // a question would end the run).
  Script("");
  FillDay(calendar_days, "03-14-97", "again", 3);
  EXPECT_EQ(save_day(calendar_days, true), kDaySaved);
  after = StoredDays(calendar_days);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.begin()->second, Record(calendar_days));
}

TEST_F(DayRecordsTest, ARecordWhoseKeyAndDateDisagreeIsNeverStored) {
  Script("key SPACE\nkey SPACE");
  FillDay(calendar_days, "03-14-97", "wrong");
  std::memcpy(calendar_days.record, "0001", 4);  // 1994-01-01, not 1997-03-14
  EXPECT_EQ(save_day(calendar_days, false), kDayFailed);
  FillDay(calendar_days, "03-14-97", "no key");
  std::memset(calendar_days.record, 0, kDayKeySize);
  EXPECT_EQ(save_day(calendar_days, false), kDayFailed);
  EXPECT_FALSE(whole_run::fs::exists("CALENDAR.KDB"));
}

TEST_F(DayRecordsTest, DeletingRemovesOnlyThatDay) {
  SaveDay(tickler_days, "03-14-97", "a");
  SaveDay(tickler_days, "03-15-97", "b");
  const std::string data = whole_run::read_file("TICKLER.KDB");
  const std::string index = whole_run::read_file(IndexName(tickler_days));
  // A day that was never stored changes no byte of the files.
  ASSERT_TRUE(date_from_text("03-16-97"));
  EXPECT_EQ(delete_day(tickler_days), kDaySaved);
  EXPECT_EQ(whole_run::read_file("TICKLER.KDB"), data);
  EXPECT_EQ(whole_run::read_file(IndexName(tickler_days)), index);

  ASSERT_TRUE(date_from_text("03-14-97"));
  EXPECT_EQ(delete_day(tickler_days), kDaySaved);
  const auto days = StoredDays(tickler_days);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days.begin()->second.substr(kDayDateOffset, 8), "03-15-97");
  EXPECT_EQ(CountDays(tickler_days), 1);
}

TEST_F(DayRecordsTest, MarksOfAMonth) {
  for (const char* date : {"02-29-96", "03-01-96", "03-15-96", "03-31-96", "04-01-96", "03-31-97"})
    SaveDay(calendar_days, date, "x");
  SaveDay(tickler_days, "03-20-96", "t");
  auto marks = [](const DayBook& book, int month, int year_index) {
    shared_state.date_month = static_cast<std::int16_t>(month);
    shared_state.date_year_index = static_cast<std::int16_t>(year_index);
    mark_month(book);
    return std::string(shared_state.day_marks, 31);
  };
  auto expected = [](std::initializer_list<int> days) {
    std::string text(31, '0');
    for (int day : days) text[day - 1] = '1';
    return text;
  };
  EXPECT_EQ(marks(calendar_days, 3, 3), expected({1, 15, 31}));
  // A month after one marked on its 31st has no mark there.
  EXPECT_EQ(marks(calendar_days, 4, 3), expected({1}));
  EXPECT_EQ(marks(calendar_days, 2, 3), expected({29}));
  EXPECT_EQ(marks(calendar_days, 3, 4), expected({31}));
  // Each program marks its own days: the Tickler's file holds only the 20th.
  EXPECT_EQ(marks(tickler_days, 3, 3), expected({20}));
  EXPECT_EQ(marks(tickler_days, 1, 16), expected({}));

  // No file: nothing marked, and the other program's marks are gone.
  whole_run::fs::remove("TICKLER.KDB");
  marks(calendar_days, 3, 3);
  EXPECT_EQ(marks(tickler_days, 3, 3), expected({}));

  // An empty file marks nothing and shows nothing (the empty script would end the run).
  ASSERT_TRUE(date_from_text("03-20-96"));
  EXPECT_EQ(delete_day(calendar_days), kDaySaved);
  for (const char* date : {"02-29-96", "03-01-96", "03-15-96", "03-31-96", "04-01-96", "03-31-97"}) {
    ASSERT_TRUE(date_from_text(date));
    ASSERT_EQ(delete_day(calendar_days), kDaySaved);
  }
  ASSERT_EQ(CountDays(calendar_days), 0);
  EXPECT_EQ(marks(calendar_days, 3, 3), expected({}));
}

TEST_F(DayRecordsTest, EveryStoredDayIsOnAPageInKeyOrder) {
  // 200 days stored out of order, every seventh day from 1995-01-01.
  std::vector<int> serials;
  for (int n = 0; n < 200; ++n) serials.push_back(366 + 7 * ((n * 37) % 200));
  for (int serial : serials) {
    PlainDate date;
    ASSERT_TRUE(DateOfSerial(serial, &date));
    char text[kDateTextSize];
    FormatDateText(date, text);
    FillDay(calendar_days, text, "d", 1);
    ASSERT_EQ(save_day(calendar_days, false), kDaySaved);
  }
  EXPECT_EQ(CountDays(calendar_days), 200);
  std::vector<std::string> listed;
  for (int page = 0; page < 13; ++page) {
    const int filled = list_dates(calendar_days, page);
    ASSERT_EQ(filled, page < 12 ? 16 : 8) << page;
    for (int n = 0; n < 16; ++n) {
      const char* text = shared_state.customer_names[n] + kListDateOffset;
      if (n < filled) {
        listed.push_back(text);
      } else {
        EXPECT_STREQ(text, "") << "page " << page << " entry " << n;
      }
    }
  }
  EXPECT_EQ(list_dates(calendar_days, 13), 0);
  ASSERT_EQ(listed.size(), 200u);
  for (int n = 0; n < 200; ++n) {
    PlainDate date;
    ASSERT_TRUE(ParseDateText(listed[n].c_str(), &date)) << listed[n];
    EXPECT_EQ(SerialOf(date), 366 + 7 * n) << n;
  }
  // The chosen entry becomes the working date and the working record's date.
  list_dates(calendar_days, 12);
  shared_state.customer_slot = 'h';
  ASSERT_TRUE(date_from_list_entry(calendar_days));
  EXPECT_EQ(shared_state.day_serial, 366 + 7 * 199);
  EXPECT_STREQ(DayDateText(calendar_days), listed[199].c_str());
  shared_state.customer_slot = 'i';  // an empty entry
  EXPECT_FALSE(date_from_list_entry(calendar_days));
  EXPECT_EQ(shared_state.day_serial, 366 + 7 * 199);
}

TEST_F(DayRecordsTest, ListWithoutAFileSaysSo) {
  Script("shot none.png\nkey SPACE");
  std::strcpy(shared_state.customer_names[3] + kListDateOffset, "01-01-95");
  EXPECT_EQ(list_dates(tickler_days, 0), kDayFailed);
  EXPECT_STREQ(shared_state.customer_names[3] + kListDateOffset, "");
  static platform::Page shot;
  ASSERT_TRUE(platform::read_png("none.png", shot));
  // Message 366 stood in the central window.
  int red = 0;
  for (int y = 115; y <= 225; ++y)
    for (int x = 200; x <= 440; ++x) red += shot.pixel[y][x] == 4;
  EXPECT_GT(red, 0);
}

// A day file that is there but cannot be opened is not one without dates: the list shows the
// opening error of its book, saying what is wrong, not "No ... on File".
TEST_F(DayRecordsTest, ListOfADamagedFileSaysWhatIsWrong) {
  SaveDay(tickler_days, "03-13-97", "stored");
  // An update flag left set by an older program, which nothing here clears.
  std::string data = whole_run::read_file(tickler_days.data_file);
  data[6] = static_cast<char>(data[6] | 1);
  whole_run::write_file(tickler_days.data_file, data);
  Script("shot damaged.png\nkey SPACE");
  EXPECT_EQ(list_dates(tickler_days, 0), kDayFailed);
  Script("shot expected.png\nkey SPACE");
  engine_error = -62;
  show_database_error(tickler_days.error_open);
  static platform::Page shot;
  static platform::Page expected;
  ASSERT_TRUE(platform::read_png("damaged.png", shot));
  ASSERT_TRUE(platform::read_png("expected.png", expected));
  for (int y = 115; y <= 225; ++y) {
    for (int x = 200; x <= 440; ++x) {
      ASSERT_EQ(shot.pixel[y][x], expected.pixel[y][x]) << x << "," << y;
    }
  }
}

// The files of a database, its change log with them, kept to be put back before each run.
std::map<std::string, std::string> ReadFiles(const DayBook& book) {
  const std::string log = change_log_path(book.data_file);
  return {{book.data_file, whole_run::read_file(book.data_file)},
          {book.fields[0].index_name, whole_run::read_file(book.fields[0].index_name)},
          {log, std::filesystem::exists(log) ? whole_run::read_file(log) : std::string()}};
}

TEST_F(DayRecordsTest, AFailedSaveLeavesTheStoredDayAndTheEdits) {
  for (const DayBook* book : kBooks) {
    SaveDay(*book, "03-13-97", "before");
    SaveDay(*book, "03-14-97", "stored");
    SaveDay(*book, "03-15-97", "after");
  }
  struct Case {
    const char* name;
    const char* date;
    bool replace;
  };
  // The replace of a stored day, and the insert of a new one.
  const Case cases[] = {{"replace", "03-14-97", true}, {"insert", "03-16-97", false}};
  for (const DayBook* book : kBooks) {
    const auto files = ReadFiles(*book);
    const auto before = StoredDays(*book);
    for (const Case& c : cases) {
      FillDay(*book, c.date, "edited");
      const std::string edited = Record(*book);
      auto after = before;
      after[edited.substr(0, 4)] = edited;
      for (FileFault fault : {FileFault::no_space, FileFault::short_write, FileFault::sync_failure}) {
        bool completed = false;
        int flagged = 0;
        for (long nth = 1; nth <= 200 && !completed; ++nth) {
          SCOPED_TRACE(std::string(book->data_file) + " " + c.name + ", fault " +
                       std::to_string(static_cast<int>(fault)) + " at call " + std::to_string(nth));
          for (const auto& [name, bytes] : files) whole_run::write_file(name, bytes);
          Script("key SPACE\nkey SPACE\nkey SPACE");
          std::memcpy(book->record, edited.data(), edited.size());
          inject_file_fault(fault, nth);
          const int result = save_day(*book, c.replace);
          const bool faulted = file_fault_happened();
          clear_file_fault();
          ASSERT_TRUE(result == kDaySaved || result == kDayFailed) << result;
          // The user's edits are never thrown away by a failed save.
          EXPECT_EQ(Record(*book), edited);
          completed = result == kDaySaved && !faulted;
          const CheckReport report =
              check_database(book->data_file, book->field_count, book->fields);
          const auto stored = StoredDays(*book);
          if (result == kDaySaved) {
            EXPECT_EQ(stored, after);
          } else if (!report.update_flag_set) {
            EXPECT_TRUE(report.faults.empty()) << report.faults.front();
            // Unflagged after a failure: the files hold the days as they were, or the new day
            // when only the last step (closing) failed.
            EXPECT_TRUE(stored == before || stored == after);
          } else {
            // Flagged files are refused until repaired: a load shows its window and keeps the
            // day in memory, the marks of its month are all clear.
            ++flagged;
            EXPECT_EQ(load_day(*book), kDayFailed);
            EXPECT_EQ(Record(*book), edited);
            mark_month(*book);
            EXPECT_EQ(std::string(shared_state.day_marks, 31), std::string(31, '0'));
            // The repair gives back every day, the edited one old or new.
            const RepairReport repair =
                repair_database(book->data_file, *find_database_schema(book->data_file));
            EXPECT_TRUE(repair.repaired);
            const auto repaired = StoredDays(*book);
            for (const auto& [key, record] : before) {
              ASSERT_EQ(repaired.count(key), 1u) << key;
              if (key != edited.substr(0, 4)) {
                EXPECT_EQ(repaired.at(key), record) << key;
              }
            }
            EXPECT_LE(repaired.size(), after.size());
          }
        }
        EXPECT_TRUE(completed) << "the save never got past the injected faults";
        // A change is whole or not made at all: no fault leaves the files flagged.
        EXPECT_EQ(flagged, 0) << c.name;
      }
    }
  }
}

}  // namespace
