// The field tables of the module's seven databases against their record layouts, and what the
// engine makes of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data_support.h"
#include "engine/check.h"
#include "engine/schemas/databases.h"

namespace {

namespace fs = std::filesystem;

// Checks that the engine's schema for each database matches a hand-written row of offsets and
// lengths, then that a real file built from that schema works. Both parameterized tests run once
// per row and look the schema up by the row's data file name. The second one writes two records to
// a scratch directory, then locks, searches and closes the database before reading the file back
// through other handles. A separate test pins down which names the lookup accepts.
struct ExpectedSchema {
  const char* data_file;
  const char* index_file;
  std::uint16_t record_size;
  std::vector<std::pair<int, int>> fields;  // offset, length; field 0 is the key
};

// The numbers are literals, so a layout change in the engine must be repeated here. In each row a
// field starts where the previous one ends: in MONTHS.KDB, 0 + 2 = 2 and 2 + 24 = 26, the record
// size.
const ExpectedSchema expected_schemas[] = {
    {"SALESPLN.KDB",
     "SALESPLN.KDX",
     1192,
     {{0, 74}, {74, 390}, {464, 156}, {620, 156}, {776, 208}, {984, 130}, {1114, 78}}},
    {"PHONE.KDB", "PHONE.KDX", 175, {{0, 26}, {26, 26}, {52, 71}, {123, 26}, {149, 26}}},
    {"CALENDAR.KDB", "CALENDAR.KDX", 670, {{0, 5}, {5, 9}, {14, 656}}},
    {"TICKLER.KDB", "TICKLER.KDX", 502, {{0, 5}, {5, 9}, {14, 488}}},
    {"MONTHS.KDB", "MONTHS.KDX", 26, {{0, 2}, {2, 24}}},
    {"KAVHELP.KDB", "KAVHELP.KDX", 2554, {{0, 4}, {4, 120}, {124, 2430}}},
    {"KAVPARAM.KDB",
     "KAVPARAM.KDX",
     17,
     {{0, 2}, {2, 2}, {4, 2}, {6, 4}, {10, 2}, {12, 2}, {14, 3}}},
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a parameter
// instead of its raw bytes.
void PrintTo(const ExpectedSchema& schema, std::ostream* out) { *out << schema.data_file; }

class SchemaTable : public ::testing::TestWithParam<ExpectedSchema> {};

TEST_P(SchemaTable, MatchesTheRecordLayout) {
  const ExpectedSchema& expected = GetParam();
  const DatabaseSchema* schema = find_database_schema(expected.data_file);
  ASSERT_NE(schema, nullptr);
  EXPECT_STREQ(schema->data_file, expected.data_file);
  EXPECT_EQ(schema->record_size, expected.record_size);
  // Must stop the test on a mismatch, because the loop indexes the expected fields by the schema's
  // count.
  ASSERT_EQ(schema->field_count, static_cast<int>(expected.fields.size()));
  for (int f = 0; f < schema->field_count; ++f) {
    const FieldDef& field = schema->fields[f];
    SCOPED_TRACE("field " + std::to_string(f));
    EXPECT_EQ(field.offset, expected.fields[f].first);
    EXPECT_EQ(field.length, expected.fields[f].second);
    EXPECT_EQ(field.type, 24);
    // Only field 0 is the key, so it alone carries flags and an index file name.
    EXPECT_EQ(field.flags, f == 0 ? 3 : 0);
    EXPECT_STREQ(field.index_name, f == 0 ? expected.index_file : "");
  }
  // Records are the sum of their fields, without gaps.
  const FieldDef& last = schema->fields[schema->field_count - 1];
  EXPECT_EQ(last.offset + last.length, schema->record_size);
  EXPECT_TRUE(field_table_valid(schema->record_size, schema->field_count, schema->fields));
}

// The engine makes a database of every table, keeps its key unique and finds a record by it.
TEST_P(SchemaTable, MakesAWorkingDatabase) {
  const ExpectedSchema& expected = GetParam();
  const DatabaseSchema& schema = *find_database_schema(expected.data_file);
  // The process id keeps test processes running side by side apart; rows run in one process share
  // the path, so it is emptied first.
  fs::path dir = fs::path(::testing::TempDir()) / ("kavro-schema-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path data = dir / schema.data_file;

  std::string first(schema.record_size, '\0');
  std::string second(schema.record_size, '\0');
  first[0] = '1';
  second[0] = '2';
  second[schema.record_size - 2] = 'z';  // the last field reaches the end of the record
  // Given in descending key order, so the read at the end also shows that records come back by
  // key.
  data_test::make_database(data, schema, {second, first});
  EXPECT_TRUE(fs::exists(dir / expected.index_file));

  Database* database = Database::open(data.c_str(), "r+", schema.field_count, schema.fields);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  // A second record with key '1' must be refused, leaving the two records as they were.
  EXPECT_EQ(Database::insert(database, first.data()), -1);
  EXPECT_EQ(engine_error, -67);
  // The search key fills the whole key field, zero-padded just as in the stored record.
  std::string key(schema.fields[0].length, '\0');
  key[0] = '2';
  EXPECT_EQ(Database::key_search(database, 0, key.data()), 1);
  std::string read(schema.record_size, '\0');
  ASSERT_EQ(Database::get_record(database, read.data()), 0);
  EXPECT_EQ(read, second);
  ASSERT_EQ(Database::close(database), 0);

  EXPECT_EQ(data_test::read_records(data, schema), (std::vector<std::string>{first, second}));
  CheckReport report = check_database(data.c_str(), schema.field_count, schema.fields);
  // The message is evaluated only on failure, when there is at least one fault for front() to
  // return.
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ProgramDatabases, SchemaTable, ::testing::ValuesIn(expected_schemas),
                         [](const auto& info) {
                           std::string name = info.param.data_file;
                           // Test names may not contain a dot, so PHONE.KDB becomes PHONE.
                           return name.substr(0, name.find('.'));
                         });

TEST(FindDatabaseSchema, TakesTheNameInEitherCaseAndNothingElse) {
  EXPECT_EQ(find_database_schema("phone.kdb"), find_database_schema("PHONE.KDB"));
  EXPECT_EQ(find_database_schema("Salespln.Kdb")->record_size, 1192);
  EXPECT_EQ(find_database_schema("PHONE.KDX"), nullptr);
  // One letter too many, one too few or a leading directory must each fail: the whole name has to
  // match.
  EXPECT_EQ(find_database_schema("PHONE.KDBX"), nullptr);
  EXPECT_EQ(find_database_schema("PHON.KDB"), nullptr);
  EXPECT_EQ(find_database_schema("dir/PHONE.KDB"), nullptr);
  EXPECT_EQ(find_database_schema(""), nullptr);
  EXPECT_EQ(find_database_schema(nullptr), nullptr);
}

}  // namespace
