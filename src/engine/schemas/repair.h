// Repair of a database of the module whose update was interrupted or whose files no longer
// agree: the records that can still be read from the data file are written into a new data
// file with fresh indexes, which takes the place of the old pair only when it checks clean.
// The old files are kept as a backup copy.
#pragma once

#include <string>
#include <vector>

#include "engine/schemas/databases.h"

struct RepairReport {
  bool clean = false;              // the database checked clean and was left as it was
  bool repaired = false;           // the rebuilt files checked clean and replaced the old ones
  std::vector<std::string> lines;  // what was found and what was done, one line each
};

// Repairs the database of data_path (a .KDB file in any directory) with the schema's field
// table. A database that checks clean is left as it is. Takes the files' write locks, so a
// database in use by another process is not touched.
RepairReport repair_database(const std::string& data_path, const DatabaseSchema& schema);

// What a damaged database still holds: the records a repair would keep, read from its files
// without changing them, in the order of field 0. The lines say what was kept and what could
// not be.
std::vector<std::string> salvage_records(const std::string& data_path, const DatabaseSchema& schema,
                                         std::vector<std::string>& lines);

// Creates a database at data_path with the field table (its index names as given) and inserts
// the records in their order, each of record_size bytes. False with the reason when a step
// fails; the files made so far are left for the caller to remove.
bool create_filled_database(const std::string& data_path, std::uint16_t record_size,
                            const std::vector<FieldDef>& fields,
                            const std::vector<std::string>& records, std::string& problem);
