// The structural checker: each kind of damage to a sound database is named, and damaged or
// cut-off files of any kind give fault lines, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/file_io.h"
#include "engine_test_support.h"

namespace {

// Only the first field is indexed; the second is 4 bytes that no key covers, giving 16-byte
// records.
const FieldDef fields[2] = {field(0, 12, field_type_text, field_key | field_unique, "SOUND.KDX"),
                            field(12, 4, field_type_text, 0)};
// Each block in the data file is the 16-byte record after 8 bytes of links: the next block's
// number at offset 0, the previous one's at offset 4.
constexpr std::uint32_t record_block = 16 + 8;
// An index entry is 16 bytes, the 12-byte key and a 4-byte block number, so node offsets computed
// from this hold for this one key length only.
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
    // 37 shares no factor with 60, so i * 37 % 60 gives every number from 0 to 59 once, out of
    // order: 0, 37, 14, 51 and so on. The unique key therefore never refuses an insert.
    for (int i = 0; i < 60; ++i) {
      Image record;
      record.text("key" + std::to_string(100 + i * 37 % 60), 12).u32(i);
      ASSERT_EQ(Database::insert(database, record.bytes.data()), 0);
    }
    // Keys whose number divides by 3 stay, which leaves 20 of the 60. The search comes before each
    // removal because remove takes no key and works on the record the search found.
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
  // The other tests rely on this shape: two levels, so that leaves have neighbours and a parent,
  // and a free-list head, the first four bytes of the file, that is not zero.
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
  // Block numbers start at 1 and 0 means none, hence the - 1 in every offset. With a 20-byte
  // header, block 3 of the data file starts at 20 + 2 * 24 = 68. The second record's number is
  // read from the first one's next link.
  std::uint32_t first = get_u32(records.data() + record_header_first_offset);
  std::uint32_t second = get_u32(records.data() + 20 + (first - 1) * record_block);
  std::uint32_t leaf = get_u32(nodes.data() + index_header_first_offset);
  std::size_t record_at = 20 + (first - 1) * record_block;
  // The index header takes 30 bytes. Within a leaf the right link is at offset 4, the key count at
  // 8 and the first entry at 10, so the key order case swaps bytes 10 to 25 with 26 to 41.
  std::size_t leaf_at = 30 + (leaf - 1) * node_block;
  // Head of the data file's free list. A free block holds only its link and is zero after it, so
  // setting byte 9 is enough to make it dirty.
  std::uint32_t free_record = get_u32(records.data());

  // Each case makes one small change. For example, the changed field case flips bit 0x20 of the
  // first key byte, turning 'k' into 'K', so the record no longer matches its index entry.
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
    // Damage goes onto a fresh copy of the sound image, so cases do not add up and can stand in
    // any order.
    Bytes damaged = c.in_index ? nodes : records;
    c.apply(damaged);
    write_file(c.in_index ? index() : data(), damaged);
    CheckReport report = check();
    // One kind of damage can raise several faults, so the expected text needs to appear in just
    // one line and the others are ignored.
    bool named = false;
    for (const std::string& line : report.faults)
      named = named || line.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << faults_of(report);
    write_file(data(), records);
    write_file(index(), nodes);
  }
  // With both images written back the database is sound again, which shows that the faults came
  // from the damage and not from rewriting the files.
  EXPECT_TRUE(check().faults.empty());
}

TEST_F(CheckTest, MissingAndShortFiles) {
  // The lengths fall short of the headers, 20 bytes for the data file and 30 for the index; 29 is
  // the longest index file that must still be refused.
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
  // Removal comes last because the index is not put back afterwards.
  std::filesystem::remove(index());
  EXPECT_NE(faults_of(check()).find("SOUND.KDX: cannot be opened"), std::string::npos);
}

