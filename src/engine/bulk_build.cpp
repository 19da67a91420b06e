// One-pass building of a database's files. The data file is written as the records come: each
// record's block goes out once the next record (or the end) gives its next link. An index is
// held in memory as the very blocks of its file, and takes every key by the steps of
// BTreeIndex::insert (search from the root, insert, then the right neighbour, the left
// neighbour or a split, a new root when the root splits), so that every node, link and block
// number comes out as the engine's inserts would leave them.
#include "engine/bulk_build.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/btree_index.h"
#include "engine/file_io.h"
#include "engine/slot_table.h"
#include "engine/update_flag.h"

namespace {

// The reason of a failed system call, or a short write that gave none.
int system_error() { return errno != 0 ? errno : -8; }

// Writes all of the bytes at a position of the file.
int write_at(int handle, off_t position, const std::uint8_t* bytes, std::size_t length) {
  errno = 0;
  if (file_seek(handle, position) != position) return fail(system_error());
  errno = 0;
  if (file_write(handle, bytes, length) != static_cast<ssize_t>(length)) return fail(system_error());
  return 0;
}

constexpr std::size_t output_chunk = 1 << 20;

}  // namespace

// An index in memory: the node blocks of its file (block b at (b - 1) * block_size) and the
// header fields, worked on through node copies as the engine reads and writes them.
struct BulkIndex {
  struct Node {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    int count = 0;
    std::vector<std::uint8_t> keys;       // room for m keys
    std::vector<std::uint32_t> children;  // room for m + 1 children
  };
  struct Step {
    std::uint32_t node = 0;
    int position = 0;
  };

  std::string path;
  int m = database_index_order;
  int k = 0;
  std::uint32_t block_size = 0;
  KeyDescriptor parts[2];
  bool unique = false;
  std::vector<std::uint8_t> blocks;
  std::uint32_t root = 0, first = 0, last = 0, count = 0, height = 0;
  std::vector<Step> path_steps;  // the last search: entry 0 the leaf level

  std::uint8_t* image(std::uint32_t block) { return blocks.data() + (block - 1) * block_size; }
  std::uint8_t* key_at(Node& node, int position) { return node.keys.data() + (position - 1) * k; }
  static bool is_leaf(const Node& node) { return node.children[0] == 0; }

  int compare(const std::uint8_t* a, const std::uint8_t* b) const {
    for (const KeyDescriptor& part : parts) {
      int result = part.compare(a + part.offset, b + part.offset, part.length);
      if (result != 0) return result < 0 ? -1 : 1;
    }
    return 0;
  }

  void size(Node& node) const {
    node.keys.assign(static_cast<std::size_t>(m) * k, 0);
    node.children.assign(static_cast<std::size_t>(m) + 1, 0);
    node.left = node.right = 0;
    node.count = 0;
  }

  void read(std::uint32_t block, Node& node) {
    const std::uint8_t* bytes = image(block);
    size(node);
    node.left = get_u32(bytes);
    node.right = get_u32(bytes + 4);
    node.count = get_u16(bytes + 8);
    std::memcpy(node.keys.data(), bytes + node_keys_offset, static_cast<std::size_t>(m - 1) * k);
    const std::uint8_t* children = bytes + node_keys_offset + (m - 1) * k;
    for (int i = 0; i < m; ++i) node.children[i] = get_u32(children + 4 * i);
  }

  // As the engine writes a node: key slots past its count and the children of a leaf zero.
  void write(std::uint32_t block, const Node& node) {
    std::uint8_t* bytes = image(block);
    std::memset(bytes, 0, block_size);
    put_u32(bytes, node.left);
    put_u32(bytes + 4, node.right);
    put_u16(bytes + 8, static_cast<std::uint16_t>(node.count));
    std::memcpy(bytes + node_keys_offset, node.keys.data(), static_cast<std::size_t>(node.count) * k);
    std::uint8_t* children = bytes + node_keys_offset + (m - 1) * k;
    if (!is_leaf(node)) {
      for (int i = 0; i <= node.count; ++i) put_u32(children + 4 * i, node.children[i]);
    }
  }

