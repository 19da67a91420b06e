// Faults injected at the file layer: the 1st, 2nd, 3rd ... write or sync of an insert, a
// remove or a replace fails (a short write, a full disk, a failing fsync), once or from then
// on. Whatever call fails, the files afterwards check clean and are never flagged: they hold
// the records from before the operation when it reported a failure, from after it when it
// reported success.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/database.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[3] = {
    field(0, 16, field_type_text, field_key | field_unique, "NAMES.KDX"),
    field(16, 8, field_type_text, field_key, "TOWNS.KDX"),
    field(24, 8, field_type_raw, 0, ""),
};
const char* const files[3] = {"NAMES.KDB", "NAMES.KDX", "TOWNS.KDX"};
// Where each file's header keeps its update flag: the data file's, then the indexes'.
const std::size_t flags_offsets[3] = {6, 8, 8};

Bytes record_of(const std::string& name, const std::string& note = "") {
  Image image;
  image.text(name, 16).text("town" + name.substr(name.size() - 1), 8).text(note, 8);
  return image.bytes;
}

std::string name_of(int i) { return "name" + std::to_string(10 + i); }

// The records of the database: each name with its note.
using Contents = std::map<std::string, std::string>;

struct Outcome {
  bool refused = false;
  Contents names;
  std::string faults;
};

class FaultTest : public EngineTest {
 protected:
  std::string data() const { return path("NAMES.KDB"); }

  // The database of names 0..count-1, kept aside as a template.
  void make_template(int count) {
    std::filesystem::create_directory(directory / "template");
    std::string template_data = (directory / "template" / "NAMES.KDB").string();
    ASSERT_EQ(Database::create(template_data.c_str(), 32, 3, fields), 0);
    Database* database = Database::open(template_data.c_str(), "r+", 3, fields);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(Database::insert(database, record_of(name_of(i)).data()), 0);
    ASSERT_EQ(Database::close(database), 0);
  }
  void copy_template() {
    for (const char* file : files) {
      std::filesystem::copy_file(directory / "template" / file, directory / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(directory / "NAMES.KDL");
  }
  // True when some file, as it stands, has its update flag set.
  bool flagged_in_files() const {
    for (int i = 0; i < 3; ++i) {
      Bytes bytes = read_file(path(files[i]));
      if (bytes.size() > flags_offsets[i] && (bytes[flags_offsets[i]] & 1) != 0) return true;
    }
    return false;
  }
  Outcome outcome() {
    Outcome result;
    // Opened for reading, as the next user would: a change the log holds is replayed first.
    Database* database = Database::open(data().c_str(), "r", 3, fields);
    if (database == nullptr) {
      result.refused = true;
      return result;
    }
    EXPECT_EQ(Database::lock(database, 3), 0) << engine_error_text(engine_error);
    if (Database::key_first(database, 0) == 0) {
      while (database->records->cursor != 0) {
        char name[16];
        char note[8];
        EXPECT_EQ(Database::get_field(database, 0, name), 0);
        EXPECT_EQ(Database::get_field(database, 2, note), 0);
        result.names[std::string(name, strnlen(name, 16))] = std::string(note, strnlen(note, 8));
        EXPECT_EQ(Database::key_next(database, 0), 0);
      }
    }
    EXPECT_EQ(Database::close(database), 0);
    CheckReport report = check_database(data().c_str(), 3, fields);
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
    EXPECT_FALSE(report.update_flag_set);
    result.faults = faults_of(report);
    return result;
  }

  // Runs the operation with the nth call of the fault's kind failing, for n = 1, 2 ... until
  // the operation runs through without meeting the fault. Whatever fails, nothing is ever
  // flagged or refused: a reported failure left the records as they were, a reported success
  // is there, and the handle takes the next change.
  template <typename Operation>
  void run_with_faults(const Contents& before, const Contents& after, Operation operation) {
    for (FileFault fault : {FileFault::short_write, FileFault::no_space, FileFault::sync_failure}) {
      for (bool persistent : {false, true}) {
        bool completed = false;
        int failures = 0;
        for (long n = 1; n < 500 && !completed; ++n) {
          SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) +
                       (persistent ? " from call " : " at call ") + std::to_string(n));
          copy_template();
          Database* database = Database::open(data().c_str(), "r+", 3, fields);
          ASSERT_NE(database, nullptr);
          ASSERT_EQ(Database::lock(database, 4), 0);
          inject_file_fault(fault, n, persistent);
          int result = operation(database);
          completed = !file_fault_happened();
          clear_file_fault();
          EXPECT_FALSE(flagged_in_files());
          Contents expected = result == 0 ? after : before;
          if (result != 0) {
            ++failures;
            // The handle is clean: the next change goes in.
            ASSERT_EQ(Database::insert(database, record_of("zz" + name_of(0)).data()), 0)
                << engine_error_text(engine_error);
            expected["zz" + name_of(0)] = "";
          }
          Database::close(database);
          Outcome seen = outcome();
          if (HasFailure()) return;
          ASSERT_FALSE(seen.refused);
          ASSERT_EQ(seen.names, expected)
              << (result == 0 ? "a reported success must be in the files"
                              : "a reported failure must not have done the work");
        }
        EXPECT_TRUE(completed);
        EXPECT_GT(failures, 0);  // some faults did make the change fail
      }
    }
  }
};

