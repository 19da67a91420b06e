// kavro-db repair on phone lists left damaged: an interrupted update, a lost or broken index,
// broken record links, faults injected at the file layer and a writer killed with SIGKILL at
// every write and sync of its inserts. No record whose insert had completed may be lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/engine_test_support.h"
#include "engine/block_file.h"
#include "engine/file_io.h"
#include "engine/record_file.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;

const DatabaseSchema& phones() { return *find_database_schema("PHONE.KDB"); }

// Person 0, 2, 4 ... are on the list before a test; the inserts of a test add odd numbers,
// which crowd into a few leaves of the index so that its nodes split and share keys.
std::string person(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Person %04d", number);
  return name;
}

class Repair : public ::testing::Test {
 protected:
  static constexpr int preloaded_count = 60;

  void SetUp() override {
    data_ = dir() / "PHONE.KDB";
    index_ = dir() / "PHONE.KDX";
    // Made once for the test program, in a scratch directory removed at its end.
    static const data_test::ScratchDirectory pristine_dir;
    static const fs::path pristine = [] {
      fs::path path = pristine_dir.data() / "PHONE.KDB";
      std::vector<std::string> records;
      // Inserted out of order, so that the chain order differs from the key order.
      for (int i = 0; i < preloaded_count; ++i) {
        records.push_back(data_test::phone_record(person(((i * 37) % preloaded_count) * 2), "Title",
                                                  "Company", "555-0100"));
      }
      data_test::make_database(path, phones(), records);
      return path;
    }();
    fs::copy_file(pristine, data_);
    fs::copy_file(fs::path(pristine).replace_extension(".KDX"), index_);
    for (int i = 0; i < preloaded_count; ++i) expected_.insert(person(2 * i));
  }

  fs::path dir() const { return temporary_.data(); }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const std::string& record : data_test::read_records(data_, phones())) {
      found.insert(data_test::text_of(record, phone_fields[0]));
    }
    return found;
  }

  static void set_update_flag(const fs::path& path) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(record_header_flags_offset);
    file.put('\x01');
  }

  // Writes a 4-byte link of a record block (offset 0 next, 4 previous).
  void write_link(std::uint32_t block, int offset, std::uint32_t value) const {
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(record_header_size + (block - 1) * (phone_record_size + record_link_size) + offset);
    std::uint8_t bytes[4];
    put_u32(bytes, value);
    file.write(reinterpret_cast<const char*>(bytes), 4);
  }

  // The blocks of the chain from the first record, read from the file.
  std::vector<std::uint32_t> chain() const {
    const std::string bytes = data_test::file_bytes(data_);
    auto u32 = [&bytes](std::size_t at) {
      return get_u32(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
    };
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t block = u32(record_header_first_offset); block != 0 && blocks.size() < 1000;
         block = u32(record_header_size + (block - 1) * (phone_record_size + record_link_size))) {
      blocks.push_back(block);
    }
    return blocks;
  }

  // Repairs the list when it does not check clean, then expects a sound list holding every
  // name of `expected_` and nothing beyond them and `maybe`.
  void ExpectRepaired(const std::set<std::string>& maybe) {
    whole_run::Result check = kavro_db({"check", "PHONE.KDB"}, dir());
    if (check.exit_code != 0) {
      whole_run::Result repair = kavro_db({"repair", "PHONE.KDB"}, dir());
      ASSERT_EQ(repair.exit_code, 0) << check.out << repair.err;
      check = kavro_db({"check", "PHONE.KDB"}, dir());
      ASSERT_EQ(check.exit_code, 0) << check.out;
      ASSERT_TRUE(fs::exists(dir() / "PHONE.KDB.bak"));
      fs::remove(dir() / "PHONE.KDB.bak");
      fs::remove(dir() / "PHONE.KDX.bak");
    }
    std::set<std::string> found = names();
    for (const std::string& name : expected_) EXPECT_EQ(found.count(name), 1u) << name << " lost";
    for (const std::string& name : found) {
      EXPECT_TRUE(expected_.count(name) == 1 || maybe.count(name) == 1)
          << name << " came from nowhere";
    }
  }

  data_test::ScratchDirectory temporary_;
  fs::path data_;
  fs::path index_;
  std::set<std::string> expected_;
};

