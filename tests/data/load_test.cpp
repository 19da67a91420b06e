// Whole runs of kavro-db load: every database comes back from its dump, as CSV and as JSON,
// with the same dump and files that check sound; records are added or replace the old ones;
// a bad input is reported by line and writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/schemas/databases.h"
#include "planner/plan_records.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;
using data_test::listing;

// Runs the built kavro-db in a scratch directory and compares its output, its exit code and the
// files it leaves with what the engine itself makes from the same records. A test builds a
// database from records in memory, has the program dump or load it, then reads the records or raw
// bytes back. The round trip and the refused inputs draw their records from awkward_records; the
// refused inputs are rows of a table, run through a derived fixture that shares this directory.
// Paths given to the program are relative to dir(), which is why expected messages can name files
// without a directory.
class KavroDbLoad : public ::testing::Test {
 protected:
  fs::path dir() const { return temporary_.data(); }
  // Google Test builds a new fixture object for each test, so each one constructs its own scratch
  // directory and the tests can reuse file names such as CALENDAR.KDB and dump.txt.
  data_test::ScratchDirectory temporary_;
};

// Records whose fields hold any bytes, NULs among them (so texts of every length up to a whole
// slot), with unique keys: plan keys from customer and number (and a few without a number),
// day keys and topics as texts, the year of MONTHS as two raw bytes.
std::vector<std::string> awkward_records(const DatabaseSchema& schema, int count) {
  // The seed is the record size, so a schema gets the same bytes on each run and a failure can be
  // repeated.
  std::mt19937 random(schema.record_size);
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    std::string record(schema.record_size, '\0');
    for (std::size_t at = 0; at < record.size(); ++at) {
      // The values 256 to 299 become NUL as well, so 45 of the 300 outcomes are NUL, about 15 in
      // 100. With plain random bytes it would be 1 in 256, and a short text field would seldom end
      // before its slot does.
      int byte = static_cast<int>(random() % 300);
      record[at] = static_cast<char>(byte < 256 ? byte : 0);
    }
    // The key is the schema's first field. Its random bytes are replaced below, because they could
    // repeat or break the form a key must have.
    const FieldDef& key = schema.fields[0];
    std::string text;
    if (std::string(schema.data_file) == "SALESPLN.KDB") {
      // Customers repeat on purpose, and the number i keeps the keys apart: records 0, 9 and 18
      // share the customer that fills its whole length. The other customers hold a comma, quotes,
      // a line feed and a byte above 127, which a CSV or JSON text must quote, escape or convert.
      // Record 5, for example, gets Cust, "1" followed by the line feed and that byte.
      std::string customer = i % 9 == 0 ? std::string(kPlanCustomerLength, 'W')
                                        : "Cust, \"" + std::to_string(i % 4) + "\"\n\xE9";
      char plan[kPlanKeyLength];
      FormPlanKey(plan, customer.c_str(), i);
      // The length is given so that all the key's bytes are copied; as a C string the copy would
      // stop at the first NUL.
      text.assign(plan, kPlanKeyLength);
      // This replaces the formed key whole, so records 3, 13, 23 and so on have a key with no byte
      // 127 to end the customer. The text contains i, which keeps it unique.
      if (i % 10 == 3) text = std::string("No number ") + std::to_string(i);
    } else if (key.length == 2) {
      // The first byte, 1 + i, differs for each record as long as count is at most 255. The second
      // is 0 for each third record and otherwise 0xF0 to 0xF6. Record 1 gives 02 F1, which read
      // low byte first as a signed 16-bit number is -3838, so negative years are covered along
      // with small positive ones.
      text = {static_cast<char>(1 + i), static_cast<char>(i % 3 == 0 ? 0 : 0xF0 + i % 7)};
    } else {
      // Starting at 100 gives three digits to each key for the counts used here, so no number is
      // the beginning of another. Each fifth key also carries the byte 127, which has a meaning in
      // plan keys but is plain text in these.
      text = std::to_string(100 + i);
      if (i % 5 == 0) text += "\x7F";
    }
    // Padding to the full key length makes the replacement cover exactly the key field: no random
    // byte is left behind the text, and the record keeps its size.
    text.resize(key.length, '\0');
    record.replace(key.offset, key.length, text);
    records.push_back(record);
  }
  // Keys were made largely in rising order; shuffling makes the database take its records in mixed
  // order, so the index has to do the sorting.
  std::shuffle(records.begin(), records.end(), random);
  return records;
}

