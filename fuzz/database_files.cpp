// Damaged database files: the bytes become one of the module's databases (its data file and
// its index) in a scratch directory, and everything that reads or mends it runs over it: the
// engine's checker and its quick verdict, an open and a walk in key order, and the data tool's
// check, dump (both formats, and --salvage), load of the listings, export-phones,
// import-phones and repair. Besides not crashing, the promises kept to the user are held: the
// quick verdict is the checker's; a walk ends; check's status says what its report says; no
// listing of a damaged database claims success; a listing loads back into a database that
// lists the same; nothing is written into a damaged one; and a repair that succeeds leaves
// files that check clean.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/check.h"
#include "engine/database.h"
#include "engine/schemas/databases.h"
#include "fuzz_targets.h"
#include "tool.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void broken(const std::string& promise) {
  std::fprintf(stderr, "fuzz_database_files: broken: %s\n", promise.c_str());
  std::abort();
}

// The scratch directory of this process, emptied before each input and removed at the end. It
// lies in memory where it can, as the engine syncs every write it makes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kavro-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) broken("a scratch directory can be made");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& scratch() {
  static const ScratchDirectory directory;
  return directory.path();
}

void write_bytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command of the data tool in this process, its output thrown away or kept in
// `printed`; its exit status.
int tool(int (*command)(int, char**), std::vector<std::string> words,
         std::string* printed = nullptr) {
  words.insert(words.begin(), "kavro-db");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
  const int status = command(static_cast<int>(words.size()), argv.data());
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  if (printed != nullptr) *printed = out.str();
  return status;
}

bool damaged(const CheckReport& report) { return !report.faults.empty() || report.update_flag_set; }

// Walks the database in key order through the engine, reading each record. Every step gives
// another key of the index, and a key takes at least five bytes of it, so a walk that takes
// more steps than that is going round in a circle.
void walk(const fs::path& data_path, const DatabaseSchema& schema, std::size_t index_size) {
  Database* database =
      Database::open(data_path.c_str(), "r", schema.field_count, schema.fields);
  if (database == nullptr) return;
  if (lock_with_retry(database, 3) == 0 && Database::key_first(database, 0) == 0) {
    // A record is as long as the data file says, which may be longer than the schema's.
    std::string record(RecordFile::record_size(database->records), '\0');
    for (std::size_t steps = 0; Database::get_record(database, record.data()) == 0; ++steps) {
      if (steps > index_size / 5) broken("a walk in key order ends");
      if (Database::key_next(database, 0) != 0) break;
    }
  }
  Database::close(database);
}

}  // namespace

int fuzz_database_files(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const DatabaseSchema& schema = program_databases[data[0] % program_database_count];
  std::size_t data_size = data[1] | data[2] << 8 | data[3] << 16 | std::size_t{data[4]} << 24;
  data_size = std::min(data_size, size - 5);
  const std::size_t index_size = size - 5 - data_size;

  for (const fs::directory_entry& entry : fs::directory_iterator(scratch())) {
    fs::remove_all(entry.path());
  }
  const fs::path data_path = scratch() / schema.data_file;
  const fs::path index_path = field_index_path(data_path.c_str(), schema.fields[0]);
  write_bytes(data_path, data + 5, data_size);
  write_bytes(index_path, data + 5 + data_size, index_size);
  const std::string files = read_bytes(data_path) + read_bytes(index_path);

  const CheckReport report =
      check_database(data_path.c_str(), schema.field_count, schema.fields);
  if (database_sound(data_path.c_str(), schema.field_count, schema.fields) == damaged(report)) {
    broken("the quick verdict is the full check's");
  }
  check_record_file(data_path.c_str());
  KeyDescriptor descriptors[2];
  field_key_descriptors(schema.fields[0], descriptors);
  check_index(index_path.c_str(), 2, descriptors);
  walk(data_path, schema, index_size);

  const std::string path = data_path.string();
  if ((tool(run_check, {"check", path}) == 0) == damaged(report)) {
    broken("check's status says what its report says");
  }
  for (const char* format : {"csv", "json"}) {
    if (tool(run_dump, {"dump", path, "--format", format}) == 0 && damaged(report)) {
      broken("dump of a damaged database never claims success");
    }
  }
  if (tool(run_dump, {"dump", path, "--salvage"}) == 0 && damaged(report)) {
    broken("a salvaged listing never claims success");
  }

  // A listing loads back into a database that lists the same. JSON shows every key whole; CSV
  // shows a plan key as its customer and number, which two odd keys may share, so there only
  // a load that succeeds is held to it.
  const fs::path listing_path = scratch() / "listing.txt";
  for (const char* format : {"csv", "json"}) {
    std::string listing;
    if (tool(run_dump, {"dump", path, "--format", format}, &listing) != 0) continue;
    std::ofstream(listing_path, std::ios::binary) << listing;
    const fs::path copy = scratch() / "copy" / schema.data_file;
    fs::remove_all(copy.parent_path());
    fs::create_directory(copy.parent_path());
    const int loaded =
        tool(run_load, {"load", copy.string(), "--format", format, listing_path.string()});
    if (loaded != 0 && format == std::string("json")) broken("a JSON listing loads back");
    std::string again;
    if (loaded == 0 && (tool(run_dump, {"dump", copy.string(), "--format", format}, &again) != 0 ||
                        again != listing)) {
      broken("a loaded listing lists the same again");
    }
  }
  if (damaged(report)) {
    std::ofstream(listing_path, std::ios::binary) << "";
    if (tool(run_load, {"load", path, "--replace", "--format", "json", listing_path.string()}) == 0 ||
        read_bytes(data_path) + read_bytes(index_path) != files) {
      broken("nothing is loaded into a damaged database");
    }
  }

  if (schema.data_file == std::string("PHONE.KDB")) {
    const std::string dir = scratch().string();
    const std::string csv = (scratch() / "people.csv").string();
    if (tool(run_export_phones, {"export-phones", csv, "--dir", dir}) == 0 && damaged(report)) {
      broken("export of a damaged phone list never claims success");
    }
    std::ofstream(csv) << "name,title,company,phone,fax\nNew Person,Buyer,ACME,555-0100,\n";
    const int imported = tool(run_import_phones, {"import-phones", csv, "--dir", dir});
    if (damaged(report) &&
        (imported == 0 || read_bytes(data_path) + read_bytes(index_path) != files)) {
      broken("nothing is written into a damaged phone list");
    }
  }

  if (tool(run_repair, {"repair", path}) == 0) {
    const CheckReport after =
        check_database(data_path.c_str(), schema.field_count, schema.fields);
    if (damaged(after)) broken("a repair that succeeds leaves files that check clean");
    if (tool(run_dump, {"dump", path}) != 0) broken("a repaired database can be listed");
  }
  return 0;
}
