// One database file used by several programs at once: a handle whose file another program
// replaced by a rename works in the new file once it locks; an update flag seen while another
// program changes the file is that program's, not damage; a held file keeps its lock however
// many of the program's own handles of it are closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/engine_test_support.h"
#include "engine/file_io.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;

const DatabaseSchema& phones() { return *find_database_schema("PHONE.KDB"); }

std::vector<std::string> names_in(const fs::path& data_path) {
  std::vector<std::string> names;
  for (const std::string& record : data_test::read_records(data_path, phones())) {
    names.push_back(data_test::text_of(record, phone_fields[0]));
  }
  return names;
}

class SharedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = scratch_.data() / "PHONE.KDB";
    index_ = scratch_.data() / "PHONE.KDX";
    data_test::make_database(data_, phones(), {data_test::phone_record("Ada")});
  }
  void TearDown() override { file_release_holds(); }

  Database* open(const char* mode) {
    return Database::open(data_.c_str(), mode, phones().field_count, phones().fields);
  }

  // What a data tool does: a new pair of files with the records, renamed over the old ones,
  // the index first.
  void replace_files(const std::vector<std::string>& names) {
    const fs::path new_data = scratch_.data() / "NEW.KDB";
    std::vector<FieldDef> fields(phones().fields, phones().fields + phones().field_count);
    std::strcpy(fields[0].index_name, "NEW.KDX");
    ASSERT_EQ(Database::create(new_data.c_str(), phone_record_size, phone_field_count,
                               fields.data()),
              0);
    Database* database = Database::open(new_data.c_str(), "r+", phone_field_count, fields.data());
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    for (const std::string& name : names) {
      ASSERT_EQ(Database::insert(database, data_test::phone_record(name).data()), 0);
    }
    ASSERT_EQ(Database::close(database), 0);
    fs::rename(scratch_.data() / "NEW.KDX", index_);
    fs::rename(new_data, data_);
  }

  data_test::ScratchDirectory scratch_;
  fs::path data_;
  fs::path index_;
};

TEST_F(SharedFilesTest, AHandleOpenedBeforeTheFilesWereReplacedWorksInTheNewOnes) {
  for (const char* mode : {"r", "r+"}) {
    SCOPED_TRACE(mode);
    fs::remove(data_);
    fs::remove(index_);
    data_test::make_database(data_, phones(), {data_test::phone_record("Ada")});
    Database* database = open(mode);
    ASSERT_NE(database, nullptr);
    replace_files({"Ada", "Bob"});
    ASSERT_EQ(lock_with_retry(database, mode[1] == '+' ? 4 : 3), 0)
        << engine_error_text(engine_error);
    // The record only the new files hold is found through the old handle.
    EXPECT_EQ(Database::key_search(database, 0, data_test::phone_record("Bob").data()), 1);
    if (mode[1] == '+') {
      ASSERT_EQ(Database::insert(database, data_test::phone_record("Cy").data()), 0);
    }
    ASSERT_EQ(Database::close(database), 0);
    // The insert went into the files that bear the names, not into the replaced ones.
    EXPECT_EQ(names_in(data_), mode[1] == '+' ? (std::vector<std::string>{"Ada", "Bob", "Cy"})
                                              : (std::vector<std::string>{"Ada", "Bob"}));
    const std::string report = data_test::kavro_db({"check", "PHONE.KDB"}, scratch_.data()).out;
    EXPECT_NE(report.find("sound"), std::string::npos) << report;
  }
}

TEST_F(SharedFilesTest, AnUpdateFlagOfAChangeInProgressElsewhereIsNotDamage) {
  // Another program has the file write-locked and its update flag (header offset 6) set, as
  // in the middle of a save.
  LockHolder changing([this] {
    Database* database = open("r+");
    if (database == nullptr || Database::lock(database, 4) != 0) return false;
    // Through the locked handle: closing another handle of the file would let the lock go.
    return pwrite(database->records->file->handle, "\x01", 1, 6) == 1;
  });
  ASSERT_TRUE(changing.took());
  Database* database = open("r");
  ASSERT_NE(database, nullptr) << "refused as " << engine_error_text(engine_error);
  lock_pause_ticks = 0;
  EXPECT_EQ(lock_with_retry(database, 3), -1);
  lock_pause_ticks = 1;
  EXPECT_EQ(engine_error, 11);
  Database::close(database);
  {
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(6);
    file.put('\x00');
  }
  changing.release();
  database = open("r");
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(lock_with_retry(database, 3), 0);
  Database::close(database);

  // Left set with nobody changing the file: damage, refused at the open.
  {
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(6);
    file.put('\x01');
  }
  EXPECT_EQ(open("r"), nullptr);
  EXPECT_EQ(engine_error, -62);
}

TEST_F(SharedFilesTest, AHeldFileStaysHeldWhileTheProgramOpensAndClosesItsOwnHandles) {
  ASSERT_EQ(hold_database(data_.c_str(), phones(), 2, nullptr), 0);
  // The program's own handles are granted their locks under the hold, and closing them lets
  // nothing go.
  for (int i = 0; i < 3; ++i) {
    Database* database = open("r+");
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0) << engine_error_text(engine_error);
    ASSERT_EQ(Database::close(database), 0);
  }
  LockHolder other([this] {
    file_release_holds();  // the child's copy of the table; the hold stays the parent's
    Database* database = open("r");
    return database != nullptr && Database::lock(database, 3) == 0;
  });
  EXPECT_FALSE(other.took()) << "another program read the file while it was held";
  other.release();
  file_release_holds();
  LockHolder after([this] {
    Database* database = open("r");
    return database != nullptr && Database::lock(database, 3) == 0;
  });
  EXPECT_TRUE(after.took());
}

TEST_F(SharedFilesTest, AHoldNamesTheFileInUse) {
  LockHolder reading([this] {
    Database* database = open("r");
    return database != nullptr && Database::lock(database, 3) == 0;
  });
  ASSERT_TRUE(reading.took());
  lock_pause_ticks = 0;
  std::string in_use;
  EXPECT_EQ(hold_database(data_.c_str(), phones(), 2, &in_use), -1);
  EXPECT_EQ(engine_error, 11);
  EXPECT_EQ(in_use, data_.string());
  // Reading beside another reader is granted.
  EXPECT_EQ(hold_database(data_.c_str(), phones(), 1, &in_use), 0);
  lock_pause_ticks = 1;
}

}  // namespace
