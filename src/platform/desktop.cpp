// Opening a URI through xdg-open with posix_spawnp: no shell between, the keyboard traps'
// signals back to their defaults in the child, what it says on its error stream kept in a
// file of its own (a program it starts may go on writing there after this one has looked).
#include "platform/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"

extern char** environ;

namespace platform {
namespace {

// Ticks xdg-open may take before the link counts as taken.
constexpr int kOpenTicks = 91;

// The last line xdg-open wrote on its error stream, without its line break.
std::string LastLine(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[512];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  const std::size_t start = text.find_last_of('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// What xdg-open's exit status means (xdg-utils: 1 bad arguments, 2 no such file, 3 a tool it
// needs is missing, 4 the action failed).
std::string StatusReason(int status) {
  switch (status) {
    case 1: return "xdg-open refused the link";
    case 2: return "xdg-open found nothing to open";
    case 3: return "no program on this desktop opens the link";
    case 4: return "the program for the link failed";
    default: return "xdg-open ended with status " + std::to_string(status);
  }
}

}  // namespace

bool open_uri(const std::string& uri, std::string& reason) {
  std::FILE* errors = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors != nullptr) posix_spawn_file_actions_adddup2(&actions, fileno(errors), 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::string program = "xdg-open";
  std::vector<char*> arguments = {program.data(), const_cast<char*>(uri.c_str()), nullptr};
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    if (errors != nullptr) std::fclose(errors);
    reason = spawned == ENOENT ? "xdg-open is not installed (package xdg-utils)"
                               : std::string("cannot start xdg-open: ") + std::strerror(spawned);
    return false;
  }

  int status = 0;
  bool ended = false;
  wait_real_ticks(kOpenTicks, [&](int milliseconds) {
    pid_t done;
    while ((done = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == child || done < 0) {
      ended = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, 10)));
    return false;
  });
  bool taken = true;
  if (ended) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      const std::string said = errors != nullptr ? LastLine(errors) : "";
      reason = said.empty() ? StatusReason(WEXITSTATUS(status)) : said;
      taken = false;
    } else if (WIFSIGNALED(status)) {
      reason = std::string("xdg-open was ended by signal ") + std::to_string(WTERMSIG(status));
      taken = false;
    }
  }
  if (errors != nullptr) std::fclose(errors);
  return taken;
}

}  // namespace platform
