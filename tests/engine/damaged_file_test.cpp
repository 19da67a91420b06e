// Damaged files met by the engine's own walks and allocations: every walk ends and says the
// database is damaged instead of going round for ever or ending short, and a damaged free list
// never hands out a live block to be overwritten.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/block_file.h"
#include "engine/check.h"
#include "engine/database.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[2] = {field(0, 12, field_type_text, field_key | field_unique, "WALK.KDX"),
                            field(12, 4, field_type_text, 0)};
// Nothing is removed from these records, so every block of the data file is in use and its free
// list is empty.
constexpr int record_count = 60;
constexpr std::size_t record_block = 16 + 8;
const std::size_t node_block = index_block_size(11, 16);

// Numbers below record_count give the keys key100 to key159 of the stored records; a larger one
// such as 500 gives key600, which is not taken.
Bytes record_of(int number) {
  Image record;
  record.text("key" + std::to_string(100 + number), 12).text("r", 4);
  return record.bytes;
}

// Both turn a block number, counted from 1, into a file offset. record_at(1) is 20, just after the
// header, and record_at(2) is 44. Passing 0, which means no block, would wrap round.
std::size_t record_at(std::uint32_t block) { return 20 + (block - 1) * record_block; }
std::size_t node_at(std::uint32_t block) { return 30 + (block - 1) * node_block; }

class DamagedFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(Database::create(data().c_str(), 16, 2, fields), 0);
    Database* database = open("r+");
    ASSERT_NE(database, nullptr);
    // The multiplier visits each number once in scattered order, so the leaves fill by splits in
    // the middle and not only at the right edge.
    for (int i = 0; i < record_count; ++i) {
      ASSERT_EQ(Database::insert(database, record_of(i * 37 % record_count).data()), 0);
    }
    ASSERT_EQ(Database::close(database), 0);
    // The images are taken after the close, when the files are complete. Tests damage copies of
    // them and write the originals back.
    records = read_file(data());
    nodes = read_file(index());
    // Follows the right links at offset 4 of each leaf until 0. Block numbers do not follow key
    // order, so tests pick their leaves from this list.
    for (std::uint32_t leaf = get_u32(nodes.data() + index_header_first_offset); leaf != 0;
         leaf = get_u32(nodes.data() + node_at(leaf) + 4)) {
      leaves.push_back(leaf);
    }
    // The cases below damage leaves[1] and leaves[2], and the third leaf must have a right
    // neighbour for its link to be worth changing.
    ASSERT_GE(leaves.size(), 4u);
  }
  std::string data() const { return path("WALK.KDB"); }
  std::string index() const { return path("WALK.KDX"); }
  Database* open(const char* mode) {
    Database* database = Database::open(data().c_str(), mode, 2, fields);
    // "r+" takes lock 4 for writing and "r" takes lock 3. If locking fails the database is closed
    // here, so a caller given nullptr has nothing to close.
    if (database != nullptr && Database::lock(database, mode[1] == '+' ? 4 : 3) != 0) {
      Database::close(database);
      return nullptr;
    }
    return database;
  }

  // Walks the database in key order as the tools do; gives the number of records met and the
  // error the walk ended with (0 when it ended at the last record). A walk that would go past
  // ten times the records stops the test.
  std::pair<int, int> walk() {
    Database* database = open("r");
    if (database == nullptr) return {0, engine_error};
    int met = 0;
    int status = Database::key_first(database, 0);
    // A status of 0 with a cursor of 0 means that the walk has passed the last record; a failure
    // gives another status.
    while (status == 0 && database->records->cursor != 0) {
      ++met;
      // Leaving here keeps status at 0, so an endless walk comes back as error 0 with 601 records
      // met, and the callers' expectations fail instead of the test hanging.
      if (met > 10 * record_count) break;
      status = Database::key_next(database, 0);
    }
    // Read before the close, which could set an error of its own.
    int error = status == 0 ? 0 : engine_error;
    Database::close(database);
    return {met, error};
  }

  Bytes records;
  Bytes nodes;
  std::vector<std::uint32_t> leaves;  // in key order
};

