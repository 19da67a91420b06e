// The catalogue of the module's databases and the lock that retries while another process
// holds it.
#include "engine/schemas/databases.h"

#include <cctype>
#include <cstring>

#include "engine/error.h"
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

int lock_with_retry(Database* database, int type) {
  for (int attempt = 1; attempt <= lock_attempts; ++attempt) {
    if (Database::lock(database, type) == 0) return 0;
    if (engine_error != 11) return -1;
    if (attempt == lock_attempts) break;
    // Another user's save or list holds the file: wait a tick for it to let go, in real time
    // even when headless, handed the lock the moment it is free.
    platform::wait_real_ticks(lock_pause_ticks, [database, type](int milliseconds) {
      return Database::await_lock(database, type, milliseconds) == 0;
    });
  }
  engine_error = 11;
  return -1;
}
