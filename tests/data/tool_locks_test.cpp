// The data tool takes the module's locks for as long as it works on a database: a command that
// only reads it waits for a program that writes it, a command that changes it waits for any
// program that reads or writes it, and when the other keeps it through the whole wait the
// command says the database is in use, changes nothing and fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/engine_test_support.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;

struct Command {
  std::vector<std::string> arguments;
  bool writes;
};

const Command kCommands[] = {
    {{"check", "PHONE.KDB"}, false},
    {{"dump", "PHONE.KDB"}, false},
    {{"export-phones", "-"}, false},
    {{"import-phones", "../people.csv"}, true},
    {{"export-vcard", "-"}, false},
    {{"import-vcard", "../people.vcf"}, true},
    {{"repair", "PHONE.KDB"}, true},
};

// Starts kavro-db in the directory with its output in files named by `tag`.
pid_t start_tool(const std::vector<std::string>& arguments, const fs::path& directory,
                 const fs::path& output) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (std::freopen(output.c_str(), "w", stdout) == nullptr ||
        std::freopen((output.string() + ".err").c_str(), "w", stderr) == nullptr)
      _exit(126);
    std::vector<std::string> argv = {"kavro-db"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    alarm(60);
    execv(whole_run::built_program("kavro-db").c_str(), pointers.data());
    _exit(127);
  }
  return child;
}

// A phone list of one person, Ada, and beside its directory a CSV and a vCard of one more, Bob.
class ToolLocks : public ::testing::Test {
 protected:
  ToolLocks() {
    data_test::make_database(data, schema, {data_test::phone_record("Ada")});
    whole_run::write_file(scratch.data().parent_path() / "people.csv",
                          "name,title,company,phone,fax\nBob,,,,\n");
    whole_run::write_file(scratch.data().parent_path() / "people.vcf",
                          "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob\r\nEND:VCARD\r\n");
  }

  data_test::ScratchDirectory scratch;
  const fs::path data = scratch.data() / "PHONE.KDB";
  const DatabaseSchema& schema = *find_database_schema("PHONE.KDB");
};

TEST_F(ToolLocks, EachCommandWaitsItsTurnAndSaysWhenTheDatabaseStaysInUse) {
  const std::string before = data_test::file_bytes(data);

  for (int holder_type : {3, 4}) {
    SCOPED_TRACE(holder_type == 3 ? "another program reads" : "another program writes");
    LockHolder holder([&] {
      Database* database =
          Database::open(data.c_str(), holder_type == 3 ? "r" : "r+", schema.field_count,
                         schema.fields);
      return database != nullptr && Database::lock(database, holder_type) == 0;
    });
    ASSERT_TRUE(holder.took());
    // All at once, so that the whole table waits about five seconds, not five times that.
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> running;
    for (const Command& c : kCommands) {
      running.push_back(start_tool(c.arguments, scratch.data(),
                                   scratch.data().parent_path() / (c.arguments[0] + ".out")));
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
      const Command& c = kCommands[i];
      SCOPED_TRACE(c.arguments[0]);
      int status = 0;
      ASSERT_EQ(waitpid(running[i], &status, 0), running[i]);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const std::string err =
          data_test::file_bytes(scratch.data().parent_path() / (c.arguments[0] + ".out.err"));
      const bool in_use = c.writes || holder_type == 4;
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), in_use ? 1 : 0) << err;
      if (in_use) {
        EXPECT_NE(err.find("PHONE.KDB is in use by another program"), std::string::npos) << err;
        EXPECT_GE(seconds, 5.0);
      }
    }
    EXPECT_EQ(data_test::file_bytes(data), before);
    holder.release();
  }

  // Free again: the import goes through.
  const whole_run::Result import = data_test::kavro_db({"import-phones", "../people.csv"},
                                                       scratch.data());
  EXPECT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(data_test::read_records(data, schema).size(), 2u);
}

TEST_F(ToolLocks, ACommandWaitingItsTurnGoesOnWhenTheOtherLetsGo) {
  LockHolder holder([&] {
    Database* database = Database::open(data.c_str(), "r+", schema.field_count, schema.fields);
    return database != nullptr && Database::lock(database, 4) == 0;
  });
  ASSERT_TRUE(holder.took());
  const fs::path out = scratch.data().parent_path() / "import.out";
  const pid_t import = start_tool({"import-phones", "../people.csv"}, scratch.data(), out);
  usleep(1000 * 1000);
  holder.release();
  int status = 0;
  ASSERT_EQ(waitpid(import, &status, 0), import);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << data_test::file_bytes(out.string() + ".err");
  EXPECT_EQ(data_test::read_records(data, schema).size(), 2u);
}

}  // namespace