// In UTF-8 and in the files' own bytes (--raw) alike.
TEST_F(KavroDbLoad, EveryDatabaseComesBackFromItsDump) {
  // Each database passes through four forms: records to original, its dump to dump.txt, that into
  // loaded, and a second dump to compare with the first.
  for (const DatabaseSchema& schema : program_databases) {
    for (const auto& [format, raw] : std::vector<std::pair<std::string, bool>>{
             {"csv", false}, {"json", false}, {"csv", true}, {"json", true}}) {
      SCOPED_TRACE(std::string(schema.data_file) + " " + format + (raw ? " raw" : ""));
      const std::vector<std::string> text_form = raw ? std::vector<std::string>{"--raw"}
                                                     : std::vector<std::string>{};
      // The dump and the load must agree on the form of the text, so both get their arguments
      // through here. The list is taken by value, and the caller's own is not changed.
      auto with_form = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), text_form.begin(), text_form.end());
        return arguments;
      };
      const std::string name = schema.data_file;
      const fs::path original = dir() / "original";
      const fs::path loaded = dir() / "loaded";
      const fs::path inserted = dir() / "inserted";
      // The four forms of a database use the same folders and file name. Without a fresh start the
      // load would find the 60 keys of the pass before already taken.
      for (const fs::path& folder : {original, loaded, inserted}) {
        fs::remove_all(folder);
        fs::create_directory(folder);
      }
      data_test::make_database(original / name, schema, awkward_records(schema, 60));
      whole_run::Result dumped =
          kavro_db(with_form({"dump", "original/" + name, "--format", format}), dir());
      ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
      whole_run::write_file(dir() / "dump.txt", dumped.out);

      // No database exists in loaded yet, so the load has to create the data file and the index
      // itself.
      whole_run::Result load =
          kavro_db(with_form({"load", "loaded/" + name, "--format", format, "dump.txt"}), dir());
      ASSERT_EQ(load.exit_code, 0) << load.err;
      EXPECT_EQ(load.out, "loaded 60 records into loaded/" + name + " (60 in the database)\n");
      whole_run::Result again =
          kavro_db(with_form({"dump", "loaded/" + name, "--format", format}), dir());
      // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
      // dumps, which in raw form hold arbitrary bytes.
      EXPECT_TRUE(again.out == dumped.out) << "the dump of the loaded database differs";
      EXPECT_EQ(kavro_db({"check", "loaded/" + name}, dir()).exit_code, 0);

      // The files are the engine's own for those records inserted in key order.
      data_test::make_database(inserted / name, schema,
                               data_test::read_records(loaded / name, schema));
      // The index has the data file's name with the extension changed, as CALENDAR.KDB and
      // CALENDAR.KDX. Comparing both byte for byte also covers what a dump doesn't show.
      for (const fs::path& file : {fs::path(name), fs::path(name).replace_extension(".KDX")}) {
        EXPECT_TRUE(data_test::file_bytes(loaded / file) == data_test::file_bytes(inserted / file))
            << file;
      }
    }
  }
}