// Random bytes changed, and files cut at random lengths: the checker reads them all without
// crashing or looping, and a file cut short is always noticed.
TEST_F(CheckTest, RandomDamageNeverCrashesTheChecker) {
  Bytes records = read_file(data());
  Bytes nodes = read_file(index());
  // The fixed seed makes every run produce the same damage, so a failing round number can be
  // reproduced.
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    Bytes damaged_records = records;
    Bytes damaged_nodes = nodes;
    // Odd rounds damage the data file and even rounds the index, while the other file stays sound.
    Bytes& target = round % 2 ? damaged_records : damaged_nodes;
    if (round % 5 == 0) {
      // The remainder is below the current size, so the file always loses at least one byte and
      // may end up empty.
      target.resize(random() % target.size());
    } else {
      for (int i = 0; i < 1 + round % 4; ++i)
        target[random() % target.size()] = static_cast<std::uint8_t>(random());
    }
    write_file(data(), damaged_records);
    write_file(index(), damaged_nodes);
    CheckReport report = check();
    check_index(index().c_str(), 0, nullptr);  // the bare index, ordered as raw bytes
    // True just for the cut rounds. A changed byte may land in key padding or get its old value
    // back, so those rounds only have to return.
    if (target.size() < (round % 2 ? records.size() : nodes.size())) {
      EXPECT_FALSE(report.faults.empty()) << "round " << round;
    }
  }
}

}  // namespace

namespace {

// A people database (a unique name index and a city index with ties), made with the engine, and
// the leaf keys of its indexes found in the file bytes, for damage done by hand.
class QuickVerdictTest : public EngineTest {
 protected:
  std::string data() const { return path("PEOPLE.KDB"); }
  std::string name_index() const { return path("PEOPLE.KDX"); }
  std::string city_index() const { return path("CITY.KDX"); }

  // `names` are inserted in order, each with a city of four; then those at the positions of
  // `removed` are removed again.
  void make(const std::vector<std::string>& names, const std::vector<int>& removed = {}) {
    ASSERT_EQ(Database::create(data().c_str(), people_record_size, 3, people), 0);
    Database* database = Database::open(data().c_str(), "r+", 3, people);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      Image record;
      std::string city = names[i].empty() ? "" : "City " + std::to_string(i % 4);
      record.text(names[i], 20).text(city, 10).zeros(10);
      ASSERT_EQ(Database::insert(database, record.bytes.data()), 0) << names[i];
    }
    for (int i : removed) {
      Image key;
      key.text(names[i], 20);
      ASSERT_EQ(Database::key_search(database, 0, key.bytes.data()), 1);
      ASSERT_EQ(Database::remove(database), 0);
    }
    ASSERT_EQ(Database::close(database), 0);
  }
  bool quick() { return database_sound(data().c_str(), 3, people); }
  CheckReport full() { return check_database(data().c_str(), 3, people); }
};

std::vector<std::string> numbered_names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back("Person " + std::to_string(1000 + i * 37 % count));
  return names;
}

// Where the keys of an index's first leaf are, and the data file's blocks.
constexpr std::size_t record_at(std::uint32_t block) {
  return record_header_size + (block - 1) * std::size_t{people_record_size + record_link_size};
}
std::size_t first_leaf_key(const Bytes& index, std::uint16_t key_size, int i) {
  std::uint32_t leaf = get_u32(index.data() + index_header_first_offset);
  return index_header_size + (leaf - 1) * index_block_size(database_index_order, key_size) +
         node_keys_offset + (i - 1) * key_size;
}

