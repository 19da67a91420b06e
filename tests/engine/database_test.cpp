// Database: data file and indexes in step, unique keys, key walks and the damaged-file checks.
#include "engine/database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/update_flag.h"
#include "engine_test_support.h"

namespace {

constexpr std::uint16_t record_size = people_record_size;

// Lays the three fields out in table order, 20 + 10 + 10 = 40 bytes, so the result must change
// together with people and record_size. Short values are padded with zeros and long ones cut.
// Calling .data() on the returned temporary is good until the end of the full expression, which
// covers the engine call it is passed to.
Bytes person(const std::string& name, const std::string& city, const std::string& note = "") {
  Image image;
  image.text(name, 20).text(city, 10).text(note, 10);
  return image.bytes;
}

// Fixture around the people schema. The helpers that return a value use EXPECT, since ASSERT needs
// a void function, so a failed open reaches the caller as a null handle.
class DatabaseTest : public EngineTest {
 protected:
  std::string data() const { return path("PEOPLE.KDB"); }
  // Returns an empty database opened for update and already holding the write lock (type 4), so
  // that tests can insert at once. The caller closes it. Create refuses existing files, so a test
  // that calls this twice must remove the three files in between.
  Database* open_new() {
    EXPECT_EQ(Database::create(data().c_str(), record_size, 3, people), 0);
    Database* database = Database::open(data().c_str(), "r+", 3, people);
    EXPECT_NE(database, nullptr);
    if (database != nullptr) {
      EXPECT_EQ(Database::lock(database, 4), 0);
    }
    return database;
  }
  // Reads field 0 of the current record. A 20-character name fills the field with no NUL after it,
  // hence strnlen rather than treating the buffer as a C string. With no current record get_field
  // fails and the result is "(none)".
  static std::string name(Database* database) {
    char value[20];
    if (Database::get_field(database, 0, value) != 0) return "(none)";
    return std::string(value, strnlen(value, 20));
  }
  // Collects the names in the order of one index, with a space after each one, the last included.
  // The end shows as cursor 0 while key_next still returns 0, so the loop tests the cursor and not
  // the result. An empty index makes key_first fail and gives "". A finished walk leaves no
  // current record.
  static std::string walk(Database* database, int key) {
    std::string names;
    if (Database::key_first(database, key) != 0) return names;
    while (database->records->cursor != 0) {
      names += name(database) + " ";
      EXPECT_EQ(Database::key_next(database, key), 0);
    }
    return names;
  }
  // A database of a unique four-byte text key and four raw bytes, write-locked, holding "bb"
  // then "aa" (blocks 1 and 2).
  static Database* open_pairs(const std::string& pairs_path) {
    static const FieldDef pairs[2] = {
        field(0, 4, field_type_text, field_key | field_unique, "KEYS.KDX"),
        field(4, 4, field_type_raw, 0)};
    // The record size 8 is the two fields' 4 + 4 bytes.
    EXPECT_EQ(Database::create(pairs_path.c_str(), 8, 2, pairs), 0);
    Database* database = Database::open(pairs_path.c_str(), "r+", 2, pairs);
    if (database == nullptr) return nullptr;
    EXPECT_EQ(Database::lock(database, 4), 0);
    // "bb" goes in first so that chain order (blocks 1, 2) and key order (blocks 2, 1) differ;
    // otherwise an index kept in insert order would look right.
    EXPECT_EQ(Database::insert(database, Image().text("bb", 4).text("1111", 4).bytes.data()), 0);
    EXPECT_EQ(Database::insert(database, Image().text("aa", 4).text("2222", 4).bytes.data()), 0);
    return database;
  }
  // Runs the checker over the files on disk, without a handle. The tests that have a database open
  // close it first.
  void expect_sound() {
    CheckReport report = check_database(data().c_str(), 3, people);
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
  }
};

TEST_F(DatabaseTest, CreateMakesTheDataFileAndAnIndexPerKeyField) {
  ASSERT_EQ(Database::create(data().c_str(), record_size, 3, people), 0);
  EXPECT_TRUE(std::filesystem::exists(path("PEOPLE.KDX")));
  EXPECT_TRUE(std::filesystem::exists(path("CITY.KDX")));
  // Order 11 and K = L + 4 in each index header.
  Bytes index = read_file(path("CITY.KDX"));
  // A new index is its header alone, with no node yet: 4 + 3 * 2 + 5 * 4 = 30 bytes, as laid out
  // field by field in the image test below.
  ASSERT_EQ(index.size(), 30u);
  EXPECT_EQ(get_u16(index.data() + index_header_order_offset), 11);
  // The city field's 10 bytes plus the 4-byte block number.
  EXPECT_EQ(get_u16(index.data() + index_header_key_size_offset), 14);
  expect_sound();
}

// Two records: the data file chains them in insert order, the index holds each key as the
// field's bytes followed by the record's block number, in key order.
TEST_F(DatabaseTest, ImageOfDataFileAndIndex) {
  std::string pairs_path = path("PAIRS.KDB");
  Database* database = open_pairs(pairs_path);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::close(database), 0);