TEST_F(KavroDbLoad, AddsToADatabaseOrReplacesIt) {
  const DatabaseSchema& calendar = *find_database_schema("CALENDAR.KDB");
  std::string day(calendar.record_size, '\0');
  // The key takes bytes 0 to 3 and the rest stays NUL, so this day has an empty date and empty
  // slots.
  day.replace(0, 4, "0100");
  data_test::make_database(dir() / "CALENDAR.KDB", calendar, {day});
  const std::string dump = kavro_db({"dump", "CALENDAR.KDB"}, dir()).out;
  // The header row with its line feed, taken from a real dump so that the input names the columns
  // as the program does. Had the dump no line feed, npos + 1 would wrap to 0 and the header would
  // be empty.
  const std::string columns = dump.substr(0, dump.find('\n') + 1);
  // The input comes on the standard input when no file is named.
  const std::string input = columns + "0200,01-02-94,Meeting" + std::string(15, ',') + "\n";
  // The row has 18 fields: the key, the date, the first slot's text and 15 empty slots after it.
  // The run is spelled out here because the input goes in as the last argument.
  whole_run::Result added = whole_run::run(whole_run::built_program("kavro-db"),
                                           {"kavro-db", "load", "CALENDAR.KDB"}, dir(), {}, input);
  ASSERT_EQ(added.exit_code, 0) << added.err;
  EXPECT_EQ(added.out, "loaded 1 record into CALENDAR.KDB (2 in the database)\n");
  std::vector<std::string> days = data_test::read_records(dir() / "CALENDAR.KDB", calendar);
  // Asserted before the records are indexed, as days[1] would otherwise read past the end of a
  // shorter list.
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0], day);
  EXPECT_EQ(data_test::text_of(days[1], calendar.fields[1]), "01-02-94");
  // The first slot starts at byte 14. The explicit length 8 takes in the NUL behind the seven
  // letters, so the test also sees that the text is ended.
  EXPECT_EQ(days[1].substr(14, 8), std::string("Meeting\0", 8));

  // In JSON the slots are one list of 16 texts, where CSV has a column for each. Only the last is
  // filled; it starts at 14 + 15 * 41 = 629 in the record, and its 41 bytes end at the record
  // size, 670.
  whole_run::write_file(dir() / "one.json", "[\n  {\"day_key\": \"0300\", \"date\": \"\", \"slot\": "
                                            "[\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
                                            "\"\", \"\", \"\", \"\", \"\", \"\", \"\\u00e9\"]}\n]\n");
  whole_run::Result replaced =
      kavro_db({"load", "CALENDAR.KDB", "--replace", "--format", "json", "one.json"}, dir());
  ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
  days = data_test::read_records(dir() / "CALENDAR.KDB", calendar);
  // Both earlier days, 0100 and 0200, are gone: with --replace the input becomes the whole
  // database.
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].substr(0, 4), "0300");
  // A JSON text is Unicode: U+00E9 is stored as the code page's e acute.
  EXPECT_EQ(days[0].substr(14 + 15 * 41, 2), std::string("\x82\0", 2));
  // Only the database's files: nothing left by the load, and no change log of the files it
  // replaced.
  EXPECT_EQ(listing(dir()),
            (std::vector<std::string>{"CALENDAR.KDB", "CALENDAR.KDX", "one.json"}));
}

// A process id that runs no process: a child that has ended and been waited for.
pid_t ended_process() {
  pid_t child = fork();
  // _exit leaves without running the parent's exit handlers or flushing its copied output buffers,
  // which would print test output twice.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child keeps its process id and would still look like a
  // process that exists.
  waitpid(child, nullptr, 0);
  return child;
}

// The temporary files of a load killed before it renamed them into place are removed by the
// next load; those of a load still at work (this process stands in for it) are left alone.
TEST_F(KavroDbLoad, RemovesTheTemporaryFilesOfAKilledLoad) {
  const DatabaseSchema& calendar = *find_database_schema("CALENDAR.KDB");
  std::string day(calendar.record_size, '\0');
  day.replace(0, 4, "0100");
  data_test::make_database(dir() / "CALENDAR.KDB", calendar, {day});
  const std::string dump = kavro_db({"dump", "CALENDAR.KDB"}, dir()).out;
  whole_run::write_file(dir() / "dump.csv", dump);
  const std::string killed = std::to_string(ended_process());
  const std::string running = std::to_string(getpid());
  // Makes four files, a data file and an index for each id. Their contents are alike, so only the
  // process id at the end of the name can decide which of them go.
  for (const std::string& pid : {killed, running}) {
    for (const char* file : {"CALENDAR.KDB", "CALENDAR.KDX"}) {
      whole_run::write_file(dir() / (std::string(file) + ".tmp" + pid), "half a load");
    }
  }
  whole_run::Result loaded = kavro_db({"load", "CALENDAR.KDB", "--replace", "dump.csv"}, dir());
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(listing(dir()),
            (std::vector<std::string>{"CALENDAR.KDB", "CALENDAR.KDB.tmp" + running,
                                      "CALENDAR.KDX", "CALENDAR.KDX.tmp" + running, "dump.csv"}));
  // The input was this database's own dump, so replacing with it must give back the one day
  // unchanged.
  EXPECT_EQ(data_test::read_records(dir() / "CALENDAR.KDB", calendar),
            std::vector<std::string>{day});
}