// Sound databases of every shape: the quick verdict agrees with the full check.
TEST_F(QuickVerdictTest, SoundDatabasesOfEveryShapeAreSound) {
  struct Case {
    const char* shape;
    int records;
    std::vector<int> removed;
  } cases[] = {
      {"empty", 0, {}},
      {"one record", 1, {}},
      {"one leaf with ties in the city index", 8, {}},
      {"three levels, blocks free in every file", 400, {3, 7, 11, 200, 201, 202, 399}},
      {"every record removed again", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::filesystem::remove(data());
    std::filesystem::remove(name_index());
    std::filesystem::remove(city_index());
    make(numbered_names(c.records), c.removed);
    EXPECT_TRUE(full().faults.empty()) << faults_of(full());
    EXPECT_TRUE(quick());
  }
}

// Damage that every count still agrees with: only a walk that checks what each key names, and
// that the keys strictly ascend, the free list ends and the records stay off it, finds it.
TEST_F(QuickVerdictTest, DamageThatTheCountsHideIsFound) {
  const int count = 60;
  std::vector<std::string> names = numbered_names(count);
  names.push_back("");  // a record whose name and city are empty: its keys sort first
  make(names, {5, 17, 40});
  const Bytes records = read_file(data());
  const Bytes names_bytes = read_file(name_index());
  const Bytes cities = read_file(city_index());
  ASSERT_TRUE(quick());
  const std::uint32_t free_record = get_u32(records.data());
  const std::size_t city_key_1 = first_leaf_key(cities, 14, 1);
  const std::size_t city_key_2 = first_leaf_key(cities, 14, 2);
  // Two neighbours of the name index's first leaf whose blocks ascend, past its first key.
  std::size_t name_key = 0;
  for (int i = 2; i < 5 && name_key == 0; ++i) {
    std::size_t at = first_leaf_key(names_bytes, 24, i);
    if (get_u32(names_bytes.data() + at + 20) < get_u32(names_bytes.data() + at + 24 + 20))
      name_key = at;
  }
  ASSERT_NE(name_key, 0u);

  struct Case {
    const char* damage;
    std::function<void(Bytes& records, Bytes& names, Bytes& cities)> apply;
    const char* fault;  // a part of a line of the full check
  } cases[] = {
      {"two keys name one record (a tie of the city index doubled)",
       [&](Bytes&, Bytes&, Bytes& c) {
         std::copy(&c[city_key_1], &c[city_key_1 + 14], &c[city_key_2]);
       },
       "two keys name record"},
      {"a key names a free block whose bytes match it (the empty name)",
       [&](Bytes&, Bytes& n, Bytes&) {
         put_u32(n.data() + first_leaf_key(n, 24, 1) + 20, free_record);
       },
       "which is not in the data file"},
      {"a key whose record's field differs",
       [&](Bytes& r, Bytes&, Bytes& c) {
         std::uint32_t block = get_u32(c.data() + city_key_2 + 10);
         r[record_at(block) + record_link_size + 20 + 5] ^= 1;
       },
       "differs from its field"},
      {"a unique name held twice, each key naming its own record",
       [&](Bytes& r, Bytes& n, Bytes&) {
         std::uint32_t block = get_u32(n.data() + name_key + 24 + 20);
         std::copy(&n[name_key], &n[name_key + 20], &n[name_key + 24]);
         std::copy(&n[name_key], &n[name_key + 20], &r[record_at(block) + record_link_size]);
       },
       "holds one value twice"},
      {"the free list runs back to its head",
       [&](Bytes& r, Bytes&, Bytes&) {
         std::uint32_t block = free_record;
         while (get_u32(r.data() + record_at(block)) != 0)
           block = get_u32(r.data() + record_at(block));
         put_u32(r.data() + record_at(block), free_record);
       },
       "free list runs in a circle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes damaged_records = records;
    Bytes damaged_names = names_bytes;
    Bytes damaged_cities = cities;
    c.apply(damaged_records, damaged_names, damaged_cities);
    write_file(data(), damaged_records);
    write_file(name_index(), damaged_names);
    write_file(city_index(), damaged_cities);
    const CheckReport report = full();
    EXPECT_NE(faults_of(report).find(c.fault), std::string::npos) << faults_of(report);
    EXPECT_FALSE(quick());
  }
}

// The first record, when it is all zeros and the only one, looks like a free block: a free list
// that runs into it adds up with the record chain to every block but one.
TEST_F(QuickVerdictTest, ARecordOnTheFreeListIsFound) {
  make({"Gone", ""}, {0});
  Bytes records = read_file(data());
  ASSERT_TRUE(quick());
  const std::uint32_t first = get_u32(records.data() + record_header_first_offset);
  ASSERT_EQ(get_u32(records.data() + record_header_count_offset), 1u);
  put_u32(records.data(), first);
  write_file(data(), records);
  EXPECT_NE(faults_of(full()).find("runs into block"), std::string::npos) << faults_of(full());
  EXPECT_FALSE(quick());
}

// A floating-point key compares NaN equal to every value, so keys that ascend and match their
// records may still name one record twice: the quick verdict leaves such an index to the full
// check.
TEST_F(QuickVerdictTest, AFloatingPointKeyIsLeftToTheFullCheck) {
  const FieldDef floats[2] = {field(0, 4, 16, field_key, "FLOAT.KDX"),
                              field(4, 4, field_type_raw, 0)};
  const std::string file = path("FLOAT.KDB");
  ASSERT_EQ(Database::create(file.c_str(), 8, 2, floats), 0);
  Database* database = Database::open(file.c_str(), "r+", 2, floats);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  for (float value : {1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    std::uint8_t record[8] = {};
    std::memcpy(record, &value, 4);
    ASSERT_EQ(Database::insert(database, record), 0);
  }
  ASSERT_EQ(Database::close(database), 0);
  EXPECT_TRUE(check_database(file.c_str(), 2, floats).faults.empty());
  // The key of 1.0 names the NaN record, and the record of 1.0 has no key.
  Bytes index = read_file(path("FLOAT.KDX"));
  const std::size_t key = first_leaf_key(index, 8, 1);
  ASSERT_EQ(get_u32(index.data() + key + 4), 1u);
  ASSERT_EQ(get_u32(index.data() + key + 8 + 8 + 4), 3u);
  put_u32(index.data() + key + 4, 3);
  write_file(path("FLOAT.KDX"), index);
  const CheckReport report = check_database(file.c_str(), 2, floats);
  EXPECT_NE(faults_of(report).find("two keys name record 3"), std::string::npos)
      << faults_of(report);
  EXPECT_FALSE(database_sound(file.c_str(), 2, floats));
}

// Random damage, and damage that moves whole blocks and keys about (the kinds that keep every
// link plausible): the quick verdict is the full check's, every time.
TEST_F(QuickVerdictTest, TheQuickVerdictIsTheFullChecksOnRandomDamage) {
  make(numbered_names(150), {1, 2, 3, 50, 90, 149});
  const Bytes records = read_file(data());
  const Bytes names_bytes = read_file(name_index());
  const Bytes cities = read_file(city_index());
  std::mt19937 random(17);
  int damaged = 0;
  for (int round = 0; round < 1500; ++round) {
    Bytes r = records, n = names_bytes, c = cities;
    Bytes& target = round % 3 == 0 ? r : round % 3 == 1 ? n : c;
    const std::size_t header = round % 3 == 0 ? record_header_size : index_header_size;
    const std::size_t block =
        round % 3 == 0 ? people_record_size + record_link_size
                       : index_block_size(database_index_order, round % 3 == 1 ? 24 : 14);
    const std::size_t blocks = (target.size() - header) / block;
    auto somewhere = [&] { return header + (random() % blocks) * block; };
    switch (random() % 4) {
      case 0:  // a byte anywhere
        target[random() % target.size()] = static_cast<std::uint8_t>(random());
        break;
      case 1: {  // a 32-bit number at a 4-byte step of a block's front names another block
        std::size_t at = somewhere() + 4 * (random() % 3);
        put_u32(target.data() + at, static_cast<std::uint32_t>(random() % (blocks + 2)));
        break;
      }
      case 2: {  // two blocks swapped whole
        std::size_t a = somewhere(), b = somewhere();
        std::swap_ranges(&target[a], &target[a + block], &target[b]);
        break;
      }
      default: {  // one key of a node copied over its neighbour
        if (&target == &r) break;
        const std::size_t key = round % 3 == 1 ? 24 : 14;
        std::size_t at = somewhere() + node_keys_offset + key * (random() % 9);
        std::copy(&target[at], &target[at + key], &target[at + key]);
      }
    }
    write_file(data(), r);
    write_file(name_index(), n);
    write_file(city_index(), c);
    const CheckReport report = full();
    const bool sound = report.faults.empty() && !report.update_flag_set;
    damaged += sound ? 0 : 1;
    ASSERT_EQ(quick(), sound) << "round " << round << "\n" << faults_of(report);
  }
  EXPECT_GT(damaged, 1000);
}

}  // namespace
