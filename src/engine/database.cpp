// The database: a record file and one B-tree index per key field, kept in step on insert and
// delete, with unique-key checks and walks in the order of any key field.
#include "engine/database.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/file_io.h"
#include "engine/slot_table.h"

namespace {

Database databases[engine_slot_count];

int check_handle(const Database* database) { return check_slot(database, databases, -63); }

// The failures that mean a file was left in the middle of an update: the database is damaged.
int damaged_or(int code) { return (code == -22 || code == -42) ? -62 : code; }

// The failures of a walk or a read that mean the files do not hold together: a record chain or
// an index tree out of step, or a key naming a block past the end of the data file.
int walk_damaged_or(int code) {
  return (code == -29 || code == -49 || code == -6 || code == -46) ? -62 : code;
}

bool is_key(const FieldDef& field) { return (field.flags & field_key) != 0; }

// Checks that field i exists (22), is a key (-66) and that its index has K = L + 4 (-69).
int check_key_field(const Database* database, int field) {
  if (field < 0 || field >= database->field_count) return fail(22);
  if (!is_key(database->fields[field])) return fail(-66);
  if (BTreeIndex::key_size(database->indexes[field]) != database->fields[field].length + 4)
    return fail(-69);
  return 0;
}

// Builds the key in `room` (at least the field's length and four bytes) and gives it.
const std::uint8_t* key_in(std::vector<std::uint8_t>& room, const FieldDef& field,
                           const std::uint8_t* value, std::uint32_t block) {
  std::memcpy(room.data(), value, field.length);
  put_u32(room.data() + field.length, block);
  return room.data();
}

std::vector<std::uint8_t> make_key(const FieldDef& field, const std::uint8_t* value,
                                   std::uint32_t block) {
  std::vector<std::uint8_t> key(field.length + 4u);
  std::memcpy(key.data(), value, field.length);
  put_u32(key.data() + field.length, block);
  return key;
}

// Puts the index cursor of a key field on the first key whose field part is at least `value`
// (for equal values, the lowest block) and tells whether that part equals it: 1 or 0, -1 on
// failure. Checks of the field are the caller's; the current record is left alone.
int value_in_index(Database* database, int field, const std::uint8_t* value) {
  const FieldDef& definition = database->fields[field];
  BTreeIndex* index = database->indexes[field];
  // The key is the value and block 0, the lowest block, built in the handle's own buffer.
  if (BTreeIndex::search(index, key_in(database->search_key, definition, value, 0)) < 0)
    return fail(walk_damaged_or(engine_error));
  if (index->cursor_node == 0) return 0;
  const std::uint8_t* found = BTreeIndex::current_key_view(index);
  if (found == nullptr) return fail(-46);
  return compare_field(definition.type, found, value, definition.length) == 0 ? 1 : 0;
}

// Makes the record named by the index cursor current, or clears the current record when the
// cursor is cleared. The record must hold the key's value in its field (compared by the
// field's type: bytes after a text's NUL carry nothing); a key naming a block that is past the
// data file's end, free or another record's is damage (-62), and no record is current then.
int follow_index_cursor(Database* database, int field) {
  BTreeIndex* index = database->indexes[field];
  if (index->cursor_node == 0) return RecordFile::set_cursor(database->records, nullptr);
  const FieldDef& definition = database->fields[field];
  const std::uint8_t* key = BTreeIndex::current_key_view(index);
  if (key == nullptr) return fail(-46);
  std::uint32_t block = get_u32(key + definition.length);
  if (RecordFile::set_cursor(database->records, &block) != 0) {
    int error = engine_error;
    RecordFile::set_cursor(database->records, nullptr);
    return fail(error == -6 || error == 22 ? -62 : error);
  }
  const std::uint8_t* record = database->records->current.data();
  if (compare_field(definition.type, record + definition.offset, key, definition.length) != 0) {
    RecordFile::set_cursor(database->records, nullptr);
    return fail(-62);
  }
  return 0;
}

void close_indexes(Database* database) {
  for (int i = static_cast<int>(database->indexes.size()) - 1; i >= 0; --i) {
    if (database->indexes[i] != nullptr) BTreeIndex::close(database->indexes[i]);
  }
}

int file_count(const Database* database) { return static_cast<int>(database->files.size()); }

// Reads the headers of the data file and the indexes again, after their files changed under
// them (a change dropped or a log replayed).
int reload_headers(Database* database) {
  if (RecordFile::reload(database->records) != 0) return -1;
  for (BTreeIndex* index : database->indexes) {
    if (index != nullptr && BTreeIndex::reload(index) != 0) return -1;
  }
  return 0;
}

// A change begins: every file keeps its writes aside until the log holds them.
int begin_change(Database* database) {
  if (database->log.unapplied) return fail(-62);
  for (BlockFile* file : database->files) {
    if (file != nullptr && BlockFile::begin_staging(file) != 0) return -1;
  }
  return 0;
}

// A change that failed before its log record was durable: nothing of it reached the files, so
// dropping what was staged leaves the database as it was, with `block` current again.
int drop_change(Database* database, std::uint32_t block, int error) {
  for (BlockFile* file : database->files) {
    if (file != nullptr) BlockFile::drop_staged(file);
  }
  if (reload_headers(database) == 0 && block != 0)
    RecordFile::set_cursor(database->records, &block);
  return fail(error);
}

// Logs a staged change and writes it in place; a failure before the log holds it drops it.
int commit_change(Database* database, std::uint32_t block_before) {
  database->log.rewritten = false;
  if (change_log_commit(&database->log, database->files.data(), file_count(database)) != 0)
    return drop_change(database, block_before, engine_error);
  if (database->log.rewritten) {
    // The files were written past the caches: what the change left current is read again.
    const std::uint32_t block = database->records->cursor;
    if (reload_headers(database) == 0 && block != 0)
      RecordFile::set_cursor(database->records, &block);
    for (BlockFile* file : database->files) {
      if (file != nullptr) BlockFile::drop_staged(file);
    }
  }
  return 0;
}

// Has the change log of a handle that may not write replayed through a handle of its own open
// for writing, under an exclusive lock; this handle is unlocked meanwhile.
int replay_elsewhere(Database* database) {
  const std::string path = database->records->file->path;
  Database* writer = Database::open(path.c_str(), "r+", database->field_count,
                                    database->fields.data());
  if (writer == nullptr) return -1;
  int result = Database::lock(writer, 4);
  int error = engine_error;
  Database::close(writer);
  if (result != 0) return fail(error);
  return 0;
}

}  // namespace

