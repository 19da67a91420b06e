// The data tool on a CALENDAR.KDB and a TICKLER.KDB written before the programs held the years
// after 2009 (tests/fixtures/days-1994-2009): check finds them sound, and dump (CSV and JSON)
// and export-ics write what they wrote for them then.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data_support.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(KAVRO_SOURCE_DIR) / "tests" / "fixtures" / "days-1994-2009";

TEST(OlderDayFilesTest, CheckDumpAndExportAsBefore) {
  data_test::ScratchDirectory scratch;
  for (const char* file : {"CALENDAR.KDB", "CALENDAR.KDX", "TICKLER.KDB", "TICKLER.KDX"})
    fs::copy_file(kFixture / file, scratch.data() / file);
  for (const std::string database : {"CALENDAR", "TICKLER"}) {
    SCOPED_TRACE(database);
    const std::string file = database + ".KDB";
    whole_run::Result result = data_test::kavro_db({"check", file}, scratch.data());
    EXPECT_EQ(result.exit_code, 0) << result.out;
    result = data_test::kavro_db({"dump", file}, scratch.data());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, whole_run::read_file(kFixture / "expected" / (database + ".csv")));
    result = data_test::kavro_db({"dump", file, "--format", "json"}, scratch.data());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, whole_run::read_file(kFixture / "expected" / (database + ".json")));
  }
  const whole_run::Result exported =
      whole_run::run(whole_run::built_program("kavro-db"),
                     {"kavro-db", "export-ics", "CALENDAR.KDB", "days.ics"}, scratch.data(),
                     {{"SOURCE_DATE_EPOCH", "946684800"}});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(whole_run::read_file(scratch.data() / "days.ics"),
            whole_run::read_file(kFixture / "expected" / "CALENDAR.ics"));
}

}  // namespace
