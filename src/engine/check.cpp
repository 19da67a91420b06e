// The structural checker: reads record files and indexes by their layouts, byte by byte, and
// describes every fault it finds. Nothing read from a file is trusted before it is checked, so
// a damaged file gives fault lines, never a crash or an endless walk.
#include "engine/check.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "engine/record_file.h"
#include "engine/update_flag.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Reporter {
  CheckReport* report;
  std::string file;
  void fault(const std::string& text) { report->faults.push_back(file + ": " + text); }
};

// The bytes of a whole file: a read-only mapping of it, or a copy where it cannot be mapped
// (an empty file, a file system without mappings). The callers hold the database's lock, so no
// other program shortens the file while it is mapped.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() {
    if (mapping_ != nullptr) {
      mapped().erase(std::find(mapped().begin(), mapped().end(), this));
      file_unmap(mapping_, size_);
    }
  }
  const std::uint8_t* data() const { return mapping_ != nullptr ? mapping_ : copy_.data(); }
  std::size_t size() const { return size_; }
  // Counts bytes read from the mapping against the program's budget; once it is spent, the
  // pages read of every file being checked go back to the page cache (the bytes stay where
  // they are, read again from there when touched).
  void note_read(std::size_t length) const {
    if (mapping_ == nullptr || !file_map_budget_spent(length)) return;
    for (const FileBytes* file : mapped()) file_map_forget(file->mapping_, file->size_);
  }

  // Reads the file; false when it cannot be read.
  bool read(int handle, off_t length) {
    size_ = static_cast<std::size_t>(length);
    if (length == 0) return true;
    mapping_ = file_map(handle, size_);
    if (mapping_ != nullptr) {
      mapped().push_back(this);
      return file_mapped_read() == 0;
    }
    try {
      copy_.assign(size_, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return file_seek(handle, 0) == 0 &&
           file_read(handle, copy_.data(), size_) == static_cast<ssize_t>(length);
  }

 private:
  static std::vector<const FileBytes*>& mapped() {
    static std::vector<const FileBytes*> files;
    return files;
  }
  const std::uint8_t* mapping_ = nullptr;
  Bytes copy_;
  std::size_t size_ = 0;
};

// Reads a whole file; false (with a fault) when it cannot be read.
bool read_whole_file(const std::string& path, FileBytes* bytes, Reporter& out) {
  int handle = file_open(path.c_str(), O_RDONLY);
  if (handle < 0) {
    out.fault(std::string("cannot be opened: ") + std::strerror(errno));
    return false;
  }
  off_t length = file_length(handle);
  bool good = length >= 0 && bytes->read(handle, length);
  file_close(handle);
  if (!good) out.fault("cannot be read");
  return good;
}

std::string number(std::uint64_t value) { return std::to_string(value); }

// A block file's geometry: how many whole blocks follow the header.
struct Blocks {
  const FileBytes* file;
  std::uint32_t header_size;
  std::uint32_t block_size;
  std::uint32_t count;  // blocks 1..count exist
  const std::uint8_t* block(std::uint32_t k) const {
    file->note_read(block_size);
    return file->data() + header_size + static_cast<std::size_t>(k - 1) * block_size;
  }
  bool exists(std::uint32_t k) const { return k >= 1 && k <= count; }
};

Blocks measure(const FileBytes& file, std::uint32_t header_size, std::uint32_t block_size,
               Reporter& out) {
  std::size_t body = file.size() - header_size;
  if (body % block_size != 0)
    out.fault("length " + number(file.size()) + " ends inside a block of " + number(block_size) +
              " bytes");
  std::size_t count = body / block_size;
  if (count > 0xFFFFFFFEu) count = 0xFFFFFFFEu;
  return Blocks{&file, header_size, block_size, static_cast<std::uint32_t>(count)};
}

// A set of block numbers as one flag a block, so that looking a block up costs an index and
// no allocation: the checker visits every block. Blocks go in only once they are known to
// exist, so the flags never outgrow the file.
class BlockSet {
 public:
  bool count(std::uint32_t block) const { return block < flags_.size() && flags_[block]; }
  void insert(std::uint32_t block) {
    if (block >= flags_.size()) flags_.resize(static_cast<std::size_t>(block) + 1);
    if (!flags_[block]) ++size_;
    flags_[block] = true;
  }
  void insert(const BlockSet& other) {
    for (std::uint32_t block = 0; block < other.flags_.size(); ++block) {
      if (other.flags_[block]) insert(block);
    }
  }
  std::size_t size() const { return size_; }

 private:
  std::vector<bool> flags_;
  std::size_t size_ = 0;
};

// Walks the free stack from the header's first four bytes. Each free block must exist, be
// used for nothing else and hold zeros after its link. Adds the free blocks to `used`.
void check_free_list(const Blocks& blocks, BlockSet* used, Reporter& out) {
  std::uint32_t block = get_u32(blocks.file->data());
  BlockSet seen;
  while (block != 0) {
    if (!blocks.exists(block)) {
      out.fault("free list names block " + number(block) + ", which does not exist");
      return;
    }
    if (seen.count(block)) {
      out.fault("free list runs in a circle at block " + number(block));
      return;
    }
    // Past a block that is not free the links are a record's or a node's, not the free list's.
    if (used->count(block)) {
      out.fault("free list runs into block " + number(block) + ", which is in use");
      break;
    }
    seen.insert(block);
    const std::uint8_t* bytes = blocks.block(block);
    if (std::any_of(bytes + 4, bytes + blocks.block_size, [](std::uint8_t b) { return b != 0; })) {
      out.fault("free block " + number(block) + " is not zeroed");
      break;
    }
    block = get_u32(bytes);
  }
  used->insert(seen);
}

void check_every_block_used(const Blocks& blocks, const BlockSet& used,
                            Reporter& out) {
  int reported = 0;
  for (std::uint32_t k = 1; k <= blocks.count; ++k) {
    if (used.count(k)) continue;
    if (++reported <= 20) out.fault("block " + number(k) + " is neither in use nor free");
  }
  if (reported > 20) out.fault(number(reported - 20) + " more blocks are neither in use nor free");
}

// ---- Record files ----

// The records of a data file by their blocks, visited in block order.
class RecordTable {
 public:
  void reserve(std::uint32_t block_count) { bytes_.reserve(static_cast<std::size_t>(block_count) + 1); }
  void put(std::uint32_t block, const std::uint8_t* record) {
    if (block >= bytes_.size()) bytes_.resize(static_cast<std::size_t>(block) + 1, nullptr);
    bytes_[block] = record;
  }
  const std::uint8_t* find(std::uint32_t block) const {
    return block < bytes_.size() ? bytes_[block] : nullptr;
  }
  // One past the last block that holds a record.
  std::uint32_t end() const { return static_cast<std::uint32_t>(bytes_.size()); }
  template <typename Visit>
  void each(Visit visit) const {
    for (std::uint32_t block = 0; block < bytes_.size(); ++block) {
      if (bytes_[block] != nullptr) visit(block);
    }
  }

 private:
  std::vector<const std::uint8_t*> bytes_;
};

struct RecordContents {
  bool readable = false;
  std::uint16_t record_size = 0;
  RecordTable records;  // block -> record bytes
  FileBytes file;
};

// The fields of a record file's header as they are stored, each checked where it is used.
struct RecordHeader {
  std::uint16_t record_size;
  std::uint16_t flags;
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t count;
};

RecordHeader record_header_of(const std::uint8_t* header) {
  return RecordHeader{get_u16(header + record_header_size_offset),
                      get_u16(header + record_header_flags_offset),
                      get_u32(header + record_header_first_offset),
                      get_u32(header + record_header_last_offset),
                      get_u32(header + record_header_count_offset)};
}

void check_records(const std::string& path, CheckReport* report, RecordContents* contents) {
  Reporter out{report, base_name(path)};
  FileBytes& file = contents->file;
  if (!read_whole_file(path, &file, out)) return;
  if (file.size() < record_header_size) {
    out.fault("too short for a record-file header (" + number(file.size()) + " bytes)");
    return;
  }
  const RecordHeader stored = record_header_of(file.data());
  const std::uint16_t record_size = stored.record_size;
  if (stored.flags & update_in_progress) {
    out.fault("update flag set: an update was interrupted");
    report->update_flag_set = true;
  }
  if (record_size < 4 || record_size > 0xFFFF - record_link_size) {
    out.fault("record size " + number(record_size) + " is impossible");
    return;
  }
  Blocks blocks = measure(file, record_header_size, record_size + record_link_size, out);
  contents->record_size = record_size;

  // Forward along the next links.
  std::vector<std::uint32_t> chain;
  BlockSet used;
  contents->records.reserve(blocks.count);
  std::uint32_t previous = 0;
  for (std::uint32_t block = stored.first; block != 0;) {
    if (!blocks.exists(block)) {
      out.fault("record chain names block " + number(block) + ", which does not exist");
      break;
    }
    if (used.count(block)) {
      out.fault("record chain runs in a circle at block " + number(block));
      break;
    }
    const std::uint8_t* bytes = blocks.block(block);
    if (get_u32(bytes + 4) != previous)
      out.fault("record " + number(block) + " links back to " + number(get_u32(bytes + 4)) +
                " instead of " + number(previous));
    used.insert(block);
    chain.push_back(block);
    contents->records.put(block, bytes + record_link_size);
    previous = block;
    block = get_u32(bytes);
  }
  if (previous != stored.last)
    out.fault("header names " + number(stored.last) + " as last record, the chain ends at " +
              number(previous));
  if (chain.size() != stored.count)
    out.fault("header counts " + number(stored.count) + " records, the chain holds " +
              number(chain.size()));

  // Backward along the previous links: the same records in reverse.
  std::size_t position = chain.size();
  BlockSet seen;
  for (std::uint32_t block = stored.last; block != 0;) {
    if (!blocks.exists(block) || seen.count(block)) {
      out.fault("backward chain breaks at block " + number(block));
      break;
    }
    seen.insert(block);
    if (position == 0 || chain[position - 1] != block) {
      out.fault("backward chain reaches block " + number(block) +
                " out of step with the forward chain");
      break;
    }
    --position;
    block = get_u32(blocks.block(block) + 4);
  }
  if (position != 0 && seen.size() == chain.size() - position)
    out.fault("backward chain stops before the first record");

  check_free_list(blocks, &used, out);
  check_every_block_used(blocks, used, out);
  contents->readable = true;
}

// ---- Indexes ----

struct IndexContents {
  bool readable = false;
  std::uint16_t key_size = 0;
  std::vector<const std::uint8_t*> keys;  // the leaves' keys in order, in the file's bytes
  // For each key: whether it was found above the key before it in the same leaf, so that the
  // order of all the keys is compared again only across leaves.
  std::vector<bool> above_previous;
  FileBytes file;
};

struct KeyOrder {
  std::vector<KeyDescriptor> descriptors;
  int key_size;
  int compare(const std::uint8_t* a, const std::uint8_t* b) const {
    if (descriptors.empty()) {
      int result = std::memcmp(a, b, key_size);
      return result < 0 ? -1 : result > 0 ? 1 : 0;
    }
    for (const KeyDescriptor& part : descriptors) {
      int result = part.compare(a + part.offset, b + part.offset, part.length);
      if (result != 0) {
        int sign = result < 0 ? -1 : 1;
        return (part.flags & key_descending) ? -sign : sign;
      }
    }
    return 0;
  }
};

// The fields of an index's header as they are stored, each checked where it is used.
struct IndexHeader {
  int order;
  int key_size;
  std::uint16_t flags;
  std::uint32_t root;
  std::uint32_t first_leaf;
  std::uint32_t last_leaf;
  std::uint32_t key_count;
  std::uint32_t height;
};

IndexHeader index_header_of(const std::uint8_t* header) {
  return IndexHeader{get_u16(header + index_header_order_offset),
                     get_u16(header + index_header_key_size_offset),
                     get_u16(header + index_header_flags_offset),
                     get_u32(header + index_header_root_offset),
                     get_u32(header + index_header_first_offset),
                     get_u32(header + index_header_last_offset),
                     get_u32(header + index_header_count_offset),
                     get_u32(header + index_header_height_offset)};
}

// A node waiting to be checked: its block and the key range its parent gives it.
struct Pending {
  std::uint32_t block;
  const std::uint8_t* lower;  // keys must be >= lower (null: no bound)
  const std::uint8_t* upper;  // keys must be < upper (null: no bound)
};

void check_tree(const std::string& path, int descriptor_count, const KeyDescriptor* descriptors,
                CheckReport* report, IndexContents* contents) {
  Reporter out{report, base_name(path)};
  FileBytes& file = contents->file;
  if (!read_whole_file(path, &file, out)) return;
  if (file.size() < index_header_size) {
    out.fault("too short for an index header (" + number(file.size()) + " bytes)");
    return;
  }
  const IndexHeader stored = index_header_of(file.data());
  const int m = stored.order;
  const int k = stored.key_size;
  if (stored.flags & update_in_progress) {
    out.fault("update flag set: an update was interrupted");
    report->update_flag_set = true;
  }
  if (!index_geometry_fits(m, k)) {
    out.fault("order " + number(m) + " and key size " + number(k) + " are impossible");
    return;
  }
  KeyOrder order{{}, k};
  if (descriptor_count > 0 && descriptors != nullptr) {
    for (int i = 0; i < descriptor_count; ++i) {
      const KeyDescriptor& part = descriptors[i];
      if (part.offset < 0 || part.length < 1 || part.offset + part.length > k ||
          part.compare == nullptr) {
        out.fault("key descriptors do not fit the key size " + number(k));
        return;
      }
      order.descriptors.push_back(part);
    }
  }
  contents->key_size = static_cast<std::uint16_t>(k);
  Blocks blocks = measure(file, index_header_size, index_block_size(m, k), out);
  int minimum = (m + 1) / 2 - 1;
  auto key_of = [&](const std::uint8_t* node, int i) {
    return node + node_keys_offset + (i - 1) * k;
  };
  auto child_of = [&](const std::uint8_t* node, int i) {
    return get_u32(node + node_keys_offset + (m - 1) * k + 4 * i);
  };

  BlockSet used;
  std::uint32_t levels = 0;
  if (stored.root == 0) {
    if (stored.height != 0) out.fault("empty tree with height " + number(stored.height));
    if (stored.first_leaf != 0 || stored.last_leaf != 0)
      out.fault("empty tree with first or last leaf set");
  } else {
    std::vector<Pending> level{{stored.root, nullptr, nullptr}};
    while (!level.empty()) {
      ++levels;
      if (levels > blocks.count + 1) {
        out.fault("tree deeper than the file has blocks");
        break;
      }
      std::vector<Pending> below;
      std::vector<std::uint32_t> row;
      int leaves = 0;
      for (const Pending& pending : level) {
        std::uint32_t block = pending.block;
        // Named only when there is a fault to report.
        auto name = [block] { return "node " + number(block); };
        if (!blocks.exists(block)) {
          out.fault(name() + " does not exist");
          continue;
        }
        if (used.count(block)) {
          out.fault(name() + " is reached twice");
          continue;
        }
        used.insert(block);
        row.push_back(block);
        const std::uint8_t* node = blocks.block(block);
        int n = get_u16(node + 8);
        if (n > m - 1) {
          out.fault(name() + " holds " + number(n) + " keys, more than " + number(m - 1));
          continue;
        }
        bool is_root = block == stored.root;
        if (n == 0 || (!is_root && n < minimum))
          out.fault(name() + " holds " + number(n) + " keys, fewer than " +
                    number(is_root ? 1 : minimum));
        bool leaf = child_of(node, 0) == 0;
        if (leaf) ++leaves;
        for (int i = 1; i <= n; ++i) {
          const std::uint8_t* key = key_of(node, i);
          bool above = i > 1 && order.compare(key_of(node, i - 1), key) < 0;
          if (i > 1 && !above)
            out.fault(name() + ": key " + number(i) + " is not above key " + number(i - 1));
          if ((pending.lower && order.compare(key, pending.lower) < 0) ||
              (pending.upper && order.compare(key, pending.upper) >= 0))
            out.fault(name() + ": key " + number(i) + " lies outside the range of its parent's keys");
          if (leaf) {
            contents->keys.push_back(key);
            contents->above_previous.push_back(above);
          }
        }
        for (int i = n + 1; i <= m - 1; ++i) {
          const std::uint8_t* key = key_of(node, i);
          for (int j = 0; j < k; ++j) {
            if (key[j] != 0) {
              out.fault(name() + ": unused key slot " + number(i) + " is not zeroed");
              j = k;
              i = m;
            }
          }
        }
        for (int i = 0; i < m; ++i) {
          std::uint32_t child = child_of(node, i);
          if (leaf || i > n) {
            if (child != 0) {
              out.fault(name() + ": child slot " + number(i) + " should be 0");
              break;
            }
            continue;
          }
          if (child == 0) {
            out.fault(name() + ": child " + number(i) + " is missing");
            continue;
          }
          below.push_back(Pending{child, i == 0 ? pending.lower : key_of(node, i),
                                  i == n ? pending.upper : key_of(node, i + 1)});
        }
      }
      if (leaves != 0 && (leaves != static_cast<int>(row.size()) || !below.empty()))
        out.fault("level " + number(levels) + " from the root mixes leaves and inner nodes");
      // Sibling links: the row in key order, chained both ways, open at both ends.
      for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint8_t* node = blocks.block(row[i]);
        std::uint32_t left = get_u32(node);
        std::uint32_t right = get_u32(node + 4);
        std::uint32_t want_left = i == 0 ? 0 : row[i - 1];
        std::uint32_t want_right = i + 1 == row.size() ? 0 : row[i + 1];
        if (left != want_left)
          out.fault("node " + number(row[i]) + " has left neighbour " + number(left) +
                    " instead of " + number(want_left));
        if (right != want_right)
          out.fault("node " + number(row[i]) + " has right neighbour " + number(right) +
                    " instead of " + number(want_right));
      }
      if (leaves != 0 && !row.empty()) {
        if (stored.first_leaf != row.front())
          out.fault("header names " + number(stored.first_leaf) + " as first leaf, not " +
                    number(row.front()));
        if (stored.last_leaf != row.back())
          out.fault("header names " + number(stored.last_leaf) + " as last leaf, not " +
                    number(row.back()));
      }
      level = std::move(below);
    }
    if (levels != stored.height)
      out.fault("header gives height " + number(stored.height) + ", the tree has " +
                number(levels) + " levels");
  }
  if (contents->keys.size() != stored.key_count)
    out.fault("header counts " + number(stored.key_count) + " keys, the leaves hold " +
              number(contents->keys.size()));
  for (std::size_t i = 1; i < contents->keys.size(); ++i) {
    if (contents->above_previous[i]) continue;
    file.note_read(2 * k);
    if (order.compare(contents->keys[i - 1], contents->keys[i]) >= 0) {
      out.fault("leaf keys " + number(i) + " and " + number(i + 1) + " are out of order");
      break;
    }
  }
  check_free_list(blocks, &used, out);
  check_every_block_used(blocks, used, out);
  contents->readable = true;
}

}  // namespace

