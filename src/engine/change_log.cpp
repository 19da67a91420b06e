// The change log of a database: one record and one sync a change, replayed into the data file
// and its indexes by whoever locks the database after a kill or a power cut.
#include "engine/change_log.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/slot_table.h"

std::uint32_t change_log_checkpoint_bytes = 1u << 20;

namespace {

constexpr char header_magic[8] = {'K', 'A', 'V', 'R', 'O', 'L', 'O', 'G'};
constexpr char record_magic[4] = {'K', 'D', 'L', 'R'};
constexpr std::uint32_t record_head_size = 24;
constexpr std::uint32_t entry_head_size = 12;
// No change writes more than this; a longer record is damage.
constexpr std::uint32_t longest_record = 64u << 20;

int system_error() { return errno != 0 ? errno : -8; }

std::uint64_t get_u64(const std::uint8_t* bytes) {
  return static_cast<std::uint64_t>(get_u32(bytes)) |
         (static_cast<std::uint64_t>(get_u32(bytes + 4)) << 32);
}
void put_u64(std::uint8_t* bytes, std::uint64_t value) {
  put_u32(bytes, static_cast<std::uint32_t>(value));
  put_u32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
}

// A 64-bit checksum, eight bytes a step: what a torn or half-written record cannot match.
std::uint64_t checksum(const std::uint8_t* bytes, std::size_t length,
                       std::uint64_t sum = 0x9E3779B97F4A7C15ull) {
  std::size_t i = 0;
  auto mix = [&sum](std::uint64_t word) {
    sum = (sum ^ word) * 0xBF58476D1CE4E5B9ull;
    sum ^= sum >> 31;
  };
  for (; i + 8 <= length; i += 8) mix(get_u64(bytes + i));
  std::uint8_t tail[8] = {};
  std::memcpy(tail, bytes + i, length - i);
  mix(get_u64(tail) ^ (static_cast<std::uint64_t>(length) << 56));
  return sum;
}

// The boot of this machine, read once: a header written in another boot means a power cut (or
// another machine) may have lost what was written in place since the last checkpoint.
bool pretending = false;
bool trusting_copies = false;
std::uint8_t pretended_boot[16] = {};

const std::uint8_t* this_boot() {
  if (pretending) return pretended_boot;
  static std::uint8_t boot[16] = {};
  static const bool read = [] {
    std::FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "r");
    if (file == nullptr) return false;
    char text[64] = {};
    const bool got = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    int n = 0;
    for (const char* c = text; got && *c != 0 && n < 32; ++c) {
      int digit = (*c >= '0' && *c <= '9') ? *c - '0' : (*c >= 'a' && *c <= 'f') ? *c - 'a' + 10 : -1;
      if (digit < 0) continue;
      boot[n / 2] = static_cast<std::uint8_t>(boot[n / 2] << 4 | digit);
      ++n;
    }
    return true;
  }();
  (void)read;
  return boot;
}

std::uint64_t identity_of(BlockFile* const* files, int count) {
  if (trusting_copies) return 0;
  std::uint8_t bytes[16];
  std::uint64_t sum = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < count; ++i) {
    if (files[i] == nullptr) continue;
    put_u64(bytes, files[i]->device);
    put_u64(bytes + 8, files[i]->inode);
    sum = checksum(bytes, sizeof bytes, sum);
  }
  return sum;
}

std::uint64_t length_at(const BlockFile* file, std::uint32_t end_block) {
  if (end_block == 0) return 0;
  return file->header_size + static_cast<std::uint64_t>(end_block - 1) * file->block_size;
}

