// kavro-db check and kavro-db repair: what the engine's checker finds in a database, and the
// rebuild of a database whose update was interrupted or whose files disagree.
#include "engine/check.h"

#include <filesystem>
#include <iostream>

#include "engine/schemas/repair.h"
#include "tool.h"

namespace {

// Runs the two subcommands that look after a database's health: one prints what the engine's
// checker finds, the other has the engine rebuild the files. Both go the same way: parse the
// arguments, answer a help request, insist on a single file, find the schema from its path, ask
// for a hold, then call the engine. What is left to do here is turning the engine's report into
// printed lines and an exit status.
const char* const check_help =
    "usage: kavro-db check FILE.KDB\n"
    "\n"
    "Checks FILE.KDB and its index by their layouts: the header counts, the record chain both\n"
    "ways, the free list, the shape of the index tree, and that every record's key is in the\n"
    "index and every key names a record. Prints each fault found and exits with status 1 when\n"
    "there is any, 0 when the database is sound. The files are only read.\n";

const char* const repair_help =
    "usage: kavro-db repair FILE.KDB\n"
    "\n"
    "Mends FILE.KDB when an update was interrupted (its update flag is set) or when kavro-db\n"
    "check finds a fault: keeps a backup copy of the old files (FILE.KDB.bak and the index's\n"
    ".bak beside them), reads every record that can still be read from the data file, and\n"
    "writes them into new files with a fresh index. A record is kept when the index (if it is\n"
    "sound) names its block, when the record chain holds it, or, without a sound index, when\n"
    "its block holds data; whatever the free list says. It says what it kept and what it could\n"
    "not. The new files take the old names only when they check clean. A sound database is\n"
    "left as it is. Exits with status 1 when the database could not be mended.\n";

}  // namespace

int run_check(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("check", argc, argv, {}, check_help, arguments)) return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("check", "give one .KDB file (see --help)");
  const std::string path = arguments.words[0];
  const DatabaseSchema* schema = schema_of("check", path);
  if (schema == nullptr) return 1;
  // The path is tested before the hold is asked for, so a mistyped name gets its own message.
  if (!std::filesystem::exists(path)) return fail("check", path + " does not exist");
  if (!hold_for_command("check", path, *schema, false, "nothing was checked")) return 1;
  CheckReport report = check_of(path, *schema);
  // The checker's lines name the file they are about.
  for (const std::string& fault : report.faults) std::cout << fault << "\n";
  // The flag gets a line of its own when there are no faults to print; otherwise the command would
  // end with status 1 and no reason given.
  if (report.update_flag_set && report.faults.empty()) {
    std::cout << path << ": an update was interrupted (update flag set)\n";
  }
  // Sound needs both: no faults and a clear update flag. A set flag alone already gives status 1.
  if (report.faults.empty() && !report.update_flag_set) {
    std::cout << path << ": sound\n";
    return 0;
  }
  return 1;
}

int run_repair(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("repair", argc, argv, {}, repair_help, arguments)) return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("repair", "give one .KDB file (see --help)");
  const std::string path = arguments.words[0];
  const DatabaseSchema* schema = schema_of("repair", path);
  if (schema == nullptr) return 1;
  // Unlike check, a missing data file is not refused here. The hold is skipped for it and
  // repair_database decides what to report.
  if (std::filesystem::exists(path) &&
      !hold_for_command("repair", path, *schema, true, "nothing was changed"))
    return 1;
  RepairReport report = repair_database(path, *schema);
  // A database that needed no mending counts as success too, so repairing a sound one exits with
  // 0.
  bool good = report.repaired || report.clean;
  // The same report lines go to standard output after a success and to the error stream after a
  // failure.
  for (const std::string& line : report.lines) {
    (good ? std::cout : std::cerr) << path << ": " << line << "\n";
  }
  if (!good) std::cerr << path << ": not repaired\n";
  return good ? 0 : 1;
}
