// The data tool on damaged databases: a command that lists or changes a database refuses one
// that check finds damaged, never reports success with a short listing and never writes over
// it; --salvage lists what can still be read; repair keeps every record that is intact in the
// data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/block_file.h"
#include "engine/btree_index.h"
#include "engine/record_file.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;

// The reference is bound to what the lookup returns, so the name given must be one the lookup
// knows: the pointer is dereferenced without a test for null.
const DatabaseSchema& phones() { return *find_database_schema("PHONE.KDB"); }
const DatabaseSchema& plans() { return *find_database_schema("SALESPLN.KDB"); }

// The damage cases index a third leaf, so the phone list has to be long enough to fill at least
// three leaves of the index.
constexpr int phone_count = 400;
constexpr int plan_count = 60;

// Padding the number to four digits makes the text order match the number order: "Person 0099"
// sorts before "Person 0100". Each name is 11 characters long, which the key padding test relies
// on.
std::string person(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Person %04d", number);
  return name;
}

// The customer part repeats every 17 plans while the number after the 0x7F byte is unique, so
// plans share customers but no two keys are equal. Plan 20 gets "Customer 03", the 0x7F byte and
// "00021", beside plans 3, 37 and 54 of the same customer. Each replace swaps a text for as many
// zero bytes, so the record keeps its full size and the texts stay NUL-terminated.
std::string plan_record(int number) {
  std::string record(plans().record_size, '\0');
  char key[40];
  std::snprintf(key, sizeof key, "Customer %02d\x7F%05d", number % 17, number + 1);
  record.replace(0, std::string(key).size(), key);
  const std::string answer = "Answer " + std::to_string(number);
  record.replace(plans().fields[1].offset, answer.size(), answer);
  return record;
}

// A 4-byte little-endian value written into a file at an offset.
void put_at(const fs::path& path, std::size_t offset, std::uint32_t value, int size = 4) {
  // Opening for both reading and writing keeps the existing bytes; opening for writing alone would
  // empty the file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  // The low byte goes first, and a smaller size drops the high bytes: 65534 with size 2 is written
  // as FE FF.
  for (int i = 0; i < size; ++i) file.put(static_cast<char>(value >> (8 * i)));
}

std::uint32_t get_at(const std::string& bytes, std::size_t offset) {
  return get_u32(reinterpret_cast<const std::uint8_t*>(bytes.data() + offset));
}

// The leaves of an index in key order, read from its file.
std::vector<std::uint32_t> leaves_of(const fs::path& index, std::uint32_t key_size) {
  const std::string bytes = data_test::file_bytes(index);
  const std::size_t node = index_block_size(database_index_order, key_size);
  std::vector<std::uint32_t> leaves;
  // The header gives the first leaf, and the four bytes at offset 4 of each leaf give its right
  // neighbour, with 0 ending the chain. Blocks count from 1, so block 1 starts at byte 30. The cap
  // of 1000 ends the walk even if the links form a ring.
  for (std::uint32_t leaf = get_at(bytes, index_header_first_offset);
       leaf != 0 && leaves.size() < 1000; leaf = get_at(bytes, 30 + (leaf - 1) * node + 4)) {
    leaves.push_back(leaf);
  }
  return leaves;
}

// Block numbers start at 1, so block 3 lies two node sizes past byte 30. Block 0 means no block in
// the links and must not be passed, since the unsigned subtraction would wrap.
std::size_t node_offset(std::uint32_t block, std::uint32_t key_size) {
  return 30 + (block - 1) * index_block_size(database_index_order, key_size);
}