TEST_F(Repair, LeavesASoundDatabaseAsItIs) {
  const std::string data = data_test::file_bytes(data_);
  whole_run::Result result = kavro_db({"repair", "PHONE.KDB"}, dir());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "PHONE.KDB: the database checks clean: nothing to repair\n");
  EXPECT_EQ(data_test::file_bytes(data_), data);
  EXPECT_EQ(data_test::listing(dir()), (std::vector<std::string>{"PHONE.KDB", "PHONE.KDX"}));
}

TEST_F(Repair, ClearsAnInterruptedUpdateAndKeepsABackup) {
  set_update_flag(data_);
  const std::string data = data_test::file_bytes(data_);
  const std::string index = data_test::file_bytes(index_);
  ASSERT_EQ(Database::open(data_.c_str(), "r", phones().field_count, phones().fields), nullptr);

  whole_run::Result result = kavro_db({"repair", "PHONE.KDB"}, dir());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("update flag set"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("rebuilt with 60 records"), std::string::npos) << result.out;
  EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDB.bak"), data);
  EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDX.bak"), index);
  EXPECT_EQ(data_test::file_bytes(data_)[record_header_flags_offset], '\0');
  EXPECT_EQ(names(), expected_);
  EXPECT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 0);

  // A second damage keeps the first backup and adds another. (The rebuilt files are those the
  // list was made as, so a flag alone would make the first backup again, which is kept as it
  // is: the count of records is the second damage.)
  {
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(record_header_count_offset);
    file.put('\x07');
  }
  ASSERT_EQ(kavro_db({"repair", "PHONE.KDB"}, dir()).exit_code, 0);
  EXPECT_TRUE(fs::exists(dir() / "PHONE.KDB.bak2"));
  EXPECT_TRUE(fs::exists(dir() / "PHONE.KDX.bak2"));
}

TEST_F(Repair, RebuildsALostOrDamagedIndex) {
  for (const std::string damage : {"missing", "truncated", "garbage"}) {
    SCOPED_TRACE(damage);
    if (damage == "missing") {
      fs::remove(index_);
    } else if (damage == "truncated") {
      fs::resize_file(index_, 12);
    } else {
      std::fstream file(index_, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(40);
      file << std::string(200, '\x5A');
    }
    ASSERT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 1);
    ExpectRepaired({});
  }
}

TEST_F(Repair, ReadsABrokenChainFromBothEnds) {
  std::vector<std::uint32_t> blocks = chain();
  ASSERT_EQ(blocks.size(), 60u);
  // The chain from the first record breaks after 20 records, the one from the last after 20:
  // the records between are on neither chain.
  write_link(blocks[19], 0, 0x00FFFFFF);
  write_link(blocks[39], 4, 0);
  whole_run::Result result = kavro_db({"repair", "PHONE.KDB"}, dir());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("rebuilt with 60 records"), std::string::npos) << result.out;
  EXPECT_EQ(names(), expected_);
  EXPECT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 0);
}

// Whole record blocks swapped or moved elsewhere in the data file, links and all: the chain no
// longer holds them and the index names them in other blocks, but each still holds the record
// of a key the sound index has, so none is lost and none comes twice.
TEST_F(Repair, KeepsRecordsWhoseBlocksAreSwappedOrMoved) {
  constexpr std::size_t block_size = phone_record_size + record_link_size;
  auto block_at = [](std::uint32_t block) { return record_header_size + (block - 1) * block_size; };
  auto swap_blocks = [&](std::string& bytes, std::uint32_t a, std::uint32_t b) {
    std::swap_ranges(bytes.begin() + block_at(a), bytes.begin() + block_at(a) + block_size,
                     bytes.begin() + block_at(b));
  };
  struct Case {
    const char* damage;
    std::function<void(std::string&)> apply;
  } cases[] = {
      {"two blocks swapped", [&](std::string& bytes) { swap_blocks(bytes, 5, 40); }},
      {"two neighbouring blocks swapped", [&](std::string& bytes) { swap_blocks(bytes, 10, 11); }},
      {"three blocks rotated",
       [&](std::string& bytes) {
         swap_blocks(bytes, 2, 30);
         swap_blocks(bytes, 30, 59);
       }},
      {"a block moved past the end, its old place zeroed",
       [&](std::string& bytes) {
         bytes.append(bytes, block_at(7), block_size);
         std::fill(bytes.begin() + block_at(7), bytes.begin() + block_at(7) + block_size, '\0');
       }},
      {"a block copied over another one",
       [&](std::string& bytes) {
         std::copy(bytes.begin() + block_at(12), bytes.begin() + block_at(12) + block_size,
                   bytes.begin() + block_at(33));
       }},
  };
  const std::string data = data_test::file_bytes(data_);
  const std::string index = data_test::file_bytes(index_);
  const std::set<std::string> all = expected_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    std::string damaged = data;
    c.apply(damaged);
    whole_run::write_file(data_, damaged);
    whole_run::write_file(index_, index);
    expected_ = all;
    // A record written over is gone; every other one stays, and the copy comes once.
    if (std::string(c.damage).find("copied") != std::string::npos) {
      expected_.erase(data_test::text_of(data.substr(block_at(33) + record_link_size,
                                                     phone_record_size),
                                         phone_fields[0]));
    }
    ASSERT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 1);
    ExpectRepaired({});
    EXPECT_EQ(names().size(), expected_.size());
  }
}

