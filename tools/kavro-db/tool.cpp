// Helpers shared by the data tool's commands.
#include "tool.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "engine/change_log.h"
#include "engine/check.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/schemas/repair.h"

namespace fs = std::filesystem;

// Takes a command from its arguments to its result: it parses the options, holds the database
// against other programs, refuses damaged files, and then reads records in key order or builds a
// new database beside the old one. New files are written under temporary names and renamed when
// complete, so a begun database must end in a commit or a discard. A load wraps this as
// begin_loading, load_record for the records and end_loading. The engine leaves its reason in the
// shared engine_error, which must be read before another engine call can change it.
bool parse_arguments(const std::string& command, int argc, char** argv,
                     const std::vector<std::string>& options, const char* help,
                     Arguments& arguments) {
  // An option is accepted only when the command lists it: export-phones passes --salvage but not
  // --replace, so --replace is unknown there.
  auto known = [&options](const std::string& option) {
    for (const std::string& o : options) {
      if (o == option) return true;
    }
    return false;
  };
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      arguments.help = true;
    } else if (word.size() > 1 && word[0] == '-' && word != "-") {
      if (!known(word)) {
        fail(command, "unknown option " + word + " (see kavro-db " + command + " --help)");
        return false;
      }
      // These three are plain switches and take no following word.
      if (word == "--replace" || word == "--salvage" || word == "--raw") {
        (word == "--replace" ? arguments.replace
         : word == "--raw"   ? arguments.raw
                             : arguments.salvage) = true;
        continue;
      }
      // What is left takes the next word as its value: --dir data sets dir to data, and any other
      // such option fills format. At the end of the line there is no word to take.
      if (i + 1 >= argc) {
        fail(command, word + " needs a value");
        return false;
      }
      (word == "--dir" ? arguments.dir : arguments.format) = argv[++i];
    } else {
      arguments.words.push_back(word);
    }
  }
  // Help does not end the parsing, so an unknown option beside it still fails. The caller gets
  // true and must test arguments.help before doing any work.
  if (arguments.help) std::cout << help;
  return true;
}

// Returns the failure status, so that a command can report and leave in one statement.
int fail(const std::string& command, const std::string& message) {
  std::cerr << "kavro-db " << command << ": " << message << "\n";
  return 1;
}

// Only the file name decides, not its directory: data/PHONE.KDB has the schema of PHONE.KDB. On
// null the message has already been printed.
const DatabaseSchema* schema_of(const std::string& command, const std::string& path) {
  const DatabaseSchema* schema = find_database_schema(fs::path(path).filename().string().c_str());
  if (schema == nullptr) fail(command, path + " is none of the module's databases (see --help)");
  return schema;
}

HoldsUntilDone::~HoldsUntilDone() { file_release_holds(); }

namespace {

// The ticks of all attempts are turned into seconds at 18.2 ticks each, and 0.5 rounds to the
// nearest whole: 90 ticks are 4.95 seconds and are shown as 5.
std::string in_use_problem(const std::string& path) {
  return path + " is in use by another program (waited " +
         std::to_string(static_cast<int>(lock_attempts * lock_pause_ticks / 18.2 + 0.5)) +
         " seconds); try again when it is free";
}

// Holds the database; the problem says why not.
bool hold(const std::string& data_path, const DatabaseSchema& schema, bool exclusive,
          std::string& problem) {
  // The engine names the file that was busy, which goes into the message in place of data_path.
  // Error 11 means in use; other errors are put into words by the system's own text.
  std::string in_use;
  if (hold_database(data_path.c_str(), schema, exclusive ? 2 : 1, &in_use) == 0) return true;
  problem = engine_error == 11 ? in_use_problem(in_use)
                               : "cannot lock " + data_path + ": " + std::strerror(engine_error);
  return false;
}

}  // namespace

// The caller's not_done closes the message, so the user learns at once that nothing was written or
// listed.
bool hold_for_command(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool exclusive, const char* not_done) {
  std::string problem;
  if (hold(data_path, schema, exclusive, problem)) return true;
  fail(command, problem + "; " + not_done);
  return false;
}

std::string engine_problem() {
  std::string text = engine_error_text(engine_error);
  // For these three errors the hint at the repair command is added; others are given in the
  // engine's words alone.
  if (engine_error == -62 || engine_error == -22 || engine_error == -42) {
    text += " (kavro-db repair can mend it)";
  }
  return text;
}

