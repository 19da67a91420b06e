// The block file: blocks of one size after a header, a free-block stack, and a write-back
// cache of block buffers replaced least recently used first.
#include "engine/block_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include "engine/file_io.h"
#include "engine/slot_table.h"

namespace {

BlockFile block_files[engine_slot_count];
bool mapping_on = true;  // set_block_file_mapping

constexpr std::uint16_t buffer_valid = 1;
constexpr std::uint16_t buffer_modified = 2;
constexpr std::uint16_t open_flags = block_file_readable | block_file_writable;

// The system's error number of the call that just failed (never 0, so a failure stays one).
int system_error() { return errno != 0 ? errno : -8; }

bool is_slot(const BlockFile* file) { return is_slot(file, block_files); }

int check_handle(const BlockFile* file) { return check_slot(file, block_files, -2); }

off_t block_position(const BlockFile* file, std::uint32_t block) {
  return static_cast<off_t>(file->header_size) +
         static_cast<off_t>(block - 1) * static_cast<off_t>(file->block_size);
}

std::uint8_t* buffer_data(BlockFile* file, std::uint16_t index) {
  if (index == 0) return file->buffer_storage;
  return file->buffer_storage + file->header_size +
         static_cast<std::size_t>(index - 1) * file->block_size;
}

// end_block from the file's length: 0 without a whole header, else one past the last block.
void end_block_from(BlockFile* file, off_t length) {
  if (length < file->header_size) {
    file->end_block = 0;
  } else {
    file->end_block =
        static_cast<std::uint32_t>((length - file->header_size) / file->block_size + 1);
  }
}

int recompute_end_block(BlockFile* file) {
  off_t length = file_length(file->handle);
  if (length < 0) return fail(system_error());
  end_block_from(file, length);
  return 0;
}

// The mapped bytes at a position while the file is locked, or null where the mapping does not
// reach (never past the part known to be inside the file).
const std::uint8_t* mapped_range(const BlockFile* file, off_t position, std::size_t length) {
  if (file->mapping == nullptr || file->os_lock == 0 || position < 0 ||
      static_cast<std::size_t>(position) > file->mapped_length ||
      length > file->mapped_length - static_cast<std::size_t>(position))
    return nullptr;
  return file->mapping + position;
}

// The mapped bytes that may be read past the cache: only those of a file open for reading only
// (no program that keeps to the locks changes it while it is locked).
const std::uint8_t* mapped_bytes(const BlockFile* file, off_t position, std::size_t length) {
  if (file->flags & block_file_writable) return nullptr;
  return mapped_range(file, position, length);
}

// Counts a read from a mapping against the program's budget (set_file_map_budget); once it is
// spent, every open file's mapping hands its pages back to the page cache.
void note_mapped_read(std::size_t length) {
  if (!file_map_budget_spent(length)) return;
  for (const BlockFile& open : block_files) {
    if (open.mapping != nullptr) file_map_forget(open.mapping, open.mapped_length);
  }
}

// Reads exactly `length` bytes at a position, from the mapping where it reaches; a short read
// is -6.
int disk_read(BlockFile* file, off_t position, void* buffer, std::size_t length) {
  if (const std::uint8_t* bytes = mapped_range(file, position, length)) {
    if (file_mapped_read() != 0) return fail(system_error());
    std::memcpy(buffer, bytes, length);
    note_mapped_read(length);
    return 0;
  }
  errno = 0;
  ssize_t got = file_pread(file->handle, buffer, length, position);
  if (got < 0) return fail(system_error());
  if (static_cast<std::size_t>(got) != length) return fail(-6);
  return 0;
}

void unmap(BlockFile* file) {
  if (file->mapping != nullptr) file_unmap(file->mapping, file->mapping_room);
  file->mapping = nullptr;
  file->mapped_length = 0;
  file->mapping_room = 0;
  file->mapped_device = 0;
  file->mapped_inode = 0;
}

// Room for a file of `length` bytes to grow by half again before it must be mapped anew.
std::size_t room_for(std::size_t length) { return length + length / 2 + 65536; }

// Maps the file as it is now (its status as just found), keeping a mapping of the same file
// with room enough. A file that cannot be mapped is read from the disk as before.
int refresh_mapping(BlockFile* file, const FileStatus& status) {
  const auto length = static_cast<std::size_t>(status.length > 0 ? status.length : 0);
  file->device = status.device;
  file->inode = status.inode;
  if (file->mapping != nullptr && length <= file->mapping_room &&
      file->mapped_device == status.device && file->mapped_inode == status.inode) {
    file->mapped_length = length;
    return 0;
  }
  unmap(file);
  if (length == 0 || !mapping_on) return 0;
  const std::size_t room = room_for(length);
  file->mapping = file_map(file->handle, room);
  if (file->mapping == nullptr) return 0;
  file->mapped_length = length;
  file->mapping_room = room;
  file->mapped_device = status.device;
  file->mapped_inode = status.inode;
  return 0;
}

// After this program wrote up to `end`, the mapping reaches that far too, made larger when the
// file outgrew its room.
void follow_own_write(BlockFile* file, std::size_t end) {
  if (file->mapping == nullptr || end <= file->mapped_length) return;
  if (end > file->mapping_room) {
    const std::size_t room = room_for(end);
    const std::uint8_t* moved = file_remap(file->mapping, file->mapping_room, room);
    if (moved == nullptr) {
      unmap(file);
      return;
    }
    file->mapping = moved;
    file->mapping_room = room;
  }
  file->mapped_length = end;
}

// Writes exactly `length` bytes at a position. After a short write one more byte is written
// to learn the system's reason; when that succeeds the reason is unknown (-8).
int disk_write(BlockFile* file, off_t position, const void* buffer, std::size_t length) {
  errno = 0;
  ssize_t put = file_pwrite(file->handle, buffer, length, position);
  if (put > 0) follow_own_write(file, static_cast<std::size_t>(position + put));
  if (put < 0) return fail(system_error());
  if (static_cast<std::size_t>(put) != length) {
    errno = 0;
    ssize_t probe = file_pwrite(file->handle, static_cast<const std::uint8_t*>(buffer) + put, 1,
                                position + put);
    if (probe > 0) follow_own_write(file, static_cast<std::size_t>(position + put + probe));
    if (probe < 0) return fail(system_error());
    return fail(-8);
  }
  return 0;
}

void init_buffer_list(BlockFile* file) {
  for (std::uint16_t i = 0; i <= file->buffer_count; ++i) {
    BlockBuffer& entry = file->buffer_table[i];
    entry.block = 0;
    entry.state = 0;
    entry.next = (i >= 1 && i < file->buffer_count) ? static_cast<std::uint16_t>(i + 1) : 0;
    entry.previous = i >= 2 ? static_cast<std::uint16_t>(i - 1) : 0;
  }
  file->mru = file->buffer_count;
  file->lru = 1;
  std::memset(file->buffer_storage, 0,
              file->header_size + static_cast<std::size_t>(file->buffer_count) * file->block_size);
}

void release_buffers(BlockFile* file) {
  std::free(file->buffer_table);
  if (!(file->flags & block_file_caller_storage)) std::free(file->buffer_storage);
  file->buffer_table = nullptr;
  file->buffer_storage = nullptr;
  file->flags &= static_cast<std::uint16_t>(~block_file_caller_storage);
}

// Allocates the buffer table and (unless the caller gives it) the storage, then empties them.
int allocate_buffers(BlockFile* file, std::uint8_t* storage) {
  file->buffer_table =
      static_cast<BlockBuffer*>(std::calloc(file->buffer_count + 1u, sizeof(BlockBuffer)));
  if (file->buffer_table == nullptr) return fail(12);
  if (storage != nullptr) {
    file->buffer_storage = storage;
    file->flags |= block_file_caller_storage;
  } else {
    file->buffer_storage = static_cast<std::uint8_t*>(std::calloc(
        file->header_size + static_cast<std::size_t>(file->buffer_count) * file->block_size, 1));
    if (file->buffer_storage == nullptr) {
      std::free(file->buffer_table);
      file->buffer_table = nullptr;
      return fail(12);
    }
  }
  init_buffer_list(file);
  return 0;
}

// Moves buffer `index` to the most recently used end of the list.
int make_most_recent(BlockFile* file, std::uint16_t index) {
  if (index < 1 || index > file->buffer_count) return fail(-8);
  if (file->mru == index) return 0;
  BlockBuffer* table = file->buffer_table;
  std::uint16_t newer = table[index].next;
  std::uint16_t older = table[index].previous;
  if (newer > file->buffer_count || older > file->buffer_count || file->mru < 1 ||
      file->mru > file->buffer_count)
    return fail(-8);
  if (newer != 0) table[newer].previous = older;
  if (older != 0) {
    table[older].next = newer;
  } else {
    file->lru = newer;
  }
  table[file->mru].next = index;
  table[index].previous = file->mru;
  table[index].next = 0;
  file->mru = index;
  return 0;
}

// Writes a modified block buffer back to the file; it stays valid.
int write_back(BlockFile* file, std::uint16_t index) {
  BlockBuffer& entry = file->buffer_table[index];
  if (!(entry.state & buffer_modified)) return 0;
  if (!(entry.state & buffer_valid)) return fail(-8);
  if (disk_write(file, block_position(file, entry.block), buffer_data(file, index),
                 file->block_size) != 0)
    return -1;
  entry.state &= static_cast<std::uint16_t>(~buffer_modified);
  return 0;
}

// Writes back every modified block buffer in the order of their blocks, a run of blocks that
// follow one another in the file in one write. A failed write leaves its buffers modified.
int write_back_all(BlockFile* file) {
  std::vector<std::uint16_t>& order = file->write_order;
  order.clear();
  for (std::uint16_t i = 1; i <= file->buffer_count; ++i) {
    const BlockBuffer& entry = file->buffer_table[i];
    if (!(entry.state & buffer_modified)) continue;
    if (!(entry.state & buffer_valid)) return fail(-8);
    auto at = order.end();
    while (at != order.begin() && file->buffer_table[*(at - 1)].block > entry.block) --at;
    order.insert(at, i);
  }
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first + 1;
    while (end < order.size() &&
           file->buffer_table[order[end]].block == file->buffer_table[order[end - 1]].block + 1)
      ++end;
    if (end - first == 1) {
      if (write_back(file, order[first]) != 0) return -1;
    } else {
      std::vector<std::uint8_t>& bytes = file->run_bytes;
      bytes.resize((end - first) * file->block_size);
      for (std::size_t i = first; i < end; ++i) {
        std::memcpy(bytes.data() + (i - first) * file->block_size, buffer_data(file, order[i]),
                    file->block_size);
      }
      if (disk_write(file, block_position(file, file->buffer_table[order[first]].block),
                     bytes.data(), bytes.size()) != 0)
        return -1;
      for (std::size_t i = first; i < end; ++i) {
        file->buffer_table[order[i]].state &= static_cast<std::uint16_t>(~buffer_modified);
      }
    }
    first = end;
  }
  return 0;
}