bool field_table_valid(std::uint16_t record_size, int field_count, const FieldDef* fields) {
  if (record_size < 4 || field_count < 1 || fields == nullptr) return false;
  int end = 0;
  for (int i = 0; i < field_count; ++i) {
    const FieldDef& field = fields[i];
    if (field.offset < end || field.length < 1 || field.type >= field_type_count || field.flags > 3)
      return false;
    end = field.offset + field.length;
    if (end > record_size) return false;
    bool named = std::memchr(field.index_name, 0, sizeof field.index_name) != nullptr &&
                 field.index_name[0] != 0;
    if (is_key(field) && !named) return false;
  }
  return true;
}

void field_key_descriptors(const FieldDef& field, KeyDescriptor descriptors[2]) {
  descriptors[0] = KeyDescriptor{0, static_cast<std::int16_t>(field.length),
                                 field_compare(field.type), key_ascending};
  descriptors[1] =
      KeyDescriptor{static_cast<std::int16_t>(field.length), 4, compare_uint32, key_ascending};
}

std::string field_index_path(const char* data_path, const FieldDef& field) {
  std::string name(field.index_name, strnlen(field.index_name, sizeof field.index_name));
  if (data_path == nullptr || name.find('/') != std::string::npos) return name;
  std::string data(data_path);
  std::size_t slash = data.rfind('/');
  if (slash == std::string::npos) return name;
  return data.substr(0, slash + 1) + name;
}

