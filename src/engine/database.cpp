// Placeholder bodies until the real code lands.
#include "engine/database.h"

int Database::create(const char*, std::uint16_t, int, const FieldDef*) { return -1; }
Database* Database::open(const char*, const char*, int, const FieldDef*) { return nullptr; }
int Database::close(Database*) { return -1; }
int Database::lock(Database*, int) { return -1; }
int Database::insert(Database*, const void*) { return -1; }
int Database::remove(Database*) { return -1; }
int Database::get_record(Database*, void*) { return -1; }
int Database::get_field(Database*, int, void*) { return -1; }
int Database::key_search(Database*, int, const void*) { return -1; }
int Database::key_first(Database*, int) { return -1; }
int Database::key_next(Database*, int) { return -1; }
int Database::key_align(Database*, int) { return -1; }
bool field_table_valid(std::uint16_t, int, const FieldDef*) { return false; }
void field_key_descriptors(const FieldDef&, KeyDescriptor[2]) {}
std::string field_index_path(const char* data_path, const FieldDef&) { return data_path; }
