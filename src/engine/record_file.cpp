// The record file: fixed-size records chained in a doubly linked list over a block file, with
// a record cursor and an update flag in the header around every change.
#include "engine/record_file.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/slot_table.h"
#include "engine/update_flag.h"

namespace {

RecordFile record_files[engine_slot_count];

bool is_slot(const RecordFile* records) { return is_slot(records, record_files); }

// set_cursor, get_cursor and read_part report a slot that is not open as 22.
int check_handle(const RecordFile* records, int closed_code = -23) {
  return check_slot(records, record_files, closed_code);
}

std::uint16_t header_u16(const RecordFile* records, int offset) {
  return get_u16(records->header + offset);
}
std::uint32_t header_u32(const RecordFile* records, int offset) {
  return get_u32(records->header + offset);
}
void set_header_u32(RecordFile* records, int offset, std::uint32_t value) {
  put_u32(records->header + offset, value);
}

std::uint16_t size_of(const RecordFile* records) {
  return header_u16(records, record_header_size_offset);
}

int set_update_flag(RecordFile* records, bool on) {
  return write_update_flag(records->file, records->header, record_header_size,
                           record_header_flags_offset, on);
}

// An update of this handle failed half-way: the file keeps its flag, and no later update may
// clear it.
bool update_pending(const RecordFile* records) {
  return !records->update_held &&
         (header_u16(records, record_header_flags_offset) & update_in_progress) != 0;
}

// Sets the flag before a change and clears it after, unless begin_update already holds it.
int open_change(RecordFile* records) {
  if (records->logged) return 0;
  return records->update_held ? 0 : set_update_flag(records, true);
}
int close_change(RecordFile* records) {
  if (records->logged)
    return write_logged_header(records->file, records->header, record_header_size);
  return records->update_held ? 0 : set_update_flag(records, false);
}

void clear_current(RecordFile* records) {
  records->cursor = 0;
  records->walk_steps = 0;
  records->current_next = 0;
  records->current_previous = 0;
  std::fill(records->current.begin(), records->current.end(), 0);
}

// Reads the record at `block` into the image and makes it current; 0 clears the cursor.
int load_record(RecordFile* records, std::uint32_t block) {
  if (block == 0) {
    clear_current(records);
    return 0;
  }
  // The block is read in place (the mapping or the cache buffer) into the handle's own copy.
  const std::uint8_t* bytes = nullptr;
  if (BlockFile::view_block(records->file, block, &bytes) != 0) return -1;
  records->cursor = block;
  records->walk_steps = 1;
  records->current_next = get_u32(bytes);
  records->current_previous = get_u32(bytes + 4);
  std::memcpy(records->current.data(), bytes + record_link_size, size_of(records));
  return 0;
}

// Rewrites one 4-byte link of the record at `block` (offset 0 next, 4 previous).
int write_link(RecordFile* records, std::uint32_t block, std::uint16_t offset,
               std::uint32_t value) {
  std::uint8_t bytes[4];
  put_u32(bytes, value);
  return BlockFile::write_block_part(records->file, block, offset, bytes, 4);
}

// Re-reads the header from the file and refuses one whose update flag is set. An open file's
// buffers are sized by its record size, so a header that names another one is damage.
int read_header(RecordFile* records) {
  std::uint8_t header[record_header_size];
  if (BlockFile::read_header(records->file, header) != 0) return -1;
  const std::uint16_t opened_size = size_of(records);
  if (opened_size != 0 && get_u16(header + record_header_size_offset) != opened_size)
    return fail(-29);
  std::memcpy(records->header, header, record_header_size);
  if (header_u16(records, record_header_flags_offset) & update_in_progress) return fail(-22);
  return 0;
}

// The header as an open finds it. Without a lock the update flag may be another program's
// change in progress: a file that another program keeps from being read is being changed and
// is judged when it is locked; otherwise the header is read again under a read lock.
int read_header_at_open(RecordFile* records) {
  if (read_header(records) == 0) return 0;
  if (engine_error != -22) return -1;
  if (BlockFile::lock(records->file, 1) != 0) return engine_error == 11 ? succeed() : -1;
  int result = read_header(records);
  int error = engine_error;
  BlockFile::lock(records->file, 0);
  return result == 0 ? succeed() : fail(error);
}

}  // namespace

int RecordFile::create(const char* path, std::uint16_t record_size) {
  if (path == nullptr || record_size < 4) return fail(22);
  RecordFile* records = free_slot(record_files);
  if (records == nullptr) return fail(-21);
  *records = RecordFile{};
  put_u16(records->header + record_header_size_offset, record_size);
  records->flags = slot_readable | slot_writable;
  records->file = BlockFile::open(path, "c", record_header_size, 1, 0);
  if (records->file == nullptr) {
    int error = engine_error;
    *records = RecordFile{};
    return fail(error);
  }
  int result = BlockFile::write_header(records->file, records->header);
  int error = engine_error;
  if (BlockFile::close(records->file) != 0 && result == 0) {
    result = -1;
    error = engine_error;
  }
  *records = RecordFile{};
  if (result != 0) return fail(error);
  return succeed();
}