// One refused input. The input is written to in.txt, hence the start of the expected lines, and
// the name becomes part of the test's name, so it must be unique and made of letters and digits.
struct LoadError {
  const char* name;
  const char* database;
  const char* format;
  std::string input;
  std::vector<std::string> problems;  // lines expected on the error stream
  bool raw = false;                   // the input in the files' own bytes (--raw)
};

// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadError. It prints the case's name in place of the input's raw bytes.
void PrintTo(const LoadError& c, std::ostream* out) { *out << c.name; }

// KavroDbLoad already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KavroDbLoadError : public KavroDbLoad, public ::testing::WithParamInterface<LoadError> {};

// A bad input is reported line by line and changes nothing: not the database, not the
// directory.
TEST_P(KavroDbLoadError, ReportsTheLineAndWritesNothing) {
  const LoadError& c = GetParam();
  const DatabaseSchema& schema = *find_database_schema(c.database);
  std::vector<std::string> records = awkward_records(schema, 3);
  // The phone database holds exactly Ada, because the case of the taken key expects that name to
  // be there already.
  if (std::string(c.database) == "PHONE.KDB") records = {data_test::phone_record("Ada")};
  data_test::make_database(dir() / c.database, schema, records);
  whole_run::write_file(dir() / "in.txt", c.input);
  std::vector<std::string> arguments = {"load", c.database, "in.txt", "--format", c.format};
  if (c.raw) arguments.push_back("--raw");
  data_test::expect_refused(arguments, dir(), c.database, c.problems);
}

const std::string phone_header = "name,title,company,phone,fax\n";
const std::string month_header =
    "year_index,first_weekday_1,first_weekday_2,first_weekday_3,first_weekday_4,first_weekday_5,"
    "first_weekday_6,first_weekday_7,first_weekday_8,first_weekday_9,first_weekday_10,"
    "first_weekday_11,first_weekday_12\n";
// A plan key is split over two columns, customer and plan_number. The groups after it add 15 + 6 +
// 6 + 8 + 5 + 3 = 43 numbered columns; their order matters, since a wrong first row is itself an
// error and would hide the one being tested.
const std::string plan_header =
    "customer,plan_number" + [] {
      std::string columns;
      for (auto [name, count] : std::vector<std::pair<std::string, int>>{
               {"prospect", 15}, {"qualify_answer", 6}, {"qualify_name", 6}, {"verify", 8},
               {"commit", 5}, {"closing", 3}}) {
        for (int i = 1; i <= count; ++i) columns += "," + name + "_" + std::to_string(i);
      }
      return columns + "\n";
    }();
// One comma for each of the 43 columns after the key, so that a row made of customer, number and
// this text has the full 45 fields.
const std::string empty_plan(43, ',');

