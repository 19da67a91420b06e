// Several people in one data directory: module processes started one after another by four
// users at once, each saving new plans and edits of its own plan, headless, with the data tool
// listing, checking, repairing and importing beside them. Every plan a module saved must be in
// SALESPLN.KDB afterwards and the files must check sound; every command of the tool must
// succeed, waiting its turn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/schemas/databases.h"
#include "planner/plan_files.h"
#include "planner/plan_records.h"
#include "support/whole_run.h"

namespace {

namespace fs = whole_run::fs;

constexpr int kUsers = 4;
constexpr int kSavesEach = 25;  // new plans and edits taking turns, the new ones first

// The plan user u edits: "A0" .. "A3", the first keys, so the plan list shows it as entry
// "a" + u whatever the others add (their new plans are "W0" .. "W3", later in key order).
std::string EditedCustomer(int user) { return "A" + std::to_string(user); }
std::string NewCustomer(int user) { return "W" + std::to_string(user); }
// The letter the n-th edit (0 ..) of a user adds to its plan's first answer.
char EditLetter(int n) { return static_cast<char>('a' + n); }

// Runs a program in the directory with the environment additions and waits: its exit code,
// or -1 when it did not exit by itself.
int RunQuietly(const fs::path& program, const std::vector<std::string>& argv,
               const fs::path& directory, const std::vector<std::pair<std::string, std::string>>& env,
               const fs::path& output) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    FILE* out = std::freopen(output.c_str(), "w", stdout);
    FILE* err = std::freopen((output.string() + ".err").c_str(), "w", stderr);
    if (out == nullptr || err == nullptr) _exit(126);
    std::vector<char*> arguments;
    for (const std::string& a : argv) arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);
    alarm(60);
    execv(program.c_str(), arguments.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SharedDirectoryRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const whole_run::Result init = whole_run::run(whole_run::built_program("kavro-db"),
                                                  {"kavro-db", "init", "."}, data());
    ASSERT_EQ(init.exit_code, 0) << init.err;
    std::vector<std::string> plans;
    for (int user = 0; user < kUsers; ++user) {
      std::string record(salespln_record_size, '\0');
      FormPlanKey(record.data(), EditedCustomer(user).c_str(), 1);
      std::memcpy(record.data() + kPlanFieldOffset[1], "p", 1);
      plans.push_back(record);
    }
    InDataDirectory([&] { InsertPlanRecords(plans); });
  }
  void TearDown() override {
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }

  fs::path data() const { return directory_.data(); }
  fs::path root() const { return directory_.root(); }

  // Starts a process that runs `work` and exits with the number of its failures.
  pid_t Start(std::function<int()> work) {
    pid_t child = fork();
    if (child == 0) _exit(std::min(work(), 255));
    children_.push_back(child);
    return child;
  }
  // Waits for a process started by Start: its failures, or -1 when it did not end by itself.
  int Failures(pid_t child) {
    int status = 0;
    const bool ended = waitpid(child, &status, 0) == child;
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // One user: kSavesEach runs of the module, a new plan and an edit of its own plan in turn.
  int User(int user) const {
    int failures = 0;
    int edits = 0;
    const fs::path script = root() / ("keys-" + std::to_string(user) + ".txt");
    for (int run = 0; run < kSavesEach; ++run) {
      std::vector<std::string> argv = {"kavro11", "KAVRO11.EXE", "0", "15", "0", "0",
                                       NewCustomer(user), "1", "1"};
      if (run % 2 == 0) {
        whole_run::write_file(script, "key 1\ntype new " + std::to_string(run) +
                                          "\nkey ENTER\nkey F2\n");
      } else {
        argv[3] = "5";
        whole_run::write_file(script, std::string("key ") + static_cast<char>('a' + user) +
                                          "\nkey 1\nkey END\ntype " + EditLetter(edits++) +
                                          "\nkey ENTER\nkey F2\n");
      }
      const int code = RunQuietly(whole_run::built_program("kavro11"), argv, data(),
                                  {{"KAVRO_VIDEO", "headless"},
                                   {"KAVRO_SCRIPT", script.string()},
                                   {"KAVRO_SHELL", "/bin/true"}},
                                  root() / ("module-" + std::to_string(user) + ".out"));
      failures += code == 0 ? 0 : 1;
    }
    return failures;
  }

  // Runs the data tool with the arguments again and again until `stop` exists; each run must
  // succeed and pass `good` on its output. At least one run is made.
  int ToolLoop(const std::vector<std::string>& arguments, const fs::path& stop,
               const std::function<bool(const std::string&)>& good) const {
    std::vector<std::string> argv = {"kavro-db"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const fs::path out = root() / ("tool-" + arguments[0] + ".out");
    int failures = 0;
    int runs = 0;
    do {
      const int code = RunQuietly(whole_run::built_program("kavro-db"), argv, data(), {}, out);
      const bool ok = code == 0 && good(whole_run::read_file(out));
      if (!ok) {
        std::fprintf(stderr, "kavro-db %s: status %d: %s\n", arguments[0].c_str(), code,
                     whole_run::read_file(out.string() + ".err").c_str());
      }
      failures += ok ? 0 : 1;
      ++runs;
      usleep(20000);  // a user's next command comes a moment later
    } while (!fs::exists(stop) || runs < 2);
    return failures;
  }

  // Every plan the users saved, each once, and nothing else changed.
  void ExpectEverySave() const {
    std::map<std::string, std::string> stored;
    InDataDirectory([&] { stored = StoredPlans(); });
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(kUsers * (1 + (kSavesEach + 1) / 2)));
    for (int user = 0; user < kUsers; ++user) {
      SCOPED_TRACE("user " + std::to_string(user));
      char key[kPlanKeyLength];
      FormPlanKey(key, EditedCustomer(user).c_str(), 1);
      std::string edited = "p";
      for (int n = 0; n < kSavesEach / 2; ++n) edited += EditLetter(n);
      ASSERT_EQ(stored.count(key), 1u);
      EXPECT_STREQ(stored.at(key).c_str() + kPlanFieldOffset[1], edited.c_str());
      for (int run = 0; run < kSavesEach; run += 2) {
        FormPlanKey(key, NewCustomer(user).c_str(), run / 2 + 1);
        ASSERT_EQ(stored.count(key), 1u) << "plan " << run / 2 + 1;
        // The plans are numbered in the order they were saved.
        EXPECT_EQ(std::string(stored.at(key).c_str() + kPlanFieldOffset[1]),
                  "new " + std::to_string(run));
      }
    }
    const whole_run::Result check = whole_run::run(
        whole_run::built_program("kavro-db"), {"kavro-db", "check", "SALESPLN.KDB"}, data());
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "SALESPLN.KDB: sound\n");
  }

  template <typename Action>
  void InDataDirectory(Action action) const {
    const fs::path old = fs::current_path();
    fs::current_path(data());
    action();
    fs::current_path(old);
  }

  whole_run::TemporaryDirectory directory_;
  std::vector<pid_t> children_;
};

