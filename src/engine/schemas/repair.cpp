// Repair of a damaged database: read what can be read of the data file by its layout, write
// those records into a new pair of files through the engine, and let the new pair replace the
// old one only when it checks clean.
//
// Which blocks hold live records. Every block of the data file is looked at; none is trusted
// for what the header, the free list or one link says about it:
// - a block that a sound index (no update flag, no fault of its own) names in a key whose
//   field part matches the block's field, compared by the field's type (bytes after a text's
//   NUL mean nothing), is live, whatever the free list says;
// - a block whose field matches a key of a sound index that names another block, whose own
//   block holds something else, is live too: its record was moved or swapped with another
//   block whole. Each key vouches for one block, the block it names first;
// - a block that the record chain holds consistently is live: its previous record names it as
//   next and its next record names it as previous (or the header names it as first or last
//   where a link is 0), and its data is not all zero;
// - where no index is sound, the data file alone decides: any block whose data is not all zero
//   is live (a freed block is zeroed after its link; a deleted record's block always is).
// So a free list pointing into live records, a header count of 0 or a damaged key costs no
// record. An interrupted delete may leave a zeroed block that links still name, and an
// interrupted insert or delete a record the index no longer or not yet holds; the first is
// left out, the second kept or left out, and the record under way is the only one in doubt.
//
// The record size: the header's, unless the blocks do not hold together with it and do with
// the size the program's schema gives (a damaged header), which is then used.
//
// Records keep the chain's order; those off the chain follow in block order. Of two records
// with the same value in a unique key field, one a sound index names is kept before one it does
// not, else the first; the other is reported and stays in the backup.
#include "engine/schemas/repair.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "engine/block_file.h"
#include "engine/change_log.h"
#include "engine/check.h"
#include "engine/error.h"
#include "engine/field_types.h"
#include "engine/file_io.h"
#include "engine/record_file.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* rebuilt_suffix = ".rebuilt";

// A backup is written under this name beside its file and renamed into place once whole, so
// that a repair killed while writing one never leaves a part of a file under a backup's name.
// Only a repair, which holds the database's write locks, writes it: one left over is a killed
// repair's, and the next repair removes it.
constexpr const char* partial_backup_suffix = ".bak.partial";

bool same_bytes(const std::string& path, const Bytes& bytes) {
  std::error_code error;
  if (fs::file_size(path, error) != bytes.size() || error) return false;
  std::ifstream in(path, std::ios::binary);
  Bytes held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return held == bytes;
}

std::string backup_name(const std::string& path, int n) {
  return path + ".bak" + (n == 1 ? std::string() : std::to_string(n));
}

// The keys of a key field's index that checks sound on its own.
struct SoundIndex {
  const FieldDef* field = nullptr;
  std::map<std::uint32_t, Bytes> field_of_block;  // the field part of the key naming a block
};

// Reads every key of the field's index when the index is sound; false when it is not (missing,
// flagged, damaged or of another key size), and the data file must then speak for itself.
bool read_sound_index(const std::string& path, const FieldDef& field, SoundIndex& sound) {
  KeyDescriptor descriptors[2];
  field_key_descriptors(field, descriptors);
  CheckReport check = check_index(path.c_str(), 2, descriptors);
  if (!check.faults.empty() || check.update_flag_set) return false;
  BTreeIndex* index = BTreeIndex::open(path.c_str(), "r", 2, descriptors);
  if (index == nullptr) return false;
  bool read = BTreeIndex::lock(index, 3) == 0 && BTreeIndex::key_size(index) == field.length + 4u;
  sound.field = &field;
  if (read && BTreeIndex::key_count(index) > 0) {
    read = BTreeIndex::first(index) == 0;
    Bytes key(field.length + 4u);
    while (read && index->cursor_node != 0) {
      read = BTreeIndex::current_key(index, key.data()) == 0;
      if (read) {
        sound.field_of_block[get_u32(key.data() + field.length)] =
            Bytes(key.begin(), key.begin() + field.length);
        read = BTreeIndex::next(index) == 0;
      }
    }
  }
  BTreeIndex::close(index);
  return read;
}

// True when the index names the block with a key that matches the record's field.
bool names_block(const SoundIndex& index, const std::uint8_t* data, std::uint32_t block) {
  auto key = index.field_of_block.find(block);
  return key != index.field_of_block.end() &&
         compare_field(index.field->type, key->second.data(), data + index.field->offset,
                       index.field->length) == 0;
}