  Image records;
  // The 20-byte header. The first 8 is the record size, and the 16-bit zero after it, at offset 6,
  // holds the update flag, which must be clear again after the inserts.
  records.u32(0).u16(8).u16(0).u32(1).u32(2).u32(2);
  // Each block is its next link, its previous link and the 8 data bytes. Block 1 points on to 2
  // with nothing before it; block 2 ends the chain and points back to 1.
  records.u32(2).u32(0).text("bb", 4).text("1111", 4);
  records.u32(0).u32(1).text("aa", 4).text("2222", 4);
  EXPECT_EQ(read_file(pairs_path), records.bytes);

  Image index;
  // Order 11 and key size 8 (4 text bytes + 4 of block number), then the update flag at offset 8,
  // clear.
  index.u32(0).u16(11).u16(8).u16(0).u32(1).u32(1).u32(1).u32(2).u32(1);
  // The single node starts with two empty links and its key count, 2.
  index.u32(0).u32(0).u16(2);
  // An order 11 node has room for 10 keys of 8 bytes: two are used and the other eight stay zero.
  // "aa" comes first though it lies in block 2.
  index.text("aa", 4).u32(2).text("bb", 4).u32(1).zeros(8 * 8);
  // Room for 11 child links, all zero because this node is a leaf.
  index.zeros(11 * 4);
  EXPECT_EQ(read_file(path("KEYS.KDX")), index.bytes);
}

// Replacing "aa" overwrites its data in its own block; the index is not touched. A record whose
// key differs, even only past the text's NUL, is refused and changes nothing, as is a replace
// without a current record or without the write lock.
TEST_F(DatabaseTest, ReplaceOverwritesTheRecordInPlace) {
  std::string pairs_path = path("PAIRS.KDB");
  Database* database = open_pairs(pairs_path);
  ASSERT_NE(database, nullptr);
  Bytes index_before = read_file(path("KEYS.KDX"));

  // The search takes the whole 4-byte field, so the literal spells out its padding. It returns 1
  // for an exact match and makes that record, block 2, current for the replace.
  ASSERT_EQ(Database::key_search(database, 0, "aa\0\0"), 1);
  ASSERT_EQ(Database::replace(database, Image().text("aa", 4).text("3333", 4).bytes.data()), 0);
  EXPECT_EQ(database->records->cursor, 2u);
  Bytes record(8);
  ASSERT_EQ(Database::get_record(database, record.data()), 0);
  EXPECT_EQ(record, Image().text("aa", 4).text("3333", 4).bytes);

  Image records;
  records.u32(0).u16(8).u16(0).u32(1).u32(2).u32(2);
  records.u32(2).u32(0).text("bb", 4).text("1111", 4);
  records.u32(0).u32(1).text("aa", 4).text("3333", 4);
  // Read while the database is still open: the new bytes must be in the file, with the update flag
  // cleared, by the time replace returns. The links and the header are the same as before it.
  EXPECT_EQ(read_file(pairs_path), records.bytes);
  EXPECT_EQ(read_file(path("KEYS.KDX")), index_before);

  Bytes other_key = Image().text("ab", 4).text("4444", 4).bytes;
  // The bytes are 'a', 'a', 0, 'x': equal to "aa" in text order, yet not the bytes stored in the
  // index. Replace leaves the index alone, so accepting them would make record and key differ.
  Bytes past_nul = Image().text("aa", 3).text("x", 1).text("4444", 4).bytes;
  EXPECT_EQ(Database::replace(database, other_key.data()), -1);
  EXPECT_EQ(engine_error, -68);
  EXPECT_EQ(Database::replace(database, past_nul.data()), -1);
  EXPECT_EQ(engine_error, -68);
  EXPECT_EQ(Database::replace(database, nullptr), -1);
  EXPECT_EQ(engine_error, 22);
  // "zz" is past the last key, so the search finds nothing and leaves no current record. The error
  // is then -65, although this record's key would not match either.
  ASSERT_EQ(Database::key_search(database, 0, "zz\0\0"), 0);
  EXPECT_EQ(Database::replace(database, other_key.data()), -1);
  EXPECT_EQ(engine_error, -65);
  // Taking lock 3 on a handle that holds lock 4 turns the write lock into a read lock. Searching
  // still works, and the record below keeps its key, so the missing write lock is what causes the
  // -64.
  ASSERT_EQ(Database::lock(database, 3), 0);
  ASSERT_EQ(Database::key_search(database, 0, "bb\0\0"), 1);
  EXPECT_EQ(Database::replace(database, Image().text("bb", 4).text("5555", 4).bytes.data()), -1);
  EXPECT_EQ(engine_error, -64);
  ASSERT_EQ(Database::close(database), 0);
  EXPECT_EQ(read_file(pairs_path), records.bytes);
  EXPECT_EQ(read_file(path("KEYS.KDX")), index_before);
}

