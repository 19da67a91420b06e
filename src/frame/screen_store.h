// Whole-screen save and restore in the four slots of screen_slots, held in memory ("XMS") or
// in swap files of the directory VIDEOBUF, and small-area copies between the shown page 0 and
// the off-screen page 1.
#pragma once

// Operations of screen_store.
inline constexpr int kStorePrepare = 0;
inline constexpr int kStoreSave = 1;
inline constexpr int kStoreRestore = 2;
inline constexpr int kStoreRelease = 3;

// Prepare returns 1 when this call installed a store, else 0; save and restore return 0 on
// success and -1 on failure; release and any other operation return -1.
int screen_store(int slot, int operation);

// Shows the slot's saved screen again without giving the slot up (the help viewer shows its
// caller's screen before each page). 0 on success, -1 when the slot holds nothing.
int show_saved_screen(int slot);

// Which store managers are installed.
bool xms_store_installed();
bool disk_store_installed();

// Uninstalls the disk store (leaving the module for good); the XMS store is left alone.
void uninstall_disk_store();

// Copies (x1, y1)-(x2, y2) of from_page to the same-sized rectangle at (x, y) of to_page.
void copy_screen_area(int x1, int y1, int x2, int y2, int from_page, int x, int y,
                      int to_page);

// Deletes the swap files left in VIDEOBUF.
void clean_videobuf();