CheckReport check_record_file(const char* path) {
  CheckReport report;
  RecordContents contents;
  check_records(path ? path : "", &report, &contents);
  return report;
}

CheckReport check_index(const char* path, int descriptor_count, const KeyDescriptor* descriptors) {
  CheckReport report;
  IndexContents contents;
  check_tree(path ? path : "", descriptor_count, descriptors, &report, &contents);
  return report;
}

CheckReport check_database(const char* data_path, int field_count, const FieldDef* fields) {
  CheckReport report;
  std::string path = data_path ? data_path : "";
  Reporter out{&report, base_name(path)};
  RecordContents records;
  check_records(path, &report, &records);
  if (records.readable && !field_table_valid(records.record_size, field_count, fields)) {
    out.fault("the field table does not fit records of " + number(records.record_size) + " bytes");
    return report;
  }
  if (fields == nullptr) return report;
  for (int f = 0; f < field_count; ++f) {
    const FieldDef& field = fields[f];
    if (!(field.flags & field_key)) continue;
    std::string index_path = field_index_path(path.c_str(), field);
    Reporter index_out{&report, base_name(index_path)};
    KeyDescriptor descriptors[2];
    field_key_descriptors(field, descriptors);
    IndexContents index;
    check_tree(index_path, 2, descriptors, &report, &index);
    if (!index.readable || !records.readable) continue;
    if (index.key_size != field.length + 4) {
      index_out.fault("key size " + number(index.key_size) + " does not match field " + number(f) +
                      " of " + number(field.length) + " bytes");
      continue;
    }
    // Keys and fields agree by the field type's comparison: the bytes after a text's NUL
    // carry nothing.
    // The key of each record by its block: a flat table up to the last record's block, and
    // (only in a damaged index) a map of the keys naming blocks past it.
    std::vector<const std::uint8_t*> key_by_block(records.records.end(), nullptr);
    std::map<std::uint32_t, const std::uint8_t*> key_past_records;
    int reported = 0;
    for (const std::uint8_t* key : index.keys) {
      index.file.note_read(index.key_size);
      std::uint32_t block = get_u32(key + field.length);
      bool first = block < key_by_block.size() ? key_by_block[block] == nullptr
                                               : key_past_records.emplace(block, key).second;
      if (first && block < key_by_block.size()) key_by_block[block] = key;
      if (!first && ++reported <= 20) index_out.fault("two keys name record " + number(block));
    }
    records.records.each([&](std::uint32_t block) {
      if (key_by_block[block] == nullptr && ++reported <= 20)
        index_out.fault("record " + number(block) + " has no key in the index");
    });
    auto compare_key = [&](std::uint32_t block, const std::uint8_t* key) {
      const std::uint8_t* record = records.records.find(block);
      records.file.note_read(records.record_size);
      index.file.note_read(index.key_size);
      if (record == nullptr) {
        if (++reported <= 20)
          index_out.fault("a key names record " + number(block) +
                          ", which is not in the data file");
      } else if (compare_field(field.type, record + field.offset, key, field.length) != 0) {
        if (++reported <= 20)
          index_out.fault("the key of record " + number(block) + " differs from its field");
      }
    };
    for (std::uint32_t block = 0; block < key_by_block.size(); ++block) {
      if (key_by_block[block] != nullptr) compare_key(block, key_by_block[block]);
    }
    for (const auto& [block, key] : key_past_records) compare_key(block, key);
    if (reported > 20) index_out.fault(number(reported - 20) + " more keys out of step");
    if ((field.flags & field_unique) && !index.keys.empty()) {
      KeyCompare compare = field_compare(field.type);
      for (std::size_t i = 1; i < index.keys.size(); ++i) {
        index.file.note_read(index.key_size);
        if (compare(index.keys[i - 1], index.keys[i], field.length) == 0) {
          index_out.fault("unique field " + number(f) + " holds one value twice");
          break;
        }
      }
    }
  }
  return report;
}

