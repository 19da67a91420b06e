// The engine's file seam over POSIX, with count-based fault injection for tests.
#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FileFault injected_fault = FileFault::none;
long fault_at = 0;
bool fault_persists = false;
bool fault_happened = false;
FileCallCounts counts;
FileObserver observer = nullptr;

// Whether the call numbered `number` of the fault's kind is to fail.
bool fault_due(FileFault kind, long number) {
  if (injected_fault != kind) return false;
  if (number == fault_at || (fault_persists && number > fault_at)) {
    fault_happened = true;
    return true;
  }
  return false;
}

}  // namespace

int file_open(const char* path, int open_flags) {
  int handle;
  do {
    handle = ::open(path, open_flags | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

int file_close(int handle) { return ::close(handle); }

ssize_t file_read(int handle, void* buffer, std::size_t length) {
  ++counts.reads;
  if (fault_due(FileFault::read_failure, counts.reads)) {
    errno = EIO;
    return -1;
  }
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t got = ::read(handle, bytes + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t file_write(int handle, const void* buffer, std::size_t length) {
  ++counts.writes;
  if (observer) observer('w', counts.writes);
  std::size_t wanted = length;
  if (fault_due(FileFault::no_space, counts.writes)) {
    errno = ENOSPC;
    return -1;
  }
  bool short_write = fault_due(FileFault::short_write, counts.writes);
  if (short_write) wanted = length > 1 ? length / 2 : 0;
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < wanted) {
    ssize_t put = ::write(handle, bytes + done, wanted - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return -1;
    done += static_cast<std::size_t>(put);
  }
  if (short_write) errno = ENOSPC;
  return static_cast<ssize_t>(done);
}

off_t file_seek(int handle, off_t position) {
  ++counts.seeks;
  return ::lseek(handle, position, SEEK_SET);
}

off_t file_length(int handle) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return -1;
  return status.st_size;
}

int file_sync(int handle) {
  ++counts.syncs;
  if (observer) observer('s', counts.syncs);
  if (fault_due(FileFault::sync_failure, counts.syncs)) {
    errno = EIO;
    return -1;
  }
  return ::fdatasync(handle);
}

int file_lock(int handle, int type) {
  struct flock lock = {};
  lock.l_type = type == 0 ? F_UNLCK : type == 1 ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  int result;
  do {
    result = ::fcntl(handle, F_SETLK, &lock);
  } while (result < 0 && errno == EINTR);
  // Some systems report a conflicting lock as EACCES; callers see one code for "locked".
  if (result < 0 && errno == EACCES) errno = EAGAIN;
  return result;
}

void inject_file_fault(FileFault fault, long nth, bool persistent) {
  injected_fault = fault;
  fault_at = nth;
  fault_persists = persistent;
  fault_happened = false;
  counts = FileCallCounts{};
}

void clear_file_fault() { inject_file_fault(FileFault::none, 0, false); }

bool file_fault_happened() { return fault_happened; }

FileCallCounts file_call_counts() { return counts; }

void set_file_observer(FileObserver new_observer) { observer = new_observer; }
