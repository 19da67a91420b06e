// The structural checker: each kind of damage to a sound database is named, and damaged or
// cut-off files of any kind give fault lines, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "engine/database.h"
#include "engine/file_io.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[2] = {field(0, 12, field_type_text, field_key | field_unique, "SOUND.KDX"),
                            field(12, 4, field_type_text, 0)};
constexpr std::uint32_t record_block = 16 + 8;
const std::uint32_t node_block = index_block_size(11, 16);

class CheckTest : public EngineTest {
 protected:
  // 60 records, two in three removed again, so both free lists hold blocks.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(Database::create(data().c_str(), 16, 2, fields), 0);
    Database* database = Database::open(data().c_str(), "r+", 2, fields);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    for (int i = 0; i < 60; ++i) {
      Image record;
      record.text("key" + std::to_string(100 + i * 37 % 60), 12).u32(i);
      ASSERT_EQ(Database::insert(database, record.bytes.data()), 0);
    }
    for (int i = 0; i < 60; ++i) {
      if (i % 3 == 0) continue;
      Image key;
      key.text("key" + std::to_string(100 + i), 12);
      ASSERT_EQ(Database::key_search(database, 0, key.bytes.data()), 1);
      ASSERT_EQ(Database::remove(database), 0);
    }
    ASSERT_EQ(Database::close(database), 0);
  }
  std::string data() const { return path("SOUND.KDB"); }
  std::string index() const { return path("SOUND.KDX"); }
  CheckReport check() { return check_database(data().c_str(), 2, fields); }
};

void put32(Bytes& file, std::size_t offset, std::uint32_t value) {
  put_u32(file.data() + offset, value);
}

TEST_F(CheckTest, SoundDatabaseHasNoFaults) {
  CheckReport report = check();
  EXPECT_TRUE(report.faults.empty()) << faults_of(report);
  EXPECT_FALSE(report.update_flag_set);
  Bytes file = read_file(index());
  EXPECT_EQ(get_u32(file.data() + index_header_height_offset), 2u);
  EXPECT_NE(get_u32(file.data()), 0u);  // blocks on the index's free list too
}

// A program that hands the pages it read from its mappings back to the page cache as it goes
// (set_file_map_budget) reads the same bytes: the checker finds the same faults, and a walk
// through the database meets the same records in the same order.
TEST_F(CheckTest, HandingMappedPagesBackChangesNothingRead) {
  auto walk = [this] {
    std::vector<std::string> met;
    Database* database = Database::open(data().c_str(), "r", 2, fields);
    EXPECT_NE(database, nullptr);
    if (database == nullptr) return met;
    EXPECT_EQ(Database::lock(database, 3), 0);
    char record[16];
    for (int status = Database::key_first(database, 0);
         status == 0 && Database::get_record(database, record) == 0;
         status = Database::key_next(database, 0)) {
      met.emplace_back(record, sizeof record);
    }
    Database::close(database);
    return met;
  };
  const std::vector<std::string> records = walk();
  ASSERT_EQ(records.size(), 20u);
  Bytes damaged = read_file(data());
  put32(damaged, record_header_count_offset, 7);
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "sound" : "record count damaged");
    if (!sound) write_file(data(), damaged);
    const std::vector<std::string> faults = check().faults;
    for (std::size_t budget : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
      SCOPED_TRACE("budget " + std::to_string(budget));
      set_file_map_budget(budget);
      EXPECT_EQ(check().faults, faults);
      if (sound) EXPECT_EQ(walk(), records);
      set_file_map_budget(0);
    }
  }
}

