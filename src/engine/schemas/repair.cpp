// Repair of a damaged database: read what can be read of the data file by its layout, write
// those records into a new pair of files through the engine, and let the new pair replace the
// old one only when it checks clean.
//
// Which blocks are candidates: those on the chain from the first record, those on the chain
// from the last record (an interrupted delete or insert can leave the two chains different),
// and any block that is on neither chain nor on the free list (a record whose insert wrote its
// block but not yet its neighbours' links, or whose delete unlinked it but had not freed its
// block). A chain stops where it reaches a block of the free list.
//
// Which candidates are kept: only those that can be told to be live. An interrupted delete may
// already have zeroed the freed block while its neighbours' links and the header still name
// it, so a place on a chain proves nothing. The engine puts a record's keys into its indexes
// before the record's blocks reach the data file, and takes them out before the block is
// freed; so where an index is sound (no update flag, no fault of its own) a candidate is kept
// only when every sound index holds its key (its field bytes and its block number). Where no
// index is sound, the data file alone decides: a candidate is kept unless its data is all
// zero, the form of a freed block. Records keep their chain order. Of two records with the
// same value in a unique key field the first is kept and the other is reported; the backup
// still holds it.
#include "engine/schemas/repair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/block_file.h"
#include "engine/check.h"
#include "engine/error.h"
#include "engine/field_types.h"
#include "engine/file_io.h"
#include "engine/record_file.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* rebuilt_suffix = ".rebuilt";

// The first of NAME.bak, NAME.bak2, NAME.bak3 ... that does not exist yet.
std::string backup_name(const std::string& path) {
  std::string name = path + ".bak";
  for (int n = 2; fs::exists(name); ++n) name = path + ".bak" + std::to_string(n);
  return name;
}

std::string block_text(std::uint32_t block) { return "block " + std::to_string(block); }

// The keys of a key field's index that checks sound on its own.
struct SoundIndex {
  const FieldDef* field = nullptr;
  std::set<Bytes> keys;  // field bytes followed by the block number, as the index holds them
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
      read = BTreeIndex::current_key(index, key.data()) == 0 && BTreeIndex::next(index) == 0;
      if (read) sound.keys.insert(key);
    }
  }
  BTreeIndex::close(index);
  return read;
}

// True when every sound index holds the key of the record in `block`.
bool indexed(const std::vector<SoundIndex>& sound, const std::uint8_t* data, std::uint32_t block) {
  for (const SoundIndex& index : sound) {
    Bytes key(data + index.field->offset, data + index.field->offset + index.field->length);
    key.resize(key.size() + 4);
    put_u32(key.data() + index.field->length, block);
    if (index.keys.count(key) == 0) return false;
  }
  return true;
}

