// The database: one record file (the .KDB data file) joined with one B-tree index (a .KDX file)
// for every key field, described by a table of field descriptors the program holds in memory.
// It keeps data and indexes in step on insert and delete, refuses a second record with the
// same value in a unique key field, and walks the records in the order of any key field.
//
// An index key of a key field is the field's L bytes followed by the record's 4-byte block
// number (K = L + 4); each index has order 11 and orders by the field's type, then by block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/btree_index.h"
#include "engine/change_log.h"
#include "engine/record_file.h"

constexpr std::uint16_t field_key = 1;     // the field has an index
constexpr std::uint16_t field_unique = 2;  // no two records share the field's value
constexpr std::uint16_t database_index_order = 11;

// One field of a record (72 bytes, as the program's schema tables hold them).
struct FieldDef {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  std::uint16_t type = 0;    // 0..26, field_types.h
  std::uint16_t flags = 0;   // field_key, field_unique
  char index_name[64] = {};  // the key field's index file, NUL-terminated
};
static_assert(sizeof(FieldDef) == 72);

struct Database {
  RecordFile* records = nullptr;
  std::uint16_t flags = 0;  // readable, writable, locked, write-locked; 0 = free slot
  std::int16_t field_count = 0;
  std::vector<FieldDef> fields;      // a copy of the caller's table
  std::vector<BTreeIndex*> indexes;  // one per field, null for fields that are not keys
  std::vector<std::uint8_t> search_key;  // room for the longest index key, for key_search
  // Every change goes through the database's change log (change_log.h), which replays a
  // change cut short at the next lock; `files` are the block files it writes: the data file,
  // then the index of each field (null for a field without one).
  ChangeLog log;
  std::vector<BlockFile*> files;
  int replays = 0;  // replays asked of another handle during this lock

  // Creates the data file and an empty index for every key field. An existing data file makes
  // it fail with 17; a failing index removes the files made before it.
  static int create(const char* path, std::uint16_t record_size, int field_count,
                    const FieldDef* fields);
  // Opens "r" or "r+" with the table; a flagged data file or index is refused with -62.
  static Database* open(const char* path, const char* mode, int field_count,
                        const FieldDef* fields);
  static int close(Database* database);
  // Replays the change log of a database as its next lock would, for a program about to read
  // or rewrite its files by their layouts (the checker, a repair): 0 when nothing was to be
  // replayed or it is replayed, -1 with the error of the open or the lock otherwise.
  static int recover(const char* path, int field_count, const FieldDef* fields);
  // 0 unlocks (indexes in reverse order, then the data file); 1/3 read, 2/4 write (data file
  // first, then the indexes in field order). A lock from the unlocked state looks at the change
  // log and replays a change that a kill or a power cut kept from the files; a handle that may
  // only read has that done through a handle of its own open for writing, which fails as that
  // open does (13 or 30 where the files cannot be written).
  static int lock(Database* database, int type);
  // Waits up to milliseconds for another process to let go of the data file, for a lock of
  // this type (1-4) that the next lock call completes: 0 when it let go, -1 with 11 when not.
  static int await_lock(Database* database, int type, int milliseconds);

  // Inserts a record after the current one and its keys; -67 when a unique field's value is
  // taken (nothing written). The new record becomes current. Every change is whole or not at
  // all: a failure before its log record is durable leaves the files as they were (28 when the
  // disk is full), and the current record is the one before the change.
  static int insert(Database* database, const void* record);
  // Removes the current record and its keys; the data file's next record becomes current and
  // every index cursor is cleared. Whole or not at all like insert; a key missing from an
  // index gives -62 and removes nothing.
  static int remove(Database* database);
  // Replaces the current record with one whose key fields hold the same bytes, in place: the
  // record keeps its block, so no index changes. A key field that differs gives -68 and
  // changes nothing. Whole or not at all like insert.
  static int replace(Database* database, const void* record);
  static int get_record(Database* database, void* buffer);
  static int get_field(Database* database, int field, void* buffer);
  // 1 when a record has the value (it becomes current: the lowest block among equals), 0 when
  // none has (the next record in key order becomes current, or none past every key).
  static int key_search(Database* database, int field, const void* value);
  // The first record in key order becomes current (-65 for an empty database).
  static int key_first(Database* database, int field);
  // The next record in key order becomes current; after the last there is none (success).
  // A walk from key_first ends only over a database whose files hold together: record and key
  // counts that differ, leaves out of step, or a key naming a block that does not hold its
  // record give -62 (damaged) with no current record, so no walk goes on for ever or ends
  // short without saying so.
  static int key_next(Database* database, int field);
  // Puts the field's index cursor on the current record so that key_next continues from it.
  static int key_align(Database* database, int field);
};

// True when a field table is valid for the record size: at least one field, in increasing
// order without overlap, lengths >= 1, types 0..26, flags 0..3, every key field named.
bool field_table_valid(std::uint16_t record_size, int field_count, const FieldDef* fields);

// The two key descriptors of a key field's index: its bytes by the field type, then the block.
void field_key_descriptors(const FieldDef& field, KeyDescriptor descriptors[2]);

// The path of a key field's index file: an index name without a directory lies in the data
// file's directory.
std::string field_index_path(const char* data_path, const FieldDef& field);
