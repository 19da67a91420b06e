// The structural checker of the engine's files. It reads a data file and its indexes (or a bare
// index) by their layouts, trusting no number it has not checked, and reports every fault it
// finds as one line of text: header counts, the record chain both ways, the free list, the
// B+-tree's order, fill, sibling links, height and key count, and that every record's key is in
// each index and every index key names a live record. A damaged file gives fault lines, never a
// crash. The files are only read.
#pragma once

#include <string>
#include <vector>

#include "engine/btree_index.h"
#include "engine/database.h"

struct CheckReport {
  std::vector<std::string> faults;  // one line per fault; empty when the files are sound
  bool update_flag_set = false;     // a file was left in the middle of an update
};

// Checks a database: its data file, the index of every key field, and that both agree.
CheckReport check_database(const char* data_path, int field_count, const FieldDef* fields);

// The verdict of check_database in memory that does not grow with the files, for a program that
// reads a whole database after checking it: true only when check_database would find no fault
// and no update flag; false when it may find one (check_database then says which). A key field
// compared as floating point always gives false here, leaving the verdict to check_database.
bool database_sound(const char* data_path, int field_count, const FieldDef* fields);

// Checks a bare record file (chain, counts, free list).
CheckReport check_record_file(const char* path);

// Checks a bare index; its keys are ordered by the descriptors (all of the key as unsigned
// bytes when descriptor_count is 0).
CheckReport check_index(const char* path, int descriptor_count, const KeyDescriptor* descriptors);
