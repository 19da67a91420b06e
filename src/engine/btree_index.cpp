// The B-tree index: a B+-tree of fixed-size keys over a block file, with the nodes of each
// level chained left and right, a cursor on one key, and the search path kept for the walk back
// up on insert and delete. An overfull node first sends keys to its right, then its left
// neighbour under the same parent, and splits only when both are too full.
#include "engine/btree_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/slot_table.h"
#include "engine/update_flag.h"

namespace {

BTreeIndex indexes[engine_slot_count];

bool is_slot(const BTreeIndex* index) { return is_slot(index, indexes); }

int check_handle(const BTreeIndex* index) { return check_slot(index, indexes, -43); }

bool is_locked(const BTreeIndex* index) {
  return (index->flags & (slot_locked | slot_write_locked)) != 0;
}

std::uint32_t header_u32(const BTreeIndex* index, int offset) {
  return get_u32(index->header + offset);
}
void set_header_u32(BTreeIndex* index, int offset, std::uint32_t value) {
  put_u32(index->header + offset, value);
}
int order_of(const BTreeIndex* index) { return get_u16(index->header + index_header_order_offset); }
int key_size_of(const BTreeIndex* index) {
  return get_u16(index->header + index_header_key_size_offset);
}
std::uint32_t root_of(const BTreeIndex* index) {
  return header_u32(index, index_header_root_offset);
}
std::uint32_t height_of(const BTreeIndex* index) {
  return header_u32(index, index_header_height_offset);
}

bool descriptors_valid(int key_size, int count, const KeyDescriptor* descriptors) {
  if (count < 1 || descriptors == nullptr) return false;
  int end = 0;
  for (int i = 0; i < count; ++i) {
    const KeyDescriptor& part = descriptors[i];
    if (part.offset < end || part.length < 1 || part.compare == nullptr || part.flags > 3)
      return false;
    end = part.offset + part.length;
    if (end > key_size) return false;
  }
  return true;
}

// Compares two keys part by part; a descending part reverses its result.
int compare_keys(const BTreeIndex* index, const std::uint8_t* a, const std::uint8_t* b) {
  for (const KeyDescriptor& part : index->descriptors) {
    int result = part.compare(a + part.offset, b + part.offset, part.length);
    if (result != 0) {
      int sign = result < 0 ? -1 : 1;
      return (part.flags & key_descending) ? -sign : sign;
    }
  }
  return 0;
}

// ---- Nodes in memory and in their blocks ----

void size_node(const BTreeIndex* index, BTreeNode* node) {
  int m = order_of(index);
  node->keys.assign(static_cast<std::size_t>(m) * key_size_of(index), 0);
  node->children.assign(static_cast<std::size_t>(m) + 1, 0);
  node->left = node->right = 0;
  node->count = 0;
}

BTreeNode new_node(const BTreeIndex* index) {
  BTreeNode node;
  size_node(index, &node);
  return node;
}

std::uint8_t* key_at(const BTreeIndex* index, BTreeNode* node, int position) {
  return node->keys.data() + static_cast<std::size_t>(position - 1) * key_size_of(index);
}
const std::uint8_t* key_at(const BTreeIndex* index, const BTreeNode* node, int position) {
  return node->keys.data() + static_cast<std::size_t>(position - 1) * key_size_of(index);
}

bool is_leaf(const BTreeNode& node) { return node.children[0] == 0; }

// The children of a node block start after its m-1 key slots.
const std::uint8_t* block_children(const BTreeIndex* index, const std::uint8_t* bytes) {
  return bytes + node_keys_offset + (order_of(index) - 1) * key_size_of(index);
}

// Reads a node into `node`, reusing its storage: the block is read in place (the mapping or a
// cache buffer) and copied once.
int read_node(BTreeIndex* index, std::uint32_t block, BTreeNode* node) {
  int m = order_of(index);
  int k = key_size_of(index);
  const std::uint8_t* bytes = nullptr;
  if (BlockFile::view_block(index->file, block, &bytes) != 0) return -1;
  node->keys.resize(static_cast<std::size_t>(m) * k);
  node->children.resize(static_cast<std::size_t>(m) + 1);
  node->left = get_u32(bytes);
  node->right = get_u32(bytes + 4);
  node->count = get_u16(bytes + 8);
  if (node->count > m - 1) return fail(-49);
  std::memcpy(node->keys.data(), bytes + node_keys_offset, static_cast<std::size_t>(m - 1) * k);
  std::memset(node->keys.data() + static_cast<std::size_t>(m - 1) * k, 0, k);
  const std::uint8_t* children = block_children(index, bytes);
  for (int i = 0; i < m; ++i) node->children[i] = get_u32(children + 4 * i);
  node->children[m] = 0;
  return 0;
}

// Writes a node; key slots past its count and children past count + 1 are zero in the block.
int write_node(BTreeIndex* index, std::uint32_t block, const BTreeNode& node) {
  int m = order_of(index);
  int k = key_size_of(index);
  if (node.count > m - 1) return fail(-49);
  std::vector<std::uint8_t>& bytes = index->block_bytes;
  bytes.assign(index_block_size(m, k), 0);
  put_u32(bytes.data(), node.left);
  put_u32(bytes.data() + 4, node.right);
  put_u16(bytes.data() + 8, node.count);
  std::memcpy(bytes.data() + node_keys_offset, node.keys.data(),
              static_cast<std::size_t>(node.count) * k);
  std::uint8_t* children = bytes.data() + node_keys_offset + (m - 1) * k;
  if (!is_leaf(node)) {
    for (int i = 0; i <= node.count; ++i) put_u32(children + 4 * i, node.children[i]);
  }
  return BlockFile::write_block(index->file, block, bytes.data());
}

// Puts a key at a 1-based position with `right_child` to its right; the keys from that
// position and the children to their right move one place on.
void insert_in_node(const BTreeIndex* index, BTreeNode* node, int position, const std::uint8_t* key,
                    std::uint32_t right_child) {
  int k = key_size_of(index);
  std::uint8_t* at = key_at(index, node, position);
  std::memmove(at + k, at, static_cast<std::size_t>(node->count - position + 1) * k);
  std::memcpy(at, key, k);
  for (int i = node->count + 1; i > position; --i) node->children[i] = node->children[i - 1];
  node->children[position] = right_child;
  ++node->count;
}

// Takes out the key at a 1-based position and the child to its right.
void remove_from_node(const BTreeIndex* index, BTreeNode* node, int position) {
  int k = key_size_of(index);
  std::uint8_t* at = key_at(index, node, position);
  std::memmove(at, at + k, static_cast<std::size_t>(node->count - position) * k);
  std::memset(key_at(index, node, node->count), 0, k);
  for (int i = position; i < node->count; ++i) node->children[i] = node->children[i + 1];
  node->children[node->count] = 0;
  --node->count;
}

// Position of a key in a node: found at the first equal key, else the first greater key
// (count + 1 past the last).
int position_in_keys(const BTreeIndex* index, const std::uint8_t* keys, int count,
                     const std::uint8_t* key, bool* found) {
  const int k = key_size_of(index);
  for (int i = 1; i <= count; ++i) {
    int result = compare_keys(index, keys + static_cast<std::size_t>(i - 1) * k, key);
    if (result == 0) {
      *found = true;
      return i;
    }
    if (result > 0) {
      *found = false;
      return i;
    }
  }
  *found = false;
  return count + 1;
}

int position_in_node(const BTreeIndex* index, const BTreeNode& node, const std::uint8_t* key,
                     bool* found) {
  return position_in_keys(index, node.keys.data(), node.count, key, found);
}

// ---- Header and update flag ----

bool update_pending(const BTreeIndex* index) {
  return (get_u16(index->header + index_header_flags_offset) & update_in_progress) != 0;
}

int set_update_flag(BTreeIndex* index, bool on) {
  if (index->logged) return on ? 0 : write_logged_header(index->file, index->header, index_header_size);
  if (index->covered)
    return write_covered_update_flag(index->file, index->header, index_header_size,
                                     index_header_flags_offset, on);
  return write_update_flag(index->file, index->header, index_header_size,
                           index_header_flags_offset, on);
}

// Every node but the root has at least two children, so 32-bit block numbers never make a
// taller tree than this; a larger height in a header is damage.
constexpr std::uint32_t tallest_tree = 33;

// Reads the header. Its order and key size give the size of every node, so a pair that cannot
// be is damage, and so is a pair other than the one an open index sized its buffers for.
int read_header(BTreeIndex* index) {
  std::uint8_t header[index_header_size];
  if (BlockFile::read_header(index->file, header) != 0) {
    if (engine_error == -6) return fail(-48);
    return -1;
  }
  const bool sized = order_of(index) != 0;
  if (sized && std::memcmp(header + index_header_order_offset,
                           index->header + index_header_order_offset, 4) != 0)
    return fail(-49);
  std::memcpy(index->header, header, index_header_size);
  if (!index_geometry_fits(order_of(index), key_size_of(index))) return fail(-49);
  if (update_pending(index)) return fail(-42);
  if (height_of(index) > tallest_tree) return fail(-49);
  return 0;
}

// The header as an open finds it: an update flag seen without a lock is judged as the record
// file's is (another program's change in progress is judged when the index is locked).
int read_header_at_open(BTreeIndex* index) {
  if (read_header(index) == 0) return 0;
  if (engine_error != -42) return -1;
  if (BlockFile::lock(index->file, 1) != 0) return engine_error == 11 ? succeed() : -1;
  int result = read_header(index);
  int error = engine_error;
  BlockFile::lock(index->file, 0);
  return result == 0 ? succeed() : fail(error);
}

// ---- Cursor and search ----

void clear_cursor(BTreeIndex* index) {
  index->cursor_node = 0;
  index->cursor_index = 0;
  index->cursor_buffer.count = 0;
  index->walk_steps = 0;
  index->walk_from_first = false;
}

// A walk found the leaves out of step with each other or with the header.
int walk_damaged(BTreeIndex* index) {
  clear_cursor(index);
  return fail(-49);
}

int set_cursor_to(BTreeIndex* index, std::uint32_t node, int position) {
  if (read_node(index, node, &index->cursor_buffer) != 0) return -1;
  index->cursor_node = node;
  index->cursor_index = static_cast<std::int16_t>(position);
  return 0;
}

// Puts the cursor on the first key of a leaf reached by a walk; a walk never meets an empty
// leaf in a sound index.
int enter_leaf(BTreeIndex* index, std::uint32_t leaf) {
  if (set_cursor_to(index, leaf, 1) != 0) {
    clear_cursor(index);
    return -1;
  }
  if (index->cursor_buffer.count == 0 || !is_leaf(index->cursor_buffer)) return walk_damaged(index);
  return succeed();
}

void size_path(BTreeIndex* index) { index->path.assign(height_of(index) + 1, IndexPosition{}); }

// Walks from the root to the leaf where the key is or belongs, recording each level's node and
// position in the path (one past an equal key, so that equal keys are followed right). The
// cursor ends on the found key or on the first key after it (possibly one past the leaf's end).
// Returns 1 found, 0 not found, -1 on error.
int search_from_root(BTreeIndex* index, const std::uint8_t* key) {
  clear_cursor(index);
  std::uint32_t height = height_of(index);
  std::uint32_t block = root_of(index);
  if (block == 0) {
    if (height > 0) return fail(-49);
    return 0;
  }
  if (height == 0 || height > tallest_tree) return fail(-49);
  if (index->path.size() < height + 1) size_path(index);
  bool found = false;
  // The internal levels are searched in their blocks where they lie; only the leaf is copied,
  // into the cursor's node.
  for (int level = static_cast<int>(height) - 1; level > 0; --level) {
    const std::uint8_t* bytes = nullptr;
    if (BlockFile::view_block(index->file, block, &bytes) != 0) return -1;
    const int count = get_u16(bytes + 8);
    const std::uint8_t* children = block_children(index, bytes);
    if (count > order_of(index) - 1) return fail(-49);
    if (get_u32(children) == 0 || count == 0) return fail(-49);
    int position = position_in_keys(index, bytes + node_keys_offset, count, key, &found);
    if (found) ++position;
    index->path[level] = IndexPosition{block, static_cast<std::int16_t>(position)};
    block = get_u32(children + 4 * (position - 1));
  }
  BTreeNode& leaf = index->cursor_buffer;
  if (read_node(index, block, &leaf) != 0) {
    leaf.count = 0;
    return -1;
  }
  if (!is_leaf(leaf) || leaf.count == 0) {
    leaf.count = 0;
    return fail(-49);
  }
  int position = position_in_node(index, leaf, key, &found);
  index->path[0] = IndexPosition{block, static_cast<std::int16_t>(position + (found ? 1 : 0))};
  index->cursor_node = block;
  index->cursor_index = static_cast<std::int16_t>(position);
  return found ? 1 : 0;
}

// ---- Splitting and redistribution ----

// Splits a node holding m keys at c = m/2 + 1 into itself and a new right neighbour. A leaf
// keeps keys 1..c-1 and hands c..m on (key c is copied up); an internal node hands on c+1..m
// and moves key c up. The separator is left in `separator`, the new block in `new_block`.
int split_node(BTreeIndex* index, std::uint32_t block, BTreeNode* node, std::uint8_t* separator,
               std::uint32_t* new_block) {
  int k = key_size_of(index);
  int n = node->count;
  int c = n / 2 + 1;
  bool leaf = is_leaf(*node);
  std::uint32_t right_block = 0;
  if (BlockFile::allocate_block(index->file, &right_block) != 0) return -1;
  BTreeNode right = new_node(index);
  right.left = block;
  right.right = node->right;
  std::memcpy(separator, key_at(index, node, c), k);
  int first_moved = leaf ? c : c + 1;
  right.count = static_cast<std::uint16_t>(n - first_moved + 1);
  std::memcpy(key_at(index, &right, 1), key_at(index, node, first_moved),
              static_cast<std::size_t>(right.count) * k);
  if (!leaf) {
    for (int i = 0; i <= right.count; ++i) right.children[i] = node->children[c + i];
  }
  std::memset(key_at(index, node, c), 0, static_cast<std::size_t>(n - c + 1) * k);
  for (int i = c; i <= n; ++i) node->children[i] = 0;
  node->count = static_cast<std::uint16_t>(c - 1);
  node->right = right_block;
  if (write_node(index, right_block, right) != 0) return -1;
  if (write_node(index, block, *node) != 0) return -1;
  if (right.right != 0) {
    std::uint8_t link[4];
    put_u32(link, right_block);
    if (BlockFile::write_block_part(index->file, right.right, 0, link, 4) != 0) return -1;
  } else if (leaf) {
    set_header_u32(index, index_header_last_offset, right_block);
  }
  *new_block = right_block;
  return 0;
}

// Shares the keys of two neighbours under one parent, whose key `separator_position` lies
// between them, and writes all three. Leaves move half the difference across and take a copy
// of the right node's first key as separator; internal nodes also pass the separator through.
int redistribute(BTreeIndex* index, std::uint32_t left_block, BTreeNode* left,
                 std::uint32_t right_block, BTreeNode* right, std::uint32_t parent_block,
                 BTreeNode* parent, int separator_position) {
  int k = key_size_of(index);
  bool leaf = is_leaf(*left);
  // All keys (and for internal nodes the separator between them) in order, then cut again.
  std::vector<std::uint8_t> keys;
  std::vector<std::uint32_t> children;
  keys.insert(keys.end(), left->keys.begin(), left->keys.begin() + left->count * k);
  children.insert(children.end(), left->children.begin(), left->children.begin() + left->count + 1);
  if (!leaf) {
    const std::uint8_t* separator = key_at(index, parent, separator_position);
    keys.insert(keys.end(), separator, separator + k);
  }
  keys.insert(keys.end(), right->keys.begin(), right->keys.begin() + right->count * k);
  children.insert(children.end(), right->children.begin(),
                  right->children.begin() + right->count + 1);
  int total = static_cast<int>(keys.size()) / k;
  int left_count;
  int right_count;
  if (leaf) {
    int moved = std::abs(left->count - right->count) / 2;
    left_count = left->count > right->count ? left->count - moved : left->count + moved;
    right_count = total - left_count;
  } else {
    left_count = internal_left_count(left->count, right->count);
    right_count = total - left_count - 1;
  }
  if (left_count > order_of(index) - 1 || right_count > order_of(index) - 1) return fail(-49);
  std::uint32_t left_neighbours[2] = {left->left, left->right};
  std::uint32_t right_neighbours[2] = {right->left, right->right};
  size_node(index, left);
  size_node(index, right);
  left->left = left_neighbours[0];
  left->right = left_neighbours[1];
  right->left = right_neighbours[0];
  right->right = right_neighbours[1];
  left->count = static_cast<std::uint16_t>(left_count);
  std::memcpy(left->keys.data(), keys.data(), static_cast<std::size_t>(left_count) * k);
  right->count = static_cast<std::uint16_t>(right_count);
  int right_start = leaf ? left_count : left_count + 1;
  std::memcpy(right->keys.data(), keys.data() + static_cast<std::size_t>(right_start) * k,
              static_cast<std::size_t>(right_count) * k);
  std::uint8_t* separator = key_at(index, parent, separator_position);
  if (leaf) {
    std::memcpy(separator, right->keys.data(), k);
  } else {
    for (int i = 0; i <= left_count; ++i) left->children[i] = children[i];
    for (int i = 0; i <= right_count; ++i) right->children[i] = children[left_count + 1 + i];
    std::memcpy(separator, keys.data() + static_cast<std::size_t>(left_count) * k, k);
  }
  if (write_node(index, left_block, *left) != 0) return -1;
  if (write_node(index, right_block, *right) != 0) return -1;
  return write_node(index, parent_block, *parent);
}

// Joins a right node into its left neighbour under the same parent (the separator comes down
// first between internal nodes), frees the right block and takes the separator and its right
// child out of the parent, which the caller writes.
int merge_nodes(BTreeIndex* index, std::uint32_t left_block, BTreeNode* left,
                std::uint32_t right_block, const BTreeNode& right, BTreeNode* parent,
                int separator_position) {
  int k = key_size_of(index);
  bool leaf = is_leaf(*left);
  int extra = leaf ? 0 : 1;
  if (left->count + extra + right.count > order_of(index) - 1) return fail(-49);
  if (!leaf) {
    insert_in_node(index, left, left->count + 1, key_at(index, parent, separator_position),
                   right.children[0]);
  }
  int start = left->count;
  std::memcpy(key_at(index, left, start + 1), right.keys.data(),
              static_cast<std::size_t>(right.count) * k);
  for (int i = 1; i <= right.count; ++i) left->children[start + i] = right.children[i];
  left->count = static_cast<std::uint16_t>(start + right.count);
  left->right = right.right;
  if (BlockFile::free_block(index->file, right_block) != 0) return -1;
  if (right.right != 0) {
    std::uint8_t link[4];
    put_u32(link, left_block);
    if (BlockFile::write_block_part(index->file, right.right, 0, link, 4) != 0) return -1;
  } else if (leaf) {
    set_header_u32(index, index_header_last_offset, left_block);
  }
  remove_from_node(index, parent, separator_position);
  return write_node(index, left_block, *left);
}

// ---- The insert and remove steps between setting and clearing the update flag ----

int insert_key(BTreeIndex* index, const std::uint8_t* key) {
  int k = key_size_of(index);
  int m = order_of(index);
  std::uint32_t height = height_of(index);
  std::vector<std::uint8_t>& carried = index->carried_key;  // the key going into this node
  carried.assign(key, key + k);
  std::uint32_t carried_child = 0;  // and the node to its right
  std::uint32_t old_root = 0;
  if (height > 0) {
    BTreeNode& node = index->change_node;
    int position = index->path[0].index;
    std::uint32_t cursor_node = 0;
    int cursor_position = 0;
    for (std::uint32_t level = 0;; ++level) {
      std::uint32_t block = index->path[level].node;
      int node_position = index->path[level].index;
      if (read_node(index, block, &node) != 0) return -1;
      insert_in_node(index, &node, node_position, carried.data(), carried_child);
      if (node.count <= m - 1) {
        if (write_node(index, block, node) != 0) return -1;
        if (level == 0) {
          cursor_node = block;
          cursor_position = position;
        }
        break;
      }
      if (level + 1 == height) {
        // The root overflows: split it and grow a new root above.
        if (split_node(index, block, &node, carried.data(), &carried_child) != 0) return -1;
        if (level == 0) {
          bool in_left = position <= node.count;
          cursor_node = in_left ? block : carried_child;
          cursor_position = in_left ? position : position - node.count;
        }
        old_root = block;
        break;
      }
      std::uint32_t parent_block = index->path[level + 1].node;
      int child = index->path[level + 1].index - 1;
      BTreeNode parent;
      if (read_node(index, parent_block, &parent) != 0) return -1;
      BTreeNode neighbour;
      if (child < parent.count) {
        std::uint32_t right_block = parent.children[child + 1];
        if (read_node(index, right_block, &neighbour) != 0) return -1;
        if (node.count + neighbour.count <= 2 * (m - 1)) {
          if (redistribute(index, block, &node, right_block, &neighbour, parent_block, &parent,
                           child + 1) != 0)
            return -1;
          if (level == 0) {
            bool in_left = position <= node.count;
            cursor_node = in_left ? block : right_block;
            cursor_position = in_left ? position : position - node.count;
          }
          break;
        }
      }
      if (child > 0) {
        std::uint32_t left_block = parent.children[child - 1];
        if (read_node(index, left_block, &neighbour) != 0) return -1;
        if (node.count + neighbour.count <= 2 * (m - 1)) {
          position += neighbour.count;
          if (redistribute(index, left_block, &neighbour, block, &node, parent_block, &parent,
                           child) != 0)
            return -1;
          if (level == 0) {
            bool in_left = position <= neighbour.count;
            cursor_node = in_left ? left_block : block;
            cursor_position = in_left ? position : position - neighbour.count;
          }
          break;
        }
      }
      if (split_node(index, block, &node, carried.data(), &carried_child) != 0) return -1;
      if (level == 0) {
        bool in_left = position <= node.count;
        cursor_node = in_left ? block : carried_child;
        cursor_position = in_left ? position : position - node.count;
      }
    }
    if (old_root == 0) {
      if (set_cursor_to(index, cursor_node, cursor_position) != 0) return -1;
      return 0;
    }
    index->cursor_node = cursor_node;
    index->cursor_index = static_cast<std::int16_t>(cursor_position);
  }
  // A new root: the separator of the old root's split, or the first key of an empty tree.
  std::uint32_t root_block = 0;
  if (BlockFile::allocate_block(index->file, &root_block) != 0) return -1;
  BTreeNode root = new_node(index);
  root.count = 1;
  std::memcpy(key_at(index, &root, 1), carried.data(), k);
  root.children[0] = old_root;
  root.children[1] = carried_child;
  if (write_node(index, root_block, root) != 0) return -1;
  set_header_u32(index, index_header_root_offset, root_block);
  set_header_u32(index, index_header_height_offset, height + 1);
  size_path(index);
  if (height == 0) {
    set_header_u32(index, index_header_first_offset, root_block);
    set_header_u32(index, index_header_last_offset, root_block);
    index->cursor_node = root_block;
    index->cursor_index = 1;
  }
  return set_cursor_to(index, index->cursor_node, index->cursor_index);
}

int remove_key(BTreeIndex* index) {
  int m = order_of(index);
  int minimum = (m + 1) / 2 - 1;
  std::uint32_t height = height_of(index);
  BTreeNode node;
  if (read_node(index, index->path[0].node, &node) != 0) return -1;
  remove_from_node(index, &node, index->cursor_index);
  for (std::uint32_t level = 0;; ++level) {
    std::uint32_t block = index->path[level].node;
    if (node.count >= minimum && !(level + 1 == height && node.count == 0)) {
      return write_node(index, block, node);
    }
    if (level + 1 == height) {
      if (node.count > 0) return write_node(index, block, node);
      // An empty root gives way to its only child, or the tree becomes empty.
      std::uint32_t child = node.children[0];
      set_header_u32(index, index_header_root_offset, child);
      set_header_u32(index, index_header_height_offset, height - 1);
      if (child == 0) {
        set_header_u32(index, index_header_first_offset, 0);
        set_header_u32(index, index_header_last_offset, 0);
      }
      return BlockFile::free_block(index->file, block);
    }
    std::uint32_t parent_block = index->path[level + 1].node;
    int child = index->path[level + 1].index - 1;
    BTreeNode parent;
    if (read_node(index, parent_block, &parent) != 0) return -1;
    BTreeNode right;
    BTreeNode left;
    std::uint32_t right_block = child < parent.count ? parent.children[child + 1] : 0;
    std::uint32_t left_block = child > 0 ? parent.children[child - 1] : 0;
    if (right_block != 0) {
      if (read_node(index, right_block, &right) != 0) return -1;
      if (node.count + right.count >= 2 * minimum) {
        return redistribute(index, block, &node, right_block, &right, parent_block, &parent,
                            child + 1);
      }
    }
    if (left_block != 0) {
      if (read_node(index, left_block, &left) != 0) return -1;
      if (left.count + node.count >= 2 * minimum) {
        index->path[level].index = static_cast<std::int16_t>(index->path[level].index + left.count);
        return redistribute(index, left_block, &left, block, &node, parent_block, &parent, child);
      }
    }
    if (right_block != 0) {
      if (merge_nodes(index, block, &node, right_block, right, &parent, child + 1) != 0) return -1;
    } else if (left_block != 0) {
      if (merge_nodes(index, left_block, &left, block, node, &parent, child) != 0) return -1;
    } else {
      return fail(-8);
    }
    node = parent;
  }
}

}  // namespace