int write_back_header(BlockFile* file) {
  BlockBuffer& entry = file->buffer_table[0];
  if (!(entry.state & buffer_modified)) return 0;
  if (!(entry.state & buffer_valid)) return fail(-8);
  if (disk_write(file, 0, file->buffer_storage, file->header_size) != 0) return -1;
  entry.state &= static_cast<std::uint16_t>(~buffer_modified);
  return 0;
}

// Where a held file keeps a block.
std::uint8_t* held_block(BlockFile* file, std::uint32_t block) {
  return file->held_blocks.data() + static_cast<std::size_t>(block - 1) * file->block_size;
}

// Writes every block of a held file in one pass and lets go of the hold; the header is left in
// the cache for the sync that follows.
int write_held(BlockFile* file) {
  if (!file->held) return 0;
  if (!file->held_blocks.empty() &&
      disk_write(file, file->header_size, file->held_blocks.data(), file->held_blocks.size()) !=
          0)
    return -1;
  file->held = false;
  std::vector<std::uint8_t>().swap(file->held_blocks);
  return 0;
}

// The place of a block among those a change staged, or -1.
int staged_index(const BlockFile* file, std::uint32_t block) {
  for (std::size_t i = 0; i < file->staged_blocks.size(); ++i) {
    if (file->staged_blocks[i] == block) return static_cast<int>(i);
  }
  return -1;
}

