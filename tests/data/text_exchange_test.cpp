// The data tool's texts outside the database files are UTF-8 and inside them code page 437:
// a Calendar slot typed as "Café Nuñez" is dumped, loaded and exported as such, names of the
// phone list go in and out of CSV unchanged, help sources may hold the code page's letters,
// and --raw gives the files' own bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;
using data_test::listing;

class TextExchange : public ::testing::Test {
 protected:
  fs::path dir() const { return temporary_.data(); }
  data_test::ScratchDirectory temporary_;
};

// "Café Nuñez" as the module stores it: e acute 0x82, n tilde 0xA4.
const std::string kCafeBytes("\x43\x61\x66\x82\x20\x4E\x75\xA4\x65\x7A");

std::string calendar_day(const std::string& slot_text) {
  std::string record(find_database_schema("CALENDAR.KDB")->record_size, '\0');
  record.replace(0, 4, "1169");
  record.replace(5, 8, "03-14-97");
  record.replace(14, slot_text.size(), slot_text);
  return record;
}

TEST_F(TextExchange, ACalendarSlotIsDumpedLoadedAndExportedInUtf8) {
  const DatabaseSchema& calendar = *find_database_schema("CALENDAR.KDB");
  data_test::make_database(dir() / "CALENDAR.KDB", calendar, {calendar_day(kCafeBytes)});
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;  // how the slot is written
  };
  const Case cases[] = {
      {{"dump", "CALENDAR.KDB", "--format", "json"}, "\"slot\": [\"Café Nuñez\", \"\""},
      {{"dump", "CALENDAR.KDB"}, "1169,03-14-97,Café Nuñez,,"},
      {{"dump", "CALENDAR.KDB", "--format", "json", "--raw"},
       "\"slot\": [\"Caf\\u0082 Nu\\u00a4ez\", \"\""},
      {{"dump", "CALENDAR.KDB", "--raw"}, "1169,03-14-97," + kCafeBytes + ",,"},
      {{"export-ics", "CALENDAR.KDB", "-"}, "\r\nSUMMARY:Café Nuñez\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    whole_run::Result result = kavro_db(c.arguments, dir());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
  }

  // Each dump loads back into the same bytes.
  for (const std::string format : {"csv", "json"}) {
    for (const bool raw : {false, true}) {
      SCOPED_TRACE(format + (raw ? " raw" : ""));
      std::vector<std::string> dump = {"dump", "CALENDAR.KDB", "--format", format};
      std::vector<std::string> load = {"load", "copy/CALENDAR.KDB", "--format", format, "in.txt"};
      if (raw) {
        dump.push_back("--raw");
        load.push_back("--raw");
      }
      fs::remove_all(dir() / "copy");
      fs::create_directory(dir() / "copy");
      whole_run::write_file(dir() / "in.txt", kavro_db(dump, dir()).out);
      whole_run::Result loaded = kavro_db(load, dir());
      ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
      EXPECT_EQ(data_test::read_records(dir() / "copy" / "CALENDAR.KDB", calendar),
                std::vector<std::string>{calendar_day(kCafeBytes)});
    }
  }
}

TEST_F(TextExchange, PhoneNamesGoInAndOutOfCsvUnchanged) {
  // As a spreadsheet saves it: a byte-order mark, CR LF, UTF-8.
  const std::string csv =
      "name,title,company,phone,fax\r\n"
      "Müller Jürgen,Geschäftsführer,Müller & Söhne GmbH,+49 89 5550100,\r\n"
      "Émile Zola,Écrivain,\"Éditions Charpentier, Paris\",,\r\n";
  whole_run::write_file(dir() / "people.csv", "\xEF\xBB\xBF" + csv);
  whole_run::Result imported = kavro_db({"import-phones", "people.csv"}, dir());
  ASSERT_EQ(imported.exit_code, 0) << imported.err;

  const std::vector<std::string> records =
      data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(data_test::text_of(records[0], phone_fields[0]), "M\x81ller J\x81rgen");
  EXPECT_EQ(data_test::text_of(records[0], phone_fields[1]), "Gesch\x84" "ftsf\x81hrer");
  EXPECT_EQ(data_test::text_of(records[1], phone_fields[0]), "\x90mile Zola");

  std::string lf = csv;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  ASSERT_EQ(kavro_db({"export-phones", "out.csv"}, dir()).exit_code, 0);
  EXPECT_EQ(data_test::file_bytes(dir() / "out.csv"), lf);

  // --raw takes and gives the list's own bytes.
  whole_run::Result raw = kavro_db({"export-phones", "-", "--raw"}, dir());
  EXPECT_NE(raw.out.find("\n\x90mile Zola,\x90" "crivain,"), std::string::npos) << raw.out;
  whole_run::write_file(dir() / "raw.csv", raw.out);
  ASSERT_EQ(kavro_db({"import-phones", "raw.csv", "--raw", "--replace"}, dir()).exit_code, 0);
  EXPECT_EQ(data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB")),
            records);
}

TEST_F(TextExchange, HelpSourcesHoldTheCodePagesLetters) {
  fs::create_directory(dir() / "texts");
  whole_run::write_file(dir() / "texts" / "006-menu.txt", "1   |Menü\n0   |Café Nuñez\n9   |\n");
  whole_run::Result made = kavro_db({"import-help", "texts"}, dir());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::vector<std::string> records =
      data_test::read_records(dir() / "KAVHELP.KDB", *find_database_schema("KAVHELP.KDB"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(124, 6), std::string("Men\x81\0\0", 6));
  EXPECT_EQ(records[0].substr(124 + 81, 11), kCafeBytes + '\0');

  // A character the code page lacks is named by file, line and column; nothing is written.
  const std::string before = data_test::file_bytes(dir() / "KAVHELP.KDB");
  whole_run::write_file(dir() / "texts" / "008-other.txt", "1   |Other\n0   |Price: 5 €\n9   |\n");
  whole_run::Result refused = kavro_db({"import-help", "texts"}, dir());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("texts/008-other.txt:2:15: \"€\" (U+20AC) is not in code page 437"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(data_test::file_bytes(dir() / "KAVHELP.KDB"), before);
}

}  // namespace
