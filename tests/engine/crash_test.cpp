// A process killed (SIGKILL) in the middle of an insert leaves files that the engine refuses:
// the data file flagged (-22) and the database refused as damaged (-62), wherever in the
// insert the kill came. The data file's flag stands for the indexes, which are never flagged
// themselves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[2] = {
    field(0, 12, field_type_text, field_key | field_unique, "CRASH.KDX"),
    field(12, 6, field_type_text, field_key, "CRASHTWN.KDX"),
};

// The child stops for good just before this write of the insert numbered `kill_insert`.
int kill_insert = 0;
long kill_write = 0;
int inserts_started = 0;
int report_pipe = -1;

void stop_before_write(char kind, long number, int) {
  if (kind != 'w' || inserts_started < kill_insert || number != kill_write) return;
  char byte = 'k';
  (void)!write(report_pipe, &byte, 1);
  for (;;) pause();
}

class CrashTest : public EngineTest {};

TEST_F(CrashTest, KilledInTheMiddleOfAnInsertLeavesFilesTheEngineRefuses) {
  struct Case {
    int insert;  // how many inserts have begun when the kill comes
    long write;  // the write of that insert (the first sets the data file's flag)
  } cases[] = {{1, 2},  {1, 3},   {1, 5},  {5, 4},  {11, 2},  {11, 6},
               {11, 9}, {11, 12}, {40, 3}, {40, 7}, {40, 10}, {60, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE("insert " + std::to_string(c.insert) + " write " + std::to_string(c.write));
    std::string data = path("CRASH.KDB");
    std::filesystem::remove(data);
    std::filesystem::remove(path("CRASH.KDX"));
    std::filesystem::remove(path("CRASHTWN.KDX"));
    ASSERT_EQ(Database::create(data.c_str(), 18, 2, fields), 0);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Inserts until killed; each insert counts its writes from 1.
      kill_insert = c.insert;
      kill_write = c.write;
      report_pipe = channel[1];
      Database* database = Database::open(data.c_str(), "r+", 2, fields);
      if (database == nullptr || Database::lock(database, 4) != 0) _exit(2);
      set_file_observer(stop_before_write);
      for (int i = 0; i < 5000; ++i) {
        char record[18] = {};
        std::snprintf(record, 12, "k%07d", (i * 7919) % 1000003);
        std::snprintf(record + 12, 6, "t%d", i % 7);
        ++inserts_started;
        clear_file_fault();
        if (Database::insert(database, record) != 0) _exit(3);
      }
      _exit(4);  // never reached the kill point: the parent's read sees the pipe close
    }
    ::close(channel[1]);
    char byte = 0;
    ASSERT_EQ(read(channel[0], &byte, 1), 1) << "the child ended before the kill point";
    ::close(channel[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(Database::open(data.c_str(), "r", 2, fields), nullptr);
    EXPECT_EQ(engine_error, -62);
    EXPECT_EQ(RecordFile::open(data.c_str(), "r"), nullptr);
    EXPECT_EQ(engine_error, -22);
    CheckReport report = check_database(data.c_str(), 2, fields);
    EXPECT_TRUE(report.update_flag_set) << faults_of(report);
    for (int f = 0; f < 2; ++f) {
      Bytes header = read_file(path(fields[f].index_name));
      ASSERT_GE(header.size(), 30u);
      EXPECT_EQ(get_u16(header.data() + index_header_flags_offset) & update_in_progress, 0) << f;
    }
  }
}

}  // namespace
