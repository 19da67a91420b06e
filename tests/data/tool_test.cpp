// Whole runs of the data tool kavro-db: a ready data directory, the phone list in and out as
// CSV, dumps of any database, and the checker's verdict.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;
using data_test::listing;

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty data
// directory, which the member's destructor removes with everything in it. Nothing carries over
// from one test to the next.
class KavroDb : public ::testing::Test {
 protected:
  // The tool is run from here and the files it is given are written here, which is why the tests
  // can pass bare names such as PHONE.KDB as arguments.
  fs::path dir() const { return temporary_.data(); }
  data_test::ScratchDirectory temporary_;
};

// The weekday (0 = Sunday) of the first of a month, by the date selection's own rule: the day
// of the year plus the year's offset, modulo 7, counts from Saturday.
int first_weekday(int year_index, int month) {
  // The C library's calendar, at noon so that no clock change moves the day.
  std::tm first{};
  // tm_year counts from 1900 and tm_mon from 0, while the month passed in counts from 1. Year
  // index 1 gives 1993 + 1 - 1900 = 94, which is 1994.
  first.tm_year = 1993 + year_index - 1900;
  first.tm_mon = month - 1;
  first.tm_mday = 1;
  first.tm_hour = 12;
  // A negative value makes mktime work out itself whether daylight saving applies on that day.
  first.tm_isdst = -1;
  // mktime fills in tm_wday from the other fields. For year index 1 and month 1, 1 January 1994,
  // it is 6, a Saturday.
  std::mktime(&first);
  return first.tm_wday;
}

// The data tool reads and writes files on a machine without a desktop: it loads no library of
// windows, sound, pictures or graphics, which a server may not even have.
TEST_F(KavroDb, LinksNoLibraryOfWindowsSoundOrPictures) {
  // The argument vector holds the program's own name first, as in execv. The -d listing gives the
  // libraries the binary itself names, not those that these libraries load in turn.
  const whole_run::Result dynamic =
      whole_run::run("/usr/bin/readelf", {"readelf", "-d", whole_run::built_program("kavro-db").string()},
                     dir());
  ASSERT_EQ(dynamic.exit_code, 0) << dynamic.err;
  std::vector<std::string> needed;
  // Each needed library is a line with "(NEEDED)" and the name in square brackets. A line ending
  // in "[libc.so.6]" yields "libc.so.6": the text from one past the opening bracket up to the
  // closing one.
  for (std::size_t at = dynamic.out.find("(NEEDED)"); at != std::string::npos;
       at = dynamic.out.find("(NEEDED)", at + 1)) {
    const std::size_t open = dynamic.out.find('[', at);
    needed.push_back(dynamic.out.substr(open + 1, dynamic.out.find(']', open) - open - 1));
  }
  // Without this, a listing in which no entry was recognised would leave the loop below with
  // nothing to compare, and the test would pass without having checked a library.
  EXPECT_FALSE(needed.empty()) << dynamic.out;
  for (const std::string& library : needed) {
    for (const char* desktop : {"libSDL", "libX", "libxcb", "libwayland", "libdecor", "libdrm",
                                "libgbm", "libGL", "libEGL", "libasound", "libpulse", "libpng",
                                "libdbus", "libcups"}) {
      // rfind with position 0 can match only at the very start, so this is a prefix test: "libX"
      // rules out libX11.so.6 and libXext.so.6 alike, whatever their version.
      EXPECT_NE(library.rfind(desktop, 0), 0u) << library;
    }
  }
}

TEST_F(KavroDb, InitMakesAReadyDataDirectory) {
  whole_run::Result result = kavro_db({"init", "ready"}, dir());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const fs::path ready = dir() / "ready";
  // listing() sorts the names, so the expected ones must stand in byte order too. The comparison
  // is of the whole list, so an extra file left by init fails it as a missing one does.
  EXPECT_EQ(listing(ready), (std::vector<std::string>{
                                "BIT5X7.GFT", "BIT5X8.GFT", "HLV13.GFT", "HLV16.GFT", "HLV20.GFT",
                                "KAVHELP.KDB", "KAVHELP.KDX",
                                "KAVPARAM.KDB", "KAVPARAM.KDX", "MONTHS.KDB", "MONTHS.KDX",
                                "PHONE.KDB", "PHONE.KDX", "SSM15.GFT", "VIDEOBUF"}));
  EXPECT_TRUE(fs::is_directory(ready / "VIDEOBUF"));
  for (const char* font : whole_run::kFontFiles) {
    EXPECT_EQ(data_test::file_bytes(ready / font),
              data_test::file_bytes(fs::path(KAVRO_BUILD_DIR) / "fonts" / font))
        << font;
  }

  // Keycon bar shown, video mode 3, no area code, printer not tested yet.
  const std::string parameters("2\0\0\0\3\0\0\0\0\0\0\0\2\0\0\0\0", 17);
  // The string above is built with its length, 17, because it holds NUL bytes and would otherwise
  // end after the "2". The comparison also requires that the table has exactly this one record.
  EXPECT_EQ(data_test::read_records(ready / "KAVPARAM.KDB", *find_database_schema("KAVPARAM.KDB")),
            std::vector<std::string>{parameters});

  std::vector<std::string> months =
      data_test::read_records(ready / "MONTHS.KDB", *find_database_schema("MONTHS.KDB"));
  // 1994 ... 2093.
  ASSERT_EQ(months.size(), 100u);
  // A record is read here as pairs of bytes, low byte first: bytes 0 and 1 hold the year's index,
  // 2 and 3 January's weekday, 24 and 25 December's. The index reaches only 100, so it fits a
  // signed char and the high bytes stay 0.
  for (int index = 1; index <= 100; ++index) {
    const std::string& record = months[index - 1];
    SCOPED_TRACE("year " + std::to_string(1993 + index));
    EXPECT_EQ(record[0], index);
    EXPECT_EQ(record[1], 0);
    for (int month = 1; month <= 12; ++month) {
      EXPECT_EQ(record[2 * month], first_weekday(index, month)) << "month " << month;
      EXPECT_EQ(record[2 * month + 1], 0);
    }
  }
  EXPECT_TRUE(
      data_test::read_records(ready / "PHONE.KDB", *find_database_schema("PHONE.KDB")).empty());
  // The command runs one level above the new directory and gets a full path, so this also shows
  // that check accepts a database outside the working directory.
  for (const char* database : {"KAVPARAM.KDB", "MONTHS.KDB", "PHONE.KDB", "KAVHELP.KDB"}) {
    EXPECT_EQ(kavro_db({"check", (ready / database).string()}, dir()).exit_code, 0) << database;
  }
}

