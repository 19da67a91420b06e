// Whole-screen save and restore: the store managers ("XMS" in memory, or swap files in the
// directory VIDEOBUF), the four save slots of screen_slots, area copies between page 0 and
// the off-screen page 1, and the clean-up of swap files left behind.
//
// Which store is present is a setting of the machine, read from the environment at each
// prepare: KAVRO_XMS_KB is the free "XMS" in KiB (0 = no XMS driver). When it is unset the
// machine has plenty.
//
// Swap file layout (little-endian), the screen as the EGA holds it:
//   bytes 0..7    magic "KAVSWAP1"
//   bytes 8..9    width in pixels (640)
//   bytes 10..11  height in lines (350)
//   bytes 12..    for each line, four bit planes of 80 bytes (plane 0 first), bit 7 of a byte
//                 the leftmost of its eight pixels; plane p holds bit p of each colour index.
//                 112,000 bytes, one screen as the kit counts it.
// A file of any other size or magic is refused on restore.
#include "frame/screen_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "frame/shared_state.h"
#include "platform/dos.h"
#include "platform/graphics.h"

namespace {

constexpr const char* kSwapDirectory = "VIDEOBUF";
constexpr char kSwapMagic[8] = {'K', 'A', 'V', 'S', 'W', 'A', 'P', '1'};
constexpr int kSwapHeaderBytes = 12;
constexpr int kPlaneBytes = platform::kScreenWidth / 8;

bool xms_installed = false;
bool disk_installed = false;

// XMS still free: the machine's minus the screens the slots hold in it.
long xms_left_bytes() {
  long used = 0;
  for (const ScreenSlot& slot : shared_state.screen_slots) {
    if (slot.store == 1) used += platform::kScreenImageBytes;
  }
  return platform::free_xms_bytes() - used;
}

std::string swap_path(const std::string& name) {
  return std::string(kSwapDirectory) + "/" + name;
}

// A fresh swap file name of eight upper-case letters that no file in VIDEOBUF has yet.
std::string new_swap_name() {
  static std::mt19937 random_letters{std::random_device{}()};
  std::uniform_int_distribution<int> letter('A', 'Z');
  for (;;) {
    std::string name(8, 'A');
    for (char& c : name) c = static_cast<char>(letter(random_letters));
    if (!platform::file_exists(swap_path(name))) return name;
  }
}

// Writes the screen image to a new swap file; returns its name, or "" on failure.
std::string write_swap_file(const platform::ScreenImage& image) {
  std::string name = new_swap_name();
  std::FILE* file = std::fopen(swap_path(name).c_str(), "wbx");
  if (file == nullptr) return "";
  unsigned char header[kSwapHeaderBytes];
  std::memcpy(header, kSwapMagic, 8);
  header[8] = platform::kScreenWidth & 0xFF;
  header[9] = platform::kScreenWidth >> 8;
  header[10] = platform::kScreenHeight & 0xFF;
  header[11] = platform::kScreenHeight >> 8;
  bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  unsigned char line[4][kPlaneBytes];
  for (int y = 0; y < platform::kScreenHeight && written; ++y) {
    std::memset(line, 0, sizeof line);
    const std::uint8_t* pixels = &image.pixels[y * platform::kScreenWidth];
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      for (int plane = 0; plane < 4; ++plane) {
        if (pixels[x] & (1 << plane)) line[plane][x / 8] |= 0x80 >> (x % 8);
      }
    }
    written = std::fwrite(line, 1, sizeof line, file) == sizeof line;
  }
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    platform::delete_file(swap_path(name));
    return "";
  }
  return name;
}

