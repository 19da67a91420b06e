// One-pass building: the files come out byte for byte as the engine's inserts of the same
// records in the same order leave them, whatever the order and the tree's height; a taken
// unique value is refused and named; existing files and failing writes and syncs are handled;
// each file is written and synced once, at the end.
#include "engine/bulk_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "engine_test_support.h"

namespace {

constexpr std::uint16_t record_size = people_record_size;

Bytes person(int number) {
  Image image;
  char name[20];
  std::snprintf(name, sizeof name, "name %05d", number);
  image.text(name, 20).text("city " + std::to_string(number % 7), 10).text("note", 10);
  return image.bytes;
}

enum class Order { ascending, descending, shuffled };

std::vector<Bytes> people_in(int count, Order order) {
  std::vector<int> numbers(count);
  for (int i = 0; i < count; ++i) numbers[i] = i;
  if (order == Order::descending) std::reverse(numbers.begin(), numbers.end());
  if (order == Order::shuffled) std::shuffle(numbers.begin(), numbers.end(), std::mt19937(count));
  std::vector<Bytes> records;
  for (int number : numbers) records.push_back(person(number));
  return records;
}

class BulkBuildTest : public EngineTest {
 protected:
  // The engine's way: create, then one insert after another under a write lock.
  void insert_all(const std::string& data, const std::vector<Bytes>& records) {
    ASSERT_EQ(Database::create(data.c_str(), record_size, 3, people), 0);
    Database* database = Database::open(data.c_str(), "r+", 3, people);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    for (const Bytes& record : records) ASSERT_EQ(Database::insert(database, record.data()), 0);
    ASSERT_EQ(Database::close(database), 0);
  }
  void build_all(const std::string& data, const std::vector<Bytes>& records) {
    BulkBuild* build = BulkBuild::begin(data.c_str(), record_size, 3, people);
    ASSERT_NE(build, nullptr) << engine_error_text(engine_error);
    for (const Bytes& record : records) ASSERT_EQ(BulkBuild::add(build, record.data()), 0);
    ASSERT_EQ(BulkBuild::finish(build), 0) << engine_error_text(engine_error);
  }
  void expect_same_files(const std::string& engine_dir, const std::string& built_dir) {
    for (const char* name : {"PEOPLE.KDB", "PEOPLE.KDX", "CITY.KDX"}) {
      Bytes expected = read_file((directory / engine_dir / name).string());
      Bytes built = read_file((directory / built_dir / name).string());
      ASSERT_FALSE(expected.empty());
      EXPECT_TRUE(built == expected) << name << ": " << built.size() << " bytes built, "
                                     << expected.size() << " from the engine";
    }
  }
  std::string in(const std::string& dir) {
    std::filesystem::create_directories(directory / dir);
    return (directory / dir / "PEOPLE.KDB").string();
  }
};

TEST_F(BulkBuildTest, FilesAreTheEnginesByteForByte) {
  // 0 and 1 records, a root leaf just full and just split, and trees of three, four and five levels,
  // each in order, in reverse and shuffled (splits, both redistributions, new roots).
  for (int count : {0, 1, 10, 11, 12, 130, 1500, 6000}) {
    for (Order order : {Order::ascending, Order::descending, Order::shuffled}) {
      SCOPED_TRACE("count " + std::to_string(count) + " order " +
                   std::to_string(static_cast<int>(order)));
      std::string tag = std::to_string(count) + "-" + std::to_string(static_cast<int>(order));
      std::vector<Bytes> records = people_in(count, order);
      insert_all(in("engine" + tag), records);
      build_all(in("built" + tag), records);
      expect_same_files("engine" + tag, "built" + tag);
      CheckReport report = check_database(in("built" + tag).c_str(), 3, people);
      EXPECT_TRUE(report.faults.empty() && !report.update_flag_set) << faults_of(report);
    }
  }
}

// The writes and syncs made on each file, by its name.
struct FileCalls {
  int writes = 0;
  int syncs = 0;
  bool operator==(const FileCalls&) const = default;
};
std::map<std::string, FileCalls> calls_by_file;

void count_call(char kind, long, int handle) {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
  FileCalls& calls = calls_by_file[error ? "?" : path.filename().string()];
  ++(kind == 's' ? calls.syncs : calls.writes);
}

TEST_F(BulkBuildTest, EveryFileIsWrittenAndMadeDurableOnceAtTheEnd) {
  // Enough records for a tree of four levels, and few enough that the data file's blocks stay
  // in memory too until the end: the adds write nothing and sync nothing.
  std::vector<Bytes> records = people_in(1500, Order::shuffled);
  const std::string data = in("counted");
  set_file_observer(count_call);
  calls_by_file.clear();
  BulkBuild* build = BulkBuild::begin(data.c_str(), record_size, 3, people);
  ASSERT_NE(build, nullptr);
  // Making the files syncs each of them once, opening them for the build adds no sync.
  for (const auto& [name, calls] : calls_by_file) EXPECT_LE(calls.syncs, 1) << name;
  calls_by_file.clear();
  for (const Bytes& record : records) ASSERT_EQ(BulkBuild::add(build, record.data()), 0);
  EXPECT_TRUE(calls_by_file.empty()) << calls_by_file.size() << " files touched by the adds";
  ASSERT_EQ(BulkBuild::finish(build), 0);
  set_file_observer(nullptr);
  // The blocks in one write, then the header, then one sync.
  const std::map<std::string, FileCalls> expected = {
      {"PEOPLE.KDB", {2, 1}}, {"PEOPLE.KDX", {2, 1}}, {"CITY.KDX", {2, 1}}};
  std::string seen;
  for (const auto& [name, calls] : calls_by_file)
    seen += name + ": " + std::to_string(calls.writes) + " writes " +
            std::to_string(calls.syncs) + " syncs; ";
  EXPECT_TRUE(calls_by_file == expected) << seen;
}

TEST_F(BulkBuildTest, ATakenUniqueValueIsRefusedAndNamed) {
  std::vector<Bytes> records = people_in(40, Order::shuffled);
  const std::string data = in("built");
  BulkBuild* build = BulkBuild::begin(data.c_str(), record_size, 3, people);
  ASSERT_NE(build, nullptr);
  for (const Bytes& record : records) ASSERT_EQ(BulkBuild::add(build, record.data()), 0);
  // The same name with other bytes after its NUL is the same value to a text field.
  for (std::size_t place : {std::size_t{0}, std::size_t{17}, records.size() - 1}) {
    Bytes again = records[place];
    again[15] = 'x';
    again[35] = 'y';
    std::uint32_t holder = 0;
    EXPECT_EQ(BulkBuild::add(build, again.data(), &holder), -1);
    EXPECT_EQ(engine_error, -67);
    EXPECT_EQ(holder, place + 1);
  }
  ASSERT_EQ(BulkBuild::finish(build), 0);
  insert_all(in("engine"), records);
  expect_same_files("engine", "built");
}

TEST_F(BulkBuildTest, ExistingFilesAreLeftAlone) {
  const std::string data = in("here");
  for (const char* name : {"PEOPLE.KDB", "CITY.KDX"}) {
    std::filesystem::remove_all(directory / "here");
    in("here");
    write_file((directory / "here" / name).string(), Bytes{1, 2, 3});
    EXPECT_EQ(BulkBuild::begin(data.c_str(), record_size, 3, people), nullptr) << name;
    EXPECT_EQ(engine_error, 17);
    EXPECT_EQ(read_file((directory / "here" / name).string()), (Bytes{1, 2, 3}));
    auto entries = std::filesystem::directory_iterator(directory / "here");
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "files made beside " << name;
  }
}

TEST_F(BulkBuildTest, AFailingWriteOrSyncFailsTheBuildAndNothingIsLeft) {
  std::vector<Bytes> records = people_in(300, Order::shuffled);
  struct Case {
    FileFault fault;
    long nth;
    int error;
  };
  // The writes: the data blocks, an index's nodes, its header, the other index's header, the
  // data file's header. The syncs: each index's, then the data file's.
  const Case cases[] = {
      {FileFault::no_space, 1, 28},    {FileFault::no_space, 2, 28},
      {FileFault::no_space, 3, 28},    {FileFault::no_space, 5, 28},
      {FileFault::no_space, 6, 28},    {FileFault::sync_failure, 1, 5},
      {FileFault::sync_failure, 2, 5}, {FileFault::sync_failure, 3, 5},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string folder = "failing" + std::to_string(++number);
    SCOPED_TRACE(folder);
    const std::string data = in(folder);
    BulkBuild* build = BulkBuild::begin(data.c_str(), record_size, 3, people);
    ASSERT_NE(build, nullptr);
    inject_file_fault(c.fault, c.nth);
    for (const Bytes& record : records) BulkBuild::add(build, record.data());
    int finished = BulkBuild::finish(build);
    EXPECT_TRUE(file_fault_happened());
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(engine_error, c.error);
    clear_file_fault();
    EXPECT_TRUE(std::filesystem::is_empty(directory / folder));
  }
  const std::string data = in("abandoned");
  BulkBuild* build = BulkBuild::begin(data.c_str(), record_size, 3, people);
  ASSERT_NE(build, nullptr);
  ASSERT_EQ(BulkBuild::add(build, records[0].data()), 0);
  BulkBuild::abandon(build);
  EXPECT_TRUE(std::filesystem::is_empty(directory / "abandoned"));
}

}  // namespace
