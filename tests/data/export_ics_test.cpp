// kavro-db export-ics and the dump of the day databases: the Calendar's filled hours as
// iCalendar events (CR LF, folding at 75 octets, escaped texts, UIDs from the day and hour,
// floating local times), days whose key names no date, and the readable dump of a day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_support.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

using data_test::ScratchDirectory;

// A day record: its key, date text and the texts of its first slots.
std::string DayRecord(const std::string& key, const std::string& date,
                      const std::vector<std::pair<int, std::string>>& slots, int record_size = 670,
                      int slot_size = 41) {
  // The zero fill ends every text with a NUL and leaves unnamed slots empty. A key of four
  // characters keeps the NUL at byte 4, and a date of eight from byte 5 keeps the one at byte 13,
  // just before the slots.
  std::string record(record_size, '\0');
  record.replace(0, key.size(), key);
  record.replace(5, date.size(), date);
  // Slot n starts at 14 + slot_size * n. The defaults give sixteen slots, since 14 + 16 * 41 =
  // 670, and slot 15 starts at byte 629. A text must be shorter than its slot, or it loses its NUL
  // or runs into the next one.
  for (const auto& [slot, text] : slots) record.replace(14 + slot_size * slot, text.size(), text);
  return record;
}

// SOURCE_DATE_EPOCH fixes the time that goes into DTSTAMP: 859075200 seconds is 9943 whole days
// after 1970-01-01, which is 19970323T000000Z. Without it the expected text would change with the
// day of the run.
whole_run::Result ExportIcs(const std::vector<std::string>& arguments,
                            const std::filesystem::path& directory) {
  std::vector<std::string> argv = {"kavro-db", "export-ics"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return whole_run::run(whole_run::built_program("kavro-db"), argv, directory,
                        {{"SOURCE_DATE_EPOCH", "859075200"}});
}

TEST(ExportIcsTest, EveryFilledHourIsAnEvent) {
  ScratchDirectory scratch;
  const std::string accents = std::string(40, '\x82');  // forty times e acute in code page 437
  // 1997-03-14 is serial 1169; 1994-01-01 is 0001.
  data_test::make_database(
      scratch.data() / "CALENDAR.KDB", *find_database_schema("CALENDAR.KDB"),
      {DayRecord("1169", "03-14-97",
                 {{0, "Breakfast, with Bob; bring notes\\"}, {7, "Lunch"}, {15, accents}}),
       DayRecord("0001", "01-01-94", {{3, "New year"}}),
       DayRecord("0002", "01-02-94", {})});
  const whole_run::Result result = ExportIcs({"CALENDAR.KDB", "days.ics"}, scratch.data());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The day without a filled hour gives no event and is not counted.
  EXPECT_EQ(result.out, "exported 4 events of 2 days to days.ics\n");

  // Written by hand from RFC 5545: the e acutes are two octets each in UTF-8, and the fold
  // comes before the 75th octet would split one.
  std::string folded_accents = "SUMMARY:";
  for (int i = 0; i < 33; ++i) folded_accents += "\xC3\xA9";
  folded_accents += "\r\n ";
  for (int i = 33; i < 40; ++i) folded_accents += "\xC3\xA9";
  const std::string expected =
      "BEGIN:VCALENDAR\r\n"
      "VERSION:2.0\r\n"
      "PRODID:-//Kavro//Sales Cycle Planner Calendar//EN\r\n"
      "CALSCALE:GREGORIAN\r\n"
      "BEGIN:VEVENT\r\n"
      "UID:calendar-19940101T080000@kavro11\r\n"
      "DTSTAMP:19970323T000000Z\r\n"
      "DTSTART:19940101T080000\r\n"
      "DTEND:19940101T090000\r\n"
      "SUMMARY:New year\r\n"
      "END:VEVENT\r\n"
      "BEGIN:VEVENT\r\n"
      "UID:calendar-19970314T050000@kavro11\r\n"
      "DTSTAMP:19970323T000000Z\r\n"
      "DTSTART:19970314T050000\r\n"
      "DTEND:19970314T060000\r\n"
      "SUMMARY:Breakfast\\, with Bob\\; bring notes\\\\\r\n"
      "END:VEVENT\r\n"
      "BEGIN:VEVENT\r\n"
      "UID:calendar-19970314T120000@kavro11\r\n"
      "DTSTAMP:19970323T000000Z\r\n"
      "DTSTART:19970314T120000\r\n"
      "DTEND:19970314T130000\r\n"
      "SUMMARY:Lunch\r\n"
      "END:VEVENT\r\n"
      "BEGIN:VEVENT\r\n"
      "UID:calendar-19970314T200000@kavro11\r\n"
      "DTSTAMP:19970323T000000Z\r\n"
      "DTSTART:19970314T200000\r\n"
      "DTEND:19970314T210000\r\n" +
      folded_accents + "\r\n" +
      "END:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const std::string written = whole_run::read_file(scratch.data() / "days.ics");
  EXPECT_EQ(written, expected);
  // No line is longer than 75 octets.
  for (std::size_t start = 0, end; (end = written.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 75u) << written.substr(start, end - start);
  }
  // A second export gives the same events under the same UIDs.
  ASSERT_EQ(ExportIcs({"CALENDAR.KDB", "-"}, scratch.data()).out, expected);
}

TEST(ExportIcsTest, RefusalsAndDaysWithoutADate) {
  ScratchDirectory scratch;
  data_test::make_database(scratch.data() / "CALENDAR.KDB", *find_database_schema("CALENDAR.KDB"),
                           {DayRecord("AKGU", "01-01-94", {{0, "lost"}}),
                            DayRecord("0001", "01-01-94", {{0, "kept"}})});
  whole_run::Result result = ExportIcs({"CALENDAR.KDB", "days.ics"}, scratch.data());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("\"AKGU\" names no date"), std::string::npos) << result.err;
  const std::string written = whole_run::read_file(scratch.data() / "days.ics");
  EXPECT_NE(written.find("SUMMARY:kept"), std::string::npos);
  EXPECT_EQ(written.find("lost"), std::string::npos);
  EXPECT_EQ(result.out, "exported 1 event of 1 day to days.ics\n");

  data_test::make_database(scratch.data() / "TICKLER.KDB", *find_database_schema("TICKLER.KDB"),
                           {});
  result = ExportIcs({"TICKLER.KDB", "days.ics"}, scratch.data());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("not the Calendar's database"), std::string::npos) << result.err;
  result = ExportIcs({"CALENDAR.KDB"}, scratch.data());
  EXPECT_EQ(result.exit_code, 1);
  result = ExportIcs({"MISSING/CALENDAR.KDB", "x.ics"}, scratch.data());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(scratch.data() / "x.ics"));
}