TEST_F(DatabaseTest, CreateOverExistingFilesChangesNothing) {
  ASSERT_EQ(Database::create(data().c_str(), record_size, 3, people), 0);
  Bytes data_before = read_file(data());
  Bytes index_before = read_file(path("PEOPLE.KDX"));
  EXPECT_EQ(Database::create(data().c_str(), record_size, 3, people), -1);
  EXPECT_EQ(engine_error, 17);
  EXPECT_EQ(read_file(data()), data_before);
  EXPECT_EQ(read_file(path("PEOPLE.KDX")), index_before);

  // The second index exists already: the files made before it are taken away again.
  std::filesystem::remove(data());
  std::filesystem::remove(path("PEOPLE.KDX"));
  // One byte that is no valid index, so that overwriting or deleting the file would show below.
  write_file(path("CITY.KDX"), Bytes{7});
  EXPECT_EQ(Database::create(data().c_str(), record_size, 3, people), -1);
  EXPECT_EQ(engine_error, 17);
  EXPECT_FALSE(std::filesystem::exists(data()));
  EXPECT_FALSE(std::filesystem::exists(path("PEOPLE.KDX")));
  EXPECT_EQ(read_file(path("CITY.KDX")), Bytes{7});
}

// Each case breaks one rule for a 40-byte record. In "overlap" the first field covers bytes 0 to 9
// and the second starts at 9; in "past the record" the field ends at 41. The validator and create
// must both refuse, create with 22 (EINVAL).
TEST_F(DatabaseTest, FieldTablesAreValidated) {
  struct Case {
    const char* name;
    std::vector<FieldDef> fields;
  } cases[] = {
      {"overlap", {field(0, 10, 24, 0), field(9, 5, 24, 0)}},
      {"past the record", {field(0, 41, 24, 0)}},
      {"empty field", {field(0, 0, 24, 0)}},
      {"type 27", {field(0, 4, 27, 0)}},
      {"flags 4", {field(0, 4, 24, 4)}},
      {"key without index name", {field(0, 4, 24, field_key)}},
      {"no fields", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(
        field_table_valid(record_size, static_cast<int>(c.fields.size()), c.fields.data()));
    EXPECT_EQ(Database::create(data().c_str(), record_size, static_cast<int>(c.fields.size()),
                               c.fields.data()),
              -1);
    EXPECT_EQ(engine_error, 22);
  }
  // Checked after all the refused creates: the table is validated before the data file is made.
  EXPECT_FALSE(std::filesystem::exists(data()));
  EXPECT_TRUE(field_table_valid(record_size, 3, people));
}

TEST_F(DatabaseTest, UniqueFieldRefusesASecondRecordWithTheSameValue) {
  Database* database = open_new();
  ASSERT_EQ(Database::insert(database, person("Ann", "Oslo").data()), 0);
  ASSERT_EQ(Database::insert(database, person("Bob", "Oslo").data()), 0);
  Bytes before = read_file(data());
  // The city differs, so the name alone is the reason for the refusal. The check at the end would
  // report a "Rome" key left behind in the city index.
  EXPECT_EQ(Database::insert(database, person("Ann", "Rome").data()), -1);
  EXPECT_EQ(engine_error, -67);
  EXPECT_EQ(read_file(data()), before);
  EXPECT_EQ(name(database), "Bob");  // the current record is the one before the refusal
  ASSERT_EQ(Database::close(database), 0);
  expect_sound();
}

// Two records share a city: the non-unique index takes both, and a search lands on the one
// with the lower block number.
TEST_F(DatabaseTest, EqualValuesInANonUniqueFieldAreOrderedByBlock) {
  Database* database = open_new();
  ASSERT_EQ(Database::insert(database, person("Zed", "Oslo").data()), 0);    // block 1
  ASSERT_EQ(Database::insert(database, person("Amy", "Bergen").data()), 0);  // block 2
  ASSERT_EQ(Database::insert(database, person("Max", "Oslo").data()), 0);    // block 3
  ASSERT_EQ(Database::remove(database), 0);                                // Max goes, block 3 free
  ASSERT_EQ(Database::insert(database, person("Kim", "Oslo").data()), 0);  // block 3 again
  EXPECT_EQ(database->records->cursor, 3u);
  // A search takes a pointer to the field's value, not to the record, hence the step of 20 bytes
  // to the city field.
  EXPECT_EQ(Database::key_search(database, 1, person("", "Oslo").data() + 20), 1);
  EXPECT_EQ(name(database), "Zed");
  // By city and then block: Bergen/2, Oslo/1, Oslo/3.
  EXPECT_EQ(walk(database, 1), "Amy Zed Kim ");
  EXPECT_EQ(walk(database, 0), "Amy Kim Zed ");
  ASSERT_EQ(Database::close(database), 0);
  expect_sound();
}

TEST_F(DatabaseTest, KeySearchGivesTheNextRecordOrNoneWhenNotFound) {
  Database* database = open_new();
  for (const char* n : {"Carl", "Anna", "Eric"})
    ASSERT_EQ(Database::insert(database, person(n, "X").data()), 0);
  struct Case {
    const char* sought;
    int result;
    const char* current;
  } cases[] = {{"Anna", 1, "Anna"},
               {"Bert", 0, "Carl"},
               {"A", 0, "Anna"},
               {"Eric", 1, "Eric"},
               {"Fred", 0, "(none)"}};
  // 1 means an exact match. 0 means the current record is the first one above the sought value, as
  // "Bert" gives Carl, or none when nothing is above it, as with "Fred".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sought);
    EXPECT_EQ(Database::key_search(database, 0, person(c.sought, "").data()), c.result);
    EXPECT_EQ(name(database), c.current);
  }
  // Relies on "Fred" being the last case, which leaves no current record.
  Bytes record(record_size);
  EXPECT_EQ(Database::get_record(database, record.data()), -1);
  EXPECT_EQ(engine_error, -65);
  ASSERT_EQ(Database::close(database), 0);
}