  // A free list never forms while keys only go in, so each new block is the next at the end.
  std::uint32_t allocate() {
    blocks.resize(blocks.size() + block_size, 0);
    return static_cast<std::uint32_t>(blocks.size() / block_size);
  }

  // The first key in a node's block that equals (found) or passes the key; count + 1 past all.
  int position_in(std::uint32_t block, const std::uint8_t* key, bool* found) {
    const std::uint8_t* bytes = image(block);
    int n = get_u16(bytes + 8);
    for (int i = 1; i <= n; ++i) {
      int result = compare(bytes + node_keys_offset + (i - 1) * k, key);
      if (result >= 0) {
        *found = result == 0;
        return i;
      }
    }
    *found = false;
    return n + 1;
  }

  // The walk from the root to the leaf where the key is or belongs, recorded in the path.
  bool search(const std::uint8_t* key) {
    path_steps.assign(height + 1, Step{});
    bool found = false;
    std::uint32_t block = root;
    for (int level = static_cast<int>(height) - 1; level >= 0; --level) {
      int position = position_in(block, key, &found);
      if (found) ++position;
      path_steps[level] = Step{block, position};
      if (level == 0) break;
      const std::uint8_t* children = image(block) + node_keys_offset + (m - 1) * k;
      block = get_u32(children + 4 * (position - 1));
    }
    return found;
  }

  // The place among the added records of the record whose key field equals the value, 0 when
  // none does: the first key at or after the value with block 0 decides, as in key_search.
  std::uint32_t holder_of(const std::uint8_t* value) {
    if (root == 0) return 0;
    std::vector<std::uint8_t> probe(value, value + k - 4);
    probe.resize(k, 0);
    bool found = search(probe.data());
    std::uint32_t leaf = path_steps[0].node;
    int position = path_steps[0].position - (found ? 1 : 0);
    const std::uint8_t* bytes = image(leaf);
    if (position > get_u16(bytes + 8)) {
      leaf = get_u32(bytes + 4);
      if (leaf == 0) return 0;
      bytes = image(leaf);
      position = 1;
    }
    const std::uint8_t* next_key = bytes + node_keys_offset + (position - 1) * k;
    if (parts[0].compare(next_key, value, parts[0].length) != 0) return 0;
    return get_u32(next_key + k - 4);
  }

  void insert_in_node(Node& node, int position, const std::uint8_t* key, std::uint32_t right_child) {
    std::uint8_t* at = key_at(node, position);
    std::memmove(at + k, at, static_cast<std::size_t>(node.count - position + 1) * k);
    std::memcpy(at, key, k);
    for (int i = node.count + 1; i > position; --i) node.children[i] = node.children[i - 1];
    node.children[position] = right_child;
    ++node.count;
  }

  // A node of m keys keeps c - 1 = m / 2 of them; a leaf hands on the rest with key c copied
  // up, an internal node hands on the keys after c and moves c up.
  std::uint32_t split(std::uint32_t block, Node& node, std::uint8_t* separator) {
    int n = node.count;
    int c = n / 2 + 1;
    bool leaf = is_leaf(node);
    std::uint32_t right_block = allocate();
    Node right;
    size(right);
    right.left = block;
    right.right = node.right;
    std::memcpy(separator, key_at(node, c), k);
    int first_moved = leaf ? c : c + 1;
    right.count = n - first_moved + 1;
    std::memcpy(key_at(right, 1), key_at(node, first_moved), static_cast<std::size_t>(right.count) * k);
    if (!leaf) {
      for (int i = 0; i <= right.count; ++i) right.children[i] = node.children[c + i];
    }
    std::memset(key_at(node, c), 0, static_cast<std::size_t>(n - c + 1) * k);
    for (int i = c; i <= n; ++i) node.children[i] = 0;
    node.count = c - 1;
    node.right = right_block;
    write(right_block, right);
    write(block, node);
    if (right.right != 0) {
      put_u32(image(right.right), right_block);
    } else if (leaf) {
      last = right_block;
    }
    return right_block;
  }

