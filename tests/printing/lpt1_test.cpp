// The platform's LPT1: the status byte read from a printer queue's state and reasons, the
// forced status of tests, and print files collected in a directory or appended to a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/printer.h"

namespace {

// Checks how LPT1 reports its status and where print files go. status_of_queue is tested directly
// as a table of queue states, reasons and expected bytes. The Lpt1 tests choose a target through
// the environment variable KAVRO_LPT1, call lpt1_status, send_file_to_lpt1 or run_command, and
// read the result back from disk. KAVRO_LPT1_STATUS can override the status. Both variables belong
// to the whole process, so they are cleared after each test.
TEST(QueueStatus, StatesAndReasonsReadAsTheStatusByte) {
  struct Case {
    const char* name;
    int state;
    const char* reasons;
    bool accepting;
    int status;
  };
  // States 3, 4 and 5 are idle, processing and stopped in the Internet Printing Protocol. A paper
  // reason outranks the stopped state: state 5 with media-empty-error gives 0x30, not 0x80.
  // Reasons match as whole keywords apart from a severity ending such as -error or -report, so
  // media-empty-soon changes nothing.
  const Case cases[] = {
      {"idle", 3, "none", true, 0x90},
      {"idle without reasons", 3, "", true, 0x90},
      {"printing another job", 4, "none", true, 0x90},
      {"idle, reports it is connecting", 3, "connecting-to-device", true, 0x90},
      {"idle, paper running low", 3, "media-low-report", true, 0x90},
      {"stopped", 5, "none", true, 0x80},
      {"paused by the administrator", 3, "paused", true, 0x80},
      {"offline", 3, "offline-report", true, 0x80},
      {"shutting down", 4, "shutdown", true, 0x80},
      {"refuses jobs", 3, "none", false, 0x80},
      {"out of paper", 4, "media-empty-error", true, 0x30},
      {"asks for paper", 3, "media-needed", true, 0x30},
      {"stopped for paper, among other reasons", 5, "cover-open-warning,media-empty-error", true,
       0x30},
      {"paper jam", 4, "media-jam-error", true, 0x18},
      {"no queue", 0, "", false, 0x01},
      {"unknown state", 7, "none", true, 0x01},
      {"a reason that only starts like paper out", 3, "media-empty-soon", true, 0x90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::status_of_queue(c.state, c.reasons, c.accepting), c.status);
  }
}

// A scratch directory with the LPT1 settings cleared again afterwards.
class Lpt1 : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kavro-lpt1-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    write(directory_ + "/REPORT.PRN", "line one\r\nline two\r\n\f");
  }
  void TearDown() override {
    unsetenv("KAVRO_LPT1");
    unsetenv("KAVRO_LPT1_STATUS");
    std::filesystem::remove_all(directory_);
  }

  static void write(const std::string& path, const std::string& text) {
    // Binary mode keeps the carriage returns and form feeds as they are. The temporary stream
    // closes at the end of the statement, so the file is complete for the next call.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string directory_;
};

TEST_F(Lpt1, DirectoryTargetCollectsEachFileUnderTheNextNumber) {
  const std::string spool = directory_ + "/spool";
  ASSERT_EQ(mkdir(spool.c_str(), 0755), 0);
  write(spool + "/LPT1-0007.PRN", "older");  // numbering goes on after the highest
  write(spool + "/notes.txt", "not a print file");
  setenv("KAVRO_LPT1", spool.c_str(), 1);

  EXPECT_EQ(platform::lpt1_status(), 0x90);
  ASSERT_EQ(platform::send_file_to_lpt1(directory_ + "/REPORT.PRN"), 0);
  // Changing the source between the two sends shows that each numbered file holds its own job.
  write(directory_ + "/REPORT.PRN", "second");
  ASSERT_EQ(platform::send_file_to_lpt1(directory_ + "/REPORT.PRN"), 0);

  EXPECT_EQ(read(spool + "/LPT1-0008.PRN"), "line one\r\nline two\r\n\f");
  EXPECT_EQ(read(spool + "/LPT1-0009.PRN"), "second");
  EXPECT_EQ(read(spool + "/LPT1-0007.PRN"), "older");
}