TEST_F(DatabaseTest, WalksStartAndEnd) {
  Database* database = open_new();
  EXPECT_EQ(Database::key_first(database, 0), -1);
  EXPECT_EQ(engine_error, -65);
  ASSERT_EQ(Database::insert(database, person("Only", "X").data()), 0);
  ASSERT_EQ(Database::key_first(database, 0), 0);
  // Stepping past the last key is a success with no current record and engine_error 0, unlike
  // key_first on an empty index, which fails with -65.
  ASSERT_EQ(Database::key_next(database, 0), 0);
  EXPECT_EQ(database->records->cursor, 0u);
  EXPECT_EQ(engine_error, 0);
  ASSERT_EQ(Database::key_next(database, 0), 0);  // starts again
  EXPECT_EQ(name(database), "Only");
  // Field 2 exists but is not a key (-66); field 5 is outside the table, an invalid argument (22).
  EXPECT_EQ(Database::key_first(database, 2), -1);
  EXPECT_EQ(engine_error, -66);
  EXPECT_EQ(Database::key_search(database, 5, "x"), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(Database::close(database), 0);
}

// Remove makes the data file's next record current and clears the index cursors: key_next
// starts over, while key_align first puts the cursor on the new current record.
TEST_F(DatabaseTest, RemoveThenNextOrAlign) {
  Database* database = open_new();
  // Data file order: Dan, Bea, Cal (each inserted after the current one); key order: Abe..Dan.
  ASSERT_EQ(Database::insert(database, person("Dan", "X").data()), 0);
  ASSERT_EQ(Database::insert(database, person("Bea", "X").data()), 0);
  ASSERT_EQ(Database::insert(database, person("Cal", "X").data()), 0);
  ASSERT_EQ(Database::insert(database, person("Abe", "X").data()), 0);
  // Data file: Dan Bea Cal Abe. Remove Bea: Cal becomes current.
  ASSERT_EQ(Database::key_search(database, 0, person("Bea", "").data()), 1);
  ASSERT_EQ(Database::remove(database), 0);
  EXPECT_EQ(name(database), "Cal");
  EXPECT_EQ(database->indexes[0]->cursor_node, 0u);
  EXPECT_EQ(database->indexes[1]->cursor_node, 0u);
  // The remaining keys are Abe, Cal and Dan. Starting over gives Abe; an index cursor that had
  // followed the current record Cal would give Dan.
  ASSERT_EQ(Database::key_next(database, 0), 0);
  EXPECT_EQ(name(database), "Abe");

  ASSERT_EQ(Database::key_search(database, 0, person("Abe", "").data()), 1);
  ASSERT_EQ(Database::remove(database), 0);  // Abe was last in the data file: none current
  EXPECT_EQ(database->records->cursor, 0u);
  std::uint32_t dan = 1;
  // This moves the data file's cursor and not the index's. The keys left are Cal and Dan, so
  // without the key_align key_next would start over at Cal; after it, the step goes past Dan to
  // the end.
  ASSERT_EQ(RecordFile::set_cursor(database->records, &dan), 0);
  ASSERT_EQ(Database::key_align(database, 0), 0);
  ASSERT_EQ(Database::key_next(database, 0), 0);
  EXPECT_EQ(database->records->cursor, 0u);  // Dan is the last in key order
  ASSERT_EQ(RecordFile::set_cursor(database->records, nullptr), 0);
  // With no current record there is no key to look for: key_align succeeds and the index cursor is
  // unset.
  ASSERT_EQ(Database::key_align(database, 0), 0);
  EXPECT_EQ(database->indexes[0]->cursor_node, 0u);
  ASSERT_EQ(Database::close(database), 0);
  expect_sound();
}

// Type 24 orders capitals before lower case and stops at the first NUL.
TEST_F(DatabaseTest, TextKeysStopAtTheirNul) {
  Database* database = open_new();
  Bytes lower = person("smith", "X");
  Bytes upper = person("Smith", "X");
  // Bytes 0 to 4 are "Smith" and byte 5 is the NUL, so the junk lies inside the 20-byte field but
  // beyond what the comparison reads.
  std::memcpy(upper.data() + 6, "junk", 4);  // after the NUL
  ASSERT_EQ(Database::insert(database, lower.data()), 0);
  ASSERT_EQ(Database::insert(database, upper.data()), 0);
  EXPECT_EQ(walk(database, 0), "Smith smith ");
  Bytes sought = person("Smith", "");
  std::memcpy(sought.data() + 6, "else", 4);
  EXPECT_EQ(Database::key_search(database, 0, sought.data()), 1);
  // The record with "junk" is found by a key with "else" in the same place.
  EXPECT_EQ(database->records->cursor, 2u);
  EXPECT_EQ(Database::insert(database, sought.data()), -1);  // the same name to type 24
  EXPECT_EQ(engine_error, -67);
  ASSERT_EQ(Database::close(database), 0);
}

TEST_F(DatabaseTest, LocksAndAccess) {
  Database* database = open_new();
  ASSERT_EQ(Database::lock(database, 3), 0);
  EXPECT_EQ(Database::insert(database, person("A", "B").data()), -1);
  EXPECT_EQ(engine_error, -64);
  ASSERT_EQ(Database::lock(database, 0), 0);
  Bytes record(record_size);
  // The database is empty, so there is no current record either: the lock is checked first, giving
  // -64 and not -65.
  EXPECT_EQ(Database::get_record(database, record.data()), -1);
  EXPECT_EQ(engine_error, -64);
  EXPECT_EQ(Database::lock(database, 5), -1);
  EXPECT_EQ(engine_error, 22);
  ASSERT_EQ(Database::close(database), 0);
  // A second close of the same handle is refused with -63.
  EXPECT_EQ(Database::close(database), -1);
  EXPECT_EQ(engine_error, -63);

  Database* reader = Database::open(data().c_str(), "r", 3, people);
  ASSERT_NE(reader, nullptr);
  // A handle opened with "r" can never take the write lock.
  EXPECT_EQ(Database::lock(reader, 4), -1);
  EXPECT_EQ(engine_error, -63);
  ASSERT_EQ(Database::close(reader), 0);
  EXPECT_EQ(Database::open(data().c_str(), "w", 3, people), nullptr);
  EXPECT_EQ(engine_error, 22);
}

TEST_F(DatabaseTest, FlaggedFilesRefuseTheDatabase) {
  struct Case {
    const char* file;
    int flags_offset;
  } cases[] = {{"PEOPLE.KDB", record_header_flags_offset},
               {"PEOPLE.KDX", index_header_flags_offset},
               {"CITY.KDX", index_header_flags_offset}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Start each case afresh: the last one left a flagged file, and create refuses files that
    // exist.
    std::filesystem::remove(data());
    std::filesystem::remove(path("PEOPLE.KDX"));
    std::filesystem::remove(path("CITY.KDX"));
    Database* database = open_new();
    ASSERT_EQ(Database::insert(database, person("A", "B").data()), 0);
    // The lock is given up but the handle stays open, so the flag written next can be noticed only
    // if taking a lock reads the headers again. A refused lock must leave none held.
    ASSERT_EQ(Database::lock(database, 0), 0);
    Bytes bytes = read_file(path(c.file));
    bytes[c.flags_offset] |= update_in_progress;
    write_file(path(c.file), bytes);
    EXPECT_EQ(Database::lock(database, 3), -1);
    EXPECT_EQ(engine_error, -62);
    EXPECT_EQ(database->flags & slot_locked, 0);
    ASSERT_EQ(Database::close(database), 0);
    EXPECT_EQ(Database::open(data().c_str(), "r", 3, people), nullptr);
    EXPECT_EQ(engine_error, -62);
    EXPECT_TRUE(check_database(data().c_str(), 3, people).update_flag_set);
  }
}

TEST_F(DatabaseTest, IndexOfTheWrongKeySizeIsNoticed) {
  ASSERT_EQ(Database::close(open_new()), 0);
  FieldDef shorter[3] = {people[0], people[1], people[2]};
  // Key size becomes 19 + 4 = 23 against the 24 in the index header. Open and lock both accept
  // this; the difference is reported by the first use of the index.
  shorter[0].length = 19;
  Database* database = Database::open(data().c_str(), "r", 3, shorter);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 3), 0);
  EXPECT_EQ(Database::key_search(database, 0, "Ann"), -1);
  EXPECT_EQ(engine_error, -69);
  ASSERT_EQ(Database::close(database), 0);
}