  void redistribute(std::uint32_t left_block, Node& left, std::uint32_t right_block, Node& right,
                    std::uint32_t parent_block, Node& parent, int separator_position) {
    bool leaf = is_leaf(left);
    std::vector<std::uint8_t> keys(left.keys.begin(), left.keys.begin() + left.count * k);
    std::vector<std::uint32_t> children(left.children.begin(),
                                        left.children.begin() + left.count + 1);
    if (!leaf) {
      const std::uint8_t* separator = key_at(parent, separator_position);
      keys.insert(keys.end(), separator, separator + k);
    }
    keys.insert(keys.end(), right.keys.begin(), right.keys.begin() + right.count * k);
    children.insert(children.end(), right.children.begin(),
                    right.children.begin() + right.count + 1);
    int total = static_cast<int>(keys.size()) / k;
    int left_count;
    int right_count;
    if (leaf) {
      int moved = std::abs(left.count - right.count) / 2;
      left_count = left.count > right.count ? left.count - moved : left.count + moved;
      right_count = total - left_count;
    } else {
      left_count = internal_left_count(left.count, right.count);
      right_count = total - left_count - 1;
    }
    std::uint32_t left_links[2] = {left.left, left.right};
    std::uint32_t right_links[2] = {right.left, right.right};
    size(left);
    size(right);
    left.left = left_links[0];
    left.right = left_links[1];
    right.left = right_links[0];
    right.right = right_links[1];
    left.count = left_count;
    std::memcpy(left.keys.data(), keys.data(), static_cast<std::size_t>(left_count) * k);
    right.count = right_count;
    int right_start = leaf ? left_count : left_count + 1;
    std::memcpy(right.keys.data(), keys.data() + static_cast<std::size_t>(right_start) * k,
                static_cast<std::size_t>(right_count) * k);
    std::uint8_t* separator = key_at(parent, separator_position);
    if (leaf) {
      std::memcpy(separator, right.keys.data(), k);
    } else {
      for (int i = 0; i <= left_count; ++i) left.children[i] = children[i];
      for (int i = 0; i <= right_count; ++i) right.children[i] = children[left_count + 1 + i];
      std::memcpy(separator, keys.data() + static_cast<std::size_t>(left_count) * k, k);
    }
    write(left_block, left);
    write(right_block, right);
    write(parent_block, parent);
  }

  // Puts a key that is not in the index yet where the last search left off.
  void insert(const std::uint8_t* key) {
    std::vector<std::uint8_t> carried(key, key + k);
    std::uint32_t carried_child = 0;
    std::uint32_t old_root = 0;
    bool new_root = height == 0;
    Node node;
    Node parent;
    Node neighbour;
    for (std::uint32_t level = 0; height > 0; ++level) {
      std::uint32_t block = path_steps[level].node;
      read(block, node);
      insert_in_node(node, path_steps[level].position, carried.data(), carried_child);
      if (node.count <= m - 1) {
        write(block, node);
        break;
      }
      if (level + 1 == height) {
        carried_child = split(block, node, carried.data());
        old_root = block;
        new_root = true;
        break;
      }
      std::uint32_t parent_block = path_steps[level + 1].node;
      int child = path_steps[level + 1].position - 1;
      read(parent_block, parent);
      if (child < parent.count) {
        std::uint32_t right_block = parent.children[child + 1];
        read(right_block, neighbour);
        if (node.count + neighbour.count <= 2 * (m - 1)) {
          redistribute(block, node, right_block, neighbour, parent_block, parent, child + 1);
          break;
        }
      }
      if (child > 0) {
        std::uint32_t left_block = parent.children[child - 1];
        read(left_block, neighbour);
        if (node.count + neighbour.count <= 2 * (m - 1)) {
          redistribute(left_block, neighbour, block, node, parent_block, parent, child);
          break;
        }
      }
      carried_child = split(block, node, carried.data());
    }
    if (new_root) {
      std::uint32_t root_block = allocate();
      Node top;
      size(top);
      top.count = 1;
      std::memcpy(key_at(top, 1), carried.data(), k);
      top.children[0] = old_root;
      top.children[1] = carried_child;
      write(root_block, top);
      root = root_block;
      if (height == 0) first = last = root_block;
      ++height;
    }
    ++count;
  }

