// Insert, key search, key walk and delete of 10,000 and 100,000 phone and plan records through
// Database, and the same work in SQLite (a table with the same columns and a unique index on
// the key, synchronous off, each statement its own transaction since our engine has none).
// Every benchmark runs its operations once over all records; the table at the end gives the
// time of our engine divided by the time of SQLite for each pair.
//
//   kavro_bench [--bench_dir=DIR] [Google Benchmark flags]
//
// DIR (default the system's temporary directory) holds the database files; our engine makes
// each update durable (a sync before and after), so a disk-backed DIR measures that too.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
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
#include "engine/schemas/databases.h"

namespace fs = std::filesystem;

namespace {

fs::path bench_dir;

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

std::vector<int> shuffled(int count) {
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(20240101));
  return order;
}

// ---- our engine ----

[[noreturn]] void give_up(const std::string& what) {
  std::cerr << "kavro_bench: " << what << ": " << engine_error_text(engine_error) << "\n";
  std::exit(1);
}

std::string engine_path(const Kind& kind, const std::string& tag) {
  return (bench_dir / (std::string(kind.name) + "-" + tag + "-" + std::to_string(getpid())))
      .string();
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
}

Database* engine_open(const Kind& kind, const std::string& path) {
  std::vector<FieldDef> fields = engine_fields(kind, path);
  Database* database =
      Database::open((path + ".KDB").c_str(), "r+", kind.schema->field_count, fields.data());
  if (database == nullptr || Database::lock(database, 4) != 0) give_up("cannot open " + path);
  return database;
}

Database* engine_create(const Kind& kind, const std::string& path) {
  engine_remove(path);
  std::vector<FieldDef> fields = engine_fields(kind, path);
  if (Database::create((path + ".KDB").c_str(), kind.schema->record_size, kind.schema->field_count,
                       fields.data()) != 0) {
    give_up("cannot create " + path);
  }
  return engine_open(kind, path);
}

void engine_fill(Database* database, const Kind& kind, int count) {
  for (int i = 0; i < count; ++i) {
    std::string record = make_record(kind, i);
    if (Database::insert(database, record.data()) != 0) give_up("insert failed");
  }
}

// A filled database made once per kind and size, copied for each benchmark that needs one.
std::string engine_filled(const Kind& kind, int count) {
  std::string path = engine_path(kind, "filled" + std::to_string(count));
  if (!fs::exists(path + ".KDB")) {
    Database* database = engine_create(kind, path);
    engine_fill(database, kind, count);
    Database::close(database);
  }
  return path;
}

Database* engine_copy_of_filled(const Kind& kind, int count, const std::string& path) {
  std::string filled = engine_filled(kind, count);
  engine_remove(path);
  fs::copy_file(filled + ".KDB", path + ".KDB");
  fs::copy_file(filled + ".KDX", path + ".KDX");
  return engine_open(kind, path);
}

void engine_insert(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = engine_path(kind, "insert");
  for (auto _ : state) {
    state.PauseTiming();
    Database* database = engine_create(kind, path);
    state.ResumeTiming();
    engine_fill(database, kind, count);
    state.PauseTiming();
    Database::close(database);
    state.ResumeTiming();
  }
  engine_remove(path);
}

void engine_search(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = engine_path(kind, "search");
  Database* database = engine_copy_of_filled(kind, count, path);
  std::vector<int> order = shuffled(count);
  std::string record(kind.schema->record_size, '\0');
  for (auto _ : state) {
    for (int i : order) {
      std::string key = make_record(kind, i);
      if (Database::key_search(database, 0, key.data()) != 1 ||
          Database::get_record(database, record.data()) != 0) {
        state.SkipWithError("a key was not found");
        break;
      }
    }
  }
  Database::close(database);
  engine_remove(path);
}