// Each test works on its own copy of two sound databases and may damage it freely. The record
// lists are read before any damage and serve as the yardstick for what a repair must give back.
class DamagedDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both statics are set up once per process, by the first test that gets here. Later tests copy
    // the finished files instead of inserting the records again.
    static const data_test::ScratchDirectory pristine_dir;
    static const bool made = [] {
      std::vector<std::string> people;
      for (int i = 0; i < phone_count; ++i) {
        // Because 151 and 400 share no factor, the product visits each number from 0 to 399
        // exactly once, in scattered order: 0, 151, 302, 53 and so on. The inserts therefore do
        // not arrive in key order.
        people.push_back(data_test::phone_record(person((i * 151) % phone_count), "Title",
                                                 "Company", "555-0100"));
      }
      data_test::make_database(pristine_dir.data() / "PHONE.KDB", phones(), people);
      std::vector<std::string> records;
      for (int i = 0; i < plan_count; ++i) records.push_back(plan_record(i));
      data_test::make_database(pristine_dir.data() / "SALESPLN.KDB", plans(), records);
      return true;
    }();
    ASSERT_TRUE(made);
    for (const char* name : {"PHONE.KDB", "PHONE.KDX", "SALESPLN.KDB", "SALESPLN.KDX"}) {
      fs::copy_file(pristine_dir.data() / name, dir() / name);
    }
    phone_list = data_test::read_records(dir() / "PHONE.KDB", phones());
    plan_list = data_test::read_records(dir() / "SALESPLN.KDB", plans());
    // A failed assertion inside make_database returns from that helper alone, so these counts are
    // what stop a test whose databases came out short.
    ASSERT_EQ(phone_list.size(), static_cast<std::size_t>(phone_count));
    ASSERT_EQ(plan_list.size(), static_cast<std::size_t>(plan_count));
  }

  fs::path dir() const { return temporary_.data(); }

  // Repairs the database and expects a sound one holding exactly the records of `expected`.
  void ExpectRepairedHolding(const char* name, const DatabaseSchema& schema,
                             const std::vector<std::string>& expected) {
    whole_run::Result repair = kavro_db({"repair", name}, dir());
    // A failure here leaves this helper but not the test that called it, so a loop over cases goes
    // on to its next case.
    ASSERT_EQ(repair.exit_code, 0) << repair.out << repair.err;
    whole_run::Result check = kavro_db({"check", name}, dir());
    EXPECT_EQ(check.exit_code, 0) << check.out;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing hundreds of binary records; the
    // message gives the output of the repair and the record count instead.
    EXPECT_TRUE(data_test::read_records(dir() / name, schema) == expected)
        << repair.out
        << "records after the repair: " << data_test::read_records(dir() / name, schema).size();
  }

  data_test::ScratchDirectory temporary_;
  std::vector<std::string> phone_list;  // in key order
  std::vector<std::string> plan_list;
};