std::uint8_t* staged_data(BlockFile* file, int index) {
  return file->staged_bytes.data() + static_cast<std::size_t>(index) * file->block_size;
}

std::uint16_t find_buffer(const BlockFile* file, std::uint32_t block) {
  for (std::uint16_t i = 1; i <= file->buffer_count; ++i) {
    const BlockBuffer& entry = file->buffer_table[i];
    if (entry.block == block && (entry.state & buffer_valid)) return i;
  }
  return 0;
}

// Gives the buffer holding `block`, taking over the least recently used one when none does;
// with `load` set the block is read into a buffer that is taken over. 0 on failure.
std::uint16_t get_buffer(BlockFile* file, std::uint32_t block, bool load) {
  std::uint16_t index = find_buffer(file, block);
  if (index != 0) return index;
  index = file->lru;
  if (index < 1 || index > file->buffer_count) {
    fail(-8);
    return 0;
  }
  if (write_back(file, index) != 0) return 0;
  BlockBuffer& entry = file->buffer_table[index];
  entry.state = 0;
  entry.block = block;
  if (load) {
    if (disk_read(file, block_position(file, block), buffer_data(file, index), file->block_size) !=
        0)
      return 0;
    entry.state = buffer_valid;
  }
  return index;
}

// Makes the header buffer hold the file's header, reading it on first use.
int load_header_buffer(BlockFile* file) {
  BlockBuffer& entry = file->buffer_table[0];
  if (entry.state & buffer_valid) return 0;
  if (disk_read(file, 0, file->buffer_storage, file->header_size) != 0) return -1;
  entry.state = buffer_valid;
  return 0;
}

