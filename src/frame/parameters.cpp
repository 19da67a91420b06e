// Reading and writing the organizer parameters record "2" of KAVPARAM.KDB.
//
// Record layout (17 bytes, integers 16-bit little-endian in the raw bytes of their field):
//   0  2  key "2" and NUL           10  2  carried value (param_field4)
//   2  2  keycon bar switch          12  2  printer state
//   4  2  video mode to restore      14  3  two carried digits and NUL
//   6  4  area code, three digits and NUL
#include "frame/parameters.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/check.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "frame/shared_state.h"

namespace {

constexpr char parameters_key[2] = {'2', '\0'};

// The working copy on which save_parameters makes its change.
constexpr const char* copy_data_file = "KAVPARAM.KDB.new";
constexpr const char* copy_index_file = "KAVPARAM.KDX.new";

std::int16_t get_int16(const char* bytes) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                   (static_cast<unsigned char>(bytes[1]) << 8));
}

void put_int16(char* bytes, std::int16_t value) {
  bytes[0] = static_cast<char>(value & 0xFF);
  bytes[1] = static_cast<char>((value >> 8) & 0xFF);
}

// Replaces every non-digit among the first count characters by NUL.
void keep_digits(char* text, int count) {
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') text[i] = '\0';
  }
}

// The field table of the working copy: the index is the copy's too.
void copy_fields(FieldDef (&fields)[kavparam_field_count]) {
  std::memcpy(fields, kavparam_fields, sizeof fields);
  std::strcpy(fields[0].index_name, copy_index_file);
}

void discard_working_copy() {
  std::error_code ignored;
  std::filesystem::remove(copy_data_file, ignored);
  std::filesystem::remove(copy_index_file, ignored);
}

// Copies a file whole, reading it through a handle the database holds: closing any other
// handle of the file would give up the process's lock on it.
bool copy_through(int handle, const char* to) {
  off_t length = file_length(handle);
  if (length < 0 || file_seek(handle, 0) != 0) return false;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = file_read(handle, bytes.data() + done, bytes.size() - done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// Copies the two files of the locked parameters database and opens the copy for writing.
Database* open_working_copy(Database* database) {
  if (!copy_through(database->records->file->handle, copy_data_file) ||
      !copy_through(database->indexes[0]->file->handle, copy_index_file)) {
    discard_working_copy();
    return nullptr;
  }
  FieldDef fields[kavparam_field_count];
  copy_fields(fields);
  Database* copy = Database::open(copy_data_file, "r+", kavparam_field_count, fields);
  if (copy != nullptr && Database::lock(copy, 4) != 0) {
    Database::close(copy);
    copy = nullptr;
  }
  if (copy == nullptr) discard_working_copy();
  return copy;
}

bool working_copy_sound() {
  FieldDef fields[kavparam_field_count];
  copy_fields(fields);
  CheckReport report = check_database(copy_data_file, kavparam_field_count, fields);
  return report.faults.empty() && !report.update_flag_set;
}

// Puts the changed copy in the place of the database: the index first, then the data file.
bool replace_with_working_copy() {
  std::error_code error;
  std::filesystem::rename(copy_index_file, "KAVPARAM.KDX", error);
  if (!error) std::filesystem::rename(copy_data_file, "KAVPARAM.KDB", error);
  return !error;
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
  Database::key_search(database, 0, parameters_key);
  Database::get_record(database, record);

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

  // The delete and the insert are made on a copy of the two files, which takes their place
  // only when both went through and the copy checks sound: a failure in between leaves the old
  // record in the database. The lock on the database itself is held until the copy has
  // replaced it.
  Database* copy = open_working_copy(database);
  bool saved = false;
  if (copy != nullptr) {
    bool removed = true;
    if (Database::key_search(copy, 0, parameters_key) == 1) {
      Database::get_record(copy, record);
      removed = Database::remove(copy) == 0;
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

    bool inserted = removed && Database::insert(copy, record) == 0;
    bool copy_closed = Database::close(copy) == 0;
    saved = inserted && copy_closed && working_copy_sound() && replace_with_working_copy();
    if (!saved) discard_working_copy();
  }
  if (!saved) show_database_error(53);

  if (Database::close(database) != 0) show_database_error(73);
}