  std::vector<std::uint8_t> header() const {
    std::vector<std::uint8_t> bytes(index_header_size, 0);
    put_u16(bytes.data() + index_header_order_offset, static_cast<std::uint16_t>(m));
    put_u16(bytes.data() + index_header_key_size_offset, static_cast<std::uint16_t>(k));
    put_u32(bytes.data() + index_header_root_offset, root);
    put_u32(bytes.data() + index_header_first_offset, first);
    put_u32(bytes.data() + index_header_last_offset, last);
    put_u32(bytes.data() + index_header_count_offset, count);
    put_u32(bytes.data() + index_header_height_offset, height);
    return bytes;
  }
};

namespace {

void close_files(BulkBuild* build) {
  if (build->data_handle >= 0) file_close(build->data_handle);
  build->data_handle = -1;
}

void remove_files(BulkBuild* build) {
  std::remove(build->data_path.c_str());
  for (const auto& index : build->indexes) {
    if (index) std::remove(index->path.c_str());
  }
}

// Sends the waiting data blocks to the data file once enough have gathered (or at the end).
int flush_output(BulkBuild* build, bool all) {
  if (build->output.empty() || (!all && build->output.size() < output_chunk)) return 0;
  errno = 0;
  ssize_t written = file_write(build->data_handle, build->output.data(), build->output.size());
  if (written != static_cast<ssize_t>(build->output.size())) return fail(system_error());
  build->output.clear();
  return 0;
}

// The newest record's block goes out with the next link it now knows.
int send_pending(BulkBuild* build, std::uint32_t next) {
  if (build->pending.empty()) return 0;
  put_u32(build->pending.data(), next);
  build->output.insert(build->output.end(), build->pending.begin(), build->pending.end());
  return flush_output(build, false);
}

// The data file's header: record size, the update flag while the build runs, first and last
// record and the count.
std::vector<std::uint8_t> data_header(const BulkBuild* build, bool updating) {
  std::vector<std::uint8_t> bytes(record_header_size, 0);
  put_u16(bytes.data() + record_header_size_offset, build->record_size);
  put_u16(bytes.data() + record_header_flags_offset, updating ? update_in_progress : 0);
  put_u32(bytes.data() + record_header_first_offset, build->record_count > 0 ? 1 : 0);
  put_u32(bytes.data() + record_header_last_offset, build->record_count);
  put_u32(bytes.data() + record_header_count_offset, build->record_count);
  return bytes;
}

// Writes a whole new file in one go and makes it durable.
int write_index_file(const BulkIndex& index) {
  errno = 0;
  int handle = file_open(index.path.c_str(), O_RDWR | O_TRUNC);
  if (handle < 0) return fail(system_error());
  std::vector<std::uint8_t> header = index.header();
  int result = write_at(handle, 0, header.data(), header.size());
  if (result == 0 && !index.blocks.empty()) {
    result = write_at(handle, index_header_size, index.blocks.data(), index.blocks.size());
  }
  errno = 0;
  if (result == 0 && file_sync(handle) != 0) result = fail(system_error());
  if (file_close(handle) != 0 && result == 0) result = fail(system_error());
  return result;
}

}  // namespace

BulkBuild::~BulkBuild() { close_files(this); }

