// The change log of a database: a side file of our own beside the data file (SALESPLN.KDB has
// SALESPLN.KDL) that makes every change of the database whole after a kill or a power cut, with
// one sync a change and without a repair.
//
// A change, made under the database's write lock:
//   1. is made in memory only: the data file and every index stage their writes (BlockFile
//      `staging`), so nothing reaches the .KDB and .KDX files yet;
//   2. goes into the log as one record holding every byte range it changed, in every file;
//      the room the files grow into is reserved on the disk first, so that a full disk refuses
//      the change before anything is written. The log grows by stretches of zeros written
//      ahead of its records, so that a record mostly goes where the log has written before and
//      its sync has no new length to record. The log alone is synced: the change is durable;
//   3. is written into the .KDB and .KDX files in place, without a sync, and the log's header
//      notes (without a sync) that the files hold every record up to here (`applied`);
//   4. now and then, once the log is past change_log_checkpoint_bytes, the files are synced
//      and the log starts again from its header with a new generation number.
// At every lock of the database the log is looked at: its name (one stat; a log that another
// program renamed a new one over, as a repair does with the rebuilt database's log, or removed
// is let go of, and the one the name gives is opened, so that every change goes where the next
// user looks for it), its header and the record head at `applied`. Its records are written
// into the files again when
//   - a whole record lies past `applied`: a writer was killed between 2 and 3;
//   - the header was written in another boot of the machine: a power cut may have lost any
//     write made since the last checkpoint, so every record of the generation is replayed.
// Writing the same bytes twice does no harm, so a replay that is cut short is simply made
// again by the next one. A record cut short, or one whose checksum does not hold, ends the log:
// its change never reached the files. Replaying needs the write lock; a reader that finds a
// log to replay has it replayed under an exclusive lock and then takes its own lock again.
// A log whose header names other files (replaced since by a repair or a load) is left alone
// and started again at the next change.
// The .KDB and .KDX files keep their layout at rest and never carry an update flag for a
// logged change, so a program that knows nothing of the log reads them as they are.
//
// File layout (every integer little-endian):
//   Header   0  8  "KAVROLOG"
//            8  4  generation: only records of this generation count
//           12  4  applied: the offset of the first record the files may not hold yet
//           16  8  identity of the files the records belong to (their devices and inodes)
//           24 16  the boot of the machine that wrote the header (kernel's boot_id)
//           40  8  checksum of bytes 0..39
//   Record   0  4  "KDLR"
//            4  4  generation
//            8  4  length P of the entries
//           12  4  zero
//           16  8  checksum of bytes 4..15 and of the entries
//           24  P  entries, each: file (2: 0 the data file, f+1 the index of field f), length
//                  L (2), position in that file (8), then the L bytes
// Records follow one another from offset 48. Past the last one the file holds zeros, or records
// of generations before, which no replay takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/block_file.h"

constexpr std::uint32_t change_log_header_size = 48;
// The length past which a change ends with a checkpoint; a test may lower it to see many.
extern std::uint32_t change_log_checkpoint_bytes;

struct ChangeLog {
  std::string path;
  int handle = -1;                   // -1 while there is no log file (or it is not open yet)
  bool writable = false;
  bool checked = false;              // looked at since the database was locked
  bool fresh = true;                 // the header is to be written anew at the next change
  bool unapplied = false;            // a logged change did not all reach the files
  bool rewritten = false;            // commit wrote the files past their caches
  std::uint32_t generation = 0;
  std::uint64_t end = change_log_header_size;  // where the next record goes
  std::uint64_t replay_from = 0;     // where a replay starts, when check found one to make
  std::uint64_t length = 0;          // the log file's length as far as this program knows
  std::uint64_t reserved = 0;        // room reserved for it to grow into, as far as known
  std::uint64_t device = 0;          // the identity of the file the handle has (0 unknown)
  std::uint64_t inode = 0;
  std::vector<std::uint8_t> record;  // room for a record being built or read
};

// For tests that play a machine started again: the boot this process takes itself to run in
// (16 bytes; null for the machine's own).
void change_log_pretend_boot(const std::uint8_t* boot);
// For tests that play a power cut on copies of a database's files: a log is taken to belong
// to whatever files it lies beside, as it would to the very files it was written for.
void change_log_trust_copies(bool on);

// The log's path for a data file: its .KDB replaced by .KDL (any other name gets .KDL added).
std::string change_log_path(const char* data_path);

// Prepares the log of a database; the file itself is opened when first needed.
void change_log_open(ChangeLog* log, const char* data_path, bool writable);
void change_log_close(ChangeLog* log);

// Looks at the log of the locked files (files[0] the data file, files[f + 1] the index of field
// f or null): 1 when it holds changes the files may lack, 0 when not, -1 on failure.
int change_log_check(ChangeLog* log, BlockFile* const* files, int count);

// Writes what check found into the files (locked for writing), whose caches are then emptied.
int change_log_replay(ChangeLog* log, BlockFile* const* files, int count);

// Makes a staged change of the files durable and writes it in place (steps 2-4 above). A
// failure before the log holds it leaves the files and the log as they were, with the staged
// change still staged for the caller to drop (28 for a full disk). Once the log holds it the
// change is made: a failed write in place is made again from the record (`rewritten`: the
// caller reads its headers again), and when that fails too `unapplied` is set, the next lock
// replays the change, and the handle makes no other change until then.
int change_log_commit(ChangeLog* log, BlockFile* const* files, int count);