int Database::create(const char* path, std::uint16_t record_size, int field_count,
                     const FieldDef* fields) {
  if (path == nullptr || !field_table_valid(record_size, field_count, fields)) return fail(22);
  // Programs making a database in one directory take turns (the directory's lock), and each
  // makes the files under names of its own making before naming them: so exactly one makes
  // the database, and nobody opens it before it is whole.
  std::string directory(path);
  const std::size_t slash = directory.rfind('/');
  directory = slash == std::string::npos ? "." : directory.substr(0, slash + 1);
  const int turn = file_open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (turn < 0) return fail(errno != 0 ? errno : -8);
  auto end_turn = [&] { file_close(turn); };
  if (file_lock_directory(turn, 10000) != 0) {
    const int error = errno == EAGAIN ? 11 : errno;
    end_turn();
    return fail(error);
  }
  std::vector<std::pair<std::string, std::string>> names;  // made as, named as
  names.emplace_back(std::string(path) + ".new", path);
  for (int i = 0; i < field_count; ++i) {
    if (!is_key(fields[i])) continue;
    const std::string index_path = field_index_path(path, fields[i]);
    names.emplace_back(index_path + ".new", index_path);
  }
  auto give_up = [&](int error) {
    for (const auto& name : names) std::remove(name.first.c_str());
    end_turn();
    return fail(error);
  };
  // A database that is there (made by another meanwhile, or an index left alone) stays as it is.
  for (const auto& name : names) {
    if (file_exists(name.second.c_str())) {
      end_turn();
      return fail(17);
    }
  }
  // Files left under the making names by a program that was stopped are made again.
  for (const auto& name : names) std::remove(name.first.c_str());
  if (RecordFile::create(names[0].first.c_str(), record_size) != 0) return give_up(engine_error);
  std::size_t made = 1;
  for (int i = 0; i < field_count; ++i) {
    if (!is_key(fields[i])) continue;
    KeyDescriptor descriptors[2];
    field_key_descriptors(fields[i], descriptors);
    if (BTreeIndex::create(names[made].first.c_str(), database_index_order,
                           static_cast<std::uint16_t>(fields[i].length + 4), 2, descriptors) != 0)
      return give_up(engine_error);
    ++made;
  }
  // The indexes first: a data file under its name stands for a whole database.
  for (std::size_t i = names.size(); i-- > 0;) {
    if (std::rename(names[i].first.c_str(), names[i].second.c_str()) != 0) {
      const int error = errno;
      for (std::size_t j = i + 1; j < names.size(); ++j) std::remove(names[j].second.c_str());
      return give_up(error);
    }
  }
  // The new names reach the disk before anything is written into the files.
  file_sync(turn);
  end_turn();
  return succeed();
}

Database* Database::open(const char* path, const char* mode, int field_count,
                         const FieldDef* fields) {
  if (path == nullptr || mode == nullptr || fields == nullptr || field_count < 1) {
    fail(22);
    return nullptr;
  }
  Database* database = free_slot(databases);
  if (database == nullptr) {
    fail(-61);
    return nullptr;
  }
  std::uint16_t flags;
  if (!read_write_flags(mode, &flags)) {
    fail(22);
    return nullptr;
  }
  RecordFile* records = RecordFile::open(path, mode);
  if (records == nullptr) {
    fail(damaged_or(engine_error));
    return nullptr;
  }
  if (!field_table_valid(RecordFile::record_size(records), field_count, fields)) {
    RecordFile::close(records);
    fail(22);
    return nullptr;
  }
  *database = Database{};
  try {
    database->fields.assign(fields, fields + field_count);
    database->indexes.assign(field_count, nullptr);
    std::size_t longest = 0;
    for (int i = 0; i < field_count; ++i) {
      if (is_key(fields[i])) longest = std::max<std::size_t>(longest, fields[i].length + 4u);
    }
    database->search_key.assign(longest, 0);
  } catch (const std::bad_alloc&) {
    *database = Database{};
    RecordFile::close(records);
    fail(12);
    return nullptr;
  }
  database->records = records;
  database->field_count = static_cast<std::int16_t>(field_count);
  for (int i = 0; i < field_count; ++i) {
    if (!is_key(fields[i])) continue;
    KeyDescriptor descriptors[2];
    field_key_descriptors(fields[i], descriptors);
    std::string index_path = field_index_path(path, fields[i]);
    database->indexes[i] = BTreeIndex::open(index_path.c_str(), mode, 2, descriptors);
    if (database->indexes[i] == nullptr) {
      int error = damaged_or(engine_error);
      close_indexes(database);
      RecordFile::close(records);
      *database = Database{};
      fail(error);
      return nullptr;
    }
    database->indexes[i]->logged = true;
    database->indexes[i]->file->logged = true;
  }
  records->logged = true;
  records->file->logged = true;
  try {
    database->files.assign(field_count + 1u, nullptr);
  } catch (const std::bad_alloc&) {
    close_indexes(database);
    RecordFile::close(records);
    *database = Database{};
    fail(12);
    return nullptr;
  }
  database->files[0] = records->file;
  for (int i = 0; i < field_count; ++i) {
    if (database->indexes[i] != nullptr) database->files[i + 1] = database->indexes[i]->file;
  }
  change_log_open(&database->log, path, (flags & slot_writable) != 0);
  database->flags = flags;
  succeed();
  return database;
}