TEST_F(DamagedFileTest, EveryWalkOverADamagedFileEndsAndSaysSo) {
  struct Case {
    const char* damage;
    bool in_index;
    std::function<void(Bytes&)> apply;
    // The bare walk sees only leaves, links and the key count. Damage to the block number inside a
    // key, or to the data file, does not show there, so those cases expect it to succeed.
    bool index_walk_fails;  // the bare index walk, as the plan list pages through keys
  } cases[] = {
      {"a leaf's right link points back to the first leaf", true,
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[2]) + 4, leaves[0]); }, true},
      {"a leaf's right link points to itself", true,
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[1]) + 4, leaves[1]); }, true},
      {"the header's first leaf is the third", true,
       [&](Bytes& f) { put_u32(f.data() + index_header_first_offset, leaves[2]); }, true},
      {"the leaf chain ends early", true,
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[1]) + 4, 0); }, true},
      {"the header counts fewer keys", true,
       [](Bytes& f) { put_u32(f.data() + index_header_count_offset, record_count - 20); }, true},
      {"the header counts more keys", true,
       [](Bytes& f) { put_u32(f.data() + index_header_count_offset, record_count + 1); }, true},
      {"a key names another record's block", true,
       [&](Bytes& f) {
         // An entry is 12 key bytes and then the block number. The first entry of the second leaf
         // gets the number of the entry 16 bytes further on, so it names a record that exists but
         // has another key.
         std::size_t key = node_at(leaves[1]) + node_keys_offset;
         put_u32(f.data() + key + 12, get_u32(f.data() + key + 16 + 12));
       },
       false},
      {"a key names a block past the end", true,
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[1]) + node_keys_offset + 12, 999); },
       false},
      {"the data file counts no records", false,
       [](Bytes& f) { put_u32(f.data() + record_header_count_offset, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes damaged = c.in_index ? nodes : records;
    c.apply(damaged);
    write_file(c.in_index ? index() : data(), damaged);
    // Through the database each kind of damage ends as -62, whichever file it is in, and never
    // after more records than were stored.
    auto [met, error] = walk();
    EXPECT_EQ(error, -62) << "met " << met << " records";
    EXPECT_LE(met, record_count);

    KeyDescriptor descriptors[2];
    field_key_descriptors(fields[0], descriptors);
    // Opened without the data file, the index reports its own error, -49, where the database walk
    // gives -62.
    BTreeIndex* bare = BTreeIndex::open(index().c_str(), "r", 2, descriptors);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(BTreeIndex::lock(bare, 3), 0);
    int steps = 0;
    int status = BTreeIndex::first(bare);
    // steps rises only after the status and cursor tests pass, so it counts the keys stood on, and
    // the bound ends a circling walk.
    while (status == 0 && bare->cursor_node != 0 && ++steps <= 10 * record_count) {
      status = BTreeIndex::next(bare);
    }
    EXPECT_EQ(status != 0, c.index_walk_fails) << engine_error_text(engine_error);
    if (c.index_walk_fails) {
      EXPECT_EQ(engine_error, -49);
    }
    EXPECT_LE(steps, record_count);
    BTreeIndex::close(bare);
    write_file(c.in_index ? index() : data(), c.in_index ? nodes : records);
  }
  // The undamaged files give all 60 records and no error, so the failures above come from the
  // damage alone.
  EXPECT_EQ(walk(), std::make_pair(record_count, 0));
}

// An index's order and key size give the size of every node. Sizes that cannot be, above all
// a pair whose node size wraps round in 32 bits (order 65534 and key size 65535 make 5 bytes),
// are damage for the open and for the checker, never a node read past its block.
TEST_F(DamagedFileTest, AnIndexHeaderWithImpossibleSizesIsDamage) {
  struct Case {
    const char* damage;
    std::uint16_t order;
    std::uint16_t key_size;
  } cases[] = {
      {"the node size wraps round to 5 bytes", 65534, 65535},
      {"the node size is just past 16 bits", 11, 6550},
      {"an order of 2", 2, 16},
      {"a key size of 0", 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes damaged = nodes;
    put_u16(damaged.data() + index_header_order_offset, c.order);
    put_u16(damaged.data() + index_header_key_size_offset, c.key_size);
    write_file(index(), damaged);
    for (const char* mode : {"r", "r+"}) {
      EXPECT_EQ(Database::open(data().c_str(), mode, 2, fields), nullptr);
      EXPECT_EQ(engine_error, -49);
    }
    KeyDescriptor descriptors[2];
    field_key_descriptors(fields[0], descriptors);
    EXPECT_EQ(BTreeIndex::open(index().c_str(), "r", 2, descriptors), nullptr);
    CheckReport report = check_database(data().c_str(), 2, fields);
    ASSERT_EQ(report.faults.size(), 1u) << faults_of(report);
    EXPECT_EQ(report.faults[0], "WALK.KDX: order " + std::to_string(c.order) + " and key size " +
                                    std::to_string(c.key_size) + " are impossible");
  }
  write_file(index(), nodes);
  EXPECT_EQ(walk(), std::make_pair(record_count, 0));
}

// A lock reads the headers again. One that names other sizes than the buffers of the open
// database were made for (another program wrote over the file) is refused as damage, and the
// database reads on once the header is right again.
TEST_F(DamagedFileTest, ALockRefusesAHeaderWhoseSizesChangedSinceTheOpen) {
  struct Case {
    const char* damage;
    bool in_index;
    int offset;
    std::uint16_t value;
    int error;
  } cases[] = {
      {"the index's key size grew", true, index_header_key_size_offset, 200, -49},
      {"the index's order grew", true, index_header_order_offset, 60, -49},
      {"the index's node size wraps round", true, index_header_order_offset, 65534, -49},
      {"the data file's record size grew", false, record_header_size_offset, 4000, -29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Database* database = Database::open(data().c_str(), "r", 2, fields);
    ASSERT_NE(database, nullptr);
    Bytes damaged = c.in_index ? nodes : records;
    put_u16(damaged.data() + c.offset, c.value);
    if (c.offset == index_header_order_offset && c.value == 65534)
      put_u16(damaged.data() + index_header_key_size_offset, 65535);
    write_file(c.in_index ? index() : data(), damaged);
    EXPECT_EQ(Database::lock(database, 3), -1);
    EXPECT_EQ(engine_error, c.error);
    write_file(c.in_index ? index() : data(), c.in_index ? nodes : records);
    ASSERT_EQ(Database::lock(database, 3), 0) << engine_error_text(engine_error);
    EXPECT_EQ(Database::key_first(database, 0), 0);
    Database::close(database);
  }
}

TEST_F(DamagedFileTest, TheRecordChainWalkEndsOnALoopOrABrokenLink) {
  // The first three records in chain order. Each block begins with its next link, so writing at
  // record_at(third) changes where the third record leads.
  std::uint32_t first = get_u32(records.data() + record_header_first_offset);
  std::uint32_t second = get_u32(records.data() + record_at(first));
  std::uint32_t third = get_u32(records.data() + record_at(second));
  struct Case {
    const char* damage;
    std::size_t offset;
    std::uint32_t value;
  } cases[] = {
      {"a record's next link points back", record_at(third), first},
      {"a record's next link points to itself", record_at(second), second},
      {"the chain ends before the last record", record_at(third), 0},
      {"the header counts fewer records", record_header_count_offset, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes damaged = records;
    put_u32(damaged.data() + c.offset, c.value);
    write_file(data(), damaged);
    RecordFile* file = RecordFile::open(data().c_str(), "r");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(RecordFile::lock(file, 3), 0);
    int steps = 0;
    // No call places the cursor first: next on a newly opened file begins the chain.
    int status = RecordFile::next(file);
    while (status == 0 && file->cursor != 0 && ++steps <= 10 * record_count) {
      status = RecordFile::next(file);
    }
    // The record file reports a broken chain as -29 and leaves the cursor at 0. A loop must test
    // the status too, since the cursor alone looks like a normal end.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(engine_error, -29);
    EXPECT_EQ(file->cursor, 0u);
    EXPECT_LE(steps, record_count);
    RecordFile::close(file);
  }
}

// Bytes after a text key's NUL mean nothing: a key whose padding differs from its record's is
// still that record's key, for the walk and for the checker.
TEST_F(DamagedFileTest, KeyBytesAfterTheNulCarryNothing) {
  Bytes changed = nodes;
  // The keys are six characters long, such as key110, with the NUL at byte 6, so byte 10 of the 12
  // is padding.
  changed[node_at(leaves[1]) + node_keys_offset + 10] = 'x';
  write_file(index(), changed);
  EXPECT_EQ(walk(), std::make_pair(record_count, 0));
  CheckReport report = check_database(data().c_str(), 2, fields);
  EXPECT_TRUE(report.faults.empty()) << faults_of(report);
}

// The free-list head of the data file pointed at a live record: an insert must fail rather
// than write over it, and leave the file as it was, its damage for the checker to find.
TEST_F(DamagedFileTest, AFreeListIntoALiveBlockIsNeverAllocated) {
  Bytes damaged = records;
  const std::uint32_t live = 16;
  put_u32(damaged.data(), live);
  write_file(data(), damaged);
  Database* database = open("r+");
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(Database::insert(database, record_of(500).data()), -1);
  EXPECT_EQ(engine_error, -6);
  EXPECT_EQ(Database::insert(database, record_of(501).data()), -1);
  Database::close(database);
  EXPECT_EQ(read_file(data()), damaged);
  EXPECT_FALSE(check_database(data().c_str(), 2, fields).faults.empty());
}

TEST_F(DamagedFileTest, OnlyAFreeBlockComesOffTheFreeStack) {
  struct Case {
    const char* block;
    Bytes contents;  // 8 bytes: the link and what follows it
    int result;
  } cases[] = {
      {"zeros after a link", {2, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"a byte set after the link", {0, 0, 0, 0, 0, 0, 1, 0}, -6},
      {"a link past the end of the file", {9, 0, 0, 0, 0, 0, 0, 0}, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // The image is an 8-byte header whose free-list head is block 1, then block 1 with the case's
    // contents, then block 2 all zeros. A link of 2 is therefore valid, and 9 lies past the end.
    Image image;
    image.u32(1).zeros(4);
    image.bytes.insert(image.bytes.end(), c.contents.begin(), c.contents.end());
    image.zeros(8);
    write_file(path("FREE.BLK"), image.bytes);
    BlockFile* file = BlockFile::open(path("FREE.BLK").c_str(), "r+", 8, 8, 0);
    ASSERT_NE(file, nullptr);
    std::uint32_t block = 0;
    // engine_error is read only when the call fails, as a success need not reset it.
    EXPECT_EQ(BlockFile::allocate_block(file, &block) == 0 ? 0 : engine_error, c.result);
    EXPECT_EQ(block, c.result == 0 ? 1u : 0u);
    ASSERT_EQ(BlockFile::close(file), 0);
    Bytes after = read_file(path("FREE.BLK"));
    // Taking block 1 moves the head on to its link, 2. A refused block stays at the head, so the
    // list is as it was.
    EXPECT_EQ(get_u32(after.data()), c.result == 0 ? 2u : 1u);
  }
}

}  // namespace
