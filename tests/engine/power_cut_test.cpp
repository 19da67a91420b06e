// What a power cut may leave: only what was synced is sure to be on the disk, and any write
// made since a file's last sync may or may not be. The test follows every write and sync of
// inserts, deletes and replaces, keeping the image each file (the data file, its indexes and
// its change log) had at its last sync. Before every call it makes, in a child process, each
// mix of those images with the files as they stand (every file either as synced or as it is),
// and opens it as the machine started again would: the database must hold the records from
// before the change under way or from after it, check sound, and never be flagged. After the
// last change, the synced images alone must hold every change.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/change_log.h"
#include "engine/database.h"
#include "engine_test_support.h"

namespace {

const FieldDef fields[3] = {
    field(0, 12, field_type_text, field_key | field_unique, "POWER.KDX"),
    field(12, 6, field_type_text, field_key, "POWERTWN.KDX"),
    field(18, 6, field_type_text, 0, ""),
};
const char* const names[4] = {"POWER.KDB", "POWER.KDX", "POWERTWN.KDX", "POWER.KDL"};

using Contents = std::map<std::string, std::string>;  // key -> note

struct Watch {
  std::filesystem::path live;      // where the database is changed
  std::filesystem::path cut;       // where each power cut is played
  std::map<std::string, Bytes> synced;  // by name; a file never synced is absent
  Contents before;                 // the records before the change under way ...
  Contents after;                  // ... and after it
  std::string step;
  std::vector<std::string> faults;
};
Watch* watch = nullptr;

std::string name_of_handle(int handle) {
  char target[4096];
  ssize_t length = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), target,
                            sizeof target - 1);
  if (length < 0) return std::string();
  return std::filesystem::path(std::string(target, static_cast<std::size_t>(length)))
      .filename()
      .string();
}

Contents read_contents(const std::string& data, bool* ok) {
  Contents found;
  *ok = false;
  Database* database = Database::open(data.c_str(), "r+", 3, fields);
  if (database == nullptr) return found;
  if (Database::lock(database, 4) != 0) {
    Database::close(database);
    return found;
  }
  bool walked = true;
  if (Database::key_first(database, 0) == 0) {
    while (database->records->cursor != 0) {
      char record[24];
      if (Database::get_record(database, record) != 0) walked = false;
      found[std::string(record, strnlen(record, 12))] =
          std::string(record + 18, strnlen(record + 18, 6));
      if (Database::key_next(database, 0) != 0) {
        walked = false;
        break;
      }
    }
  }
  *ok = Database::close(database) == 0 && walked;
  return found;
}

// Plays a power cut now, in a child: every mix of synced and present images. 0 when each
// opens as `before` or `after` (or `after` only, when only_after), else the first mix that
// does not.
int play_power_cuts(bool only_after) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  }
  set_file_observer(nullptr);
  clear_file_fault();
  const std::uint8_t later_boot[16] = {0xB0, 0x07};
  change_log_pretend_boot(later_boot);
  change_log_trust_copies(true);
  for (int mix = 0; mix < 16; ++mix) {
    std::filesystem::remove_all(watch->cut);
    std::filesystem::create_directories(watch->cut);
    for (int f = 0; f < 4; ++f) {
      const bool as_synced = (mix >> f & 1) == 0;
      const std::filesystem::path live = watch->live / names[f];
      if (as_synced) {
        auto found = watch->synced.find(names[f]);
        if (found != watch->synced.end()) write_file((watch->cut / names[f]).string(), found->second);
      } else if (std::filesystem::exists(live)) {
        write_file((watch->cut / names[f]).string(), read_file(live.string()));
      }
    }
    const std::string data = (watch->cut / names[0]).string();
    bool ok = false;
    Contents found = read_contents(data, &ok);
    CheckReport report = check_database(data.c_str(), 3, fields);
    const bool whole = found == watch->after || (!only_after && found == watch->before);
    if (!ok || !whole || !report.faults.empty() || report.update_flag_set) _exit(1 + mix);
  }
  _exit(0);
}

void observe(char kind, long number, int handle) {
  const std::string when = std::string(kind == 's' ? "sync " : "write ") + std::to_string(number);
  if (int mix = play_power_cuts(false); mix != 0)
    watch->faults.push_back(watch->step + ", before " + when + ": mix " + std::to_string(mix - 1));
  if (kind != 's') return;
  const std::string name = name_of_handle(handle);
  watch->synced[name] = read_file((watch->live / name).string());
}

Bytes record_of(int key, const std::string& note) {
  Image image;
  image.text("k" + std::to_string(1000 + key), 12).text("t" + std::to_string(key % 3), 6).text(note, 6);
  return image.bytes;
}

class PowerCutTest : public EngineTest {};

TEST_F(PowerCutTest, EveryChangeIsOnTheDiskWholeOrNotAtAll) {
  Watch state;
  watch = &state;
  state.live = std::filesystem::canonical(directory);
  state.cut = state.live / "cut";
  const std::string data = (state.live / names[0]).string();
  change_log_trust_copies(true);
  ASSERT_EQ(Database::create(data.c_str(), 24, 3, fields), 0);
  for (int f = 0; f < 3; ++f) state.synced[names[f]] = read_file((state.live / names[f]).string());
  // A small checkpoint length, so that the log starts again several times on the way.
  const std::uint32_t checkpoint = change_log_checkpoint_bytes;
  change_log_checkpoint_bytes = 2048;
  Database* database = Database::open(data.c_str(), "r+", 3, fields);
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(Database::lock(database, 4), 0);
  set_file_observer(observe);
  // Enough keys for splits and redistributions in both indexes, then deletes and replaces.
  auto change = [&](const std::string& step, auto make) {
    state.step = step;
    ASSERT_EQ(make(), 0) << step << ": " << engine_error_text(engine_error);
    state.before = state.after;
  };
  const int inserts = 40;
  for (int i = 0; i < inserts; ++i) {
    const int key = (i * 37) % 101;
    state.after["k" + std::to_string(1000 + key)] = "n";
    change("insert " + std::to_string(key),
           [&] { return Database::insert(database, record_of(key, "n").data()); });
  }
  for (int i = 0; i < inserts; i += 3) {
    const int key = (i * 37) % 101;
    state.after.erase("k" + std::to_string(1000 + key));
    change("delete " + std::to_string(key), [&] {
      if (Database::key_search(database, 0, record_of(key, "").data()) != 1) return -1;
      return Database::remove(database);
    });
  }
  for (int i = 1; i < inserts; i += 3) {
    const int key = (i * 37) % 101;
    state.after["k" + std::to_string(1000 + key)] = "new";
    change("replace " + std::to_string(key), [&] {
      if (Database::key_search(database, 0, record_of(key, "").data()) != 1) return -1;
      return Database::replace(database, record_of(key, "new").data());
    });
  }
  set_file_observer(nullptr);
  state.step = "after the last change";
  EXPECT_EQ(play_power_cuts(true), 0) << "a change that returned is not on the disk";
  ASSERT_EQ(Database::close(database), 0);
  change_log_checkpoint_bytes = checkpoint;
  change_log_trust_copies(false);
  watch = nullptr;
  for (const std::string& fault : state.faults) ADD_FAILURE() << fault;
}

}  // namespace
