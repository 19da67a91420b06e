// Block file: header and block ranges, the free stack, the buffer cache and the advisory locks.
#include "engine/block_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "engine_test_support.h"

namespace {

class BlockFileTest : public EngineTest {};

TEST_F(BlockFileTest, NewFileHasNoHeaderUntilItIsWritten) {
  BlockFile* file = BlockFile::open(path("new.dat").c_str(), "c", 8, 16, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->end_block, 0u);
  std::uint8_t header[8] = {};
  EXPECT_EQ(BlockFile::read_header(file, header), -1);
  EXPECT_EQ(engine_error, -6);
  std::uint32_t block = 99;
  EXPECT_EQ(BlockFile::allocate_block(file, &block), -1);
  EXPECT_EQ(engine_error, -6);

  ASSERT_EQ(BlockFile::write_header(file, header), 0);
  EXPECT_EQ(file->end_block, 1u);
  ASSERT_EQ(BlockFile::allocate_block(file, &block), 0);
  EXPECT_EQ(block, 1u);
  EXPECT_EQ(engine_error, 0);
  ASSERT_EQ(BlockFile::close(file), 0);
}

TEST_F(BlockFileTest, CreateRefusesAnExistingFileAndLeavesIt) {
  write_file(path("old.dat"), Bytes{1, 2, 3});
  EXPECT_EQ(BlockFile::open(path("old.dat").c_str(), "c", 8, 16, 0), nullptr);
  EXPECT_EQ(engine_error, 17);
  EXPECT_EQ(read_file(path("old.dat")), (Bytes{1, 2, 3}));
}

TEST_F(BlockFileTest, OpenRefusals) {
  struct Case {
    const char* name;
    const char* mode;
    std::uint16_t block_size;
    int error;
  } cases[] = {
      {"missing.dat", "r", 16, 2},
      {"missing.dat", "r+", 16, 2},
      {"any.dat", "a", 16, 22},
      {"any.dat", "c", 0, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode);
    EXPECT_EQ(BlockFile::open(path(c.name).c_str(), c.mode, 8, c.block_size, 0), nullptr);
    EXPECT_EQ(engine_error, c.error);
  }
  EXPECT_EQ(BlockFile::open(nullptr, "r", 8, 16, 0), nullptr);
  EXPECT_EQ(engine_error, 22);
}

TEST_F(BlockFileTest, ReadsStopAtTheEndAndAWholeBlockWriteAppends) {
  BlockFile* file = BlockFile::open(path("f.dat").c_str(), "c", 4, 8, 0);
  ASSERT_NE(file, nullptr);
  std::uint8_t header[4] = {};
  ASSERT_EQ(BlockFile::write_header(file, header), 0);
  std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::uint8_t back[8] = {};
  EXPECT_EQ(BlockFile::read_block(file, 1, back), -1);
  EXPECT_EQ(engine_error, -6);
  EXPECT_EQ(BlockFile::write_block_part(file, 1, 2, block, 2), -1);  // a part cannot append
  EXPECT_EQ(engine_error, -6);
  EXPECT_EQ(BlockFile::write_block(file, 2, block), -1);  // nor can a block leave a hole
  EXPECT_EQ(engine_error, -6);
  ASSERT_EQ(BlockFile::write_block(file, 1, block), 0);
  EXPECT_EQ(file->end_block, 2u);
  ASSERT_EQ(BlockFile::read_block(file, 1, back), 0);
  EXPECT_EQ(std::memcmp(back, block, 8), 0);
  EXPECT_EQ(BlockFile::read_block_part(file, 1, 6, back, 3), -1);
  EXPECT_EQ(engine_error, -5);
  EXPECT_EQ(BlockFile::read_block(file, 0, back), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(BlockFile::close(file), 0);
}

TEST_F(BlockFileTest, HeaderRangePastTheHeaderIsRefusedDifferentlyForReadAndWrite) {
  BlockFile* file = BlockFile::open(path("h.dat").c_str(), "c", 20, 8, 0);
  ASSERT_NE(file, nullptr);
  std::uint8_t bytes[30] = {};
  ASSERT_EQ(BlockFile::write_header(file, bytes), 0);
  EXPECT_EQ(BlockFile::read_header_part(file, 0, bytes, 30), -1);
  EXPECT_EQ(engine_error, 22);
  EXPECT_EQ(BlockFile::write_header_part(file, 0, bytes, 30), -1);
  EXPECT_EQ(engine_error, -5);
  ASSERT_EQ(BlockFile::close(file), 0);
}

TEST_F(BlockFileTest, BlockSizeOneCountsBytesAfterTheHeader) {
  write_file(path("bytes.dat"), Bytes(20 + 37, 0));
  BlockFile* file = BlockFile::open(path("bytes.dat").c_str(), "r", 20, 1, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->end_block, 38u);
  ASSERT_EQ(BlockFile::set_buffering(file, nullptr, 9, 3), 0);
  EXPECT_EQ(file->end_block, 5u);  // four whole blocks of 9 bytes, the last byte is no block
  ASSERT_EQ(BlockFile::close(file), 0);
}

// The free stack and its image: blocks 1..3 written, 2 freed, then 3 freed.
TEST_F(BlockFileTest, FreeBlocksFormAStackInTheFile) {
  BlockFile* file = BlockFile::open(path("free.dat").c_str(), "c", 6, 8, 4);
  ASSERT_NE(file, nullptr);
  std::uint8_t header[6] = {0, 0, 0, 0, 0xAB, 0xCD};
  ASSERT_EQ(BlockFile::write_header(file, header), 0);
  for (std::uint32_t k = 1; k <= 3; ++k) {
    std::uint32_t block = 0;
    ASSERT_EQ(BlockFile::allocate_block(file, &block), 0);
    ASSERT_EQ(block, k);
    std::uint8_t data[8];
    std::memset(data, static_cast<int>(0x10 * k), 8);
    ASSERT_EQ(BlockFile::write_block(file, block, data), 0);
  }
  ASSERT_EQ(BlockFile::free_block(file, 2), 0);
  ASSERT_EQ(BlockFile::free_block(file, 3), 0);
  ASSERT_EQ(BlockFile::free_block(file, 4), 0);  // end_block itself: nothing to do
  ASSERT_EQ(BlockFile::close(file), 0);

  Image image;
  image.u32(3).u16(0xCDAB);
  image.text(std::string(8, '\x10'), 8);
  image.u32(0).zeros(4);  // block 2: the bottom of the stack
  image.u32(2).zeros(4);  // block 3: on top, linking to 2
  EXPECT_EQ(read_file(path("free.dat")), image.bytes);

  file = BlockFile::open(path("free.dat").c_str(), "r+", 6, 8, 0);
  ASSERT_NE(file, nullptr);
  std::uint32_t first = 0, second = 0, third = 0;
  ASSERT_EQ(BlockFile::allocate_block(file, &first), 0);
  std::uint8_t data[8] = {};
  ASSERT_EQ(BlockFile::write_block(file, first, data), 0);
  ASSERT_EQ(BlockFile::allocate_block(file, &second), 0);
  ASSERT_EQ(BlockFile::write_block(file, second, data), 0);
  ASSERT_EQ(BlockFile::allocate_block(file, &third), 0);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(third, 4u);  // stack empty: the next new block
  ASSERT_EQ(BlockFile::close(file), 0);
}

TEST_F(BlockFileTest, CorruptFreeListHeadIsRefused) {
  Image image;
  image.u32(9).zeros(8);  // free head 9 in a file of one block
  write_file(path("bad.dat"), image.bytes);
  BlockFile* file = BlockFile::open(path("bad.dat").c_str(), "r+", 4, 8, 0);
  ASSERT_NE(file, nullptr);
  std::uint32_t block = 0;
  EXPECT_EQ(BlockFile::allocate_block(file, &block), -1);
  EXPECT_EQ(engine_error, -6);
  ASSERT_EQ(BlockFile::close(file), 0);
}

TEST_F(BlockFileTest, FreeListNeedsRoomForALink) {
  BlockFile* file = BlockFile::open(path("tiny.dat").c_str(), "c", 2, 8, 0);
  ASSERT_NE(file, nullptr);
  std::uint8_t header[2] = {};
  ASSERT_EQ(BlockFile::write_header(file, header), 0);
  std::uint32_t block = 0;
  EXPECT_EQ(BlockFile::allocate_block(file, &block), -1);
  EXPECT_EQ(engine_error, -7);
  ASSERT_EQ(BlockFile::close(file), 0);
}

TEST_F(BlockFileTest, HandlesAreCheckedAndTheTableHasTwentySlots) {
  BlockFile outside;
  std::uint8_t buffer[8];
  EXPECT_EQ(BlockFile::read_block(&outside, 1, buffer), -1);
  EXPECT_EQ(engine_error, 22);
  EXPECT_EQ(BlockFile::close(nullptr), -1);
  EXPECT_EQ(engine_error, 22);

  std::vector<BlockFile*> open;
  for (int i = 0; i < engine_slot_count; ++i) {
    BlockFile* file = BlockFile::open(path("f" + std::to_string(i)).c_str(), "w+", 4, 8, 0);
    ASSERT_NE(file, nullptr);
    open.push_back(file);
  }
  EXPECT_EQ(BlockFile::open(path("one-more").c_str(), "w+", 4, 8, 0), nullptr);
  EXPECT_EQ(engine_error, -1);
  BlockFile* closed = open.back();
  for (BlockFile* file : open) ASSERT_EQ(BlockFile::close(file), 0);
  EXPECT_EQ(BlockFile::read_block(closed, 1, buffer), -1);
  EXPECT_EQ(engine_error, -2);
}

TEST_F(BlockFileTest, ReadOnlyFileRefusesWrites) {
  write_file(path("ro.dat"), Bytes(4 + 8, 0));
  BlockFile* file = BlockFile::open(path("ro.dat").c_str(), "r", 4, 8, 2);
  ASSERT_NE(file, nullptr);
  std::uint8_t data[8] = {};
  EXPECT_EQ(BlockFile::write_block(file, 1, data), -1);
  EXPECT_EQ(engine_error, -2);
  EXPECT_EQ(BlockFile::lock(file, 2), -1);
  EXPECT_EQ(engine_error, -2);
  EXPECT_EQ(BlockFile::lock(file, 5), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(BlockFile::close(file), 0);
}

// With two buffers: a block read again while cached costs no read, the least recently used
// buffer is the one given up, and modified data reaches the file only when written back.
TEST_F(BlockFileTest, CacheReplacesTheLeastRecentlyUsedBufferAndWritesBack) {
  Image image;
  image.zeros(4);
  for (int k = 1; k <= 3; ++k) image.text(std::string(8, static_cast<char>('0' + k)), 8);
  write_file(path("cache.dat"), image.bytes);
  BlockFile* file = BlockFile::open(path("cache.dat").c_str(), "r+", 4, 8, 2);
  ASSERT_NE(file, nullptr);
  std::uint8_t data[8];
  clear_file_fault();
  ASSERT_EQ(BlockFile::read_block(file, 1, data), 0);
  ASSERT_EQ(BlockFile::read_block(file, 2, data), 0);
  ASSERT_EQ(BlockFile::read_block(file, 1, data), 0);  // cached
  EXPECT_EQ(file_call_counts().reads, 2);
  ASSERT_EQ(BlockFile::read_block(file, 3, data), 0);  // gives up block 2, not 1
  ASSERT_EQ(BlockFile::read_block(file, 1, data), 0);
  EXPECT_EQ(file_call_counts().reads, 3);
  ASSERT_EQ(BlockFile::read_block(file, 2, data), 0);
  EXPECT_EQ(file_call_counts().reads, 4);
  EXPECT_EQ(data[0], '2');

  std::uint8_t changed[2] = {'x', 'y'};
  ASSERT_EQ(BlockFile::write_block_part(file, 2, 3, changed, 2), 0);
  EXPECT_EQ(read_file(path("cache.dat"))[4 + 8 + 3], '2');  // still only in the cache
  ASSERT_EQ(BlockFile::sync(file), 0);
  Bytes after = read_file(path("cache.dat"));
  EXPECT_EQ(after[4 + 8 + 3], 'x');
  EXPECT_EQ(after[4 + 8 + 4], 'y');
  ASSERT_EQ(BlockFile::close(file), 0);
}

// A sync writes the modified blocks in the order of the file, a run of neighbours in one write.
// A write cut short fails the sync and leaves the whole run to be written again by the next.
TEST_F(BlockFileTest, SyncWritesNeighbouringBlocksTogether) {
  write_file(path("runs.dat"), Bytes(4 + 6 * 8, '.'));
  BlockFile* file = BlockFile::open(path("runs.dat").c_str(), "r+", 4, 8, 6);
  ASSERT_NE(file, nullptr);
  for (std::uint32_t block : {3u, 1u, 6u, 2u}) {
    const Bytes bytes(8, static_cast<std::uint8_t>('0' + block));
    ASSERT_EQ(BlockFile::write_block(file, block, bytes.data()), 0);
  }
  Bytes expected = read_file(path("runs.dat"));
  for (std::uint32_t block : {1u, 2u, 3u, 6u}) {
    std::fill_n(expected.begin() + 4 + (block - 1) * 8, 8, static_cast<std::uint8_t>('0' + block));
  }
  inject_file_fault(FileFault::short_write, 1);
  EXPECT_EQ(BlockFile::sync(file), -1);
  EXPECT_NE(read_file(path("runs.dat")), expected);
  clear_file_fault();
  ASSERT_EQ(BlockFile::sync(file), 0);
  EXPECT_EQ(file_call_counts().writes, 2);  // blocks 1 to 3, then block 6
  EXPECT_EQ(read_file(path("runs.dat")), expected);
  clear_file_fault();
  ASSERT_EQ(BlockFile::sync(file), 0);
  EXPECT_EQ(file_call_counts().writes, 0);  // nothing left modified
  ASSERT_EQ(BlockFile::close(file), 0);
}

// A held file keeps its blocks in memory: what it has is read once, changes and new blocks stay
// there through syncs, and closing writes them all and the header. Dropping what it holds
// leaves the file as it was.
TEST_F(BlockFileTest, HeldFileIsWrittenOnlyWhenClosed) {
  Image image;
  image.zeros(4);
  for (int k = 1; k <= 2; ++k) image.text(std::string(8, static_cast<char>('0' + k)), 8);
  for (bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "closed");
    write_file(path("held.dat"), image.bytes);
    BlockFile* file = BlockFile::open(path("held.dat").c_str(), "r+", 4, 8, 2);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(BlockFile::lock(file, 2), 0);
    ASSERT_EQ(BlockFile::hold(file), 0);
    clear_file_fault();
    for (std::uint32_t block = 2; block <= 6; ++block) {  // more blocks than the cache has
      const Bytes bytes(8, static_cast<std::uint8_t>('a' + block));
      ASSERT_EQ(BlockFile::write_block(file, block, bytes.data()), 0);
    }
    const std::uint8_t head[4] = {9, 9, 9, 9};
    ASSERT_EQ(BlockFile::write_header_part(file, 0, head, 4), 0);
    ASSERT_EQ(BlockFile::sync(file), 0);
    ASSERT_EQ(BlockFile::lock(file, 0), 0);
    ASSERT_EQ(BlockFile::lock(file, 2), 0);
    EXPECT_EQ(file->end_block, 7u);
    std::uint8_t data[8];
    for (std::uint32_t block = 1; block <= 6; ++block) {
      ASSERT_EQ(BlockFile::read_block(file, block, data), 0) << block;
      EXPECT_EQ(data[0], block == 1 ? '1' : 'a' + block) << block;
    }
    EXPECT_EQ(file_call_counts().writes, 0);
    EXPECT_EQ(file_call_counts().syncs, 0);
    EXPECT_EQ(read_file(path("held.dat")), image.bytes);
    if (dropped) ASSERT_EQ(BlockFile::drop_held(file), 0);
    ASSERT_EQ(BlockFile::close(file), 0);
    Bytes after = read_file(path("held.dat"));
    if (dropped) {
      EXPECT_EQ(after, image.bytes);
    } else {
      ASSERT_EQ(after.size(), 4u + 6 * 8);
      EXPECT_EQ(Bytes(after.begin(), after.begin() + 4), Bytes(4, 9));
      EXPECT_EQ(after[4 + 5 * 8], 'a' + 6);
      EXPECT_EQ(file_call_counts().syncs, 1);
    }
  }
}

// The caller's storage holds the header and the buffers, and stays the caller's.
TEST_F(BlockFileTest, BufferingInTheCallersStorage) {
  write_file(path("own.dat"), Bytes(4 + 2 * 8, 0));
  BlockFile* file = BlockFile::open(path("own.dat").c_str(), "r+", 4, 1, 0);
  ASSERT_NE(file, nullptr);
  Bytes storage(4 + 3 * 8, 0xEE);
  ASSERT_EQ(BlockFile::set_buffering(file, storage.data(), 8, 3), 0);
  EXPECT_EQ(file->flags & block_file_caller_storage, block_file_caller_storage);
  EXPECT_EQ(file->end_block, 3u);
  EXPECT_EQ(storage, Bytes(storage.size(), 0));  // emptied for use
  std::uint8_t data[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(BlockFile::write_block(file, 2, data), 0);
  // On a fresh list buffer 1 is the least recently used, so it takes the block.
  EXPECT_EQ(Bytes(storage.begin() + 4, storage.begin() + 4 + 8), Bytes(8, 9));
  ASSERT_EQ(BlockFile::set_buffering(file, nullptr, 8, 2), 0);  // written back, storage kept
  EXPECT_EQ(file->flags & block_file_caller_storage, 0);
  EXPECT_EQ(read_file(path("own.dat"))[4 + 8], 9);
  ASSERT_EQ(BlockFile::close(file), 0);
}

// A file open for reading only is read from a mapping while it is locked. Each lock finds the
// file as it is now: blocks written since (here by a second handle of this process, which the
// lock does not keep out) are read, and a file cut short ends the reads at its new end with -6
// instead of touching mapped bytes that are no longer there. Mapped reads count as reads and
// fail like them.
TEST_F(BlockFileTest, ReadOnlyFileReadsFollowTheFileFromLockToLock) {
  Image image;
  image.zeros(4);
  for (int k = 1; k <= 2; ++k) image.text(std::string(8, static_cast<char>('0' + k)), 8);
  write_file(path("mapped.dat"), image.bytes);
  BlockFile* reader = BlockFile::open(path("mapped.dat").c_str(), "r", 4, 8, 2);
  ASSERT_NE(reader, nullptr);
  std::uint8_t data[8];
  const std::uint8_t* view = nullptr;
  ASSERT_EQ(BlockFile::lock(reader, 1), 0);
  EXPECT_NE(reader->mapping, nullptr);
  clear_file_fault();
  ASSERT_EQ(BlockFile::read_block(reader, 2, data), 0);
  EXPECT_EQ(Bytes(data, data + 8), Bytes(8, '2'));
  ASSERT_EQ(BlockFile::view_block(reader, 1, &view), 0);
  EXPECT_EQ(Bytes(view, view + 8), Bytes(8, '1'));
  EXPECT_EQ(file_call_counts().reads, 2);
  inject_file_fault(FileFault::read_failure, 1);
  EXPECT_EQ(BlockFile::read_block_part(reader, 1, 2, data, 3), -1);
  EXPECT_EQ(engine_error, 5);
  clear_file_fault();

  BlockFile* writer = BlockFile::open(path("mapped.dat").c_str(), "r+", 4, 8, 0);
  ASSERT_NE(writer, nullptr);
  const Bytes changed(8, 'c');
  const Bytes appended(8, 'a');
  ASSERT_EQ(BlockFile::write_block(writer, 1, changed.data()), 0);
  ASSERT_EQ(BlockFile::write_block(writer, 3, appended.data()), 0);
  ASSERT_EQ(BlockFile::close(writer), 0);
  // Until the next lock the reader knows two blocks; the mapping shows the change at once.
  EXPECT_EQ(BlockFile::read_block(reader, 3, data), -1);
  EXPECT_EQ(engine_error, -6);
  ASSERT_EQ(BlockFile::lock(reader, 0), 0);
  ASSERT_EQ(BlockFile::lock(reader, 1), 0);
  EXPECT_EQ(reader->end_block, 4u);
  ASSERT_EQ(BlockFile::read_block(reader, 3, data), 0);
  EXPECT_EQ(Bytes(data, data + 8), appended);
  ASSERT_EQ(BlockFile::read_block(reader, 1, data), 0);
  EXPECT_EQ(Bytes(data, data + 8), changed);

  ASSERT_EQ(BlockFile::lock(reader, 0), 0);
  ASSERT_EQ(::truncate(path("mapped.dat").c_str(), 4 + 8 + 3), 0);  // block 2 cut to 3 bytes
  ASSERT_EQ(BlockFile::lock(reader, 1), 0);
  EXPECT_EQ(reader->end_block, 2u);
  for (std::uint32_t block : {2u, 3u}) {
    EXPECT_EQ(BlockFile::read_block(reader, block, data), -1) << block;
    EXPECT_EQ(engine_error, -6) << block;
  }
  ASSERT_EQ(BlockFile::view_block(reader, 1, &view), 0);
  EXPECT_EQ(Bytes(view, view + 8), changed);
  ASSERT_EQ(BlockFile::lock(reader, 0), 0);
  ASSERT_EQ(::truncate(path("mapped.dat").c_str(), 0), 0);
  ASSERT_EQ(BlockFile::lock(reader, 1), 0);
  EXPECT_EQ(reader->mapped_length, 0u);
  EXPECT_EQ(BlockFile::read_block(reader, 1, data), -1);
  EXPECT_EQ(engine_error, -6);
  ASSERT_EQ(BlockFile::close(reader), 0);
}

// A file open for writing is read through its cache, even while locked: the mapping only fills
// the cache's misses, since the cache holds changes before the file does. An unbuffered file has
// nothing to lend for a view.
TEST_F(BlockFileTest, WritableFilesAreReadThroughTheCache) {
  write_file(path("plain.dat"), Bytes(4 + 2 * 8, 7));
  BlockFile* file = BlockFile::open(path("plain.dat").c_str(), "r+", 4, 8, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(BlockFile::lock(file, 2), 0);
  const std::uint8_t* view = nullptr;
  EXPECT_EQ(BlockFile::view_block(file, 1, &view), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(BlockFile::set_buffering(file, nullptr, 8, 2), 0);
  ASSERT_EQ(BlockFile::view_block(file, 2, &view), 0);
  const std::uint8_t changed[2] = {1, 2};
  ASSERT_EQ(BlockFile::write_block_part(file, 2, 3, changed, 2), 0);
  // The view is the cache buffer itself, which holds the change before the file does.
  ASSERT_EQ(BlockFile::view_block(file, 2, &view), 0);
  EXPECT_NE(file->mapping, nullptr);
  EXPECT_NE(view, file->mapping + 4 + 8);
  EXPECT_EQ(view[3], 1);
  EXPECT_EQ(view[4], 2);
  EXPECT_EQ(read_file(path("plain.dat"))[4 + 8 + 3], 7);
  ASSERT_EQ(BlockFile::close(file), 0);
}

// A writable file grown by its own writes far past the room its mapping had is still read right
// where its one cache buffer misses; so is a block another handle changed between two locks,
// and a file cut short reads no further than its new end.
TEST_F(BlockFileTest, WritableFileMissesFollowItsGrowthAndOtherWriters) {
  write_file(path("grown.dat"), Bytes(4, 0));
  BlockFile* file = BlockFile::open(path("grown.dat").c_str(), "r+", 4, 100, 1);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(BlockFile::lock(file, 2), 0);
  const std::uint32_t blocks = 3000;  // 300 KB, several times the first mapping's room
  for (std::uint32_t k = 1; k <= blocks; ++k) {
    ASSERT_EQ(BlockFile::write_block(file, k, Bytes(100, static_cast<std::uint8_t>(k)).data()), 0);
  }
  std::uint8_t data[100];
  for (std::uint32_t k = 1; k <= blocks; k += 7) {
    ASSERT_EQ(BlockFile::read_block(file, k, data), 0) << k;
    ASSERT_EQ(Bytes(data, data + 100), Bytes(100, static_cast<std::uint8_t>(k))) << k;
  }
  EXPECT_GE(file->mapping_room, file->mapped_length);
  EXPECT_EQ(file->mapped_length, 4u + blocks * 100);
  ASSERT_EQ(BlockFile::lock(file, 0), 0);

  BlockFile* other = BlockFile::open(path("grown.dat").c_str(), "r+", 4, 100, 0);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(BlockFile::write_block(other, 5, Bytes(100, 0xEE).data()), 0);
  ASSERT_EQ(BlockFile::close(other), 0);
  ASSERT_EQ(::truncate(path("grown.dat").c_str(), 4 + 10 * 100), 0);
  ASSERT_EQ(BlockFile::lock(file, 2), 0);
  ASSERT_EQ(BlockFile::read_block(file, 5, data), 0);
  EXPECT_EQ(Bytes(data, data + 100), Bytes(100, 0xEE));
  EXPECT_EQ(BlockFile::read_block(file, 11, data), -1);
  EXPECT_EQ(engine_error, -6);
  ASSERT_EQ(BlockFile::close(file), 0);
}

// A lock held by another process: a conflicting lock fails at once with 11; shared locks mix.
TEST_F(BlockFileTest, LocksConflictBetweenProcesses) {
  write_file(path("shared.dat"), Bytes(4 + 8, 0));
  struct Case {
    int child_type;
    int parent_type;
    int result;
  } cases[] = {{2, 1, 11}, {2, 2, 11}, {1, 2, 11}, {1, 1, 0}, {4, 3, 11}, {3, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("child " + std::to_string(c.child_type) + " parent " +
                 std::to_string(c.parent_type));
    LockHolder holder([&]() {
      BlockFile* file = BlockFile::open(path("shared.dat").c_str(), "r+", 4, 8, 0);
      return file != nullptr && BlockFile::lock(file, c.child_type) == 0;
    });
    ASSERT_TRUE(holder.took());
    BlockFile* file = BlockFile::open(path("shared.dat").c_str(), "r+", 4, 8, 0);
    ASSERT_NE(file, nullptr);
    int result = BlockFile::lock(file, c.parent_type);
    EXPECT_EQ(result == 0 ? 0 : engine_error, c.result);
    ASSERT_EQ(BlockFile::close(file), 0);
  }
}

TEST_F(BlockFileTest, UnlockLetsAnotherProcessLock) {
  write_file(path("shared.dat"), Bytes(4 + 8, 0));
  BlockFile* file = BlockFile::open(path("shared.dat").c_str(), "r+", 4, 8, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(BlockFile::lock(file, 4), 0);
  auto child_can_lock = [&]() {
    pid_t child = fork();
    if (child == 0) {
      BlockFile* other = BlockFile::open(path("shared.dat").c_str(), "r+", 4, 8, 0);
      _exit(other != nullptr && BlockFile::lock(other, 2) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(child_can_lock());
  ASSERT_EQ(BlockFile::lock(file, 0), 0);
  EXPECT_TRUE(child_can_lock());
  ASSERT_EQ(BlockFile::close(file), 0);
}

}  // namespace
