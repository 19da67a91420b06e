// What the four engine layers share inside the engine: the error-number endings of every
// operation, and the checks on the fixed table of engine_slot_count handles that each layer
// keeps (a handle is valid only when it designates one of its table's slots).
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/block_file.h"
#include "engine/error.h"

// Sets the engine's error number and gives the operation's failure result.
inline int fail(int code) {
  engine_error = code;
  return -1;
}

inline int succeed() {
  engine_error = 0;
  return 0;
}

// A slot is open while bit 0 (reading) or bit 1 (writing) of its flags is set.
template <typename Handle>
bool is_open(const Handle* handle) {
  return (handle->flags & (slot_readable | slot_writable)) != 0;
}

template <typename Handle>
bool is_slot(const Handle* handle, const Handle (&table)[engine_slot_count]) {
  auto address = reinterpret_cast<std::uintptr_t>(handle);
  auto start = reinterpret_cast<std::uintptr_t>(&table[0]);
  auto end = reinterpret_cast<std::uintptr_t>(&table[engine_slot_count]);
  return handle != nullptr && address >= start && address < end &&
         (address - start) % sizeof(Handle) == 0;
}

// The check every operation on a handle starts with: 22 for a handle outside the table,
// closed_code for a slot that is not open.
template <typename Handle>
int check_slot(const Handle* handle, const Handle (&table)[engine_slot_count], int closed_code) {
  if (!is_slot(handle, table)) return fail(22);
  if (!is_open(handle)) return fail(closed_code);
  return 0;
}

// The first slot that is not open, or null when all are.
template <typename Handle>
Handle* free_slot(Handle (&table)[engine_slot_count]) {
  for (Handle& slot : table) {
    if (!is_open(&slot)) return &slot;
  }
  return nullptr;
}

// The open flags of mode "r" (reading) or "r+" (reading and writing); false for another mode.
inline bool read_write_flags(const char* mode, std::uint16_t* flags) {
  if (std::strcmp(mode, "r") == 0) {
    *flags = slot_readable;
  } else if (std::strcmp(mode, "r+") == 0) {
    *flags = slot_readable | slot_writable;
  } else {
    return false;
  }
  return true;
}

// Checks a lock type against a slot's open flags: type 0 unlocks; 1 and 3 lock for reading and
// need it, 2 and 4 lock for writing and need it (else denied_code); other types give 22.
inline int check_lock_type(std::uint16_t flags, int type, int denied_code) {
  if (type == 1 || type == 3) return (flags & slot_readable) ? 0 : fail(denied_code);
  if (type == 2 || type == 4) return (flags & slot_writable) ? 0 : fail(denied_code);
  return type == 0 ? 0 : fail(22);
}

// Records a lock of type 1-4 in a slot's flags: 1 and 3 a read lock, 2 and 4 a write lock.
inline void set_lock_flags(std::uint16_t* flags, int type) {
  if (type == 1 || type == 3) {
    *flags = static_cast<std::uint16_t>((*flags | slot_locked) & ~slot_write_locked);
  } else {
    *flags |= slot_locked | slot_write_locked;
  }
}

// Closes a record file or an index: unlocks it, closes its block file and frees the slot. The
// error of the first failure stays.
template <typename Handle>
int close_over_block_file(Handle* handle) {
  int result = Handle::lock(handle, 0);
  int error = engine_error;
  if (BlockFile::close(handle->file) != 0 && result == 0) {
    result = -1;
    error = engine_error;
  }
  *handle = Handle{};
  if (result != 0) return fail(error);
  return succeed();
}
