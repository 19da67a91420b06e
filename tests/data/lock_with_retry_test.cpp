// lock_with_retry against a lock held by another process, counting the attempts the system
// sees: this test program stands in for fcntl to count the lock requests made through it. The
// module runs headless here, with its virtual clock, which must not hurry a wait for another
// process: that is real time.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "data_support.h"
#include "engine/engine_test_support.h"
#include "engine/schemas/databases.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace {

bool counting = false;
int lock_requests = 0;  // F_SETLK calls that ask for a lock (not for a release)
// Waiting lock requests still to be held back before they reach the system, as a busy machine
// may hold a process back between arming the wait's timer and making the request.
int waits_to_delay = 0;
constexpr auto kWaitDelay = std::chrono::milliseconds(150);

// Sleeps the whole delay, through the signals that arrive meanwhile.
void sleep_through_signals(std::chrono::milliseconds delay) {
  const auto end = std::chrono::steady_clock::now() + delay;
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_until(end);
}

int forward_fcntl(const char* symbol, int handle, int command, void* argument) {
  using Fcntl = int (*)(int, int, ...);
  static Fcntl real_fcntl = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
  static Fcntl real_fcntl64 = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl64"));
  if (counting && command == F_SETLK && static_cast<struct flock*>(argument)->l_type != F_UNLCK) {
    ++lock_requests;
  }
  if ((command == F_SETLKW || command == F_OFD_SETLKW) && waits_to_delay > 0) {
    --waits_to_delay;
    sleep_through_signals(kWaitDelay);
  }
  Fcntl real = symbol[5] == '6' && real_fcntl64 != nullptr ? real_fcntl64 : real_fcntl;
  return real(handle, command, argument);
}

}  // namespace

extern "C" int fcntl(int handle, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return forward_fcntl("fcntl", handle, command, argument);
}

extern "C" int fcntl64(int handle, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return forward_fcntl("fcntl64", handle, command, argument);
}

namespace {

namespace fs = std::filesystem;

class LockWithRetry : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KAVRO_VIDEO", "headless", 1);
    unsetenv("KAVRO_SCRIPT");
    platform::start_graphics();
    dir_ = fs::path(::testing::TempDir()) / ("kavro-lock-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    data_ = dir_ / "PHONE.KDB";
    data_test::make_database(data_, schema(), {data_test::phone_record("Ada")});
  }
  void TearDown() override {
    holder_.reset();
    fs::remove_all(dir_);
    platform::stop_backend();
  }

  static const DatabaseSchema& schema() { return *find_database_schema("PHONE.KDB"); }

  Database* open(const char* mode) {
    return Database::open(data_.c_str(), mode, schema().field_count, schema().fields);
  }

  // Starts a child that opens the database, takes a write lock and keeps it until killed.
  void hold_lock_in_another_process() {
    holder_.emplace([this] {
      Database* database = open("r+");
      return database != nullptr && Database::lock(database, 4) == 0;
    });
    ASSERT_TRUE(holder_->took()) << "the child could not lock the database";
  }

  // Calls lock_with_retry and counts the lock requests it made, and the real seconds and the
  // clock ticks it took.
  int counted_lock(Database* database, int type, int& requests) {
    lock_requests = 0;
    counting = true;
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t start_ticks = platform::bios_ticks();
    int result = lock_with_retry(database, type);
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ticks_ = platform::bios_ticks() - start_ticks;
    counting = false;
    requests = lock_requests;
    return result;
  }

  // counted_lock of a write lock while the holder lets go after `after` of real time.
  int counted_lock_while_letting_go(Database* database, std::chrono::milliseconds after,
                                    int& requests) {
    std::thread letting_go([this, after] {
      std::this_thread::sleep_for(after);
      holder_->release();
    });
    const int result = counted_lock(database, 4, requests);
    letting_go.join();
    return result;
  }

  double seconds_ = 0;
  std::uint32_t ticks_ = 0;

  fs::path dir_;
  fs::path data_;
  std::optional<LockHolder> holder_;
};

TEST_F(LockWithRetry, TakesAFreeLockAtOnce) {
  Database* database = open("r");
  ASSERT_NE(database, nullptr);
  int requests = 0;
  EXPECT_EQ(counted_lock(database, 3, requests), 0);
  EXPECT_EQ(engine_error, 0);
  // One attempt: a shared lock on the data file and one on the index.
  EXPECT_EQ(requests, 2);
  Database::close(database);
}

