// Placeholder bodies until the real code lands.
#include "engine/check.h"

CheckReport check_database(const char*, int, const FieldDef*) { return {}; }
CheckReport check_record_file(const char*) { return {}; }
CheckReport check_index(const char*, int, const KeyDescriptor*) { return {}; }