// The state a remove of the first record leaves when the disk fills after the freed block is
// written: the block is zeroed, but the header and the next record still name it. Whether the
// index is sound or lost, the freed block must not come back as a record with an empty key.
TEST_F(Repair, LeavesOutAFreedBlockTheChainStillNames) {
  const std::string data = data_test::file_bytes(data_);
  const std::string index = data_test::file_bytes(index_);
  const std::uint32_t first = chain().front();
  const std::string freed_name = person(0);
  for (bool index_lost : {false, true}) {
    SCOPED_TRACE(index_lost ? "index lost" : "index sound");
    whole_run::write_file(data_, data);
    whole_run::write_file(index_, index);
    fs::remove(change_log_path(data_.string().c_str()));
    {
      std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(record_header_size + (first - 1) * (phone_record_size + record_link_size));
      file.write(std::string(phone_record_size + record_link_size, '\0').data(),
                 phone_record_size + record_link_size);
    }
    set_update_flag(data_);
    if (index_lost) fs::remove(index_);
    expected_.erase(freed_name);
    ExpectRepaired({});
    EXPECT_EQ(names().size(), expected_.size());
  }
}

// A repair killed after it wrote its backups, or while it wrote one, or before its rebuilt files
// took their places: the next repair keeps the whole backup it finds instead of making a
// second one, and removes the partial backup and the rebuilt files.
TEST_F(Repair, ReusesOrRemovesWhatAKilledRepairLeft) {
  set_update_flag(data_);
  const std::string data = data_test::file_bytes(data_);
  const std::string index = data_test::file_bytes(index_);
  whole_run::write_file(dir() / "PHONE.KDB.bak", data);
  whole_run::write_file(dir() / "PHONE.KDX.bak", index);
  for (const char* left : {"PHONE.KDB.bak.partial", "PHONE.KDX.bak.partial", "PHONE.KDB.rebuilt",
                           "PHONE.KDX.rebuilt"}) {
    whole_run::write_file(dir() / left, "cut short");
  }
  whole_run::Result repair = kavro_db({"repair", "PHONE.KDB"}, dir());
  ASSERT_EQ(repair.exit_code, 0) << repair.err;
  EXPECT_NE(repair.out.find("backup of the old files: PHONE.KDB.bak, PHONE.KDX.bak"),
            std::string::npos)
      << repair.out;
  EXPECT_EQ(data_test::listing(dir()),
            (std::vector<std::string>{"PHONE.KDB", "PHONE.KDB.bak", "PHONE.KDL", "PHONE.KDX",
                                      "PHONE.KDX.bak"}));
  EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDB.bak"), data);
  EXPECT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 0);
  EXPECT_EQ(names(), expected_);

  // A backup that holds other bytes (an earlier repair's) is kept, and the new one is written
  // whole beside it.
  {
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(record_header_count_offset);
    file.put('\x07');
  }
  repair = kavro_db({"repair", "PHONE.KDB"}, dir());
  ASSERT_EQ(repair.exit_code, 0) << repair.err;
  EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDB.bak"), data);
  EXPECT_TRUE(fs::exists(dir() / "PHONE.KDB.bak2"));
  EXPECT_FALSE(fs::exists(dir() / "PHONE.KDB.bak.partial"));
}

