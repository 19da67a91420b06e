// B-tree index: splits, redistribution, merges, the cursor walk and the file images they make.
#include "engine/btree_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/field_types.h"
#include "engine/update_flag.h"
#include "engine_test_support.h"

namespace {

// A single part starting at byte 0 and 4 bytes long covers the whole key, so order depends on
// nothing but the number itself.
const KeyDescriptor number_key[1] = {{0, 4, compare_uint32, key_ascending}};

// Keys are little-endian unsigned 32-bit numbers.
Bytes key(std::uint32_t value) {
  Bytes bytes(4);
  put_u32(bytes.data(), value);
  return bytes;
}

// The tests share one file, index.kdx. They drive it through the handle from open_new, then
// compare its bytes with images built by node, index_header and join.
class BTreeIndexTest : public EngineTest {
 protected:
  // Returns an index opened for update and holding lock mode 4, the mode under which the tests
  // insert and remove. The part count is fixed at 1, so a caller's descriptor array must describe
  // the key in one part.
  BTreeIndex* open_new(std::uint16_t order, const KeyDescriptor* descriptors = number_key) {
    EXPECT_EQ(BTreeIndex::create(path("index.kdx").c_str(), order, 4, 1, descriptors), 0);
    BTreeIndex* index = BTreeIndex::open(path("index.kdx").c_str(), "r+", 1, descriptors);
    EXPECT_NE(index, nullptr);
    if (index != nullptr) {
      EXPECT_EQ(BTreeIndex::lock(index, 4), 0);
    }
    return index;
  }
  // A failed ASSERT leaves only this helper, so the calling test carries on with the keys inserted
  // so far.
  static void insert_all(BTreeIndex* index, std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t value : values)
      ASSERT_EQ(BTreeIndex::insert(index, key(value).data()), 0) << value;
  }
  // Returns 0 when the cursor is on no key. The tests store keys from 1 upwards, so 0 cannot be
  // mistaken for a stored key.
  static std::uint32_t current(BTreeIndex* index) {
    Bytes bytes(4);
    if (BTreeIndex::current_key(index, bytes.data()) != 0) return 0;
    return get_u32(bytes.data());
  }
  // Collects the keys in index order. Stepping past the last key succeeds and sets cursor_node to
  // 0, which is what ends the loop. If first fails, as it does on an empty index, the result is
  // empty.
  static std::vector<std::uint32_t> walk(BTreeIndex* index) {
    std::vector<std::uint32_t> values;
    if (BTreeIndex::first(index) != 0) return values;
    while (index->cursor_node != 0) {
      values.push_back(current(index));
      EXPECT_EQ(BTreeIndex::next(index), 0);
    }
    return values;
  }
  // Checks the file by path with the ascending descriptor, so an index built with another order
  // has to call check_index itself.
  void expect_sound() {
    CheckReport report = check_index(path("index.kdx").c_str(), 1, number_key);
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
  }
};

// One node block of an index with 4-byte keys, laid out field by field.
Bytes node(int order, std::uint32_t left, std::uint32_t right, std::vector<std::uint32_t> keys,
           std::vector<std::uint32_t> children = {}) {
  Image image;
  // Two 4-byte sibling links and a 2-byte key count come first, so the keys start at byte 10. A
  // link of 0 means no neighbour on that side.
  image.u32(left).u32(right).u16(static_cast<std::uint32_t>(keys.size()));
  // All order - 1 key slots and all order child slots are written, in leaves too, with 0 in the
  // unused ones. At order 4 a block is therefore 10 + 12 + 16 = 38 bytes. Since whole files are
  // compared, slots that an operation vacates must be zeroed as well.
  for (int i = 0; i < order - 1; ++i) image.u32(i < static_cast<int>(keys.size()) ? keys[i] : 0);
  for (int i = 0; i < order; ++i)
    image.u32(i < static_cast<int>(children.size()) ? children[i] : 0);
  return image.bytes;
}