int internal_left_count(int left_count, int right_count) {
  int a = left_count;
  int b = right_count;
  if (b < a) {
    ++b;
  } else {
    ++a;
  }
  int moved = std::abs(a - b) / 2;
  if (a > b) {
    a -= moved;
    b += moved;
  } else {
    a += moved;
    b -= moved;
  }
  if (b < a) --a;
  return a;
}

int BTreeIndex::create(const char* path, std::uint16_t order, std::uint16_t key_size,
                       int descriptor_count, const KeyDescriptor* descriptors) {
  if (path == nullptr || !index_geometry_fits(order, key_size) ||
      !descriptors_valid(key_size, descriptor_count, descriptors))
    return fail(22);
  BTreeIndex* index = free_slot(indexes);
  if (index == nullptr) return fail(-41);
  std::uint8_t header[index_header_size] = {};
  put_u16(header + index_header_order_offset, order);
  put_u16(header + index_header_key_size_offset, key_size);
  BlockFile* file = BlockFile::open(path, "c", index_header_size, 1, 0);
  if (file == nullptr) return -1;
  int result = BlockFile::write_header(file, header);
  int error = engine_error;
  if (BlockFile::close(file) != 0 && result == 0) {
    result = -1;
    error = engine_error;
  }
  if (result != 0) return fail(error);
  return succeed();
}

