// Whole-screen save and restore (being built; these bodies only keep callers linking).
#include "frame/screen_store.h"

int screen_store(int slot, int operation) { return -1; }
int show_saved_screen(int slot) { return -1; }
bool xms_store_installed() { return false; }
bool disk_store_installed() { return false; }
void uninstall_disk_store() {}
void copy_screen_area(int x1, int y1, int x2, int y2, int from_page, int x, int y,
                      int to_page) {}
void clean_videobuf() {}