int write_header(ChangeLog* log, BlockFile* const* files, int count, std::uint64_t applied) {
  std::uint8_t header[change_log_header_size] = {};
  std::memcpy(header, header_magic, sizeof header_magic);
  put_u32(header + 8, log->generation);
  put_u32(header + 12, static_cast<std::uint32_t>(applied));
  put_u64(header + 16, identity_of(files, count));
  std::memcpy(header + 24, this_boot(), 16);
  put_u64(header + 40, checksum(header, 40));
  errno = 0;
  if (file_pwrite(log->handle, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
    return fail(system_error());
  if (log->length < change_log_header_size) log->length = change_log_header_size;
  return 0;
}

// Reads the record at `position` into log->record when it is whole and of the log's generation;
// its length, or 0 when there is none.
std::uint32_t read_record(ChangeLog* log, std::uint64_t position) {
  std::uint8_t head[record_head_size];
  if (file_pread(log->handle, head, sizeof head, static_cast<off_t>(position)) !=
      static_cast<ssize_t>(sizeof head))
    return 0;
  const std::uint32_t entries = get_u32(head + 8);
  if (std::memcmp(head, record_magic, 4) != 0 || get_u32(head + 4) != log->generation ||
      entries > longest_record)
    return 0;
  try {
    log->record.resize(record_head_size + entries);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::memcpy(log->record.data(), head, sizeof head);
  if (entries > 0 && file_pread(log->handle, log->record.data() + record_head_size, entries,
                                static_cast<off_t>(position + record_head_size)) !=
                         static_cast<ssize_t>(entries))
    return 0;
  std::uint64_t sum = checksum(head + 4, 12);
  sum = checksum(log->record.data() + record_head_size, entries, sum);
  if (sum != get_u64(head + 16)) return 0;
  return record_head_size + entries;
}

// Writes the entries of the record in log->record into the files.
int apply_record(ChangeLog* log, BlockFile* const* files, int count) {
  const std::uint8_t* at = log->record.data() + record_head_size;
  const std::uint8_t* end = log->record.data() + log->record.size();
  while (at < end) {
    if (end - at < static_cast<std::ptrdiff_t>(entry_head_size)) return fail(-8);
    const std::uint16_t file = get_u16(at);
    const std::uint16_t length = get_u16(at + 2);
    const std::uint64_t position = get_u64(at + 4);
    at += entry_head_size;
    if (file >= count || files[file] == nullptr || end - at < length) return fail(-8);
    if (BlockFile::write_through(files[file], position, at, length) != 0) return -1;
    at += length;
  }
  return 0;
}

void put_entry(std::vector<std::uint8_t>& record, int file, std::uint64_t position,
               const std::uint8_t* bytes, std::uint16_t length) {
  const std::size_t at = record.size();
  record.resize(at + entry_head_size + length);
  put_u16(record.data() + at, static_cast<std::uint16_t>(file));
  put_u16(record.data() + at + 2, length);
  put_u64(record.data() + at + 4, position);
  std::memcpy(record.data() + at + entry_head_size, bytes, length);
}

// Builds the record of the staged change of every file in log->record.
void build_record(ChangeLog* log, BlockFile* const* files, int count) {
  std::vector<std::uint8_t>& record = log->record;
  record.assign(record_head_size, 0);
  for (int i = 0; i < count; ++i) {
    BlockFile* file = files[i];
    if (file == nullptr) continue;
    for (std::size_t b = 0; b < file->staged_blocks.size(); ++b) {
      const std::uint16_t from = file->staged_from[b];
      const std::uint16_t to = file->staged_to[b];
      put_entry(record, i, length_at(file, file->staged_blocks[b]) + from,
                file->staged_bytes.data() + b * file->block_size + from,
                static_cast<std::uint16_t>(to - from));
    }
    if (const std::uint8_t* header = BlockFile::staged_header(file))
      put_entry(record, i, 0, header, file->header_size);
  }
  const std::uint32_t entries = static_cast<std::uint32_t>(record.size() - record_head_size);
  std::memcpy(record.data(), record_magic, 4);
  put_u32(record.data() + 4, log->generation);
  put_u32(record.data() + 8, entries);
  put_u32(record.data() + 12, 0);
  std::uint64_t sum = checksum(record.data() + 4, 12);
  sum = checksum(record.data() + record_head_size, entries, sum);
  put_u64(record.data() + 16, sum);
}

// Room is reserved this far ahead of what a change needs, so that most changes need none.
constexpr std::uint64_t reserve_ahead = 64 * 1024;

// Reserves room from `from` to `to` unless `reserved` says it is there; true when it is.
bool reserve(int handle, std::uint64_t from, std::uint64_t to, std::uint64_t* reserved) {
  if (to <= *reserved) return true;
  const std::uint64_t start = std::max(from, *reserved);
  // Ahead first; a disk without room for that is asked for what the change needs alone.
  if (file_reserve(handle, static_cast<off_t>(start),
                   static_cast<off_t>(to + reserve_ahead - start)) == 0) {
    *reserved = to + reserve_ahead;
    return true;
  }
  if (file_reserve(handle, static_cast<off_t>(start), static_cast<off_t>(to - start)) != 0)
    return false;
  *reserved = to;
  return true;
}

// The log grows by stretches of zeros written ahead of its records, each as long as the log
// already is, from 16 KB to 256 KB: a small database keeps a small log. A sync that has only
// file contents to write costs about half of one that also records a new length or marks
// reserved room as written (ext4 then commits its journal as well), so most changes find their
// place already written and their one sync writes the record alone. After a checkpoint the log
// starts again at its header, inside what it has written before.
constexpr std::uint64_t shortest_stretch = 16 * 1024;
constexpr std::uint64_t longest_stretch = 256 * 1024;

// Writes zeros from `from` to `to`; the length the file then has, at least, as far as written.
std::uint64_t write_zeros(int handle, std::uint64_t from, std::uint64_t to) {
  static const std::uint8_t zeros[64 * 1024] = {};
  while (from < to) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - from, sizeof zeros));
    const ssize_t written = file_pwrite(handle, zeros, piece, static_cast<off_t>(from));
    if (written <= 0) break;
    from += static_cast<std::uint64_t>(written);
  }
  return from;
}