TEST_F(KavroDb, InitLeavesExistingFilesAlone) {
  ASSERT_EQ(kavro_db({"init", "."}, dir()).exit_code, 0);
  // A database that init does not make itself. It must still be there after the second run.
  data_test::make_database(dir() / "SALESPLN.KDB", *find_database_schema("SALESPLN.KDB"), {});
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the next step reads it or runs the tool.
  std::ofstream(dir() / "PHONE.KDB", std::ios::app) << "x";  // any change shows
  std::ofstream(dir() / "HLV13.GFT", std::ios::trunc) << "own font";
  // Data file and index go together, so the second init finds no trace of this database and makes
  // it anew, while the others are present.
  fs::remove(dir() / "MONTHS.KDB");
  fs::remove(dir() / "MONTHS.KDX");
  // Read after the extra byte was appended, so the comparison below fails if init rewrites the
  // list, even with an equally empty one.
  const std::string phone = data_test::file_bytes(dir() / "PHONE.KDB");
  const std::string parameters = data_test::file_bytes(dir() / "KAVPARAM.KDB");

  whole_run::Result result = kavro_db({"init", "."}, dir());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("PHONE.KDB: exists, left alone"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("MONTHS.KDB: made with 100 records"), std::string::npos) << result.out;
  EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDB"), phone);
  EXPECT_EQ(data_test::file_bytes(dir() / "KAVPARAM.KDB"), parameters);
  EXPECT_EQ(data_test::file_bytes(dir() / "HLV13.GFT"), "own font");
  EXPECT_TRUE(fs::exists(dir() / "SALESPLN.KDB"));
}

// A phone list in key order (names compared byte by byte), with the awkward fields a CSV
// writer must quote: commas, quotes, line breaks are refused, so none of those.
std::string generated_phone_csv(int count) {
  // Names with i divisible by 3 hold a comma and the others hold quotes, so every name needs
  // quoting. The five-digit number makes each one unique, and the longest, such as "O'Neil, Pat
  // 00000", has 17 characters, within the 25 that a name may have.
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s %05d", i % 3 == 0 ? "O'Neil, Pat" : "Smith \"Jo\"", i);
    names.push_back(name);
  }
  // Exports and dumps come in key order, so the rows must be sorted here for the output to equal
  // the input byte for byte. All of the O'Neil names come before the Smith ones. From here on i is
  // a row's position, no longer the number in its name.
  std::sort(names.begin(), names.end());
  // Quotes a field only if it holds a comma or a quote, and doubles the quotes inside: Smith "Jo"
  // 00001 becomes "Smith ""Jo"" 00001". This must agree with the tool's own writer, because the
  // tests compare whole texts.
  auto quoted = [](const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  std::string csv = "name,title,company,phone,fax\n";
  for (int i = 0; i < count; ++i) {
    // Every fiftieth row, starting with the first, has a company of 70 characters, the longest
    // that fits. Titles and faxes are left empty at other intervals, so empty fields turn up in
    // changing combinations.
    const std::string company =
        i % 50 == 0 ? std::string(70, 'C') : "Company " + std::to_string(i % 97) + ", Inc.";
    const std::string title = i % 7 == 0 ? "" : "Sales Manager";
    const std::string fax = i % 5 == 0 ? "" : "(555) 010-" + std::to_string(1000 + i % 9000);
    // The remainder keeps the last part of the number between 1000 and 9999, so it has four digits
    // for any count.
    csv += quoted(names[i]) + "," + title + "," + quoted(company) + ",(555) 012-" +
           std::to_string(1000 + i % 9000) + "," + fax + "\n";
  }
  return csv;
}