// ---- The quick verdict ----
//
// database_sound reaches the verdict of check_database in memory that does not grow with the
// files. The records are walked once along the chain and the free list, each index once in key
// order (a descent that keeps one node a level) reading the record each key names, and the
// findings that need a table of every block follow from the counts instead:
// - a list followed from its head that ends at 0 within as many steps as the file has blocks
//   names no block twice;
// - a free block holds zeros past its link, so a record in the free list would have no previous
//   record: only the first record can be both, and it is looked for;
// - once the record chain and the free list are known to be apart, their lengths add up to the
//   number of blocks exactly when every block is one or the other;
// - a node holds at least one key, so it is never a zeroed free block; every leaf lies at the
//   height the header gives and every row of nodes is linked both ways in the order it is met,
//   which holds only when no node is reached twice;
// - a key names a record when its block is the first record or links back to a previous one
//   (a free block links back to nothing); the keys ascend strictly by field, then block, and
//   each matches its record's field, so two keys naming one record would be equal: the keys
//   name distinct records, and as many keys as records name every record once.
// The last step needs a field comparison that is an equivalence; a floating-point one is not
// (NaN equals everything), so such a key field leaves the verdict to check_database.

namespace {

// A file read a piece at a time with pread, through one window of its bytes: a piece that
// follows the window fills it with the next 64 KiB, any other piece is read alone, so that a
// walk in block order reads big pieces and one in another order reads only what it uses. Not
// a mapping: each page touched there brings the pages around it into the program's memory,
// which in key order soon holds the whole file.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() {
    if (handle_ >= 0) file_close(handle_);
  }
  bool open(const std::string& path) {
    handle_ = file_open(path.c_str(), O_RDONLY);
    if (handle_ < 0) return false;
    off_t length = file_length(handle_);
    if (length < 0) return false;
    size_ = static_cast<std::uint64_t>(length);
    return true;
  }
  std::uint64_t size() const { return size_; }
  // The bytes at position .. position + length - 1, valid until the next view; null when they
  // are not all inside the file or cannot be read.
  const std::uint8_t* view(std::uint64_t position, std::size_t length) {
    if (position > size_ || length > size_ - position) return nullptr;
    if (position >= start_ && position + length <= end_)
      return window_.data() + (position - start_);
    constexpr std::size_t ahead = 64 * 1024;
    bool follows = end_ > start_ && position >= start_ && position <= end_ + ahead;
    std::size_t wanted = follows ? std::max(length, ahead) : length;
    wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, size_ - position));
    if (window_.size() < wanted) window_.resize(wanted);
    if (file_pread(handle_, window_.data(), wanted, static_cast<off_t>(position)) !=
        static_cast<ssize_t>(wanted)) {
      start_ = end_ = 0;
      return nullptr;
    }
    start_ = position;
    end_ = position + wanted;
    return window_.data();
  }

 private:
  int handle_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> window_;
  std::uint64_t start_ = 0;  // the window holds start_ .. end_ - 1
  std::uint64_t end_ = 0;
};