int Database::close(Database* database) {
  if (check_handle(database) != 0) return -1;
  int result = lock(database, 0);
  int error = engine_error;
  if (RecordFile::close(database->records) != 0 && result == 0) {
    result = -1;
    error = engine_error;
  }
  for (BTreeIndex* index : database->indexes) {
    if (index != nullptr && BTreeIndex::close(index) != 0 && result == 0) {
      result = -1;
      error = engine_error;
    }
  }
  change_log_close(&database->log);
  *database = Database{};
  if (result != 0) return fail(error);
  return succeed();
}

int Database::recover(const char* path, int field_count, const FieldDef* fields) {
  Database* database = open(path, "r+", field_count, fields);
  if (database == nullptr && (engine_error == 13 || engine_error == 30))
    database = open(path, "r", field_count, fields);
  if (database == nullptr) return -1;
  int result = lock(database, (database->flags & slot_writable) ? 4 : 3);
  int error = engine_error;
  close(database);
  if (result != 0) return fail(error);
  return succeed();
}

int Database::await_lock(Database* database, int type, int milliseconds) {
  if (check_handle(database) != 0) return -1;
  if (type < 1 || type > 4) return fail(22);
  if (check_lock_type(database->flags, type, -63) != 0) return -1;
  // The files are waited for in the order a lock takes them, the data file first: another
  // program may have let go of the data file and still hold an index for a moment, and a wait
  // that ended at the data file would leave the next attempt to find that index taken at once.
  const auto start = std::chrono::steady_clock::now();
  if (BlockFile::await_lock(database->records->file, type, milliseconds) != 0) return -1;
  for (int i = 0; i < database->field_count; ++i) {
    if (database->indexes[i] == nullptr) continue;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    const int left = spent >= milliseconds ? 1 : milliseconds - static_cast<int>(spent);
    if (BlockFile::await_lock(database->indexes[i]->file, type, left) != 0) return -1;
  }
  return succeed();
}

