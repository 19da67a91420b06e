// The data tool on day keys of both forms (four digits up to 2021-05-17, "A" and three base-36
// digits after it): dump lists the days in date order whatever order they were stored in, a
// load of the listing gives the same days back, check finds the files sound, repair rebuilds
// a damaged index in the same order, and export-ics writes each day on its own date.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"
#include "ui/dates.h"

namespace {

namespace fs = std::filesystem;

struct Day {
  const char* key;
  const char* date;
  const char* ics_date;
};
// In date order; stored in another.
const Day kDays[] = {
    {"0001", "01-01-94", "19940101"}, {"5844", "12-31-09", "20091231"},
    {"9999", "05-17-21", "20210517"}, {"A000", "05-18-21", "20210518"},
    {"A00Z", "06-22-21", "20210622"}, {"A010", "06-23-21", "20210623"},
    {"A1L3", "01-02-27", "20270102"}, {"AKGT", "12-31-93", "20931231"},
};

std::string DayRecord(const Day& day) {
  std::string record(calendar_record_size, '\0');
  record.replace(0, 4, day.key);
  record.replace(5, 8, day.date);
  record.replace(14, 4, "Meet");
  return record;
}

TEST(DayKeysToolTest, BothFormsOfKeyListLoadCheckRepairAndExportInDateOrder) {
  // The table's keys are the keys of its dates.
  for (const Day& day : kDays) {
    PlainDate date;
    ASSERT_TRUE(ParseDateText(day.date, &date));
    char key[kDayKeySize];
    ASSERT_TRUE(DayKeyOf(SerialOf(date), key));
    ASSERT_STREQ(key, day.key);
  }
  data_test::ScratchDirectory scratch;
  const DatabaseSchema& calendar = *find_database_schema("CALENDAR.KDB");
  std::vector<std::string> records;
  for (int i : {6, 3, 0, 7, 2, 5, 1, 4}) records.push_back(DayRecord(kDays[i]));
  data_test::make_database(scratch.data() / "CALENDAR.KDB", calendar, records);

  std::string expected_dump;
  const whole_run::Result dump = data_test::kavro_db({"dump", "CALENDAR.KDB"}, scratch.data());
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  std::size_t at = 0;
  for (const Day& day : kDays) {
    const std::size_t found = dump.out.find(std::string("\n") + day.key + "," + day.date + ",Meet,");
    ASSERT_NE(found, std::string::npos) << day.key << "\n" << dump.out;
    EXPECT_GT(found, at) << day.key;
    at = found;
  }
  EXPECT_EQ(data_test::kavro_db({"check", "CALENDAR.KDB"}, scratch.data()).exit_code, 0);

  // The listing loads into a new database that lists the same.
  const fs::path other = scratch.data() / "other";
  fs::create_directory(other);
  whole_run::write_file(other / "days.csv", dump.out);
  const whole_run::Result loaded = data_test::kavro_db({"load", "CALENDAR.KDB", "days.csv"}, other);
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(data_test::kavro_db({"dump", "CALENDAR.KDB"}, other).out, dump.out);

  // A damaged index is rebuilt with every day in the same order.
  {
    std::fstream index(scratch.data() / "CALENDAR.KDX", std::ios::binary | std::ios::in | std::ios::out);
    index.seekp(40);
    index << std::string(200, '\x5A');
  }
  ASSERT_EQ(data_test::kavro_db({"check", "CALENDAR.KDB"}, scratch.data()).exit_code, 1);
  const whole_run::Result repaired = data_test::kavro_db({"repair", "CALENDAR.KDB"}, scratch.data());
  ASSERT_EQ(repaired.exit_code, 0) << repaired.err;
  EXPECT_EQ(data_test::kavro_db({"check", "CALENDAR.KDB"}, scratch.data()).exit_code, 0);
  EXPECT_EQ(data_test::kavro_db({"dump", "CALENDAR.KDB"}, scratch.data()).out, dump.out);

  // Each day's event stands on its own date, in date order.
  const whole_run::Result exported =
      data_test::kavro_db({"export-ics", "CALENDAR.KDB", "-"}, scratch.data());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  at = 0;
  for (const Day& day : kDays) {
    const std::size_t found =
        exported.out.find(std::string("DTSTART:") + day.ics_date + "T050000\r\n");
    ASSERT_NE(found, std::string::npos) << day.key;
    EXPECT_GT(found, at) << day.key;
    at = found;
  }
}

}  // namespace
