// Running the built data tool kavro-db in a scratch directory.
#pragma once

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