// Blocks and a header still only in the cache exist too.
void count_cached_blocks(BlockFile* file) {
  if (file->buffer_count == 0) return;
  if (file->buffer_table[0].state & buffer_valid && file->end_block == 0) file->end_block = 1;
  for (std::uint16_t i = 1; i <= file->buffer_count; ++i) {
    const BlockBuffer& entry = file->buffer_table[i];
    if ((entry.state & buffer_valid) && entry.block >= file->end_block)
      file->end_block = entry.block + 1;
  }
}

int parse_mode(const char* mode, std::uint16_t* flags, int* open_mode) {
  if (mode == nullptr) return -1;
  if (std::strcmp(mode, "r") == 0) {
    *flags = block_file_readable;
    *open_mode = O_RDONLY;
  } else if (std::strcmp(mode, "r+") == 0) {
    *flags = open_flags;
    *open_mode = O_RDWR;
  } else if (std::strcmp(mode, "c") == 0) {
    *flags = open_flags;
    *open_mode = O_RDWR | O_CREAT | O_EXCL;
  } else if (std::strcmp(mode, "w+") == 0) {
    *flags = open_flags;
    *open_mode = O_RDWR | O_CREAT | O_TRUNC;
  } else {
    return -1;
  }
  return 0;
}

}  // namespace

BlockFile* BlockFile::open(const char* path, const char* mode, std::uint16_t header_size,
                           std::uint16_t block_size, std::uint16_t buffer_count) {
  if (path == nullptr || block_size == 0) {
    fail(22);
    return nullptr;
  }
  BlockFile* file = free_slot(block_files);
  if (file == nullptr) {
    fail(-1);
    return nullptr;
  }
  std::uint16_t flags = 0;
  int open_mode = 0;
  if (parse_mode(mode, &flags, &open_mode) != 0) {
    fail(22);
    return nullptr;
  }
  int handle = file_open(path, open_mode);
  if (handle < 0) {
    fail(system_error());
    return nullptr;
  }
  *file = BlockFile{};
  file->handle = handle;
  file->flags = flags;
  file->path = path;
  file->reopen_flags = open_mode & ~(O_CREAT | O_EXCL | O_TRUNC);
  file->header_size = header_size;
  file->block_size = block_size;
  file->buffer_count = buffer_count;
  FileStatus status;
  if (file_status(handle, &status) == 0) {
    file->device = status.device;
    file->inode = status.inode;
  }
  if (recompute_end_block(file) != 0 ||
      (buffer_count > 0 && allocate_buffers(file, nullptr) != 0)) {
    int error = engine_error;
    release_buffers(file);
    file_close(handle);
    *file = BlockFile{};
    fail(error);
    return nullptr;
  }
  succeed();
  return file;
}

int BlockFile::close(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  int result = write_held(file) == 0 ? sync(file) : -1;
  int error = engine_error;
  if (file_close(file->handle) != 0 && result == 0) {
    result = -1;
    error = system_error();
  }
  release_buffers(file);
  unmap(file);
  *file = BlockFile{};
  if (result != 0) return fail(error);
  return succeed();
}

int BlockFile::read_header(BlockFile* file, void* buffer) {
  if (check_handle(file) != 0) return -1;
  return read_header_part(file, 0, buffer, file->header_size);
}

int BlockFile::read_header_part(BlockFile* file, std::uint16_t offset, void* buffer,
                                std::uint16_t length) {
  if (!is_slot(file) || buffer == nullptr || length == 0) return fail(22);
  if (!is_open(file) || !(file->flags & block_file_readable)) return fail(-2);
  if (offset + length > file->header_size) return fail(22);
  if (file->end_block == 0) return fail(-6);
  if (file->buffer_count == 0) {
    if (disk_read(file, offset, buffer, length) != 0) return -1;
    return succeed();
  }
  if (load_header_buffer(file) != 0) return -1;
  std::memcpy(buffer, file->buffer_storage + offset, length);
  return succeed();
}

int BlockFile::read_stored_header_part(BlockFile* file, std::uint16_t offset, void* buffer,
                                       std::uint16_t length) {
  if (!is_slot(file) || buffer == nullptr || length == 0) return fail(22);
  if (!is_open(file) || !(file->flags & block_file_readable)) return fail(-2);
  if (offset + length > file->header_size) return fail(22);
  if (disk_read(file, offset, buffer, length) != 0) return -1;
  return succeed();
}

int BlockFile::write_header(BlockFile* file, const void* buffer) {
  if (check_handle(file) != 0) return -1;
  return write_header_part(file, 0, buffer, file->header_size);
}

