// The catalogue of the module's databases and the lock that retries while another process
// holds it.
#include "engine/schemas/databases.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/file_io.h"
#include "platform/clock.h"

const DatabaseSchema program_databases[program_database_count] = {
    {"SALESPLN.KDB", salespln_record_size, salespln_field_count, salespln_fields},
    {"PHONE.KDB", phone_record_size, phone_field_count, phone_fields},
    {"CALENDAR.KDB", calendar_record_size, calendar_field_count, calendar_fields},
    {"TICKLER.KDB", tickler_record_size, tickler_field_count, tickler_fields},
    {"MONTHS.KDB", months_record_size, months_field_count, months_fields},
    {"KAVHELP.KDB", kavhelp_record_size, kavhelp_field_count, kavhelp_fields},
    {"KAVPARAM.KDB", kavparam_record_size, kavparam_field_count, kavparam_fields},
};

const DatabaseSchema* find_database_schema(const char* data_file_name) {
  if (data_file_name == nullptr) return nullptr;
  for (const DatabaseSchema& schema : program_databases) {
    const char* a = schema.data_file;
    const char* b = data_file_name;
    while (*a != '\0' && *b != '\0' && *a == std::toupper(static_cast<unsigned char>(*b))) {
      ++a;
      ++b;
    }
    if (*a == '\0' && *b == '\0') return &schema;
  }
  return nullptr;
}

int lock_pause_ticks = 1;

namespace {

// Makes up to 100 attempts while they fail with engine error 11. Between two, another user's
// save or list holds the file: `wait` waits for it to let go for up to a tick of real time,
// even when headless, and is handed the lock the moment it is free.
template <typename Attempt, typename Wait>
int retry_in_turn(Attempt attempt, Wait wait) {
  for (int n = 1; n <= lock_attempts; ++n) {
    if (attempt() == 0) return 0;
    if (engine_error != 11) return -1;
    if (n == lock_attempts) break;
    platform::wait_real_ticks(lock_pause_ticks, wait);
  }
  engine_error = 11;
  return -1;
}

}  // namespace

int lock_with_retry(Database* database, int type) {
  return retry_in_turn([database, type] { return Database::lock(database, type); },
                       [database, type](int milliseconds) {
                         return Database::await_lock(database, type, milliseconds) == 0;
                       });
}

int hold_database(const char* data_path, const DatabaseSchema& schema, int type,
                  std::string* in_use) {
  // A change that a kill or a power cut kept from the files is replayed before they are read
  // by their layouts; a database in use is left to its users, whose locks replay it.
  const int error = engine_error;
  if (std::filesystem::exists(data_path)) Database::recover(data_path, schema.field_count, schema.fields);
  engine_error = error;
  std::vector<std::string> paths = {data_path};
  for (int f = 0; f < schema.field_count; ++f) {
    if (schema.fields[f].flags & field_key) paths.push_back(field_index_path(data_path, schema.fields[f]));
  }
  for (const std::string& path : paths) {
    const int held = retry_in_turn(
        [&path, type] {
          if (file_hold(path.c_str(), type, 0) == 0 || errno == ENOENT) {
            engine_error = 0;
            return 0;
          }
          engine_error = errno == EAGAIN ? 11 : errno;
          return -1;
        },
        [&path, type](int milliseconds) { return file_hold(path.c_str(), type, milliseconds) == 0; });
    if (held != 0) {
      if (engine_error == 11 && in_use != nullptr) *in_use = path;
      file_release_holds();
      return -1;
    }
  }
  return 0;
}