TEST_F(CheckTest, EachDamageIsNamed) {
  // The first record and the first leaf, found from the headers.
  Bytes records = read_file(data());
  Bytes nodes = read_file(index());
  std::uint32_t first = get_u32(records.data() + record_header_first_offset);
  std::uint32_t second = get_u32(records.data() + 20 + (first - 1) * record_block);
  std::uint32_t leaf = get_u32(nodes.data() + index_header_first_offset);
  std::size_t record_at = 20 + (first - 1) * record_block;
  std::size_t leaf_at = 30 + (leaf - 1) * node_block;
  std::uint32_t free_record = get_u32(records.data());

  struct Case {
    const char* damage;
    bool in_index;
    std::function<void(Bytes&)> apply;
    const char* fault;  // a part of the fault line expected
  } cases[] = {
      {"record count", false, [](Bytes& f) { put32(f, 16, 99); }, "header counts 99 records"},
      {"update flag", false, [](Bytes& f) { f[6] |= 1; }, "update flag set"},
      {"back link", false, [&](Bytes& f) { put32(f, 20 + (second - 1) * record_block + 4, 0); },
       "links back to 0"},
      {"chain into nowhere", false, [&](Bytes& f) { put32(f, record_at, 5000); },
       "names block 5000, which does not exist"},
      {"chain in a circle", false, [&](Bytes& f) { put32(f, record_at, first); }, "circle"},
      {"last record", false, [&](Bytes& f) { put32(f, 12, first); }, "as last record"},
      {"free list circle", false,
       [&](Bytes& f) { put32(f, 20 + (free_record - 1) * record_block, free_record); },
       "free list runs in a circle"},
      {"dirty free block", false,
       [&](Bytes& f) { f[20 + (free_record - 1) * record_block + 9] = 1; }, "not zeroed"},
      {"lost block", false, [](Bytes& f) { put32(f, 0, 0); }, "neither in use nor free"},
      {"cut inside a block", false, [](Bytes& f) { f.resize(f.size() - 3); },
       "ends inside a block"},
      {"changed field", false, [&](Bytes& f) { f[record_at + 8] ^= 0x20; }, "differs from its field"},
      {"key count", true, [](Bytes& f) { put32(f, index_header_count_offset, 7); },
       "counts 7 keys"},
      {"height", true, [](Bytes& f) { put32(f, index_header_height_offset, 3); }, "height 3"},
      {"first leaf", true, [](Bytes& f) { put32(f, index_header_first_offset, 0); }, "first leaf"},
      {"key order", true,
       [&](Bytes& f) { std::swap_ranges(&f[leaf_at + 10], &f[leaf_at + 26], &f[leaf_at + 26]); },
       "is not above key"},
      {"sibling link", true, [&](Bytes& f) { put32(f, leaf_at + 4, 0); }, "right neighbour 0"},
      {"overfull node", true, [&](Bytes& f) { put_u16(f.data() + leaf_at + 8, 11); },
       "more than 10"},
      {"underfull node", true, [&](Bytes& f) { put_u16(f.data() + leaf_at + 8, 2); },
       "fewer than 5"},
      {"index flag", true, [](Bytes& f) { f[index_header_flags_offset] |= 1; }, "update flag set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes damaged = c.in_index ? nodes : records;
    c.apply(damaged);
    write_file(c.in_index ? index() : data(), damaged);
    CheckReport report = check();
    bool named = false;
    for (const std::string& line : report.faults)
      named = named || line.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << faults_of(report);
    write_file(data(), records);
    write_file(index(), nodes);
  }
  EXPECT_TRUE(check().faults.empty());
}

TEST_F(CheckTest, MissingAndShortFiles) {
  struct Case {
    const char* file;
    std::size_t length;
    const char* fault;
  } cases[] = {{"SOUND.KDB", 10, "too short for a record-file header"},
               {"SOUND.KDX", 29, "too short for an index header"}};
  Bytes records = read_file(data());
  Bytes nodes = read_file(index());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes cut = read_file(path(c.file));
    cut.resize(c.length);
    write_file(path(c.file), cut);
    CheckReport report = check();
    ASSERT_FALSE(report.faults.empty());
    EXPECT_NE(faults_of(report).find(c.fault), std::string::npos) << faults_of(report);
    write_file(data(), records);
    write_file(index(), nodes);
  }
  std::filesystem::remove(index());
  EXPECT_NE(faults_of(check()).find("SOUND.KDX: cannot be opened"), std::string::npos);
}

// Random bytes changed, and files cut at random lengths: the checker reads them all without
// crashing or looping, and a file cut short is always noticed.
TEST_F(CheckTest, RandomDamageNeverCrashesTheChecker) {
  Bytes records = read_file(data());
  Bytes nodes = read_file(index());
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    Bytes damaged_records = records;
    Bytes damaged_nodes = nodes;
    Bytes& target = round % 2 ? damaged_records : damaged_nodes;
    if (round % 5 == 0) {
      target.resize(random() % target.size());
    } else {
      for (int i = 0; i < 1 + round % 4; ++i)
        target[random() % target.size()] = static_cast<std::uint8_t>(random());
    }
    write_file(data(), damaged_records);
    write_file(index(), damaged_nodes);
    CheckReport report = check();
    check_index(index().c_str(), 0, nullptr);  // the bare index, ordered as raw bytes
    if (target.size() < (round % 2 ? records.size() : nodes.size())) {
      EXPECT_FALSE(report.faults.empty()) << "round " << round;
    }
  }
}

}  // namespace
