// The module's seven databases: for each its data file, record size and the field table that
// is passed to Database::create and Database::open, and the one way the program locks a
// database right after opening it. Every field is text (type 24); field 0 of every database is
// its one key, unique, indexed in a file named like the data file with the extension .KDX.
#pragma once

#include <cstdint>
#include <string>

#include "engine/database.h"

constexpr std::uint16_t key_and_unique = field_key | field_unique;

// SALESPLN.KDB: plan key (customer name, 0x7F, five-digit plan number); the Prospect phase (15
// slots of 26 bytes); the Qualify answers (6 slots) and names (6 slots); Verify (8 slots);
// Commit (5 slots); Closing (3 slots).
constexpr std::uint16_t salespln_record_size = 1192;
constexpr int salespln_field_count = 7;
inline constexpr FieldDef salespln_fields[salespln_field_count] = {
    {0, 74, field_type_text, key_and_unique, "SALESPLN.KDX"},
    {74, 390, field_type_text, 0, ""},
    {464, 156, field_type_text, 0, ""},
    {620, 156, field_type_text, 0, ""},
    {776, 208, field_type_text, 0, ""},
    {984, 130, field_type_text, 0, ""},
    {1114, 78, field_type_text, 0, ""},
};

// PHONE.KDB: the person's name (the key), title, company, phone number, fax number.
constexpr std::uint16_t phone_record_size = 175;
constexpr int phone_field_count = 5;
inline constexpr FieldDef phone_fields[phone_field_count] = {
    {0, 26, field_type_text, key_and_unique, "PHONE.KDX"},
    {26, 26, field_type_text, 0, ""},
    {52, 71, field_type_text, 0, ""},
    {123, 26, field_type_text, 0, ""},
    {149, 26, field_type_text, 0, ""},
};

// CALENDAR.KDB: day key (four characters from the serial day number: "0001" ... "9999", then
// "A000" ... "AKGT"; DayKeyOf in ui/dates.h), date text MM-DD-YY, sixteen hourly slots of 41
// bytes.
constexpr std::uint16_t calendar_record_size = 670;
constexpr int calendar_field_count = 3;
inline constexpr FieldDef calendar_fields[calendar_field_count] = {
    {0, 5, field_type_text, key_and_unique, "CALENDAR.KDX"},
    {5, 9, field_type_text, 0, ""},
    {14, 656, field_type_text, 0, ""},
};

// TICKLER.KDB: day key, date text, eight activity lines of 61 bytes.
constexpr std::uint16_t tickler_record_size = 502;
constexpr int tickler_field_count = 3;
inline constexpr FieldDef tickler_fields[tickler_field_count] = {
    {0, 5, field_type_text, key_and_unique, "TICKLER.KDX"},
    {5, 9, field_type_text, 0, ""},
    {14, 488, field_type_text, 0, ""},
};

// MONTHS.KDB: the year index (1 = 1994 ... 100 = 2093) as two raw little-endian bytes, then
// twelve 16-bit weekdays of the first day of each month (0 = Sunday ... 6 = Saturday).
constexpr std::uint16_t months_record_size = 26;
constexpr int months_field_count = 2;
inline constexpr FieldDef months_fields[months_field_count] = {
    {0, 2, field_type_text, key_and_unique, "MONTHS.KDX"},
    {2, 24, field_type_text, 0, ""},
};

// KAVHELP.KDB: help topic (three digits and NUL), 30 line codes of 4 characters, 30 text lines
// of 81 bytes.
constexpr std::uint16_t kavhelp_record_size = 2554;
constexpr int kavhelp_field_count = 3;
inline constexpr FieldDef kavhelp_fields[kavhelp_field_count] = {
    {0, 4, field_type_text, key_and_unique, "KAVHELP.KDX"},
    {4, 120, field_type_text, 0, ""},
    {124, 2430, field_type_text, 0, ""},
};

// KAVPARAM.KDB: the one record "2" of the organizer parameters: key, keycon bar switch, video
// mode, area code, a carried value, printer state, two carried digits.
constexpr std::uint16_t kavparam_record_size = 17;
constexpr int kavparam_field_count = 7;
inline constexpr FieldDef kavparam_fields[kavparam_field_count] = {
    {0, 2, field_type_text, key_and_unique, "KAVPARAM.KDX"},
    {2, 2, field_type_text, 0, ""},
    {4, 2, field_type_text, 0, ""},
    {6, 4, field_type_text, 0, ""},
    {10, 2, field_type_text, 0, ""},
    {12, 2, field_type_text, 0, ""},
    {14, 3, field_type_text, 0, ""},
};

// One database of the module, for the tools that handle any of them.
struct DatabaseSchema {
  const char* data_file;  // "PHONE.KDB"
  std::uint16_t record_size;
  int field_count;
  const FieldDef* fields;
};

constexpr int program_database_count = 7;
extern const DatabaseSchema program_databases[program_database_count];

// The schema whose data file has this name (upper or lower case, without a directory), or null.
const DatabaseSchema* find_database_schema(const char* data_file_name);

// Locks an open database (type 1 for MONTHS.KDB, 3 to read, 4 to write), trying up to 100
// times while another process holds the lock (engine error 11). Between two attempts it waits
// its turn for up to a clock tick of real time, taking the lock as soon as the other process
// lets go, so a refusal comes only after about five seconds in use by another. Another
// failure returns -1 at once; after the 100th refusal the engine error is 11 and the result -1.
constexpr int lock_attempts = 100;
// The ticks waited between two attempts, 1; a test of what follows a refusal may set 0 to have
// the attempts made at once.
extern int lock_pause_ticks;
int lock_with_retry(Database* database, int type);

// Holds the module's locks of a database's files for a program's whole work on it, over any
// number of opens and closes (file_hold): the data file, then the index of each key field, 1
// shared or 2 exclusive, waiting its turn as lock_with_retry does. A file that does not exist
// is left out. 0, or -1 with engine error 11 when another program kept a file in use through
// every attempt (`in_use` then names it), or the system's error; nothing stays held then.
int hold_database(const char* data_path, const DatabaseSchema& schema, int type,
                  std::string* in_use);