// The blocks of a block file read through a reader.
struct BlockShape {
  std::uint32_t header_size = 0;
  std::uint32_t block_size = 0;
  std::uint32_t count = 0;  // blocks 1..count exist
  std::uint64_t position(std::uint32_t block) const {
    return header_size + static_cast<std::uint64_t>(block - 1) * block_size;
  }
  bool exists(std::uint32_t block) const { return block >= 1 && block <= count; }
};

// The file holds whole blocks after its header, and no more than block numbers can name.
bool shape_of(std::uint64_t size, std::uint32_t header_size, std::uint32_t block_size,
              BlockShape* shape) {
  std::uint64_t body = size - header_size;
  if (body % block_size != 0 || body / block_size > 0xFFFFFFFEu) return false;
  *shape = BlockShape{header_size, block_size, static_cast<std::uint32_t>(body / block_size)};
  return true;
}

// Walks the free stack: each block exists, is not `in_use` and holds zeros after its link.
// The number of free blocks, or -1 when the list is not sound.
std::int64_t free_blocks(FileReader& file, const BlockShape& shape, std::uint32_t in_use) {
  const std::uint8_t* head = file.view(0, 4);
  if (head == nullptr) return -1;
  std::uint32_t block = get_u32(head);
  std::int64_t steps = 0;
  while (block != 0) {
    if (!shape.exists(block) || block == in_use || ++steps > shape.count) return -1;
    const std::uint8_t* bytes = file.view(shape.position(block), shape.block_size);
    if (bytes == nullptr ||
        std::any_of(bytes + 4, bytes + shape.block_size, [](std::uint8_t b) { return b != 0; }))
      return -1;
    block = get_u32(bytes);
  }
  return steps;
}