TEST_F(SharedDirectoryRunTest, FourUsersSavingAtOnceLoseNoPlan) {
  std::vector<pid_t> users;
  for (int user = 0; user < kUsers; ++user) users.push_back(Start([this, user] { return User(user); }));
  for (int user = 0; user < kUsers; ++user) EXPECT_EQ(Failures(users[user]), 0) << "user " << user;
  ExpectEverySave();
}

TEST_F(SharedDirectoryRunTest, ListingsBesideTheSavesEachSeeASoundFile) {
  const fs::path stop = root() / "stop";
  // Each listing is whole: its header and a row for every plan on file at that moment.
  const pid_t dump = Start([&] {
    return ToolLoop({"dump", "SALESPLN.KDB"}, stop, [](const std::string& out) {
      return out.rfind("customer,plan_number,", 0) == 0 &&
             std::count(out.begin(), out.end(), '\n') >= 1 + kUsers;
    });
  });
  const pid_t export_phones = Start([&] {
    return ToolLoop({"export-phones", "phones.csv"}, stop,
                    [](const std::string& out) { return out.rfind("exported ", 0) == 0; });
  });
  std::vector<pid_t> users;
  for (int user = 0; user < kUsers; ++user) users.push_back(Start([this, user] { return User(user); }));
  for (int user = 0; user < kUsers; ++user) EXPECT_EQ(Failures(users[user]), 0) << "user " << user;
  whole_run::write_file(stop, "");
  EXPECT_EQ(Failures(dump), 0);
  EXPECT_EQ(Failures(export_phones), 0);
  ExpectEverySave();
}