// True when a sound index names the block with a key that matches the record's field.
bool indexed(const std::vector<SoundIndex>& sound, const std::uint8_t* data, std::uint32_t block) {
  return std::any_of(sound.begin(), sound.end(), [&](const SoundIndex& index) {
    return names_block(index, data, block);
  });
}

// The keys of the sound indexes that no block answers where they point: a record moved or
// swapped whole to another block is still vouched for by its key, once.
class UnansweredKeys {
 public:
  UnansweredKeys(const std::vector<SoundIndex>& sound, const std::vector<std::uint8_t>& exact,
                 const std::function<const std::uint8_t*(std::uint32_t)>& data_of) {
    for (const SoundIndex& index : sound) {
      Values values(Less{index.field});
      for (const auto& [block, field] : index.field_of_block) {
        const bool answered = block < exact.size() && exact[block] &&
                              names_block(index, data_of(block), block);
        if (!answered) ++values[field.data()];
      }
      keys_.push_back({&index, std::move(values)});
    }
  }
  // Takes a key whose field matches the record's, if one is left; true when one was.
  bool take(const std::uint8_t* data) {
    for (auto& [index, values] : keys_) {
      auto value = values.find(data + index->field->offset);
      if (value != values.end() && value->second > 0) {
        --value->second;
        return true;
      }
    }
    return false;
  }

 private:
  struct Less {
    const FieldDef* field;
    bool operator()(const std::uint8_t* a, const std::uint8_t* b) const {
      return compare_field(field->type, a, b, field->length) < 0;
    }
  };
  using Values = std::map<const std::uint8_t*, int, Less>;
  std::vector<std::pair<const SoundIndex*, Values>> keys_;
};

std::string block_list(const std::vector<std::uint32_t>& blocks) {
  std::string text;
  for (std::size_t i = 0; i < blocks.size() && i < 10; ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(blocks[i]);
  }
  if (blocks.size() > 10) text += " and " + std::to_string(blocks.size() - 10) + " more";
  return text;
}

// The data file's blocks as records of one size.
struct RecordBlocks {
  const Bytes* file = nullptr;
  std::size_t block_size = 0;
  std::uint32_t count = 0;
  bool valid(std::uint32_t block) const { return block >= 1 && block <= count; }
  const std::uint8_t* at(std::uint32_t block) const {
    return file->data() + record_header_size + (block - 1) * block_size;
  }
  std::uint32_t next(std::uint32_t block) const { return get_u32(at(block)); }
  std::uint32_t previous(std::uint32_t block) const { return get_u32(at(block) + 4); }
  bool data_is_zero(std::uint32_t block) const {
    return std::all_of(at(block) + record_link_size, at(block) + block_size,
                       [](std::uint8_t b) { return b == 0; });
  }
  // The chain holds the block consistently: both neighbours (or the header, at an end) name it.
  bool held(std::uint32_t block) const {
    const std::uint8_t* header = file->data();
    std::uint32_t before = previous(block);
    std::uint32_t after = next(block);
    bool front = before == 0 ? get_u32(header + record_header_first_offset) == block
                             : valid(before) && next(before) == block;
    bool back = after == 0 ? get_u32(header + record_header_last_offset) == block
                           : valid(after) && previous(after) == block;
    return front && back && !data_is_zero(block);
  }
};

RecordBlocks blocks_of(const Bytes& file, std::uint16_t record_size) {
  RecordBlocks blocks;
  blocks.file = &file;
  blocks.block_size = record_size + record_link_size;
  blocks.count = static_cast<std::uint32_t>((file.size() - record_header_size) / blocks.block_size);
  return blocks;
}

// How many blocks the chain holds consistently with records of this size.
std::uint32_t held_blocks(const Bytes& file, std::uint16_t record_size) {
  RecordBlocks blocks = blocks_of(file, record_size);
  std::uint32_t held = 0;
  for (std::uint32_t k = 1; k <= blocks.count; ++k) held += blocks.held(k) ? 1 : 0;
  return held;
}

