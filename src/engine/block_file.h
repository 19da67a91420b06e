// The block file: the lowest layer of the record database engine. A file is a header of H bytes
// followed by blocks 1, 2, 3 ... of B bytes each, with a free-block stack and an optional
// write-back cache of block buffers replaced least recently used first. Neither H nor B is kept
// in the file; the layer above supplies them.
//
// File layout (every integer little-endian):
//   0 .. H-1                      the header; bytes 0..3 hold the first free block (0 = none)
//   H + (k-1)*B .. H + k*B - 1    block k (k >= 1; block 0 does not exist, 0 means "no block")
// A free block holds the next free block in its first four bytes and zeros elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int engine_slot_count = 20;  // each handle type has a fixed table of this many slots

// Flags of a record-file, index or database slot.
constexpr std::uint16_t slot_readable = 1;
constexpr std::uint16_t slot_writable = 2;
constexpr std::uint16_t slot_locked = 8;
constexpr std::uint16_t slot_write_locked = 16;

// Flags of a block-file slot (reading and writing as in the other slots).
constexpr std::uint16_t block_file_readable = slot_readable;
constexpr std::uint16_t block_file_writable = slot_writable;
constexpr std::uint16_t block_file_caller_storage = 4;

// One entry of the buffer table. Entry 0 is the header buffer and never joins the recency list.
struct BlockBuffer {
  std::uint32_t block = 0;     // block held (0 for none)
  std::uint16_t state = 0;     // bit 0 holds valid data, bit 1 modified
  std::uint16_t next = 0;      // the next more recently used buffer, 0 = none
  std::uint16_t previous = 0;  // the next less recently used buffer, 0 = none
};

struct BlockFile {
  int handle = -1;                         // the system's file handle
  std::uint16_t flags = 0;                 // readable, writable, caller storage; 0 = free slot
  std::uint16_t header_size = 0;           // H
  std::uint16_t block_size = 0;            // B
  std::uint16_t buffer_count = 0;          // 0 = unbuffered
  std::uint32_t end_block = 0;             // one past the last block; 0 while there is no header
  std::uint16_t mru = 0;                   // most recently used buffer
  std::uint16_t lru = 0;                   // least recently used buffer
  BlockBuffer* buffer_table = nullptr;     // buffer_count + 1 entries
  std::uint8_t* buffer_storage = nullptr;  // H + buffer_count * B bytes: header, buffer 1, 2 ...
  int os_lock = 0;                         // advisory lock held: 0 none, 1 shared, 2 exclusive
  std::vector<std::uint16_t> write_order;  // room for sync: the modified buffers by block
  std::vector<std::uint8_t> run_bytes;     // and the blocks of a run of neighbours, written once
  std::string path;                        // as opened, to open the file again by its name
  int reopen_flags = 0;                    // open(2) flags that open it again without creating
  // While it is locked a file is read through a shared read-only mapping, without a system
  // call. A file open for reading only is read from the mapping past the cache; a file open for
  // writing only fills its cache misses from it, since its cache may hold changes the file does
  // not have yet. The mapping reserves room past the file's end, so a file that grows a little
  // (by another program between locks, or by this one's own writes) is still mapped;
  // `mapped_length` is the part known to be inside the file, the only part ever read. A lock
  // finds the length again, and maps anew only when the file outgrew the room or was replaced.
  const std::uint8_t* mapping = nullptr;
  std::size_t mapped_length = 0;
  std::size_t mapping_room = 0;
  std::uint64_t mapped_device = 0;
  std::uint64_t mapped_inode = 0;
  // A file being built that no other program may see yet (and that is removed when the build
  // fails) can be held: its blocks then live in memory only, block b at (b - 1) * B, without a
  // limit to their number; reads and writes of blocks work there, a sync or a flush writes
  // nothing, and the blocks and the header go to the file in one pass only when it is closed.
  bool held = false;
  std::vector<std::uint8_t> held_blocks;
  // A file of a database whose changes go through its change log is staged for each change:
  // its block writes are kept aside (`staged_blocks`, with B bytes each in `staged_bytes` and
  // the range of each that the change wrote), its header in the header buffer, and nothing
  // reaches the file until the log holds the change; then apply_staged writes it in place.
  bool staging = false;
  std::uint32_t staging_end = 0;  // end_block when the change began
  std::vector<std::uint32_t> staged_blocks;
  std::vector<std::uint16_t> staged_from;  // for each staged block the first byte written ...
  std::vector<std::uint16_t> staged_to;    // ... and one past the last
  std::vector<std::uint8_t> staged_bytes;
  // A file whose durability is its change log's: sync, flush and close write the cache back
  // but wait for the disk only through make_durable, when the log starts again.
  bool logged = false;
  // How far room on the disk is known to be reserved for the file to grow into.
  std::uint64_t reserved = 0;
  // The identity of the file the handle has (0 while not known), found when it was opened or
  // locked.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  // Opens a file. Modes: "r" read only, "r+" read and write (must exist), "c" create (fails
  // when it exists), "w+" create or truncate. Returns a handle into the fixed table, or null.
  static BlockFile* open(const char* path, const char* mode, std::uint16_t header_size,
                         std::uint16_t block_size, std::uint16_t buffer_count);
  // Writes back the cache (a held file: all its blocks, then the header), closes the file
  // (releasing any lock) and frees the slot.
  static int close(BlockFile* file);

