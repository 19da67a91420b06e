// Record file: the chained records, the cursor, the update flag and the file image they make.
#include "engine/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/update_flag.h"
#include "engine_test_support.h"

namespace {

// Runs the record file against real files in the test directory. open_new makes a file and gives a
// write-locked handle; the tests then change records through the cursor and compare error codes,
// the walked chain or the closed file's bytes. Blocks are numbered from 1, and 0 means no record,
// both in the links and as the cursor. Steps depend on their order, since insert, remove and next
// each move the cursor.
class RecordFileTest : public EngineTest {
 protected:
  // A new record file of six-byte records, opened and write-locked.
  RecordFile* open_new(const std::string& name = "data.kdb") {
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_EQ(RecordFile::create(path(name).c_str(), 6), 0);
    RecordFile* records = RecordFile::open(path(name).c_str(), "r+");
    EXPECT_NE(records, nullptr);
    if (records != nullptr) {
      EXPECT_EQ(RecordFile::lock(records, 4), 0);
    }
    return records;
  }
  static std::string current(RecordFile* records) {
    char data[6];
    if (RecordFile::read(records, data) != 0) return "(none)";
    return std::string(data, 6);
  }
  static std::uint32_t cursor(RecordFile* records) {
    // The start value 99 is no cursor these tests expect, so a call that stores nothing cannot
    // pass for 0, no record.
    std::uint32_t position = 99;
    EXPECT_EQ(RecordFile::get_cursor(records, &position), 0);
    return position;
  }
  // All records from the first, along the chain.
  static std::string walk(RecordFile* records) {
    std::string all;
    // With the cursor cleared, next goes to the first record. The walk moves the caller's cursor
    // and leaves it at 0 when the chain ends.
    EXPECT_EQ(RecordFile::set_cursor(records, nullptr), 0);
    // The limit ends the walk even if damaged links form a ring; a chain longer than 100 records
    // would be cut short.
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(RecordFile::next(records), 0);
      // Stepping past the last record is no error: next returns 0 and the cursor becomes 0.
      if (cursor(records) == 0) break;
      all += current(records) + " ";
    }
    return all;
  }
};

TEST_F(RecordFileTest, CreatedFileIsAHeaderWithNoRecords) {
  ASSERT_EQ(RecordFile::create(path("empty.kdb").c_str(), 6), 0);
  Image image;
  image.u32(0).u16(6).u16(0).u32(0).u32(0).u32(0);
  EXPECT_EQ(read_file(path("empty.kdb")), image.bytes);
  // Creating over an existing file fails with 17; a record size of 3 is refused with 22.
  EXPECT_EQ(RecordFile::create(path("empty.kdb").c_str(), 6), -1);
  EXPECT_EQ(engine_error, 17);
  EXPECT_EQ(RecordFile::create(path("small.kdb").c_str(), 3), -1);
  EXPECT_EQ(engine_error, 22);
}

// Insert A, B after it, C in front of all, remove C: the image holds the chain and the freed
// block, which the next insert takes again.
TEST_F(RecordFileTest, ImageOfInsertsAndARemove) {
  RecordFile* records = open_new();
  ASSERT_EQ(RecordFile::insert(records, "AAAAAA"), 0);
  ASSERT_EQ(RecordFile::insert(records, "BBBBBB"), 0);
  // Without a cursor, insert puts the record in front of the chain, so C takes block 3 but becomes
  // the first record.
  ASSERT_EQ(RecordFile::set_cursor(records, nullptr), 0);
  ASSERT_EQ(RecordFile::insert(records, "CCCCCC"), 0);
  EXPECT_EQ(cursor(records), 3u);
  ASSERT_EQ(RecordFile::remove(records), 0);
  // Remove moves the cursor to the record that followed, here from block 3 to block 1.
  EXPECT_EQ(current(records), "AAAAAA");
  ASSERT_EQ(RecordFile::close(records), 0);

  Image image;
  // The header starts with the first free block, 3, then record size 6, flags 0 and first record
  // 1; the last record and the count are both 2. Each 14-byte block holds next, previous and six
  // data bytes. The freed block keeps only a link, 0 as no other block is free, and its data is
  // zeroed.
  image.u32(3).u16(6).u16(0).u32(1).u32(2).u32(2);
  image.u32(2).u32(0).text("AAAAAA", 6);
  image.u32(0).u32(1).text("BBBBBB", 6);
  image.u32(0).zeros(10);
  EXPECT_EQ(read_file(path("data.kdb")), image.bytes);

  records = RecordFile::open(path("data.kdb").c_str(), "r+");
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(RecordFile::lock(records, 2), 0);
  ASSERT_EQ(RecordFile::insert(records, "DDDDDD"), 0);
  EXPECT_EQ(cursor(records), 3u);
  EXPECT_EQ(walk(records), "DDDDDD AAAAAA BBBBBB ");
  ASSERT_EQ(RecordFile::close(records), 0);
}