TEST_F(LockWithRetry, TriesExactlyOneHundredTimesWhileAnotherProcessHoldsTheLock) {
  hold_lock_in_another_process();
  for (int type : {3, 4}) {
    SCOPED_TRACE("lock type " + std::to_string(type));
    Database* database = open(type == 3 ? "r" : "r+");
    ASSERT_NE(database, nullptr);
    int requests = 0;
    EXPECT_EQ(counted_lock(database, type, requests), -1);
    EXPECT_EQ(engine_error, 11);
    // Each attempt stops at the data file, which the other process holds.
    EXPECT_EQ(requests, 100);
    // A tick's wait of real time between two attempts, headless too, where the clock follows.
    EXPECT_GE(seconds_, 99 / platform::kTicksPerSecond - 0.05);
    EXPECT_LT(seconds_, 99 / platform::kTicksPerSecond + 2.0);
    EXPECT_GE(ticks_, 98u);
    Database::close(database);
  }
}

// Another program that has let go of the data file may still hold an index for a moment (a
// save ending, the data tool letting go of its files): the attempts wait for it as for the data
// file, and do not run out in a moment.
TEST_F(LockWithRetry, WaitsForAnIndexTheOtherProcessStillHolds) {
  const std::string index = field_index_path(data_.c_str(), schema().fields[0]);
  holder_.emplace([&index] { return file_hold(index.c_str(), 2, 0) == 0; });
  ASSERT_TRUE(holder_->took());
  Database* database = open("r+");
  ASSERT_NE(database, nullptr);
  int requests = 0;
  EXPECT_EQ(counted_lock_while_letting_go(database, std::chrono::milliseconds(500), requests), 0)
      << engine_error_text(engine_error);
  EXPECT_EQ(engine_error, 0);
  EXPECT_GE(seconds_, 0.45);
  EXPECT_LT(seconds_, 1.5);
  Database::close(database);
}

// The timer that cuts a wait short may go off before the waiting request is made, when the
// process is held back in between; the wait must still end, not wait for the other process.
TEST_F(LockWithRetry, AWaitWhoseTimerWentOffBeforeTheRequestStillEnds) {
  hold_lock_in_another_process();
  Database* database = open("r+");
  ASSERT_NE(database, nullptr);
  // Were the first wait to block until the lock is free, it would end when the holder lets go.
  waits_to_delay = 1;
  int requests = 0;
  const int result = counted_lock_while_letting_go(database, std::chrono::seconds(9), requests);
  waits_to_delay = 0;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(engine_error, 11);
  EXPECT_EQ(requests, 100);
  EXPECT_LT(seconds_, 99 / platform::kTicksPerSecond + 3.0);
  Database::close(database);
}

TEST_F(LockWithRetry, TakesTheLockAsSoonAsTheOtherProcessLetsGo) {
  hold_lock_in_another_process();
  Database* database = open("r+");
  ASSERT_NE(database, nullptr);
  int requests = 0;
  EXPECT_EQ(counted_lock_while_letting_go(database, std::chrono::milliseconds(500), requests), 0)
      << engine_error_text(engine_error);
  EXPECT_EQ(engine_error, 0);
  // Handed over on the release, not at the next whole tick of a poll.
  EXPECT_GE(seconds_, 0.45);
  EXPECT_LT(seconds_, 1.0);
  // One attempt a tick while it was held (about nine), then the one that completes the lock.
  EXPECT_GE(requests, 3);
  EXPECT_LE(requests, 14);
  Database::close(database);
}

TEST_F(LockWithRetry, GivesUpAfterOneAttemptOnAnyOtherFailure) {
  Database* database = open("r");
  ASSERT_NE(database, nullptr);
  // Another program's update is interrupted after the open: the lock request is granted, but
  // the header read again under the lock shows the update flag, so the attempt fails (-62).
  {
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(6);
    file.put('\x01');
  }
  int requests = 0;
  EXPECT_EQ(counted_lock(database, 3, requests), -1);
  EXPECT_EQ(engine_error, -62);
  EXPECT_EQ(requests, 1);
  Database::close(database);
}

TEST_F(LockWithRetry, SucceedsOnceTheOtherProcessLetsGo) {
  hold_lock_in_another_process();
  Database* database = open("r");
  ASSERT_NE(database, nullptr);
  int requests = 0;
  lock_pause_ticks = 0;  // the refusal at once: the attempt after it is what counts here
  ASSERT_EQ(counted_lock(database, 3, requests), -1);
  lock_pause_ticks = 1;
  holder_->release();
  EXPECT_EQ(counted_lock(database, 3, requests), 0);
  EXPECT_EQ(requests, 2);
  Database::close(database);
}

}  // namespace
