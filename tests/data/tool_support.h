// Running the built data tool kavro-db in a scratch directory.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data_support.h"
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

// Runs kavro-db on an input it must refuse: the status is 1, each of the problems is a line of
// the error stream, "nothing was written" is said, and the database (its data file and index)
// and the directory are as they were.
inline void expect_refused(const std::vector<std::string>& arguments,
                           const std::filesystem::path& directory, const std::string& database,
                           const std::vector<std::string>& problems) {
  const std::string index_name =
      std::filesystem::path(database).replace_extension(".KDX").string();
  const std::string data = file_bytes(directory / database);
  const std::string index = file_bytes(directory / index_name);
  const std::vector<std::string> before = listing(directory);

  whole_run::Result result = kavro_db(arguments, directory);
  EXPECT_EQ(result.exit_code, 1);
  for (const std::string& problem : problems) {
    EXPECT_NE(result.err.find(problem + "\n"), std::string::npos)
        << "missing: " << problem << "\nin:\n"
        << result.err;
  }
  EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << result.err;
  EXPECT_EQ(file_bytes(directory / database), data);
  EXPECT_EQ(file_bytes(directory / index_name), index);
  EXPECT_EQ(listing(directory), before);
}

// A phone-list import that must be refused: the file's text and the lines expected on the
// error stream.
struct RefusedImport {
  const char* name;
  std::string input;
  std::vector<std::string> problems;
};
inline void PrintTo(const RefusedImport& c, std::ostream* out) { *out << c.name; }

// Writes the case's input as `file` beside a phone list of one person and runs the import
// command: it is refused line by line and changes nothing.
inline void expect_import_refused(const std::vector<std::string>& arguments,
                                  const std::string& file, const RefusedImport& c,
                                  const std::filesystem::path& directory) {
  make_database(directory / "PHONE.KDB", *find_database_schema("PHONE.KDB"),
                {phone_record("Existing Person")});
  whole_run::write_file(directory / file, c.input);
  expect_refused(arguments, directory, "PHONE.KDB", c.problems);
}

}  // namespace data_test