// The record size to read the blocks with: the header's, unless it is impossible for the
// fields or the blocks hold together better with the schema's.
std::uint16_t choose_record_size(const Bytes& file, const DatabaseSchema& schema,
                                 std::vector<std::string>& lines) {
  const FieldDef& last_field = schema.fields[schema.field_count - 1];
  const std::uint32_t fields_end = last_field.offset + last_field.length;
  const std::uint16_t stored = get_u16(&file[record_header_size_offset]);
  if (stored == schema.record_size) return stored;
  if (stored >= fields_end && stored <= 0xFFFF - record_link_size) {
    // A longer record than the fields need is the header's to give, when the blocks agree.
    const std::uint32_t held = held_blocks(file, stored);
    const bool whole_blocks = (file.size() - record_header_size) % (stored + record_link_size) == 0;
    if (held >= held_blocks(file, schema.record_size) && (held > 0 || whole_blocks)) return stored;
  }
  lines.push_back("the header's record size " + std::to_string(stored) +
                  " does not fit the blocks; the blocks are read as records of " +
                  std::to_string(schema.record_size) + " bytes");
  return schema.record_size;
}

// A record found in the data file.
struct Found {
  std::uint32_t block = 0;
  std::string bytes;
  bool indexed = false;
};

// The live records of a data file image, by the rules at the top of this file.
std::vector<Found> recover_records(const Bytes& file, const DatabaseSchema& schema,
                                   const std::vector<SoundIndex>& sound, std::uint16_t& record_size,
                                   std::vector<std::string>& lines) {
  record_size = schema.record_size;
  if (file.size() < record_header_size) {
    lines.push_back("the data file is shorter than its header: no record can be read");
    return {};
  }
  record_size = choose_record_size(file, schema, lines);
  const RecordBlocks blocks = blocks_of(file, record_size);
  const std::size_t rest = (file.size() - record_header_size) % blocks.block_size;
  if (rest != 0)
    lines.push_back(std::to_string(rest) + " bytes after the last whole block are ignored");

  // The chain's order first, as far as it goes; then every other block.
  std::vector<std::uint32_t> order;
  std::vector<std::uint8_t> placed(blocks.count + 1, 0);
  for (std::uint32_t block = get_u32(&file[record_header_first_offset]);
       blocks.valid(block) && !placed[block]; block = blocks.next(block)) {
    placed[block] = 1;
    order.push_back(block);
  }
  for (std::uint32_t k = 1; k <= blocks.count; ++k) {
    if (!placed[k]) order.push_back(k);
  }

  // The blocks the sound indexes name with their own records' keys, and the keys left over.
  std::vector<std::uint8_t> exact(blocks.count + 1, 0);
  for (std::uint32_t k = 1; k <= blocks.count; ++k)
    exact[k] = indexed(sound, blocks.at(k) + record_link_size, k);
  UnansweredKeys unanswered(sound, exact, [&blocks](std::uint32_t block) {
    return blocks.at(block) + record_link_size;
  });

  std::vector<Found> found;
  std::size_t by_index = 0;
  std::size_t moved = 0;
  std::size_t by_chain = 0;
  std::size_t by_data = 0;
  std::vector<std::uint32_t> left_out;
  for (std::uint32_t k : order) {
    const std::uint8_t* data = blocks.at(k) + record_link_size;
    bool in_index = exact[k] != 0;
    if (!in_index && !blocks.data_is_zero(k) && unanswered.take(data)) {
      in_index = true;
      ++moved;
    }
    bool live = in_index;
    if (in_index) {
      ++by_index;
    } else if (blocks.held(k)) {
      live = true;
      ++by_chain;
    } else if (sound.empty() && !blocks.data_is_zero(k)) {
      live = true;
      ++by_data;
    }
    if (live) {
      found.push_back({k, std::string(reinterpret_cast<const char*>(data), record_size), in_index});
    } else if (!blocks.data_is_zero(k)) {
      left_out.push_back(k);
    }
  }
  std::string how;
  if (by_index > 0) how += std::to_string(by_index) + " named by the index";
  if (moved > 0) how += " (" + std::to_string(moved) + " of them in another block than it names)";
  if (by_chain > 0)
    how += (how.empty() ? "" : ", ") + std::to_string(by_chain) + " held by the record chain";
  if (by_data > 0)
    how += (how.empty() ? "" : ", ") + std::to_string(by_data) + " found in blocks that hold data";
  lines.push_back("kept " + std::to_string(found.size()) + " of the data file's " +
                  std::to_string(blocks.count) + " blocks as records" +
                  (how.empty() ? std::string() : " (" + how + ")"));
  if (!left_out.empty()) {
    lines.push_back("could not keep " + std::to_string(left_out.size()) +
                    " blocks that hold data but are neither in the index nor held by the record "
                    "chain (a record whose update was cut short): block " +
                    block_list(left_out) + "; they stay in the backup");
  }
  const std::uint32_t counted = get_u32(&file[record_header_count_offset]);
  if (counted != found.size()) {
    lines.push_back("the header counts " + std::to_string(counted) + " records, " +
                    std::to_string(found.size()) + " were found");
  }
  return found;
}

