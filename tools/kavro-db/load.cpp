#include "tool.h"
int run_load(int, char**) { return 1; }
