// What a power cut may leave: only what was synced is sure to be on the disk, and any write
// made since the file's last sync may or may not be. The files of a database must then always
// be refused (the data file's update flag on the disk) or whole, and a change that returned
// must be on the disk complete. The test follows every write and sync of inserts and deletes,
// keeping the image each file had at its last sync, and checks before every call:
// - while anything but the data file's flag differs from its synced image, the synced data
//   file has its flag set, so no mix of those writes reaching the disk goes unnoticed;
// - while the flag is cleared in the file but set in its synced image, everything else is
//   synced already, so the clear can reach the disk only after the change it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/database.h"
#include "engine/record_file.h"
#include "engine/update_flag.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[2] = {
    field(0, 12, field_type_text, field_key | field_unique, "POWER.KDX"),
    field(12, 6, field_type_text, field_key, "POWERTWN.KDX"),
};

struct Watch {
  std::string data;                 // the data file
  std::vector<std::string> files;   // it and its indexes
  std::map<std::string, Bytes> synced;
  std::vector<std::string> faults;  // what broke the rules, and where
  std::string step;                 // the change under way
};
Watch* watch = nullptr;

std::string path_of(int handle) {
  char target[4096];
  ssize_t length = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), target,
                            sizeof target - 1);
  return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

bool flag_set(const Bytes& data_file) {
  return data_file.size() >= record_header_size &&
         (get_u16(data_file.data() + record_header_flags_offset) & update_in_progress) != 0;
}

// The data file with its flags word left out, for comparing all but the flag.
Bytes without_flag(Bytes data_file) {
  if (data_file.size() >= record_header_size) {
    data_file[record_header_flags_offset] = 0;
    data_file[record_header_flags_offset + 1] = 0;
  }
  return data_file;
}

void check_rules(const char* when) {
  const Bytes data_now = read_file(watch->data);
  const Bytes& data_synced = watch->synced[watch->data];
  bool others_differ = without_flag(data_now) != without_flag(data_synced);
  for (const std::string& file : watch->files) {
    if (file != watch->data && read_file(file) != watch->synced[file]) others_differ = true;
  }
  if (others_differ && !flag_set(data_synced))
    watch->faults.push_back(watch->step + ", " + when + ": changed while the flag is not synced");
  if (!flag_set(data_now) && flag_set(data_synced) && others_differ)
    watch->faults.push_back(watch->step + ", " + when + ": flag cleared before the change synced");
}

void observe(char kind, long number, int handle) {
  std::string when = std::string(kind == 's' ? "sync " : "write ") + std::to_string(number);
  check_rules(when.c_str());
  if (kind != 's') return;
  std::string file = path_of(handle);
  if (watch->synced.count(file) != 0) watch->synced[file] = read_file(file);
}

class PowerCutTest : public EngineTest {};

TEST_F(PowerCutTest, InsertsAndDeletesKeepTheDiskRefusedOrWhole) {
  Watch state;
  watch = &state;
  state.data = std::filesystem::canonical(directory).string() + "/POWER.KDB";
  ASSERT_EQ(Database::create(state.data.c_str(), 18, 2, fields), 0);
  Database* database = Database::open(state.data.c_str(), "r+", 2, fields);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  state.files = {state.data, path_of(database->indexes[0]->file->handle),
                 path_of(database->indexes[1]->file->handle)};
  for (const std::string& file : state.files) state.synced[file] = read_file(file);

  // A completed change is all on the disk.
  auto all_synced = [&] {
    for (const std::string& file : state.files) {
      EXPECT_EQ(read_file(file), state.synced[file]) << state.step << ": " << file;
    }
  };
  set_file_observer(observe);
  // Enough keys for splits, redistributions and a tree three levels high, then merges.
  const int inserts = 150;
  for (int i = 0; i < inserts; ++i) {
    char record[18] = {};
    std::snprintf(record, 12, "k%07d", (i * 7919) % 100003);
    std::snprintf(record + 12, 6, "t%d", i % 7);
    state.step = "insert " + std::to_string(i + 1);
    ASSERT_EQ(Database::insert(database, record), 0) << state.step;
    all_synced();
  }
  for (int i = 0; i < inserts; i += 2) {
    char value[12] = {};
    std::snprintf(value, 12, "k%07d", (i * 7919) % 100003);
    state.step = "delete " + std::to_string(i / 2 + 1);
    ASSERT_EQ(Database::key_search(database, 0, value), 1) << state.step;
    ASSERT_EQ(Database::remove(database), 0) << state.step;
    all_synced();
  }
  set_file_observer(nullptr);
  ASSERT_EQ(Database::close(database), 0);
  watch = nullptr;
  for (const std::string& fault : state.faults) ADD_FAILURE() << fault;
  EXPECT_TRUE(check_database(state.data.c_str(), 2, fields).faults.empty());
}

}  // namespace
