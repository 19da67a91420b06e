// The DOS services: the command lines the module runs (and every other one refused), files
// under DOS names, and overlaying the process with another program.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A scratch directory that is also the current directory, as the module's data directory is.
class Dos : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavro-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    previous_ = here;
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_.c_str()), 0);
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
    ASSERT_FALSE(error) << error.message();
  }

  static void write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string read(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string directory_;
  std::string previous_;
};

TEST_F(Dos, DirListsBareNamesWithCrLf) {
  ASSERT_EQ(mkdir("VIDEOBUF", 0755), 0);
  write("VIDEOBUF/QWERTYUI", "x");
  write("VIDEOBUF/ABCDEFGH", "x");
  write("VIDEOBUF/.hidden", "x");
  ASSERT_EQ(mkdir("VIDEOBUF/SUB", 0755), 0);
  // The module writes the directory in lower case, as DOS lets it.
  EXPECT_EQ(run_command("dir/b videobuf> vidxxx.txt"), 0);
  EXPECT_EQ(read("vidxxx.txt"), "ABCDEFGH\r\nQWERTYUI\r\nSUB\r\n");

  ASSERT_EQ(mkdir("EMPTY", 0755), 0);
  EXPECT_EQ(run_command("dir/b EMPTY>list.txt"), 0);
  EXPECT_EQ(read("list.txt"), "");

  EXPECT_EQ(run_command("dir/b MISSING> none.txt"), -1);
  EXPECT_FALSE(file_exists("none.txt"));
}

TEST_F(Dos, DeleteRemovesOneFile) {
  write("SALESPLN.PRN", "report");
  write("KEEP.PRN", "other");
  EXPECT_EQ(run_command("DELETE SALESPLN.PRN"), 0);
  EXPECT_FALSE(file_exists("SALESPLN.PRN"));
  EXPECT_TRUE(file_exists("KEEP.PRN"));
  EXPECT_EQ(run_command("DELETE SALESPLN.PRN"), -1);  // already gone
}

TEST_F(Dos, OtherCommandLinesAreRefused) {
  write("A.PRN", "a");
  const char* refused[] = {
      "echo hello> made.txt",
      "DELETE A.PRN; touch made.txt",
      "DELETE A.PRN made.txt",
      "del A.PRN",
      "TYPE A.PRN>made.txt",
      "TYPE A.PRN",
      "dir/b .",
      "dir/b . > made.txt > other.txt",
      "DELETE",
      "",
      "sh -c 'touch made.txt'",
  };
  for (const char* command : refused) {
    EXPECT_EQ(run_command(command), -1) << command;
  }
  EXPECT_TRUE(file_exists("A.PRN"));
  EXPECT_FALSE(file_exists("made.txt"));
  EXPECT_FALSE(file_exists("other.txt"));
}

TEST_F(Dos, ClsAndPrinterCommands) {
  EXPECT_EQ(run_command("cls"), 0);
  write("CALENDAR.PRN", "day");
  // LPT1 names a printer queue that does not exist, so the command reports the failure even
  // on a machine with a default printer; a directory target takes the file.
  setenv("KAVRO_LPT1", "kavro-no-such-queue", 1);
  EXPECT_EQ(run_command("TYPE CALENDAR.PRN>LPT1"), -1);
  ASSERT_EQ(mkdir("spool", 0755), 0);
  std::string spool = std::filesystem::absolute("spool").string();
  setenv("KAVRO_LPT1", spool.c_str(), 1);
  EXPECT_EQ(run_command("TYPE CALENDAR.PRN>LPT1"), 0);
  EXPECT_EQ(run_command("TYPE MISSING.PRN>LPT1"), -1);
  unsetenv("KAVRO_LPT1");
  EXPECT_TRUE(file_exists("spool/LPT1-0001.PRN"));
}

TEST_F(Dos, FileNamesIgnoreCase) {
  write("PLANTMP.KDB", "x");
  ASSERT_EQ(mkdir("VIDEOBUF", 0755), 0);
  write("VIDEOBUF/ABCDEFGH", "x");
  EXPECT_TRUE(file_exists("plantmp.kdb"));
  EXPECT_TRUE(file_exists("videobuf\\abcdefgh"));
  EXPECT_FALSE(file_exists("plantmp.kdx"));

  std::FILE* file = open_file("Plantmp.Kdb", "r");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  file = open_file("NEW.TXT", "w");  // a new file keeps the name it was given
  ASSERT_NE(file, nullptr);
  std::fputs("a\r\n", file);
  std::fclose(file);
  EXPECT_EQ(read("NEW.TXT"), "a\r\n");

  EXPECT_EQ(delete_file("plantmp.kdb"), 0);
  EXPECT_FALSE(file_exists("PLANTMP.KDB"));
  EXPECT_EQ(delete_file("plantmp.kdb"), -1);
  EXPECT_EQ(remove_directory("videobuf"), -1);  // not empty
  EXPECT_EQ(delete_file("VIDEOBUF/ABCDEFGH"), 0);
  EXPECT_EQ(remove_directory("videobuf"), 0);
  EXPECT_FALSE(file_exists("VIDEOBUF"));
}

// The overlay hands the argument vector over exactly and takes the last screen first.
TEST_F(Dos, OverlayPassesTheArguments) {
  write("shell.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > args.txt\n");
  ASSERT_EQ(chmod("shell.sh", 0755), 0);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    setenv("KAVRO_VIDEO", "headless", 1);
    unsetenv("KAVRO_SCRIPT");
    setenv("KAVRO_SHOT_AT_EXIT", "last.png", 1);
    stop_backend();
    start_graphics();
    exec_overlay("SHELL.SH", {"0", "KAVRO.EXE", "10", "9", "1", "0", "0", "2", "two words", ""});
    _exit(99);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A script's own $0 is its path; the arguments after it are passed as given.
  EXPECT_EQ(read("args.txt"), "KAVRO.EXE|10|9|1|0|0|2|two words||");
  EXPECT_TRUE(file_exists("last.png"));
}

TEST_F(Dos, OverlayOfAMissingOrPlainFileFails) {
  write("PLAIN.EXE", "not a program");
  EXPECT_EQ(exec_overlay("KAVRO.EXE", {"0", "KAVRO.EXE"}), -1);
  EXPECT_EQ(exec_overlay("PLAIN.EXE", {"0", "KAVRO.EXE"}), -1);
  EXPECT_EQ(exec_overlay(".", {"0"}), -1);
}

}  // namespace
}  // namespace platform
