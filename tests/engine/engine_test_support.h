// Helpers shared by the engine tests: a scratch directory per test, whole-file reads, a
// little-endian byte builder for writing file images by hand, field descriptors, and a child
// process that holds a lock.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/check.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/file_io.h"

using Bytes = std::vector<std::uint8_t>;

// A fresh directory for each test, in memory where the machine has /dev/shm so that the many
// syncs of the engine cost nothing; removed afterwards.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_file_fault();
    set_file_observer(nullptr);
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kavro-engine-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    clear_file_fault();
    set_file_observer(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::string path(const std::string& name) const { return (directory / name).string(); }

  std::filesystem::path directory;
};

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Builds a file image field by field, in the order of its layout.
struct Image {
  Bytes bytes;
  Image& u16(std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  Image& u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Image& text(const std::string& value, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(i < value.size() ? value[i] : 0);
    return *this;
  }
  Image& zeros(std::size_t count) {
    bytes.insert(bytes.end(), count, 0);
    return *this;
  }
};

// One field descriptor of a schema table.
inline FieldDef field(std::uint16_t offset, std::uint16_t length, std::uint16_t type,
                      std::uint16_t flags, const char* index_name = "") {
  FieldDef definition;
  definition.offset = offset;
  definition.length = length;
  definition.type = type;
  definition.flags = flags;
  std::strncpy(definition.index_name, index_name, sizeof definition.index_name - 1);
  return definition;
}

// The people of the database tests, 40-byte records: name (unique key), city (key, not unique,
// so the index has ties) and a raw note.
constexpr std::uint16_t people_record_size = 40;
inline const FieldDef people[3] = {
    field(0, 20, field_type_text, field_key | field_unique, "PEOPLE.KDX"),
    field(20, 10, field_type_text, field_key, "CITY.KDX"),
    field(30, 10, field_type_raw, 0),
};

// Another process holding a lock: the child takes it with take_lock (true when taken) and keeps
// it until release, or until the holder goes out of scope.
class LockHolder {
 public:
  template <typename TakeLock>
  explicit LockHolder(TakeLock take_lock) {
    if (pipe(ready_) != 0 || pipe(done_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      char byte = take_lock() ? 'y' : 'n';
      (void)!write(ready_[1], &byte, 1);
      (void)!read(done_[0], &byte, 1);
      _exit(0);
    }
    char byte = 0;
    took_ = child_ > 0 && read(ready_[0], &byte, 1) == 1 && byte == 'y';
  }
  ~LockHolder() {
    release();
    for (int fd : {ready_[0], ready_[1], done_[0], done_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool took() const { return took_; }
  // Lets the child end, which gives the lock back.
  void release() {
    if (child_ <= 0) return;
    (void)!write(done_[1], "x", 1);
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
  }

 private:
  int ready_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t child_ = -1;
  bool took_ = false;
};

// Formats the checker's fault lines for a failure message.
inline std::string faults_of(const CheckReport& report) {
  std::string text;
  for (const std::string& line : report.faults) text += line + "\n";
  return text.empty() ? "(none)" : text;
}
