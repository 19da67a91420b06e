// Helpers of the data tests: phone records, whole databases made and read back through the
// engine, the bytes of a file, and the file faults that the fault tests inject in turn.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/schemas/databases.h"

namespace data_test {

namespace fs = std::filesystem;

// A record of the phone list from its five texts.
inline std::string phone_record(const std::string& name, const std::string& title = "",
                                const std::string& company = "", const std::string& phone = "",
                                const std::string& fax = "") {
  std::string record(phone_record_size, '\0');
  const std::string texts[] = {name, title, company, phone, fax};
  for (int f = 0; f < phone_field_count; ++f) {
    record.replace(phone_fields[f].offset, texts[f].size(), texts[f]);
  }
  return record;
}

// Makes a database holding the records, inserted in the given order.
inline void make_database(const fs::path& data_path, const DatabaseSchema& schema,
                          const std::vector<std::string>& records) {
  ASSERT_EQ(
      Database::create(data_path.c_str(), schema.record_size, schema.field_count, schema.fields), 0)
      << engine_error_text(engine_error);
  Database* database = Database::open(data_path.c_str(), "r+", schema.field_count, schema.fields);
  ASSERT_NE(database, nullptr) << engine_error_text(engine_error);
  ASSERT_EQ(Database::lock(database, 4), 0);
  for (const std::string& record : records) {
    ASSERT_EQ(Database::insert(database, record.data()), 0) << engine_error_text(engine_error);
  }
  ASSERT_EQ(Database::close(database), 0);
}

// Every record in key order; fails the test when the database cannot be read.
inline std::vector<std::string> read_records(const fs::path& data_path,
                                             const DatabaseSchema& schema) {
  std::vector<std::string> records;
  Database* database = Database::open(data_path.c_str(), "r", schema.field_count, schema.fields);
  EXPECT_NE(database, nullptr) << data_path << ": " << engine_error_text(engine_error);
  if (database == nullptr) return records;
  EXPECT_EQ(Database::lock(database, 3), 0);
  // The file's own record size: a database may hold records longer than its fields need.
  std::string record(RecordFile::record_size(database->records), '\0');
  if (Database::key_first(database, 0) == 0) {
    while (Database::get_record(database, record.data()) == 0) {
      records.push_back(record);
      Database::key_next(database, 0);
    }
  }
  Database::close(database);
  return records;
}

inline std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a record field up to its first NUL.
inline std::string text_of(const std::string& record, const FieldDef& field) {
  return std::string(record.c_str() + field.offset,
                     strnlen(record.c_str() + field.offset, field.length));
}

// One way for a file call to fail: the fault tests fail an update at its 1st, 2nd, 3rd ... call
// of the kind until it goes through.
struct FaultCase {
  const char* name;
  FileFault fault;
  bool persistent;
};

inline void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

inline const FaultCase fault_cases[] = {
    {"NoSpace", FileFault::no_space, false},
    {"DiskStaysFull", FileFault::no_space, true},
    {"ShortWrite", FileFault::short_write, false},
    {"FailingSync", FileFault::sync_failure, false},
};

inline std::string fault_case_name(const ::testing::TestParamInfo<FaultCase>& info) {
  return info.param.name;
}

}  // namespace data_test
