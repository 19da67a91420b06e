// The database error windows (being built; these bodies only keep callers linking).
#include "engine/schemas/database_windows.h"

void show_database_error(int code) {}
void show_database_missing(int code) {}