  static int read_header(BlockFile* file, void* buffer);
  static int read_header_part(BlockFile* file, std::uint16_t offset, void* buffer,
                              std::uint16_t length);
  // Reads header bytes from the file itself, past the cache: what the next open will find.
  static int read_stored_header_part(BlockFile* file, std::uint16_t offset, void* buffer,
                                     std::uint16_t length);
  static int write_header(BlockFile* file, const void* buffer);
  static int write_header_part(BlockFile* file, std::uint16_t offset, const void* buffer,
                               std::uint16_t length);

  // A read needs block < end_block. A whole-block write may append block end_block.
  static int read_block(BlockFile* file, std::uint32_t block, void* buffer);
  static int read_block_part(BlockFile* file, std::uint32_t block, std::uint16_t offset,
                             void* buffer, std::uint16_t length);
  // Gives the B bytes of a block without copying them: in the mapping or in a cache buffer,
  // valid until the next call on the file. As read_block; a file with neither gives 22.
  static int view_block(BlockFile* file, std::uint32_t block, const std::uint8_t** bytes);
  static int write_block(BlockFile* file, std::uint32_t block, const void* buffer);
  static int write_block_part(BlockFile* file, std::uint32_t block, std::uint16_t offset,
                              const void* buffer, std::uint16_t length);

  // Gives the top of the free stack, or end_block when the stack is empty (the file grows when
  // that block is first written). A top that is not a free block (zeros after a link inside the
  // file) is a damaged free list: -6, and nothing changes.
  static int allocate_block(BlockFile* file, std::uint32_t* block);
  // Zeroes the block and pushes it on the free stack. Freeing end_block itself does nothing.
  static int free_block(BlockFile* file, std::uint32_t block);

  // Holds a buffered file open for writing (see `held`): the blocks it has are read into
  // memory, and every change from here on stays there until the file is closed.
  static int hold(BlockFile* file);
  // Forgets what a held file holds, the changes to its header too, and lets go of the hold:
  // for a build that failed, whose file is removed.
  static int drop_held(BlockFile* file);

  // Starts keeping the writes of a buffered writable file aside (see `staging`).
  static int begin_staging(BlockFile* file);
  // The header bytes of a staged change, or null when the change left the header alone.
  static const std::uint8_t* staged_header(const BlockFile* file);
  // Writes what a change staged into the file (its blocks in block order, neighbours in one
  // write, then the header) without a sync, and ends staging. A failed write ends it too.
  static int apply_staged(BlockFile* file);
  // Forgets what a change staged, the header too (it is read again when next used).
  static void drop_staged(BlockFile* file);
  // Writes bytes at a position of the file itself, past the cache, for a change log being
  // replayed; forget_cache must follow before the file is read through this handle again.
  static int write_through(BlockFile* file, std::uint64_t position, const void* bytes,
                           std::size_t length);
  // Empties the cache (nothing modified may be in it) and finds the file's length again.
  static int forget_cache(BlockFile* file);
  // The length the file will have once a staged change is applied.
  static std::uint64_t staged_length(const BlockFile* file);

  // Writes back the cache and syncs (a file with a cache), then changes block size and
  // buffering; storage, when not null, is the caller's H + buffer_count * B bytes and stays the
  // caller's. A held file is refused (22).
  static int set_buffering(BlockFile* file, std::uint8_t* storage, std::uint16_t block_size,
                           std::uint16_t buffer_count);
  // Writes every modified buffer (the blocks in the order of the file, neighbours in one write,
  // then the header) and makes the file durable on disk; buffers stay valid. A held file is
  // left as it is.
  static int sync(BlockFile* file);
  // sync, and waits for the disk even when the file is logged.
  static int make_durable(BlockFile* file);
  // sync, then empties the cache.
  static int flush(BlockFile* file);
  // Type 0 writes back and empties the cache and releases the advisory lock; 1 or 3 take a
  // shared lock (file open for reading), 2 or 4 an exclusive one (open for writing), without
  // waiting: a lock held by another process fails with 11. Types 1-4 re-read the file length.
  // The lock belongs to the process, as POSIX record locks do: closing any handle of the same
  // file in this process releases it too.
  // A file that another program replaced by a rename while this one was not holding it (the
  // handle no longer names the file on disk) is opened again by its name and locked there, so
  // that nothing is read from or written into a file that has no name any more.
  static int lock(BlockFile* file, int type);
  // Waits up to milliseconds for another process to let go of the file and takes its advisory
  // lock (type as for lock, 1-4), to be completed by the next lock call. 11 on time-out.
  static int await_lock(BlockFile* file, int type, int milliseconds);
};

// Whether locked files are read through mappings (the default) or with a system call a read.
// Each page touched in a mapping brings the pages of the page cache around it into the
// program's memory, so a program that reads whole large files in an order of their own (key
// order) reads them without, to keep its memory the same for any file.
void set_block_file_mapping(bool on);

// Little-endian helpers shared by the engine's layers and its checker.
inline std::uint16_t get_u16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline std::uint32_t get_u32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}
inline void put_u16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put_u32(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
  bytes[2] = static_cast<std::uint8_t>(value >> 16);
  bytes[3] = static_cast<std::uint8_t>(value >> 24);
}