// write changes only the current record's data: its links, the chain and the count stay.
TEST_F(RecordFileTest, WriteOverwritesTheCurrentRecordOnly) {
  RecordFile* records = open_new();
  ASSERT_EQ(RecordFile::insert(records, "AAAAAA"), 0);
  ASSERT_EQ(RecordFile::insert(records, "BBBBBB"), 0);
  ASSERT_EQ(RecordFile::set_cursor(records, nullptr), 0);
  // With no current record, write must fail and change nothing; the image at the end would show a
  // stray write.
  EXPECT_EQ(RecordFile::write(records, "XXXXXX"), -1);
  EXPECT_EQ(engine_error, -26);
  ASSERT_EQ(RecordFile::next(records), 0);
  ASSERT_EQ(RecordFile::write(records, "aaaaaa"), 0);
  EXPECT_EQ(cursor(records), 1u);
  EXPECT_EQ(current(records), "aaaaaa");
  EXPECT_EQ(walk(records), "aaaaaa BBBBBB ");
  ASSERT_EQ(RecordFile::close(records), 0);

  Image image;
  image.u32(0).u16(6).u16(0).u32(1).u32(2).u32(2);
  image.u32(2).u32(0).text("aaaaaa", 6);
  image.u32(0).u32(1).text("BBBBBB", 6);
  EXPECT_EQ(read_file(path("data.kdb")), image.bytes);
}

TEST_F(RecordFileTest, InsertPlacesAfterTheCursorOrInFront) {
  RecordFile* records = open_new();
  ASSERT_EQ(RecordFile::insert(records, "first "), 0);
  EXPECT_EQ(RecordFile::record_count(records), 1u);
  // The header in memory is already up to date before close: a single record is both first and
  // last.
  EXPECT_EQ(get_u32(records->header + record_header_first_offset), cursor(records));
  EXPECT_EQ(get_u32(records->header + record_header_last_offset), cursor(records));
  ASSERT_EQ(RecordFile::insert(records, "second"), 0);
  ASSERT_EQ(RecordFile::set_cursor(records, nullptr), 0);
  ASSERT_EQ(RecordFile::insert(records, "front "), 0);
  std::uint32_t first_block = 1;
  ASSERT_EQ(RecordFile::set_cursor(records, &first_block), 0);
  ASSERT_EQ(RecordFile::insert(records, "middle"), 0);
  EXPECT_EQ(current(records), "middle");
  // Blocks were taken in the order 1, 2, 3, 4, but the chain runs 3, 1, 4, 2. Names are padded to
  // six characters and walk adds a space, hence the double spaces.
  EXPECT_EQ(walk(records), "front  first  middle second ");
  ASSERT_EQ(RecordFile::close(records), 0);
  EXPECT_TRUE(check_record_file(path("data.kdb").c_str()).faults.empty());
}

TEST_F(RecordFileTest, RemovingTheLastAndTheOnlyRecord) {
  RecordFile* records = open_new();
  ASSERT_EQ(RecordFile::insert(records, "one   "), 0);
  ASSERT_EQ(RecordFile::insert(records, "two   "), 0);
  ASSERT_EQ(RecordFile::remove(records), 0);  // the last: no record follows
  // The cursor does not fall back to the record before, so a second remove has nothing to act on.
  EXPECT_EQ(cursor(records), 0u);
  EXPECT_EQ(RecordFile::remove(records), -1);
  EXPECT_EQ(engine_error, -26);
  ASSERT_EQ(RecordFile::next(records), 0);  // no cursor: the first
  EXPECT_EQ(current(records), "one   ");
  ASSERT_EQ(RecordFile::remove(records), 0);  // the only one
  EXPECT_EQ(RecordFile::record_count(records), 0u);
  EXPECT_EQ(get_u32(records->header + record_header_first_offset), 0u);
  EXPECT_EQ(get_u32(records->header + record_header_last_offset), 0u);
  // Block 2 was freed first and block 1 after it, so this insert takes block 1.
  ASSERT_EQ(RecordFile::insert(records, "again "), 0);
  EXPECT_EQ(cursor(records), 1u);  // the block freed last is reused first
  ASSERT_EQ(RecordFile::close(records), 0);
}

