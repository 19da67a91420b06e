// A process killed (SIGKILL) before any write or sync of an insert, a delete or a replace
// leaves a database that the next user opens as it was before that change or as it is after
// it: the change log is replayed by whoever locks it next, for reading or for writing, no file
// is ever flagged and the files check sound, without a repair.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[3] = {
    field(0, 12, field_type_text, field_key | field_unique, "CRASH.KDX"),
    field(12, 6, field_type_text, field_key, "CRASHTWN.KDX"),
    field(18, 6, field_type_text, 0, ""),
};
constexpr std::uint16_t record_size = 24;

using Contents = std::map<std::string, std::string>;  // key -> note

struct Change {
  char kind;  // 'i' insert, 'd' delete, 'r' replace (the same keys, a new note)
  int key;
  const char* note;
};

std::string key_of(int i) { return "k" + std::to_string(1000 + i); }

// A record: its key, a town that many records share (the second index), and a note.
Bytes record_of(int key, const std::string& note) {
  Image image;
  image.text(key_of(key), 12).text("t" + std::to_string(key % 3), 6).text(note, 6);
  return image.bytes;
}

// Makes a change; 0 or -1.
int make_change(Database* database, const Change& change) {
  if (change.kind == 'i') return Database::insert(database, record_of(change.key, change.note).data());
  if (Database::key_search(database, 0, record_of(change.key, "").data()) != 1) return -1;
  if (change.kind == 'd') return Database::remove(database);
  return Database::replace(database, record_of(change.key, change.note).data());
}

void apply(Contents& contents, const Change& change) {
  if (change.kind == 'd') {
    contents.erase(key_of(change.key));
  } else {
    contents[key_of(change.key)] = change.note;
  }
}

// The child stops for good just before the write or sync numbered `kill_at`, counted over the
// whole run of changes, and tells the parent how many changes were done by then.
long kill_at = 0;
long calls = 0;
int changes_done = 0;
int report_pipe = -1;

void stop_before(char, long, int) {
  if (++calls != kill_at) return;
  char byte = static_cast<char>(changes_done);
  (void)!write(report_pipe, &byte, 1);
  for (;;) pause();
}

// Runs `work` in a child process, which stops for good once it has written a byte to
// report_pipe (or ends by itself); the child is then killed and waited for, and `status` gets
// how it ended. The byte written, or -1 when the child ended without writing one.
template <typename Work>
int run_child(Work work, int* status = nullptr) {
  int channel[2];
  if (pipe(channel) != 0) return -2;
  const pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) {
    ::close(channel[0]);
    report_pipe = channel[1];
    work();
    _exit(0);
  }
  ::close(channel[1]);
  char byte = 0;
  const bool stopped = read(channel[0], &byte, 1) == 1;
  ::close(channel[0]);
  if (stopped) kill(child, SIGKILL);
  int ended = 0;
  if (waitpid(child, &ended, 0) != child) return -2;
  if (status != nullptr) *status = ended;
  return stopped ? static_cast<unsigned char>(byte) : -1;
}

class CrashTest : public EngineTest {
 protected:
  std::string data() const { return path("CRASH.KDB"); }

  void make_files(int count) {
    for (const char* name : {"CRASH.KDB", "CRASH.KDX", "CRASHTWN.KDX", "CRASH.KDL"})
      std::filesystem::remove(path(name));
    ASSERT_EQ(Database::create(data().c_str(), record_size, 3, fields), 0);
    Database* database = Database::open(data().c_str(), "r+", 3, fields);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(Database::insert(database, record_of(i * 2, "n" + std::to_string(i)).data()), 0);
    ASSERT_EQ(Database::close(database), 0);
  }

  // The records as the next user finds them, opening for reading (`reader`) or for writing.
  Contents contents(bool reader) {
    Contents found;
    Database* database = Database::open(data().c_str(), reader ? "r" : "r+", 3, fields);
    EXPECT_NE(database, nullptr) << engine_error_text(engine_error);
    if (database == nullptr) return found;
    EXPECT_EQ(Database::lock(database, reader ? 3 : 4), 0) << engine_error_text(engine_error);
    if (Database::key_first(database, 0) == 0) {
      while (database->records->cursor != 0) {
        char record[record_size];
        EXPECT_EQ(Database::get_record(database, record), 0);
        found[std::string(record, strnlen(record, 12))] =
            std::string(record + 18, strnlen(record + 18, 6));
        EXPECT_EQ(Database::key_next(database, 0), 0);
      }
    }
    EXPECT_EQ(Database::close(database), 0);
    return found;
  }
};