// The empty report returned for a sound database has no faults and counts as undamaged in the
// tests below.
CheckReport check_of(const std::string& data_path, const DatabaseSchema& schema) {
  // A sound database, the common case, is found so in memory that does not grow with it; only
  // one that may be damaged is checked again in full, for the faults to name.
  if (database_sound(data_path.c_str(), schema.field_count, schema.fields)) return CheckReport{};
  return check_database(data_path.c_str(), schema.field_count, schema.fields);
}

namespace {

// The flag of an interrupted update counts as damage even when no single fault was found.
bool damaged(const CheckReport& report) { return !report.faults.empty() || report.update_flag_set; }

void print_faults(const std::string& data_path, const CheckReport& report) {
  for (const std::string& fault : report.faults) std::cerr << "  " << fault << "\n";
  if (report.faults.empty()) std::cerr << "  " << data_path << ": an update was interrupted\n";
}

}  // namespace

// True means that the command must stop and that the reasons have been printed. The callers hold
// the database first, so that it does not change between this check and the work that follows.
bool refuse_damaged(const std::string& command, const std::string& data_path,
                    const DatabaseSchema& schema, bool writes) {
  // A missing file is not damage: an import goes on to create it, and a listing fails later when
  // it cannot open it.
  if (!fs::exists(data_path)) return false;
  CheckReport report = check_of(data_path, schema);
  if (!damaged(report)) return false;
  fail(command, data_path + " is damaged:");
  print_faults(data_path, report);
  fail(command, std::string(writes ? "nothing was written" : "nothing was listed") +
                    "; kavro-db repair can mend it (kavro-db repair " + data_path +
                    ", which keeps a backup of the old files)" +
                    (writes ? "" : "; --salvage lists what can still be read"));
  return true;
}

// The return value says whether there are records to list, and complete whether they are the whole
// database. A salvaged listing gives true with complete false, which the exports turn into status
// 1.
bool read_for_listing(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool salvage, RecordSink& records,
                      bool& complete) {
  complete = false;
  if (!hold_for_command(command, data_path, schema, false, "nothing was listed")) return false;
  if (!salvage) {
    if (refuse_damaged(command, data_path, schema, false)) return false;
    std::string problem;
    if (!read_database(data_path, schema, records, problem)) {
      fail(command, problem);
      return false;
    }
    complete = true;
    return true;
  }
  if (!fs::exists(data_path)) {
    fail(command, data_path + " does not exist");
    return false;
  }
  CheckReport report = check_of(data_path, schema);
  std::string problem;
  // With --salvage a sound database is still read the normal way and counts as complete. Salvaging
  // starts only when there is damage or when this read fails.
  if (!damaged(report) && read_database(data_path, schema, records, problem)) {
    complete = true;
    return true;
  }
  // A read that failed halfway has already handed over records, which would be listed twice if
  // they stayed.
  records.clear();
  std::vector<std::string> lines;
  std::vector<std::string> salvaged = salvage_records(data_path, schema, lines);
  for (const std::string& record : salvaged) records.add(record);
  fail(command, "warning: " + data_path + " is damaged:");
  print_faults(data_path, report);
  for (const std::string& line : lines) std::cerr << "  " << line << "\n";
  fail(command, "warning: the listing holds the " + std::to_string(salvaged.size()) +
                    " records that could still be read and may not be the whole database; "
                    "kavro-db repair can mend it");
  return true;
}

namespace {

// Lets a plain vector take the records of a read. It refers to the caller's vector, which must
// outlive it.
struct RecordList : RecordSink {
  std::vector<std::string>& records;
  explicit RecordList(std::vector<std::string>& list) : records(list) {}
  void add(const std::string& record) override { records.push_back(record); }
  void clear() override { records.clear(); }
};

}  // namespace

bool read_for_listing(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool salvage,
                      std::vector<std::string>& records, bool& complete) {
  RecordList list(records);
  return read_for_listing(command, data_path, schema, salvage, list, complete);
}

// The caller owns the database returned and must close it; on null nothing stays open. The readers
// here pass "r" with lock type 3, the loads "r+" with 4.
Database* open_locked(const std::string& data_path, const DatabaseSchema& schema, const char* mode,
                      int lock_type, std::string& problem) {
  Database* database = Database::open(data_path.c_str(), mode, schema.field_count, schema.fields);
  if (database == nullptr) {
    problem = "cannot open " + data_path + ": " + engine_problem();
    return nullptr;
  }
  if (lock_with_retry(database, lock_type) != 0) {
    // The message is made before the close, which could change engine_error.
    problem = engine_error == 11 ? in_use_problem(data_path)
                                 : "cannot lock " + data_path + ": " + engine_problem();
    Database::close(database);
    return nullptr;
  }
  return database;
}