TEST_F(Repair, RefusesADatabaseInUseByAnotherProcess) {
  set_update_flag(data_);
  LockHolder holder([this] {
    BlockFile* file = BlockFile::open(data_.c_str(), "r+", 0, 1, 0);
    return file != nullptr && BlockFile::lock(file, 2) == 0;
  });
  ASSERT_TRUE(holder.took());
  const std::string data = data_test::file_bytes(data_);
  whole_run::Result result = kavro_db({"repair", "PHONE.KDB"}, dir());
  holder.release();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("in use by another program"), std::string::npos) << result.err;
  EXPECT_EQ(data_test::file_bytes(data_), data);
  EXPECT_EQ(data_test::listing(dir()), (std::vector<std::string>{"PHONE.KDB", "PHONE.KDX"}));
}

// The inserts the fault and kill tests make: odd numbers among the preloaded even ones.
constexpr int insert_count = 8;
std::string inserted_person(int i) { return person(61 + 2 * i); }

// Opens the list and inserts the records one by one, calling done(i) after each that
// completed, until one fails. Returns the number that completed.
template <typename Done>
int insert_records(const fs::path& data, Done done) {
  Database* database = Database::open(data.c_str(), "r+", phones().field_count, phones().fields);
  if (database == nullptr || Database::lock(database, 4) != 0) return 0;
  int completed = 0;
  for (; completed < insert_count; ++completed) {
    std::string record = data_test::phone_record(inserted_person(completed), "New");
    if (Database::insert(database, record.data()) != 0) break;
    done(completed);
  }
  Database::close(database);
  return completed;
}

// The removes the fault tests make: every seventh preloaded person, each searched by its key.
constexpr int remove_count = 8;
std::string removed_person(int i) { return person(14 * i); }

// Opens the list and removes the records one by one, calling done(i) after each that
// completed, until one fails. Returns the number that completed.
template <typename Done>
int remove_records(const fs::path& data, Done done) {
  Database* database = Database::open(data.c_str(), "r+", phones().field_count, phones().fields);
  if (database == nullptr || Database::lock(database, 4) != 0) return 0;
  int completed = 0;
  for (; completed < remove_count; ++completed) {
    std::string key = data_test::phone_record(removed_person(completed));
    if (Database::key_search(database, 0, key.data()) != 1 || Database::remove(database) != 0)
      break;
    done(completed);
  }
  Database::close(database);
  return completed;
}

// The writes (or the syncs, for a failing sync) that `change` makes on a copy of the list.
template <typename Change>
long calls_of(const fs::path& dir, FileFault fault, Change change) {
  fs::path scratch = dir / "count";
  fs::create_directory(scratch);
  fs::copy_file(dir / "PHONE.KDB", scratch / "PHONE.KDB");
  fs::copy_file(dir / "PHONE.KDX", scratch / "PHONE.KDX");
  clear_file_fault();
  change(scratch / "PHONE.KDB", [](int) {});
  FileCallCounts counts = file_call_counts();
  fs::remove_all(scratch);
  return fault == FileFault::sync_failure ? counts.syncs : counts.writes;
}

long calls_of_the_inserts(const fs::path& dir, FileFault fault) {
  return calls_of(dir, fault, [](const fs::path& data, auto done) {
    return insert_records(data, done);
  });
}

using data_test::FaultCase;

class RepairAfterFault : public Repair, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RepairAfterFault, KeepsEveryCompletedInsert) {
  const FaultCase& c = GetParam();
  const long calls = calls_of_the_inserts(dir(), c.fault);
  ASSERT_GE(calls, insert_count);
  const std::set<std::string> preloaded = expected_;
  const std::string data = data_test::file_bytes(data_);
  const std::string index = data_test::file_bytes(index_);
  for (long nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE("failing call " + std::to_string(nth));
    whole_run::write_file(data_, data);
    whole_run::write_file(index_, index);
    fs::remove(change_log_path(data_.string().c_str()));
    expected_ = preloaded;
    clear_file_fault();
    inject_file_fault(c.fault, nth, c.persistent);
    int completed = insert_records(data_, [this](int i) { expected_.insert(inserted_person(i)); });
    clear_file_fault();
    ExpectRepaired({inserted_person(completed)});
    if (HasFatalFailure()) return;
  }
}

