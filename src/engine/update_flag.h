// The update-in-progress flag that the record file and the index keep in bit 0 of a flags word
// in their headers: set and made durable before a change, cleared and made durable after it.
// A file found with the flag set is refused, so the flag must be set only while the file may
// really be half-changed. A file changed only while another file's flag is set on the disk
// (the indexes of a database, under their data file's) needs no flag of its own in the file:
// it is written and synced once per change, before the covering flag is cleared.
#pragma once

#include <cstdint>

#include "engine/block_file.h"

// Bit 0 of a file header's flags word: an update is in progress.
constexpr std::uint16_t update_in_progress = 1;

// Writes the in-memory header (bytes 4 .. header_size-1; bytes 0..3 are the block file's) with
// the flag set (`on`) or cleared, and syncs.
//
// Setting: the change has not begun, so when the write fails the header as it was is put back,
// in memory and, as far as it goes, in the file; the flag is then clear in memory.
// Clearing: the changed counts and links are written with the flag still set, then the flag
// alone, each synced, so that a header write cut short never clears the flag over counts that
// did not reach the file. When the last write fails but the file holds the cleared header all
// the same, the change is done and this succeeds; otherwise the flag stays set in memory.
// Returns 0 or -1 with the engine's error number of the failing write.
int write_update_flag(BlockFile* file, std::uint8_t* header, std::uint16_t header_size,
                      int flags_offset, bool on);

// For a file whose change another file's update flag covers: the flag is set or cleared in the
// in-memory header only, and once the change is done (`on` false) the header and every changed
// block are written and synced. A change that failed keeps the flag set in memory, so its
// caller refuses further changes; the covering flag keeps the file itself refused.
int write_covered_update_flag(BlockFile* file, std::uint8_t* header, std::uint16_t header_size,
                              int flags_offset, bool on);

// For a file whose changes go through a change log: no flag at all; once a change is done the
// header (bytes 4..) goes to the block file with the change's blocks, and the log writes them.
int write_logged_header(BlockFile* file, const std::uint8_t* header, std::uint16_t header_size);
