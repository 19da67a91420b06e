// The file seam of the engine: every open, read, write, seek, sync, length query, lock and close
// of a block file goes through these functions, so that tests can make the Nth call of a kind
// fail (a short write, a full disk, a failing fsync) and see what the engine leaves behind.
// Each function returns what its POSIX counterpart returns and leaves errno set on failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Open flags are those of open(2); a created file gets mode 0666 less the umask.
int file_open(const char* path, int open_flags);
int file_close(int handle);
// Reads up to length bytes; returns the count read (short at the end of the file) or -1.
ssize_t file_read(int handle, void* buffer, std::size_t length);
// Writes up to length bytes; returns the count written or -1.
ssize_t file_write(int handle, const void* buffer, std::size_t length);
// Seeks to an absolute position; returns it or -1.
off_t file_seek(int handle, off_t position);
// Returns the file's length in bytes or -1.
off_t file_length(int handle);
// Makes the written data durable (fsync); 0 or -1.
int file_sync(int handle);
// An advisory lock on the whole file without waiting: type 0 releases, 1 shared, 2 exclusive.
// Returns 0, or -1 with errno EAGAIN when another process holds a conflicting lock.
int file_lock(int handle, int type);

// Faults a test can inject. The countdown counts only the calls the fault applies to: writes for
// short_write and no_space, syncs for sync_failure, reads for read_failure.
enum class FileFault {
  none,
  short_write,   // the write stores half of its bytes (at least one less than asked) and reports
                 // that
  no_space,      // the write stores nothing and fails with ENOSPC
  sync_failure,  // the sync fails with EIO
  read_failure,  // the read fails with EIO
};

// Makes the nth call (1 = the next one) of the fault's kind fail. With persistent set, every
// later call of that kind fails as well, as on a disk that stays full.
void inject_file_fault(FileFault fault, long nth, bool persistent = false);
// Removes any injected fault and zeroes the counters.
void clear_file_fault();
// True once the injected fault has made a call fail.
bool file_fault_happened();

// Calls of each kind made since the last clear_file_fault or inject_file_fault, for tests that
// pick a point to fail.
struct FileCallCounts {
  long reads = 0;
  long writes = 0;
  long seeks = 0;
  long syncs = 0;
};
FileCallCounts file_call_counts();

// A test can watch every write and sync: the observer runs before the call is made, with the
// call's kind ('w' or 's') and its number among the calls of file_call_counts. Null removes it.
using FileObserver = void (*)(char kind, long number);
void set_file_observer(FileObserver observer);