struct SoundRecords {
  BlockShape shape;
  std::uint16_t record_size = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

bool records_sound(FileReader& file, SoundRecords* records) {
  if (file.size() < record_header_size) return false;
  const std::uint8_t* header = file.view(0, record_header_size);
  if (header == nullptr) return false;
  const RecordHeader stored = record_header_of(header);
  const std::uint16_t record_size = stored.record_size;
  if ((stored.flags & update_in_progress) || record_size < 4 ||
      record_size > 0xFFFF - record_link_size)
    return false;
  BlockShape shape;
  if (!shape_of(file.size(), record_header_size, record_size + record_link_size, &shape))
    return false;
  // Forward along the next links, each record linking back to the one before.
  std::uint32_t previous = 0;
  std::uint32_t steps = 0;
  for (std::uint32_t block = stored.first; block != 0;) {
    if (!shape.exists(block) || ++steps > shape.count) return false;
    const std::uint8_t* links = file.view(shape.position(block), record_link_size);
    if (links == nullptr || get_u32(links + 4) != previous) return false;
    previous = block;
    block = get_u32(links);
  }
  if (previous != stored.last || steps != stored.count) return false;
  std::int64_t free = free_blocks(file, shape, stored.first);
  if (free < 0 || steps + free != shape.count) return false;
  *records = SoundRecords{shape, record_size, stored.first, stored.count};
  return true;
}

// A node of the descent, copied out of the file: its parent's bounds point into the copies of
// the levels above, which stay until every node below them is done.
struct Level {
  Bytes node;
  int keys = 0;
  int next_child = 0;  // the child to visit next; past `keys` when the node is done
  bool leaf = false;
  const std::uint8_t* lower = nullptr;  // keys >= lower (null: no bound)
  const std::uint8_t* upper = nullptr;  // keys < upper (null: no bound)
  std::uint32_t last_block = 0;         // the node met last on this level, and its right link
  std::uint32_t last_right = 0;
};

// The deepest tree whose nodes hold a key each and whose blocks a 32-bit number names.
constexpr std::uint32_t deepest_tree = 40;

bool index_sound(const std::string& path, const FieldDef& field, FileReader& data,
                 const SoundRecords& records) {
  FileReader file;
  if (!file.open(path) || file.size() < index_header_size) return false;
  const std::uint8_t* header = file.view(0, index_header_size);
  if (header == nullptr) return false;
  const IndexHeader stored = index_header_of(header);
  const int m = stored.order;
  const int k = stored.key_size;
  if ((stored.flags & update_in_progress) || !index_geometry_fits(m, k) || k != field.length + 4 ||
      stored.key_count != records.count)
    return false;
  BlockShape shape;
  if (!shape_of(file.size(), index_header_size, index_block_size(m, k), &shape)) return false;
  KeyDescriptor descriptors[2];
  field_key_descriptors(field, descriptors);
  KeyOrder order{{descriptors[0], descriptors[1]}, k};
  const KeyCompare field_order = field_compare(field.type);
  const int minimum = (m + 1) / 2 - 1;
  const std::size_t children_offset = node_keys_offset + static_cast<std::size_t>(m - 1) * k;
  auto key_of = [&](const Bytes& node, int i) {
    return node.data() + node_keys_offset + (i - 1) * k;
  };
  auto child_of = [&](const Bytes& node, int i) {
    return get_u32(node.data() + children_offset + 4 * i);
  };
  const std::uint32_t record_reach = record_link_size + field.offset + field.length;

  std::uint32_t nodes = 0;
  std::uint32_t keys = 0;
  Bytes last_key;  // the key met last, in key order
  if (stored.root == 0) {
    if (stored.height != 0 || stored.first_leaf != 0 || stored.last_leaf != 0) return false;
  } else {
    if (stored.height == 0 || stored.height > deepest_tree) return false;
    std::vector<Level> levels(stored.height);
    // Reads a node into its level and checks what it holds by itself and against its row.
    auto enter = [&](std::uint32_t block, std::uint32_t depth, const std::uint8_t* lower,
                     const std::uint8_t* upper) {
      if (!shape.exists(block) || ++nodes > shape.count) return false;
      const std::uint8_t* bytes = file.view(shape.position(block), shape.block_size);
      if (bytes == nullptr) return false;
      Level& level = levels[depth];
      level.node.assign(bytes, bytes + shape.block_size);
      const Bytes& node = level.node;
      int n = get_u16(node.data() + 8);
      if (n < 1 || n > m - 1 || (depth > 0 && n < minimum)) return false;
      level.keys = n;
      level.next_child = 0;
      level.lower = lower;
      level.upper = upper;
      level.leaf = child_of(node, 0) == 0;
      if (level.leaf != (depth + 1 == stored.height)) return false;
      if (get_u32(node.data()) != level.last_block ||
          (level.last_block != 0 && level.last_right != block))
        return false;
      level.last_block = block;
      level.last_right = get_u32(node.data() + 4);
      if (std::any_of(node.data() + node_keys_offset + static_cast<std::size_t>(n) * k,
                      node.data() + children_offset, [](std::uint8_t b) { return b != 0; }))
        return false;
      for (int i = 0; i < m; ++i) {
        bool wanted = !level.leaf && i <= n;
        if ((child_of(node, i) != 0) != wanted) return false;
      }
      for (int i = 1; i <= n; ++i) {
        const std::uint8_t* key = key_of(node, i);
        if (i > 1 && order.compare(key_of(node, i - 1), key) >= 0) return false;
        if ((lower && order.compare(key, lower) < 0) || (upper && order.compare(key, upper) >= 0))
          return false;
      }
      if (!level.leaf) return true;
      if (keys == 0 && block != stored.first_leaf) return false;
      for (int i = 1; i <= n; ++i) {
        const std::uint8_t* key = key_of(node, i);
        if (!last_key.empty() && order.compare(last_key.data(), key) >= 0) return false;
        if (!last_key.empty() && (field.flags & field_unique) &&
            field_order(last_key.data(), key, field.length) == 0)
          return false;
        last_key.assign(key, key + k);
        ++keys;
        std::uint32_t named = get_u32(key + field.length);
        if (!records.shape.exists(named)) return false;
        const std::uint8_t* record =
            data.view(records.shape.position(named), record_reach);
        if (record == nullptr || (named != records.first && get_u32(record + 4) == 0) ||
            compare_field(field.type, record + record_link_size + field.offset, key,
                          field.length) != 0)
          return false;
      }
      return true;
    };
    if (!enter(stored.root, 0, nullptr, nullptr)) return false;
    std::uint32_t depth = 0;
    for (;;) {
      Level& level = levels[depth];
      if (level.leaf || level.next_child > level.keys) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      int i = level.next_child++;
      if (!enter(child_of(level.node, i), depth + 1, i == 0 ? level.lower : key_of(level.node, i),
                 i == level.keys ? level.upper : key_of(level.node, i + 1)))
        return false;
      ++depth;
    }
    for (const Level& level : levels) {
      if (level.last_right != 0) return false;
    }
    if (levels.back().last_block != stored.last_leaf) return false;
  }
  if (keys != stored.key_count) return false;
  std::int64_t free = free_blocks(file, shape, 0);
  return free >= 0 && nodes + free == shape.count;
}

// A comparison that orders values the way an equivalence would: not one that reads floating
// point (types 16 .. 21), where NaN is equal to every value.
bool compares_as_equivalence(int type) { return type < 16 || type > 21; }

}  // namespace

bool database_sound(const char* data_path, int field_count, const FieldDef* fields) {
  std::string path = data_path ? data_path : "";
  FileReader data;
  SoundRecords records;
  if (!data.open(path) || !records_sound(data, &records) ||
      !field_table_valid(records.record_size, field_count, fields))
    return false;
  for (int f = 0; f < field_count; ++f) {
    const FieldDef& field = fields[f];
    if (!(field.flags & field_key)) continue;
    if (!compares_as_equivalence(field.type) ||
        !index_sound(field_index_path(path.c_str(), field), field, data, records))
      return false;
  }
  return true;
}