TEST_F(FaultTest, InsertThatSplitsBothIndexes) {
  make_template(10);
  Contents before;
  for (int i = 0; i < 10; ++i) before[name_of(i)] = "";
  Contents after = before;
  after[name_of(10)] = "";
  run_with_faults(before, after, [](Database* database) {
    return Database::insert(database, record_of(name_of(10)).data());
  });
}

TEST_F(FaultTest, RemoveThatRedistributesLeaves) {
  make_template(11);
  Contents before;
  for (int i = 0; i < 11; ++i) before[name_of(i)] = "";
  Contents after = before;
  after.erase(name_of(0));
  run_with_faults(before, after, [](Database* database) {
    if (Database::key_search(database, 0, record_of(name_of(0)).data()) != 1) return -1;
    return Database::remove(database);
  });
}

TEST_F(FaultTest, ReplaceOfARecord) {
  make_template(6);
  Contents before;
  for (int i = 0; i < 6; ++i) before[name_of(i)] = "";
  Contents after = before;
  after[name_of(3)] = "replaced";
  run_with_faults(before, after, [](Database* database) {
    if (Database::key_search(database, 0, record_of(name_of(3)).data()) != 1) return -1;
    return Database::replace(database, record_of(name_of(3), "replaced").data());
  });
}

// The log's writes come first in a change (a new log's header, the stretch of zeros it grows
// by, the record), all on one handle; the writes in place follow on the others. Counted by
// watching which handle each write of a change goes to.
namespace {
int log_handle = -1;
long log_writes = 0;
bool in_place_seen = false;
void count_log_writes(char kind, long number, int handle) {
  if (kind != 'w' || in_place_seen) return;
  if (log_handle < 0) log_handle = handle;
  if (handle == log_handle) log_writes = number;
  else in_place_seen = true;
}
}  // namespace

// A full disk refuses a change before anything is written: the first writes of a remove (the
// new log's header, then the record) find no room, or the room the data file grows into
// cannot be reserved. A stretch the log cannot grow by is given up for the room the record
// needs alone. A fault after the log holds the change (every write in place failing) still
// makes it.
TEST_F(FaultTest, AFullDiskRefusesTheChangeBeforeAnythingIsWritten) {
  make_template(4);
  copy_template();
  Database* database = Database::open(data().c_str(), "r+", 3, fields);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  ASSERT_EQ(Database::key_search(database, 0, record_of(name_of(0)).data()), 1);
  clear_file_fault();
  set_file_observer(count_log_writes);
  ASSERT_EQ(Database::remove(database), 0);
  set_file_observer(nullptr);
  const long writes = file_call_counts().writes;
  ASSERT_GT(log_writes, 2) << "a new log's header, its first stretch and the record";
  ASSERT_LT(log_writes, writes);
  Database::close(database);

  struct Case {
    const char* name;
    bool insert;  // an insert, which grows the files, or the remove of name 0
    FileFault fault;
    long nth;
    bool persistent;
    int result;
    int error;
    Contents names;
  };
  const Contents all = {{name_of(0), ""}, {name_of(1), ""}, {name_of(2), ""}, {name_of(3), ""}};
  Contents removed = all;
  removed.erase(name_of(0));
  Contents inserted = all;
  inserted[name_of(9)] = "";
  const Case cases[] = {
      {"disk full at the log record", false, FileFault::no_space, 1, false, -1, 28, all},
      {"disk full from the log record on", false, FileFault::no_space, 1, true, -1, 28, all},
      {"no room for the files to grow", true, FileFault::no_space, 1, true, -1, 28, all},
      {"last write in place cut short", false, FileFault::short_write, writes, false, 0, 0,
       removed},
      {"every write in place failing", false, FileFault::no_space, log_writes + 1, true, 0, 0,
       removed},
      {"no room for the log's stretch", false, FileFault::no_space, 2, false, 0, 0, removed},
      {"no room for the log to grow at all", false, FileFault::no_space, 2, true, -1, 28, all},
      {"log sync failing", false, FileFault::sync_failure, 1, false, -1, 5, all},
      {"grown files, log sync failing", true, FileFault::sync_failure, 1, false, -1, 5, all},
      {"grown files, write in place failing", true, FileFault::short_write, log_writes + 1, true,
       0, 0, inserted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_template();
    database = Database::open(data().c_str(), "r+", 3, fields);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    ASSERT_EQ(Database::key_search(database, 0, record_of(name_of(0)).data()), 1);
    inject_file_fault(c.fault, c.nth, c.persistent);
    EXPECT_EQ(c.insert ? Database::insert(database, record_of(name_of(9)).data())
                       : Database::remove(database),
              c.result);
    EXPECT_EQ(engine_error, c.error);
    EXPECT_TRUE(file_fault_happened());
    clear_file_fault();
    EXPECT_FALSE(flagged_in_files());
    EXPECT_EQ(Database::close(database), 0);
    Outcome seen = outcome();
    EXPECT_FALSE(seen.refused);
    EXPECT_EQ(seen.names, c.names);
  }
}

}  // namespace
