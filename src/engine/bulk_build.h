// Building a new database in one pass, for loads of many records at once. The records go
// straight into the data file as they come; the keys of every key field go into the field's
// index through BTreeIndex::insert, on an index file that is held in memory until the end
// (BlockFile::hold), since no other program may use the database before it is built. At the
// end every file is written whole and made durable once; the files are byte for byte the ones
// that Database::create followed by Database::insert of the same records in the same order
// leaves, without the syncs of each insert. Memory holds the indexes and a little more, never
// the records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/database.h"

struct BulkBuild {
  std::string data_path;
  std::uint16_t record_size = 0;
  std::vector<FieldDef> fields;
  int data_handle = -1;
  std::uint32_t record_count = 0;
  std::vector<std::uint8_t> pending;  // the newest record's block, written once its next is known
  std::vector<std::uint8_t> output;   // blocks waiting to be written to the data file
  std::vector<BTreeIndex*> indexes;     // one per field, null for other fields
  std::vector<std::string> index_paths;  // the index files made, one per key field
  std::vector<std::uint8_t> key;         // room for a key being looked for or inserted
  bool failed = false;

  ~BulkBuild();

  // Creates the data file and the index files of a new database (each must not exist: 17) and
  // returns the build, or null with the engine error set; a failure removes what it made.
  static BulkBuild* begin(const char* data_path, std::uint16_t record_size, int field_count,
                          const FieldDef* fields);
  // Adds a record after the ones before it. A unique key field whose value a record added
  // before holds gives -67 and adds nothing; `holder` (when given) then names that record by
  // its place among the added ones, from 1.
  static int add(BulkBuild* build, const void* record, std::uint32_t* holder = nullptr);
  // Writes the rest of the data file and every index, makes each file durable and closes them;
  // 0, or -1 with the engine error and the files removed. The build is gone either way.
  static int finish(BulkBuild* build);
  // Stops a build, closing its files and removing them.
  static void abandon(BulkBuild* build);
};