// The walk follows the first key, so records arrive in its order. They are handed over as they are
// read, so a failure can come after some have already been added.
bool read_all_records(Database* database, const std::string& data_path, RecordSink& records,
                      std::string& problem) {
  // The size comes from the open file and not from the schema, because a file may hold larger
  // records and get_record fills the whole buffer.
  std::uint16_t record_size = RecordFile::record_size(database->records);
  std::string record(record_size, '\0');
  records.expect(RecordFile::record_count(database->records));
  int status = Database::key_first(database, 0);
  // Error -65 from key_first means that there is no record at all, which is a successful read of
  // nothing.
  bool empty = status != 0 && engine_error == -65;
  // With two records the loop adds both, the second key_next still returns 0, and the next
  // get_record fails with -65, which ends the walk as a success. Any other error leaves walked
  // false.
  while (status == 0 && !empty && Database::get_record(database, record.data()) == 0) {
    records.add(record);
    status = Database::key_next(database, 0);
  }
  // A walk ends when key_next leaves no current record, which get_record reports as -65.
  bool walked = empty || (status == 0 && engine_error == -65);
  if (!walked) problem = "cannot read " + data_path + ": " + engine_problem();
  return walked;
}

bool read_database(const std::string& data_path, const DatabaseSchema& schema,
                   RecordSink& records, std::string& problem) {
  Database* database = open_locked(data_path, schema, "r", 3, problem);
  if (database == nullptr) return false;
  bool read = read_all_records(database, data_path, records, problem);
  // The close stands first in the condition so that it is done in any case; its failure is
  // reported only when the read went well, to keep the first reason.
  if (Database::close(database) != 0 && read) {
    problem = "cannot close " + data_path + ": " + engine_problem();
    read = false;
  }
  return read;
}

namespace {

// Removes what a killed run of the tool left beside a file: NAME.tmpPID, whose process id names
// a process that no longer runs (the files of one still at work are its own).
void remove_left_temporaries(const std::string& path) {
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".tmp";
  std::error_code error;
  const fs::path directory = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // With the error code given, a directory that cannot be opened yields no entries instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // At most nine digits are taken, so the number fits a process id: 999999999 is below the
    // 32-bit limit. For PHONE.KDB.tmp4711 the digits are 4711.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) {
          return c >= '0' && c <= '9';
        }))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves that it
    // is gone; a refusal for lack of rights means that it still runs, and its file stays.
    if (pid == getpid() || pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

}  // namespace

// Prepares the temporary names and starts the build. The list of renames made here is what commit
// and discard work from later, so it is complete before the first file is created.
bool begin_new_database(const std::string& data_path, const DatabaseSchema& schema,
                        std::uint16_t record_size, NewDatabase& database, std::string& problem) {
  const std::string suffix = ".tmp" + std::to_string(getpid());
  const std::string temporary = data_path + suffix;
  database = NewDatabase{};
  database.data_path = data_path;
  database.schema = &schema;
  database.record_size = record_size;
  // The fields are copied because their index names are changed for the build, while the schema
  // must keep the final ones.
  database.fields.assign(schema.fields, schema.fields + schema.field_count);
  for (int f = 0; f < schema.field_count; ++f) {
    if ((database.fields[f].flags & field_key) == 0) continue;
    FieldDef& field = database.fields[f];
    std::string name = fs::path(field.index_name).filename().string() + suffix;
    // Clearing the whole name first leaves no rest of the old one and keeps the last byte a NUL,
    // which strncpy alone does not promise.
    std::memset(field.index_name, 0, sizeof field.index_name);
    std::strncpy(field.index_name, name.c_str(), sizeof field.index_name - 1);
    database.renames.emplace_back(field_index_path(temporary.c_str(), field),
                                  field_index_path(data_path.c_str(), schema.fields[f]));
  }
  // The data file goes in last: other functions find its temporary name with renames.back(), and
  // the commit renames it after its indexes.
  database.renames.emplace_back(temporary, data_path);
  for (const auto& rename : database.renames) remove_left_temporaries(rename.second);
  // No build is open yet, so this only deletes files under this process's own temporary names,
  // which an earlier process with the same id may have left and which the call above spares.
  discard_new_database(database);
  database.build = BulkBuild::begin(temporary.c_str(), record_size, schema.field_count,
                                    database.fields.data());
  if (database.build == nullptr) {
    problem = "cannot create " + data_path + ": " + engine_problem();
    return false;
  }
  return true;
}

