// The engine's machine seam. Everything above platform/ reaches the machine through platform/
// (the window, keys and mouse, the clock, the serial line, the printer, the shared files and
// commands of dos.h, the terminal, the keyboard traps), except the engine's database files,
// which reach it here: every open, read, write, seek, sync, length and identity query, existence
// test, record lock, mapping and close of a block file, and the timer signal that bounds a
// lock's wait. These are the only calls of their kinds in the engine (pread, pwrite, mmap, fcntl
// locks, fsync, fstat and stat, access), so that the engine stays a library of its own, under
// the platform, that the data tool links without a backend.
//
// Going through these functions, the calls can be counted, and tests can make the Nth call of
// a kind fail (a short write, a full disk, a failing fsync) and see what the engine leaves
// behind.
// Each function returns what its POSIX counterpart returns and leaves errno set on failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Open flags are those of open(2); a created file gets mode 0666 less the umask.
int file_open(const char* path, int open_flags);
int file_close(int handle);
// True when a file of that name is there.
bool file_exists(const char* path);
// Reads up to length bytes; returns the count read (short at the end of the file) or -1.
ssize_t file_read(int handle, void* buffer, std::size_t length);
// As file_read and file_write, at an absolute position and leaving the file position alone.
ssize_t file_pread(int handle, void* buffer, std::size_t length, off_t position);
// Writes up to length bytes; returns the count written or -1.
ssize_t file_write(int handle, const void* buffer, std::size_t length);
ssize_t file_pwrite(int handle, const void* buffer, std::size_t length, off_t position);
// Seeks to an absolute position; returns it or -1.
off_t file_seek(int handle, off_t position);
// Returns the file's length in bytes or -1.
off_t file_length(int handle);
// The file's length and identity (device and inode); 0 or -1.
struct FileStatus {
  off_t length = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
int file_status(int handle, FileStatus* status);
// The same of the file a path names (stat); 0 or -1 with errno (ENOENT when none).
int file_path_status(const char* path, FileStatus* status);
// A read-only shared mapping of the file's first length bytes (length > 0), or null with errno
// set. The length may reach past the file's end, as room for it to grow: the mapping shows what
// is written later. Touching mapped bytes past the file's end as it is now faults the program,
// so a caller maps only while no other program may shorten the file and never reads past the
// end it knows.
const std::uint8_t* file_map(int handle, std::size_t length);
void file_unmap(const std::uint8_t* mapping, std::size_t length);
// Makes a mapping longer (it may move); the new start, or null with errno set and the mapping
// as it was.
const std::uint8_t* file_remap(const std::uint8_t* mapping, std::size_t length,
                               std::size_t new_length);
// A read served from a mapping: counted with the reads, and failing (-1, errno EIO) like one
// when a read fault is due; 0 otherwise.
int file_mapped_read();
// How many bytes a program reads from its mappings before the pages it read are handed back to
// the page cache (they are read again from there when touched): a program that reads files
// larger than its memory should hold sets it; 0, the default, keeps them while mapped.
void set_file_map_budget(std::size_t bytes);
// Counts bytes read from a mapping; true when they use up the budget, which then starts again.
bool file_map_budget_spent(std::size_t bytes);
// Hands the pages of a read-only mapping back to the page cache; the mapping stays valid.
void file_map_forget(const std::uint8_t* mapping, std::size_t length);
// Makes room on the disk for length bytes at position without changing the file's length, so
// that writing them later cannot find the disk full; 0, or -1 with errno (ENOSPC). A file
// system that cannot reserve room is taken at its word (0). Under an injected no_space fault
// it fails when the next write is due to fail.
int file_reserve(int handle, off_t position, off_t length);
// Makes the written data durable (fsync); 0 or -1.
int file_sync(int handle);
// Whether file_sync reaches the disk. On by default. Turned off, a sync is still counted and
// still fails where a fault is injected, but nothing waits for the disk: the writes keep their
// order, so a killed program leaves what it leaves with syncs on, while a power cut may lose
// changes. For measuring the engine against stores run without syncs (SQLite's
// synchronous=OFF); the program never turns it off.
void set_file_syncs_reach_disk(bool on);
bool file_syncs_reach_disk();
// An advisory lock on the whole file without waiting: type 0 releases, 1 shared, 2 exclusive.
// Returns 0, or -1 with errno EAGAIN when another process holds a conflicting lock.
// A file the program holds (file_hold) is granted at once when the hold is at least as
// strong, without a lock of the handle's own.
int file_lock(int handle, int type);
// As file_lock, but waits up to milliseconds for another process to let go of the file; the
// kernel hands the lock over the moment it is free. -1 with errno EAGAIN when the time ran out.
int file_lock_wait(int handle, int type, int milliseconds);

// Takes the exclusive lock of a directory (a handle opened O_DIRECTORY) for work that the
// programs sharing it do in turn, such as making a database; waits up to milliseconds, and it
// lasts until the handle is closed. 0, or -1 with errno (EAGAIN when the time ran out). Where
// the file system has no such lock (some network file systems) it is granted at once.
int file_lock_directory(int handle, int milliseconds);

// 1 when the handle's file is still the one path names, 0 when path now names another file
// (one renamed over it) or none, -1 with errno when the handle cannot be looked at.
// With `opened` given, the handle's own status goes there too.
int file_is_named(int handle, const char* path, FileStatus* opened = nullptr);

// Holds a lock (1 shared, 2 exclusive) on the whole file at path for as long as the program
// works on it through any number of handles: a lock of a handle of its own that closing the
// program's other handles of the file does not release, as it does their own locks. Waits up
// to milliseconds for another process to let go. A file replaced by a rename while it was
// awaited is held under its new name. 0, or -1 with errno (EAGAIN when the file is in use,
// ENOENT when there is none).
int file_hold(const char* path, int type, int milliseconds);
// Lets go of every held file.
void file_release_holds();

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
  long stats = 0;  // looks at a file's length or identity (stat, fstat)
};
FileCallCounts file_call_counts();

// A test can watch every write and sync: the observer runs before the call is made, with the
// call's kind ('w' or 's'), its number among the calls of file_call_counts and the handle it
// is made on. Null removes it.
using FileObserver = void (*)(char kind, long number, int handle);
void set_file_observer(FileObserver observer);