// Drops all but one of the records that share the value of a unique key field: the first one
// a sound index names, else the first.
void drop_duplicate_keys(std::vector<Found>& records, const DatabaseSchema& schema,
                         std::vector<std::string>& lines) {
  for (int f = 0; f < schema.field_count; ++f) {
    const FieldDef& field = schema.fields[f];
    if ((field.flags & field_key) == 0 || (field.flags & field_unique) == 0) continue;
    auto less = [&field](const char* a, const char* b) {
      return compare_field(field.type, a, b, field.length) < 0;
    };
    std::set<const char*, decltype(less)> values(less);
    std::vector<bool> keep(records.size(), false);
    for (bool indexed_pass : {true, false}) {
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].indexed != indexed_pass) continue;
        keep[i] = values.insert(records[i].bytes.data() + field.offset).second;
      }
    }
    std::vector<Found> kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (keep[i]) {
        kept.push_back(std::move(records[i]));
        continue;
      }
      const char* bytes = records[i].bytes.data() + field.offset;
      std::string value(bytes, strnlen(bytes, field.length));
      lines.push_back("block " + std::to_string(records[i].block) +
                      ", a second record with the key \"" + value + "\" in field " +
                      std::to_string(f) + ", is left out (it stays in the backup)");
    }
    records = std::move(kept);
  }
}

// The sound indexes of a database's key fields.
std::vector<SoundIndex> sound_indexes(const std::string& data_path, const DatabaseSchema& schema) {
  std::vector<SoundIndex> sound;
  for (int f = 0; f < schema.field_count; ++f) {
    if ((schema.fields[f].flags & field_key) == 0) continue;
    SoundIndex index;
    if (read_sound_index(field_index_path(data_path.c_str(), schema.fields[f]), schema.fields[f],
                         index)) {
      sound.push_back(std::move(index));
    }
  }
  return sound;
}

void remove_rebuilt_files(const std::string& data_path, const std::vector<FieldDef>& fields) {
  std::error_code ignored;
  fs::remove(data_path + rebuilt_suffix, ignored);
  fs::remove(change_log_path((data_path + rebuilt_suffix).c_str()), ignored);
  for (const FieldDef& field : fields) {
    if (field.flags & field_key) fs::remove(field_index_path(data_path.c_str(), field), ignored);
  }
}

// The old files, each opened for writing and write-locked, with their bytes as read through
// the locked handle. Advisory locks of a process go when it closes any handle of the file (the
// checker opens and closes its own), so they are taken again, and the bytes compared, just
// before the rebuilt files take the old names.
struct LockedFile {
  std::string path;
  BlockFile* file = nullptr;
  Bytes bytes;
};

struct LockedFiles {
  std::vector<LockedFile> files;
  ~LockedFiles() { release(); }
  void release() {
    for (LockedFile& locked : files) {
      if (locked.file != nullptr) BlockFile::close(locked.file);
      locked.file = nullptr;
    }
  }
};

// The number of the backups of a repair: NAME.bak for the first, NAME.bak2, NAME.bak3 ... after
// it. It is the first under which no file has a backup of other bytes, so that the backups a
// killed repair wrote before it could put the rebuilt files in place are taken as they are,
// and the set is made whole beside them.
int backup_number(const std::vector<LockedFile>& files) {
  for (int n = 1;; ++n) {
    if (std::all_of(files.begin(), files.end(), [n](const LockedFile& file) {
          const std::string name = backup_name(file.path, n);
          return !fs::exists(name) || same_bytes(name, file.bytes);
        }))
      return n;
  }
}

