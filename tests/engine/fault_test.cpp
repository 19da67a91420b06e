// Faults injected at the file layer: the 1st, 2nd, 3rd ... write or sync of an insert or a
// remove fails (a short write, a full disk, a failing fsync), once or from then on. Whatever
// call fails, the files afterwards either check clean, holding the records from before or
// after the operation, or are refused with an update flag set; a reported success is always
// there.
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
  }
  // True when some file, as it stands, has its update flag set.
  bool flagged_in_files() const {
    for (int i = 0; i < 3; ++i) {
      Bytes bytes = read_file(path(files[i]));
      if (bytes.size() > flags_offsets[i] && (bytes[flags_offsets[i]] & 1) != 0) return true;
    }
    return false;
  }
  // True when every file holds exactly the template's bytes but for its update flag.
  bool intact_but_for_flags() const {
    for (int i = 0; i < 3; ++i) {
      Bytes now = read_file(path(files[i]));
      Bytes was = read_file((directory / "template" / files[i]).string());
      if (now.size() != was.size() || now.size() <= flags_offsets[i]) return false;
      now[flags_offsets[i]] &= static_cast<std::uint8_t>(~1u);
      if (now != was) return false;
    }
    return true;
  }
  Outcome outcome() {
    Outcome result;
    CheckReport report = check_database(data().c_str(), 3, fields);
    Database* database = Database::open(data().c_str(), "r", 3, fields);
    if (database == nullptr) {
      EXPECT_EQ(engine_error, -62);
      EXPECT_TRUE(report.update_flag_set) << faults_of(report);
      result.refused = true;
      return result;
    }
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
    result.faults = faults_of(report);
    EXPECT_EQ(Database::lock(database, 3), 0);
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
    return result;
  }

  // Runs the operation with the nth call of the fault's kind failing, for n = 1, 2 ... until
  // the operation runs through without meeting the fault. on_refused, when given, looks at the
  // files of each run that left them refused.
  template <typename Operation>
  void run_with_faults(const Contents& before, const Contents& after, Operation operation,
                       const std::function<void()>& on_refused = {}) {
    for (FileFault fault : {FileFault::short_write, FileFault::no_space, FileFault::sync_failure}) {
      for (bool persistent : {false, true}) {
        int refused = 0;
        bool completed = false;
        for (long n = 1; n < 500 && !completed; ++n) {
          SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) +
                       (persistent ? " from call " : " at call ") + std::to_string(n));
          copy_template();
          Database* database = Database::open(data().c_str(), "r+", 3, fields);
          ASSERT_NE(database, nullptr);
          ASSERT_EQ(Database::lock(database, 4), 0);
          inject_file_fault(fault, n, persistent);
          int result = operation(database);
          bool left_flagged = flagged_in_files();
          Database::close(database);
          completed = !file_fault_happened();
          clear_file_fault();
          if (!persistent && flagged_in_files()) {
            // The writes after a single failing one all go through, so a flag that stays set
            // must guard a real change.
            ASSERT_FALSE(intact_but_for_flags()) << "an intact database left flagged";
          }
          Outcome seen = outcome();
          if (HasFailure()) return;
          if (result == 0) {
            ASSERT_FALSE(seen.refused) << "a reported success must be in the files";
            ASSERT_EQ(seen.names, after);
          } else if (seen.refused) {
            ++refused;
            if (on_refused) on_refused();
          } else if (left_flagged) {
            // Closing may finish what the failed call had written.
            ASSERT_TRUE(seen.names == before || seen.names == after);
          } else {
            ASSERT_EQ(seen.names, before) << "a reported failure must not have done the work";
          }
        }
        EXPECT_TRUE(completed);
        EXPECT_GT(refused, 0);  // some faults did land in the middle of the update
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

// A replace is one flagged write of the record's block: whatever write fails, the files hold
// the old record or the new one, or only the data file is flagged, with every record still on
// its chain and its keys unchanged in the indexes, so that the files are sound once the flag
// is taken off (a repair keeps them all).
TEST_F(FaultTest, ReplaceOfARecord) {
  make_template(6);
  Contents before;
  for (int i = 0; i < 6; ++i) before[name_of(i)] = "";
  Contents after = before;
  after[name_of(3)] = "replaced";
  run_with_faults(
      before, after,
      [](Database* database) {
        if (Database::key_search(database, 0, record_of(name_of(3)).data()) != 1) return -1;
        return Database::replace(database, record_of(name_of(3), "replaced").data());
      },
      [&]() {
        Bytes bytes = read_file(data());
        ASSERT_GT(bytes.size(), flags_offsets[0]);
        bytes[flags_offsets[0]] &= static_cast<std::uint8_t>(~1u);
        write_file(data(), bytes);
        Outcome unflagged = outcome();
        ASSERT_FALSE(unflagged.refused) << "only the data file may be flagged";
        ASSERT_EQ(unflagged.names.size(), before.size());
        for (const auto& [name, note] : before) EXPECT_EQ(unflagged.names.count(name), 1u);
      });
}

// A fault at either end of a remove: the disk full at its first write, before anything reached
// the file, or its last write (the one clearing the update flag) cut short after the cleared
// flag is in. Either way the files are clean and the handle takes the next change; only the
// first reports a failure, as only there the record is still in.
TEST_F(FaultTest, FaultAtEitherEndOfARemoveLeavesACleanHandle) {
  make_template(4);
  auto remove_name = [](Database* database, int i) {
    if (Database::key_search(database, 0, record_of(name_of(i)).data()) != 1) return -1;
    return Database::remove(database);
  };
  copy_template();
  Database* database = Database::open(data().c_str(), "r+", 3, fields);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  ASSERT_EQ(Database::key_search(database, 0, record_of(name_of(0)).data()), 1);
  clear_file_fault();
  ASSERT_EQ(Database::remove(database), 0);
  long writes = file_call_counts().writes;
  Database::close(database);

  struct Case {
    const char* name;
    FileFault fault;
    long nth;
    int result;
    int error;
    Contents names;
  };
  const Case cases[] = {
      {"disk full at the first write", FileFault::no_space, 1, -1, 28,
       {{name_of(0), ""}, {name_of(2), ""}, {name_of(3), ""}}},
      {"last write cut short", FileFault::short_write, writes, 0, 0,
       {{name_of(2), ""}, {name_of(3), ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_template();
    database = Database::open(data().c_str(), "r+", 3, fields);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    ASSERT_EQ(Database::key_search(database, 0, record_of(name_of(0)).data()), 1);
    inject_file_fault(c.fault, c.nth);
    EXPECT_EQ(Database::remove(database), c.result);
    EXPECT_EQ(engine_error, c.error);
    EXPECT_TRUE(file_fault_happened());
    clear_file_fault();
    EXPECT_FALSE(flagged_in_files());
    EXPECT_EQ(remove_name(database, 1), 0) << engine_error_text(engine_error);
    EXPECT_EQ(Database::close(database), 0);
    Outcome seen = outcome();
    EXPECT_FALSE(seen.refused);
    EXPECT_EQ(seen.names, c.names);
  }
}

// A failure leaves the handle refusing further changes, so that no later success can clear a
// flag over a half-done update.
TEST_F(FaultTest, HandleAfterAFailedUpdateRefusesMoreChanges) {
  make_template(3);
  copy_template();
  Database* database = Database::open(data().c_str(), "r+", 3, fields);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  inject_file_fault(FileFault::no_space, 3);
  EXPECT_EQ(Database::insert(database, record_of(name_of(5)).data()), -1);
  EXPECT_TRUE(file_fault_happened());
  clear_file_fault();
  EXPECT_EQ(Database::insert(database, record_of(name_of(6)).data()), -1);
  EXPECT_EQ(engine_error, -62);
  Database::close(database);
  Outcome seen = outcome();
  EXPECT_TRUE(seen.refused);
}

}  // namespace