TEST_F(CrashTest, AKillAtAnyWriteOrSyncLeavesTheChangeWholeOrUndone) {
  // Nine records and then changes that split leaves of both indexes, delete from them and
  // replace records in place; some changes in a log that already holds others.
  const int prefilled = 9;
  const std::vector<Change> changes = {
      {'i', 1, "a"},  {'i', 3, "b"},  {'r', 4, "new"}, {'i', 5, "c"}, {'d', 2, ""},
      {'i', 7, "a"},  {'d', 6, ""},   {'r', 0, "zero"}, {'d', 1, ""}, {'i', 9, "b"},
      {'i', 11, "c"}, {'d', 8, ""},
  };
  std::vector<Contents> states(1);
  for (int i = 0; i < prefilled; ++i) states[0][key_of(i * 2)] = "n" + std::to_string(i);
  for (const Change& change : changes) {
    states.push_back(states.back());
    apply(states.back(), change);
  }

  bool finished = false;
  for (long point = 1; !finished && point < 1000; ++point) {
    SCOPED_TRACE("killed before call " + std::to_string(point));
    make_files(prefilled);
    int status = 0;
    const int done = run_child(
        [&] {
          kill_at = point;
          Database* database = Database::open(data().c_str(), "r+", 3, fields);
          if (database == nullptr || Database::lock(database, 4) != 0) _exit(2);
          set_file_observer(stop_before);
          for (const Change& change : changes) {
            if (make_change(database, change) != 0) _exit(10 + changes_done);
            ++changes_done;
          }
          set_file_observer(nullptr);
          Database::close(database);
        },
        &status);
    ASSERT_NE(done, -2);
    if (done < 0) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "the child's changes failed: " << WEXITSTATUS(status);
      EXPECT_EQ(contents(true), states.back());
      finished = true;
      continue;
    }
    ASSERT_LT(done, static_cast<int>(changes.size()));
    // Every other point the next user is a reader, who has the log replayed by a writer of
    // its own; else a writer, who replays it itself.
    const Contents found = contents(point % 2 == 1);
    EXPECT_TRUE(found == states[done] || found == states[done + 1])
        << "change " << done + 1 << " is neither undone nor whole";
    CheckReport report = check_database(data().c_str(), 3, fields);
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
    EXPECT_FALSE(report.update_flag_set);
    // The next change goes in.
    Database* database = Database::open(data().c_str(), "r+", 3, fields);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Database::lock(database, 4), 0);
    EXPECT_EQ(Database::insert(database, record_of(99, "x").data()), 0);
    EXPECT_EQ(Database::close(database), 0);
    Contents with_next = found;
    with_next[key_of(99)] = "x";
    EXPECT_EQ(contents(true), with_next);
  }
  EXPECT_TRUE(finished);
}

// A replay cut short by another kill is made again by the next user.
TEST_F(CrashTest, AKillDuringAReplayIsReplayedAgain) {
  make_files(9);
  // A writer killed once the log holds its insert, before any write in place.
  ASSERT_GE(run_child([&] {
              Database* database = Database::open(data().c_str(), "r+", 3, fields);
              if (database == nullptr || Database::lock(database, 4) != 0) _exit(2);
              // The log's record and its sync come first; the kill is before the first write
              // in place.
              kill_at = 3;
              set_file_observer(stop_before);
              Database::insert(database, record_of(1, "a").data());
              _exit(3);
            }),
            0);

  // Replays killed before each of their writes, until one runs through.
  for (long point = 1; point < 50; ++point) {
    SCOPED_TRACE("replay killed before call " + std::to_string(point));
    int status = 0;
    const int stopped = run_child(
        [&] {
          kill_at = point;
          set_file_observer(stop_before);
          Database* database = Database::open(data().c_str(), "r+", 3, fields);
          if (database == nullptr || Database::lock(database, 4) != 0) _exit(2);
        },
        &status);
    ASSERT_NE(stopped, -2);
    if (stopped < 0) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
  }
  Contents expected;
  for (int i = 0; i < 9; ++i) expected[key_of(i * 2)] = "n" + std::to_string(i);
  expected[key_of(1)] = "a";
  EXPECT_EQ(contents(true), expected);
  CheckReport report = check_database(data().c_str(), 3, fields);
  EXPECT_TRUE(report.faults.empty()) << faults_of(report);
}

// The first write after the first sync: the change is in the log, and nothing of it in place.
bool logged = false;
void stop_once_logged(char kind, long, int) {
  if (kind == 's') logged = true;
  if (kind != 'w' || !logged) return;
  (void)!write(report_pipe, "x", 1);
  for (;;) pause();
}

// Another program replaced or removed the change log while a writer kept its handle: as a
// repair does, renaming the rebuilt database's files and log over the old ones, or as a user
// removing the log. The writer's next change goes into the log the name gives (made anew when
// there is none), where the next user finds it and replays it when the writer was killed
// before writing it in place.
TEST_F(CrashTest, AChangeMadeAfterTheLogWasReplacedIsReplayedFromTheLogOfItsName) {
  struct Case {
    const char* what;
    std::vector<const char*> renamed_over;  // copies renamed over these files
    bool log_removed;
  };
  const Case cases[] = {
      {"every file replaced", {"CRASH.KDB", "CRASH.KDX", "CRASHTWN.KDX", "CRASH.KDL"}, false},
      {"the log replaced", {"CRASH.KDL"}, false},
      {"the log removed", {}, true},
  };
  for (const Case& replaced : cases) {
    SCOPED_TRACE(replaced.what);
    make_files(9);
    ASSERT_GE(run_child([&] {
                Database* database = Database::open(data().c_str(), "r+", 3, fields);
                if (database == nullptr || Database::lock(database, 4) != 0) _exit(2);
                if (Database::insert(database, record_of(1, "a").data()) != 0) _exit(3);
                Database::lock(database, 0);
                // Made here while unlocked; a rename does the same whichever program makes it.
                for (const char* name : replaced.renamed_over)
                  std::filesystem::copy_file(path(name), path(std::string("new-") + name));
                for (const char* name : replaced.renamed_over)
                  std::filesystem::rename(path(std::string("new-") + name), path(name));
                if (replaced.log_removed) std::filesystem::remove(path("CRASH.KDL"));
                if (Database::lock(database, 4) != 0) _exit(4);
                set_file_observer(stop_once_logged);
                Database::insert(database, record_of(3, "b").data());
                _exit(5);
              }),
              0);

    Contents expected;
    for (int i = 0; i < 9; ++i) expected[key_of(i * 2)] = "n" + std::to_string(i);
    expected[key_of(1)] = "a";
    expected[key_of(3)] = "b";
    EXPECT_EQ(contents(true), expected);
    CheckReport report = check_database(data().c_str(), 3, fields);
    EXPECT_TRUE(report.faults.empty()) << faults_of(report);
  }
}

}  // namespace