BTreeIndex* BTreeIndex::open(const char* path, const char* mode, int descriptor_count,
                             const KeyDescriptor* descriptors) {
  if (path == nullptr || mode == nullptr) {
    fail(22);
    return nullptr;
  }
  BTreeIndex* index = free_slot(indexes);
  if (index == nullptr) {
    fail(-41);
    return nullptr;
  }
  std::uint16_t flags;
  if (!read_write_flags(mode, &flags)) {
    fail(22);
    return nullptr;
  }
  *index = BTreeIndex{};
  index->file = BlockFile::open(path, mode, index_header_size, 1, 0);
  if (index->file == nullptr) {
    int error = engine_error;
    *index = BTreeIndex{};
    fail(error);
    return nullptr;
  }
  index->flags = flags;
  int result = read_header_at_open(index);
  if (result == 0 && !descriptors_valid(key_size_of(index), descriptor_count, descriptors))
    result = fail(22);
  if (result == 0) {
    try {
      index->descriptors.assign(descriptors, descriptors + descriptor_count);
      size_path(index);
      size_node(index, &index->cursor_buffer);
    } catch (const std::bad_alloc&) {
      result = fail(12);
    }
  }
  if (result == 0 && BlockFile::set_buffering(index->file, nullptr,
                                              static_cast<std::uint16_t>(index_block_size(
                                                  order_of(index), key_size_of(index))),
                                              index_buffer_count) != 0)
    result = -1;
  if (result != 0) {
    int error = engine_error;
    BlockFile::close(index->file);
    *index = BTreeIndex{};
    fail(error);
    return nullptr;
  }
  clear_cursor(index);
  succeed();
  return index;
}