bool read_through(BlockFile* file, Bytes& bytes) {
  off_t length = file_length(file->handle);
  if (length < 0 || file_seek(file->handle, 0) != 0) return false;
  bytes.resize(static_cast<std::size_t>(length));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = file_read(file->handle, bytes.data() + done, bytes.size() - done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Opens and write-locks the file and reads it whole.
bool lock_and_read(LockedFile& locked, Bytes& bytes, std::vector<std::string>& lines) {
  locked.file = BlockFile::open(locked.path.c_str(), "r+", 0, 1, 0);
  if (locked.file == nullptr) {
    lines.push_back("cannot open " + locked.path +
                    " for writing: " + engine_error_text(engine_error));
    return false;
  }
  if (BlockFile::lock(locked.file, 2) != 0) {
    lines.push_back(locked.path + (engine_error == 11
                                       ? " is in use by another program"
                                       : std::string(": ") + engine_error_text(engine_error)));
    return false;
  }
  if (!read_through(locked.file, bytes)) {
    lines.push_back("cannot read " + locked.path);
    return false;
  }
  return true;
}

// Writes a backup whole and synced under the partial name, then gives it its own name.
bool write_backup(const std::string& path, const std::string& backup, const Bytes& bytes) {
  const std::string partial = path + partial_backup_suffix;
  int handle = file_open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (handle < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = file_write(handle, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  bool written = done == bytes.size() && file_sync(handle) == 0;
  if (file_close(handle) != 0) written = false;
  std::error_code error;
  if (written) fs::rename(partial, backup, error);
  if (!written || error) {
    fs::remove(partial, error);
    return false;
  }
  return true;
}

}  // namespace

RepairReport repair_database(const std::string& data_path, const DatabaseSchema& schema) {
  RepairReport report;
  std::vector<std::string>& lines = report.lines;
  if (!fs::exists(data_path)) {
    lines.push_back(data_path + " does not exist");
    return report;
  }

  // The data file first, then the index of every key field that is there.
  LockedFiles old_files;
  old_files.files.push_back({data_path, nullptr, {}});
  for (int f = 0; f < schema.field_count; ++f) {
    if (schema.fields[f].flags & field_key) {
      std::string index_path = field_index_path(data_path.c_str(), schema.fields[f]);
      if (fs::exists(index_path)) old_files.files.push_back({index_path, nullptr, {}});
    }
  }
  for (LockedFile& locked : old_files.files) {
    if (!lock_and_read(locked, locked.bytes, lines)) return report;
  }
  // What a killed repair left is removed: a partial backup, and the rebuilt files.
  for (const LockedFile& locked : old_files.files) {
    std::error_code ignored;
    fs::remove(locked.path + partial_backup_suffix, ignored);
  }
  std::vector<FieldDef> fields(schema.fields, schema.fields + schema.field_count);
  for (FieldDef& field : fields) {
    if ((field.flags & field_key) == 0) continue;
    std::string name = fs::path(field.index_name).filename().string() + rebuilt_suffix;
    if (name.size() >= sizeof field.index_name) {
      lines.push_back("the index name " + name + " is too long");
      return report;
    }
    std::strcpy(field.index_name, name.c_str());
  }
  remove_rebuilt_files(data_path, fields);

  CheckReport check = check_database(data_path.c_str(), schema.field_count, schema.fields);
  if (check.faults.empty() && !check.update_flag_set) {
    lines.push_back("the database checks clean: nothing to repair");
    report.clean = true;
    return report;
  }
  if (check.update_flag_set && check.faults.empty()) {
    lines.push_back("an update was interrupted (update flag set)");
  }
  for (const std::string& fault : check.faults) lines.push_back("found: " + fault);

  // The indexes that are sound name records that live.
  std::vector<SoundIndex> sound = sound_indexes(data_path, schema);
  lines.push_back(sound.empty() ? "no index is sound: the data file alone says which records live"
                                : "the sound index and the record chain say which records live");

  std::uint16_t record_size = 0;
  std::vector<Found> found =
      recover_records(old_files.files.front().bytes, schema, sound, record_size, lines);
  drop_duplicate_keys(found, schema, lines);
  std::vector<std::string> records;
  for (Found& record : found) records.push_back(std::move(record.bytes));

  const std::string rebuilt = data_path + rebuilt_suffix;
  std::string problem;
  if (!create_filled_database(rebuilt, record_size, fields, records, problem)) {
    lines.push_back(problem);
    remove_rebuilt_files(data_path, fields);
    return report;
  }
  CheckReport rebuilt_check =
      check_database(rebuilt.c_str(), static_cast<int>(fields.size()), fields.data());
  if (!rebuilt_check.faults.empty() || rebuilt_check.update_flag_set) {
    for (const std::string& fault : rebuilt_check.faults) {
      lines.push_back("the rebuilt files do not check clean: " + fault);
    }
    lines.push_back("the old files are left as they were");
    remove_rebuilt_files(data_path, fields);
    return report;
  }

  // Lock the old files again and make sure nobody changed them meanwhile.
  old_files.release();
  for (LockedFile& locked : old_files.files) {
    Bytes now;
    if (!lock_and_read(locked, now, lines)) {
      remove_rebuilt_files(data_path, fields);
      return report;
    }
    if (now != locked.bytes) {
      lines.push_back(locked.path + " changed while it was being repaired; nothing was replaced");
      remove_rebuilt_files(data_path, fields);
      return report;
    }
  }

  // The backup copies are written from the bytes read, then the new indexes and last the new
  // data file take the old names.
  std::vector<std::string> backups;
  const int backup = backup_number(old_files.files);
  for (const LockedFile& locked : old_files.files) {
    backups.push_back(backup_name(locked.path, backup));
    if (!fs::exists(backups.back()) && !write_backup(locked.path, backups.back(), locked.bytes)) {
      lines.push_back("cannot write the backup copy " + backups.back());
      remove_rebuilt_files(data_path, fields);
      return report;
    }
  }

  std::error_code error;
  for (int f = 0; f < schema.field_count && !error; ++f) {
    if ((fields[f].flags & field_key) == 0) continue;
    fs::rename(field_index_path(data_path.c_str(), fields[f]),
               field_index_path(data_path.c_str(), schema.fields[f]), error);
  }
  // The rebuilt database's change log names the rebuilt files, which keep their identity
  // under their new names: it goes with them, in place of the old files' log. Without one the
  // old files' log goes: files that later get the old files' numbers from the file system
  // could take it for theirs and have it replayed into them after a power cut.
  const std::string rebuilt_log = change_log_path(rebuilt.c_str());
  if (!error && fs::exists(rebuilt_log)) {
    fs::rename(rebuilt_log, change_log_path(data_path.c_str()), error);
  } else if (!error) {
    fs::remove(change_log_path(data_path.c_str()), error);
  }
  if (!error) fs::rename(rebuilt, data_path, error);
  if (error) {
    lines.push_back("cannot put the rebuilt files in place: " + error.message() +
                    "; the backup holds the old files");
    return report;
  }

  std::string backup_list;
  for (const std::string& backup : backups) {
    backup_list += (backup_list.empty() ? "" : ", ") + backup;
  }
  lines.push_back("backup of the old files: " + backup_list);
  lines.push_back("rebuilt with " + std::to_string(records.size()) +
                  " records; the new files check clean and the update flag is clear");
  report.repaired = true;
  return report;
}

std::vector<std::string> salvage_records(const std::string& data_path, const DatabaseSchema& schema,
                                         std::vector<std::string>& lines) {
  Bytes file;
  {
    std::ifstream in(data_path, std::ios::binary);
    if (!in) {
      lines.push_back("cannot read " + data_path);
      return {};
    }
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<SoundIndex> sound = sound_indexes(data_path, schema);
  std::uint16_t record_size = 0;
  std::vector<Found> found = recover_records(file, schema, sound, record_size, lines);
  drop_duplicate_keys(found, schema, lines);
  const FieldDef& key = schema.fields[0];
  std::stable_sort(found.begin(), found.end(), [&key](const Found& a, const Found& b) {
    int order = compare_field(key.type, a.bytes.data() + key.offset, b.bytes.data() + key.offset,
                              key.length);
    return order != 0 ? order < 0 : a.block < b.block;
  });
  std::vector<std::string> records;
  for (Found& record : found) records.push_back(std::move(record.bytes));
  return records;
}

bool create_filled_database(const std::string& data_path, std::uint16_t record_size,
                            const std::vector<FieldDef>& fields,
                            const std::vector<std::string>& records, std::string& problem) {
  const int count = static_cast<int>(fields.size());
  auto failed = [&problem, &data_path](const char* what) {
    problem =
        "cannot " + std::string(what) + " " + data_path + ": " + engine_error_text(engine_error);
    return false;
  };
  if (Database::create(data_path.c_str(), record_size, count, fields.data()) != 0) {
    return failed("create");
  }
  Database* database = Database::open(data_path.c_str(), "r+", count, fields.data());
  if (database == nullptr) return failed("open");
  if (Database::lock(database, 4) != 0) {
    failed("lock");
    Database::close(database);
    return false;
  }
  for (const std::string& record : records) {
    if (Database::insert(database, record.data()) != 0) {
      failed("insert into");
      Database::close(database);
      return false;
    }
  }
  if (Database::close(database) != 0) return failed("close");
  return true;
}
