// Insert, key search, key walk and delete of phone and plan records through Database, side by
// side with the same work in SQLite (a table with the same columns and a unique index on the
// key), at 1,000, 10,000 and 100,000 records, in three settings:
//
//   held        both sides lock once for the whole run: our engine locks the database once,
//               SQLite holds its lock (PRAGMA locking_mode=EXCLUSIVE), each statement its own
//               transaction. Our engine's syncs are kept from the disk
//               (set_file_syncs_reach_disk); both keep the order of their writes.
//   per-change  both sides lock for every change: our engine takes and gives back its lock
//               around each insert, search and delete; SQLite takes its locks for each
//               statement (locking_mode=NORMAL). Syncs as in held.
//   durable     changes made durable on both sides: our engine with its own syncs, SQLite with
//               its lock held; 200 inserts into and 200 deletes from a database of each size,
//               in --disk_dir (only when it is given: a real disk).
//
// SQLite runs in four set-ups, each its own column:
//   sqlite      as it comes: a rollback journal, its 2 MB cache, no mapping; synchronous=OFF
//               in the held and per-change settings, FULL in the durable one;
//   mmap        the same with the database mapped (mmap_size) and a cache that holds all of it;
//   wal-normal  mapped and cached as mmap, with WAL (journal_mode=WAL) and synchronous=NORMAL,
//               as its users set it up for speed;
//   wal-full    the same with synchronous=FULL, which syncs once a commit.
// Every copied database is synced before it is timed, on both sides, so that no timed sync
// pays for the copy.
//
// Reads open the database for reading on both sides (our engine "r" with a read lock, SQLite
// read-only); changes open it for writing. Records and keys are built before the timed loops.
// Every benchmark is repeated (--benchmark_repetitions, 5 by default; the repetitions of all
// the benchmarks run interleaved in a random order) and every repetition is printed; the table
// at the end gives rates as ratios, our engine's rate over SQLite's, from the medians of the
// repetitions.
//
//   kavro_bench [--bench_dir=DIR] [--disk_dir=DIR] [Google Benchmark flags]
//
// --bench_dir (default the system's temporary directory) holds the files of the held and
// per-change settings; put it on a memory file system (/dev/shm) to see the engine itself.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/schemas/databases.h"

namespace fs = std::filesystem;