TEST_F(Lpt1, FileTargetAppendsEachFile) {
  const std::string log = directory_ + "/printer.log";
  setenv("KAVRO_LPT1", log.c_str(), 1);  // not there yet: the slash makes it a file
  EXPECT_EQ(platform::lpt1_status(), 0x90);
  ASSERT_EQ(platform::send_file_to_lpt1(directory_ + "/REPORT.PRN"), 0);
  ASSERT_EQ(platform::send_file_to_lpt1(directory_ + "/REPORT.PRN"), 0);
  // The text appears twice in a row: the second send adds to the file and doesn't replace it.
  EXPECT_EQ(read(log), "line one\r\nline two\r\n\fline one\r\nline two\r\n\f");
}

TEST_F(Lpt1, MissingFileOrUnwritableTargetFails) {
  const std::string spool = directory_ + "/spool";
  ASSERT_EQ(mkdir(spool.c_str(), 0755), 0);
  setenv("KAVRO_LPT1", spool.c_str(), 1);
  EXPECT_EQ(platform::send_file_to_lpt1(directory_ + "/NOTHERE.PRN"), -1);
  EXPECT_TRUE(std::filesystem::is_empty(spool)) << "no empty print file is left behind";

  // The log's parent folders don't exist, so the send must fail even though the source file is
  // there.
  setenv("KAVRO_LPT1", (directory_ + "/no/such/folder/printer.log").c_str(), 1);
  EXPECT_EQ(platform::send_file_to_lpt1(directory_ + "/REPORT.PRN"), -1);
}

TEST_F(Lpt1, ForcedStatusWinsOverTheTarget) {
  setenv("KAVRO_LPT1", directory_.c_str(), 1);
  struct Case {
    const char* setting;
    int status;
  };
  // A valid setting is a hex byte with 0x or 0X in front, and 0x00 counts as one. "nonsense" and
  // 0x1FF, which exceeds a byte, are ignored, so the directory target answers with its own 0x90.
  for (const Case& c : {Case{"0x10", 0x10}, Case{"0x30", 0x30}, Case{"0X90", 0x90},
                        Case{"0x00", 0x00}, Case{"nonsense", 0x90}, Case{"0x1FF", 0x90}}) {
    SCOPED_TRACE(c.setting);
    setenv("KAVRO_LPT1_STATUS", c.setting, 1);
    EXPECT_EQ(platform::lpt1_status(), c.status);
  }
}

TEST_F(Lpt1, ForcedStatusListGivesOneByteAReading) {
  setenv("KAVRO_LPT1_STATUS", "0x30,0x20,0x90", 1);
  EXPECT_EQ(platform::lpt1_status(), 0x30);
  // A reading takes the first entry off by rewriting the variable itself, so even a call made only
  // to look moves the list on.
  EXPECT_STREQ(std::getenv("KAVRO_LPT1_STATUS"), "0x20,0x90");
  EXPECT_EQ(platform::lpt1_status(), 0x20);
  EXPECT_EQ(platform::lpt1_status(), 0x90);
  EXPECT_EQ(platform::lpt1_status(), 0x90);  // the last one stays
  EXPECT_STREQ(std::getenv("KAVRO_LPT1_STATUS"), "0x90");
}

TEST_F(Lpt1, QueueThatDoesNotExistIsNeverReady) {
  // A queue name no printer system has; without a server or the library the answer is the same.
  setenv("KAVRO_LPT1", "kavro-no-such-queue", 1);
  const int status = platform::lpt1_status();
  // Neither bit of 0x90 may be set: 0x01 would pass, while 0x80 or 0x10 would not.
  EXPECT_EQ(status & 0x90, 0) << "status " << status;
  EXPECT_EQ(platform::send_file_to_lpt1(directory_ + "/REPORT.PRN"), -1);
}

TEST_F(Lpt1, TypeCommandSendsThroughTheTarget) {
  const std::string log = directory_ + "/printer.log";
  setenv("KAVRO_LPT1", log.c_str(), 1);
  // The redirection to LPT1 must end at the KAVRO_LPT1 target, as a direct send does, and must not
  // create a file called LPT1.
  EXPECT_EQ(platform::run_command("TYPE " + directory_ + "/REPORT.PRN>LPT1"), 0);
  EXPECT_EQ(read(log), "line one\r\nline two\r\n\f");
}

}  // namespace
