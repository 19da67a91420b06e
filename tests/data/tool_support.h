// Running the built data tool kavro-db in a scratch directory.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/whole_run.h"

namespace data_test {

// Runs kavro-db with the arguments in the directory.
inline whole_run::Result kavro_db(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& directory) {
  std::vector<std::string> argv = {"kavro-db"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return whole_run::run(whole_run::built_program("kavro-db"), argv, directory);
}

// A scratch directory with a data directory inside, removed at the end. It lies in memory
// (/dev/shm) where there is one: the engine makes every update durable, and the tests that
// rebuild a database after each of a hundred faults need not wait for a disk.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kavro-data-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directory(data());
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::filesystem::path data() const { return root_ / "data"; }

 private:
  std::filesystem::path root_;
};

// The names in a directory, sorted.
inline std::vector<std::string> listing(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace data_test