void engine_walk(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = engine_path(kind, "walk");
  Database* database = engine_copy_of_filled(kind, count, path);
  std::string record(kind.schema->record_size, '\0');
  for (auto _ : state) {
    int seen = 0;
    Database::key_first(database, 0);
    while (Database::get_record(database, record.data()) == 0) {
      ++seen;
      Database::key_next(database, 0);
    }
    if (seen != count) state.SkipWithError("the walk missed records");
  }
  Database::close(database);
  engine_remove(path);
}

void engine_delete(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = engine_path(kind, "delete");
  std::vector<int> order = shuffled(count);
  for (auto _ : state) {
    state.PauseTiming();
    Database* database = engine_copy_of_filled(kind, count, path);
    state.ResumeTiming();
    for (int i : order) {
      std::string key = make_record(kind, i);
      if (Database::key_search(database, 0, key.data()) != 1 || Database::remove(database) != 0) {
        state.SkipWithError("a delete failed");
        break;
      }
    }
    state.PauseTiming();
    Database::close(database);
    state.ResumeTiming();
  }
  engine_remove(path);
}

// ---- SQLite ----

void sqlite_check(int status, sqlite3* db, const char* what) {
  if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW) {
    std::cerr << "kavro_bench: SQLite " << what << ": " << sqlite3_errmsg(db) << "\n";
    std::exit(1);
  }
}

std::string sqlite_path(const Kind& kind, const std::string& tag) {
  return engine_path(kind, tag) + ".sqlite";
}

sqlite3* sqlite_open(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite_check(sqlite3_open(path.c_str(), &db), db, "open");
  sqlite_check(sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db, "pragma");
  return db;
}

sqlite3* sqlite_create(const Kind& kind, const std::string& path) {
  fs::remove(path);
  sqlite3* db = sqlite_open(path);
  std::string columns;
  for (const std::string& column : kind.columns) {
    columns += (columns.empty() ? "\"" : ", \"") + column + "\"";
  }
  std::string sql = std::string("CREATE TABLE records (") + columns + "); CREATE UNIQUE INDEX " +
                    "records_key ON records(" + kind.columns[0] + ");";
  sqlite_check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "create");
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