TEST_F(RecordFileTest, UnlockingLosesTheCursor) {
  RecordFile* records = open_new();
  ASSERT_EQ(RecordFile::insert(records, "one   "), 0);
  ASSERT_EQ(RecordFile::insert(records, "two   "), 0);
  ASSERT_EQ(RecordFile::lock(records, 0), 0);
  EXPECT_EQ(RecordFile::next(records), -1);
  EXPECT_EQ(engine_error, -25);
  ASSERT_EQ(RecordFile::lock(records, 3), 0);
  // The cursor stood on block 2 before unlocking; taking a lock again does not bring it back.
  EXPECT_EQ(cursor(records), 0u);
  ASSERT_EQ(RecordFile::next(records), 0);
  EXPECT_EQ(current(records), "one   ");
  EXPECT_EQ(RecordFile::insert(records, "three "), -1);  // read lock only
  EXPECT_EQ(engine_error, -25);
  ASSERT_EQ(RecordFile::close(records), 0);
}

TEST_F(RecordFileTest, RangeAndAccessErrors) {
  RecordFile* records = open_new();
  char buffer[8];
  EXPECT_EQ(RecordFile::read(records, buffer), -1);
  EXPECT_EQ(engine_error, -26);
  ASSERT_EQ(RecordFile::insert(records, "abcdef"), 0);
  // Offset 4 plus 3 bytes ends at 7, past the six-byte record; 4 plus 2 ends exactly at 6 and is
  // allowed.
  EXPECT_EQ(RecordFile::read_part(records, 4, buffer, 3), -1);
  EXPECT_EQ(engine_error, -27);
  ASSERT_EQ(RecordFile::read_part(records, 4, buffer, 2), 0);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  // A length of zero is an invalid argument, not an empty read.
  EXPECT_EQ(RecordFile::read_part(records, 0, buffer, 0), -1);
  EXPECT_EQ(engine_error, 22);
  EXPECT_EQ(RecordFile::insert(records, nullptr), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(RecordFile::close(records), 0);

  // A closed slot: most operations say "not open", the cursor and read operations "invalid".
  EXPECT_EQ(RecordFile::next(records), -1);
  EXPECT_EQ(engine_error, -23);
  std::uint32_t position;
  EXPECT_EQ(RecordFile::get_cursor(records, &position), -1);
  EXPECT_EQ(engine_error, 22);
  EXPECT_EQ(RecordFile::read_part(records, 0, buffer, 1), -1);
  EXPECT_EQ(engine_error, 22);

  RecordFile* reader = RecordFile::open(path("data.kdb").c_str(), "r");
  ASSERT_NE(reader, nullptr);
  // A file opened for reading refuses the write lock with -23, while an unknown lock mode gives
  // 22.
  EXPECT_EQ(RecordFile::lock(reader, 4), -1);
  EXPECT_EQ(engine_error, -23);
  EXPECT_EQ(RecordFile::lock(reader, 7), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(RecordFile::close(reader), 0);
  EXPECT_EQ(RecordFile::open(path("data.kdb").c_str(), "w"), nullptr);
  EXPECT_EQ(engine_error, 22);
}

TEST_F(RecordFileTest, FlaggedFileIsRefusedOnOpenAndOnLock) {
  RecordFile* records = open_new();
  ASSERT_EQ(RecordFile::insert(records, "abcdef"), 0);
  // The lock is given up first because the flag must be noticed when the next lock is taken, not
  // only on open.
  ASSERT_EQ(RecordFile::lock(records, 0), 0);
  // Another program leaves an update unfinished while this handle is unlocked.
  Bytes bytes = read_file(path("data.kdb"));
  // Sets the bit directly in the file and keeps the other flags as they are.
  bytes[record_header_flags_offset] |= update_in_progress;
  write_file(path("data.kdb"), bytes);
  EXPECT_EQ(RecordFile::lock(records, 3), -1);
  EXPECT_EQ(engine_error, -22);
  EXPECT_EQ(RecordFile::next(records), -1);  // the lock was not taken
  EXPECT_EQ(engine_error, -25);
  ASSERT_EQ(RecordFile::close(records), 0);
  // Even opening for reading is refused while the flag is set.
  EXPECT_EQ(RecordFile::open(path("data.kdb").c_str(), "r"), nullptr);
  EXPECT_EQ(engine_error, -22);
}

TEST_F(RecordFileTest, TwentySlots) {
  ASSERT_EQ(RecordFile::create(path("data.kdb").c_str(), 6), 0);
  std::vector<RecordFile*> open;
  for (int i = 0; i < engine_slot_count; ++i) {
    RecordFile* records = RecordFile::open(path("data.kdb").c_str(), "r");
    ASSERT_NE(records, nullptr);
    open.push_back(records);
  }
  // Each open takes its own slot, even for the same file, so one more than engine_slot_count fails
  // with -21.
  EXPECT_EQ(RecordFile::open(path("data.kdb").c_str(), "r"), nullptr);
  EXPECT_EQ(engine_error, -21);
  for (RecordFile* records : open) ASSERT_EQ(RecordFile::close(records), 0);
}

}  // namespace