int BlockFile::write_header_part(BlockFile* file, std::uint16_t offset, const void* buffer,
                                 std::uint16_t length) {
  if (!is_slot(file) || buffer == nullptr || length == 0) return fail(22);
  if (!is_open(file) || !(file->flags & block_file_writable)) return fail(-2);
  if (offset + length > file->header_size) return fail(-5);
  bool whole = offset == 0 && length == file->header_size;
  if (!whole && file->end_block == 0) return fail(-6);
  if (file->buffer_count == 0) {
    if (disk_write(file, offset, buffer, length) != 0) return -1;
  } else {
    if (!whole && load_header_buffer(file) != 0) return -1;
    std::memcpy(file->buffer_storage + offset, buffer, length);
    file->buffer_table[0].state = buffer_valid | buffer_modified;
  }
  if (file->end_block == 0) file->end_block = 1;
  return succeed();
}

int BlockFile::read_block(BlockFile* file, std::uint32_t block, void* buffer) {
  if (check_handle(file) != 0) return -1;
  return read_block_part(file, block, 0, buffer, file->block_size);
}

int BlockFile::read_block_part(BlockFile* file, std::uint32_t block, std::uint16_t offset,
                               void* buffer, std::uint16_t length) {
  if (!is_slot(file) || block == 0 || buffer == nullptr || length == 0) return fail(22);
  if (!is_open(file) || !(file->flags & block_file_readable)) return fail(-2);
  if (offset + length > file->block_size) return fail(-5);
  if (block >= file->end_block) return fail(-6);
  if (file->held) {
    std::memcpy(buffer, held_block(file, block) + offset, length);
    return succeed();
  }
  if (int staged = file->staging ? staged_index(file, block) : -1; staged >= 0) {
    std::memcpy(buffer, staged_data(file, staged) + offset, length);
    return succeed();
  }
  const off_t position = block_position(file, block) + offset;
  if (const std::uint8_t* bytes = mapped_bytes(file, position, length)) {
    if (file_mapped_read() != 0) return fail(system_error());
    std::memcpy(buffer, bytes, length);
    note_mapped_read(length);
    return succeed();
  }
  if (file->buffer_count == 0) {
    if (disk_read(file, position, buffer, length) != 0) return -1;
    return succeed();
  }
  std::uint16_t index = get_buffer(file, block, true);
  if (index == 0) return -1;
  std::memcpy(buffer, buffer_data(file, index) + offset, length);
  if (make_most_recent(file, index) != 0) return -1;
  return succeed();
}

int BlockFile::view_block(BlockFile* file, std::uint32_t block, const std::uint8_t** bytes) {
  if (!is_slot(file) || block == 0 || bytes == nullptr) return fail(22);
  if (!is_open(file) || !(file->flags & block_file_readable)) return fail(-2);
  if (block >= file->end_block) return fail(-6);
  if (file->held) {
    *bytes = held_block(file, block);
    return succeed();
  }
  if (int staged = file->staging ? staged_index(file, block) : -1; staged >= 0) {
    *bytes = staged_data(file, staged);
    return succeed();
  }
  if (const std::uint8_t* mapped = mapped_bytes(file, block_position(file, block),
                                                file->block_size)) {
    if (file_mapped_read() != 0) return fail(system_error());
    note_mapped_read(file->block_size);
    *bytes = mapped;
    return succeed();
  }
  if (file->buffer_count == 0) return fail(22);
  std::uint16_t index = get_buffer(file, block, true);
  if (index == 0) return -1;
  if (make_most_recent(file, index) != 0) return -1;
  *bytes = buffer_data(file, index);
  return succeed();
}

int BlockFile::write_block(BlockFile* file, std::uint32_t block, const void* buffer) {
  if (check_handle(file) != 0) return -1;
  return write_block_part(file, block, 0, buffer, file->block_size);
}