// Returns 0 when the record was added, 1 when its key is already there, with the number of the
// record that has it in holder, and -1 on an error. Only -1 sets problem, and callers tell the
// cases apart by that.
int add_to_new_database(NewDatabase& database, const std::string& record, std::uint32_t& holder,
                        std::string& problem) {
  std::string padded = record;
  // A shorter record is filled up with zeros, since the build reads record_size bytes.
  padded.resize(database.record_size, '\0');
  if (BulkBuild::add(database.build, padded.data(), &holder) == 0) {
    ++database.count;
    return 0;
  }
  if (engine_error == -67) return 1;
  problem = "cannot write " + database.renames.back().first + ": " + engine_problem();
  return -1;
}

bool copy_records(Database* from, const std::string& from_path, NewDatabase& to,
                  std::string& problem) {
  std::string record(RecordFile::record_size(from->records), '\0');
  int status = Database::key_first(from, 0);
  bool empty = status != 0 && engine_error == -65;
  while (status == 0 && !empty && Database::get_record(from, record.data()) == 0) {
    std::uint32_t holder = 0;
    if (add_to_new_database(to, record, holder, problem) != 0) {
      // An empty problem here means that the key was a duplicate, so the caller must pass problem
      // in empty.
      if (problem.empty()) problem = "cannot copy " + from_path + ": a key is there twice";
      return false;
    }
    status = Database::key_next(from, 0);
  }
  // A walk ends when key_next leaves no current record, which get_record reports as -65.
  bool walked = empty || (status == 0 && engine_error == -65);
  if (!walked) problem = "cannot read " + from_path + ": " + engine_problem();
  return walked;
}