namespace {

fs::path bench_dir;
fs::path disk_dir;

constexpr int durable_changes = 200;  // changes timed in the durable setting

struct Kind {
  const char* name;
  const DatabaseSchema* schema;
  std::vector<std::string> columns;  // SQLite columns, one per field
};

const Kind& phone_kind() {
  static const Kind kind{
      "phone", find_database_schema("PHONE.KDB"), {"name", "title", "company", "phone", "fax"}};
  return kind;
}

const Kind& plan_kind() {
  static const Kind kind{
      "plan",
      find_database_schema("SALESPLN.KDB"),
      {"plan_key", "prospect", "qualify_answer", "qualify_name", "verify", "commit", "closing"}};
  return kind;
}

enum class Setting { held, per_change, durable };

const char* setting_name(Setting setting) {
  return setting == Setting::held ? "held" : setting == Setting::per_change ? "per-change"
                                                                            : "durable";
}

enum class Flavour { rollback, mmap, wal_normal, wal_full };
constexpr Flavour flavours[] = {Flavour::rollback, Flavour::mmap, Flavour::wal_normal,
                                Flavour::wal_full};

const char* flavour_name(Flavour flavour) {
  switch (flavour) {
    case Flavour::rollback: return "sqlite";
    case Flavour::mmap: return "mmap";
    case Flavour::wal_normal: return "wal-normal";
    case Flavour::wal_full: return "wal-full";
  }
  return "";
}

const fs::path& setting_dir(Setting setting) {
  return setting == Setting::durable ? disk_dir : bench_dir;
}

// Record i of a kind: a unique key and fields filled with text.
std::string make_record(const Kind& kind, int i) {
  std::string record(kind.schema->record_size, '\0');
  char key[80];
  if (kind.schema->field_count == phone_field_count) {
    std::snprintf(key, sizeof key, "Person %07d", i);
  } else {
    std::snprintf(key, sizeof key, "Customer %07d%c%05d", i, 0x7F, 1);
  }
  std::memcpy(record.data(), key, std::strlen(key));
  for (int f = 1; f < kind.schema->field_count; ++f) {
    const FieldDef& field = kind.schema->fields[f];
    // Slots of 26 bytes (the phone fields are one slot of their own length).
    const int slot = field.length % 26 == 0 ? 26 : field.length;
    const std::string text = "text " + std::to_string(i) + " of field " + std::to_string(f);
    for (int at = 0; at + slot <= field.length; at += slot) {
      std::memcpy(record.data() + field.offset + at, text.data(),
                  std::min<std::size_t>(text.size(), slot - 1));
    }
  }
  return record;
}

std::vector<int> shuffled(int first, int count, unsigned seed) {
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = first + i;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  return order;
}

// The records a benchmark works on, built before it is timed: the records in the order they
// go in (the filled databases hold 0 .. count-1 put in shuffled), the keys as SQLite's texts,
// and a shuffled order for searches and deletes.
struct Work {
  std::vector<std::string> records;
  std::vector<std::string> keys;
};

Work make_work(const Kind& kind, const std::vector<int>& numbers) {
  Work work;
  work.records.reserve(numbers.size());
  work.keys.reserve(numbers.size());
  for (int i : numbers) {
    work.records.push_back(make_record(kind, i));
    work.keys.emplace_back(work.records.back().c_str());
  }
  return work;
}

const Work& fill_work(const Kind& kind, int count) {
  static std::map<std::pair<const Kind*, int>, Work> made;
  auto found = made.find({&kind, count});
  if (found == made.end()) {
    found = made.emplace(std::make_pair(&kind, count), make_work(kind, shuffled(0, count, 7)))
                .first;
  }
  return found->second;
}

const Work& lookup_work(const Kind& kind, int count) {
  static std::map<std::pair<const Kind*, int>, Work> made;
  auto found = made.find({&kind, count});
  if (found == made.end()) {
    found = made.emplace(std::make_pair(&kind, count), make_work(kind, shuffled(0, count, 11)))
                .first;
  }
  return found->second;
}

// Records that are not in the filled database of any size, for the durable inserts.
const Work& new_work(const Kind& kind) {
  static std::map<const Kind*, Work> made;
  auto found = made.find(&kind);
  if (found == made.end()) {
    found = made.emplace(&kind, make_work(kind, shuffled(1000000, durable_changes, 13))).first;
  }
  return found->second;
}

// Enough passes over the records in one repetition for about 100,000 operations.
int passes(int count) { return std::max(1, 100000 / count); }

// ---- our engine ----

[[noreturn]] void give_up(const std::string& what) {
  std::cerr << "kavro_bench: " << what << ": " << engine_error_text(engine_error) << "\n";
  std::exit(1);
}

std::string engine_path(const fs::path& dir, const Kind& kind, const std::string& tag) {
  return (dir / (std::string(kind.name) + "-" + tag + "-" + std::to_string(getpid()))).string();
}

std::vector<FieldDef> engine_fields(const Kind& kind, const std::string& path) {
  std::vector<FieldDef> fields(kind.schema->fields, kind.schema->fields + kind.schema->field_count);
  std::string index = fs::path(path).filename().string() + ".KDX";
  std::snprintf(fields[0].index_name, sizeof fields[0].index_name, "%s", index.c_str());
  return fields;
}

void engine_remove(const std::string& path) {
  fs::remove(path + ".KDB");
  fs::remove(path + ".KDX");
  fs::remove(path + ".KDL");
}

// Copies a file and waits until the copy is on the disk, so that no timed sync writes it.
void copy_synced(const std::string& from, const std::string& to) {
  fs::copy_file(from, to);
  int handle = ::open(to.c_str(), O_RDWR);
  if (handle < 0 || ::fdatasync(handle) != 0) {
    std::cerr << "kavro_bench: cannot sync " << to << "\n";
    std::exit(1);
  }
  ::close(handle);
}

// Opens for writing ("r+") or reading ("r"); with `hold` the database is locked for the run.
Database* engine_open(const Kind& kind, const std::string& path, const char* mode, bool hold) {
  std::vector<FieldDef> fields = engine_fields(kind, path);
  Database* database =
      Database::open((path + ".KDB").c_str(), mode, kind.schema->field_count, fields.data());
  if (database == nullptr) give_up("cannot open " + path);
  if (hold && Database::lock(database, mode[1] == '+' ? 4 : 3) != 0) give_up("cannot lock");
  return database;
}

Database* engine_create(const Kind& kind, const std::string& path, bool hold) {
  engine_remove(path);
  std::vector<FieldDef> fields = engine_fields(kind, path);
  if (Database::create((path + ".KDB").c_str(), kind.schema->record_size, kind.schema->field_count,
                       fields.data()) != 0) {
    give_up("cannot create " + path);
  }
  return engine_open(kind, path, "r+", hold);
}

// Runs one change or read; in the per-change setting it takes and gives back the lock around it.
template <typename Step>
bool engine_step(Database* database, bool per_change, int lock_type, Step step) {
  if (per_change && Database::lock(database, lock_type) != 0) return false;
  bool done = step();
  if (per_change && Database::lock(database, 0) != 0) return false;
  return done;
}

bool engine_fill(Database* database, const Work& work, bool per_change) {
  for (const std::string& record : work.records) {
    if (!engine_step(database, per_change, 4,
                     [&] { return Database::insert(database, record.data()) == 0; }))
      return false;
  }
  return true;
}

void sync_file(const std::string& path) {
  int handle = file_open(path.c_str(), O_RDWR);
  if (handle < 0 || file_sync(handle) != 0) give_up("cannot sync " + path);
  file_close(handle);
}

// A filled database made once per kind and size (in --bench_dir, quickly), copied for each
// benchmark that needs one.
std::string engine_filled(const Kind& kind, int count) {
  std::string path = engine_path(bench_dir, kind, "filled" + std::to_string(count));
  if (!fs::exists(path + ".KDB")) {
    // Filled without waiting for the disk, then made durable once.
    const bool syncs_were_on = file_syncs_reach_disk();
    set_file_syncs_reach_disk(false);
    Database* database = engine_create(kind, path, true);
    if (!engine_fill(database, fill_work(kind, count), false)) give_up("insert failed");
    Database::close(database);
    set_file_syncs_reach_disk(true);
    for (const char* suffix : {".KDB", ".KDX"}) sync_file(path + suffix);
    set_file_syncs_reach_disk(syncs_were_on);
  }
  return path;
}

void engine_copy_filled(const fs::path& dir, const Kind& kind, int count,
                        const std::string& path) {
  std::string filled = engine_filled(kind, count);
  engine_remove(path);
  copy_synced(filled + ".KDB", path + ".KDB");
  copy_synced(filled + ".KDX", path + ".KDX");
}

void engine_insert(benchmark::State& state, const Kind& kind, Setting setting) {
  const int count = static_cast<int>(state.range(0));
  const fs::path& dir = setting_dir(setting);
  const bool per_change = setting == Setting::per_change;
  const bool durable = setting == Setting::durable;
  const Work& work = durable ? new_work(kind) : fill_work(kind, count);
  std::string path = engine_path(dir, kind, "insert");
  set_file_syncs_reach_disk(durable);
  for (auto _ : state) {
    state.PauseTiming();
    Database* database = nullptr;
    if (durable) {
      engine_copy_filled(dir, kind, count, path);
      database = engine_open(kind, path, "r+", true);
    } else {
      database = engine_create(kind, path, !per_change);
    }
    state.ResumeTiming();
    if (!engine_fill(database, work, per_change)) state.SkipWithError("insert failed");
    state.PauseTiming();
    Database::close(database);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(work.records.size()));
  engine_remove(path);
}

void engine_search(benchmark::State& state, const Kind& kind, Setting setting) {
  const int count = static_cast<int>(state.range(0));
  const bool per_change = setting == Setting::per_change;
  std::string path = engine_path(bench_dir, kind, "search");
  engine_copy_filled(bench_dir, kind, count, path);
  Database* database = engine_open(kind, path, "r", !per_change);
  const Work& work = lookup_work(kind, count);
  std::string record(kind.schema->record_size, '\0');
  const int key_offset = kind.schema->fields[0].offset;
  for (auto _ : state) {
    for (const std::string& wanted : work.records) {
      bool found = engine_step(database, per_change, 3, [&] {
        return Database::key_search(database, 0, wanted.data() + key_offset) == 1 &&
               Database::get_record(database, record.data()) == 0;
      });
      if (!found) {
        state.SkipWithError("a key was not found");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  Database::close(database);
  engine_remove(path);
}

void engine_walk(benchmark::State& state, const Kind& kind, Setting setting) {
  const int count = static_cast<int>(state.range(0));
  const bool per_change = setting == Setting::per_change;
  std::string path = engine_path(bench_dir, kind, "walk");
  engine_copy_filled(bench_dir, kind, count, path);
  Database* database = engine_open(kind, path, "r", !per_change);
  std::string record(kind.schema->record_size, '\0');
  for (auto _ : state) {
    int seen = 0;
    // A walk is one read: in the per-change setting it takes the lock once, as SQLite's one
    // statement does.
    engine_step(database, per_change, 3, [&] {
      Database::key_first(database, 0);
      while (Database::get_record(database, record.data()) == 0) {
        ++seen;
        Database::key_next(database, 0);
      }
      return true;
    });
    if (seen != count) state.SkipWithError("the walk missed records");
  }
  state.SetItemsProcessed(state.iterations() * count);
  Database::close(database);
  engine_remove(path);
}

void engine_delete(benchmark::State& state, const Kind& kind, Setting setting) {
  const int count = static_cast<int>(state.range(0));
  const fs::path& dir = setting_dir(setting);
  const bool per_change = setting == Setting::per_change;
  const Work& work = lookup_work(kind, count);
  const std::size_t deletes =
      setting == Setting::durable ? static_cast<std::size_t>(durable_changes) : work.records.size();
  const int key_offset = kind.schema->fields[0].offset;
  std::string path = engine_path(dir, kind, "delete");
  set_file_syncs_reach_disk(setting == Setting::durable);
  for (auto _ : state) {
    state.PauseTiming();
    engine_copy_filled(dir, kind, count, path);
    Database* database = engine_open(kind, path, "r+", !per_change);
    state.ResumeTiming();
    for (std::size_t i = 0; i < deletes; ++i) {
      const std::string& wanted = work.records[i];
      bool done = engine_step(database, per_change, 4, [&] {
        return Database::key_search(database, 0, wanted.data() + key_offset) == 1 &&
               Database::remove(database) == 0;
      });
      if (!done) {
        state.SkipWithError("a delete failed");
        break;
      }
    }
    state.PauseTiming();
    Database::close(database);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(deletes));
  engine_remove(path);
}

// ---- SQLite ----

void sqlite_check(int status, sqlite3* db, const char* what) {
  if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW) {
    std::cerr << "kavro_bench: SQLite " << what << ": " << sqlite3_errmsg(db) << "\n";
    std::exit(1);
  }
}

std::string sqlite_path(const fs::path& dir, const Kind& kind, const std::string& tag) {
  return engine_path(dir, kind, tag) + ".sqlite";
}

void sqlite_remove(const std::string& path) {
  fs::remove(path);
  fs::remove(path + "-journal");
  fs::remove(path + "-wal");
  fs::remove(path + "-shm");
}

void sqlite_exec(sqlite3* db, const std::string& sql) {
  sqlite_check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// Opens with the setting's locking and the flavour's journal, durability and memory; a
// database opened for reading only (in WAL, which needs to write its index, for reading and
// writing all the same).
sqlite3* sqlite_open(const std::string& path, Setting setting, Flavour flavour, bool read_only) {
  const bool wal = flavour == Flavour::wal_normal || flavour == Flavour::wal_full;
  sqlite3* db = nullptr;
  int flags = read_only && !wal ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite_check(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), db, "open");
  sqlite_exec(db, setting == Setting::per_change ? "PRAGMA locking_mode=NORMAL"
                                                 : "PRAGMA locking_mode=EXCLUSIVE");
  if (flavour != Flavour::rollback) {
    // Mapped, with a cache of 512 MB: more than the largest database here.
    sqlite_exec(db, "PRAGMA mmap_size=1073741824");
    sqlite_exec(db, "PRAGMA cache_size=-524288");
  }
  if (wal) sqlite_exec(db, "PRAGMA journal_mode=WAL");
  const char* synchronous = flavour == Flavour::wal_normal ? "PRAGMA synchronous=NORMAL"
                            : flavour == Flavour::wal_full || setting == Setting::durable
                                ? "PRAGMA synchronous=FULL"
                                : "PRAGMA synchronous=OFF";
  sqlite_exec(db, synchronous);
  return db;
}

sqlite3* sqlite_create(const Kind& kind, const std::string& path, Setting setting,
                       Flavour flavour) {
  sqlite_remove(path);
  sqlite3* db = sqlite_open(path, setting, flavour, false);
  std::string columns;
  for (const std::string& column : kind.columns) {
    columns += (columns.empty() ? "\"" : ", \"") + column + "\"";
  }
  sqlite_exec(db, std::string("CREATE TABLE records (") + columns + "); CREATE UNIQUE INDEX " +
                      "records_key ON records(" + kind.columns[0] + ");");
  return db;
}

sqlite3_stmt* sqlite_prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite_check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db, "prepare");
  return statement;
}

// Binds the fields of a record: the key and the phone fields as texts, the plan's slot fields
// as their bytes.
void sqlite_bind_record(sqlite3_stmt* statement, const Kind& kind, const std::string& record) {
  for (int f = 0; f < kind.schema->field_count; ++f) {
    const FieldDef& field = kind.schema->fields[f];
    const char* bytes = record.data() + field.offset;
    if (f == 0 || kind.schema->field_count == phone_field_count) {
      sqlite3_bind_text(statement, f + 1, bytes, static_cast<int>(strnlen(bytes, field.length)),
                        SQLITE_STATIC);
    } else {
      sqlite3_bind_blob(statement, f + 1, bytes, field.length, SQLITE_STATIC);
    }
  }
}

bool sqlite_fill(sqlite3* db, const Kind& kind, const Work& work) {
  std::string marks;
  for (std::size_t i = 0; i < kind.columns.size(); ++i) marks += i == 0 ? "?" : ", ?";
  sqlite3_stmt* insert = sqlite_prepare(db, "INSERT INTO records VALUES (" + marks + ")");
  bool done = true;
  for (const std::string& record : work.records) {
    sqlite_bind_record(insert, kind, record);
    done = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    if (!done) break;
  }
  sqlite3_finalize(insert);
  return done;
}

std::string sqlite_filled(const Kind& kind, int count) {
  std::string path = sqlite_path(bench_dir, kind, "filled" + std::to_string(count));
  if (!fs::exists(path)) {
    sqlite3* db = sqlite_create(kind, path, Setting::held, Flavour::rollback);
    sqlite_exec(db, "BEGIN");
    if (!sqlite_fill(db, kind, fill_work(kind, count))) sqlite_check(SQLITE_ERROR, db, "insert");
    sqlite_exec(db, "COMMIT");
    sqlite3_close(db);
  }
  return path;
}

void sqlite_copy_filled(const fs::path& dir, const Kind& kind, int count,
                        const std::string& path) {
  std::string filled = sqlite_filled(kind, count);
  sqlite_remove(path);
  copy_synced(filled, path);
}

void sqlite_insert(benchmark::State& state, const Kind& kind, Setting setting, Flavour flavour) {
  const int count = static_cast<int>(state.range(0));
  const fs::path& dir = setting_dir(setting);
  const bool durable = setting == Setting::durable;
  const Work& work = durable ? new_work(kind) : fill_work(kind, count);
  std::string path = sqlite_path(dir, kind, "insert");
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    if (durable) {
      sqlite_copy_filled(dir, kind, count, path);
      db = sqlite_open(path, setting, flavour, false);
    } else {
      db = sqlite_create(kind, path, setting, flavour);
    }
    state.ResumeTiming();
    if (!sqlite_fill(db, kind, work)) state.SkipWithError("insert failed");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(work.records.size()));
  sqlite_remove(path);
}