TEST_F(KavroDb, FiveThousandPhonesGoInAndComeOutExactly) {
  const std::string csv = generated_phone_csv(5000);
  whole_run::write_file(dir() / "phones.csv", csv);
  whole_run::Result imported = kavro_db({"import-phones", "phones.csv"}, dir());
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_NE(imported.out.find("imported 5000 people"), std::string::npos) << imported.out;

  whole_run::Result checked = kavro_db({"check", "PHONE.KDB"}, dir());
  EXPECT_EQ(checked.exit_code, 0) << checked.out;
  // The whole output is compared, so any further line, even a remark, fails the test.
  EXPECT_EQ(checked.out, "PHONE.KDB: sound\n");

  whole_run::Result dumped = kavro_db({"dump", "PHONE.KDB", "--format", "csv"}, dir());
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  // The texts are compared inside EXPECT_TRUE because EXPECT_EQ would print both, 5,001 lines
  // each, when they differ.
  EXPECT_TRUE(dumped.out == csv) << "the dump differs from the imported file";

  whole_run::Result exported = kavro_db({"export-phones", "copy.csv"}, dir());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_TRUE(data_test::file_bytes(dir() / "copy.csv") == csv);

  std::vector<std::string> records =
      data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB"));
  ASSERT_EQ(records.size(), 5000u);
  // Row 0 is a multiple of 50, so its company is the 70-character one. It must fill the field
  // without losing its last letter.
  EXPECT_EQ(data_test::text_of(records[0], phone_fields[2]), std::string(70, 'C'));
}

TEST_F(KavroDb, ImportAddsToTheListOrReplacesIt) {
  data_test::make_database(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB"),
                           {data_test::phone_record("Ada", "Countess")});
  whole_run::write_file(dir() / "more.csv", "name,title,company,phone,fax\nBo,,,1,\n");
  whole_run::Result added = kavro_db({"import-phones", "more.csv"}, dir());
  ASSERT_EQ(added.exit_code, 0) << added.err;
  // One person is counted in the singular, and the number in parentheses is the whole list after
  // the import: Ada, who was there, and Bo. Without --dir the database is looked for in the
  // working directory, hence the "./".
  EXPECT_EQ(added.out, "imported 1 person into ./PHONE.KDB (2 on the list)\n");
  EXPECT_EQ(kavro_db({"export-phones", "-"}, dir()).out,
            "name,title,company,phone,fax\nAda,Countess,,,\nBo,,,1,\n");
  whole_run::Result exported = kavro_db({"export-phones", "two.csv"}, dir());
  EXPECT_EQ(exported.out, "exported 2 people to two.csv\n");

  // A name's blanks are tidied as the day screens tidy a line, so it is listed as typed.
  whole_run::write_file(dir() / "blanks.csv",
                        "name,title,company,phone,fax\n  Roe   Jane ,,,4,\n" + std::string("Di") +
                            std::string(30, ' ') + "Fox,,,5,\n");
  // "Di", 30 blanks and "Fox" make 35 characters, more than the 25 that fit, yet the row is
  // accepted as "Di Fox". The length limit therefore applies to the tidied name, not to the text
  // in the file.
  ASSERT_EQ(kavro_db({"import-phones", "blanks.csv"}, dir()).exit_code, 0);
  EXPECT_EQ(kavro_db({"export-phones", "-"}, dir()).out,
            "name,title,company,phone,fax\nAda,Countess,,,\nBo,,,1,\nDi Fox,,,5,\nRoe Jane,,,4,\n");
  // The column names have capitals and the lines end in CR LF, and both must be accepted. The
  // exports further down still write the names in small letters and end lines with LF.
  whole_run::write_file(dir() / "new.csv",
                        "Name,Title,Company,Phone,Fax\r\nAda,,,2,\r\nCy,,,3,\r\n");
  // With the CSV in a subdirectory and the list in the working directory, the run shows that --dir
  // alone says where the database is, not the place of the input file.
  fs::create_directory(dir() / "elsewhere");
  fs::rename(dir() / "new.csv", dir() / "elsewhere" / "new.csv");
  whole_run::Result replaced =
      kavro_db({"import-phones", "elsewhere/new.csv", "--replace", "--dir", "."}, dir());
  ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
  // Ada was on the list as Countess and is in the file without a title. Her title is gone, as are
  // Bo, Di Fox and Roe Jane, so --replace drops the old list entirely instead of merging rows by
  // name.
  EXPECT_EQ(kavro_db({"export-phones", "-", "--dir", "."}, dir()).out,
            "name,title,company,phone,fax\nAda,,,2,\nCy,,,3,\n");
}

using ImportError = data_test::RefusedImport;

// KavroDb already derives from Test, so the parameter comes in through WithParamInterface, which
// supplies GetParam().
class KavroDbImportError : public KavroDb, public ::testing::WithParamInterface<ImportError> {};

// A bad file is reported line by line and changes nothing: not the phone list, not the
// directory.
TEST_P(KavroDbImportError, ReportsTheLineAndWritesNothing) {
  // The helper first makes a list holding "Existing Person", the name that the case
  // DuplicateOfTheList collides with. Each expected problem must appear at the end of a line of
  // the error stream.
  data_test::expect_import_refused({"import-phones", "in.csv"}, "in.csv", GetParam(), dir());
}