namespace {

// Makes the new names of the files in a directory durable.
void sync_directory(const std::string& data_path) {
  fs::path directory = fs::path(data_path).parent_path();
  int handle = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  // A failure is passed over: the files already have their new names, and only the promise that
  // these survive a power cut is missing.
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

}  // namespace

bool commit_new_database(NewDatabase& database, std::string& problem) {
  const std::string& temporary = database.renames.back().first;
  BulkBuild* build = database.build;
  // The build is taken out of the database before finish, so that the discard after a failure does
  // not abandon a build that has already been ended.
  database.build = nullptr;
  if (BulkBuild::finish(build) != 0) {
    problem = "cannot write " + temporary + ": " + engine_problem();
    discard_new_database(database);
    return false;
  }
  for (const auto& rename : database.renames) {
    std::error_code error;
    fs::rename(rename.first, rename.second, error);
    if (error) {
      problem = "cannot rename " + rename.first + " to " + rename.second + ": " + error.message();
      discard_new_database(database);
      return false;
    }
  }
  // The new names are brought to disk before the log is removed, so that the old files do not lose
  // their log while they may still be the ones on disk.
  sync_directory(database.data_path);
  // The log of the files just replaced is of no use to the new ones, which hold every record
  // whole. Left, it could be taken for theirs by files that later get the old files' numbers
  // from the file system, and replayed into them after a power cut.
  std::error_code ignored;
  fs::remove(change_log_path(database.data_path.c_str()), ignored);
  return true;
}

// May be called at any stage and more than once: the build is set to null after it is abandoned,
// and missing files are ignored. Only temporary names are removed, never the final ones.
void discard_new_database(NewDatabase& database) {
  if (database.build != nullptr) BulkBuild::abandon(database.build);
  database.build = nullptr;
  std::error_code ignored;
  for (const auto& rename : database.renames) fs::remove(rename.first, ignored);
}

bool write_database(const std::string& data_path, const DatabaseSchema& schema,
                    const std::vector<std::string>& records, std::string& problem) {
  if (!hold(data_path, schema, true, problem)) return false;
  std::uint16_t record_size = schema.record_size;
  // The first record sets the size for the whole file, and the others are brought to it when they
  // are added. Without records the schema's size is used.
  if (!records.empty()) record_size = static_cast<std::uint16_t>(records.front().size());
  NewDatabase database;
  if (!begin_new_database(data_path, schema, record_size, database, problem)) return false;
  for (const std::string& record : records) {
    std::uint32_t holder = 0;
    int added = add_to_new_database(database, record, holder, problem);
    if (added != 0) {
      if (added == 1) problem = "cannot write " + data_path + ": a key is there twice";
      discard_new_database(database);
      return false;
    }
  }
  return commit_new_database(database, problem);
}

// The order matters: the database is held, then checked, then opened, and only then is the new one
// begun. On true the caller must finish with end_loading, which closes the old files; on false
// everything has been cleaned up and reported.
bool begin_loading(const std::string& command, const std::string& path,
                   const DatabaseSchema& schema, bool replace, Loading& loading) {
  loading.command = command;
  loading.path = path;
  if (!hold_for_command(command, path, schema, true, "nothing was written")) return false;
  if (refuse_damaged(command, path, schema, true)) return false;
  std::uint16_t record_size = schema.record_size;
  std::string problem;
  if (fs::exists(path)) {
    // The old database stays open and locked until end_loading, also with --replace, where none of
    // its records are copied.
    loading.old = open_locked(path, schema, "r+", 4, problem);
    if (loading.old == nullptr) {
      fail(command, problem + "; nothing was written");
      return false;
    }
    // A file of larger records keeps its size; the new records are filled up with zeros.
    record_size = std::max(record_size, RecordFile::record_size(loading.old->records));
  }
  bool begun = begin_new_database(path, schema, record_size, loading.database, problem) &&
               (loading.old == nullptr || replace ||
                copy_records(loading.old, path, loading.database, problem));
  // Counted before any new record comes in, so that later records can be told from the copied ones
  // by their number.
  loading.kept = loading.database.count;
  if (begun) return true;
  discard_new_database(loading.database);
  if (loading.old != nullptr) Database::close(loading.old);
  loading.old = nullptr;
  fail(command, problem + "; nothing was written");
  return false;
}

int load_record(Loading& loading, const std::string& record, int line, int& holder_line) {
  std::uint32_t holder = 0;
  int added = add_to_new_database(loading.database, record, holder, loading.failure);
  if (added == 0) loading.lines.push_back(line);
  if (added == 1) holder_line = holder <= loading.kept ? 0 : loading.lines[holder - loading.kept - 1];
  return added;
}

bool end_loading(Loading& loading) {
  std::string problem = loading.failure;
  // A single problem or failure is enough to skip the commit, so the old files stay as they were.
  bool written = problem.empty() && loading.problems == 0 &&
                 commit_new_database(loading.database, problem);
  if (!written) discard_new_database(loading.database);
  // Closed only after the commit, so the old files stay locked while the new ones take their
  // names.
  if (loading.old != nullptr) Database::close(loading.old);
  loading.old = nullptr;
  if (written) return true;
  // A failure outranks the count of problems, since it ended the load early. Otherwise the message
  // reads, for example, "3 problems; nothing was written".
  if (loading.failure.empty() && loading.problems > 0) {
    problem = counted(loading.problems, "problem", "problems");
  }
  fail(loading.command, problem + "; nothing was written");
  return false;
}

bool read_file(const std::string& path, std::string& bytes, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  bool read = file != nullptr;
  bytes.clear();
  char buffer[65536];
  while (read) {
    std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, got);
    // A short read is either the end or an error, and ferror tells which. A file of exactly 65536
    // bytes takes a second read that gets nothing.
    if (got < sizeof buffer) {
      read = std::ferror(file) == 0;
      break;
    }
  }
  // errno still holds the reason of the failed open or read.
  if (!read) problem = "cannot read " + path + ": " + std::strerror(errno);
  if (file != nullptr) std::fclose(file);
  return read;
}

// The text goes to a temporary file in the same directory and takes the real name only when
// complete, so a failure leaves an existing file untouched.
bool write_file(const std::string& path, const std::string& bytes, std::string& problem) {
  remove_left_temporaries(path);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                 std::fflush(file) == 0;
  // The reason is saved now because fclose may change errno. Closing can itself fail on the last
  // bytes, and that counts only when all went well before, so the first reason is kept.
  int reason = errno;
  if (file != nullptr && std::fclose(file) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (!written) {
    problem = "cannot write " + path + ": " + std::strerror(reason);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    problem = "cannot rename " + temporary + " to " + path + ": " + error.message();
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

// Only a count of 1 takes the singular: "1 person", but "0 people" and "3 people".
std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}