// The records of a data file image in chain order, by the rules at the top of this file.
std::vector<std::string> recover_records(const Bytes& file, const DatabaseSchema& schema,
                                   const std::vector<SoundIndex>& sound,
                                   std::uint16_t& record_size, std::vector<std::string>& lines) {
  record_size = schema.record_size;
  if (file.size() < record_header_size) {
    lines.push_back("the data file is shorter than its header: no record can be read");
    return {};
  }
  const FieldDef& last_field = schema.fields[schema.field_count - 1];
  const std::uint32_t fields_end = last_field.offset + last_field.length;
  const std::uint16_t stored_size = get_u16(&file[record_header_size_offset]);
  if (stored_size >= fields_end && stored_size <= 0xFFFF - record_link_size) {
    record_size = stored_size;
  } else {
    lines.push_back("the record size " + std::to_string(stored_size) +
                    " in the header does not fit the fields; " +
                    std::to_string(schema.record_size) + " is used");
  }
  const std::size_t block_size = record_size + record_link_size;
  const std::size_t body = file.size() - record_header_size;
  const std::uint32_t block_count = static_cast<std::uint32_t>(body / block_size);
  if (body % block_size != 0) {
    lines.push_back(std::to_string(body % block_size) +
                    " bytes after the last whole block are ignored");
  }
  auto valid = [&](std::uint32_t block) { return block >= 1 && block <= block_count; };
  auto block_at = [&](std::uint32_t block) {
    return &file[record_header_size + (block - 1) * block_size];
  };

  // What each block is: 0 not seen yet, 1 on the free list, 2 on a chain, 3 on neither.
  std::vector<std::uint8_t> kind(block_count + 1, 0);

  std::uint32_t block = get_u32(&file[0]);
  while (block != 0) {
    if (!valid(block)) {
      lines.push_back("the free list leads outside the file at " + block_text(block));
      break;
    }
    if (kind[block] == 1) {
      lines.push_back("the free list loops at " + block_text(block));
      break;
    }
    kind[block] = 1;
    block = get_u32(block_at(block));
  }

  std::vector<std::uint32_t> order;
  block = get_u32(&file[record_header_first_offset]);
  while (block != 0) {
    if (!valid(block) || kind[block] == 2) {
      lines.push_back("the chain from the first record breaks at " + block_text(block));
      break;
    }
    if (kind[block] == 1) {
      lines.push_back("the chain from the first record runs into the free list at " +
                      block_text(block));
      break;
    }
    kind[block] = 2;
    order.push_back(block);
    block = get_u32(block_at(block));
  }

  // Blocks to be placed into the chain: those only the backward chain reaches, then blocks
  // that belong nowhere.
  std::vector<std::uint32_t> loose;
  std::vector<std::uint8_t> seen_backward(block_count + 1, 0);
  block = get_u32(&file[record_header_last_offset]);
  while (block != 0) {
    if (!valid(block) || seen_backward[block]) {
      lines.push_back("the chain from the last record breaks at " + block_text(block));
      break;
    }
    if (kind[block] == 1) {
      lines.push_back("the chain from the last record runs into the free list at " +
                      block_text(block));
      break;
    }
    seen_backward[block] = 1;
    if (kind[block] != 2) {
      loose.insert(loose.begin(), block);
      kind[block] = 2;
    }
    block = get_u32(block_at(block) + 4);
  }
  if (!loose.empty()) {
    lines.push_back(std::to_string(loose.size()) +
                    " blocks are only on the chain from the last record");
  }
  for (std::uint32_t k = 1; k <= block_count; ++k) {
    if (kind[k] != 0) continue;
    loose.push_back(k);
    kind[k] = 3;
  }

  // Each loose block goes after the record its previous link names when that one is placed,
  // in front when the link is 0; what cannot be placed goes to the end.
  bool placed_one = true;
  while (!loose.empty() && placed_one) {
    placed_one = false;
    for (auto it = loose.begin(); it != loose.end();) {
      std::uint32_t previous = get_u32(block_at(*it) + 4);
      auto after = std::find(order.begin(), order.end(), previous);
      if (previous == 0 || after != order.end()) {
        order.insert(previous == 0 ? order.begin() : after + 1, *it);
        it = loose.erase(it);
        placed_one = true;
      } else {
        ++it;
      }
    }
  }
  order.insert(order.end(), loose.begin(), loose.end());

  // Only the candidates that can be told to be live stay.
  std::size_t left_out = 0;
  std::size_t stray_kept = 0;
  std::erase_if(order, [&](std::uint32_t k) {
    const std::uint8_t* data = block_at(k) + record_link_size;
    bool live = sound.empty()
                    ? !std::all_of(data, data + record_size, [](std::uint8_t b) { return b == 0; })
                    : indexed(sound, data, k);
    bool on_chain = kind[k] == 2;
    if (!live && on_chain) ++left_out;
    if (live && !on_chain) ++stray_kept;
    return !live;
  });
  if (stray_kept > 0) {
    lines.push_back(std::to_string(stray_kept) +
                    " records on neither chain nor the free list are kept");
  }
  if (left_out > 0) {
    lines.push_back(std::to_string(left_out) +
                    (sound.empty() ? " blocks on a chain hold no data (freed blocks) and are left out"
                                   : " blocks on a chain are not in the index and are left out"));
  }

  const std::uint32_t counted = get_u32(&file[record_header_count_offset]);
  if (counted != order.size()) {
    lines.push_back("the header counts " + std::to_string(counted) + " records, " +
                    std::to_string(order.size()) + " were found");
  }

  std::vector<std::string> records;
  records.reserve(order.size());
  for (std::uint32_t k : order) {
    records.emplace_back(reinterpret_cast<const char*>(block_at(k) + record_link_size),
                         record_size);
  }
  return records;
}

// Drops the later of two records that share the value of a unique key field.
void drop_duplicate_keys(std::vector<std::string>& records, const DatabaseSchema& schema,
                         std::vector<std::string>& lines) {
  for (int f = 0; f < schema.field_count; ++f) {
    const FieldDef& field = schema.fields[f];
    if ((field.flags & field_key) == 0 || (field.flags & field_unique) == 0) continue;
    auto less = [&field](const char* a, const char* b) {
      return compare_field(field.type, a, b, field.length) < 0;
    };
    std::set<const char*, decltype(less)> values(less);
    std::vector<std::string> kept;
    for (std::string& record : records) {
      const char* bytes = record.data() + field.offset;
      if (values.insert(bytes).second) {
        kept.push_back(std::move(record));
        continue;
      }
      std::string value(bytes, strnlen(bytes, field.length));
      lines.push_back("a second record with the key \"" + value + "\" in field " +
                      std::to_string(f) + " is left out (it stays in the backup)");
    }
    records = std::move(kept);
  }
}

void remove_rebuilt_files(const std::string& data_path, const std::vector<FieldDef>& fields) {
  std::error_code ignored;
  fs::remove(data_path + rebuilt_suffix, ignored);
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

bool write_whole_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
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

  // The indexes that are sound say which records are live.
  std::vector<SoundIndex> sound;
  for (int f = 0; f < schema.field_count; ++f) {
    if ((schema.fields[f].flags & field_key) == 0) continue;
    SoundIndex index;
    if (read_sound_index(field_index_path(data_path.c_str(), schema.fields[f]), schema.fields[f],
                         index)) {
      sound.push_back(std::move(index));
    }
  }
  lines.push_back(sound.empty() ? "no index is sound: the data file alone says which records live"
                                : "the sound index says which records live");

  std::uint16_t record_size = 0;
  std::vector<std::string> records =
      recover_records(old_files.files.front().bytes, schema, sound, record_size, lines);
  drop_duplicate_keys(records, schema, lines);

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
  const std::string rebuilt = data_path + rebuilt_suffix;
  remove_rebuilt_files(data_path, fields);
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
  for (const LockedFile& locked : old_files.files) {
    backups.push_back(backup_name(locked.path));
    if (!write_whole_file(backups.back(), locked.bytes)) {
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

bool create_filled_database(const std::string& data_path, std::uint16_t record_size,
                            const std::vector<FieldDef>& fields,
                            const std::vector<std::string>& records, std::string& problem) {
  const int count = static_cast<int>(fields.size());
  auto failed = [&problem, &data_path](const char* what) {
    problem = "cannot " + std::string(what) + " " + data_path + ": " +
              engine_error_text(engine_error);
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
