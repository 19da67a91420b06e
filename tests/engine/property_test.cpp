// Random sequences of inserts, deletes, searches and walks, checked after every step against a
// std::set / std::map model and the structural checker, with the files reopened midway.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>

#include "engine/btree_index.h"
#include "engine/database.h"
#include "engine_test_support.h"

namespace {

// A share of inserts that rises, then falls, so the tree grows, shrinks to almost nothing and
// grows again: splits, redistributions and merges at every level all happen.
int insert_percent(int step, int steps) {
  // Integer division cuts the run into four equal phases: with 3000 steps, step 749 gives 0, step
  // 750 gives 1 and step 2999 gives 3. step must stay below steps, or the index runs off the
  // table.
  int phase = step * 4 / steps;
  static const int percents[4] = {75, 50, 5, 70};
  return percents[phase];
}

// Unsigned ascending order is also the order of the std::set model, which is what lets walks of
// the two be compared directly.
const KeyDescriptor number_key[1] = {{0, 4, compare_uint32, key_ascending}};

// The parameter is the order handed to BTreeIndex::create.
class IndexProperty : public EngineTest, public ::testing::WithParamInterface<int> {};

// A step makes one insert or delete on both the index and the set, then compares a search, a walk
// of up to four keys, the key count and the structure of the file. Values come from 0 to 399, so
// with 3000 steps duplicate inserts and deletes of absent keys come up as well.
TEST_P(IndexProperty, AgreesWithASetAndChecksCleanAfterEveryStep) {
  const int order = GetParam();
  const int steps = 3000;
  const std::string file = path("index.kdx");
  ASSERT_EQ(BTreeIndex::create(file.c_str(), static_cast<std::uint16_t>(order), 4, 1, number_key),
            0);
  // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value; the
  // callers assert that the pointer is not null.
  auto open = [&]() {
    BTreeIndex* index = BTreeIndex::open(file.c_str(), "r+", 1, number_key);
    EXPECT_NE(index, nullptr);
    EXPECT_EQ(BTreeIndex::lock(index, 4), 0);
    return index;
  };
  BTreeIndex* index = open();
  ASSERT_NE(index, nullptr);
  std::set<std::uint32_t> model;
  // A fixed seed for each order (1003, 1004 and 1011) makes a failing step repeatable, since the
  // standard defines the sequence of std::mt19937.
  std::mt19937 random(1000 + order);
  std::uint32_t tallest = 0;
  bool shrank = false;
  auto key_bytes = [](std::uint32_t value) {
    Bytes bytes(4);
    put_u32(bytes.data(), value);
    return bytes;
  };
  // Captures index by reference, so it reads the reopened index after the variable is replaced
  // midway.
  auto current = [&]() {
    Bytes bytes(4);
    EXPECT_EQ(BTreeIndex::current_key(index, bytes.data()), 0);
    return get_u32(bytes.data());
  };
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::uint32_t value = random() % 400;
    int roll = static_cast<int>(random() % 100);
    if (roll < insert_percent(step, steps)) {
      int result = BTreeIndex::insert(index, key_bytes(value).data());
      // second is true when the value was not in the set yet, and this decides whether the index
      // had to accept the key or refuse it as a duplicate.
      bool fresh = model.insert(value).second;
      ASSERT_EQ(result, fresh ? 0 : -1);
      if (fresh) {
        ASSERT_EQ(current(), value);  // the cursor ends on the new key
      } else {
        ASSERT_EQ(engine_error, -47);
      }
    } else {
      // The emptiness test must come first: it keeps the modulo below from dividing by zero.
      if (!model.empty() && random() % 2 == 0) {
        // Half of the deletes aim at a key that is there, so the tree does shrink.
        value = *std::next(model.begin(), static_cast<long>(random() % model.size()));
      }
      int result = BTreeIndex::remove(index, key_bytes(value).data());
      bool present = model.erase(value) == 1;
      ASSERT_EQ(result, present ? 0 : -1);
      if (!present) {
        ASSERT_EQ(engine_error, -46);
      }
    }
    // A search, then a short walk from where it lands.
    std::uint32_t sought = random() % 410;
    // The return value tells an exact hit from a miss, but both leave the cursor on the first key
    // not below sought, as lower_bound does. With keys 5 and 9, a search for 6 returns 0 and lands
    // on 9. Values from 400 to 409 lie above all keys and leave no current key.
    ASSERT_EQ(BTreeIndex::search(index, key_bytes(sought).data()), model.count(sought) ? 1 : 0);
    auto expected = model.lower_bound(sought);
    for (int i = 0; i < 4; ++i) {
      // cursor_node 0 means that no key is current, so current() must not be asked here.
      if (expected == model.end()) {
        ASSERT_EQ(index->cursor_node, 0u);
        break;
      }
      ASSERT_EQ(current(), *expected);
      ++expected;
      ASSERT_EQ(BTreeIndex::next(index), 0);
    }
    ASSERT_EQ(BTreeIndex::key_count(index), model.size());
    tallest = std::max(tallest, BTreeIndex::height(index));
    // Counts only a fall of at least two levels below the tallest tree so far: after a height of
    // 3, a height of 1 counts and 2 does not.
    shrank = shrank || BTreeIndex::height(index) + 1 < tallest;
    if (step % 100 == 0) {
      // A whole walk from the first key.
      std::vector<std::uint32_t> walked;
      // If first fails, walked stays empty, and the comparison below then passes only if the model
      // is empty too.
      if (BTreeIndex::first(index) == 0) {
        while (index->cursor_node != 0) {
          walked.push_back(current());
          ASSERT_EQ(BTreeIndex::next(index), 0);
        }
      }
      ASSERT_EQ(walked, std::vector<std::uint32_t>(model.begin(), model.end()));
    }
    // The model is kept across the reopening, so the following steps check that the tree in the
    // file holds all earlier changes.
    if (step == steps / 2) {
      ASSERT_EQ(BTreeIndex::close(index), 0);
      index = open();
      ASSERT_NE(index, nullptr);
    }
    // The checker gets the path and not the open index, so it judges what has reached the file
    // while the index is still in use.
    CheckReport report = check_index(file.c_str(), 1, number_key);
    ASSERT_TRUE(report.faults.empty()) << faults_of(report);
  }
  ASSERT_EQ(BTreeIndex::close(index), 0);
  // The sequence must have grown the tree to three levels and merged it down again.
  EXPECT_GE(tallest, 3u);
  EXPECT_TRUE(shrank);
}

