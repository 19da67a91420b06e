// The engine's file seam over POSIX, with count-based fault injection for tests.
#include "engine/file_io.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

FileFault injected_fault = FileFault::none;
long fault_at = 0;
bool fault_persists = false;
bool fault_happened = false;
FileCallCounts counts;
FileObserver observer = nullptr;
bool syncs_reach_disk = true;

// Whether the call numbered `number` of the fault's kind is to fail.
bool fault_due(FileFault kind, long number) {
  if (injected_fault != kind) return false;
  if (number == fault_at || (fault_persists && number > fault_at)) {
    fault_happened = true;
    return true;
  }
  return false;
}

// A held file: the handle whose lock holds it, and the file it is.
struct Hold {
  int handle;
  int type;
  dev_t device;
  ino_t inode;
};
std::vector<Hold> holds;

struct flock whole_file(int type) {
  struct flock lock = {};
  lock.l_type = static_cast<short>(type == 0 ? F_UNLCK : type == 1 ? F_RDLCK : F_WRLCK);
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  lock.l_pid = 0;
  return lock;
}

// A timed wait is a waiting lock request that a timer of this thread interrupts.
constexpr int kLockTimerSignal = 5;  // above SIGRTMIN
extern "C" void on_lock_timer(int) {}

long microseconds_since(const struct timespec& start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000;
}

// How long a wait for a lock first watches it without sleeping. Another program's save holds
// a lock for tens of microseconds, and a process put to sleep on the lock takes about as long
// again to be woken when it is let go, so that every handover of a busy file would cost a
// save's worth of time. Looking again (without asking for the lock until it looks free), and
// giving the processor away between two looks, takes the lock the moment it is let go; only a
// lock held for longer is waited for asleep.
constexpr long kWatchingMicroseconds = 1000;