void sqlite_search(benchmark::State& state, const Kind& kind, Setting setting, Flavour flavour) {
  const int count = static_cast<int>(state.range(0));
  std::string path = sqlite_path(bench_dir, kind, "search");
  sqlite_copy_filled(bench_dir, kind, count, path);
  sqlite3* db = sqlite_open(path, setting, flavour, true);
  sqlite3_stmt* select =
      sqlite_prepare(db, "SELECT * FROM records WHERE " + kind.columns[0] + " = ?");
  const Work& work = lookup_work(kind, count);
  for (auto _ : state) {
    for (const std::string& key : work.keys) {
      sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (sqlite3_step(select) != SQLITE_ROW) {
        state.SkipWithError("a key was not found");
        break;
      }
      for (std::size_t c = 0; c < kind.columns.size(); ++c) {
        benchmark::DoNotOptimize(sqlite3_column_blob(select, static_cast<int>(c)));
      }
      sqlite3_reset(select);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  sqlite3_finalize(select);
  sqlite3_close(db);
  sqlite_remove(path);
}

void sqlite_walk(benchmark::State& state, const Kind& kind, Setting setting, Flavour flavour) {
  const int count = static_cast<int>(state.range(0));
  std::string path = sqlite_path(bench_dir, kind, "walk");
  sqlite_copy_filled(bench_dir, kind, count, path);
  sqlite3* db = sqlite_open(path, setting, flavour, true);
  sqlite3_stmt* walk = sqlite_prepare(db, "SELECT * FROM records ORDER BY " + kind.columns[0]);
  for (auto _ : state) {
    int seen = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      for (std::size_t c = 0; c < kind.columns.size(); ++c) {
        benchmark::DoNotOptimize(sqlite3_column_blob(walk, static_cast<int>(c)));
      }
      ++seen;
    }
    sqlite3_reset(walk);
    if (seen != count) state.SkipWithError("the walk missed records");
  }
  state.SetItemsProcessed(state.iterations() * count);
  sqlite3_finalize(walk);
  sqlite3_close(db);
  sqlite_remove(path);
}

void sqlite_delete(benchmark::State& state, const Kind& kind, Setting setting, Flavour flavour) {
  const int count = static_cast<int>(state.range(0));
  const fs::path& dir = setting_dir(setting);
  const Work& work = lookup_work(kind, count);
  const std::size_t deletes =
      setting == Setting::durable ? static_cast<std::size_t>(durable_changes) : work.keys.size();
  std::string path = sqlite_path(dir, kind, "delete");
  for (auto _ : state) {
    state.PauseTiming();
    sqlite_copy_filled(dir, kind, count, path);
    sqlite3* db = sqlite_open(path, setting, flavour, false);
    sqlite3_stmt* remove =
        sqlite_prepare(db, "DELETE FROM records WHERE " + kind.columns[0] + " = ?");
    state.ResumeTiming();
    for (std::size_t i = 0; i < deletes; ++i) {
      const std::string& key = work.keys[i];
      sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      bool done = sqlite3_step(remove) == SQLITE_DONE && sqlite3_changes(db) == 1;
      sqlite3_reset(remove);
      if (!done) {
        state.SkipWithError("a delete failed");
        break;
      }
    }
    state.PauseTiming();
    sqlite3_finalize(remove);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(deletes));
  sqlite_remove(path);
}

// ---- registration and the table of ratios ----

using Operation = void (*)(benchmark::State&, const Kind&, Setting);
using SqliteOperation = void (*)(benchmark::State&, const Kind&, Setting, Flavour);

struct Pair {
  const char* operation;
  Operation engine;
  SqliteOperation sqlite;
  bool durable;  // timed in the durable setting too
};

const Pair pairs[] = {
    {"insert", engine_insert, sqlite_insert, true},
    {"search", engine_search, sqlite_search, false},
    {"walk", engine_walk, sqlite_walk, false},
    {"delete", engine_delete, sqlite_delete, true},
};

// Collects the rate (operations a second) of every repetition while the console reporter
// prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved run reads as plain text.
  RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

  // Benchmark name -> seconds of one pass in each repetition.
  std::map<std::string, std::vector<double>> seconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      seconds[run.run_name.function_name + "/" + run.run_name.args].push_back(run.real_accumulated_time /
                                                    static_cast<double>(run.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string benchmark_name(const char* side, Setting setting, const char* operation,
                           const Kind& kind, int count) {
  return std::string(side) + "/" + setting_name(setting) + "/" + operation + "/" + kind.name +
         "/" + std::to_string(count);
}

}  // namespace

int main(int argc, char** argv) {
  bench_dir = take_bench_dir(argc, argv);
  disk_dir = take_path_option(argc, argv, "--disk_dir=", "");
  // Five repetitions unless the command line asks for another number, run in a random order
  // across all the benchmarks, so that a machine that speeds up or slows down during the run
  // weighs on both sides of every ratio alike.
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, repetitions.data());
  arguments.insert(arguments.begin() + 2, interleaving.data());
  int count_of_arguments = static_cast<int>(arguments.size());
  benchmark::Initialize(&count_of_arguments, arguments.data());

  const int sizes[] = {1000, 10000, 100000};
  std::vector<Setting> settings = {Setting::held, Setting::per_change};
  if (!disk_dir.empty()) settings.push_back(Setting::durable);
  for (Setting setting : settings) {
    for (const Pair& pair : pairs) {
      if (setting == Setting::durable && !pair.durable) continue;
      for (const Kind* kind : {&phone_kind(), &plan_kind()}) {
        for (int count : sizes) {
          const int iterations = setting == Setting::durable ? 1 : passes(count);
          auto name = [&](const char* side) {
            return std::string(side) + "/" + setting_name(setting) + "/" + pair.operation + "/" +
                   kind->name;
          };
          // The size is the benchmark's argument, which ends its name.
          Operation engine = pair.engine;
          benchmark::RegisterBenchmark(name("engine").c_str(),
                                       [engine, kind, setting](benchmark::State& state) {
                                         engine(state, *kind, setting);
                                       })
              ->Arg(count)
              ->Iterations(iterations)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
          for (Flavour flavour : flavours) {
            SqliteOperation sqlite = pair.sqlite;
            benchmark::RegisterBenchmark(
                name(flavour_name(flavour)).c_str(),
                [sqlite, kind, setting, flavour](benchmark::State& state) {
                  sqlite(state, *kind, setting, flavour);
                })
                ->Arg(count)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
          }
        }
      }
    }
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nrates in operations a second, medians of the repetitions; each SQLite column "
              "gives its rate and engine / that rate\n");
  std::printf("%-10s %-7s %-6s %8s %11s", "setting", "op", "kind", "records", "engine/s");
  for (Flavour flavour : flavours) std::printf(" %11s %6s", flavour_name(flavour), "ratio");
  std::printf("\n");
  for (Setting setting : settings) {
    for (const Pair& pair : pairs) {
      for (const Kind* kind : {&phone_kind(), &plan_kind()}) {
        for (int count : sizes) {
          auto engine =
              reporter.seconds.find(benchmark_name("engine", setting, pair.operation, *kind, count));
          if (engine == reporter.seconds.end()) continue;
          const double operations = setting == Setting::durable ? durable_changes : count;
          const double engine_rate = operations / median(engine->second);
          std::printf("%-10s %-7s %-6s %8d %11.0f", setting_name(setting), pair.operation,
                      kind->name, count, engine_rate);
          for (Flavour flavour : flavours) {
            auto sqlite = reporter.seconds.find(
                benchmark_name(flavour_name(flavour), setting, pair.operation, *kind, count));
            if (sqlite == reporter.seconds.end()) {
              std::printf(" %11s %6s", "-", "-");
              continue;
            }
            const double sqlite_rate = operations / median(sqlite->second);
            std::printf(" %11.0f %6.2f", sqlite_rate, engine_rate / sqlite_rate);
          }
          std::printf("\n");
        }
      }
    }
  }
  for (const Kind* kind : {&phone_kind(), &plan_kind()}) {
    for (int count : sizes) {
      engine_remove(engine_path(bench_dir, *kind, "filled" + std::to_string(count)));
      sqlite_remove(sqlite_path(bench_dir, *kind, "filled" + std::to_string(count)));
    }
  }
  benchmark::Shutdown();
  return 0;
}