int BTreeIndex::close(BTreeIndex* index) {
  if (check_handle(index) != 0) return -1;
  return close_over_block_file(index);
}

int BTreeIndex::lock(BTreeIndex* index, int type) {
  if (check_handle(index) != 0) return -1;
  if (type == 0) {
    clear_cursor(index);
    index->flags &= static_cast<std::uint16_t>(~(slot_locked | slot_write_locked));
    if (BlockFile::lock(index->file, 0) != 0) return -1;
    return succeed();
  }
  if (check_lock_type(index->flags, type, -43) != 0) return -1;
  bool was_locked = (index->flags & slot_locked) != 0;
  if (BlockFile::lock(index->file, type) != 0) return -1;
  if (!was_locked) {
    if (read_header(index) != 0) {
      int error = engine_error;
      BlockFile::lock(index->file, 0);
      return fail(error);
    }
    size_path(index);
  }
  set_lock_flags(&index->flags, type);
  return succeed();
}

int BTreeIndex::reload(BTreeIndex* index) {
  if (check_handle(index) != 0) return -1;
  clear_cursor(index);
  if (read_header(index) != 0) return -1;
  size_path(index);
  return succeed();
}

int BTreeIndex::insert(BTreeIndex* index, const void* key) {
  if (check_handle(index) != 0) return -1;
  if (key == nullptr) return fail(22);
  if (!(index->flags & slot_write_locked)) return fail(-45);
  if (update_pending(index)) return fail(-42);
  const auto* bytes = static_cast<const std::uint8_t*>(key);
  int found = search_from_root(index, bytes);
  if (found < 0) return -1;
  if (found == 1) return fail(-47);
  if (set_update_flag(index, true) != 0) return -1;
  if (insert_key(index, bytes) != 0) return -1;
  index->walk_steps = 1;
  set_header_u32(index, index_header_count_offset,
                 header_u32(index, index_header_count_offset) + 1);
  if (set_update_flag(index, false) != 0) return -1;
  return succeed();
}

