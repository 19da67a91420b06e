// read_parameters and save_parameters on a KAVPARAM.KDB in a scratch directory: the fields
// they carry, the cleaning of the digit fields, a database without record "2", and a save that
// fails half-way (faults injected at the file layer), which must leave the record, old or new.
#include "frame/parameters.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "data_support.h"
#include "engine/engine_test_support.h"
#include "engine/check.h"
#include "engine/file_io.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/repair.h"
#include "frame/shared_state.h"
#include "platform/backend.h"
#include "support/screen_fixture.h"
#include "support/whole_run.h"

namespace {

namespace fs = std::filesystem;

const DatabaseSchema& schema() { return *find_database_schema("KAVPARAM.KDB"); }

// A parameters record from its fields; texts are given with their exact bytes.
std::string parameters_record(int keycon, int video, const std::string& area, int field4,
                              int printer, const std::string& field6, char key = '2') {
  std::string record(kavparam_record_size, '\0');
  auto put = [&record](int offset, int value) {
    record[offset] = static_cast<char>(value & 0xFF);
    record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  record[0] = key;
  put(2, keycon);
  put(4, video);
  record.replace(6, area.size(), area);
  put(10, field4);
  put(12, printer);
  record.replace(14, field6.size(), field6);
  return record;
}

class Parameters : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    old_directory_ = fs::current_path();
    dir_ = fs::path(::testing::TempDir()) / ("kavro-parameters-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }

  void TearDown() override {
    clear_file_fault();
    fs::current_path(old_directory_);
    fs::remove_all(dir_);
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
  }

  // Starts the headless backend again with these script lines (the keys that answer windows).
  void Script(const std::string& lines) {
    const fs::path path = dir_ / ("input-" + std::to_string(++scripts_) + ".script");
    std::ofstream(path) << lines << "\n";
    setenv("KAVRO_SCRIPT", path.c_str(), 1);
    platform::stop_backend();
    platform::start_graphics();
  }

  // Page 0 as it stood while each of the windows that the action opens, one after the other,
  // waited for its key.
  std::vector<std::string> ShotsOfWindows(int count, const std::function<void()>& action) {
    std::vector<fs::path> shots;
    std::string lines;
    for (int i = 0; i < count; ++i) {
      shots.push_back(dir_ / ("window-" + std::to_string(++scripts_) + ".png"));
      lines += "shot " + shots.back().string() + "\nkey ENTER\n";
    }
    Script(lines);
    for (int number = 0; number < platform::kPageCount; ++number) {
      std::memset(platform::page(number).pixel, 0, sizeof(platform::Page::pixel));
    }
    action();
    std::vector<std::string> bytes;
    for (const fs::path& shot : shots) {
      bytes.push_back(data_test::file_bytes(shot));
      fs::remove(shot);
    }
    return bytes;
  }

  std::string ShotOfWindow(const std::function<void()>& action) {
    return ShotsOfWindows(1, action).front();
  }

  static void MakeParameters(const std::vector<std::string>& records) {
    data_test::make_database("KAVPARAM.KDB", schema(), records);
  }

  static std::vector<std::string> StoredRecords() {
    return data_test::read_records("KAVPARAM.KDB", schema());
  }

  static bool Sound() {
    CheckReport report = check_database("KAVPARAM.KDB", schema().field_count, schema().fields);
    for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
    return report.faults.empty() && !report.update_flag_set;
  }

  fs::path old_directory_;
  fs::path dir_;
  int scripts_ = 0;
};

TEST_F(Parameters, ReadFillsTheSharedFields) {
  const std::string record = parameters_record(9, 3, "415", 0x1234, 1, "07");
  MakeParameters({record});
  read_parameters();
  EXPECT_EQ(std::string(shared_state.param_record, 17), record);
  EXPECT_EQ(shared_state.keycon_display, 9);
  EXPECT_EQ(shared_state.text_video_mode, 3);
  EXPECT_STREQ(shared_state.local_area_code, "415");
  EXPECT_EQ(shared_state.param_field4, 0x1234);
  EXPECT_EQ(shared_state.printer_state, 1);
  EXPECT_STREQ(shared_state.param_field6_text, ".07");
}

struct CleaningCase {
  const char* name;
  std::string stored_area;    // bytes 6..8 of the record
  std::string stored_field6;  // bytes 14..15
  std::string area_code;      // all four bytes of local_area_code after the read
  std::string field6_text;    // all four bytes of param_field6_text
};

void PrintTo(const CleaningCase& c, std::ostream* out) { *out << c.name; }

class ParametersCleaning : public Parameters, public ::testing::WithParamInterface<CleaningCase> {};

TEST_P(ParametersCleaning, NonDigitsBecomeNul) {
  const CleaningCase& c = GetParam();
  MakeParameters({parameters_record(0, 3, c.stored_area, 0, 2, c.stored_field6)});
  read_parameters();
  EXPECT_EQ(std::string(shared_state.local_area_code, 4), c.area_code);
  EXPECT_EQ(std::string(shared_state.param_field6_text, 4), c.field6_text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParametersCleaning,
    ::testing::Values(
        CleaningCase{"Digits", "415", "07", std::string("415\0", 4), std::string(".07\0", 4)},
        // A digit, a letter and a digit read back as the first digit alone.
        CleaningCase{"DigitLetterDigit", "1A3", "", std::string("1\0003\0", 4),
                     std::string(".\0\0\0", 4)},
        CleaningCase{"LetterFirst", "A13", "x7", std::string("\00013\0", 4),
                     std::string(".\0007\0", 4)},
        CleaningCase{"Blanks", "   ", " 1", std::string(4, '\0'), std::string(".\0001\0", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Parameters, MissingDatabaseLeavesTheZeroValuesWithoutAWindow) {
  // A window here would wait for a key that the empty script does not have, and fail the run.
  read_parameters();
  EXPECT_EQ(std::string(shared_state.param_record, 17),
            std::string("2\0", 2) + std::string(15, '\0'));
  EXPECT_EQ(shared_state.keycon_display, 0);
  EXPECT_EQ(shared_state.text_video_mode, 0);
  EXPECT_EQ(shared_state.printer_state, 0);
  EXPECT_STREQ(shared_state.local_area_code, "");
  shared_state.keycon_display = 9;
  save_parameters(0, 0, 0, 0);
  EXPECT_FALSE(fs::exists("KAVPARAM.KDB"));
}

TEST_F(Parameters, TogglingTheKeyconBarTwiceWritesTheRecordTwice) {
  MakeParameters({parameters_record(0, 3, "415", 77, 1, "07")});
  read_parameters();
  shared_state.keycon_display = 9;
  save_parameters(0, 0, 0, 0);
  EXPECT_EQ(StoredRecords(),
            (std::vector<std::string>{parameters_record(9, 3, "415", 77, 1, "07")}));
  shared_state.keycon_display = 0;
  save_parameters(0, 0, 0, 0);
  EXPECT_EQ(StoredRecords(),
            (std::vector<std::string>{parameters_record(0, 3, "415", 77, 1, "07")}));
  EXPECT_TRUE(Sound());
}

TEST_F(Parameters, SaveWritesTheSharedValuesAndKeepsTheVideoMode) {
  MakeParameters({parameters_record(0, 3, "415", 77, 2, "07")});
  read_parameters();
  shared_state.text_video_mode = 7;  // not a field that is written back
  shared_state.printer_state = 0;
  shared_state.param_field4 = -5;
  std::memcpy(shared_state.local_area_code, "212", 4);
  std::memcpy(shared_state.param_field6_text, ".42", 4);
  save_parameters(0, 0, 0, 0);
  EXPECT_EQ(StoredRecords(),
            (std::vector<std::string>{parameters_record(0, 3, "212", -5, 0, "42")}));
}

TEST_F(Parameters, TheDialerSwitchCleansTheDigitFields) {
  MakeParameters({parameters_record(0, 3, "415", 0, 2, "07")});
  read_parameters();
  std::memcpy(shared_state.local_area_code, "5O8", 4);  // a letter O typed for a zero
  save_parameters(0, 0, 0, 0);
  EXPECT_EQ(StoredRecords().front().substr(6, 3), "5O8");
  save_parameters(1, '5', 'O', '8');
  EXPECT_EQ(StoredRecords().front().substr(6, 3), std::string("5\0008", 3));
}

TEST_F(Parameters, WithoutRecordTwoTheFirstSaveInsertsIt) {
  MakeParameters({});
  read_parameters();
  EXPECT_EQ(shared_state.keycon_display, 0);
  EXPECT_EQ(shared_state.printer_state, 0);
  shared_state.keycon_display = 9;
  shared_state.printer_state = 1;
  save_parameters(0, 0, 0, 0);
  EXPECT_EQ(StoredRecords(), (std::vector<std::string>{parameters_record(9, 0, "", 0, 1, "")}));
}

// Another program may make KAVPARAM.KDB with records longer than 17 bytes; the open takes it,
// since the fields fit. Reading must not spill the longer record over the shared fields after
// param_record, and a save must keep the stored bytes past the 17 (an inserted record gets
// zeros there), not write the shared state into them.
TEST_F(Parameters, ALongerRecordStaysInItsOwnBytes) {
  DatabaseSchema longer = schema();
  longer.record_size = 64;
  const std::string tail(longer.record_size - kavparam_record_size, 'Z');
  const std::string zeros(tail.size(), '\0');
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    std::string saved;  // record "2" after the keycon bar is switched off
  };
  const Case cases[] = {
      {"Replaced", {parameters_record(0, 3, "415", 77, 2, "07") + tail},
       parameters_record(9, 3, "415", 77, 2, "07") + tail},
      {"Inserted", {}, parameters_record(9, 0, "", 0, 0, "") + zeros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("KAVPARAM.KDB");
    fs::remove("KAVPARAM.KDX");
    data_test::make_database("KAVPARAM.KDB", longer, c.stored);
    ResetSharedState();
    shared_state.keycon_bar_param_c = 5;
    shared_state.skip_letter_keys = 6;
    read_parameters();
    EXPECT_EQ(shared_state.keycon_bar_param_c, 5);
    EXPECT_EQ(shared_state.skip_letter_keys, 6);
    const std::string area = shared_state.local_area_code;
    const std::string field6 = shared_state.param_field6_text;
    shared_state.keycon_display = 9;
    save_parameters(0, 0, 0, 0);
    EXPECT_EQ(shared_state.keycon_bar_param_c, 5);
    EXPECT_EQ(shared_state.skip_letter_keys, 6);
    EXPECT_EQ(shared_state.local_area_code, area);
    EXPECT_EQ(shared_state.param_field6_text, field6);
    EXPECT_EQ(data_test::read_records("KAVPARAM.KDB", longer), std::vector<std::string>{c.saved});
  }
}

TEST_F(Parameters, WithoutRecordTwoTheReadTakesTheRecordTheSearchLandsOn) {
  const std::string other = parameters_record(9, 3, "415", 0, 1, "07", '5');
  MakeParameters({other});
  read_parameters();
  EXPECT_EQ(std::string(shared_state.param_record, 17), other);
  EXPECT_EQ(shared_state.keycon_display, 9);
  EXPECT_STREQ(shared_state.local_area_code, "415");
  save_parameters(0, 0, 0, 0);
  std::vector<std::string> stored = StoredRecords();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], parameters_record(9, 3, "415", 0, 1, "07"));
  EXPECT_EQ(stored[1], other);
}

// Whether another process could take a write lock on KAVPARAM.KDB at this moment.
bool another_process_could_lock() {
  pid_t child = fork();
  if (child == 0) {
    int handle = open("KAVPARAM.KDB", O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    _exit(handle >= 0 && fcntl(handle, F_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int lock_probes = 0;
int probes_that_could_lock = 0;
void probe_lock_at_every_write(char kind, long, int) {
  if (kind != 'w') return;
  ++lock_probes;
  if (another_process_could_lock()) ++probes_that_could_lock;
}

// Nobody else can take the database while the save writes to it.
TEST_F(Parameters, TheDatabaseStaysLockedWhileTheRecordIsWritten) {
  MakeParameters({parameters_record(0, 3, "415", 77, 2, "07")});
  read_parameters();
  shared_state.keycon_display = 9;
  ASSERT_TRUE(another_process_could_lock());
  lock_probes = probes_that_could_lock = 0;
  set_file_observer(probe_lock_at_every_write);
  save_parameters(0, 0, 0, 0);
  set_file_observer(nullptr);
  EXPECT_GT(lock_probes, 3);
  EXPECT_EQ(probes_that_could_lock, 0);
  EXPECT_EQ(StoredRecords(), std::vector<std::string>{parameters_record(9, 3, "415", 77, 2, "07")});
}

using data_test::FaultCase;

class ParametersFault : public Parameters, public ::testing::WithParamInterface<FaultCase> {};

// Fails the save at its 1st, 2nd, 3rd ... file call of the kind until it goes through. Each
// failed save leaves a sound database holding the old or the new record, never a flagged one
// and never one without record "2". The save changes the keycon switch and the area code, at
// both ends of the record.
TEST_P(ParametersFault, AFailedSaveKeepsTheRecord) {
  const FaultCase& c = GetParam();
  const std::string old_record = parameters_record(0, 3, "415", 77, 2, "07");
  const std::string new_record = parameters_record(9, 3, "212", 77, 2, "07");
  MakeParameters({old_record});
  const std::string data = data_test::file_bytes("KAVPARAM.KDB");
  const std::string index = data_test::file_bytes("KAVPARAM.KDX");
  int failed_saves = 0;
  int flagged_saves = 0;
  bool went_through = false;
  for (long nth = 1; nth < 200 && !went_through; ++nth) {
    SCOPED_TRACE("file call " + std::to_string(nth));
    whole_run::write_file("KAVPARAM.KDB", data);
    whole_run::write_file("KAVPARAM.KDX", index);
    fs::remove(change_log_path("KAVPARAM.KDB"));
    read_parameters();
    shared_state.keycon_display = 9;
    std::memcpy(shared_state.local_area_code, "212", 4);
    Script("key ENTER\nkey ENTER");
    clear_file_fault();
    inject_file_fault(c.fault, nth, c.persistent);
    save_parameters(0, 0, 0, 0);
    const bool failed = file_fault_happened();
    clear_file_fault();
    if (!failed) {
      went_through = true;
      EXPECT_TRUE(Sound());
      EXPECT_EQ(StoredRecords(), std::vector<std::string>{new_record});
      continue;
    }
    ++failed_saves;
    CheckReport report = check_database("KAVPARAM.KDB", schema().field_count, schema().fields);
    if (!report.faults.empty() || report.update_flag_set) {
      ++flagged_saves;
      RepairReport repair = repair_database("KAVPARAM.KDB", schema());
      ASSERT_TRUE(repair.repaired) << ::testing::PrintToString(repair.lines);
      ASSERT_TRUE(Sound());
      fs::remove("KAVPARAM.KDB.bak");
      fs::remove("KAVPARAM.KDX.bak");
    }
    const std::vector<std::string> stored = StoredRecords();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.front() == old_record || stored.front() == new_record)
        << ::testing::PrintToString(stored.front());
  }
  EXPECT_TRUE(went_through) << "the save never got past the injected faults";
  EXPECT_GT(failed_saves, 0);
  // A change is whole or not made at all: no failed save leaves the database flagged.
  EXPECT_EQ(flagged_saves, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ParametersFault, ::testing::ValuesIn(data_test::fault_cases),
                         data_test::fault_case_name);

// On a disk that stays full the record cannot be written: the save is refused before anything
// is written, in one window that says the disk is full, and the database closes cleanly.
TEST_F(Parameters, AFailedSaveOnAFullDiskShowsDiskFull) {
  const std::string stored = parameters_record(0, 3, "415", 77, 2, "07");
  MakeParameters({stored});
  read_parameters();
  shared_state.keycon_display = 9;
  const std::vector<std::string> failed_save = ShotsOfWindows(2, [] {
    inject_file_fault(FileFault::no_space, 1, true);
    save_parameters(0, 0, 0, 0);
    clear_file_fault();
  });
  const std::string disk_full = ShotOfWindow([] {
    engine_error = 28;
    show_database_error(53);
  });
  ASSERT_FALSE(failed_save[0].empty());
  EXPECT_EQ(failed_save[0], disk_full);
  EXPECT_TRUE(failed_save[1].empty());
  EXPECT_TRUE(Sound());
  EXPECT_EQ(StoredRecords(), std::vector<std::string>{stored});
}

TEST_F(Parameters, ALockHeldElsewhereShowsTheInUseWindowAndGivesTheDatabaseBack) {
  MakeParameters({parameters_record(0, 3, "415", 77, 2, "07")});
  LockHolder holder([] {
    Database* database =
        Database::open("KAVPARAM.KDB", "r+", schema().field_count, schema().fields);
    return database != nullptr && Database::lock(database, 4) == 0;
  });
  ASSERT_TRUE(holder.took());

  const std::string failed_read = ShotOfWindow([] { read_parameters(); });
  // Locking code 71 after a lock that stayed taken: the in-use window.
  const std::string in_use = ShotOfWindow([] {
    engine_error = 11;
    show_database_error(71);
  });
  EXPECT_FALSE(failed_read.empty());
  EXPECT_EQ(failed_read, in_use);
  // More failed reads than there are database slots: each gives its slot back.
  std::string keys;
  for (int i = 0; i < 25; ++i) keys += "key ENTER\n";
  Script(keys);
  lock_pause_ticks = 0;  // the 25 refusals at once, not five seconds each
  for (int i = 0; i < 25; ++i) read_parameters();
  lock_pause_ticks = 1;
  holder.release();
  Database* database = Database::open("KAVPARAM.KDB", "r", schema().field_count, schema().fields);
  EXPECT_NE(database, nullptr) << engine_error_text(engine_error);
  if (database != nullptr) Database::close(database);
}

}  // namespace