TEST_F(DatabaseTest, IndexMissingTheCurrentRecordIsDamage) {
  Database* database = open_new();
  ASSERT_EQ(Database::insert(database, person("Ann", "Oslo").data()), 0);
  // Take the record's key out of the name index behind the database's back.
  Bytes key = person("Ann", "");
  // An index key is the field's 20 bytes followed by the block number, so the 40-byte record is
  // cut to 24 and the number put in at offset 20.
  key.resize(24);
  put_u32(key.data() + 20, database->records->cursor);
  ASSERT_EQ(BTreeIndex::remove(database->indexes[0], key.data()), 0);
  EXPECT_EQ(Database::key_align(database, 0), -1);
  EXPECT_EQ(engine_error, -62);
  EXPECT_EQ(Database::key_align(database, 1), 0);
  // Removing it finds the key missing: nothing is removed, the city key is put back.
  EXPECT_EQ(Database::remove(database), -1);
  EXPECT_EQ(engine_error, -62);
  EXPECT_EQ(RecordFile::record_count(database->records), 1u);
  EXPECT_EQ(BTreeIndex::key_count(database->indexes[1]), 1u);
  ASSERT_EQ(Database::close(database), 0);
  CheckReport report = check_database(data().c_str(), 3, people);
  // Exactly one fault: a city key lost in the failed remove would add a second.
  ASSERT_EQ(report.faults.size(), 1u) << faults_of(report);
  EXPECT_EQ(report.faults[0], "PEOPLE.KDX: record 1 has no key in the index");
}