INSTANTIATE_TEST_SUITE_P(Orders, IndexProperty, ::testing::Values(3, 4, 11));

// A database of a unique text name and a non-unique 16-bit group, against a map of names.
class DatabaseProperty : public EngineTest {};

TEST_F(DatabaseProperty, AgreesWithAMapAndChecksCleanAfterEveryStep) {
  // The fields fill the 24 bytes without gaps: 0 to 11, 12 to 13 and 14 to 23. Fields 0 and 1 have
  // indexes, and the key calls below name an index by the same number.
  const FieldDef fields[3] = {
      field(0, 12, field_type_text, field_key | field_unique, "NAMES.KDX"),
      field(12, 2, 6, field_key, "GROUPS.KDX"),
      field(14, 10, field_type_raw, 0, ""),
  };
  const std::uint16_t size = 24;
  const int steps = 3000;
  const std::string data = path("THINGS.KDB");
  ASSERT_EQ(Database::create(data.c_str(), size, 3, fields), 0);
  auto open = [&]() {
    Database* database = Database::open(data.c_str(), "r+", 3, fields);
    EXPECT_NE(database, nullptr);
    EXPECT_EQ(Database::lock(database, 4), 0);
    return database;
  };
  Database* database = open();
  ASSERT_NE(database, nullptr);

  struct Thing {
    std::uint16_t group;
    std::uint32_t block;
  };
  // The block is kept because it decides the order of records with equal groups.
  std::map<std::string, Thing> model;
  std::mt19937 random(77);
  // 7919 and 1000 share no factor, so numbers below 1000 give distinct names, out of numeric
  // order: 1 gives "n919" and 2 gives "n838". Names have at most four characters, which record_of
  // relies on when it copies them unchecked into the 12-byte field.
  auto name_of = [](unsigned number) { return "n" + std::to_string(number * 7919 % 1000); };
  auto record_of = [&](const std::string& name, std::uint16_t group) {
    Bytes record(size, 0);
    std::memcpy(record.data(), name.data(), name.size());
    put_u16(record.data() + 12, group);
    std::memcpy(record.data() + 14, name.data(), std::min<std::size_t>(name.size(), 10));
    return record;
  };
  auto current_name = [&]() {
    char value[12];
    // A failed read stands for "no current record", which lets a walk past the last name be
    // compared as a plain string.
    if (Database::get_field(database, 0, value) != 0) return std::string("(none)");
    return std::string(value, strnlen(value, 12));
  };

  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::string name = name_of(random() % 250);
    int roll = static_cast<int>(random() % 100);
    if (roll < insert_percent(step, steps)) {
      auto group = static_cast<std::uint16_t>(random() % 9);
      // Insert after a random record, or in front of all.
      if (!model.empty() && random() % 3 != 0) {
        // Hit or miss are both fine, as the search serves only to place the cursor that the insert
        // starts from.
        ASSERT_GE(Database::key_search(database, 0, record_of(name_of(random() % 250), 0).data()),
                  0);
      }
      int result = Database::insert(database, record_of(name, group).data());
      if (model.count(name)) {
        // A name already there must be refused, and the model stays as it was, so the later checks
        // would show a half-made insert.
        ASSERT_EQ(result, -1);
        ASSERT_EQ(engine_error, -67);
      } else {
        ASSERT_EQ(result, 0) << engine_error;
        ASSERT_EQ(current_name(), name);
        // The insert leaves the cursor on the new record, so its block number can be read here.
        model[name] = Thing{group, database->records->cursor};
      }
    } else {
      int found = Database::key_search(database, 0, record_of(name, 0).data());
      ASSERT_EQ(found, model.count(name) ? 1 : 0);
      if (found == 1) {
        // remove takes the current record, so it depends on the exact hit of the search just
        // above.
        ASSERT_EQ(Database::remove(database), 0);
        model.erase(name);
      }
    }
    // A search lands on the name or the next one in key order.
    std::string sought = name_of(random() % 260);
    // Numbers 250 to 259 give names that are never inserted, so some searches are certain to miss.
    ASSERT_EQ(Database::key_search(database, 0, record_of(sought, 0).data()),
              model.count(sought) ? 1 : 0);
    auto expected = model.lower_bound(sought);
    ASSERT_EQ(current_name(), expected == model.end() ? "(none)" : expected->first);
    if (expected != model.end()) {
      // Aligning index 0 must not disturb the walk: the next step still has to reach the name
      // after the one found.
      ASSERT_EQ(Database::key_align(database, 0), 0);
      ASSERT_EQ(Database::key_next(database, 0), 0);
      ++expected;
      ASSERT_EQ(current_name(), expected == model.end() ? "(none)" : expected->first);
    }
    if (step % 50 == 0) {
      // Whole walks: by name, and by group with equal groups in block order.
      std::vector<std::string> by_name;
      std::vector<std::pair<std::uint16_t, std::uint32_t>> by_group;
      // With an empty model the walks are skipped, and the empty lists are compared with each
      // other.
      if (!model.empty()) {
        ASSERT_EQ(Database::key_first(database, 0), 0);
        while (database->records->cursor != 0) {
          by_name.push_back(current_name());
          ASSERT_EQ(Database::key_next(database, 0), 0);
        }
        ASSERT_EQ(Database::key_first(database, 1), 0);
        while (database->records->cursor != 0) {
          Bytes group(2);
          ASSERT_EQ(Database::get_field(database, 1, group.data()), 0);
          by_group.emplace_back(get_u16(group.data()), database->records->cursor);
          ASSERT_EQ(Database::key_next(database, 1), 0);
        }
      }
      std::vector<std::string> names;
      std::vector<std::pair<std::uint16_t, std::uint32_t>> groups;
      for (const auto& [n, thing] : model) {
        names.push_back(n);
        groups.emplace_back(thing.group, thing.block);
      }
      // Pairs sort by group and then by block, so (3, 7) comes before (3, 9) and both before (4,
      // 1), the order demanded of the group index.
      std::sort(groups.begin(), groups.end());
      ASSERT_EQ(by_name, names);
      ASSERT_EQ(by_group, groups);
    }
    // Reopens at steps 1000 and 2000; the block numbers held in the model must stay valid across
    // it.
    if (step == steps / 3 || step == 2 * steps / 3) {
      ASSERT_EQ(Database::close(database), 0);
      database = open();
      ASSERT_NE(database, nullptr);
    }
    CheckReport report = check_database(data.c_str(), 3, fields);
    ASSERT_TRUE(report.faults.empty()) << faults_of(report);
  }
  ASSERT_EQ(RecordFile::record_count(database->records), model.size());
  ASSERT_EQ(Database::close(database), 0);
}

}  // namespace