RecordFile* RecordFile::open(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    fail(22);
    return nullptr;
  }
  RecordFile* records = free_slot(record_files);
  if (records == nullptr) {
    fail(-21);
    return nullptr;
  }
  std::uint16_t flags;
  if (!read_write_flags(mode, &flags)) {
    fail(22);
    return nullptr;
  }
  *records = RecordFile{};
  records->file = BlockFile::open(path, mode, record_header_size, 1, 0);
  if (records->file == nullptr) {
    int error = engine_error;
    *records = RecordFile{};
    fail(error);
    return nullptr;
  }
  records->flags = flags;
  int result = read_header_at_open(records);
  // A record size outside 4 .. 65527 cannot come from create: the header is damaged.
  if (result == 0 && (size_of(records) < 4 || size_of(records) > 0xFFFF - record_link_size))
    result = fail(-29);
  if (result == 0) {
    try {
      records->current.assign(size_of(records), 0);
    } catch (const std::bad_alloc&) {
      result = fail(12);
    }
  }
  if (result == 0 &&
      BlockFile::set_buffering(records->file, nullptr,
                               static_cast<std::uint16_t>(size_of(records) + record_link_size),
                               record_buffer_count) != 0)
    result = -1;
  if (result != 0) {
    int error = engine_error;
    BlockFile::close(records->file);
    *records = RecordFile{};
    fail(error);
    return nullptr;
  }
  clear_current(records);
  succeed();
  return records;
}

int RecordFile::close(RecordFile* records) {
  if (check_handle(records) != 0) return -1;
  return close_over_block_file(records);
}

int RecordFile::lock(RecordFile* records, int type) {
  if (check_handle(records) != 0) return -1;
  if (type == 0) {
    clear_current(records);
    records->flags &= static_cast<std::uint16_t>(~(slot_locked | slot_write_locked));
    if (BlockFile::lock(records->file, 0) != 0) return -1;
    return succeed();
  }
  if (check_lock_type(records->flags, type, -23) != 0) return -1;
  bool was_locked = (records->flags & slot_locked) != 0;
  if (BlockFile::lock(records->file, type) != 0) return -1;
  if (!was_locked && read_header(records) != 0) {
    int error = engine_error;
    BlockFile::lock(records->file, 0);
    return fail(error);
  }
  set_lock_flags(&records->flags, type);
  return succeed();
}

int RecordFile::insert(RecordFile* records, const void* record) {
  if (check_handle(records) != 0) return -1;
  if (record == nullptr) return fail(22);
  if (!(records->flags & slot_write_locked)) return fail(-25);
  if (update_pending(records)) return fail(-22);
  std::uint16_t size = size_of(records);
  std::uint32_t previous = records->cursor;
  std::uint32_t next =
      previous == 0 ? header_u32(records, record_header_first_offset) : records->current_next;
  if (open_change(records) != 0) return -1;
  std::uint32_t block = 0;
  if (BlockFile::allocate_block(records->file, &block) != 0) return -1;
  std::vector<std::uint8_t>& bytes = records->block_bytes;
  bytes.resize(size + record_link_size);
  put_u32(bytes.data(), next);
  put_u32(bytes.data() + 4, previous);
  std::memcpy(bytes.data() + record_link_size, record, size);
  // A failure while linking gives the block back; the flag stays set in the file.
  auto undo = [&]() {
    int error = engine_error;
    BlockFile::free_block(records->file, block);
    clear_current(records);
    return fail(error);
  };
  if (BlockFile::write_block(records->file, block, bytes.data()) != 0) return undo();
  if (next == 0) {
    set_header_u32(records, record_header_last_offset, block);
  } else if (write_link(records, next, 4, block) != 0) {
    return undo();
  }
  if (previous == 0) {
    set_header_u32(records, record_header_first_offset, block);
  } else if (write_link(records, previous, 0, block) != 0) {
    return undo();
  }
  set_header_u32(records, record_header_count_offset,
                 header_u32(records, record_header_count_offset) + 1);
  records->cursor = block;
  records->current_next = next;
  records->current_previous = previous;
  std::memcpy(records->current.data(), record, size);
  if (close_change(records) != 0) return -1;
  return succeed();
}