// Reads a swap file back into a screen image; false when it is missing or not one of ours.
bool read_swap_file(const std::string& name, platform::ScreenImage& image) {
  std::FILE* file = std::fopen(swap_path(name).c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char header[kSwapHeaderBytes];
  bool good = std::fread(header, 1, sizeof header, file) == sizeof header &&
              std::memcmp(header, kSwapMagic, 8) == 0 &&
              (header[8] | header[9] << 8) == platform::kScreenWidth &&
              (header[10] | header[11] << 8) == platform::kScreenHeight;
  image.pixels.assign(platform::kScreenWidth * platform::kScreenHeight, 0);
  unsigned char line[4][kPlaneBytes];
  for (int y = 0; y < platform::kScreenHeight && good; ++y) {
    good = std::fread(line, 1, sizeof line, file) == sizeof line;
    std::uint8_t* pixels = &image.pixels[y * platform::kScreenWidth];
    for (int x = 0; x < platform::kScreenWidth && good; ++x) {
      for (int plane = 0; plane < 4; ++plane) {
        if (line[plane][x / 8] & (0x80 >> (x % 8))) pixels[x] |= 1 << plane;
      }
    }
  }
  if (good) good = std::fgetc(file) == EOF;  // trailing bytes: not a swap file of ours
  std::fclose(file);
  return good;
}

// Empties the slot, deleting its swap file.
void empty_slot(ScreenSlot& slot) {
  if (slot.store == 2) platform::delete_file(swap_path(slot.swap_file));
  slot.store = 0;
  slot.memory.pixels.clear();
  slot.swap_file.clear();
}

bool valid_slot(int slot) { return slot >= 0 && slot < 4; }

int prepare() {
  // An installed store stays the store: a pop-up opened over a planner screen saves into the
  // planner's store.
  if (xms_installed || disk_installed) return 0;
  if (platform::free_xms_bytes() > 0) {
    xms_installed = true;
    if (xms_left_bytes() > platform::kScreenImageBytes) return 1;
    xms_installed = false;
  }
  if (std::filesystem::is_directory(kSwapDirectory)) {
    disk_installed = true;
    return 1;
  }
  return 0;
}

int save(int slot_number) {
  ScreenSlot& slot = shared_state.screen_slots[slot_number];
  empty_slot(slot);
  if (xms_installed) {
    if (xms_left_bytes() < platform::kScreenImageBytes) return -1;
    platform::capture_screen(slot.memory);
    slot.store = 1;
    return 0;
  }
  if (disk_installed) {
    platform::ScreenImage image;
    platform::capture_screen(image);
    slot.swap_file = write_swap_file(image);
    if (slot.swap_file.empty()) return -1;
    slot.store = 2;
    return 0;
  }
  return -1;
}

int show(int slot_number) {
  ScreenSlot& slot = shared_state.screen_slots[slot_number];
  if (slot.store == 1) {
    platform::show_screen(slot.memory);
    return 0;
  }
  if (slot.store == 2) {
    platform::ScreenImage image;
    if (!read_swap_file(slot.swap_file, image)) return -1;
    platform::show_screen(image);
    return 0;
  }
  return -1;
}

int restore(int slot_number) {
  int result = show(slot_number);
  empty_slot(shared_state.screen_slots[slot_number]);
  return result;
}

void release() {
  if (shared_state.popup_tickler_active != 0 || shared_state.popup_calendar_active != 0 ||
      shared_state.popup_phone_active != 0) {
    return;
  }
  xms_installed = false;
  disk_installed = false;
}

}  // namespace

int screen_store(int slot, int operation) {
  switch (operation) {
    case kStorePrepare:
      return prepare();
    case kStoreSave:
      return valid_slot(slot) ? save(slot) : -1;
    case kStoreRestore:
      return valid_slot(slot) ? restore(slot) : -1;
    case kStoreRelease:
      release();
      return -1;
    default:
      return -1;
  }
}

int show_saved_screen(int slot) { return valid_slot(slot) ? show(slot) : -1; }

bool xms_store_installed() { return xms_installed; }
bool disk_store_installed() { return disk_installed; }
void uninstall_disk_store() { disk_installed = false; }

void copy_screen_area(int x1, int y1, int x2, int y2, int from_page, int x, int y,
                      int to_page) {
  platform::copy_area(x1, y1, x2, y2, from_page, x, y, to_page);
}

void clean_videobuf() {
  if (!std::filesystem::is_directory(kSwapDirectory)) return;
  if (platform::run_command("dir/b videobuf> vidxxx.txt") != 0) return;
  std::FILE* listing = std::fopen("vidxxx.txt", "rb");
  if (listing == nullptr) return;
  // Swap file names are eight upper-case letters; anything else in the listing (line ends,
  // digits, dots of other files) is skipped, so only such names are ever deleted.
  std::string name;
  for (int c = std::fgetc(listing); c != EOF; c = std::fgetc(listing)) {
    if (c < 'A' || c > 'Z') continue;
    name.push_back(static_cast<char>(c));
    if (name.size() == 8) {
      platform::delete_file(swap_path(name));
      name.clear();
    }
  }
  std::fclose(listing);
  platform::delete_file("vidxxx.txt");
}