TEST_F(DamagedDatabase, NoCommandListsOrChangesADamagedPhoneList) {
  // The key size decides the node size, so it must match the index file, or the offsets worked out
  // from it would land inside the wrong nodes.
  const std::uint32_t phone_key = phones().fields[0].length + 4;
  const std::vector<std::uint32_t> leaves = leaves_of(dir() / "PHONE.KDX", phone_key);
  ASSERT_GE(leaves.size(), 3u);
  // The lambdas hold references to the leaf list and key size above and write to the files only
  // when called, so each case can be applied after the files have been restored.
  struct Case {
    const char* damage;
    std::function<void()> apply;
    const char* fault;  // part of the fault that the refusal names
  } cases[] = {
      {"the record count is 0", [&] { put_at(dir() / "PHONE.KDB", record_header_count_offset, 0); },
       "header counts 0 records"},
      {"the first leaf is the third",
       [&] { put_at(dir() / "PHONE.KDX", index_header_first_offset, leaves[2]); }, "first leaf"},
      {"a leaf's right link points back",
       [&] { put_at(dir() / "PHONE.KDX", node_offset(leaves[2], phone_key) + 4, leaves[0]); },
       "right neighbour"},
      {"the free list starts at a live block", [&] { put_at(dir() / "PHONE.KDB", 0, 16); },
       "free list runs into block 16, which is in use"},
      {"the index's order and key size wrap its node size round to 5 bytes",
       [&] {
         // Size 2 limits each write to the two bytes of its field; the default of four would also
         // overwrite the bytes that follow.
         put_at(dir() / "PHONE.KDX", index_header_order_offset, 65534, 2);
         put_at(dir() / "PHONE.KDX", index_header_key_size_offset, 65535, 2);
       },
       "order 65534 and key size 65535 are impossible"},
  };
  // The sound bytes are kept in memory and written back before each case, so that one damage never
  // adds to another.
  const std::string data = data_test::file_bytes(dir() / "PHONE.KDB");
  const std::string index = data_test::file_bytes(dir() / "PHONE.KDX");
  // "New Person" is not in the phone list, so an import that wrongly went through would change the
  // files and show up in the byte comparison.
  whole_run::write_file(dir() / "one.csv", "name,title,company,phone,fax\nNew Person,,,,\n");
  whole_run::write_file(dir() / "one.vcf", "BEGIN:VCARD\r\nFN:New Person\r\nEND:VCARD\r\n");
  // This must run before the first damage, as the salvaged listings are measured against it.
  const std::string sound_export = kavro_db({"export-phones", "-"}, dir()).out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    whole_run::write_file(dir() / "PHONE.KDB", data);
    whole_run::write_file(dir() / "PHONE.KDX", index);
    c.apply();
    // Taken after the damage, these bytes show whether a refused command wrote anything at all.
    const std::string damaged_data = data_test::file_bytes(dir() / "PHONE.KDB");
    const std::string damaged_index = data_test::file_bytes(dir() / "PHONE.KDX");

    EXPECT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 1);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"dump", "PHONE.KDB"},
                                                    {"export-phones", "out.csv"},
                                                    {"import-phones", "one.csv"},
                                                    {"import-phones", "one.csv", "--replace"},
                                                    {"export-vcard", "-"},
                                                    {"import-vcard", "one.vcf"},
                                                    {"load", "PHONE.KDB", "one.csv", "--replace"}}) {
      // The third word, where there is one, tells apart commands with the same name: the trace
      // reads "import-phones" for one import and "import-phones --replace" for the other.
      SCOPED_TRACE(command[0] + (command.size() > 2 ? " " + command[2] : ""));
      whole_run::Result result = kavro_db(command, dir());
      EXPECT_EQ(result.exit_code, 1);
      // For dump and for the export to "-", a partial listing would appear here, so the refusal
      // has to come before the first row.
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.fault), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("kavro-db repair can mend it"), std::string::npos) << result.err;
      EXPECT_FALSE(fs::exists(dir() / "out.csv"));
      EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDB"), damaged_data);
      EXPECT_EQ(data_test::file_bytes(dir() / "PHONE.KDX"), damaged_index);
    }

    // What can be read is listed on request, with a warning and a failure status.
    whole_run::Result salvaged = kavro_db({"export-phones", "-", "--salvage"}, dir());
    EXPECT_EQ(salvaged.exit_code, 1);
    // These cases damage counts, links and header fields but no record, so the salvaged listing
    // must equal the sound one in full, even though the exit code reports failure.
    EXPECT_EQ(salvaged.out, sound_export);
    EXPECT_NE(salvaged.err.find("may not be the whole database"), std::string::npos)
        << salvaged.err;

    ExpectRepairedHolding("PHONE.KDB", phones(), phone_list);
    // The backups go so that the next case's repair does not meet those of this one.
    fs::remove(dir() / "PHONE.KDB.bak");
    fs::remove(dir() / "PHONE.KDX.bak");
  }
}

TEST_F(DamagedDatabase, RepairKeepsEveryRecordIntactInTheDataFile) {
  struct Case {
    const char* damage;
    const char* database;
    std::function<void()> apply;
  } cases[] = {
      {"the free list starts at a live plan", "SALESPLN.KDB",
       [&] { put_at(dir() / "SALESPLN.KDB", 0, 16); }},
      {"the data file's record size is wrong", "SALESPLN.KDB",
       [&] { put_at(dir() / "SALESPLN.KDB", record_header_size_offset, 1500, 2); }},
      {"the data file's header is zeroed", "PHONE.KDB",
       [&] {
         // Only the header's bytes are overwritten; the records behind it stay as they were.
         std::fstream file(dir() / "PHONE.KDB", std::ios::binary | std::ios::in | std::ios::out);
         file.write(std::string(record_header_size, '\0').data(), record_header_size);
       }},
      {"the data file's header is zeroed and the index lost", "PHONE.KDB",
       [&] {
         std::fstream file(dir() / "PHONE.KDB", std::ios::binary | std::ios::in | std::ios::out);
         file.write(std::string(record_header_size, '\0').data(), record_header_size);
         file.close();
         fs::remove(dir() / "PHONE.KDX");
       }},
      {"the record count is 0 and the free list starts at a live block, index lost", "PHONE.KDB",
       [&] {
         // With the count and the free list both false and the index removed, the record blocks
         // themselves are what is left to rebuild from.
         put_at(dir() / "PHONE.KDB", record_header_count_offset, 0);
         put_at(dir() / "PHONE.KDB", 0, 3);
         fs::remove(dir() / "PHONE.KDX");
       }},
  };
  // The files are not restored between cases: each case damages what the previous repair left, so
  // the repairs must also hold up one after another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    c.apply();
    const bool plans_damaged = std::string(c.database) == "SALESPLN.KDB";
    ASSERT_EQ(kavro_db({"check", c.database}, dir()).exit_code, 1);
    ExpectRepairedHolding(c.database, plans_damaged ? plans() : phones(),
                          plans_damaged ? plan_list : phone_list);
    // One backup name appends to the data file's name and the other swaps the extension, giving
    // PHONE.KDB.bak and PHONE.KDX.bak. Removing a file that does not exist is no error, so a case
    // that lost its index needs no special handling.
    for (const fs::path& backup : {dir() / (std::string(c.database) + ".bak"),
                                   fs::path(dir() / c.database).replace_extension(".KDX.bak")}) {
      fs::remove(backup);
    }
  }
}

