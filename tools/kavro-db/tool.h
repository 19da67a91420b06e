// What the commands of the data tool share: their arguments, their messages, reading a whole
// database, and writing files so that a failure never leaves a half-written one behind.
#pragma once

#include <string>
#include <vector>

#include "engine/schemas/databases.h"

// A command's arguments after the command word: positional words and the options it knows.
struct Arguments {
  std::vector<std::string> words;
  std::string dir;     // --dir DIR
  std::string format;  // --format csv|json
  bool replace = false;
  bool salvage = false;  // --salvage: list what a damaged database still holds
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

// Checks a database before a command reads it whole or writes it. A damaged one is refused
// with its faults printed and what to do (kavro-db repair); true when it was refused. A
// database that does not exist yet is not damaged.
bool refuse_damaged(const std::string& command, const std::string& data_path,
                    const DatabaseSchema& schema, bool writes);

// Reads a database for a listing (dump, export-phones), holding it shared: a sound one whole
// in key order; a
// damaged one is refused, or with --salvage gives the records that can still be read, with a
// warning. `complete` tells whether the records are the whole database.
bool read_for_listing(const std::string& command, const std::string& data_path,
                      const DatabaseSchema& schema, bool salvage,
                      std::vector<std::string>& records, bool& complete);

// Opens a database and locks it with retry (3 to read, 4 to write); null with a message.
Database* open_locked(const std::string& data_path, const DatabaseSchema& schema, const char* mode,
                      int lock_type, std::string& problem);

// Every record of an open and locked database in key order of field 0.
bool read_all_records(Database* database, const std::string& data_path,
                      std::vector<std::string>& records, std::string& problem);

// Opens a database for reading, reads every record in key order and closes it again.
bool read_database(const std::string& data_path, const DatabaseSchema& schema,
                   std::vector<std::string>& records, std::string& problem);

// Writes a new database under temporary names beside data_path, holding the records in the
// given order, checks it, and only then lets it take the names of the data file and its
// indexes (the indexes first), holding the old ones exclusive, so that no program works in
// them while they are replaced. Nothing of an old database is touched when it fails.
bool write_database(const std::string& data_path, const DatabaseSchema& schema,
                    const std::vector<std::string>& records, std::string& problem);

// Reads a whole file; on failure the problem names the file and the system's reason.
bool read_file(const std::string& path, std::string& bytes, std::string& problem);

// Writes a file through a temporary file in the same directory and a rename; on failure the
// problem names the file and the system's reason.
bool write_file(const std::string& path, const std::string& bytes, std::string& problem);

// A count with its word in the right number: "1 record", "2 records".
std::string counted(std::size_t count, const char* one, const char* many);

// The directory of the running program.
std::string program_directory();

int run_init(int argc, char** argv);
int run_import_phones(int argc, char** argv);
int run_export_phones(int argc, char** argv);
int run_export_ics(int argc, char** argv);
int run_dump(int argc, char** argv);
int run_check(int argc, char** argv);
int run_repair(int argc, char** argv);
int run_import_help(int argc, char** argv);

// Makes DIR/KAVHELP.KDB from the help sources built into the tool unless it exists; false
// when it could not be made.
bool make_help_database(const std::string& dir);