int BlockFile::write_block_part(BlockFile* file, std::uint32_t block, std::uint16_t offset,
                                const void* buffer, std::uint16_t length) {
  if (!is_slot(file) || block == 0 || buffer == nullptr || length == 0) return fail(22);
  if (!is_open(file) || !(file->flags & block_file_writable)) return fail(-2);
  if (offset + length > file->block_size) return fail(-5);
  bool whole = offset == 0 && length == file->block_size;
  if (whole ? block > file->end_block : block >= file->end_block) return fail(-6);
  if (file->held) {
    if (block == file->end_block) {
      try {
        file->held_blocks.resize(file->held_blocks.size() + file->block_size);
      } catch (const std::bad_alloc&) {
        return fail(12);
      }
    }
    std::memcpy(held_block(file, block) + offset, buffer, length);
  } else if (file->staging) {
    int staged = staged_index(file, block);
    if (staged < 0) {
      try {
        file->staged_bytes.resize(file->staged_bytes.size() + file->block_size);
        file->staged_blocks.push_back(block);
        file->staged_from.push_back(offset);
        file->staged_to.push_back(static_cast<std::uint16_t>(offset + length));
      } catch (const std::bad_alloc&) {
        return fail(12);
      }
      staged = static_cast<int>(file->staged_blocks.size()) - 1;
      // The rest of a block written in part is what the block holds now.
      if (!whole) {
        const std::uint8_t* old = nullptr;
        file->staging = false;
        int viewed = view_block(file, block, &old);
        file->staging = true;
        if (viewed != 0) {
          file->staged_blocks.pop_back();
          file->staged_from.pop_back();
          file->staged_to.pop_back();
          file->staged_bytes.resize(file->staged_bytes.size() - file->block_size);
          return -1;
        }
        std::memcpy(staged_data(file, staged), old, file->block_size);
      }
    } else {
      file->staged_from[staged] = std::min<std::uint16_t>(file->staged_from[staged], offset);
      file->staged_to[staged] =
          std::max<std::uint16_t>(file->staged_to[staged], static_cast<std::uint16_t>(offset + length));
    }
    std::memcpy(staged_data(file, staged) + offset, buffer, length);
  } else if (file->buffer_count == 0) {
    if (disk_write(file, block_position(file, block) + offset, buffer, length) != 0) return -1;
  } else {
    std::uint16_t index = get_buffer(file, block, !whole);
    if (index == 0) return -1;
    std::memcpy(buffer_data(file, index) + offset, buffer, length);
    file->buffer_table[index].state = buffer_valid | buffer_modified;
    if (make_most_recent(file, index) != 0) return -1;
  }
  if (block >= file->end_block) file->end_block = block + 1;
  return succeed();
}

int BlockFile::allocate_block(BlockFile* file, std::uint32_t* block) {
  if (!is_slot(file) || block == nullptr) return fail(22);
  if (!is_open(file)) return fail(-2);
  if (file->header_size < 4 || file->block_size < 4) return fail(-7);
  if (!(file->flags & block_file_writable)) return fail(-2);
  if (file->end_block == 0) return fail(-6);
  std::uint8_t bytes[4];
  if (read_header_part(file, 0, bytes, 4) != 0) return -1;
  std::uint32_t head = get_u32(bytes);
  if (head >= file->end_block) return fail(-6);
  if (head == 0) {
    *block = file->end_block;
    return succeed();
  }
  // A block off the free stack must look free: a link inside the file and zeros after it.
  // Anything else is a damaged free list pointing into a live block, which must not be
  // handed out to be overwritten.
  // A buffered file lends its cache buffer; an unbuffered one reads into a copy of its own.
  std::uint8_t* copy = nullptr;
  const std::uint8_t* contents = nullptr;
  bool free = false;
  if (file->buffer_count > 0) {
    free = view_block(file, head, &contents) == 0;
  } else {
    copy = static_cast<std::uint8_t*>(std::malloc(file->block_size));
    if (copy == nullptr) return fail(12);
    free = read_block(file, head, copy) == 0;
    contents = copy;
  }
  int error = engine_error;
  if (free) {
    free = get_u32(contents) < file->end_block;
    for (std::uint32_t i = 4; free && i < file->block_size; ++i) free = contents[i] == 0;
    error = -6;
  }
  std::uint8_t next[4] = {};
  if (free) std::memcpy(next, contents, 4);
  std::free(copy);
  if (!free) return fail(error);
  if (write_header_part(file, 0, next, 4) != 0) return -1;
  *block = head;
  return succeed();
}

int BlockFile::free_block(BlockFile* file, std::uint32_t block) {
  if (!is_slot(file) || block == 0) return fail(22);
  if (!is_open(file)) return fail(-2);
  if (file->header_size < 4 || file->block_size < 4) return fail(-7);
  if (!(file->flags & block_file_writable)) return fail(-2);
  if (block > file->end_block) return fail(-6);
  if (block == file->end_block) return succeed();
  std::uint8_t head[4];
  if (read_header_part(file, 0, head, 4) != 0) return -1;
  auto* zeroed = static_cast<std::uint8_t*>(std::calloc(file->block_size, 1));
  if (zeroed == nullptr) return fail(12);
  std::memcpy(zeroed, head, 4);
  int result = write_block(file, block, zeroed);
  std::free(zeroed);
  if (result != 0) return -1;
  std::uint8_t number[4];
  put_u32(number, block);
  if (write_header_part(file, 0, number, 4) != 0) return -1;
  return succeed();
}

void set_block_file_mapping(bool on) { mapping_on = on; }

