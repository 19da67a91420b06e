// The DOS services, done natively on Linux: files under DOS names, the module's few command
// lines (run here without a shell: the text of a command can never start another program),
// overlaying the process with the shell, and leaving.
#include "platform/dos.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/printer.h"

namespace platform {
namespace {

bool exists_as_given(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The Linux path of a DOS name: backslashes become slashes, and each part that does not exist
// as written is looked up without regard to case. Parts that are found nowhere stay as written
// (a file about to be created keeps the name it was given).
std::string dos_path(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || exists_as_given(path)) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  std::size_t start = path[0] == '/' ? 1 : 0;
  bool found_so_far = true;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      std::string directory = resolved.empty() ? "." : resolved;
      std::string candidate = resolved + part;
      if (found_so_far && !exists_as_given(candidate)) {
        found_so_far = false;
        if (DIR* listing = opendir(directory.c_str())) {
          while (dirent* entry = readdir(listing)) {
            if (strcasecmp(entry->d_name, part.c_str()) == 0) {
              candidate = resolved + entry->d_name;
              found_so_far = true;
              break;
            }
          }
          closedir(listing);
        }
      }
      resolved = candidate;
      if (end < path.size()) resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

std::string trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// True when text starts with word, in any case; rest receives what follows it.
bool starts_with_word(const std::string& text, const char* word, std::string& rest) {
  std::size_t length = std::char_traits<char>::length(word);
  if (text.size() < length || strncasecmp(text.c_str(), word, length) != 0) return false;
  rest = text.substr(length);
  return true;
}

// "dir/b DIR> FILE": the bare names of the directory, one a line with CR LF, into the file.
int list_directory(const std::string& directory, const std::string& target) {
  DIR* listing = opendir(dos_path(directory).c_str());
  if (listing == nullptr) return -1;
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);  // hidden files are not listed
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  std::FILE* file = open_file(target, "w");
  if (file == nullptr) return -1;
  bool written = true;
  for (const std::string& name : names) {
    written = written && std::fputs(name.c_str(), file) >= 0 && std::fputs("\r\n", file) >= 0;
  }
  return std::fclose(file) == 0 && written ? 0 : -1;
}

}  // namespace

bool file_exists(const std::string& path) { return exists_as_given(dos_path(path)); }

std::FILE* open_file(const std::string& path, const char* mode) {
  std::string binary_mode = std::string(mode) + "b";
  return std::fopen(dos_path(path).c_str(), binary_mode.c_str());
}

int delete_file(const std::string& path) { return unlink(dos_path(path).c_str()) == 0 ? 0 : -1; }

int remove_directory(const std::string& path) {
  return rmdir(dos_path(path).c_str()) == 0 ? 0 : -1;
}

int run_command(const std::string& command_line) {
  std::string command = trim(command_line);
  std::string rest;
  if (strcasecmp(command.c_str(), "cls") == 0) {
    console_clear();
    return 0;
  }
  if (starts_with_word(command, "DELETE ", rest)) {
    std::string name = trim(rest);
    if (name.empty() || name.find_first_of(" \t<>|") != std::string::npos) return -1;
    return delete_file(name);
  }
  if (starts_with_word(command, "TYPE ", rest)) {
    std::size_t arrow = rest.find('>');
    if (arrow == std::string::npos) return -1;
    std::string name = trim(rest.substr(0, arrow));
    std::string device = trim(rest.substr(arrow + 1));
    if (name.empty() || strcasecmp(device.c_str(), "LPT1") != 0) return -1;
    if (!file_exists(name)) return -1;
    return send_file_to_lpt1(dos_path(name));
  }
  if (starts_with_word(command, "dir/b ", rest)) {
    std::size_t arrow = rest.find('>');
    if (arrow == std::string::npos) return -1;
    std::string directory = trim(rest.substr(0, arrow));
    std::string target = trim(rest.substr(arrow + 1));
    if (directory.empty() || target.empty() || target.find('>') != std::string::npos) return -1;
    return list_directory(directory, target);
  }
  return -1;
}

int exec_overlay(const std::string& program, const std::vector<std::string>& argv) {
  std::string path = dos_path(program);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) {
    return -1;
  }
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  std::fflush(nullptr);
  // The window closes only now, so a program that cannot be started leaves it usable.
  bool had_graphics = graphics_started();
  if (Backend* backend = current_backend()) backend->hand_over();
  finish_backend();
  execv(path.c_str(), arguments.data());
  unsetenv("KAVRO_SCRIPT_AT");
  if (had_graphics) start_graphics();
  return -1;
}

void exit_program(int code) {
  std::fflush(nullptr);
  finish_backend();
  std::exit(code);
}

std::string shell_program() {
  const char* shell = std::getenv("KAVRO_SHELL");
  if (shell != nullptr && shell[0] != '\0') return shell;
  return directory_of_this_program() + "/kavro";
}

long free_xms_bytes() {
  constexpr long kDefaultKiB = 16384;
  const char* setting = std::getenv("KAVRO_XMS_KB");
  if (setting == nullptr || *setting == '\0') return kDefaultKiB * 1024;
  char* end = nullptr;
  long kib = std::strtol(setting, &end, 10);
  if (*end != '\0' || kib < 0) return 0;
  return kib * 1024;
}

}  // namespace platform
