// The B-tree index: an ordered set of fixed-size keys kept in a block file as a B+-tree. Every
// key lives in a leaf; internal nodes hold copies of separator keys; the nodes of each level are
// chained left and right, so the leaves can be walked in order. Each .KDX file is one index.
//
// File layout (every integer little-endian): a block file with a 30-byte header and blocks of
// 4*m + (m-1)*K + 10 bytes (m = order, K = key size).
//   Header   0  4  first free block (the block file's)
//            4  2  order m (> 2): at most m children, m-1 keys in a node
//            6  2  key size K
//            8  2  flags: bit 0 = an update is in progress
//           10  4  root node's block (0 = empty tree)
//           14  4  first (leftmost) leaf
//           18  4  last (rightmost) leaf
//           22  4  number of keys
//           26  4  height: number of levels (0 = empty, 1 = the root is a leaf)
//   Node     0  4  left neighbour on the same level (0 = none)
//            4  4  right neighbour on the same level (0 = none)
//            8  2  n, the number of keys
//           10  (m-1)*K   keys 1..m-1 in order, slots past n zero
//           10 + (m-1)*K  4*m   children 0..m-1: child i leads to the keys between key i and
//                             key i+1; all zero in a leaf (a node is a leaf when child 0 is 0)
// The key order comes from descriptors given at create and open, not stored in the file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/block_file.h"
#include "engine/field_types.h"

constexpr std::uint16_t index_header_size = 30;
constexpr std::uint16_t index_buffer_count = 12;

// Offsets in the index header and in a node block.
constexpr int index_header_order_offset = 4;
constexpr int index_header_key_size_offset = 6;
constexpr int index_header_flags_offset = 8;
constexpr int index_header_root_offset = 10;
constexpr int index_header_first_offset = 14;
constexpr int index_header_last_offset = 18;
constexpr int index_header_count_offset = 22;
constexpr int index_header_height_offset = 26;
constexpr int node_keys_offset = 10;

// The size of a node block for an order and key size, counted in 64 bits so that no header's
// numbers wrap it round to a small size.
constexpr std::uint64_t index_block_size(std::uint64_t order, std::uint64_t key_size) {
  return 4 * order + (order - 1) * key_size + 10;
}

// An order and key size an index can have: at least three children and one key byte, and a
// node block that a block file's 16-bit block size holds. Every product of the two (a node's
// keys, its children's offset) then fits in an int as well.
constexpr bool index_geometry_fits(std::uint64_t order, std::uint64_t key_size) {
  return order > 2 && key_size > 0 && index_block_size(order, key_size) <= 0xFFFF;
}

// Descriptor flags: the part orders ascending or descending.
constexpr std::uint16_t key_ascending = 1;
constexpr std::uint16_t key_descending = 2;

// One part of a key: bytes offset .. offset+length-1, compared with `compare`.
struct KeyDescriptor {
  std::int16_t offset = 0;
  std::int16_t length = 0;
  KeyCompare compare = nullptr;
  std::uint16_t flags = key_ascending;
};

// A place in the tree: a node and a 1-based key position in it.
struct IndexPosition {
  std::uint32_t node = 0;
  std::int16_t index = 0;
};

// A node in memory: room for one key and one child more than the block, for the moment a node
// overflows before it is split.
struct BTreeNode {
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  std::uint16_t count = 0;
  std::vector<std::uint8_t> keys;       // m keys of K bytes
  std::vector<std::uint32_t> children;  // m + 1 children
};

struct BTreeIndex {
  std::uint8_t header[index_header_size] = {};  // in-memory copy of the file header
  BlockFile* file = nullptr;
  std::uint16_t flags = 0;  // readable, writable, locked, write-locked; 0 = free slot
  std::vector<KeyDescriptor> descriptors;
  std::uint32_t cursor_node = 0;    // leaf holding the current key, 0 = none
  std::int16_t cursor_index = 0;    // 1-based position of the current key in that leaf
  BTreeNode cursor_buffer;          // copy of the cursor's leaf
  std::vector<IndexPosition> path;  // last search: entry 0 the leaf level, height-1 the root
  std::uint32_t walk_steps = 0;     // keys reached since the cursor was last placed
  bool walk_from_first = false;     // the cursor came there from the first key by next
  // Room the changes work in, kept from one change to the next: the node being changed, the
  // key carried up a level, and a block being written.
  BTreeNode change_node;
  std::vector<std::uint8_t> carried_key;
  std::vector<std::uint8_t> block_bytes;
  // Set by the owner of an index whose every change happens under another file's update flag
  // (the data file of a database): the index's own flag is then kept in memory only, and the
  // file is written once, with its header, when a change is done.
  bool covered = false;
  // Set by a database whose changes go through its change log: no flag is written, and the
  // header goes to the file with the change's blocks.
  bool logged = false;

  // Creates an empty index of order m (> 2) and key size K (fails with 17 when the file exists).
  static int create(const char* path, std::uint16_t order, std::uint16_t key_size,
                    int descriptor_count, const KeyDescriptor* descriptors);
  // Opens "r" or "r+"; a short file gives -48, a set update flag -42, bad descriptors 22.
  static BTreeIndex* open(const char* path, const char* mode, int descriptor_count,
                          const KeyDescriptor* descriptors);
  static int close(BTreeIndex* index);
  // As RecordFile::lock; a flagged index is refused with -42.
  static int lock(BTreeIndex* index, int type);

  // Inserts a key (-47 when it is there already); the cursor ends on the new key. Before a
  // split, keys move to the right and then the left neighbour under the same parent.
  static int insert(BTreeIndex* index, const void* key);
  // Removes a key (-46 when it is missing); the cursor ends cleared.
  static int remove(BTreeIndex* index, const void* key);
  // 1 found (cursor on it), 0 not found (cursor on the first key after it, or cleared when
  // there is none), -1 on error.
  static int search(BTreeIndex* index, const void* key);
  // The cursor goes to the first key; an empty index clears it and gives -46.
  static int first(BTreeIndex* index);
  // The cursor moves to the next key; after the last it is cleared (success); without a cursor
  // it goes to the first key. A walk checks the leaves it passes: the header's first leaf has
  // no left neighbour, each next leaf links back to the one before, the walk ends at the
  // header's last leaf, never takes more steps than the header counts keys, and a walk from
  // the first key meets exactly that many. Anything else is damage (-49, the cursor cleared),
  // so that a walk over a damaged index always ends.
  static int next(BTreeIndex* index);
  // Copies the K bytes of the current key (the buffer is zeroed first; no cursor gives -46).
  static int current_key(BTreeIndex* index, void* buffer);
  // The K bytes of the current key where the cursor's node holds them, valid until the cursor
  // moves; null without a cursor (or a lock).
  static const std::uint8_t* current_key_view(const BTreeIndex* index);
  // Puts the cursor on a node and key position; null clears it.
  static int set_cursor(BTreeIndex* index, const IndexPosition* position);

  // Reads the header again, after a change was dropped or replayed; the cursor is cleared.
  static int reload(BTreeIndex* index);

  // Geometry and counts from the in-memory header (0 for a bad handle).
  static std::uint16_t order(const BTreeIndex* index);
  static std::uint16_t key_size(const BTreeIndex* index);
  static std::uint32_t key_count(const BTreeIndex* index);
  static std::uint32_t height(const BTreeIndex* index);
};

// The left node's key count after redistributing two internal nodes of left_count and
// right_count keys: the separator is rotated down into the emptier side, half the difference
// moves across, and a key moves up from the fuller side. The bulk builder shares it.
int internal_left_count(int left_count, int right_count);