Bytes index_header(int order, std::uint32_t free, std::uint32_t root, std::uint32_t first,
                   std::uint32_t last, std::uint32_t count, std::uint32_t height) {
  Image image;
  // The fields add up to 30 bytes, and block 1 starts right after them. The key length is fixed at
  // 4, like the keys made by key().
  image.u32(free).u16(order).u16(4).u16(0).u32(root).u32(first).u32(last).u32(count).u32(height);
  return image.bytes;
}

// The parts must be given in file order: the header, then blocks 1, 2, 3 and so on, because a
// block's number follows from its position.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Creating an index allocates no node block: the file is just the 30-byte header, with 0 standing
// for no free block, no root and no first or last leaf.
TEST_F(BTreeIndexTest, CreatedIndexIsAnEmptyHeader) {
  ASSERT_EQ(BTreeIndex::create(path("index.kdx").c_str(), 11, 4, 1, number_key), 0);
  EXPECT_EQ(read_file(path("index.kdx")), index_header(11, 0, 0, 0, 0, 0, 0));
}

// Keys 1..11 into order 11: the eleventh splits the root leaf into 5 + 6 keys under a new root
// holding a copy of key 6.
TEST_F(BTreeIndexTest, EleventhKeySplitsTheRootLeafFiveAndSix) {
  BTreeIndex* index = open_new(11);
  insert_all(index, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(BTreeIndex::height(index), 1u);
  insert_all(index, {11});
  EXPECT_EQ(BTreeIndex::height(index), 2u);
  // Insert leaves the cursor on the new key. Positions count from 1, so key 11 is the sixth in
  // leaf 2, which holds 6 to 11.
  EXPECT_EQ(index->cursor_node, 2u);
  EXPECT_EQ(index->cursor_index, 6);
  EXPECT_EQ(current(index), 11u);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  // The new right leaf takes block 2 before the new root takes block 3, so the root is the last
  // block in the file.
  EXPECT_EQ(read_file(path("index.kdx")),
            join({index_header(11, 0, 3, 1, 2, 11, 2), node(11, 0, 2, {1, 2, 3, 4, 5}),
                  node(11, 1, 0, {6, 7, 8, 9, 10, 11}), node(11, 0, 0, {6}, {1, 2})}));
}

// Order 4 (three keys a node). A full leaf sends its last key to the right neighbour instead of
// splitting; a full last leaf sends its first key to the left neighbour; only when both
// neighbours are full does the leaf split.
TEST_F(BTreeIndexTest, FullLeafRedistributesWithItsNeighboursBeforeSplitting) {
  BTreeIndex* index = open_new(4);
  insert_all(index, {10, 20, 30, 40, 5});  // 5 10 | 20 30 40 is full on the right, not the left
  // The split of 10 20 30 40 gives 10 20 | 30 40, and 5 then fills the left leaf. With 7 it would
  // hold 5 7 10 20, so 20 moves to the right leaf and replaces 30 as the separator in the root.
  insert_all(index, {7});
  EXPECT_EQ(current(index), 7u);
  ASSERT_EQ(BTreeIndex::lock(index, 0), 0);
  EXPECT_EQ(read_file(path("index.kdx")),
            join({index_header(4, 0, 3, 1, 2, 6, 2), node(4, 0, 2, {5, 7, 10}),
                  node(4, 1, 0, {20, 30, 40}), node(4, 0, 0, {20}, {1, 2})}));

  // Mode 0 gave up the lock, so mode 4 has to be taken again before the next change.
  ASSERT_EQ(BTreeIndex::lock(index, 4), 0);
  ASSERT_EQ(BTreeIndex::remove(index, key(5).data()), 0);  // 7 10 | 20 30 40
  // The right leaf would hold 20 30 40 50. Its first key, 20, goes left into the room that
  // removing 5 made, and 30 becomes the separator. The cursor must follow the shift: 50 ends up at
  // position 3, not 4.
  insert_all(index, {50});
  EXPECT_EQ(current(index), 50u);
  EXPECT_EQ(index->cursor_node, 2u);
  EXPECT_EQ(index->cursor_index, 3);
  ASSERT_EQ(BTreeIndex::lock(index, 0), 0);
  EXPECT_EQ(read_file(path("index.kdx")),
            join({index_header(4, 0, 3, 1, 2, 6, 2), node(4, 0, 2, {7, 10, 20}),
                  node(4, 1, 0, {30, 40, 50}), node(4, 0, 0, {30}, {1, 2})}));

  ASSERT_EQ(BTreeIndex::lock(index, 4), 0);
  // The last leaf has no right neighbour and its left one is full at 7 10 20. The new leaf becomes
  // block 4 because the root already occupies block 3, so block order and key order differ from
  // here on.
  insert_all(index, {60});  // both leaves full: 30 40 | 50 60 in a new block
  EXPECT_EQ(index->cursor_node, 4u);
  EXPECT_EQ(index->cursor_index, 2);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  EXPECT_EQ(
      read_file(path("index.kdx")),
      join({index_header(4, 0, 3, 1, 4, 7, 2), node(4, 0, 2, {7, 10, 20}), node(4, 1, 4, {30, 40}),
            node(4, 0, 0, {30, 50}, {1, 2, 4}), node(4, 2, 0, {50, 60})}));
  expect_sound();
}

// An inner node splits 5 + 5 at order 11 with its sixth key moving up.
TEST_F(BTreeIndexTest, InnerNodeSplitsFiveAndFiveWithTheSixthKeyMovingUp) {
  BTreeIndex* index = open_new(11);
  std::uint32_t value = 0;
  while (BTreeIndex::height(index) < 3) {
    ASSERT_EQ(BTreeIndex::insert(index, key(++value).data()), 0);
    // Bounds the loop in case the tree never reaches three levels.
    ASSERT_LT(value, 1000u);
  }
  std::uint32_t root = get_u32(index->header + index_header_root_offset);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  Bytes file = read_file(path("index.kdx"));
  // Blocks are numbered from 1 and follow the 30-byte header. At order 11 a block is 10 + 40 + 44
  // = 94 bytes, so block 3 starts at 30 + 2 * 94 = 218.
  auto block = [&](std::uint32_t k) {
    return file.data() + 30 + (k - 1) * index_block_size(11, 4);
  };
  const std::uint8_t* top = block(root);
  ASSERT_EQ(get_u16(top + 8), 1);
  // The children come after all ten key slots, however many are in use. A root with one key has
  // two children, read here from the first two child slots.
  std::uint32_t children_offset = node_keys_offset + 10 * 4;
  const std::uint8_t* left = block(get_u32(top + children_offset));
  const std::uint8_t* right = block(get_u32(top + children_offset + 4));
  EXPECT_EQ(get_u16(left + 8), 5);
  EXPECT_EQ(get_u16(right + 8), 5);
  // The key that moved up is between the two halves and in neither.
  std::uint32_t up = get_u32(top + node_keys_offset);
  // An offset of 4 * 4 reaches the fifth and last key of the left node. A leaf split keeps its
  // separator as the right leaf's first key, whereas here 5 + 1 + 5 accounts for all eleven keys.
  EXPECT_LT(get_u32(left + node_keys_offset + 4 * 4), up);
  EXPECT_GT(get_u32(right + node_keys_offset), up);
  expect_sound();
}

// Deleting from 1..11 (leaves 1-5 | 6-11): key 1 borrows from the right neighbour, key 2 then
// merges both leaves, and the root left without keys gives way to the leaf.
TEST_F(BTreeIndexTest, DeletesRedistributeThenMergeAndShrinkTheTree) {
  BTreeIndex* index = open_new(11);
  insert_all(index, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // This leaves four keys in the left leaf, one too few, while the right leaf has six and can
  // spare key 6. The separator becomes 7, the new first key on the right.
  ASSERT_EQ(BTreeIndex::remove(index, key(1).data()), 0);
  EXPECT_EQ(index->cursor_node, 0u);
  ASSERT_EQ(BTreeIndex::lock(index, 0), 0);
  EXPECT_EQ(read_file(path("index.kdx")),
            join({index_header(11, 0, 3, 1, 2, 10, 2), node(11, 0, 2, {2, 3, 4, 5, 6}),
                  node(11, 1, 0, {7, 8, 9, 10, 11}), node(11, 0, 0, {7}, {1, 2})}));
  ASSERT_EQ(BTreeIndex::lock(index, 4), 0);
  // Now the leaves hold four and five keys, so neither can lend, and the nine keys fit into one
  // leaf.
  ASSERT_EQ(BTreeIndex::remove(index, key(2).data()), 0);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  // A free block keeps the number of the next free block in its first four bytes and zeros after
  // that. Block 2 is freed by the merge and block 3, the old root, after it, so the header points
  // to 3, 3 points to 2, and 2 ends the chain. The file does not shrink.
  Image free_block_2, free_block_3;
  free_block_2.u32(0).zeros(index_block_size(11, 4) - 4);
  free_block_3.u32(2).zeros(index_block_size(11, 4) - 4);
  EXPECT_EQ(read_file(path("index.kdx")),
            join({index_header(11, 3, 1, 1, 1, 9, 1), node(11, 0, 0, {3, 4, 5, 6, 7, 8, 9, 10, 11}),
                  free_block_2.bytes, free_block_3.bytes}));
  expect_sound();
}

// Order 5 (T = 2), three levels. Deleting 60 merges its leaf with the right one, so the right
// inner node R = {80} falls below T and borrows from its left neighbour L = {20 30 40 50}: the
// separator 60 comes down into R with L's last child, one key crosses (L 3, R 3), and since R
// is then not the smaller, R's first key 50 goes up, leaving L {20 30 40} and R {60 80}.
TEST_F(BTreeIndexTest, InnerNodeBorrowingFromTheLeftSendsTheRightNodesFirstKeyUp) {
  // The tree is written by hand to get exactly this shape. Entry i is block i + 1: leaves 1 to 8,
  // inner nodes 9 and 10, root 11. The header's count of 16 covers the leaf keys only, not the
  // separators.
  std::vector<Bytes> blocks = {
      node(5, 0, 2, {10, 11}), node(5, 1, 3, {20, 21}), node(5, 2, 4, {30, 31}),
      node(5, 3, 5, {40, 41}), node(5, 4, 6, {50, 51}), node(5, 5, 7, {60, 61}),
      node(5, 6, 8, {70, 71}), node(5, 7, 0, {80, 81}),
      node(5, 0, 10, {20, 30, 40, 50}, {1, 2, 3, 4, 5}), node(5, 9, 0, {70, 80}, {6, 7, 8}),
      node(5, 0, 0, {60}, {9, 10})};
  Bytes image = index_header(5, 0, 11, 1, 8, 16, 3);
  for (const Bytes& block : blocks) image.insert(image.end(), block.begin(), block.end());
  write_file(path("index.kdx"), image);
  BTreeIndex* index = BTreeIndex::open(path("index.kdx").c_str(), "r+", 1, number_key);
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(BTreeIndex::lock(index, 4), 0);
  ASSERT_EQ(BTreeIndex::remove(index, key(60).data()), 0);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  Image free_block;
  free_block.u32(0).zeros(index_block_size(5, 4) - 4);
  // Leaf 6 absorbs leaf 7, which becomes the free block, and leaf 8's left link changes from 7 to
  // 6. Child 5 moves from block 9 to block 10. Key 60 is gone from the leaves but stays as a
  // separator in block 10, where it still divides 50 51 from 61 70 71.
  EXPECT_EQ(read_file(path("index.kdx")),
            join({index_header(5, 7, 11, 1, 8, 15, 3), blocks[0], blocks[1], blocks[2], blocks[3],
                  blocks[4], node(5, 5, 8, {61, 70, 71}), free_block.bytes,
                  node(5, 6, 0, {80, 81}), node(5, 0, 10, {20, 30, 40}, {1, 2, 3, 4}),
                  node(5, 9, 0, {60, 80}, {5, 6, 8}), node(5, 0, 0, {50}, {9, 10})}));
  expect_sound();
}

// At order 3 a node holds at most two keys, so twenty keys make a tree of several levels, and
// emptying it exercises merges at each of them.
TEST_F(BTreeIndexTest, DeletingEverythingEmptiesTheTreeAndReusesItsBlocks) {
  BTreeIndex* index = open_new(3);
  for (std::uint32_t v = 1; v <= 20; ++v) ASSERT_EQ(BTreeIndex::insert(index, key(v).data()), 0);
  std::size_t length = read_file(path("index.kdx")).size();
  // The unsigned counter stops the loop on reaching 0, before it could wrap.
  for (std::uint32_t v = 20; v >= 1; --v) ASSERT_EQ(BTreeIndex::remove(index, key(v).data()), 0);
  EXPECT_EQ(BTreeIndex::height(index), 0u);
  EXPECT_EQ(BTreeIndex::key_count(index), 0u);
  EXPECT_EQ(get_u32(index->header + index_header_root_offset), 0u);
  EXPECT_EQ(get_u32(index->header + index_header_first_offset), 0u);
  EXPECT_EQ(get_u32(index->header + index_header_last_offset), 0u);
  EXPECT_EQ(BTreeIndex::first(index), -1);
  EXPECT_EQ(engine_error, -46);
  // The same keys in the same order need as many blocks as before. The file can keep its old
  // length only if they all come from the free chain.
  for (std::uint32_t v = 1; v <= 20; ++v) ASSERT_EQ(BTreeIndex::insert(index, key(v).data()), 0);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  EXPECT_EQ(read_file(path("index.kdx")).size(), length);  // no block more than the first time
  expect_sound();
}

// Search returns 1 for an exact match and 0 otherwise. After a 0 the cursor still stands on the
// next greater key, if there is one, so a range scan can start from a key that is not stored.
TEST_F(BTreeIndexTest, SearchLandsOnTheKeyOrTheFirstKeyAfterIt) {
  BTreeIndex* index = open_new(11);
  for (std::uint32_t v = 10; v <= 110; v += 10)
    ASSERT_EQ(BTreeIndex::insert(index, key(v).data()), 0);
  // Leaves hold 10..50 and 60..110.
  struct Case {
    std::uint32_t sought;
    int result;
    std::uint32_t node;  // 0: cursor cleared
    int position;
  } cases[] = {
      {30, 1, 1, 3},  {60, 1, 2, 1},  {5, 0, 1, 1},
      {35, 0, 1, 4},  {55, 0, 2, 1},   // between the leaves: the first key of the right leaf
      {110, 1, 2, 6}, {111, 0, 0, 0},  // past every key: cleared
  };
  // 55 sorts below the separator 60 and so belongs under leaf 1, whose last key is 50. The next
  // key has to be found across the leaf boundary, at position 1 of leaf 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sought);
    EXPECT_EQ(BTreeIndex::search(index, key(c.sought).data()), c.result);
    EXPECT_EQ(index->cursor_node, c.node);
    EXPECT_EQ(index->cursor_index, c.position);
  }
  ASSERT_EQ(BTreeIndex::close(index), 0);
}

// Running off the end is not an error: next returns 0 with engine_error 0, and a cleared cursor is
// the only sign. Calling next on a cleared cursor goes to the first key.
TEST_F(BTreeIndexTest, NextAfterTheLastKeyClearsTheCursorThenStartsAgain) {
  BTreeIndex* index = open_new(3);
  insert_all(index, {3, 1, 2});
  ASSERT_EQ(BTreeIndex::search(index, key(3).data()), 1);
  ASSERT_EQ(BTreeIndex::next(index), 0);
  EXPECT_EQ(index->cursor_node, 0u);
  EXPECT_EQ(engine_error, 0);
  // Filling the buffer with 0xFF shows that a failing current_key really writes zeros into it.
  Bytes buffer(4, 0xFF);
  EXPECT_EQ(BTreeIndex::current_key(index, buffer.data()), -1);
  EXPECT_EQ(engine_error, -46);
  EXPECT_EQ(buffer, Bytes(4, 0));
  ASSERT_EQ(BTreeIndex::next(index), 0);
  EXPECT_EQ(current(index), 1u);
  EXPECT_EQ(walk(index), (std::vector<std::uint32_t>{1, 2, 3}));
  ASSERT_EQ(BTreeIndex::close(index), 0);
}

// A duplicate insert reports -47 and removing an absent key reports -46. The file is compared byte
// for byte, so neither failure may leave a trace in it.
TEST_F(BTreeIndexTest, DuplicateAndMissingKeysLeaveTheIndexUnchanged) {
  BTreeIndex* index = open_new(4);
  insert_all(index, {1, 2, 3, 4, 5});
  Bytes before = read_file(path("index.kdx"));
  EXPECT_EQ(BTreeIndex::insert(index, key(3).data()), -1);
  EXPECT_EQ(engine_error, -47);
  EXPECT_EQ(BTreeIndex::remove(index, key(9).data()), -1);
  EXPECT_EQ(engine_error, -46);
  EXPECT_EQ(index->cursor_node, 0u);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  EXPECT_EQ(read_file(path("index.kdx")), before);
}

// The flag reverses the order while the comparison function stays the same, so first lands on the
// greatest key, 9.
TEST_F(BTreeIndexTest, DescendingPartReversesTheOrder) {
  const KeyDescriptor descending[1] = {{0, 4, compare_uint32, key_descending}};
  BTreeIndex* index = open_new(3, descending);
  insert_all(index, {5, 1, 9, 3, 7});
  EXPECT_EQ(walk(index), (std::vector<std::uint32_t>{9, 7, 5, 3, 1}));
  ASSERT_EQ(BTreeIndex::close(index), 0);
  // The checker needs the descriptors the index was built with, since the ascending ones would not
  // match this key order.
  CheckReport report = check_index(path("index.kdx").c_str(), 1, descending);
  EXPECT_TRUE(report.faults.empty()) << faults_of(report);
}

// Parts must be non-empty, lie inside the key, come in offset order without overlap, and each have
// a comparison. With a 4-byte key, {2, 4} would reach byte 5, and {0, 3} with {2, 2} would share
// byte 2.
TEST_F(BTreeIndexTest, DescriptorsMustFitTheKey) {
  struct Case {
    const char* name;
    std::vector<KeyDescriptor> parts;
  } cases[] = {
      {"past the key", {{2, 4, compare_uint32, key_ascending}}},
      {"overlapping",
       {{0, 3, compare_uint32, key_ascending}, {2, 2, compare_uint32, key_ascending}}},
      {"out of order",
       {{2, 2, compare_uint32, key_ascending}, {0, 2, compare_uint32, key_ascending}}},
      {"empty part", {{0, 0, compare_uint32, key_ascending}}},
      {"no comparison", {{0, 4, nullptr, key_ascending}}},
      {"bad flags", {{0, 4, compare_uint32, 4}}},
      {"no parts", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Order 5 and key length 4 are accepted further down with a valid descriptor, so the refusal
    // here comes from the parts alone.
    EXPECT_EQ(BTreeIndex::create(path("bad.kdx").c_str(), 5, 4, static_cast<int>(c.parts.size()),
                                 c.parts.data()),
              -1);
    EXPECT_EQ(engine_error, 22);
  }
  // Order 2 is refused, while other tests work with order 3.
  EXPECT_EQ(BTreeIndex::create(path("bad.kdx").c_str(), 2, 4, 1, number_key), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(BTreeIndex::create(path("good.kdx").c_str(), 5, 4, 1, number_key), 0);
  const KeyDescriptor too_long[1] = {{0, 5, compare_uint32, key_ascending}};
  // Open has to check the parts against the key length stored in the file, because its caller
  // passes none: five bytes do not fit the stored 4.
  EXPECT_EQ(BTreeIndex::open(path("good.kdx").c_str(), "r", 1, too_long), nullptr);
  EXPECT_EQ(engine_error, 22);
}

TEST_F(BTreeIndexTest, OpenRefusesShortAndFlaggedFiles) {
  // One byte less than the 30-byte header.
  write_file(path("short.kdx"), Bytes(29, 0));
  EXPECT_EQ(BTreeIndex::open(path("short.kdx").c_str(), "r", 1, number_key), nullptr);
  EXPECT_EQ(engine_error, -48);
  Bytes flagged = index_header(5, 0, 0, 0, 0, 0, 0);
  // The header is that of an empty index apart from this flag, so the flag alone makes open fail
  // with -42.
  flagged[index_header_flags_offset] = update_in_progress;
  write_file(path("flagged.kdx"), flagged);
  EXPECT_EQ(BTreeIndex::open(path("flagged.kdx").c_str(), "r+", 1, number_key), nullptr);
  EXPECT_EQ(engine_error, -42);
  EXPECT_EQ(BTreeIndex::open(path("missing.kdx").c_str(), "r", 1, number_key), nullptr);
  EXPECT_EQ(engine_error, 2);
}

TEST_F(BTreeIndexTest, OperationsNeedTheirLocks) {
  BTreeIndex* index = open_new(5);
  insert_all(index, {1, 2});
  // Mode 3 is enough to search but not to insert or remove. Mode 0 holds no lock, so even reading
  // fails with -45.
  ASSERT_EQ(BTreeIndex::lock(index, 3), 0);
  EXPECT_EQ(BTreeIndex::insert(index, key(3).data()), -1);
  EXPECT_EQ(engine_error, -45);
  EXPECT_EQ(BTreeIndex::remove(index, key(1).data()), -1);
  EXPECT_EQ(engine_error, -45);
  EXPECT_EQ(BTreeIndex::search(index, key(1).data()), 1);
  ASSERT_EQ(BTreeIndex::lock(index, 0), 0);
  EXPECT_EQ(BTreeIndex::search(index, key(1).data()), -1);
  EXPECT_EQ(engine_error, -45);
  EXPECT_EQ(BTreeIndex::first(index), -1);
  EXPECT_EQ(engine_error, -45);
  ASSERT_EQ(BTreeIndex::close(index), 0);
  // Using the handle after close is deliberate: the call has to report -43, not the missing-lock
  // error -45.
  EXPECT_EQ(BTreeIndex::first(index), -1);
  EXPECT_EQ(engine_error, -43);

  BTreeIndex* reader = BTreeIndex::open(path("index.kdx").c_str(), "r", 1, number_key);
  ASSERT_NE(reader, nullptr);
  // A handle opened with "r" is refused lock mode 2.
  EXPECT_EQ(BTreeIndex::lock(reader, 2), -1);
  EXPECT_EQ(engine_error, -43);
  ASSERT_EQ(BTreeIndex::close(reader), 0);
}

TEST_F(BTreeIndexTest, SetCursorNeedsAKeyAtThePosition) {
  BTreeIndex* index = open_new(11);
  insert_all(index, {1, 2, 3});
  // Three keys fit in one leaf, block 1. The list tries its last key, one position past it,
  // position 0, which is invalid because positions start at 1, and a block that does not exist.
  IndexPosition positions[] = {{1, 3}, {1, 4}, {1, 0}, {7, 1}};
  int results[] = {0, -46, -46, -46};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    int result = BTreeIndex::set_cursor(index, &positions[i]);
    // engine_error is read only after a failure, so 0 in results stands for a successful call.
    EXPECT_EQ(result == 0 ? 0 : engine_error, results[i]);
  }
  // Sets the valid position again, so the check of key 3 does not depend on where the failed calls
  // left the cursor.
  ASSERT_EQ(BTreeIndex::set_cursor(index, &positions[0]), 0);
  EXPECT_EQ(current(index), 3u);
  // A null position is a valid request that clears the cursor.
  ASSERT_EQ(BTreeIndex::set_cursor(index, nullptr), 0);
  EXPECT_EQ(index->cursor_node, 0u);
  ASSERT_EQ(BTreeIndex::close(index), 0);
}

}  // namespace