// Another process holding the database: a lock fails at once with the system's 11 and leaves
// none of the files locked, so the lock can be tried again.
TEST_F(DatabaseTest, LockHeldByAnotherProcessFailsWithElevenAndHoldsNothing) {
  ASSERT_EQ(Database::close(open_new()), 0);
  // The child opens a handle of its own and takes the write lock. The constructor waits for its
  // answer, so the lock is in place, or known to have failed, before the test goes on.
  LockHolder holder([&]() {
    Database* database = Database::open(data().c_str(), "r+", 3, people);
    return database != nullptr && Database::lock(database, 4) == 0;
  });
  ASSERT_TRUE(holder.took());
  Database* database = Database::open(data().c_str(), "r+", 3, people);
  ASSERT_NE(database, nullptr);
  for (int type : {1, 3, 4}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Database::lock(database, type), -1);
    EXPECT_EQ(engine_error, 11);
    EXPECT_EQ(database->flags & slot_locked, 0);
  }
  // Waits for the child to exit, which frees its lock, so the next attempt cannot race with it.
  holder.release();
  EXPECT_EQ(Database::lock(database, 4), 0);
  ASSERT_EQ(Database::close(database), 0);
}

TEST_F(DatabaseTest, TwentySlots) {
  // A single field without a key needs no index file, so every open concerns the data file alone.
  const FieldDef plain[1] = {field(0, 4, field_type_raw, 0)};
  ASSERT_EQ(Database::create(data().c_str(), 4, 1, plain), 0);
  std::vector<Database*> open;
  for (int i = 0; i < engine_slot_count; ++i) {
    Database* database = Database::open(data().c_str(), "r", 1, plain);
    ASSERT_NE(database, nullptr) << i << " " << engine_error;
    open.push_back(database);
  }
  // One more than engine_slot_count handles: refused with -61, while those already open can still
  // be closed normally.
  EXPECT_EQ(Database::open(data().c_str(), "r", 1, plain), nullptr);
  EXPECT_EQ(engine_error, -61);
  for (Database* database : open) ASSERT_EQ(Database::close(database), 0);
}

}  // namespace