int BTreeIndex::remove(BTreeIndex* index, const void* key) {
  if (check_handle(index) != 0) return -1;
  if (key == nullptr) return fail(22);
  if (!(index->flags & slot_write_locked)) return fail(-45);
  if (update_pending(index)) return fail(-42);
  int found = search_from_root(index, static_cast<const std::uint8_t*>(key));
  if (found < 0) return -1;
  if (found == 0) {
    clear_cursor(index);
    return fail(-46);
  }
  if (set_update_flag(index, true) != 0) return -1;
  int result = remove_key(index);
  clear_cursor(index);
  if (result != 0) return -1;
  set_header_u32(index, index_header_count_offset,
                 header_u32(index, index_header_count_offset) - 1);
  if (set_update_flag(index, false) != 0) return -1;
  return succeed();
}

int BTreeIndex::search(BTreeIndex* index, const void* key) {
  if (check_handle(index) != 0) return -1;
  if (key == nullptr) return fail(22);
  if (!(index->flags & slot_locked)) return fail(-45);
  int found = search_from_root(index, static_cast<const std::uint8_t*>(key));
  if (found < 0) return -1;
  if (found == 0 && index->cursor_node != 0 && index->cursor_index > index->cursor_buffer.count) {
    // Past the leaf's last key: the first key after it is the first of the next leaf.
    index->cursor_index = static_cast<std::int16_t>(index->cursor_buffer.count);
    if (next(index) != 0) return -1;
  }
  succeed();
  return found;
}

