// What the commands of the data tool share: their arguments, their messages, reading a whole
// database, and writing files so that a failure never leaves a half-written one behind.
#pragma once

#include <string>
#include <vector>

#include "engine/bulk_build.h"
#include "engine/check.h"
#include "engine/schemas/databases.h"

// A command's arguments after the command word: positional words and the options it knows.
struct Arguments {
  std::vector<std::string> words;
  std::string dir;     // --dir DIR
  std::string format;  // --format csv|json
  bool replace = false;
  bool salvage = false;  // --salvage: list what a damaged database still holds
  bool raw = false;      // --raw: the database files' own bytes in place of UTF-8
  bool help = false;
};

// Splits the arguments after the command word; an unknown option or one without its value is
// reported (false). With --help the command's help text is printed and arguments.help set.
bool parse_arguments(const std::string& command, int argc, char** argv,
                     const std::vector<std::string>& options, const char* help,
                     Arguments& arguments);

// Prints "kavro-db COMMAND: MESSAGE" on the error stream and gives the failure status 1.
int fail(const std::string& command, const std::string& message);

// The schema of the database file at path, found by its file name; null with a message when
// it is none of the module's databases.
const DatabaseSchema* schema_of(const std::string& command, const std::string& path);

// Lets go of every database the command held when it ends (the commands also run one after
// another in one process).
struct HoldsUntilDone {
  HoldsUntilDone() = default;
  HoldsUntilDone(const HoldsUntilDone&) = delete;
  HoldsUntilDone& operator=(const HoldsUntilDone&) = delete;
  ~HoldsUntilDone();
};

// Takes the module's locks of the database for the rest of the command: shared for a command
// that only reads it, exclusive for one that changes or replaces it, waiting its turn as the
// module does (about five seconds at most). A database that another program keeps in use is
// reported with what was not done; false then. A database that does not exist is not held.
bool hold_for_command(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool exclusive, const char* not_done);

// The text of the engine's current error, with the hint to repair a damaged database.
std::string engine_problem();

// What the engine's checker finds in a database (check_database), in memory that does not grow
// with the database when it is sound.
CheckReport check_of(const std::string& data_path, const DatabaseSchema& schema);

// Checks a database before a command reads it whole or writes it. A damaged one is refused
// with its faults printed and what to do (kavro-db repair); true when it was refused. A
// database that does not exist yet is not damaged.
bool refuse_damaged(const std::string& command, const std::string& data_path,
                    const DatabaseSchema& schema, bool writes);

// Where the records of a listing go, one at a time in key order.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Told before the records of a whole database come, how many there are.
  virtual void expect(std::uint32_t /*count*/) {}
  virtual void add(const std::string& record) = 0;
  // Drops the records added so far (a walk that failed part way).
  virtual void clear() = 0;
};

// Reads a database for a listing (dump, export-phones), holding it shared: a sound one whole
// in key order; a damaged one is refused, or with --salvage gives the records that can still
// be read, with a warning. `complete` tells whether the records are the whole database.
bool read_for_listing(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool salvage, RecordSink& records,
                      bool& complete);
bool read_for_listing(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool salvage,
                      std::vector<std::string>& records, bool& complete);

// Opens a database and locks it with retry (3 to read, 4 to write); null with a message.
Database* open_locked(const std::string& data_path, const DatabaseSchema& schema, const char* mode,
                      int lock_type, std::string& problem);

// Every record of an open and locked database in key order of field 0.
bool read_all_records(Database* database, const std::string& data_path, RecordSink& records,
                      std::string& problem);

// Opens a database for reading, reads every record in key order and closes it again.
bool read_database(const std::string& data_path, const DatabaseSchema& schema,
                   RecordSink& records, std::string& problem);

// A database built in one pass under temporary names beside data_path, its files exactly the
// engine's inserts of the same records would make. Commit makes them durable and only then
// lets them take the names of the data file and its indexes (the indexes first); nothing of an
// old database is touched before that, and a discarded one leaves nothing behind.
struct NewDatabase {
  std::string data_path;
  const DatabaseSchema* schema = nullptr;
  std::vector<FieldDef> fields;  // the schema's, with the temporary index names
  std::vector<std::pair<std::string, std::string>> renames;  // from, to
  BulkBuild* build = nullptr;
  std::uint16_t record_size = 0;
  std::uint32_t count = 0;  // records added
};

// Starts a new database of records of record_size bytes (the schema's, or an old file's).
bool begin_new_database(const std::string& data_path, const DatabaseSchema& schema,
                        std::uint16_t record_size, NewDatabase& database, std::string& problem);

// Adds a record (shorter ones are filled up with zeros): 0 added, 1 its key is taken by the
// record added as number `holder` (from 1), -1 failed with the problem.
int add_to_new_database(NewDatabase& database, const std::string& record, std::uint32_t& holder,
                        std::string& problem);

// Adds every record of an open and locked database in key order of field 0.
bool copy_records(Database* from, const std::string& from_path, NewDatabase& to,
                  std::string& problem);

bool commit_new_database(NewDatabase& database, std::string& problem);
void discard_new_database(NewDatabase& database);

// Filling a database from an input in one pass (import-phones, load). The database is held
// exclusive for the rest of the command; an existing one is checked first and stays
// write-locked until the new files have taken its place; unless it is
// replaced, its records come first. Every good record goes straight into the new files; any
// problem, reported by the caller with its line, means nothing is written in the end.
struct Loading {
  std::string command;
  std::string path;
  Database* old = nullptr;
  NewDatabase database;
  std::uint32_t kept = 0;   // records of the old database
  std::vector<int> lines;   // the input line of each record added after them
  std::size_t problems = 0;
  std::string failure;      // what ended the load early, when something did
};

// Starts a load into the database at path; false (with the reason printed) when it cannot.
bool begin_loading(const std::string& command, const std::string& path,
                   const DatabaseSchema& schema, bool replace, Loading& loading);

// Adds the record of an input line: 0 added; 1 its key is taken, by the old database
// (holder_line 0) or by the record of holder_line; -1 the load failed (loading.failure).
int load_record(Loading& loading, const std::string& record, int line, int& holder_line);

// Ends a load: with no problem and no failure the new files take the old ones' place. Prints
// the failure or the count of problems with "nothing was written" and returns false when
// nothing was written.
bool end_loading(Loading& loading);

// Writes a new database holding the records in the given order, the way of NewDatabase,
// holding the old one exclusive, so that no program works in it while it is replaced.
bool write_database(const std::string& data_path, const DatabaseSchema& schema,
                    const std::vector<std::string>& records, std::string& problem);

// Reads a whole file; on failure the problem names the file and the system's reason.
bool read_file(const std::string& path, std::string& bytes, std::string& problem);

// Writes a file through a temporary file in the same directory and a rename; on failure the
// problem names the file and the system's reason.
bool write_file(const std::string& path, const std::string& bytes, std::string& problem);

// A count with its word in the right number: "1 record", "2 records".
std::string counted(std::size_t count, const char* one, const char* many);

int run_init(int argc, char** argv);
int run_import_phones(int argc, char** argv);
int run_export_phones(int argc, char** argv);
int run_export_ics(int argc, char** argv);
int run_dump(int argc, char** argv);
int run_check(int argc, char** argv);
int run_repair(int argc, char** argv);
int run_import_help(int argc, char** argv);
int run_load(int argc, char** argv);
int run_import_vcard(int argc, char** argv);
int run_export_vcard(int argc, char** argv);

// Makes DIR/KAVHELP.KDB from the help sources built into the tool unless it exists; false
// when it could not be made.
bool make_help_database(const std::string& dir);
