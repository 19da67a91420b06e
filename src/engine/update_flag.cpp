// Setting and clearing the update-in-progress flag of a record file or an index header.
#include "engine/update_flag.h"

#include <cstring>
#include <vector>

#include "engine/error.h"

namespace {

// Only bit 0 changes and only in memory: a flags word of 6 becomes 7 when set and 6 again when
// cleared.
void put_flag(std::uint8_t* header, int flags_offset, bool on) {
  std::uint16_t flags = get_u16(header + flags_offset);
  put_u16(header + flags_offset, static_cast<std::uint16_t>(on ? flags | update_in_progress
                                                               : flags & ~update_in_progress));
}

int write_header(BlockFile* file, const std::uint8_t* header, std::uint16_t header_size) {
  if (BlockFile::write_header_part(file, 4, header + 4,
                                   static_cast<std::uint16_t>(header_size - 4)) != 0)
    return -1;
  return BlockFile::sync(file);
}

// True when the file itself holds header bytes 4.. as they are in memory.
bool stored_header_is(BlockFile* file, const std::uint8_t* header, std::uint16_t header_size) {
  // header_size must be at least 4, since below that the unsigned subtraction wraps to a huge
  // length.
  std::vector<std::uint8_t> stored(header_size - 4u);
  if (BlockFile::read_stored_header_part(file, 4, stored.data(),
                                         static_cast<std::uint16_t>(header_size - 4)) != 0)
    return false;
  return std::memcmp(stored.data(), header + 4, stored.size()) == 0;
}

}  // namespace

int write_update_flag(BlockFile* file, std::uint8_t* header, std::uint16_t header_size,
                      int flags_offset, bool on) {
  // Clearing also starts by setting the flag, so the first write carries the new counts under a
  // set flag.
  put_flag(header, flags_offset, true);
  if (write_header(file, header, header_size) != 0) {
    // When clearing, blocks may already have changed, so the flag stays set in memory.
    if (!on) return -1;
    // No block has changed yet: the header as it was is right, whenever it reaches the file.
    int error = engine_error;
    put_flag(header, flags_offset, false);
    // The result is ignored; this write may change engine_error, which is why the first failure's
    // number is kept.
    write_header(file, header, header_size);
    engine_error = error;
    return -1;
  }
  if (on) return 0;
  put_flag(header, flags_offset, false);
  if (write_header(file, header, header_size) != 0) {
    int error = engine_error;
    // The header in memory has the flag clear here, so a match proves that the cleared flag and
    // the counts both arrived.
    if (stored_header_is(file, header, header_size)) return 0;
    put_flag(header, flags_offset, true);
    engine_error = error;
    return -1;
  }
  return 0;
}

// Without the sync of write_header, 0 means only that the block file took the bytes.
int write_logged_header(BlockFile* file, const std::uint8_t* header, std::uint16_t header_size) {
  return BlockFile::write_header_part(file, 4, header + 4,
                                      static_cast<std::uint16_t>(header_size - 4));
}

int write_covered_update_flag(BlockFile* file, std::uint8_t* header, std::uint16_t header_size,
                              int flags_offset, bool on) {
  put_flag(header, flags_offset, on);
  if (on) return 0;
  if (write_header(file, header, header_size) != 0) {
    // The flag was cleared before the write, so a failure has to set it again.
    put_flag(header, flags_offset, true);
    return -1;
  }
  return 0;
}