// Makes room in the log for a record of `record_size` bytes at its end. Zeros are written only
// past `end` and past what this program knows to be written: records before `end` (the ones a
// replay after a power cut needs) are never touched, whatever another program wrote meanwhile.
int grow_log(ChangeLog* log, std::size_t record_size) {
  const std::uint64_t needed = log->end + record_size;
  if (needed <= log->length) return 0;
  const std::uint64_t from = std::max(log->length, log->end);
  const std::uint64_t stretch = std::clamp(log->length, shortest_stretch, longest_stretch);
  const std::uint64_t target = (needed + stretch + 4095) / 4096 * 4096;
  errno = 0;
  const std::uint64_t written = write_zeros(log->handle, from, target);
  if (written > from) log->length = written;
  if (written >= needed) return 0;
  // A disk without room for the stretch is asked for what the record needs alone.
  if (!reserve(log->handle, log->end, needed, &log->reserved)) return fail(system_error());
  return 0;
}

// Reserves the room the staged change makes the files and the log grow into.
int reserve_room(ChangeLog* log, BlockFile* const* files, int count, std::size_t record_size) {
  for (int i = 0; i < count; ++i) {
    BlockFile* file = files[i];
    if (file == nullptr || file->end_block <= file->staging_end) continue;
    if (!reserve(file->handle, length_at(file, file->staging_end), BlockFile::staged_length(file),
                 &file->reserved))
      return fail(system_error());
  }
  return grow_log(log, record_size);
}

// Opens the log file, creating it when asked; -1 with errno when it is not there.
int open_file(ChangeLog* log, bool create) {
  if (log->handle >= 0) return 0;
  int handle = -1;
  if (log->writable) {
    handle = file_open(log->path.c_str(), O_RDWR | (create ? O_CREAT : 0));
    if (handle < 0 && (errno == EACCES || errno == EROFS) && !create) {
      handle = file_open(log->path.c_str(), O_RDONLY);
    }
  } else {
    handle = file_open(log->path.c_str(), O_RDONLY);
  }
  if (handle < 0) return -1;
  log->handle = handle;
  FileStatus status;
  if (file_status(handle, &status) != 0) status = FileStatus{};
  log->length = status.length > 0 ? static_cast<std::uint64_t>(status.length) : 0;
  log->device = status.device;
  log->inode = status.inode;
  return 0;
}

// Lets go of a log that another program renamed a new one over or removed since this handle
// opened it, so that the one the name gives (if any) is opened in its place. One stat of the
// name: while the handle keeps its file, no other file can have that identity. 0, or -1 with
// errno.
int let_go_of_replaced_file(ChangeLog* log) {
  if (log->handle < 0) return 0;
  FileStatus named;
  if (file_path_status(log->path.c_str(), &named) == 0) {
    if (log->inode != 0 && named.device == log->device && named.inode == log->inode) return 0;
  } else if (errno != ENOENT) {
    return -1;
  }
  file_close(log->handle);
  log->handle = -1;
  log->length = 0;
  log->reserved = 0;
  log->device = 0;
  log->inode = 0;
  return 0;
}

}  // namespace

void change_log_pretend_boot(const std::uint8_t* boot) {
  pretending = boot != nullptr;
  if (boot != nullptr) std::memcpy(pretended_boot, boot, sizeof pretended_boot);
}

void change_log_trust_copies(bool on) { trusting_copies = on; }

std::string change_log_path(const char* data_path) {
  std::string path(data_path);
  const std::size_t length = path.size();
  if (length >= 4 && path[length - 4] == '.' && (path[length - 3] | 0x20) == 'k' &&
      (path[length - 2] | 0x20) == 'd' && (path[length - 1] | 0x20) == 'b')
    path.resize(length - 4);
  return path + ".KDL";
}

void change_log_open(ChangeLog* log, const char* data_path, bool writable) {
  change_log_close(log);
  log->path = change_log_path(data_path);
  log->writable = writable;
}

void change_log_close(ChangeLog* log) {
  if (log->handle >= 0) file_close(log->handle);
  *log = ChangeLog{};
}