int RecordFile::remove(RecordFile* records) {
  if (check_handle(records) != 0) return -1;
  if (!(records->flags & slot_write_locked)) return fail(-25);
  if (records->cursor == 0) return fail(-26);
  if (update_pending(records)) return fail(-22);
  std::uint32_t block = records->cursor;
  std::uint32_t next = records->current_next;
  std::uint32_t previous = records->current_previous;
  if (open_change(records) != 0) return -1;
  if (next == 0) {
    set_header_u32(records, record_header_last_offset, previous);
  } else if (write_link(records, next, 4, previous) != 0) {
    return -1;
  }
  if (previous == 0) {
    set_header_u32(records, record_header_first_offset, next);
  } else if (write_link(records, previous, 0, next) != 0) {
    return -1;
  }
  set_header_u32(records, record_header_count_offset,
                 header_u32(records, record_header_count_offset) - 1);
  if (BlockFile::free_block(records->file, block) != 0) return -1;
  // The record is gone once its block is free: the cursor moves on even when clearing the
  // flag fails, so that the caller can tell.
  int result = close_change(records);
  int error = engine_error;
  if (load_record(records, next) != 0) {
    clear_current(records);
    return -1;
  }
  if (result != 0) return fail(error);
  return succeed();
}

int RecordFile::write(RecordFile* records, const void* record) {
  if (check_handle(records) != 0) return -1;
  if (record == nullptr) return fail(22);
  if (!(records->flags & slot_write_locked)) return fail(-25);
  if (records->cursor == 0) return fail(-26);
  if (update_pending(records)) return fail(-22);
  std::uint16_t size = size_of(records);
  if (open_change(records) != 0) return -1;
  if (BlockFile::write_block_part(records->file, records->cursor, record_link_size, record, size) !=
      0)
    return -1;
  std::memcpy(records->current.data(), record, size);
  if (close_change(records) != 0) return -1;
  return succeed();
}

int RecordFile::begin_update(RecordFile* records) {
  if (check_handle(records) != 0) return -1;
  if (!(records->flags & slot_write_locked)) return fail(-25);
  if (update_pending(records) || records->update_held) return fail(-22);
  // Nothing has changed when the flag cannot be set, and the header is as it was.
  if (set_update_flag(records, true) != 0) return -1;
  records->update_held = true;
  return succeed();
}

int RecordFile::end_update(RecordFile* records) {
  if (check_handle(records) != 0) return -1;
  if (!(records->flags & slot_write_locked)) return fail(-25);
  if (!records->update_held) return fail(-29);
  // A failure keeps the flag set in memory: with the hold released, update_pending refuses
  // every later change of this handle.
  records->update_held = false;
  if (set_update_flag(records, false) != 0) return -1;
  return succeed();
}

int RecordFile::next(RecordFile* records) {
  if (check_handle(records) != 0) return -1;
  if (!(records->flags & (slot_locked | slot_write_locked))) return fail(-25);
  const std::uint32_t from = records->cursor;
  const std::uint32_t steps = records->walk_steps;
  std::uint32_t block =
      from != 0 ? records->current_next : header_u32(records, record_header_first_offset);
  auto damaged = [records] {
    clear_current(records);
    return fail(-29);
  };
  if (block == 0) {
    if (from != 0 && from != header_u32(records, record_header_last_offset)) return damaged();
    clear_current(records);
    return succeed();
  }
  const std::uint32_t reached = from != 0 ? steps : 0;
  if (reached >= header_u32(records, record_header_count_offset)) return damaged();
  if (load_record(records, block) != 0) {
    clear_current(records);
    return -1;
  }
  if (records->current_previous != from) return damaged();
  records->walk_steps = reached + 1;
  return succeed();
}

int RecordFile::set_cursor(RecordFile* records, const std::uint32_t* position) {
  if (check_handle(records, 22) != 0) return -1;
  if (!(records->flags & (slot_locked | slot_write_locked))) return fail(-25);
  if (load_record(records, position == nullptr ? 0 : *position) != 0) return -1;
  return succeed();
}

int RecordFile::get_cursor(RecordFile* records, std::uint32_t* position) {
  if (check_handle(records, 22) != 0) return -1;
  if (!(records->flags & (slot_locked | slot_write_locked))) return fail(-25);
  if (position == nullptr) return fail(22);
  *position = records->cursor;
  return succeed();
}

int RecordFile::read(RecordFile* records, void* buffer) {
  if (!is_slot(records)) return fail(22);
  return read_part(records, 0, buffer, size_of(records));
}

int RecordFile::read_part(RecordFile* records, std::uint16_t offset, void* buffer,
                          std::uint16_t length) {
  if (check_handle(records, 22) != 0) return -1;
  if (!(records->flags & slot_locked)) return fail(-25);
  if (buffer == nullptr || length == 0) return fail(22);
  if (offset + length > size_of(records)) return fail(-27);
  if (records->cursor == 0) return fail(-26);
  std::memcpy(buffer, records->current.data() + offset, length);
  return succeed();
}

int RecordFile::reload(RecordFile* records) {
  if (check_handle(records) != 0) return -1;
  clear_current(records);
  if (read_header(records) != 0) return -1;
  return succeed();
}

std::uint16_t RecordFile::record_size(const RecordFile* records) {
  if (!is_slot(records) || !is_open(records)) return 0;
  return size_of(records);
}

std::uint32_t RecordFile::record_count(const RecordFile* records) {
  if (!is_slot(records) || !is_open(records)) return 0;
  return header_u32(records, record_header_count_offset);
}