INSTANTIATE_TEST_SUITE_P(
    Cases, KavroDbLoadError,
    ::testing::Values(
        LoadError{"WrongHeader", "PHONE.KDB", "csv", "name,title\nBo,,,,\n",
                  {"in.txt:1: the first row must be name,title,company,phone,fax"}},
        LoadError{"TextTooLongAndFieldCount", "PHONE.KDB", "csv",
                  phone_header + "Bo,," + std::string(72, 'c') + ",,\nCy,,,\n",
                  {"in.txt:2: company is 72 characters long; at most 71 fit",
                   "in.txt:3: has 4 fields; a row has 5",
                   "kavro-db load: 2 problems; nothing was written"}},
        LoadError{"KeyTakenInTheInputAndTheDatabase", "PHONE.KDB", "csv",
                  phone_header + "Bo,,,,\nAda,,,,\nBo,x,,,\n",
                  {"in.txt:3: name \"Ada\" is already in PHONE.KDB",
                   "in.txt:4: name \"Bo\" is already on line 2"}},
        LoadError{"NumbersOutOfRange", "MONTHS.KDB", "csv",
                  month_header + "40,0,1,2,3,4,5,6,0,1,2,3,32768\n-1x,0,0,0,0,0,0,0,0,0,0,0,0\n",
                  {"in.txt:2: first_weekday_12 is not a number from -32768 to 32767: \"32768\"",
                   "in.txt:3: year_index is not a number from -32768 to 32767: \"-1x\""}},
        LoadError{"PlanKeys", "SALESPLN.KDB", "csv",
                  plan_header + "Acme,12x" + empty_plan + "\n" + std::string(70, 'A') + ",1" +
                      empty_plan + "\nA\x7F" "B,1" + empty_plan + "\n",
                  {"in.txt:2: plan_number is not a number: \"12x\"",
                   "in.txt:3: customer and plan_number take 76 bytes; a plan key has 74",
                   "in.txt:4: customer holds the byte 127, which ends the customer in a plan key"}},
        LoadError{"QuoteLeftOpen", "PHONE.KDB", "csv", phone_header + "Bo,,,,\n\"Cy,,,,\n",
                  {"in.txt:3: a quoted field is not closed"}},
        LoadError{"JsonFields", "PHONE.KDB", "json",
                  "[\n{\"name\": \"Bo\", \"title\": 5, \"company\": \"\", \"phone\": \"\"},\n"
                  "{\"name\": \"Cy\", \"title\": \"\", \"company\": \"\", \"phone\": \"\", "
                  "\"fax\": \"\\u0100\", \"extra\": \"\"}\n]\n",
                  {"in.txt:2: title must hold a text", "in.txt:2: fax is missing",
                   "in.txt:3:61: \"\u0100\" (U+0100) is not in code page 437, the character set "
                   "of the database files",
                   "in.txt:3: \"extra\" is no field of PHONE.KDB"}},
        LoadError{"RawJsonFields", "PHONE.KDB", "json",
                  "[{\"name\": \"Cy\", \"title\": \"\", \"company\": \"\", \"phone\": \"\", "
                  "\"fax\": \"\\u0100\"}]\n",
                  {"in.txt:1: fax holds a character that is no byte (past \\u00ff, or not UTF-8)"},
                  true},
        // Each character the code page lacks is named at its line and column, whether it is
        // written as itself or as a \u escape; half a surrogate pair is no character.
        LoadError{"JsonCharactersOutsideTheCodePage", "PHONE.KDB", "json",
                  "[{\"name\": \"Caf\u00e9 \u20ac\", \"title\": \"\\ud83d\\ude00 \\ud800x\", "
                  "\"company\": \"\\u00e9\\u00A4\", \"phone\": \"\", \"fax\": \"\"}]\n",
                  {"in.txt:1:17: \"\u20ac\" (U+20AC) is not in code page 437, the character set of "
                   "the database files",
                   "in.txt:1:30: \"\U0001F600\" (U+1F600) is not in code page 437, the character "
                   "set of the database files",
                   "in.txt:1:43: a \\u escape gives half a character (a lone surrogate)",
                   "in.txt:1:70: \"\u00a4\" (U+00A4) is not in code page 437, the character set "
                   "of the database files",
                   "kavro-db load: 4 problems; nothing was written"}},
        LoadError{"CsvCharacterOutsideTheCodePage", "PHONE.KDB", "csv",
                  phone_header + "Bo,\"Caf\u00e9\n\u20ac\",,,\nCy,,x\xE9,,\n",
                  {"in.txt:3:1: \"\u20ac\" (U+20AC) is not in code page 437, the character set "
                   "of the database files",
                   "in.txt:4:6: the text is not UTF-8 here (--raw reads a file in the database "
                   "files' own bytes)"}},
        LoadError{"JsonLists", "MONTHS.KDB", "json",
                  "[{\"year_index\": 40, \"first_weekday\": [1, 2]},\n"
                  " {\"year_index\": 41, \"first_weekday\": 3}]\n",
                  {"in.txt:1: first_weekday has 2 values; it has 12",
                   "in.txt:2: first_weekday must be a list of 12"}},
        LoadError{"JsonSyntax", "PHONE.KDB", "json",
                  "[\n{\"name\": \"Bo\", \"title\": \"\", \"company\": \"\", \"phone\": \"\", "
                  "\"fax\": \"\"}\n{\"name\": \"Cy\"}\n]\n",
                  {"in.txt:3: expected , or ] after an object"}},
        LoadError{"JsonEndsEarly", "PHONE.KDB", "json", "[{\"name\": \"Bo",
                  {"in.txt:1: a text is not closed"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