// The module saving new plans into a plan file whose free list starts at a live plan: each
// save fails with the database error window instead of writing over the live plan, the file is
// left as it was, and repair gives back every plan.
TEST_F(DamagedDatabase, TheModuleNeverWritesANewPlanOverALivePlan) {
  // The init comes before the first reading of the plan file, so whatever it does to the directory
  // is already part of the baseline.
  ASSERT_EQ(kavro_db({"init", "."}, dir()).exit_code, 0);
  const std::string before = data_test::file_bytes(dir() / "SALESPLN.KDB");
  put_at(dir() / "SALESPLN.KDB", 0, 16);
  const std::string damaged = data_test::file_bytes(dir() / "SALESPLN.KDB");
  const fs::path shell = whole_run::write_argument_recorder(
      dir().parent_path() / "shell", dir().parent_path() / "shell-arguments");
  const fs::path script = dir().parent_path() / "keys.txt";
  // A first answer, F2 to save it, and a key for the error window.
  whole_run::write_file(script, "key 1\ntype first answer\nkey ENTER\nkey F2\nkey x\n");
  // The second customer's run meets the file as the first run left it, so a failed save must leave
  // the plan protected for the next one too.
  for (const char* customer : {"NewCo", "OtherCo"}) {
    SCOPED_TRACE(customer);
    whole_run::Result run = whole_run::run(
        whole_run::built_program("kavro11"),
        {"kavro11", "KAVRO11.EXE", "0", "15", "0", "0", customer, "1", "1"}, dir(),
        whole_run::headless({{"KAVRO_SHELL", shell.string()}, {"KAVRO_SCRIPT", script.string()}}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string after = data_test::file_bytes(dir() / "SALESPLN.KDB");
    // The comparison below starts past the header, which was damaged on purpose; a file that had
    // shrunk stops the test here first.
    ASSERT_GE(after.size(), before.size());
    // Every plan's block is as it was.
    EXPECT_EQ(after.compare(record_header_size, before.size() - record_header_size, before,
                            record_header_size, before.size() - record_header_size),
              0);
    // This is stricter than the block comparison, as it covers the header too: the false start of
    // the free list must still be there.
    EXPECT_EQ(after, damaged);
  }
  ExpectRepairedHolding("SALESPLN.KDB", plans(), plan_list);
}

// Bytes after a key's NUL in the index carry nothing: the list is sound as it is, and every
// command gives all of it.
TEST_F(DamagedDatabase, KeyPaddingInTheIndexCostsNoRecord) {
  const std::uint32_t phone_key = phones().fields[0].length + 4;
  // A name fills bytes 0 to 10 of its key and the NUL is byte 11, so byte 15 lies in the padding.
  const std::vector<std::uint32_t> leaves = leaves_of(dir() / "PHONE.KDX", phone_key);
  // The padding after "Person 0123" and its NUL in the first key of the second leaf.
  put_at(dir() / "PHONE.KDX", node_offset(leaves[1], phone_key) + node_keys_offset + 15, 0x41, 1);
  EXPECT_EQ(kavro_db({"check", "PHONE.KDB"}, dir()).exit_code, 0);
  whole_run::Result dump = kavro_db({"dump", "PHONE.KDB"}, dir());
  EXPECT_EQ(dump.exit_code, 0) << dump.err;
  // The dump must have 401 line ends, one for each of the 400 records and one more.
  EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'), phone_count + 1);
  EXPECT_EQ(data_test::read_records(dir() / "PHONE.KDB", phones()), phone_list);
}

}  // namespace
