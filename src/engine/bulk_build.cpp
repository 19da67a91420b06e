// One-pass building of a database's files. The data file is written as the records come: each
// record's block goes out once the next record (or the end) gives its next link. Each index is
// the engine's own, opened on its new file and held in memory (BlockFile::hold) under the data
// file's update flag, so its every insert is BTreeIndex::insert's and its file is written once,
// when it is closed at the end.
#include "engine/bulk_build.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/btree_index.h"
#include "engine/file_io.h"
#include "engine/slot_table.h"
#include "engine/update_flag.h"

namespace {

// The reason of a failed system call, or a short write that gave none.
int system_error() { return errno != 0 ? errno : -8; }

// Writes all of the bytes at a position of the file.
int write_at(int handle, off_t position, const std::uint8_t* bytes, std::size_t length) {
  errno = 0;
  if (file_seek(handle, position) != position) return fail(system_error());
  errno = 0;
  if (file_write(handle, bytes, length) != static_cast<ssize_t>(length)) return fail(system_error());
  return 0;
}

constexpr std::size_t output_chunk = 1 << 20;

// Closes what is still open; the indexes forget what they hold, since their files go.
void close_files(BulkBuild* build) {
  if (build->data_handle >= 0) file_close(build->data_handle);
  build->data_handle = -1;
  for (BTreeIndex*& index : build->indexes) {
    if (index == nullptr) continue;
    BlockFile::drop_held(index->file);
    BTreeIndex::close(index);
    index = nullptr;
  }
}

void remove_files(BulkBuild* build) {
  std::remove(build->data_path.c_str());
  for (const std::string& path : build->index_paths) std::remove(path.c_str());
}

// Opens a key field's new index for the build: write-locked, covered by the data file's flag,
// and held in memory until it is closed.
BTreeIndex* open_index(const std::string& path, const FieldDef& field) {
  KeyDescriptor descriptors[2];
  field_key_descriptors(field, descriptors);
  BTreeIndex* index = BTreeIndex::open(path.c_str(), "r+", 2, descriptors);
  if (index == nullptr) return nullptr;
  index->covered = true;
  if (BTreeIndex::lock(index, 4) != 0 || BlockFile::hold(index->file) != 0) {
    int error = engine_error;
    BTreeIndex::close(index);
    fail(error);
    return nullptr;
  }
  return index;
}

// The place among the added records of the record whose key field holds the value, 0 when none
// does: the first key at or after the value with block 0 decides, as the engine's unique check.
int holder_of(BulkBuild* build, std::size_t f, const std::uint8_t* value, std::uint32_t* holder) {
  BTreeIndex* index = build->indexes[f];
  const FieldDef& field = build->fields[f];
  build->key.assign(value, value + field.length);
  build->key.resize(field.length + 4u, 0);
  *holder = 0;
  if (BTreeIndex::search(index, build->key.data()) < 0) return -1;
  const std::uint8_t* found = BTreeIndex::current_key_view(index);
  if (found != nullptr && index->descriptors[0].compare(found, value, field.length) == 0)
    *holder = get_u32(found + field.length);
  return 0;
}

// Sends the waiting data blocks to the data file once enough have gathered (or at the end).
int flush_output(BulkBuild* build, bool all) {
  if (build->output.empty() || (!all && build->output.size() < output_chunk)) return 0;
  errno = 0;
  ssize_t written = file_write(build->data_handle, build->output.data(), build->output.size());
  if (written != static_cast<ssize_t>(build->output.size())) return fail(system_error());
  build->output.clear();
  return 0;
}

// The newest record's block goes out with the next link it now knows.
int send_pending(BulkBuild* build, std::uint32_t next) {
  if (build->pending.empty()) return 0;
  put_u32(build->pending.data(), next);
  build->output.insert(build->output.end(), build->pending.begin(), build->pending.end());
  return flush_output(build, false);
}

// The data file's header: record size, the update flag while the build runs, first and last
// record and the count.
std::vector<std::uint8_t> data_header(const BulkBuild* build, bool updating) {
  std::vector<std::uint8_t> bytes(record_header_size, 0);
  put_u16(bytes.data() + record_header_size_offset, build->record_size);
  put_u16(bytes.data() + record_header_flags_offset, updating ? update_in_progress : 0);
  put_u32(bytes.data() + record_header_first_offset, build->record_count > 0 ? 1 : 0);
  put_u32(bytes.data() + record_header_last_offset, build->record_count);
  put_u32(bytes.data() + record_header_count_offset, build->record_count);
  return bytes;
}

}  // namespace

