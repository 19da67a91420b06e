// A sweep of seeded mutations (one to four bytes changed) over a phone list and a plan file.
// After each: the checker flags the damage or the files are sound; a walk in key order always
// ends, and over sound files gives every record; repair keeps every record whose block is
// intact in the data file. A sample of the mutations also goes through the data tool, whose
// listings and imports must refuse or give the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/btree_index.h"
#include "engine/check.h"
#include "engine/record_file.h"
#include "engine/schemas/databases.h"
#include "engine/schemas/repair.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;

struct SweepCase {
  const char* name;
  const char* data_file;
  int records;
  int mutations;
  unsigned seed;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

std::string sweep_record(const DatabaseSchema& schema, int number) {
  char key[40];
  if (schema.record_size == phone_record_size) {
    std::snprintf(key, sizeof key, "Person %04d", number);
    return data_test::phone_record(key, "Title", "Company " + std::to_string(number % 7),
                                   "555-0100");
  }
  std::string record(schema.record_size, '\0');
  std::snprintf(key, sizeof key, "Customer %02d\x7F%05d", number % 13, number + 1);
  record.replace(0, std::string(key).size(), key);
  const std::string answer = "Answer " + std::to_string(number);
  record.replace(schema.fields[1].offset, answer.size(), answer);
  return record;
}

// The data of each record block of a sound data file, by block number.
std::vector<std::pair<std::uint32_t, std::string>> record_blocks(const std::string& file,
                                                                 std::uint16_t record_size) {
  auto u32 = [&file](std::size_t at) {
    return get_u32(reinterpret_cast<const std::uint8_t*>(file.data() + at));
  };
  const std::size_t block_size = record_size + record_link_size;
  std::vector<std::pair<std::uint32_t, std::string>> blocks;
  for (std::uint32_t block = u32(record_header_first_offset); block != 0;) {
    std::size_t at = record_header_size + (block - 1) * block_size;
    blocks.emplace_back(block, file.substr(at + record_link_size, record_size));
    block = u32(at);
  }
  return blocks;
}

// A position to change: a header, the links and counts at the front of a block, or anywhere.
std::size_t mutation_position(std::mt19937& random, const std::string& file,
                              std::size_t header_size, std::size_t block_size,
                              std::size_t front_size) {
  std::size_t blocks = (file.size() - header_size) / block_size;
  switch (random() % 4) {
    case 0:
      return random() % header_size;
    case 1:
      return header_size + (random() % blocks) * block_size + random() % front_size;
    default:
      return random() % file.size();
  }
}

// Walks the database in key order as the tools do; false when the walk did not end by itself.
bool walk(const fs::path& data, const DatabaseSchema& schema, std::vector<std::string>& records,
          int& error) {
  error = 0;
  Database* database = Database::open(data.c_str(), "r", schema.field_count, schema.fields);
  if (database == nullptr || Database::lock(database, 3) != 0) {
    error = engine_error;
    if (database != nullptr) Database::close(database);
    return true;
  }
  std::string record(RecordFile::record_size(database->records), '\0');
  int status = Database::key_first(database, 0);
  std::size_t guard = 10 * (RecordFile::record_count(database->records) + 100);
  while (status == 0 && database->records->cursor != 0 && records.size() < guard) {
    Database::get_record(database, record.data());
    records.push_back(record);
    status = Database::key_next(database, 0);
  }
  bool ended = records.size() < guard;
  if (status != 0) error = engine_error;
  Database::close(database);
  return ended;
}

class MutationSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(MutationSweep, EveryMutationIsFlaggedOrSoundAndCostsNoIntactRecord) {
  const SweepCase& c = GetParam();
  const DatabaseSchema& schema = *find_database_schema(c.data_file);
  const std::string index_file = fs::path(c.data_file).replace_extension(".KDX").string();
  data_test::ScratchDirectory scratch;
  const fs::path dir = scratch.data();
  const fs::path data = dir / c.data_file;
  const fs::path index = dir / index_file;
  {
    std::vector<std::string> records;
    for (int i = 0; i < c.records; ++i)
      records.push_back(sweep_record(schema, (i * 37) % c.records));
    data_test::make_database(data, schema, records);
  }
  const std::string pristine_data = data_test::file_bytes(data);
  const std::string pristine_index = data_test::file_bytes(index);
  const auto blocks = record_blocks(pristine_data, schema.record_size);
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(c.records));
  const std::uint16_t key_size = schema.fields[0].length + 4;
  whole_run::write_file(dir.parent_path() / "one.csv",
                        "name,title,company,phone,fax\nNew Person,,,,\n");

