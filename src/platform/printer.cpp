// The printer on LPT1 on Linux: a queue of the printer system (CUPS), a directory that
// collects the print files, or a file or device they are appended to (see printer.h). The
// print file goes to the queue through the library, never through a shell or a program.
#include "platform/printer.h"

#include <cups/cups.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// The few calls of the printer system we make, found in its library at first use, so that
// the program builds and runs where the library is missing (there is then no queue).
struct PrinterSystem {
  bool loaded = false;
  decltype(&::cupsGetNamedDest) get_named_dest = nullptr;
  decltype(&::cupsFreeDests) free_dests = nullptr;
  decltype(&::cupsGetOption) get_option = nullptr;
  decltype(&::cupsAddOption) add_option = nullptr;
  decltype(&::cupsFreeOptions) free_options = nullptr;
  decltype(&::cupsPrintFile) print_file = nullptr;
};

template <typename Function>
bool find_call(void* library, const char* name, Function& call) {
  call = reinterpret_cast<Function>(dlsym(library, name));
  return call != nullptr;
}

const PrinterSystem& printer_system() {
  static const PrinterSystem system = [] {
    PrinterSystem found;
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return found;
    found.loaded = find_call(library, "cupsGetNamedDest", found.get_named_dest) &&
                   find_call(library, "cupsFreeDests", found.free_dests) &&
                   find_call(library, "cupsGetOption", found.get_option) &&
                   find_call(library, "cupsAddOption", found.add_option) &&
                   find_call(library, "cupsFreeOptions", found.free_options) &&
                   find_call(library, "cupsPrintFile", found.print_file);
    return found;
  }();
  return system;
}

enum class TargetKind { kQueue, kDirectory, kFile };

struct Target {
  TargetKind kind = TargetKind::kQueue;
  std::string name;  // the queue ("" for the default queue), the directory or the file
};

Target lpt1_target() {
  Target target;
  const char* setting = std::getenv("KAVRO_LPT1");
  if (setting == nullptr || *setting == '\0') return target;
  target.name = setting;
  struct stat info {};
  const bool exists = stat(setting, &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    target.kind = TargetKind::kDirectory;
  } else if (exists || target.name.find('/') != std::string::npos) {
    target.kind = TargetKind::kFile;
  }
  return target;
}

// Copies the whole of the open file `from` to the open descriptor `to`.
bool copy_bytes(int from, int to) {
  char buffer[8192];
  for (;;) {
    ssize_t count = read(from, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    for (ssize_t done = 0; done < count;) {
      ssize_t written = write(to, buffer + done, static_cast<std::size_t>(count - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += written;
    }
  }
}

bool copy_file_to(const std::string& path, int to) {
  int from = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  const bool copied = copy_bytes(from, to);
  close(from);
  return copied;
}

int append_to_file(const std::string& path, const std::string& file) {
  int to = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (to < 0) return -1;
  const bool copied = copy_file_to(path, to);
  return close(to) == 0 && copied ? 0 : -1;
}

// The number of a name LPT1-NNNN.PRN, or 0 for any other name.
long job_number(const char* name) {
  unsigned long number = 0;
  int length = 0;
  if (std::sscanf(name, "LPT1-%lu.PRN%n", &number, &length) != 1) return 0;
  return name[length] == '\0' ? static_cast<long>(number) : 0;
}

// Copies the file into the directory under the number after the highest one there, so the
// names keep the order in which the files were printed.
int copy_into_directory(const std::string& path, const std::string& directory) {
  long highest = 0;
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const long number = job_number(entry->d_name);
      if (number > highest) highest = number;
    }
    closedir(listing);
  } else {
    return -1;
  }
  // Another program may take a number at the same moment: creating exclusively moves on.
  for (long number = highest + 1; number < highest + 1000; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "LPT1-%04ld.PRN", number);
    const std::string target = directory + "/" + name;
    int to = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (to < 0 && errno == EEXIST) continue;
    if (to < 0) return -1;
    const bool copied = copy_file_to(path, to);
    const bool closed = close(to) == 0;
    if (copied && closed) return 0;
    unlink(target.c_str());  // half a print file is no printout
    return -1;
  }
  return -1;
}

// The queue of the target (nullptr when there is none); free it with free_dests(1, ...).
cups_dest_t* find_queue(const PrinterSystem& system, const std::string& name) {
  if (!system.loaded) return nullptr;
  return system.get_named_dest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(),
                               nullptr);
}

int send_to_queue(const std::string& path, const std::string& queue) {
  const PrinterSystem& system = printer_system();
  cups_dest_t* destination = find_queue(system, queue);
  if (destination == nullptr) return -1;
  const std::string name = destination->name;
  system.free_dests(1, destination);
  // The bytes go to the printer as they are, as they went to the parallel port.
  cups_option_t* options = nullptr;
  const int option_count = system.add_option("raw", "true", 0, &options);
  const std::size_t slash = path.find_last_of('/');
  const std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
  const int job = system.print_file(name.c_str(), path.c_str(), title.c_str(), option_count,
                                    options);
  system.free_options(option_count, options);
  return job > 0 ? 0 : -1;
}