int BTreeIndex::first(BTreeIndex* index) {
  if (check_handle(index) != 0) return -1;
  if (!is_locked(index)) return fail(-45);
  std::uint32_t leaf = header_u32(index, index_header_first_offset);
  clear_cursor(index);
  if (leaf == 0) return fail(-46);
  if (enter_leaf(index, leaf) != 0) return -1;
  if (index->cursor_buffer.left != 0 || header_u32(index, index_header_count_offset) == 0)
    return walk_damaged(index);
  index->walk_steps = 1;
  index->walk_from_first = true;
  return succeed();
}

int BTreeIndex::next(BTreeIndex* index) {
  if (check_handle(index) != 0) return -1;
  if (!is_locked(index)) return fail(-45);
  if (index->cursor_node == 0) {
    if (header_u32(index, index_header_first_offset) == 0) return succeed();
    return first(index);
  }
  const std::uint32_t key_count = header_u32(index, index_header_count_offset);
  const std::uint32_t steps = index->walk_steps;
  const bool from_first = index->walk_from_first;
  const std::uint32_t leaf = index->cursor_node;
  const std::uint32_t right = index->cursor_buffer.right;
  if (index->cursor_index < index->cursor_buffer.count) {
    if (steps >= key_count) return walk_damaged(index);
    ++index->cursor_index;
    ++index->walk_steps;
    return succeed();
  }
  clear_cursor(index);
  if (right == 0) {
    if (leaf != header_u32(index, index_header_last_offset) || (from_first && steps != key_count))
      return walk_damaged(index);
    return succeed();
  }
  if (steps >= key_count) return walk_damaged(index);
  if (enter_leaf(index, right) != 0) return -1;
  if (index->cursor_buffer.left != leaf) return walk_damaged(index);
  index->walk_steps = steps + 1;
  index->walk_from_first = from_first;
  return succeed();
}