  const std::string sound_export = kavro_db({"export-phones", "-"}, dir).out;
  std::mt19937 random(c.seed);
  int flagged = 0;
  for (int round = 0; round < c.mutations; ++round) {
    std::string mutated_data = pristine_data;
    std::string mutated_index = pristine_index;
    const bool in_index = random() % 2 == 0;
    std::string& target = in_index ? mutated_index : mutated_data;
    const int changes = 1 + static_cast<int>(random() % 4);
    std::string described;
    for (int i = 0; i < changes; ++i) {
      std::size_t at = in_index
                           ? mutation_position(random, target, index_header_size,
                                               index_block_size(database_index_order, key_size), 10)
                           : mutation_position(random, target, record_header_size,
                                               schema.record_size + record_link_size, 8);
      target[at] = static_cast<char>(random());
      described += " " + std::to_string(at);
    }
    if (mutated_data == pristine_data && mutated_index == pristine_index) continue;
    SCOPED_TRACE(std::string("round ") + std::to_string(round) + ": " +
                 (in_index ? index_file : c.data_file) + " changed at" + described);
    whole_run::write_file(data, mutated_data);
    whole_run::write_file(index, mutated_index);

    // Records whose block data the mutation left as it was.
    std::vector<std::string> intact;
    for (const auto& [block, bytes] : blocks) {
      std::size_t at = record_header_size + (block - 1) * (schema.record_size + record_link_size) +
                       record_link_size;
      if (mutated_data.compare(at, bytes.size(), bytes) == 0) intact.push_back(bytes);
    }

    CheckReport check = check_database(data.c_str(), schema.field_count, schema.fields);
    const bool damaged = !check.faults.empty() || check.update_flag_set;
    flagged += damaged ? 1 : 0;
    std::vector<std::string> walked;
    int error = 0;
    ASSERT_TRUE(walk(data, schema, walked, error)) << "the walk did not end";
    if (!damaged) {
      // Sound files: the walk gives every record, the changed one as it now reads.
      EXPECT_EQ(error, 0) << engine_error_text(error);
      EXPECT_EQ(walked.size(), blocks.size());
      for (const std::string& record : intact) {
        EXPECT_NE(std::find(walked.begin(), walked.end(), record), walked.end())
            << "a sound walk lost a record";
      }
    }

    // A sample goes through the data tool: a listing or an import refuses or gives it all.
    if (round % 20 == 0) {
      const bool phones = schema.record_size == phone_record_size;
      // JSON escapes every control byte, so each record is one line of the dump.
      whole_run::Result dump = kavro_db({"dump", c.data_file, "--format", "json"}, dir);
      EXPECT_EQ(dump.exit_code, damaged ? 1 : 0) << dump.err;
      if (dump.exit_code == 0) {
        EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'),
                  static_cast<long>(walked.size()) + 2);
      } else {
        EXPECT_EQ(dump.out, "");
      }
      if (phones) {
        whole_run::Result exported = kavro_db({"export-phones", "-"}, dir);
        EXPECT_EQ(exported.exit_code, damaged ? 1 : 0) << exported.err;
        if (exported.exit_code == 0 && intact.size() == blocks.size()) {
          EXPECT_EQ(exported.out, sound_export);
        } else if (exported.exit_code != 0) {
          EXPECT_EQ(exported.out, "");
        }
        whole_run::Result import = kavro_db({"import-phones", "../one.csv"}, dir);
        EXPECT_EQ(import.exit_code, damaged ? 1 : 0) << import.err;
        if (damaged) {
          EXPECT_EQ(data_test::file_bytes(data), mutated_data);
          EXPECT_EQ(data_test::file_bytes(index), mutated_index);
        } else {
          EXPECT_EQ(data_test::read_records(data, schema).size(), walked.size() + 1);
        }
      }
    }
    if (!damaged) continue;

    RepairReport repair = repair_database(data.string(), schema);
    std::string report;
    for (const std::string& line : repair.lines) report += line + "\n";
    ASSERT_TRUE(repair.repaired) << report;
    CheckReport after = check_database(data.c_str(), schema.field_count, schema.fields);
    EXPECT_TRUE(after.faults.empty()) << report;
    std::vector<std::string> kept = data_test::read_records(data, schema);
    std::set<std::string> kept_set(kept.begin(), kept.end());
    for (const std::string& record : intact) {
      EXPECT_EQ(kept_set.count(record), 1u)
          << "repair lost \"" << data_test::text_of(record, schema.fields[0]) << "\"\n"
          << report;
    }
    for (const std::string& backup : {data.string() + ".bak", index.string() + ".bak"}) {
      fs::remove(backup);
    }
    if (HasFailure()) return;
  }
  // The sweep is worth something only when many mutations do damage that the checker sees.
  EXPECT_GT(flagged, c.mutations / 4);
}

INSTANTIATE_TEST_SUITE_P(Files, MutationSweep,
                         ::testing::Values(SweepCase{"PhoneList", "PHONE.KDB", 120, 300, 11},
                                           SweepCase{"PlanFile", "SALESPLN.KDB", 60, 300, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