// Makes the lock request `command` (F_SETLK or F_OFD_SETLK) and, when milliseconds > 0, its
// waiting form, cut off after that time. Refusals and time-outs give errno EAGAIN.
int request_lock(int handle, int command, struct flock lock, int milliseconds) {
  int result;
  if (milliseconds <= 0) {
    do {
      result = ::fcntl(handle, command, &lock);
    } while (result < 0 && errno == EINTR);
  } else {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long watching = std::min(kWatchingMicroseconds, milliseconds * 1000L);
    const int looking = command == F_SETLK ? F_GETLK : F_OFD_GETLK;
    while (microseconds_since(start) < watching) {
      struct flock found = lock;
      if (::fcntl(handle, looking, &found) != 0) break;
      // Free: asked for at once, and watched again when another waiter came first.
      if (found.l_type == F_UNLCK) {
        if (::fcntl(handle, command, &lock) == 0) return 0;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return -1;
      }
      sched_yield();
    }
    milliseconds -= static_cast<int>(microseconds_since(start) / 1000);
    if (milliseconds <= 0) milliseconds = 1;
    static const bool installed = [] {
      struct sigaction action = {};
      action.sa_handler = on_lock_timer;
      sigemptyset(&action.sa_mask);
      action.sa_flags = 0;  // no restart: the signal ends the waiting request
      return sigaction(SIGRTMIN + kLockTimerSignal, &action, nullptr) == 0;
    }();
    struct sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGRTMIN + kLockTimerSignal;
    event._sigev_un._tid = gettid();
    timer_t timer;
    if (!installed || timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return -1;
    // The timer goes off again every few milliseconds after its time: a process held back
    // between arming it and making the request would otherwise take its one signal before the
    // request and then wait as long as the other holds the lock.
    struct itimerspec due = {};
    due.it_value.tv_sec = milliseconds / 1000;
    due.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    due.it_interval.tv_nsec = 2 * 1000000L;
    timer_settime(timer, 0, &due, nullptr);
    const int waiting = command == F_SETLK ? F_SETLKW : F_OFD_SETLKW;
    result = ::fcntl(handle, waiting, &lock);
    const int reason = errno;
    timer_delete(timer);
    errno = reason;
    // A deadlock the kernel sees is only two programs' turns crossing: wait again later.
    if (result < 0 && (errno == EINTR || errno == EDEADLK)) errno = EAGAIN;
  }
  // Some systems report a conflicting lock as EACCES; callers see one code for "locked".
  if (result < 0 && errno == EACCES) errno = EAGAIN;
  return result;
}

// The hold on the handle's file, or null.
const Hold* hold_of(int handle) {
  if (holds.empty()) return nullptr;
  struct stat status;
  ++counts.stats;
  if (::fstat(handle, &status) != 0) return nullptr;
  for (const Hold& hold : holds) {
    if (hold.device == status.st_dev && hold.inode == status.st_ino) return &hold;
  }
  return nullptr;
}

int lock_handle(int handle, int type, int milliseconds) {
  if (type != 0) {
    const Hold* hold = hold_of(handle);
    if (hold != nullptr && hold->type >= type) return 0;
  }
  return request_lock(handle, F_SETLK, whole_file(type), milliseconds);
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

bool file_exists(const char* path) { return ::access(path, F_OK) == 0; }

namespace {

// A read at the file position (position < 0) or at an absolute one, with the injected faults.
ssize_t read_at(int handle, void* buffer, std::size_t length, off_t position) {
  ++counts.reads;
  if (fault_due(FileFault::read_failure, counts.reads)) {
    errno = EIO;
    return -1;
  }
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t got = position < 0 ? ::read(handle, bytes + done, length - done)
                               : ::pread(handle, bytes + done, length - done,
                                         position + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t file_read(int handle, void* buffer, std::size_t length) {
  return read_at(handle, buffer, length, -1);
}

ssize_t file_pread(int handle, void* buffer, std::size_t length, off_t position) {
  if (position < 0) {
    errno = EINVAL;
    return -1;
  }
  return read_at(handle, buffer, length, position);
}

namespace {

// A write at the file position (position < 0) or at an absolute one, with the injected faults.
ssize_t write_at(int handle, const void* buffer, std::size_t length, off_t position) {
  ++counts.writes;
  if (observer) observer('w', counts.writes, handle);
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
    ssize_t put = position < 0 ? ::write(handle, bytes + done, wanted - done)
                               : ::pwrite(handle, bytes + done, wanted - done,
                                          position + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return -1;
    done += static_cast<std::size_t>(put);
  }
  if (short_write) errno = ENOSPC;
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t file_write(int handle, const void* buffer, std::size_t length) {
  return write_at(handle, buffer, length, -1);
}

ssize_t file_pwrite(int handle, const void* buffer, std::size_t length, off_t position) {
  if (position < 0) {
    errno = EINVAL;
    return -1;
  }
  return write_at(handle, buffer, length, position);
}

off_t file_seek(int handle, off_t position) {
  ++counts.seeks;
  return ::lseek(handle, position, SEEK_SET);
}

off_t file_length(int handle) {
  ++counts.stats;
  struct stat status;
  if (::fstat(handle, &status) != 0) return -1;
  return status.st_size;
}

namespace {
FileStatus status_of(const struct stat& found) {
  return FileStatus{found.st_size, static_cast<std::uint64_t>(found.st_dev),
                    static_cast<std::uint64_t>(found.st_ino)};
}
}  // namespace

int file_status(int handle, FileStatus* status) {
  ++counts.stats;
  struct stat found;
  if (::fstat(handle, &found) != 0) return -1;
  *status = status_of(found);
  return 0;
}

const std::uint8_t* file_map(int handle, std::size_t length) {
  void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, handle, 0);
  return mapping == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(mapping);
}

void file_unmap(const std::uint8_t* mapping, std::size_t length) {
  ::munmap(const_cast<std::uint8_t*>(mapping), length);
}

const std::uint8_t* file_remap(const std::uint8_t* mapping, std::size_t length,
                               std::size_t new_length) {
  void* moved = ::mremap(const_cast<std::uint8_t*>(mapping), length, new_length, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(moved);
}

namespace {
std::size_t map_budget = 0;
std::size_t map_budget_used = 0;
}  // namespace

void set_file_map_budget(std::size_t bytes) {
  map_budget = bytes;
  map_budget_used = 0;
}

bool file_map_budget_spent(std::size_t bytes) {
  if (map_budget == 0) return false;
  map_budget_used += bytes;
  if (map_budget_used < map_budget) return false;
  map_budget_used = 0;
  return true;
}

void file_map_forget(const std::uint8_t* mapping, std::size_t length) {
  if (mapping != nullptr && length > 0)
    ::madvise(const_cast<std::uint8_t*>(mapping), length, MADV_DONTNEED);
}

int file_mapped_read() {
  ++counts.reads;
  if (fault_due(FileFault::read_failure, counts.reads)) {
    errno = EIO;
    return -1;
  }
  return 0;
}

int file_reserve(int handle, off_t position, off_t length) {
  if (length <= 0) return 0;
  if (injected_fault == FileFault::no_space &&
      (counts.writes + 1 == fault_at || (fault_persists && counts.writes + 1 > fault_at))) {
    fault_happened = true;
    errno = ENOSPC;
    return -1;
  }
  int result;
  do {
    result = ::fallocate(handle, FALLOC_FL_KEEP_SIZE, position, length);
  } while (result < 0 && errno == EINTR);
  if (result < 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) return 0;
  return result;
}

int file_sync(int handle) {
  ++counts.syncs;
  if (observer) observer('s', counts.syncs, handle);
  if (fault_due(FileFault::sync_failure, counts.syncs)) {
    errno = EIO;
    return -1;
  }
  return syncs_reach_disk ? ::fdatasync(handle) : 0;
}

void set_file_syncs_reach_disk(bool on) { syncs_reach_disk = on; }

bool file_syncs_reach_disk() { return syncs_reach_disk; }

int file_lock(int handle, int type) { return lock_handle(handle, type, 0); }

int file_lock_wait(int handle, int type, int milliseconds) {
  return lock_handle(handle, type, milliseconds);
}

int file_lock_directory(int handle, int milliseconds) {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (true) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EBADF || errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return -1;
    if (microseconds_since(start) >= milliseconds * 1000L) {
      errno = EAGAIN;
      return -1;
    }
    usleep(1000);
  }
}

int file_path_status(const char* path, FileStatus* status) {
  ++counts.stats;
  struct stat found;
  if (::stat(path, &found) != 0) return -1;
  *status = status_of(found);
  return 0;
}

int file_is_named(int handle, const char* path, FileStatus* status) {
  counts.stats += 2;
  struct stat opened;
  struct stat named;
  if (::fstat(handle, &opened) != 0) return -1;
  if (status != nullptr) *status = status_of(opened);
  if (::stat(path, &named) != 0) return errno == ENOENT ? 0 : -1;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino ? 1 : 0;
}

int file_hold(const char* path, int type, int milliseconds) {
  while (true) {
    const int handle = file_open(path, type == 2 ? O_RDWR : O_RDONLY);
    if (handle < 0) return -1;
    if (const Hold* hold = hold_of(handle); hold != nullptr && hold->type >= type) {
      file_close(handle);
      return 0;
    }
    if (request_lock(handle, F_OFD_SETLK, whole_file(type), milliseconds) != 0) {
      const int reason = errno;
      file_close(handle);
      errno = reason;
      return -1;
    }
    // Held; but a program that replaced the file while this one waited has given it a new one.
    const int named = file_is_named(handle, path);
    struct stat status;
    if (named == 1 && ::fstat(handle, &status) == 0) {
      holds.push_back({handle, type, status.st_dev, status.st_ino});
      return 0;
    }
    const int reason = errno;
    file_close(handle);
    if (named < 0) {
      errno = reason;
      return -1;
    }
  }
}

void file_release_holds() {
  // Last held first: a database's data file, held first, is let go of last, so that a program
  // waiting for it finds its indexes free as well.
  for (auto hold = holds.rbegin(); hold != holds.rend(); ++hold) file_close(hold->handle);
  holds.clear();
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