TEST(ExportIcsTest, DumpShowsTheDaysReadably) {
  ScratchDirectory scratch;
  data_test::make_database(scratch.data() / "CALENDAR.KDB", *find_database_schema("CALENDAR.KDB"),
                           {DayRecord("1169", "03-14-97", {{0, "Breakfast"}, {15, "Dinner"}})});
  // Tickler days have fewer and longer slots: 14 + 8 * 61 = 502. Slot 7 is therefore the last,
  // which is why its text is expected right before the closing bracket of the JSON list.
  data_test::make_database(scratch.data() / "TICKLER.KDB", *find_database_schema("TICKLER.KDB"),
                           {DayRecord("1169", "03-14-97", {{7, "Call Bob"}}, 502, 61)});
  whole_run::Result calendar = data_test::kavro_db({"dump", "CALENDAR.KDB"}, scratch.data());
  ASSERT_EQ(calendar.exit_code, 0) << calendar.err;
  std::string header = "day_key,date";
  // Columns are numbered from 1 while DayRecord counts slots from 0, so slot 15 appears under
  // slot_16. The fourteen empty slots between the two texts give fifteen commas in a row.
  for (int i = 1; i <= 16; ++i) header += ",slot_" + std::to_string(i);
  EXPECT_EQ(calendar.out, header + "\n1169,03-14-97,Breakfast,,,,,,,,,,,,,,,Dinner\n");
  whole_run::Result tickler =
      data_test::kavro_db({"dump", "TICKLER.KDB", "--format", "json"}, scratch.data());
  ASSERT_EQ(tickler.exit_code, 0) << tickler.err;
  EXPECT_NE(tickler.out.find("\"date\": \"03-14-97\""), std::string::npos) << tickler.out;
  EXPECT_NE(tickler.out.find("\"Call Bob\"]"), std::string::npos) << tickler.out;
}

}  // namespace