void sqlite_fill(sqlite3* db, const Kind& kind, int count) {
  std::string marks;
  for (std::size_t i = 0; i < kind.columns.size(); ++i) marks += i == 0 ? "?" : ", ?";
  sqlite3_stmt* insert = sqlite_prepare(db, "INSERT INTO records VALUES (" + marks + ")");
  for (int i = 0; i < count; ++i) {
    std::string record = make_record(kind, i);
    sqlite_bind_record(insert, kind, record);
    sqlite_check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

std::string sqlite_filled(const Kind& kind, int count) {
  std::string path = sqlite_path(kind, "filled" + std::to_string(count));
  if (!fs::exists(path)) {
    sqlite3* db = sqlite_create(kind, path);
    sqlite_fill(db, kind, count);
    sqlite3_close(db);
  }
  return path;
}

sqlite3* sqlite_copy_of_filled(const Kind& kind, int count, const std::string& path) {
  std::string filled = sqlite_filled(kind, count);
  fs::remove(path);
  fs::copy_file(filled, path);
  return sqlite_open(path);
}

std::string key_of(const Kind& kind, int i) {
  std::string record = make_record(kind, i);
  return std::string(record.c_str());
}

void sqlite_insert(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = sqlite_path(kind, "insert");
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = sqlite_create(kind, path);
    state.ResumeTiming();
    sqlite_fill(db, kind, count);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  fs::remove(path);
}

void sqlite_search(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = sqlite_path(kind, "search");
  sqlite3* db = sqlite_copy_of_filled(kind, count, path);
  sqlite3_stmt* select =
      sqlite_prepare(db, "SELECT * FROM records WHERE " + kind.columns[0] + " = ?");
  std::vector<int> order = shuffled(count);
  for (auto _ : state) {
    for (int i : order) {
      std::string key = key_of(kind, i);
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
  sqlite3_finalize(select);
  sqlite3_close(db);
  fs::remove(path);
}

void sqlite_walk(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = sqlite_path(kind, "walk");
  sqlite3* db = sqlite_copy_of_filled(kind, count, path);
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
  sqlite3_finalize(walk);
  sqlite3_close(db);
  fs::remove(path);
}

void sqlite_delete(benchmark::State& state, const Kind& kind) {
  const int count = static_cast<int>(state.range(0));
  std::string path = sqlite_path(kind, "delete");
  std::vector<int> order = shuffled(count);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = sqlite_copy_of_filled(kind, count, path);
    sqlite3_stmt* remove =
        sqlite_prepare(db, "DELETE FROM records WHERE " + kind.columns[0] + " = ?");
    state.ResumeTiming();
    for (int i : order) {
      std::string key = key_of(kind, i);
      sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite_check(sqlite3_step(remove), db, "delete");
      sqlite3_reset(remove);
    }
    state.PauseTiming();
    sqlite3_finalize(remove);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  fs::remove(path);
}

// ---- registration and the table of ratios ----

using Operation = void (*)(benchmark::State&, const Kind&);

struct Pair {
  const char* operation;
  Operation engine;
  Operation sqlite;
};

const Pair pairs[] = {
    {"insert", engine_insert, sqlite_insert},
    {"key search", engine_search, sqlite_search},
    {"key walk", engine_walk, sqlite_walk},
    {"delete", engine_delete, sqlite_delete},
};

// Collects the real time of every run while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved run reads as plain text.
  RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

  std::map<std::string, double> seconds;  // benchmark name and its size -> seconds of one run

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.iterations > 0) {
        seconds[run.run_name.function_name + "/" + run.run_name.args] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string benchmark_name(const char* side, const char* operation, const Kind& kind, int count) {
  return std::string(side) + "/" + operation + "/" + kind.name + "/" + std::to_string(count);
}

}  // namespace

int main(int argc, char** argv) {
  bench_dir = take_bench_dir(argc, argv);
  benchmark::Initialize(&argc, argv);

  const int sizes[] = {10000, 100000};
  for (const Pair& pair : pairs) {
    for (const Kind* kind : {&phone_kind(), &plan_kind()}) {
      for (int count : sizes) {
        for (const char* side : {"engine", "sqlite"}) {
          Operation operation = side[0] == 'e' ? pair.engine : pair.sqlite;
          // The size goes in the name; Args passes it to the operation.
          benchmark::RegisterBenchmark(
              (std::string(side) + "/" + pair.operation + "/" + kind->name).c_str(),
              [operation, kind](benchmark::State& state) { operation(state, *kind); })
              ->Arg(count)
              ->Iterations(1)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-12s %-6s %8s %14s %14s %10s\n", "operation", "kind", "records", "engine ms",
              "sqlite ms", "ratio");
  for (const Pair& pair : pairs) {
    for (const Kind* kind : {&phone_kind(), &plan_kind()}) {
      for (int count : sizes) {
        auto engine = reporter.seconds.find(benchmark_name("engine", pair.operation, *kind, count));
        auto sqlite = reporter.seconds.find(benchmark_name("sqlite", pair.operation, *kind, count));
        if (engine == reporter.seconds.end() || sqlite == reporter.seconds.end()) continue;
        std::printf("%-12s %-6s %8d %14.1f %14.1f %10.2f\n", pair.operation, kind->name, count,
                    engine->second * 1000, sqlite->second * 1000, engine->second / sqlite->second);
      }
    }
  }
  for (const Kind* kind : {&phone_kind(), &plan_kind()}) {
    for (int count : sizes) {
      engine_remove(engine_path(*kind, "filled" + std::to_string(count)));
      fs::remove(sqlite_path(*kind, "filled" + std::to_string(count)));
    }
  }
  benchmark::Shutdown();
  return 0;
}