const std::string header = "name,title,company,phone,fax\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KavroDbImportError,
    ::testing::Values(
        ImportError{"NameTooLong",
                    header + "Ada,,,,\nAda " + std::string(22, 'x') + ",,,,\n",
                    {"in.csv:3: name is 26 characters long; at most 25 fit"}},
        ImportError{"CompanyTooLong",
                    header + "Ada,," + std::string(71, 'c') + ",,\n",
                    {"in.csv:2: company is 71 characters long; at most 70 fit"}},
        ImportError{"PhoneAndFaxTooLong",
                    header + "Ada,,," + std::string(26, '5') + "," + std::string(30, '6') + "\n",
                    {"in.csv:2: phone is 26 characters long; at most 25 fit",
                     "in.csv:2: fax is 30 characters long; at most 25 fit"}},
        ImportError{"DuplicateInTheFile",
                    header + "Bo,,,,\nCy,,,,\nBo,a,b,c,d\n",
                    {"in.csv:4: name \"Bo\" is already on line 2"}},
        ImportError{"DuplicateOfTheList",
                    header + "Existing Person,,,,\n",
                    {"in.csv:2: name \"Existing Person\" is already on the phone list"}},
        ImportError{"WrongFieldCount",
                    header + "Ada,,,,\nBo,,,\nCy,,,,,\nDi\n",
                    {"in.csv:3: has 4 fields; a row has 5 (name,title,company,phone,fax)",
                     "in.csv:4: has 6 fields; a row has 5 (name,title,company,phone,fax)",
                     "in.csv:5: has 1 field; a row has 5 (name,title,company,phone,fax)",
                     "kavro-db import-phones: 3 problems; nothing was written"}},
        ImportError{"EmptyName",
                    header + ",Boss,,,\n",
                    {"in.csv:2: name is empty",
                     "kavro-db import-phones: 1 problem; nothing was written"}},
        ImportError{"BlanksOnlyName",
                    header + "   ,Boss,,,\n",
                    {"in.csv:2: name is empty (blanks only)"}},
        ImportError{"SameNameBesideBlanks",
                    header + "Roe Jane,,,,\n Roe  Jane  ,,,,\n",
                    {"in.csv:3: name \"Roe Jane\" is already on line 2"}},
        ImportError{"ControlCharacter",
                    header + "Ada,Vice\tPresident,,,\n",
                    {"in.csv:2: title holds a control character (a tab or line break)"}},
        ImportError{"QuotedLineBreak",
                    header + "\"Ada\nLovelace\",,,,\nBo,,,\n",
                    {"in.csv:2: name holds a control character (a tab or line break)",
                     "in.csv:4: has 4 fields; a row has 5 (name,title,company,phone,fax)"}},
        ImportError{"QuoteLeftOpen",
                    header + "Ada,,,,\n\"Bo,,,,\nCy,,,,\n",
                    {"in.csv:3: a quoted field is not closed"}},
        ImportError{"TextAfterAQuote",
                    header + "\"Ada\"x,,,,\n",
                    {"in.csv:2: text after the closing quote of a field"}},
        ImportError{"NoHeader",
                    "Ada,,,,\nBo,,,,\n",
                    {"in.csv:1: the first row must be name,title,company,phone,fax"}},
        ImportError{
            "EmptyFile", "", {"in.csv:1: the first row must be name,title,company,phone,fax"}},
        // The file is UTF-8, and each character is one of a field's characters.
        ImportError{"CharacterOutsideTheCodePage",
                    header + "Ada,,\"Caf\u00e9\n\u20ac Ltd\",,\n",
                    {"in.csv:3:1: \"\u20ac\" (U+20AC) is not in code page 437, the character "
                     "set of the database files"}},
        ImportError{"NotUtf8", header + "M\xFCller J\xFCrgen,,,,\n",
                    {"in.csv:2:2: the text is not UTF-8 here (--raw reads a file in the "
                     "database files' own bytes)",
                     "in.csv:2:9: the text is not UTF-8 here (--raw reads a file in the "
                     "database files' own bytes)",
                     "kavro-db import-phones: 2 problems; nothing was written"}},
        ImportError{"NameOfAccentsTooLong", header + [] {
                      std::string name;
                      // Each of these letters takes two bytes in UTF-8, so the name is 52 bytes
                      // long but must be reported as 26 characters. Counting the file's bytes
                      // would give the wrong number.
                      for (int i = 0; i < 26; ++i) name += "\u00e9";
                      return name;
                    }() + ",,,,\n",
                    {"in.csv:2: name is 26 characters long; at most 25 fit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KavroDb, DumpShowsEveryFieldOfAPlanAsTextInKeyOrder) {
  const DatabaseSchema& plans = *find_database_schema("SALESPLN.KDB");
  std::string first(plans.record_size, '\0');
  std::string second(plans.record_size, '\0');
  // The literal is split after \x7f because a hexadecimal escape runs on through all the digits
  // that follow it, and 00002 would become part of it. The key takes 4 + 1 + 5 = 10 bytes.
  first.replace(0, 10,
                "ACME\x7f"
                "00002");
  second.replace(0, 10,
                 "ACME\x7f"
                 "00001");
  second.replace(74, 6, "Widget");          // Prospect slot 1
  second.replace(74 + 26 * 14, 3, "Q\"4");  // Prospect slot 15
  second.replace(1114 + 52, 5, "Done,");    // Closing slot 3
  // Slot 2 starts at 74 + 26 = 100. With a NUL there and a "z" after it, the slot must come out
  // empty; a dump that skipped NULs or copied the full width would show the letter.
  second[74 + 26] = '\0';                   // bytes after a slot's NUL do not count
  second[74 + 27] = 'z';
  // Plan 00002 is stored before plan 00001, so the order expected below can come only from the
  // keys, not from the order of insertion.
  data_test::make_database(dir() / "SALESPLN.KDB", plans, {first, second});

  whole_run::Result json = kavro_db({"dump", "SALESPLN.KDB", "--format", "json"}, dir());
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // Builds the JSON array of one group of slots, numbered from 1, with the given ones filled and
  // the rest empty. The values are put in as they are, so the caller must escape them: the one for
  // slot 15 is already written with its backslash.
  auto slots = [](int count, const std::vector<std::pair<int, std::string>>& filled) {
    std::string out = "[";
    for (int i = 1; i <= count; ++i) {
      std::string text;
      for (const auto& [slot, value] : filled) {
        if (slot == i) text = value;
      }
      out += (i == 1 ? "\"" : ", \"") + text + "\"";
    }
    return out + "]";
  };
  auto plan = [&](const std::string& key, const std::string& prospect, const std::string& closing) {
    return "{\"plan_key\": \"" + key + "\", \"prospect\": " + prospect +
           ", \"qualify_answer\": " + slots(6, {}) + ", \"qualify_name\": " + slots(6, {}) +
           ", \"verify\": " + slots(8, {}) + ", \"commit\": " + slots(5, {}) +
           ", \"closing\": " + closing + "}";
  };
  EXPECT_EQ(json.out, "[\n  " +
                          plan("ACME\\u007f00001", slots(15, {{1, "Widget"}, {15, "Q\\\"4"}}),
                               slots(3, {{3, "Done,"}})) +
                          ",\n  " + plan("ACME\\u007f00002", slots(15, {}), slots(3, {})) +
                          "\n]\n");

  whole_run::Result csv = kavro_db({"dump", "SALESPLN.KDB"}, dir());
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  const std::string header_line = csv.out.substr(0, csv.out.find('\n'));
  // The key shows as the customer name and the plan number, never with its separator byte.
  EXPECT_EQ(header_line.substr(0, 45), "customer,plan_number,prospect_1,prospect_2,pr");
  // The groups add up to 2 + 15 + 6 + 6 + 8 + 5 + 3 = 45 columns, which 44 commas separate. No
  // column name contains a comma, so counting them is enough.
  EXPECT_EQ(std::count(header_line.begin(), header_line.end(), ','),
            2 + 15 + 6 + 6 + 8 + 5 + 3 - 1);
  EXPECT_EQ(csv.out.find('\x7f'), std::string::npos);
  // The plan number is shown as a number, so 00001 becomes 1. The empty cell after Widget is slot
  // 2, whose stray byte must not appear.
  EXPECT_NE(csv.out.find("\nACME,1,Widget,,"), std::string::npos);
  EXPECT_NE(csv.out.find("\nACME,2,,"), std::string::npos);
  EXPECT_NE(csv.out.find(",\"Q\"\"4\","), std::string::npos);
  // Closing slot 3 is the last column, so its quoted text is followed directly by the end of the
  // row.
  EXPECT_NE(csv.out.find(",\"Done,\"\n"), std::string::npos);
}

TEST_F(KavroDb, DumpShowsNumbersAsNumbers) {
  ASSERT_EQ(kavro_db({"init", "."}, dir()).exit_code, 0);
  whole_run::Result parameters = kavro_db({"dump", "KAVPARAM.KDB", "--format", "json"}, dir());
  // Numbers stand without quotes and texts with them, even when the text is a digit, as in the key
  // "2".
  EXPECT_EQ(parameters.out,
            "[\n  {\"key\": \"2\", \"keycon_display\": 0, \"video_mode\": 3, \"area_code\": \"\", "
            "\"field4\": 0, \"printer_state\": 2, \"field6\": \"\"}\n]\n");
  whole_run::Result months = kavro_db({"dump", "MONTHS.KDB"}, dir());
  // Skips the header line and takes the first row: 13 one-digit numbers, 12 commas and the line
  // end make 26 characters. The row is 1994, index 1, whose January begins on a Saturday, 6.
  EXPECT_EQ(months.out.substr(months.out.find('\n') + 1, 26), "1,6,2,2,5,0,3,5,1,4,6,2,4\n");
  EXPECT_EQ(kavro_db({"dump", "PHONE.KDB", "--format", "json"}, dir()).out, "[]\n");
}

// Every byte a phone record can hold comes out the same in both formats: CSV quotes a field
// with a comma, a quote or a line break; JSON escapes quotes, backslashes, control bytes and
// 127. Bytes from 128 up are the code page's characters in UTF-8 (0xE9 is a capital theta),
// or with --raw CSV keeps them and JSON escapes them; a field filled to its last byte has no
// NUL to end it.
TEST_F(KavroDb, DumpKeepsOrEscapesEveryByteOfAField) {
  const DatabaseSchema& phones = *find_database_schema("PHONE.KDB");
  // Writes the texts straight to the offsets in the schema, bypassing the import, which would
  // refuse control characters. The record starts out as zeros, so a text shorter than its field
  // ends in a NUL without one being added.
  auto phone = [&](const std::vector<std::string>& fields) {
    std::string record(phones.record_size, '\0');
    for (std::size_t f = 0; f < fields.size(); ++f) {
      record.replace(phones.fields[f].offset, fields[f].size(), fields[f]);
    }
    return record;
  };
  // One byte more than the 25 characters an import accepts. It fills the fax field, so the dump
  // has to stop at the field's size.
  const std::string full(26, 'x');
  data_test::make_database(
      dir() / "PHONE.KDB", phones,
      {phone({"Plain", "a\\b", "", "", ""}),
       phone({"Comma, Ann", "say \"hi\"", "line\nbreak", "cr\rhere", "\x01\xe9\x7f"}),
       phone({"Full", "", "", "", full})});
  struct Case {
    const char* format;
    bool raw;
    std::string out;
  };
  const Case cases[] = {
      {"csv", false,
       "name,title,company,phone,fax\n"
       "\"Comma, Ann\",\"say \"\"hi\"\"\",\"line\nbreak\",\"cr\rhere\",\x01\u0398\x7f\n"
       "Full,,,," + full + "\n"
       "Plain,a\\b,,,\n"},
      {"json", false,
       "[\n"
       "  {\"name\": \"Comma, Ann\", \"title\": \"say \\\"hi\\\"\", \"company\": "
       "\"line\\u000abreak\", \"phone\": \"cr\\u000dhere\", \"fax\": \"\\u0001\u0398\\u007f\"},\n"
       "  {\"name\": \"Full\", \"title\": \"\", \"company\": \"\", \"phone\": \"\", \"fax\": \"" +
           full + "\"},\n"
       "  {\"name\": \"Plain\", \"title\": \"a\\\\b\", \"company\": \"\", \"phone\": \"\", "
       "\"fax\": \"\"}\n"
       "]\n"},
      {"csv", true,
       "name,title,company,phone,fax\n"
       "\"Comma, Ann\",\"say \"\"hi\"\"\",\"line\nbreak\",\"cr\rhere\",\x01\xe9\x7f\n"
       "Full,,,," + full + "\n"
       "Plain,a\\b,,,\n"},
      {"json", true,
       "[\n"
       "  {\"name\": \"Comma, Ann\", \"title\": \"say \\\"hi\\\"\", \"company\": "
       "\"line\\u000abreak\", \"phone\": \"cr\\u000dhere\", \"fax\": \"\\u0001\\u00e9\\u007f\"},\n"
       "  {\"name\": \"Full\", \"title\": \"\", \"company\": \"\", \"phone\": \"\", \"fax\": \"" +
           full + "\"},\n"
       "  {\"name\": \"Plain\", \"title\": \"a\\\\b\", \"company\": \"\", \"phone\": \"\", "
       "\"fax\": \"\"}\n"
       "]\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"dump", "PHONE.KDB", "--format", c.format};
    if (c.raw) arguments.push_back("--raw");
    whole_run::Result dumped = kavro_db(arguments, dir());
    ASSERT_EQ(dumped.exit_code, 0) << c.format << ": " << dumped.err;
    EXPECT_EQ(dumped.out, c.out) << c.format << (c.raw ? " raw" : "");
  }
}

struct Refusal {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;  // part of the error stream
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as Refusal.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class KavroDbRefusal : public KavroDb, public ::testing::WithParamInterface<Refusal> {};

TEST_P(KavroDbRefusal, FailsWithAClearMessage) {
  const Refusal& c = GetParam();
  // A complete directory makes sure that a case fails for its own reason: PHONE.KDB is there when
  // an option is wrong, while CALENDAR.KDB, which init does not make, is the missing one.
  ASSERT_EQ(kavro_db({"init", "."}, dir()).exit_code, 0);
  {
    // MONTHS.KDB left in the middle of an update.
    std::fstream file(dir() / "MONTHS.KDB", std::ios::binary | std::ios::in | std::ios::out);
    // Opening for both input and output keeps the rest of the file, where output alone would empty
    // it. Only byte 6 changes, and the end of the block closes the stream so that the tool sees
    // the change.
    file.seekp(6);
    file.put('\x01');
  }
  whole_run::Result result = kavro_db(c.arguments, dir());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

// The texts after the last colon, such as "No such file or directory", are the system's own for
// the error. TwoFiles includes the database left in mid-update, but the message must be about the
// number of files.
INSTANTIATE_TEST_SUITE_P(
    Cases, KavroDbRefusal,
    ::testing::Values(
        Refusal{"NoCommand", {}, "usage: kavro-db COMMAND"},
        Refusal{"UnknownCommand", {"list"}, "unknown command list"},
        Refusal{"UnknownOption", {"dump", "PHONE.KDB", "--fast"}, "unknown option --fast"},
        Refusal{"OptionWithoutValue", {"dump", "PHONE.KDB", "--format"}, "--format needs a value"},
        Refusal{"BadFormat", {"dump", "PHONE.KDB", "--format", "xml"}, "csv or json, not xml"},
        Refusal{"NotADatabaseOfTheModule", {"dump", "PLANTMP.KDB"}, "none of the module's"},
        Refusal{"MissingDatabase", {"dump", "CALENDAR.KDB"}, "cannot open CALENDAR.KDB"},
        Refusal{"InterruptedUpdate", {"dump", "MONTHS.KDB"}, "kavro-db repair can mend it"},
        Refusal{"ExportWithoutList", {"export-phones", "-", "--dir", "nowhere"}, "cannot open"},
        Refusal{"MissingCsv", {"import-phones", "none.csv"},
                "cannot read none.csv: No such file or directory"},
        Refusal{"CsvIsAFolder", {"import-phones", "."}, "cannot read .: Is a directory"},
        Refusal{"ExportIntoMissingFolder", {"export-phones", "nowhere/out.csv"},
                "cannot write nowhere/out.csv: No such file or directory"},
        Refusal{"TwoFiles", {"check", "PHONE.KDB", "MONTHS.KDB"}, "give one .KDB file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KavroDb, EveryCommandExplainsItself) {
  for (const char* command :
       {"init", "import-phones", "export-phones", "import-vcard", "export-vcard", "dump", "check",
        "repair"}) {
    whole_run::Result result = kavro_db({command, "--help"}, dir());
    EXPECT_EQ(result.exit_code, 0) << command;
    // The usage line has to be the very start of standard output and name the command asked about,
    // so a general help text would not do.
    EXPECT_EQ(result.out.rfind(std::string("usage: kavro-db ") + command, 0), 0u) << result.out;
  }
  whole_run::Result overview = kavro_db({"--help"}, dir());
  EXPECT_EQ(overview.exit_code, 0);
  EXPECT_NE(overview.out.find("repair FILE.KDB"), std::string::npos);
  // Nothing was set up in this test, so a still empty directory shows that asking for help creates
  // no files, not even with init.
  EXPECT_TRUE(listing(dir()).empty());
}

// The most memory, in KiB, that kavro-db dump of the database in the directory has held by the
// time it wrote the last pipeful of its listing (the high-water mark of the program it runs,
// read while the listing comes); -1 when the dump does not succeed.
long peak_memory_of_dump(const fs::path& directory) {
  const std::string program = whole_run::built_program("kavro-db").string();
  int listing[2];
  if (pipe(listing) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    // The listing goes into the pipe in place of standard output. Both original descriptors are
    // then closed, since the copy on descriptor 1 is enough.
    dup2(listing[1], 1);
    close(listing[0]);
    close(listing[1]);
    // A pending alarm survives exec, so a tool that hangs is killed after 60 seconds. That ends
    // the reading below and makes the function return -1.
    alarm(60);
    execl(program.c_str(), "kavro-db", "dump", "PHONE.KDB", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must give up its copy of the writing end. While any copy is open, read would wait
  // for more instead of returning 0 after the child has finished.
  close(listing[1]);
  long peak = -1;
  char bytes[65536];
  const std::string status_file = "/proc/" + std::to_string(child) + "/status";
  // The first bytes arrive only after exec, so the figures belong to the tool and not to the
  // forked copy of this test. A full pipe makes the tool wait, so it cannot run far ahead of the
  // readings. Once it has ended, its status file has no VmHWM line, and the last value stands.
  while (read(listing[0], bytes, sizeof bytes) > 0) {
    std::ifstream status(status_file);
    for (std::string line; std::getline(status, line);) {
      // The six characters of "VmHWM:" are cut off; stol then skips the blanks and stops before
      // the unit.
      if (line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::stol(line.substr(6)));
    }
  }
  close(listing[0]);
  int status = 0;
  // A failed fork arrives here as well: with no writer left the loop ends at once, and the
  // negative child is caught before waitpid could wait for some other process.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return peak;
}

// A dump checks the whole database and then reads it whole in key order, in the same memory for
// ten times the phones. The records lie in the data file in another order than their keys, so
// that key order jumps about the file.
TEST_F(KavroDb, ADumpTakesTheSameMemoryForTenTimesThePhones) {
#if defined(__SANITIZE_ADDRESS__)
  // GCC announces the sanitizer by a macro and Clang through __has_feature, which may be used only
  // where it exists, hence the nested condition. GTEST_SKIP returns from the test, so nothing
  // after it runs.
  GTEST_SKIP() << "the address sanitizer keeps freed memory aside for a while";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer keeps freed memory aside for a while";
#endif
#endif
  // A fixed seed gives the same order on each run with the same standard library, so a failure can
  // be repeated.
  std::mt19937 random(3);
  // Only the difference between the two peaks is limited, so what the program and its libraries
  // take in either run cancels out.
  long peaks[2] = {};
  const int counts[2] = {20000, 200000};
  for (int size = 0; size < 2; ++size) {
    std::vector<int> order(counts[size]);
    for (int i = 0; i < counts[size]; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::string csv = "name,title,company,phone,fax\n";
    for (int i : order) {
      // Starting at 1000000 keeps all the numbers at seven digits, so the byte order of the names
      // is their numeric order and the shuffled rows are truly out of key order.
      csv += "Person " + std::to_string(1000000 + i) + ",Buyer,Company " + std::to_string(i % 89) +
             ",(555) 012-" + std::to_string(1000 + i % 9000) + ",\n";
    }
    // The database's name is fixed, so each size needs a directory of its own.
    const fs::path here = dir() / std::to_string(counts[size]);
    fs::create_directory(here);
    whole_run::write_file(here / "phones.csv", csv);
    whole_run::Result loaded = kavro_db({"load", "PHONE.KDB", "phones.csv"}, here);
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    peaks[size] = peak_memory_of_dump(here);
    // A dump that failed gives -1, which would make the difference below meaningless.
    ASSERT_GT(peaks[size], 0);
  }
  // 180,000 more records: a table of 4 bytes a record would show as 700 KiB more.
  EXPECT_LT(peaks[1] - peaks[0], 512) << peaks[0] << " KiB, then " << peaks[1] << " KiB";
}

TEST_F(KavroDb, CheckReportsFaultsAndExitsOne) {
  data_test::make_database(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB"),
                           {data_test::phone_record("Ada"), data_test::phone_record("Bo")});
  EXPECT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 0);

  // A record whose key is missing from the index.
  const std::string index = data_test::file_bytes(dir() / "PHONE.KDX");
  // The replacement index is made in a directory of its own, because both databases carry the name
  // PHONE.KDB. It belongs to an empty list, so put beside the data file with Ada and Bo it has a
  // key for neither.
  fs::create_directory(dir() / "other");
  data_test::make_database(dir() / "other" / "PHONE.KDB", *find_database_schema("PHONE.KDB"), {});
  fs::copy_file(dir() / "other" / "PHONE.KDX", dir() / "PHONE.KDX",
                fs::copy_options::overwrite_existing);
  whole_run::Result result = kavro_db({"check", "PHONE.KDB"}, dir());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("has no key in the index"), std::string::npos) << result.out;
  // The word for a good verdict must not appear beside the faults.
  EXPECT_EQ(result.out.find("sound"), std::string::npos) << result.out;

  // The right index is put back first, so that the flag set next is the only fault in the second
  // half.
  whole_run::write_file(dir() / "PHONE.KDX", index);
  {
    std::fstream file(dir() / "PHONE.KDB", std::ios::binary | std::ios::in | std::ios::out);
    // The same byte that the refusal test sets before its dump of MONTHS.KDB. Here check has to
    // name the flag itself.
    file.seekp(6);
    file.put('\x01');
  }
  result = kavro_db({"check", "PHONE.KDB"}, dir());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("update flag set"), std::string::npos) << result.out;
}

}  // namespace

namespace {

struct DumpLayout {
  const char* data_file;
  int columns;              // CSV columns of a record
  const char* last_column;  // the name of the last one, which reaches the end of the record
  int last_size;            // bytes of the last slot
};

void PrintTo(const DumpLayout& c, std::ostream* out) { *out << c.data_file; }

class KavroDbDumpLayout : public KavroDb, public ::testing::WithParamInterface<DumpLayout> {};

// Every slot of a record gets its own column, and the last slot ends the record.
TEST_P(KavroDbDumpLayout, GivesEverySlotAColumn) {
  const DumpLayout& c = GetParam();
  const DatabaseSchema& schema = *find_database_schema(c.data_file);
  // Only the first bytes and the start of the last slot are filled. The zeros between them must
  // still produce their empty columns, or the count below comes out short.
  std::string record(schema.record_size, '\0');
  record.replace(0, 3, "001");
  // The last slot's start is found by counting back from the end of the record. If the tool's
  // layout stopped short of the end or ran past it, "end" would not be the last cell.
  record.replace(schema.record_size - c.last_size, 3, "end");
  data_test::make_database(dir() / c.data_file, schema, {record});
  whole_run::Result result = kavro_db({"dump", c.data_file}, dir());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string header_line = result.out.substr(0, result.out.find('\n'));
  // One column more than there are commas. For CALENDAR.KDB that is 17 + 1 = 18: two columns ahead
  // of the 16 slots.
  EXPECT_EQ(std::count(header_line.begin(), header_line.end(), ',') + 1, c.columns);
  EXPECT_EQ(header_line.substr(header_line.rfind(',') + 1), c.last_column);
  EXPECT_EQ(result.out.substr(result.out.size() - 5), ",end\n");
  EXPECT_EQ(result.out.substr(header_line.size() + 1, 4), "001,");
}

INSTANTIATE_TEST_SUITE_P(Databases, KavroDbDumpLayout,
                         ::testing::Values(DumpLayout{"CALENDAR.KDB", 18, "slot_16", 41},
                                           DumpLayout{"TICKLER.KDB", 10, "activity_8", 61},
                                           DumpLayout{"KAVHELP.KDB", 61, "line_30", 81}),
                         [](const auto& info) {
                           // The name of a test case may hold only letters, digits and
                           // underscores, so the part from the dot on is cut off: CALENDAR.KDB
                           // becomes CALENDAR.
                           std::string name = info.param.data_file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
