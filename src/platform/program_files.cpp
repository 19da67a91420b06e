// Where this program lies and where the files the programs share are found. It needs no
// backend, so the data tool links it without SDL.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/dos.h"

namespace platform {

std::string directory_of_this_program() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  char* last_slash = std::strrchr(path, '/');
  if (last_slash == nullptr) return ".";
  if (last_slash == path) return "/";
  *last_slash = '\0';
  return path;
}

std::string shared_files_directory() {
  const std::string programs = directory_of_this_program();
  const std::size_t slash = programs.find_last_of('/');
  if (slash != std::string::npos && programs.compare(slash + 1, std::string::npos, "bin") == 0) {
    const std::string shared = programs.substr(0, slash) + "/share/kavro";
    struct stat info {};
    if (stat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return shared;
  }
  return programs;
}

}  // namespace platform