int BTreeIndex::current_key(BTreeIndex* index, void* buffer) {
  if (check_handle(index) != 0) return -1;
  if (buffer == nullptr) return fail(22);
  if (!(index->flags & slot_locked)) return fail(-45);
  std::memset(buffer, 0, key_size_of(index));
  if (index->cursor_node == 0 || index->cursor_index < 1 ||
      index->cursor_index > index->cursor_buffer.count)
    return fail(-46);
  std::memcpy(buffer, key_at(index, &index->cursor_buffer, index->cursor_index),
              key_size_of(index));
  return succeed();
}

const std::uint8_t* BTreeIndex::current_key_view(const BTreeIndex* index) {
  if (!is_slot(index) || !is_open(index) || !(index->flags & slot_locked)) return nullptr;
  if (index->cursor_node == 0 || index->cursor_index < 1 ||
      index->cursor_index > index->cursor_buffer.count)
    return nullptr;
  return key_at(index, &index->cursor_buffer, index->cursor_index);
}

int BTreeIndex::set_cursor(BTreeIndex* index, const IndexPosition* position) {
  if (check_handle(index) != 0) return -1;
  clear_cursor(index);
  if (position == nullptr) return succeed();
  if (position->node == 0) return fail(-46);
  if (read_node(index, position->node, &index->cursor_buffer) != 0) {
    clear_cursor(index);
    return fail(engine_error == -6 ? -46 : engine_error);
  }
  if (index->cursor_buffer.count == 0 || position->index < 1 ||
      position->index > index->cursor_buffer.count) {
    clear_cursor(index);
    return fail(-46);
  }
  index->cursor_node = position->node;
  index->cursor_index = position->index;
  index->walk_steps = 1;
  return succeed();
}

std::uint16_t BTreeIndex::order(const BTreeIndex* index) {
  return is_slot(index) && is_open(index) ? static_cast<std::uint16_t>(order_of(index)) : 0;
}
std::uint16_t BTreeIndex::key_size(const BTreeIndex* index) {
  return is_slot(index) && is_open(index) ? static_cast<std::uint16_t>(key_size_of(index)) : 0;
}
std::uint32_t BTreeIndex::key_count(const BTreeIndex* index) {
  return is_slot(index) && is_open(index) ? header_u32(index, index_header_count_offset) : 0;
}
std::uint32_t BTreeIndex::height(const BTreeIndex* index) {
  return is_slot(index) && is_open(index) ? height_of(index) : 0;
}