BulkBuild::~BulkBuild() { close_files(this); }

BulkBuild* BulkBuild::begin(const char* data_path, std::uint16_t record_size, int field_count,
                            const FieldDef* fields) {
  if (data_path == nullptr || fields == nullptr ||
      !field_table_valid(record_size, field_count, fields)) {
    fail(22);
    return nullptr;
  }
  // The engine makes the files empty; every one must be new, as Database::create wants.
  if (Database::create(data_path, record_size, field_count, fields) != 0) return nullptr;
  auto build = std::make_unique<BulkBuild>();
  build->data_path = data_path;
  build->record_size = record_size;
  build->fields.assign(fields, fields + field_count);
  build->indexes.assign(field_count, nullptr);
  for (int f = 0; f < field_count; ++f) {
    if ((fields[f].flags & field_key) != 0)
      build->index_paths.push_back(field_index_path(data_path, fields[f]));
  }
  errno = 0;
  build->data_handle = file_open(data_path, O_RDWR);
  std::vector<std::uint8_t> header = data_header(build.get(), true);
  bool ready = false;
  if (build->data_handle < 0) {
    fail(system_error());
  } else if (write_at(build->data_handle, 0, header.data(), header.size()) == 0) {
    ready = true;
    for (int f = 0, made = 0; ready && f < field_count; ++f) {
      if ((fields[f].flags & field_key) == 0) continue;
      build->indexes[f] = open_index(build->index_paths[made++], fields[f]);
      ready = build->indexes[f] != nullptr;
    }
  }
  if (ready) {
    succeed();
    return build.release();
  }
  int error = engine_error;
  close_files(build.get());
  remove_files(build.get());
  engine_error = error;
  return nullptr;
}

int BulkBuild::add(BulkBuild* build, const void* record, std::uint32_t* holder) {
  if (build == nullptr || record == nullptr) return fail(22);
  if (build->failed) return fail(-29);
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  for (std::size_t f = 0; f < build->fields.size(); ++f) {
    if (build->indexes[f] == nullptr || (build->fields[f].flags & field_unique) == 0) continue;
    std::uint32_t taken = 0;
    if (holder_of(build, f, bytes + build->fields[f].offset, &taken) != 0) {
      build->failed = true;
      return -1;
    }
    if (taken != 0) {
      if (holder != nullptr) *holder = taken;
      return fail(-67);
    }
  }
  const std::uint32_t block = build->record_count + 1;
  if (send_pending(build, block) != 0) {
    build->failed = true;
    return -1;
  }
  build->pending.assign(record_link_size + build->record_size, 0);
  put_u32(build->pending.data() + 4, build->record_count);
  std::memcpy(build->pending.data() + record_link_size, bytes, build->record_size);
  build->record_count = block;
  for (std::size_t f = 0; f < build->fields.size(); ++f) {
    if (build->indexes[f] == nullptr) continue;
    const FieldDef& field = build->fields[f];
    build->key.assign(bytes + field.offset, bytes + field.offset + field.length);
    build->key.resize(field.length + 4u);
    put_u32(build->key.data() + field.length, block);
    if (BTreeIndex::insert(build->indexes[f], build->key.data()) != 0) {
      build->failed = true;
      return -1;
    }
  }
  return succeed();
}

int BulkBuild::finish(BulkBuild* build) {
  if (build == nullptr) return fail(22);
  std::unique_ptr<BulkBuild> owned(build);
  int result = build->failed ? fail(-29) : 0;
  if (result == 0) result = send_pending(build, 0);
  if (result == 0) result = flush_output(build, true);
  // Closing an index writes what it holds, its header last, and makes the file durable.
  for (BTreeIndex*& index : build->indexes) {
    if (result != 0 || index == nullptr) continue;
    result = BTreeIndex::close(index);
    index = nullptr;
  }
  // The data file's header goes last, clearing its update flag once everything else is in.
  std::vector<std::uint8_t> header = data_header(build, false);
  errno = 0;
  if (result == 0) result = write_at(build->data_handle, 0, header.data(), header.size());
  errno = 0;
  if (result == 0 && file_sync(build->data_handle) != 0) result = fail(system_error());
  errno = 0;
  if (file_close(build->data_handle) != 0 && result == 0) result = fail(system_error());
  build->data_handle = -1;
  if (result == 0) return succeed();
  int error = engine_error;
  close_files(build);
  remove_files(build);
  engine_error = error;
  return -1;
}

void BulkBuild::abandon(BulkBuild* build) {
  if (build == nullptr) return;
  close_files(build);
  remove_files(build);
  delete build;
}