int change_log_check(ChangeLog* log, BlockFile* const* files, int count) {
  log->checked = false;
  log->unapplied = false;
  log->fresh = true;
  log->replay_from = 0;
  if (let_go_of_replaced_file(log) != 0) return fail(system_error());
  if (log->handle < 0 && open_file(log, false) != 0) {
    if (errno != ENOENT) return fail(system_error());
    log->checked = true;
    return 0;
  }
  // The header and the record head at `applied`: two reads, and no look at the file's length,
  // which only this program's own writes need (a length known too short costs a reservation).
  std::uint8_t header[change_log_header_size] = {};
  const bool read = file_pread(log->handle, header, sizeof header, 0) ==
                    static_cast<ssize_t>(sizeof header);
  const bool valid = read && std::memcmp(header, header_magic, sizeof header_magic) == 0 &&
                     get_u64(header + 40) == checksum(header, 40);
  log->checked = true;
  if (!valid) {
    // No header to trust: nothing is replayed, and the next change starts a generation that
    // no record left in the file can have.
    log->generation = static_cast<std::uint32_t>(std::time(nullptr)) ^
                      static_cast<std::uint32_t>(get_u32(header + 8) + 1);
    log->end = change_log_header_size;
    return 0;
  }
  log->generation = get_u32(header + 8);
  if (get_u64(header + 16) != identity_of(files, count)) {
    // The records belong to files that have been replaced since.
    log->generation += 1;
    log->end = change_log_header_size;
    return 0;
  }
  log->fresh = false;
  const bool same_boot = std::memcmp(header + 24, this_boot(), 16) == 0;
  std::uint64_t from = same_boot ? get_u32(header + 12) : change_log_header_size;
  if (from < change_log_header_size) from = change_log_header_size;
  log->end = from;
  if (read_record(log, from) == 0) return 0;
  log->replay_from = from;
  return 1;
}

int change_log_replay(ChangeLog* log, BlockFile* const* files, int count) {
  if (!log->checked || log->replay_from == 0) return succeed();
  if (!log->writable) return fail(-63);
  std::uint64_t position = log->replay_from;
  while (std::uint32_t length = read_record(log, position)) {
    if (apply_record(log, files, count) != 0) return -1;
    position += length;
  }
  if (write_header(log, files, count, position) != 0) return -1;
  log->end = position;
  log->replay_from = 0;
  for (int i = 0; i < count; ++i) {
    if (files[i] != nullptr && BlockFile::forget_cache(files[i]) != 0) return -1;
  }
  return succeed();
}

int change_log_commit(ChangeLog* log, BlockFile* const* files, int count) {
  if (!log->checked || !log->writable) return fail(-8);
  if (log->replay_from != 0) return fail(-62);
  if (open_file(log, true) != 0) return fail(system_error());
  try {
    build_record(log, files, count);
  } catch (const std::bad_alloc&) {
    return fail(12);
  }
  if (log->fresh) {
    log->end = change_log_header_size;
    if (write_header(log, files, count, log->end) != 0) return -1;
    log->fresh = false;
  }
  const std::size_t size = log->record.size();
  if (reserve_room(log, files, count, size) != 0) return -1;
  errno = 0;
  const ssize_t written =
      file_pwrite(log->handle, log->record.data(), size, static_cast<off_t>(log->end));
  if (written > 0 && log->end + static_cast<std::uint64_t>(written) > log->length)
    log->length = log->end + static_cast<std::uint64_t>(written);
  if (written != static_cast<ssize_t>(size) || file_sync(log->handle) != 0) {
    int error = written < 0 || written == static_cast<ssize_t>(size) ? system_error() : 28;
    // A record that may be whole in the file all the same must never be replayed.
    const std::uint8_t zero[4] = {};
    file_pwrite(log->handle, zero, sizeof zero, static_cast<off_t>(log->end));
    return fail(error);
  }
  log->end += size;
  // Durable now: what follows only writes it where it belongs.
  int result = 0;
  int error = 0;
  for (int i = 0; i < count; ++i) {
    if (files[i] != nullptr && BlockFile::apply_staged(files[i]) != 0 && result == 0) {
      result = -1;
      error = engine_error;
    }
  }
  if (result != 0) {
    // The change is made all the same: written again from the record, or else by the next
    // lock's replay; until then this handle makes no other change.
    (void)error;
    if (apply_record(log, files, count) != 0) log->unapplied = true;
    for (int i = 0; i < count; ++i) {
      if (files[i] != nullptr) BlockFile::forget_cache(files[i]);
    }
    log->rewritten = true;
    if (log->unapplied) return succeed();
  }
  if (write_header(log, files, count, log->end) != 0) {
    // The next lock finds the record past `applied` and writes it again: no harm.
    return succeed();
  }
  if (log->end >= change_log_checkpoint_bytes) {
    bool durable = true;
    for (int i = 0; i < count; ++i) {
      if (files[i] != nullptr && BlockFile::make_durable(files[i]) != 0) durable = false;
    }
    if (durable) {
      log->generation += 1;
      log->end = change_log_header_size;
      write_header(log, files, count, log->end);
    }
  }
  return succeed();
}