BulkBuild* BulkBuild::begin(const char* data_path, std::uint16_t record_size, int field_count,
                            const FieldDef* fields) {
  if (data_path == nullptr || fields == nullptr ||
      !field_table_valid(record_size, field_count, fields)) {
    fail(22);
    return nullptr;
  }
  // The engine makes the files empty; every one must be new, as Database::create wants.
  if (Database::create(data_path, record_size, field_count, fields) != 0) return nullptr;
  auto build = std::make_unique<BulkBuild>();
  build->data_path = data_path;
  build->record_size = record_size;
  build->fields.assign(fields, fields + field_count);
  for (int f = 0; f < field_count; ++f) {
    if ((fields[f].flags & field_key) == 0) {
      build->indexes.emplace_back();
      continue;
    }
    auto index = std::make_unique<BulkIndex>();
    index->path = field_index_path(data_path, fields[f]);
    index->k = fields[f].length + 4;
    index->block_size = index_block_size(index->m, index->k);
    field_key_descriptors(fields[f], index->parts);
    index->unique = (fields[f].flags & field_unique) != 0;
    build->indexes.push_back(std::move(index));
  }
  errno = 0;
  build->data_handle = file_open(data_path, O_RDWR);
  std::vector<std::uint8_t> header = data_header(build.get(), true);
  if (build->data_handle < 0) {
    fail(system_error());
  } else if (write_at(build->data_handle, 0, header.data(), header.size()) == 0) {
    succeed();
    return build.release();
  }
  int error = engine_error;
  close_files(build.get());
  remove_files(build.get());
  engine_error = error;
  return nullptr;
}

int BulkBuild::add(BulkBuild* build, const void* record, std::uint32_t* holder) {
  if (build == nullptr || record == nullptr) return fail(22);
  if (build->failed) return fail(-29);
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  for (std::size_t f = 0; f < build->fields.size(); ++f) {
    BulkIndex* index = build->indexes[f].get();
    if (index == nullptr || !index->unique) continue;
    std::uint32_t taken = index->holder_of(bytes + build->fields[f].offset);
    if (taken != 0) {
      if (holder != nullptr) *holder = taken;
      return fail(-67);
    }
  }
  const std::uint32_t block = build->record_count + 1;
  if (send_pending(build, block) != 0) {
    build->failed = true;
    return -1;
  }
  build->pending.assign(record_link_size + build->record_size, 0);
  put_u32(build->pending.data() + 4, build->record_count);
  std::memcpy(build->pending.data() + record_link_size, bytes, build->record_size);
  build->record_count = block;
  std::vector<std::uint8_t> key;
  for (std::size_t f = 0; f < build->fields.size(); ++f) {
    BulkIndex* index = build->indexes[f].get();
    if (index == nullptr) continue;
    const FieldDef& field = build->fields[f];
    key.assign(bytes + field.offset, bytes + field.offset + field.length);
    key.resize(key.size() + 4);
    put_u32(key.data() + field.length, block);
    index->search(key.data());
    index->insert(key.data());
  }
  return succeed();
}

int BulkBuild::finish(BulkBuild* build) {
  if (build == nullptr) return fail(22);
  std::unique_ptr<BulkBuild> owned(build);
  int result = build->failed ? fail(-29) : 0;
  if (result == 0) result = send_pending(build, 0);
  if (result == 0) result = flush_output(build, true);
  for (const auto& index : build->indexes) {
    if (result == 0 && index) result = write_index_file(*index);
  }
  // The data file's header goes last, clearing its update flag once everything else is in.
  std::vector<std::uint8_t> header = data_header(build, false);
  errno = 0;
  if (result == 0) result = write_at(build->data_handle, 0, header.data(), header.size());
  errno = 0;
  if (result == 0 && file_sync(build->data_handle) != 0) result = fail(system_error());
  errno = 0;
  if (file_close(build->data_handle) != 0 && result == 0) result = fail(system_error());
  build->data_handle = -1;
  if (result == 0) return succeed();
  int error = engine_error;
  remove_files(build);
  engine_error = error;
  return -1;
}

void BulkBuild::abandon(BulkBuild* build) {
  if (build == nullptr) return;
  close_files(build);
  remove_files(build);
  delete build;
}