// Six programs that find the database missing at once, each storing 20 records the way the
// module does (open; when there is no database, make it and open it then), 20 times over in
// an empty directory: exactly one makes it, nobody opens it half made, every record is stored.
TEST_F(DatabaseTest, MakersOfOneMissingDatabaseAllUseTheOneThatIsMade) {
  constexpr int makers = 6;
  constexpr int records_each = 20;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::filesystem::path dir = directory / ("round" + std::to_string(round));
    std::filesystem::create_directories(dir);
    const std::string data = (dir / "PEOPLE.KDB").string();
    std::vector<pid_t> children;
    for (int maker = 0; maker < makers; ++maker) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int i = 0; i < records_each; ++i) {
          Database* database = Database::open(data.c_str(), "r+", 3, people);
          if (database == nullptr && engine_error == 2) {
            if (Database::create(data.c_str(), record_size, 3, people) != 0 && engine_error != 17)
              _exit(10);
            database = Database::open(data.c_str(), "r+", 3, people);
          }
          if (database == nullptr) _exit(11);
          int locked = -1;
          for (int attempt = 0; attempt < 5000 && locked != 0; ++attempt) {
            locked = Database::lock(database, 4);
            if (locked != 0 && engine_error != 11) _exit(12);
            if (locked != 0) usleep(200);
          }
          if (locked != 0) _exit(13);
          const std::string name = "m" + std::to_string(maker) + "r" + std::to_string(i);
          if (Database::insert(database, person(name.c_str(), "Oslo").data()) != 0) _exit(14);
          if (Database::close(database) != 0) _exit(15);
        }
        _exit(0);
      }
      children.push_back(child);
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a maker failed with " << WEXITSTATUS(status);
    }
    Database* database = Database::open(data.c_str(), "r", 3, people);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 3), 0);
    EXPECT_EQ(RecordFile::record_count(database->records),
              static_cast<std::uint32_t>(makers * records_each));
    ASSERT_EQ(Database::close(database), 0);
    CheckReport report = check_database(data.c_str(), 3, people);
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
    if (HasFailure()) return;
  }
}

// A lock looks at each file of the database once, the change log included, by its name (for
// its length and whether another program renamed a new file over it), and reads the log's
// header and the record head after it; unlocking looks at nothing. A file replaced since is
// found and opened.
TEST_F(DatabaseTest, ALockLooksAtEachOfItsFilesOnce) {
  Database* database = open_new();
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::insert(database, person("Ann", "Oslo").data()), 0);
  ASSERT_EQ(Database::lock(database, 0), 0);
  for (int type : {3, 4}) {
    SCOPED_TRACE(type);
    clear_file_fault();
    ASSERT_EQ(Database::lock(database, type), 0);
    EXPECT_EQ(file_call_counts().stats, 4);  // the data file, two indexes and the log
    // The three headers, the log's header and its record head.
    EXPECT_EQ(file_call_counts().reads, 5);
    clear_file_fault();
    ASSERT_EQ(Database::lock(database, 0), 0);
    EXPECT_EQ(file_call_counts().stats, 0);
  }
  // Another program's copy renamed over the data file, with a record more.
  Database* other = Database::open(data().c_str(), "r+", 3, people);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Database::close(other), 0);
  std::filesystem::copy_file(data(), path("NEW.KDB"));
  std::filesystem::rename(path("NEW.KDB"), data());
  ASSERT_EQ(Database::lock(database, 3), 0);
  EXPECT_EQ(RecordFile::record_count(database->records), 1u);
  EXPECT_EQ(Database::key_search(database, 0, person("Ann", "").data()), 1);
  ASSERT_EQ(Database::close(database), 0);
}

// A change is made durable by one sync, of its log, and its record mostly goes where the log
// has written already: the log grows by stretches of 16 KB or more now and then, never by each
// record, so that the sync has the record to write and no new length of the file.
namespace {
std::vector<int> synced_handles;
void note_sync(char kind, long, int handle) {
  if (kind == 's') synced_handles.push_back(handle);
}
}  // namespace

TEST_F(DatabaseTest, EachChangeSyncsItsLogOnceWithinWhatTheLogHasWritten) {
  Database* database = open_new();
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::insert(database, person("Ann", "Oslo").data()), 0);
  const std::string log = path("PEOPLE.KDL");
  std::uintmax_t length = std::filesystem::file_size(log);
  int growths = 0;
  synced_handles.clear();
  set_file_observer(note_sync);
  struct Step {
    const char* name;
    bool insert;
  };
  int made = 0;
  for (int round = 0; round < 20; ++round) {
    for (const Step& step : {Step{"insert", true}, Step{"remove", false}}) {
      SCOPED_TRACE(std::string(step.name) + " " + std::to_string(round));
      const Bytes record = person("P" + std::to_string(round), "Rome");
      if (step.insert) {
        ASSERT_EQ(Database::insert(database, record.data()), 0);
      } else {
        ASSERT_EQ(Database::key_search(database, 0, record.data()), 1);
        ASSERT_EQ(Database::remove(database), 0);
      }
      ++made;
      ASSERT_EQ(synced_handles.size(), static_cast<std::size_t>(made));
      EXPECT_EQ(synced_handles.back(), database->log.handle);
      const std::uintmax_t now = std::filesystem::file_size(log);
      if (now != length) {
        EXPECT_GE(now, length + 16 * 1024) << "grown by less than a stretch";
        ++growths;
      }
      length = now;
    }
  }
  EXPECT_LE(growths, 2) << "the log grew by " << growths << " stretches for " << made
                        << " changes, to " << length << " bytes";
  set_file_observer(nullptr);
  ASSERT_EQ(Database::close(database), 0);
  expect_sound();
}