int Database::lock(Database* database, int type) {
  if (check_handle(database) != 0) return -1;
  if (check_lock_type(database->flags, type, -63) != 0) return -1;
  if (type == 0) {
    database->flags &= static_cast<std::uint16_t>(~(slot_locked | slot_write_locked));
    int result = 0;
    int error = 0;
    for (int i = database->field_count - 1; i >= 0; --i) {
      if (database->indexes[i] != nullptr && BTreeIndex::lock(database->indexes[i], 0) != 0 &&
          result == 0) {
        result = -1;
        error = engine_error;
      }
    }
    if (RecordFile::lock(database->records, 0) != 0 && result == 0) {
      result = -1;
      error = engine_error;
    }
    if (result != 0) return fail(error);
    return succeed();
  }
  bool was_locked = (database->flags & slot_locked) != 0;
  // A lock refused half-way is given back where it was taken, so no file stays locked.
  auto give_back = [&](int taken) {
    int error = damaged_or(engine_error);
    if (!was_locked) {
      for (int i = taken - 1; i >= 0; --i) {
        if (database->indexes[i] != nullptr) BTreeIndex::lock(database->indexes[i], 0);
      }
      RecordFile::lock(database->records, 0);
    }
    return fail(error);
  };
  if (RecordFile::lock(database->records, type) != 0) {
    int error = damaged_or(engine_error);
    if (!was_locked) RecordFile::lock(database->records, 0);
    return fail(error);
  }
  for (int i = 0; i < database->field_count; ++i) {
    if (database->indexes[i] != nullptr && BTreeIndex::lock(database->indexes[i], type) != 0)
      return give_back(i);
  }
  if (!was_locked) {
    int pending = change_log_check(&database->log, database->files.data(), file_count(database));
    if (pending < 0) return give_back(database->field_count);
    const bool writer = (database->flags & slot_writable) && (type == 2 || type == 4);
    if (pending == 1 && writer) {
      if (change_log_replay(&database->log, database->files.data(), file_count(database)) != 0 ||
          reload_headers(database) != 0)
        return give_back(database->field_count);
    } else if (pending == 1) {
      // Only a writer may replay; the lock is taken again once one has.
      database->flags &= static_cast<std::uint16_t>(~(slot_locked | slot_write_locked));
      lock(database, 0);
      if (database->replays > 0) return fail(11);
      if (replay_elsewhere(database) != 0) return fail(engine_error);
      ++database->replays;
      int result = lock(database, type);
      database->replays = 0;
      return result;
    }
  }
  set_lock_flags(&database->flags, type);
  return succeed();
}

int Database::insert(Database* database, const void* record) {
  if (check_handle(database) != 0) return -1;
  if (record == nullptr) return fail(22);
  if (!(database->flags & slot_write_locked)) return fail(-64);
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  // The unique values are looked for in their indexes alone, so the current record, after
  // which the new one goes, stays as it is.
  for (int i = 0; i < database->field_count; ++i) {
    const FieldDef& field = database->fields[i];
    if (!is_key(field) || !(field.flags & field_unique)) continue;
    if (check_key_field(database, i) != 0) return -1;
    int taken = value_in_index(database, i, bytes + field.offset);
    if (taken < 0) return -1;
    if (taken == 1) return fail(-67);
  }
  const std::uint32_t before = database->records->cursor;
  if (begin_change(database) != 0) return -1;
  if (RecordFile::insert(database->records, record) != 0)
    return drop_change(database, before, engine_error);
  std::uint32_t block = database->records->cursor;
  for (int i = 0; i < database->field_count; ++i) {
    const FieldDef& field = database->fields[i];
    if (!is_key(field)) continue;
    if (check_key_field(database, i) != 0 ||
        BTreeIndex::insert(database->indexes[i],
                           key_in(database->search_key, field, bytes + field.offset, block)) !=
            0)
      return drop_change(database, before, engine_error);
  }
  if (commit_change(database, before) != 0) return -1;
  return succeed();
}

int Database::remove(Database* database) {
  if (check_handle(database) != 0) return -1;
  if (!(database->flags & slot_write_locked)) return fail(-64);
  std::uint32_t block = database->records->cursor;
  if (block == 0) return fail(-65);
  std::vector<std::uint8_t> record(RecordFile::record_size(database->records));
  if (RecordFile::read(database->records, record.data()) != 0) return -1;
  if (begin_change(database) != 0) return -1;
  for (int i = 0; i < database->field_count; ++i) {
    const FieldDef& field = database->fields[i];
    if (!is_key(field)) continue;
    if (check_key_field(database, i) != 0 ||
        BTreeIndex::remove(database->indexes[i], key_in(database->search_key, field,
                                                        record.data() + field.offset, block)) !=
            0) {
      // A key found missing is damage to report, not to mend here.
      int error = engine_error;
      return drop_change(database, block, error == -46 ? -62 : error);
    }
  }
  if (RecordFile::remove(database->records) != 0) return drop_change(database, block, engine_error);
  if (commit_change(database, block) != 0) return -1;
  for (BTreeIndex* index : database->indexes) {
    if (index != nullptr) BTreeIndex::set_cursor(index, nullptr);
  }
  return succeed();
}