TEST_F(SharedDirectoryRunTest, RepairAndImportBesideTheSavesLoseNothing) {
  const fs::path stop = root() / "stop";
  // Repair finds the plans sound each time, under the lock, and leaves them.
  const pid_t repair = Start([&] {
    return ToolLoop({"repair", "SALESPLN.KDB"}, stop, [](const std::string& out) {
      return out.find("checks clean") != std::string::npos;
    });
  });
  // Each import adds one person, writing the phone list anew and renaming it into place,
  // while another program of the suite adds people through its open handles.
  const pid_t import = Start([&] {
    int failures = 0;
    for (int n = 0; n < 20; ++n) {
      const fs::path csv = root() / "person.csv";
      whole_run::write_file(csv, "name,title,company,phone,fax\nImported " + std::to_string(n) +
                                     ",,,,\n");
      failures += RunQuietly(whole_run::built_program("kavro-db"),
                             {"kavro-db", "import-phones", csv.string()}, data(), {},
                             root() / "import.out") == 0
                      ? 0
                      : 1;
    }
    return failures;
  });
  const pid_t adder = Start([&] {
    int failures = 0;
    if (chdir(data().c_str()) != 0) return 1;
    for (int n = 0; n < 40; ++n) {
      Database* phones = Database::open("PHONE.KDB", "r+", phone_field_count, phone_fields);
      std::string record(phone_record_size, '\0');
      const std::string name = "Added " + std::to_string(n);
      record.replace(0, name.size(), name);
      const bool added = phones != nullptr && lock_with_retry(phones, 4) == 0 &&
                         Database::insert(phones, record.data()) == 0;
      failures += added && Database::close(phones) == 0 ? 0 : 1;
      if (!added && phones != nullptr) Database::close(phones);
      usleep(5000);
    }
    return failures;
  });
  const pid_t user = Start([this] { return User(0); });
  EXPECT_EQ(Failures(user), 0);
  EXPECT_EQ(Failures(import), 0);
  EXPECT_EQ(Failures(adder), 0);
  whole_run::write_file(stop, "");
  EXPECT_EQ(Failures(repair), 0);

  std::map<std::string, std::string> stored;
  InDataDirectory([&] { stored = StoredPlans(); });
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(kUsers + (kSavesEach + 1) / 2));
  // Every person imported and every person added is on the list.
  const whole_run::Result list = whole_run::run(whole_run::built_program("kavro-db"),
                                                {"kavro-db", "export-phones", "-"}, data());
  ASSERT_EQ(list.exit_code, 0) << list.err;
  for (int n = 0; n < 20; ++n) {
    EXPECT_NE(list.out.find("\nImported " + std::to_string(n) + ","), std::string::npos) << n;
  }
  for (int n = 0; n < 40; ++n) {
    EXPECT_NE(list.out.find("\nAdded " + std::to_string(n) + ","), std::string::npos) << n;
  }
  for (const char* file : {"SALESPLN.KDB", "PHONE.KDB"}) {
    const whole_run::Result check =
        whole_run::run(whole_run::built_program("kavro-db"), {"kavro-db", "check", file}, data());
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  }
}

}  // namespace

// Six users saving the first plans of a directory that has none, all at once: the module of
// each that finds the plan file missing makes it or waits for another's, and every save is
// stored with its own number.
TEST_F(SharedDirectoryRunTest, SixUsersSavingIntoADirectoryWithoutPlansLoseNoPlan) {
  for (const char* name : {"SALESPLN.KDB", "SALESPLN.KDX", "SALESPLN.KDL"}) fs::remove(data() / name);
  constexpr int kMakers = 6;
  constexpr int kSaves = 20;
  std::vector<pid_t> users;
  for (int user = 0; user < kMakers; ++user) {
    users.push_back(Start([this, user] {
      int failures = 0;
      const fs::path script = root() / ("first-keys-" + std::to_string(user) + ".txt");
      for (int run = 0; run < kSaves; ++run) {
        whole_run::write_file(script, "key 1\ntype first " + std::to_string(run) +
                                          "\nkey ENTER\nkey F2\n");
        const int code = RunQuietly(
            whole_run::built_program("kavro11"),
            {"kavro11", "KAVRO11.EXE", "0", "15", "0", "0", NewCustomer(user), "1", "1"}, data(),
            {{"KAVRO_VIDEO", "headless"}, {"KAVRO_SCRIPT", script.string()},
             {"KAVRO_SHELL", "/bin/true"}},
            root() / ("first-" + std::to_string(user) + ".out"));
        failures += code == 0 ? 0 : 1;
      }
      return failures;
    }));
  }
  for (int user = 0; user < kMakers; ++user) EXPECT_EQ(Failures(users[user]), 0) << "user " << user;
  std::map<std::string, std::string> stored;
  InDataDirectory([&] { stored = StoredPlans(); });
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(kMakers * kSaves));
  for (int user = 0; user < kMakers; ++user) {
    for (int run = 0; run < kSaves; ++run) {
      char key[kPlanKeyLength];
      FormPlanKey(key, NewCustomer(user).c_str(), run + 1);
      ASSERT_EQ(stored.count(key), 1u) << "user " << user << ", plan " << run + 1;
      EXPECT_EQ(std::string(stored.at(key).c_str() + kPlanFieldOffset[1]),
                "first " + std::to_string(run));
    }
  }
  const whole_run::Result check = whole_run::run(
      whole_run::built_program("kavro-db"), {"kavro-db", "check", "SALESPLN.KDB"}, data());
  EXPECT_EQ(check.out, "SALESPLN.KDB: sound\n");
}
