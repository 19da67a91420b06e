// Helpers of the whole-run tests: a temporary data directory with the six fonts copied from
// the build, running one of the built programs in it with chosen arguments, environment and
// standard input, and a small recorder program that writes the arguments it was started with
// to a file (it stands in for the shell or the module at the other end of an overlay).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace whole_run {

namespace fs = std::filesystem;

inline const char* const kFontFiles[] = {"HLV13.GFT", "HLV16.GFT",  "HLV20.GFT",
                                         "SSM15.GFT", "BIT5X8.GFT", "BIT5X7.GFT"};

inline fs::path built_program(const std::string& name) { return fs::path(KAVRO_BUILD_DIR) / name; }

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh directory under the system's temporary directory, removed with everything in it
// at the end. `data` is the program's working directory; the files of standard input and
// output lie beside it so that they never show in a listing of the data directory.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kavro-whole-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directory(data());
  }
  ~TemporaryDirectory() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const fs::path& root() const { return root_; }
  fs::path data() const { return root_ / "data"; }

  // Copies the six fonts of the build into the data directory.
  void copy_fonts() const {
    for (const char* name : kFontFiles) {
      fs::copy_file(fs::path(KAVRO_BUILD_DIR) / "fonts" / name, data() / name,
                    fs::copy_options::overwrite_existing);
    }
  }

 private:
  fs::path root_;
};

struct Result {
  int exit_code = -1;  // -1 when the program did not exit normally
  int signal = 0;      // the signal that ended it, if any
  std::string out;
  std::string err;
};

// One environment change: a value, or std::nullopt to remove the variable.
using Setting = std::pair<std::string, std::optional<std::string>>;

// Runs the program in the directory with argv (argv[0] included), the environment changes and
// the bytes as standard input, and waits for it. A program still running after a minute is
// ended by an alarm, so that a broken run fails instead of hanging the test program.
inline Result run(const fs::path& program, const std::vector<std::string>& argv,
                  const fs::path& directory, const std::vector<Setting>& settings = {},
                  const std::string& input = "") {
  static int run_number = 0;
  fs::path base = directory.parent_path() / ("run-" + std::to_string(++run_number));
  write_file(base.string() + ".in", input);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const Setting& setting : settings) {
      if (setting.second) {
        setenv(setting.first.c_str(), setting.second->c_str(), 1);
      } else {
        unsetenv(setting.first.c_str());
      }
    }
    int in = open((base.string() + ".in").c_str(), O_RDONLY);
    int out = open((base.string() + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((base.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    alarm(60);
    execv(program.c_str(), arguments.data());
    _exit(127);
  }
  Result result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  result.out = read_file(base.string() + ".out");
  result.err = read_file(base.string() + ".err");
  return result;
}

// Writes a small program that records its arguments (position 1 on), one a line, into
// `record` and exits 0. Returns its path.
inline fs::path write_argument_recorder(const fs::path& program, const fs::path& record) {
  // Written aside and renamed into place: a test that waits for the record to appear never
  // reads it half written.
  const std::string aside = record.string() + ".part";
  write_file(program, "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" +
                          aside + "' && mv '" + aside + "' '" + record.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  return program;
}

// The arguments the recorder was started with; empty when it never ran.
inline std::vector<std::string> recorded_arguments(const fs::path& record) {
  std::vector<std::string> arguments;
  std::istringstream lines(read_file(record));
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  return arguments;
}

// Headless runs with no input script and no picture, unless a test sets them.
inline std::vector<Setting> headless(std::vector<Setting> more = {}) {
  std::vector<Setting> settings = {{"KAVRO_VIDEO", "headless"},
                                   {"KAVRO_SCRIPT", std::nullopt},
                                   {"KAVRO_SCRIPT_AT", std::nullopt},
                                   {"KAVRO_SHOT_AT_EXIT", std::nullopt},
                                   {"KAVRO_SHELL", std::nullopt},
                                   {"KAVRO_MODULE", std::nullopt}};
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

}  // namespace whole_run
