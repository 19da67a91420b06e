// Reading and writing the organizer parameters record "2" of KAVPARAM.KDB.
//
// Record layout (17 bytes, integers 16-bit little-endian in the raw bytes of their field):
//   0  2  key "2" and NUL           10  2  carried value (param_field4)
//   2  2  keycon bar switch          12  2  printer state
//   4  2  video mode to restore      14  3  two carried digits and NUL
//   6  4  area code, three digits and NUL
#include "frame/parameters.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/block_file.h"
#include "engine/error.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "frame/shared_state.h"

namespace {

constexpr char parameters_key[2] = {'2', '\0'};

// The record's 16-bit numbers, little-endian in the raw bytes of their fields.
std::int16_t get_int16(const char* bytes) {
  return static_cast<std::int16_t>(get_u16(reinterpret_cast<const std::uint8_t*>(bytes)));
}

void put_int16(char* bytes, std::int16_t value) {
  put_u16(reinterpret_cast<std::uint8_t*>(bytes), static_cast<std::uint16_t>(value));
}

// Replaces every non-digit among the first count characters by NUL.
void keep_digits(char* text, int count) {
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') text[i] = '\0';
  }
}

// The open accepts a data file whose records are longer than the 17 bytes of the parameters as
// long as the fields fit, and the engine reads and writes whole records of the file's size. So
// the record goes through a buffer of that size whose first 17 bytes are param_record's: a
// longer record neither spills over the shared state nor loses its tail when it is saved.
std::vector<char> file_record_buffer(Database* database) {
  std::vector<char> buffer(RecordFile::record_size(database->records), '\0');
  std::memcpy(buffer.data(), shared_state.param_record, kavparam_record_size);
  return buffer;
}

}  // namespace

void read_parameters() {
  char* record = shared_state.param_record;
  std::memcpy(record, parameters_key, sizeof parameters_key);

  Database* database = Database::open("KAVPARAM.KDB", "r", kavparam_field_count, kavparam_fields);
  if (database == nullptr) return;
  if (lock_with_retry(database, 3) != 0) {
    show_database_error(71);
    Database::close(database);  // the slot is given back even though the read failed
    return;
  }

  // Whatever record the search leaves current is read; with none the record stays as it was.
  std::vector<char> stored = file_record_buffer(database);
  Database::key_search(database, 0, parameters_key);
  Database::get_record(database, stored.data());
  std::memcpy(record, stored.data(), kavparam_record_size);

  shared_state.keycon_display = get_int16(record + 2);
  shared_state.text_video_mode = get_int16(record + 4);
  keep_digits(record + 14, 2);
  keep_digits(record + 6, 3);
  shared_state.param_field4 = get_int16(record + 10);
  shared_state.printer_state = get_int16(record + 12);
  shared_state.param_field6_text[0] = '.';
  shared_state.param_field6_text[1] = record[14];
  shared_state.param_field6_text[2] = record[15];
  shared_state.param_field6_text[3] = '\0';
  std::memcpy(shared_state.local_area_code, record + 6, 3);
  shared_state.local_area_code[3] = '\0';

  if (Database::close(database) != 0) show_database_error(73);
}

void save_parameters(char a, char b, char c, char d) {
  char* record = shared_state.param_record;
  std::memcpy(record, parameters_key, sizeof parameters_key);

  Database* database = Database::open("KAVPARAM.KDB", "r+", kavparam_field_count, kavparam_fields);
  if (database == nullptr) {
    if (engine_error != 2) show_database_error(70);
    return;
  }
  if (lock_with_retry(database, 4) != 0) {
    show_database_error(71);
    Database::close(database);
    return;
  }

  // A stored record is replaced in place, as one flagged update: a failure leaves the old
  // record, the new one, or a flagged database that a repair brings back with the record. Only
  // a database without record "2" gets it inserted.
  std::vector<char> stored = file_record_buffer(database);
  bool found = Database::key_search(database, 0, parameters_key) == 1;
  if (found) {
    Database::get_record(database, stored.data());
    std::memcpy(record, stored.data(), kavparam_record_size);
    std::memcpy(record + 14, shared_state.param_field6_text + 1, 2);
    std::memcpy(record + 6, shared_state.local_area_code, 3);
  }
  if (a != 0 || b != 0 || c != 0 || d != 0) {
    keep_digits(record + 14, 2);
    keep_digits(record + 6, 3);
  }
  put_int16(record + 2, shared_state.keycon_display);
  put_int16(record + 10, shared_state.param_field4);
  put_int16(record + 12, shared_state.printer_state);

  std::memcpy(stored.data(), record, kavparam_record_size);
  int saved = found ? Database::replace(database, stored.data())
                    : Database::insert(database, stored.data());
  if (saved != 0) show_database_error(53);

  if (Database::close(database) != 0) show_database_error(73);
}
