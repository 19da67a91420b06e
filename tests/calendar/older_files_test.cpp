// A CALENDAR.KDB and a TICKLER.KDB written before the programs held the years after 2009
// (tests/fixtures/days-1994-2009, made by the module of that time, with what it listed,
// printed and exported then): today's module lists, loads, prints and exports them as it did,
// and saving 1997 days into them writes the very bytes that module wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "calendar/calendar_printing.h"
#include "calendar/day_records.h"
#include "frame/shared_state.h"
#include "support/data_directory_screen.h"
#include "support/whole_run.h"
#include "tickler/tickler_printing.h"
#include "ui/dates.h"

namespace {

namespace fs = whole_run::fs;

const fs::path kFixture = fs::path(KAVRO_SOURCE_DIR) / "tests" / "fixtures" / "days-1994-2009";
const char* const kDayFiles[] = {"CALENDAR.KDB", "CALENDAR.KDX", "TICKLER.KDB", "TICKLER.KDX"};

class OlderFilesTest : public DataDirectoryScreenTest {
 protected:
  void SetUp() override {
    DataDirectoryScreenTest::SetUp();
    for (const char* file : kDayFiles) fs::copy_file(kFixture / file, file);
  }

 public:
  // Makes the working record of a program the day of the date text, each filled row naming
  // its day and number the way the fixture's rows were written.
  static void FillDay(const DayBook& book, const char* date, int n) {
    std::memset(book.record, 0, book.record_size);
    ASSERT_TRUE(date_from_text(date));
    text_from_date(book);
    make_day_key(book);
    for (int row = 0; row < book.row_count; ++row) {
      if ((row + n) % 3 == 2) continue;
      std::snprintf(DayRow(book, row), book.row_size, "%s row %d of day %d: call, meet; plan",
                    date, row + 1, n);
    }
  }

  // Opens the stored day of a date text in the working record of a program.
  static void LoadDay(const DayBook& book, const char* date) {
    std::memset(book.record, 0, book.record_size);
    ASSERT_TRUE(date_from_text(date));
    text_from_date(book);
    make_day_key(book);
    ASSERT_EQ(load_day(book), kDayFound) << date;
  }
};

TEST_F(OlderFilesTest, ListPagesAreTheOnesListedBefore) {
  // Each line of lists.txt: program, page, entries filled, then the sixteen date texts.
  std::string listed;
  for (int program : {0, 1}) {
    for (int page = 0; page < 3; ++page) {
      const int filled = list_dates(DayBookOf(program), page);
      listed += std::to_string(program) + " " + std::to_string(page) + " " +
                std::to_string(filled) + ":";
      for (const auto& entry : shared_state.customer_names)
        listed += std::string(" ") + (entry + kListDateOffset);
      listed += "\n";
    }
  }
  EXPECT_EQ(listed, whole_run::read_file(kFixture / "expected" / "lists.txt"));
  for (int program : {0, 1}) EXPECT_EQ(CountDays(DayBookOf(program)), 27);
}

TEST_F(OlderFilesTest, DaysLoadPrintAndExportAsBefore) {
  struct Case {
    int program_code;
    const DayBook* book;
    const char* print_file;
    const char* export_file;
  };
  const Case cases[] = {{7, &calendar_days, "CALENDAR.PRN", "CALENDAR.TXT"},
                        {8, &tickler_days, "TICKLER.PRN", "TICKLER.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book->data_file);
    shared_state.program_code = static_cast<std::int16_t>(c.program_code);
    LoadDay(*c.book, "05-18-97");
    EXPECT_EQ(std::string(c.book->record, 5), std::string("1234\0", 5));
    EXPECT_STREQ(DayDateText(*c.book), "05-18-97");
    shared_state.action_code = 45;
    if (c.program_code == 7) print_calendar(); else print_tickler();
    // A print from the day screen's printer keycon with no printer tested: the file stays.
    shared_state.print_from_screen = 99;
    shared_state.printer_state = 0;
    shared_state.action_code = 10;
    if (c.program_code == 7) print_calendar(); else print_tickler();
    EXPECT_EQ(whole_run::read_file(c.export_file),
              whole_run::read_file(kFixture / "expected" / c.export_file));
    EXPECT_EQ(whole_run::read_file(c.print_file),
              whole_run::read_file(kFixture / "expected" / c.print_file));
  }
  // The marks of a month come from the keys as before: February 1996 holds the 29th.
  shared_state.program_code = 7;
  SetWorkingDate(PlainDate{3, 2, 1});
  mark_month(calendar_days);
  EXPECT_EQ(std::string(shared_state.day_marks, 29), std::string(28, '0') + "1");
  SetWorkingDate(PlainDate{16, 12, 1});
  mark_month(calendar_days);
  EXPECT_EQ(std::string(shared_state.day_marks, 31), std::string(29, '0') + "11");
}

TEST_F(OlderFilesTest, SavingDaysOf1997WritesTheBytesWrittenBefore) {
  // A new day, then a stored one replaced: both files of both programs end byte for byte as
  // the module before wrote them.
  for (const DayBook* book : {&calendar_days, &tickler_days}) {
    FillDay(*book, "03-14-97", 40);
    ASSERT_EQ(save_day(*book, false), kDaySaved);
    FillDay(*book, "05-18-97", 41);
    ASSERT_EQ(save_day(*book, true), kDaySaved);
  }
  for (const char* file : kDayFiles) {
    EXPECT_EQ(whole_run::read_file(file),
              whole_run::read_file(kFixture / "after-1997-saves" / file))
        << file;
  }
}

}  // namespace