// A remove cut short frees the record's block, zeroed, before its neighbours' links or the free
// list reach the file: repair must take neither that block nor blocks already free for records.
TEST_P(RepairAfterFault, KeepsEveryRecordNotRemoved) {
  const FaultCase& c = GetParam();
  const long calls = calls_of(dir(), c.fault, [](const fs::path& data, auto done) {
    return remove_records(data, done);
  });
  ASSERT_GE(calls, remove_count);
  const std::set<std::string> preloaded = expected_;
  const std::string data = data_test::file_bytes(data_);
  const std::string index = data_test::file_bytes(index_);
  for (long nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE("failing call " + std::to_string(nth));
    whole_run::write_file(data_, data);
    whole_run::write_file(index_, index);
    fs::remove(change_log_path(data_.string().c_str()));
    expected_ = preloaded;
    clear_file_fault();
    inject_file_fault(c.fault, nth, c.persistent);
    int completed = remove_records(data_, [this](int i) { expected_.erase(removed_person(i)); });
    clear_file_fault();
    // The record whose remove was cut short may be there or not.
    const std::string under_way = removed_person(completed);
    expected_.erase(under_way);
    ExpectRepaired({under_way});
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, RepairAfterFault, ::testing::ValuesIn(data_test::fault_cases),
                         data_test::fault_case_name);

// The child's own kill switch: it kills itself just before its nth write or sync.
char kill_kind = 0;
long kill_at = 0;
void kill_before_call(char kind, long number, int) {
  if (kind == kill_kind && number == kill_at) raise(SIGKILL);
}

class RepairAfterKill : public Repair, public ::testing::WithParamInterface<char> {
 protected:
  // Runs `change` in a child killed before its 1st, 2nd, 3rd ... write or sync, and repairs
  // after each kill. done(i) applies to expected_ the change that completed as number i;
  // under_way(completed) names the record whose change the kill cut short.
  template <typename Change, typename Done, typename UnderWay>
  void KillAtEachCall(Change change, Done done, UnderWay under_way) {
    const char kind = GetParam();
    const long calls =
        calls_of(dir(), kind == 's' ? FileFault::sync_failure : FileFault::no_space, change);
    const std::set<std::string> preloaded = expected_;
    const std::string data = data_test::file_bytes(data_);
    const std::string index = data_test::file_bytes(index_);
    for (long nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE(std::string("killed before ") + (kind == 's' ? "sync " : "write ") +
                   std::to_string(nth));
      whole_run::write_file(data_, data);
      whole_run::write_file(index_, index);
      fs::remove(change_log_path(data_.string().c_str()));
    fs::remove(change_log_path(data_.string().c_str()));
      int reports[2];
      ASSERT_EQ(pipe(reports), 0);
      pid_t writer = fork();
      ASSERT_GE(writer, 0);
      if (writer == 0) {
        close(reports[0]);
        clear_file_fault();
        kill_kind = kind;
        kill_at = nth;
        set_file_observer(kill_before_call);
        // Each completed change is told through the pipe, which outlives the kill.
        change(data_, [&reports](int i) {
          unsigned char number = static_cast<unsigned char>(i);
          if (write(reports[1], &number, 1) != 1) _exit(2);
        });
        _exit(0);
      }
      close(reports[1]);
      expected_ = preloaded;
      int completed = 0;
      for (unsigned char number = 0; read(reports[0], &number, 1) == 1; ++completed) {
        done(number);
      }
      close(reports[0]);
      int status = 0;
      ASSERT_EQ(waitpid(writer, &status, 0), writer);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "the writer was not killed";
      const std::string cut_short = under_way(completed);
      expected_.erase(cut_short);
      ExpectRepaired({cut_short});
      if (HasFatalFailure()) return;
    }
  }
};

TEST_P(RepairAfterKill, KeepsEveryCompletedInsert) {
  KillAtEachCall(
      [](const fs::path& data, auto done) { return insert_records(data, done); },
      [this](int i) { expected_.insert(inserted_person(i)); }, inserted_person);
}

// A writer killed in a remove never closes its files, so the zeroed block of the record may
// reach the file while its neighbours' links do not.
TEST_P(RepairAfterKill, KeepsEveryRecordNotRemoved) {
  KillAtEachCall(
      [](const fs::path& data, auto done) { return remove_records(data, done); },
      [this](int i) { expected_.erase(removed_person(i)); }, removed_person);
}

INSTANTIATE_TEST_SUITE_P(Kills, RepairAfterKill, ::testing::Values('w', 's'), [](const auto& info) {
  return std::string(info.param == 'w' ? "AtEachWrite" : "AtEachSync");
});

}  // namespace