int BlockFile::set_buffering(BlockFile* file, std::uint8_t* storage, std::uint16_t block_size,
                             std::uint16_t buffer_count) {
  if (!is_slot(file) || block_size == 0) return fail(22);
  if (!is_open(file)) return fail(-2);
  if (file->held) return fail(22);
  // A file without a cache (as every file is when it is opened) has nothing to write back.
  if (file->buffer_count > 0 && sync(file) != 0) return -1;
  release_buffers(file);
  file->block_size = block_size;
  file->buffer_count = buffer_count;
  file->end_block = 0;
  file->mru = 0;
  file->lru = 0;
  if (recompute_end_block(file) != 0) return -1;
  if (buffer_count > 0 && allocate_buffers(file, storage) != 0) {
    file->buffer_count = 0;
    return -1;
  }
  return succeed();
}

int BlockFile::sync(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!(file->flags & block_file_writable) || file->held || file->staging) return succeed();
  if (file->buffer_count > 0) {
    if (write_back_all(file) != 0) return -1;
    if (write_back_header(file) != 0) return -1;
  }
  if (file->logged) return succeed();
  // The update flags of the layers above are only worth something once they are on disk.
  if (file_sync(file->handle) != 0) return fail(system_error());
  return succeed();
}

int BlockFile::make_durable(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!(file->flags & block_file_writable) || file->held || file->staging) return succeed();
  const bool logged = file->logged;
  file->logged = false;
  int result = sync(file);
  file->logged = logged;
  return result;
}

int BlockFile::flush(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!(file->flags & block_file_writable) || file->buffer_count == 0 || file->held ||
      file->staging)
    return succeed();
  if (sync(file) != 0) return -1;
  init_buffer_list(file);
  return succeed();
}

int BlockFile::hold(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!(file->flags & block_file_writable) || file->buffer_count == 0) return fail(22);
  if (file->held) return succeed();
  if (file->end_block == 0) return fail(-6);
  if (write_back_all(file) != 0) return -1;
  std::vector<std::uint8_t> blocks;
  try {
    blocks.resize(static_cast<std::size_t>(file->end_block - 1) * file->block_size);
  } catch (const std::bad_alloc&) {
    return fail(12);
  }
  if (!blocks.empty() && disk_read(file, file->header_size, blocks.data(), blocks.size()) != 0)
    return -1;
  for (std::uint16_t i = 1; i <= file->buffer_count; ++i) file->buffer_table[i].state = 0;
  file->held_blocks = std::move(blocks);
  file->held = true;
  return succeed();
}

int BlockFile::drop_held(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!file->held) return succeed();
  file->held = false;
  std::vector<std::uint8_t>().swap(file->held_blocks);
  file->buffer_table[0].state = 0;
  if (recompute_end_block(file) != 0) return -1;
  return succeed();
}

namespace {

int lock_error() { return errno == EAGAIN ? 11 : system_error(); }

// Follows a rename over the file: while the locked handle is no longer the file its name
// gives, that file is opened and locked in its place. The cache holds nothing modified, since
// nothing is written without the lock and letting go of it writes the cache back. `status`
// ends as the status of the file the handle then has.
//
// One stat of the name in the common case: a name that gives the identity of the handle's
// file names that very file, since the open handle keeps the file, and with it its inode
// number, from going to any other. The identity is forgotten the moment the handle changes:
// a lock refused by the new file would otherwise leave the identity of the file just closed,
// whose number the file system is free to give the next file made, which a later rename may
// put under the name.
int follow_replaced_file(BlockFile* file, int wanted, FileStatus* status) {
  if (file->inode != 0 && file_path_status(file->path.c_str(), status) == 0 &&
      status->device == file->device && status->inode == file->inode) {
    if (file->os_lock != wanted) return fail(11);
    return 0;
  }
  while (true) {
    const int named = file_is_named(file->handle, file->path.c_str(), status);
    if (named < 0) return fail(system_error());
    // A file removed without a successor is worked on as it is.
    if (named == 1 || !file_exists(file->path.c_str())) {
      if (file->os_lock != wanted) return fail(11);
      return 0;
    }
    const int handle = file_open(file->path.c_str(), file->reopen_flags);
    if (handle < 0) return fail(system_error());
    file_close(file->handle);
    file->handle = handle;
    file->device = 0;
    file->inode = 0;
    file->os_lock = 0;
    file->reserved = 0;
    if (file->buffer_count > 0) init_buffer_list(file);
    if (file_lock(file->handle, wanted) != 0) return fail(lock_error());
    file->os_lock = wanted;
  }
}

}  // namespace

int BlockFile::await_lock(BlockFile* file, int type, int milliseconds) {
  if (check_handle(file) != 0) return -1;
  if (type < 1 || type > 4) return fail(22);
  if (check_lock_type(file->flags, type, -2) != 0) return -1;
  const int wanted = (type == 1 || type == 3) ? 1 : 2;
  if (file->os_lock == wanted) return succeed();
  if (file_lock_wait(file->handle, wanted, milliseconds) != 0) return fail(lock_error());
  file->os_lock = wanted;
  return succeed();
}