// Another program renamed new files over the database and still holds the old ones while it
// finishes: a handle opened before the rename locks the new files at once, instead of being
// refused by the old ones.
TEST_F(DatabaseTest, ALockTakesTheNewFilesWhileTheOldOnesAreStillHeld) {
  Database* database = open_new();
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::insert(database, person("Ann", "Oslo").data()), 0);
  ASSERT_EQ(Database::lock(database, 0), 0);
  // The new files: copies, made under other names.
  for (const char* name : {"PEOPLE.KDB", "PEOPLE.KDX", "CITY.KDX"})
    std::filesystem::copy_file(path(name), path(std::string(name) + ".new"));
  // The other program holds the old files, then renames the new ones over them.
  LockHolder holder([&]() {
    Database* old = Database::open(data().c_str(), "r+", 3, people);
    if (old == nullptr || Database::lock(old, 4) != 0) return false;
    for (const char* name : {"CITY.KDX", "PEOPLE.KDX", "PEOPLE.KDB"})
      std::filesystem::rename(path(std::string(name) + ".new"), path(name));
    return true;
  });
  ASSERT_TRUE(holder.took());
  EXPECT_EQ(Database::lock(database, 4), 0) << engine_error_text(engine_error);
  EXPECT_EQ(Database::insert(database, person("Bob", "Rome").data()), 0);
  ASSERT_EQ(Database::close(database), 0);
  holder.release();
  database = Database::open(data().c_str(), "r", 3, people);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 3), 0);
  EXPECT_EQ(RecordFile::record_count(database->records), 2u);
  ASSERT_EQ(Database::close(database), 0);
  CheckReport report = check_database(data().c_str(), 3, people);
  EXPECT_TRUE(report.faults.empty()) << faults_of(report);
}

// A handle whose lock a new data file refused (another program renamed it over the old one,
// and a third held it) has the new file from then on. When the file it was opened on comes
// back under the name (kept under another name and renamed back), its next lock works in that
// file: the identity of a file the handle let go of is not the handle's, whether that file
// comes back or the file system gives its number to a file made later.
TEST_F(DatabaseTest, ALockRefusedByANewFileFollowsTheOldOneBackUnderItsName) {
  Database* first = open_new();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(Database::insert(first, person("Ann", "Oslo").data()), 0);
  ASSERT_EQ(Database::close(first), 0);
  const char* const names[] = {"PEOPLE.KDB", "PEOPLE.KDX", "CITY.KDX"};
  Database* database = Database::open(data().c_str(), "r+", 3, people);
  ASSERT_NE(database, nullptr);
  // The files kept under other names, and copies renamed over them.
  for (const char* name : names) {
    std::filesystem::create_hard_link(path(name), path(std::string("kept-") + name));
    std::filesystem::copy_file(path(name), path(std::string("new-") + name));
  }
  for (const char* name : names) std::filesystem::rename(path(std::string("new-") + name), path(name));
  {
    LockHolder holder([&]() {
      Database* other = Database::open(data().c_str(), "r+", 3, people);
      return other != nullptr && Database::lock(other, 4) == 0;
    });
    ASSERT_TRUE(holder.took());
    EXPECT_NE(Database::lock(database, 4), 0);
    EXPECT_EQ(engine_error, 11);
  }
  for (const char* name : names) std::filesystem::rename(path(std::string("kept-") + name), path(name));

  ASSERT_EQ(Database::lock(database, 4), 0) << engine_error_text(engine_error);
  EXPECT_EQ(Database::insert(database, person("Bob", "Rome").data()), 0);
  ASSERT_EQ(Database::close(database), 0);
  database = Database::open(data().c_str(), "r", 3, people);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 3), 0);
  EXPECT_EQ(RecordFile::record_count(database->records), 2u);
  EXPECT_EQ(walk(database, 0), "Ann Bob ");
  ASSERT_EQ(Database::close(database), 0);
  expect_sound();
}