int Database::replace(Database* database, const void* record) {
  if (check_handle(database) != 0) return -1;
  if (record == nullptr) return fail(22);
  if (!(database->flags & slot_write_locked)) return fail(-64);
  const std::uint32_t block = database->records->cursor;
  if (block == 0) return fail(-65);
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  std::vector<std::uint8_t> current(RecordFile::record_size(database->records));
  if (RecordFile::read(database->records, current.data()) != 0) return -1;
  // Byte for byte, not by the field's comparison: the index keys hold these very bytes.
  for (const FieldDef& field : database->fields) {
    if (is_key(field) &&
        std::memcmp(bytes + field.offset, current.data() + field.offset, field.length) != 0)
      return fail(-68);
  }
  if (begin_change(database) != 0) return -1;
  if (RecordFile::write(database->records, record) != 0)
    return drop_change(database, block, engine_error);
  if (commit_change(database, block) != 0) return -1;
  return succeed();
}

int Database::get_record(Database* database, void* buffer) {
  if (check_handle(database) != 0) return -1;
  if (buffer == nullptr) return fail(22);
  if (!(database->flags & slot_locked)) return fail(-64);
  if (database->records->cursor == 0) return fail(-65);
  return RecordFile::read(database->records, buffer);
}

int Database::get_field(Database* database, int field, void* buffer) {
  if (check_handle(database) != 0) return -1;
  if (buffer == nullptr || field < 0 || field >= database->field_count) return fail(22);
  if (!(database->flags & slot_locked)) return fail(-64);
  if (database->records->cursor == 0) return fail(-65);
  return RecordFile::read_part(database->records, database->fields[field].offset, buffer,
                               database->fields[field].length);
}

int Database::key_search(Database* database, int field, const void* value) {
  if (check_handle(database) != 0) return -1;
  if (value == nullptr) return fail(22);
  if (!(database->flags & slot_locked)) return fail(-64);
  if (check_key_field(database, field) != 0) return -1;
  int equal = value_in_index(database, field, static_cast<const std::uint8_t*>(value));
  if (equal < 0) return -1;
  if (follow_index_cursor(database, field) != 0) return -1;
  succeed();
  return equal;
}

int Database::key_first(Database* database, int field) {
  if (check_handle(database) != 0) return -1;
  if (!(database->flags & (slot_locked | slot_write_locked))) return fail(-64);
  if (check_key_field(database, field) != 0) return -1;
  // Every record has one key in each index: counts that differ are damage, whichever is 0.
  std::uint32_t record_count = RecordFile::record_count(database->records);
  if (record_count != BTreeIndex::key_count(database->indexes[field])) return fail(-62);
  if (record_count == 0) return fail(-65);
  if (BTreeIndex::first(database->indexes[field]) != 0) return fail(walk_damaged_or(engine_error));
  if (follow_index_cursor(database, field) != 0) return -1;
  return succeed();
}

int Database::key_next(Database* database, int field) {
  if (check_handle(database) != 0) return -1;
  if (!(database->flags & (slot_locked | slot_write_locked))) return fail(-64);
  if (check_key_field(database, field) != 0) return -1;
  if (BTreeIndex::next(database->indexes[field]) != 0) return fail(walk_damaged_or(engine_error));
  if (follow_index_cursor(database, field) != 0) return -1;
  return succeed();
}

int Database::key_align(Database* database, int field) {
  if (check_handle(database) != 0) return -1;
  if (!(database->flags & (slot_locked | slot_write_locked))) return fail(-64);
  if (check_key_field(database, field) != 0) return -1;
  BTreeIndex* index = database->indexes[field];
  std::uint32_t block = database->records->cursor;
  if (block == 0) return BTreeIndex::set_cursor(index, nullptr);
  const FieldDef& definition = database->fields[field];
  std::vector<std::uint8_t> value(definition.length);
  if (RecordFile::read_part(database->records, definition.offset, value.data(),
                            definition.length) != 0)
    return -1;
  int found = BTreeIndex::search(index, make_key(definition, value.data(), block).data());
  if (found < 0) return -1;
  if (found == 0) return fail(-62);
  return succeed();
}