int BlockFile::lock(BlockFile* file, int type) {
  if (check_handle(file) != 0) return -1;
  if (type == 0) {
    if (flush(file) != 0) return -1;
    // Without the lock another process may change the file, so a read-only cache is stale too.
    if (!(file->flags & block_file_writable) && file->buffer_count > 0) init_buffer_list(file);
    if (file->os_lock != 0) {
      file_lock(file->handle, 0);
      file->os_lock = 0;
    }
    return succeed();
  }
  if (check_lock_type(file->flags, type, -2) != 0) return -1;
  int wanted = (type == 1 || type == 3) ? 1 : 2;
  FileStatus status;
  if (file->os_lock != wanted) {
    if (file_lock(file->handle, wanted) != 0) {
      const int error = lock_error();
      // The file this handle has may be one that another program renamed a new file over and
      // still holds while it finishes: the new file is the one to lock.
      if (error != 11 || file_is_named(file->handle, file->path.c_str()) != 0 ||
          !file_exists(file->path.c_str()))
        return fail(error);
      file->os_lock = 0;
    } else {
      file->os_lock = wanted;
    }
  }
  if (follow_replaced_file(file, wanted, &status) != 0) return -1;
  end_block_from(file, status.length);
  if (refresh_mapping(file, status) != 0) return -1;
  // A held file has the blocks it holds, whatever the file on disk has yet.
  if (file->held) {
    file->end_block =
        static_cast<std::uint32_t>(file->held_blocks.size() / file->block_size + 1);
    return succeed();
  }
  count_cached_blocks(file);
  return succeed();
}

int BlockFile::begin_staging(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!(file->flags & block_file_writable) || file->buffer_count == 0 || file->held)
    return fail(22);
  // Writes made before, outside any change, go to the file first, so that dropping the change
  // keeps them.
  if (write_back_all(file) != 0 || write_back_header(file) != 0) return -1;
  file->staging = true;
  file->staging_end = file->end_block;
  file->staged_blocks.clear();
  file->staged_from.clear();
  file->staged_to.clear();
  file->staged_bytes.clear();
  return succeed();
}

const std::uint8_t* BlockFile::staged_header(const BlockFile* file) {
  if (!file->staging || !(file->buffer_table[0].state & buffer_modified)) return nullptr;
  return file->buffer_storage;
}

std::uint64_t BlockFile::staged_length(const BlockFile* file) {
  if (file->end_block == 0) return 0;
  return file->header_size + static_cast<std::uint64_t>(file->end_block - 1) * file->block_size;
}

int BlockFile::apply_staged(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (!file->staging) return succeed();
  file->staging = false;
  // Each staged block goes into the cache (a block pushed out on the way is written there and
  // then), and the cache goes to the file in one pass.
  int result = 0;
  for (std::size_t i = 0; i < file->staged_blocks.size(); ++i) {
    std::uint16_t index = get_buffer(file, file->staged_blocks[i], false);
    if (index == 0) {
      result = -1;
      break;
    }
    std::memcpy(buffer_data(file, index), staged_data(file, static_cast<int>(i)),
                file->block_size);
    file->buffer_table[index].state = buffer_valid | buffer_modified;
  }
  if (result == 0 && (write_back_all(file) != 0 || write_back_header(file) != 0)) result = -1;
  file->staged_blocks.clear();
  file->staged_from.clear();
  file->staged_to.clear();
  file->staged_bytes.clear();
  if (result != 0) return -1;
  return succeed();
}

void BlockFile::drop_staged(BlockFile* file) {
  if (!is_slot(file) || !is_open(file) || !file->staging) return;
  file->staging = false;
  file->staged_blocks.clear();
  file->staged_from.clear();
  file->staged_to.clear();
  file->staged_bytes.clear();
  if (file->buffer_count > 0) file->buffer_table[0].state = 0;
  if (recompute_end_block(file) == 0) count_cached_blocks(file);
}

int BlockFile::write_through(BlockFile* file, std::uint64_t position, const void* bytes,
                             std::size_t length) {
  if (check_handle(file) != 0) return -1;
  if (!(file->flags & block_file_writable)) return fail(-2);
  if (disk_write(file, static_cast<off_t>(position), bytes, length) != 0) return -1;
  return succeed();
}

int BlockFile::forget_cache(BlockFile* file) {
  if (check_handle(file) != 0) return -1;
  if (file->buffer_count > 0) init_buffer_list(file);
  if (recompute_end_block(file) != 0) return -1;
  return succeed();
}