int queue_status(const std::string& queue) {
  const PrinterSystem& system = printer_system();
  cups_dest_t* destination = find_queue(system, queue);
  if (destination == nullptr) return status_of_queue(0, "", false);
  const int count = destination->num_options;
  cups_option_t* options = destination->options;
  const char* state = system.get_option("printer-state", count, options);
  const char* reasons = system.get_option("printer-state-reasons", count, options);
  const char* accepting = system.get_option("printer-is-accepting-jobs", count, options);
  const int status = status_of_queue(state != nullptr ? std::atoi(state) : 0,
                                     reasons != nullptr ? reasons : "",
                                     accepting == nullptr || std::strcmp(accepting, "false") != 0);
  system.free_dests(1, destination);
  return status;
}

// True when one of the comma-separated reasons is the keyword, alone or with one of the
// severity suffixes the printer system adds ("media-empty-error", "offline-report").
bool has_reason(const std::string& reasons, const std::string& keyword) {
  std::size_t start = 0;
  while (start <= reasons.size()) {
    std::size_t end = reasons.find(',', start);
    if (end == std::string::npos) end = reasons.size();
    std::string reason = reasons.substr(start, end - start);
    for (const char* suffix : {"-error", "-warning", "-report"}) {
      const std::size_t length = std::strlen(suffix);
      if (reason.size() > length && reason.compare(reason.size() - length, length, suffix) == 0) {
        reason.erase(reason.size() - length);
        break;
      }
    }
    if (reason == keyword) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// How a queue's state reads as the parallel port's status byte:
//   no queue, or no state known             0x01  time-out: nothing answers
//   reason media-empty or media-needed      0x30  selected, out of paper
//   reason media-jam                        0x18  selected, I/O error
//   stopped (5), paused, offline, shutdown,
//   or not accepting jobs                   0x80  not busy but not selected: off-line
//   idle (3) or processing (4)              0x90  ready
// A queue that is printing another job still takes ours, so processing counts as ready, not
// as the busy port it would have been. Paper trouble is told before the other states, so a
// queue stopped for want of paper asks for paper.
int status_of_queue(int state, const std::string& reasons, bool accepting_jobs) {
  if (state == 0) return kPrinterTimeOut;
  if (has_reason(reasons, "media-empty") || has_reason(reasons, "media-needed")) {
    return kPrinterSelected | kPrinterOutOfPaper;
  }
  if (has_reason(reasons, "media-jam")) return kPrinterSelected | kPrinterIoError;
  if (state == 5 || !accepting_jobs || has_reason(reasons, "paused") ||
      has_reason(reasons, "offline") || has_reason(reasons, "shutdown")) {
    return kPrinterNotBusy;
  }
  if (state == 3 || state == 4) return kPrinterNotBusy | kPrinterSelected;
  return kPrinterTimeOut;
}

int lpt1_status() {
  if (const char* forced = std::getenv("KAVRO_LPT1_STATUS"); forced != nullptr && *forced) {
    char* end = nullptr;
    const long value = std::strtol(forced, &end, 16);
    if ((*end == '\0' || *end == ',') && end != forced && value >= 0 && value <= 0xFF) {
      if (*end == ',') {
        const std::string rest = end + 1;
        setenv("KAVRO_LPT1_STATUS", rest.c_str(), 1);
      }
      return static_cast<int>(value);
    }
  }
  const Target target = lpt1_target();
  if (target.kind != TargetKind::kQueue) return kPrinterNotBusy | kPrinterSelected;
  return queue_status(target.name);
}

Lpt1Target describe_lpt1() {
  const Target target = lpt1_target();
  Lpt1Target found;
  found.named = !target.name.empty();
  if (target.kind == TargetKind::kDirectory) {
    found.description = "the directory " + target.name;
    found.takes_jobs = true;
    return found;
  }
  if (target.kind == TargetKind::kFile) {
    found.description = "the file " + target.name;
    found.takes_jobs = true;
    return found;
  }
  const PrinterSystem& system = printer_system();
  cups_dest_t* destination = find_queue(system, target.name);
  if (destination == nullptr) {
    found.description = target.name.empty() ? "no default queue of the printer system"
                                            : "no queue " + target.name + " in the printer system";
    return found;
  }
  const std::string name = destination->name;
  system.free_dests(1, destination);
  // Paper trouble and a queue at work still take the job; a stopped queue or one that refuses
  // jobs does not.
  const int status = queue_status(name);
  found.takes_jobs = status != kPrinterTimeOut && status != kPrinterNotBusy;
  found.description = (target.name.empty() ? "the printer system's default queue "
                                            : "the printer system's queue ") + name;
  if (!found.takes_jobs) found.description += ", which does not take jobs now";
  return found;
}

int send_file_to_lpt1(const std::string& path) {
  const Target target = lpt1_target();
  switch (target.kind) {
    case TargetKind::kDirectory: return copy_into_directory(path, target.name);
    case TargetKind::kFile: return append_to_file(path, target.name);
    case TargetKind::kQueue: return send_to_queue(path, target.name);
  }
  return -1;
}

}  // namespace platform
