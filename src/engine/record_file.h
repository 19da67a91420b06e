// The record file: fixed-size records in a block file, one record per block, chained in a
// doubly linked list, with a record cursor. It is the data file (.KDB) of every database.
//
// File layout (every integer little-endian): a block file with a 20-byte header and blocks of
// R + 8 bytes.
//   Header   0  4  first free block (the block file's)
//            4  2  record size R (>= 4)
//            6  2  flags: bit 0 = an update is in progress
//            8  4  first record's block (0 = empty)
//           12  4  last record's block (0 = empty)
//           16  4  number of records
//   Block    0  4  next record's block (0 = last)
//            4  4  previous record's block (0 = first)
//            8  R  the record
// A record's block number is its permanent position while it exists; indexes store it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/block_file.h"

constexpr std::uint16_t record_header_size = 20;
constexpr std::uint16_t record_link_size = 8;
constexpr std::uint16_t record_buffer_count = 10;

// Offsets in the record file's header.
constexpr int record_header_size_offset = 4;
constexpr int record_header_flags_offset = 6;
constexpr int record_header_first_offset = 8;
constexpr int record_header_last_offset = 12;
constexpr int record_header_count_offset = 16;

struct RecordFile {
  std::uint8_t header[record_header_size] = {};  // in-memory copy of the file header
  BlockFile* file = nullptr;
  std::uint16_t flags = 0;         // readable, writable, locked, write-locked; 0 = free slot
  std::uint32_t cursor = 0;        // block of the current record, 0 = none
  std::uint32_t current_next = 0;  // the current record's links ...
  std::uint32_t current_previous = 0;
  std::vector<std::uint8_t> current;  // ... and a copy of its R bytes
  // A block being inserted, kept from one insert to the next.
  std::vector<std::uint8_t> block_bytes;
  bool update_held = false;           // begin_update holds the update flag set
  // Set by a database whose changes go through its change log: no update flag is written.
  bool logged = false;
  std::uint32_t walk_steps = 0;       // records reached since the cursor was last placed

  // Creates an empty record file (fails with 17 when it exists) and closes it again.
  static int create(const char* path, std::uint16_t record_size);
  // Opens "r" or "r+"; a file whose update flag is set is refused with -22.
  static RecordFile* open(const char* path, const char* mode);
  static int close(RecordFile* records);
  // 0 unlocks (clears the cursor, writes back and empties the cache); 1 or 3 read, 2 or 4 write.
  // A lock taken from the unlocked state re-reads the header and refuses a flagged file (-22).
  static int lock(RecordFile* records, int type);

  // Inserts after the current record (in front of the first when there is none); the new
  // record becomes current. The update flag is set and synced before the change, cleared after.
  static int insert(RecordFile* records, const void* record);
  // Deletes the current record; the one after it becomes current (none after the last).
  static int remove(RecordFile* records);
  // Overwrites the current record's data in place (one block range: its links and its block
  // number stay); it stays current. Flagged like insert and remove.
  static int write(RecordFile* records, const void* record);
  // Hold the update flag across several changes, as the database does for an insert or remove
  // that spans the data file and its indexes: begin_update sets the flag and syncs it, the
  // inserts, removes and writes in between leave it set, end_update clears and syncs it. A span
  // that is never ended leaves the file flagged, to be refused (-22) by every later open. Both
  // need the write lock; begin_update refuses a file whose last update did not finish (-22). A
  // failed begin_update leaves the file as it was; after a failed end_update the handle refuses
  // every further change.
  static int begin_update(RecordFile* records);
  static int end_update(RecordFile* records);
  // Moves to the next record, or to the first without a current record; past the last record
  // the cursor is cleared (success). A chain that does not hold together (a record whose
  // previous link does not name the one before it, an end that is not the header's last
  // record, more steps than the header counts records) is damage: -29, the cursor cleared, so
  // that no walk over a damaged file can go on for ever.
  static int next(RecordFile* records);
  // Makes the record at that block current (reading it); null clears the cursor.
  static int set_cursor(RecordFile* records, const std::uint32_t* position);
  static int get_cursor(RecordFile* records, std::uint32_t* position);
  // Copy from the current record's in-memory copy.
  static int read(RecordFile* records, void* buffer);
  static int read_part(RecordFile* records, std::uint16_t offset, void* buffer,
                       std::uint16_t length);

  // Reads the header again from the file (or the cache), after a change was dropped or
  // replayed; the cursor is cleared. A flagged file gives -22.
  static int reload(RecordFile* records);

  // The record size R and the record count from the in-memory header (0 for a bad handle).
  static std::uint16_t record_size(const RecordFile* records);
  static std::uint32_t record_count(const RecordFile* records);
};
