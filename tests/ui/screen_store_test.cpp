// Tests of the whole-screen store: a screen goes into a slot and comes back exactly, in
// memory ("XMS") or through a swap file of VIDEOBUF as the free XMS decides; release keeps
// the stores while a pop-up runs; damaged swap files are refused; area copies between the
// pages; and the clean-up of VIDEOBUF by the letters of its listing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh temporary directory holding an empty VIDEOBUF, because the store
// reaches its swap files by a path relative to the working directory. The usual course is prepare,
// paint and save, overwrite the page, then restore and compare. KAVRO_XMS_KB sets the free XMS
// that prepare sees, and so whether memory or disk is chosen. The installed store, the slots, the
// environment and the working directory are process-wide, so each test has to leave them as it
// found them.
class ScreenStoreTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    home_ = fs::current_path();
    static int count = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // tests within one process.
    folder_ = fs::temp_directory_path() /
              ("kavro_store_" + std::to_string(getpid()) + "_" + std::to_string(++count));
    fs::create_directories(folder_ / "VIDEOBUF");
    fs::current_path(folder_);
    unsetenv("KAVRO_XMS_KB");
  }

  // The pop-up flags go to zero first, since a release with one of them set would leave the store
  // installed for the next test. The working directory moves back home before its folder is
  // deleted.
  void TearDown() override {
    shared_state.popup_tickler_active = 0;
    shared_state.popup_calendar_active = 0;
    shared_state.popup_phone_active = 0;
    screen_store(0, kStoreRelease);
    unsetenv("KAVRO_XMS_KB");
    fs::current_path(home_);
    fs::remove_all(folder_);
  }

  // Neighbouring pixels differ by 1 across and 3 down, modulo 16, so a picture moved by one column
  // or row does not compare equal. Two shifts that differ by less than 16, such as 0 and 5, give
  // pages that differ at every pixel.
  static void PaintStripes(int shift) {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        platform::page(0).pixel[y][x] = static_cast<std::uint8_t>((x + 3 * y + shift) % 16);
      }
    }
  }

  // Fills the page with colour 9, which stripes have at only one pixel in sixteen, so a restore
  // that draws nothing cannot pass for a good one.
  static void Scribble() {
    std::memset(platform::page(0).pixel, 9, sizeof(platform::Page::pixel));
  }

  // Lists whatever is in VIDEOBUF, swap file or not, in no fixed order. The directory must exist,
  // or the iterator throws.
  static std::vector<std::string> SwapFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("VIDEOBUF")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The temporary stream closes at the end of the statement, so the one-byte file is complete on
  // return.
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

  fs::path home_;
  fs::path folder_;
};

TEST_F(ScreenStoreTest, RoundTripThroughTheStoreTheFreeXmsChooses) {
  struct Case {
    const char* what;
    const char* xms_kib;  // nullptr: the setting is not given
    bool in_memory;
  };
  // A screen takes 112,000 bytes, about 109.4 KiB. 110 KiB is 112,640 bytes and holds it; 109 KiB
  // is 111,616 bytes and does not, so that case goes to disk.
  for (const Case& c : {Case{"plenty of XMS", nullptr, true},
                        Case{"just over a screen", "110", true},
                        Case{"no XMS driver", "0", false},
                        Case{"too little XMS", "100", false},
                        Case{"a little less than a screen", "109", false}}) {
    SCOPED_TRACE(c.what);
    if (c.xms_kib != nullptr) setenv("KAVRO_XMS_KB", c.xms_kib, 1);
    PaintStripes(0);
    const auto before = SavePage();
    EXPECT_EQ(screen_store(2, kStorePrepare), 1);
    EXPECT_EQ(xms_store_installed(), c.in_memory);
    EXPECT_EQ(disk_store_installed(), !c.in_memory);
    EXPECT_EQ(screen_store(2, kStoreSave), 0);

    const std::vector<std::string> files = SwapFiles();
    if (c.in_memory) {
      EXPECT_TRUE(files.empty());
    } else {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0].size(), 8u);
      for (char letter : files[0]) EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << files[0];
      // The swap file is 12 bytes longer than the bare screen image.
      EXPECT_EQ(fs::file_size("VIDEOBUF/" + files[0]), 12u + platform::kScreenImageBytes);
    }

    Scribble();
    EXPECT_EQ(screen_store(2, kStoreRestore), 0);
    EXPECT_TRUE(PageUnchanged(before));
    EXPECT_TRUE(SwapFiles().empty()) << "the swap file outlived its restore";
    // A store value of 0 marks the slot as empty after its restore.
    EXPECT_EQ(shared_state.screen_slots[2].store, 0);

    // Release returns -1 even when it succeeds, so only the two installed checks below show that
    // it worked.
    EXPECT_EQ(screen_store(2, kStoreRelease), -1);
    EXPECT_FALSE(xms_store_installed());
    EXPECT_FALSE(disk_store_installed());
    unsetenv("KAVRO_XMS_KB");
  }
}

TEST_F(ScreenStoreTest, SlotsHoldTheirOwnScreens) {
  for (const char* xms_kib : {"4096", "0"}) {
    SCOPED_TRACE(testing::Message() << "KAVRO_XMS_KB " << xms_kib);
    setenv("KAVRO_XMS_KB", xms_kib, 1);
    // One prepare serves every slot: slot 1 is saved below without a prepare of its own.
    screen_store(0, kStorePrepare);
    PaintStripes(0);
    const auto first = SavePage();
    EXPECT_EQ(screen_store(0, kStoreSave), 0);
    PaintStripes(5);
    const auto second = SavePage();
    EXPECT_EQ(screen_store(1, kStoreSave), 0);
    Scribble();
    EXPECT_EQ(screen_store(1, kStoreRestore), 0);
    EXPECT_TRUE(PageUnchanged(second));
    EXPECT_EQ(screen_store(0, kStoreRestore), 0);
    EXPECT_TRUE(PageUnchanged(first));
    EXPECT_TRUE(SwapFiles().empty());
    // Without this release the second pass would keep the memory store, because prepare does not
    // choose again while one is installed.
    screen_store(0, kStoreRelease);
  }
}

TEST_F(ScreenStoreTest, SavingAgainIntoAFilledSlotLeavesNoSwapFileBehind) {
  setenv("KAVRO_XMS_KB", "0", 1);
  screen_store(2, kStorePrepare);
  PaintStripes(0);
  screen_store(2, kStoreSave);
  PaintStripes(7);
  const auto second = SavePage();
  // The slot still owns the file of the first save. The second save has to drop that file, or it
  // would stay in VIDEOBUF with no slot naming it.
  screen_store(2, kStoreSave);
  EXPECT_EQ(SwapFiles().size(), 1u);
  Scribble();
  EXPECT_EQ(screen_store(2, kStoreRestore), 0);
  EXPECT_TRUE(PageUnchanged(second));
  EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(ScreenStoreTest, FullXmsRefusesAnotherScreen) {
  setenv("KAVRO_XMS_KB", "200", 1);  // room for one screen of 112,000 bytes
  ASSERT_EQ(screen_store(0, kStorePrepare), 1);
  ASSERT_TRUE(xms_store_installed());
  PaintStripes(0);
  const auto first = SavePage();
  EXPECT_EQ(screen_store(0, kStoreSave), 0);
  // 200 KiB is 204,800 bytes; the first screen leaves 92,800, too few for another 112,000. The
  // refused save leaves slot 1 empty, so its restore fails too, while slot 0 keeps its picture.
  EXPECT_EQ(screen_store(1, kStoreSave), -1);
  EXPECT_EQ(screen_store(1, kStoreRestore), -1);
  Scribble();
  EXPECT_EQ(screen_store(0, kStoreRestore), 0);
  EXPECT_TRUE(PageUnchanged(first));
}

TEST_F(ScreenStoreTest, NoXmsAndNoVideobufStoresNothing) {
  setenv("KAVRO_XMS_KB", "0", 1);
  fs::remove("VIDEOBUF");
  // Prepare returns 0 here because nothing could be installed, but also when a store is already in
  // place, so 0 alone does not mean failure.
  EXPECT_EQ(screen_store(2, kStorePrepare), 0);
  EXPECT_FALSE(xms_store_installed());
  EXPECT_FALSE(disk_store_installed());
  EXPECT_EQ(screen_store(2, kStoreSave), -1);
  Scribble();
  const auto scribbled = SavePage();
  EXPECT_EQ(screen_store(2, kStoreRestore), -1);
  EXPECT_TRUE(PageUnchanged(scribbled));
}

TEST_F(ScreenStoreTest, ReleaseKeepsTheStoreWhileAPopupRuns) {
  std::int16_t* const flags[] = {&shared_state.popup_tickler_active,
                                 &shared_state.popup_calendar_active,
                                 &shared_state.popup_phone_active};
  for (const char* xms_kib : {"4096", "0"}) {
    for (std::int16_t* flag : flags) {
      SCOPED_TRACE(testing::Message() << "KAVRO_XMS_KB " << xms_kib << ", pop-up flag "
                                      << (flag - flags[0]));
      setenv("KAVRO_XMS_KB", xms_kib, 1);
      ASSERT_EQ(screen_store(0, kStorePrepare), 1);
      const bool memory = xms_store_installed();
      *flag = 1;
      // The result is -1 whether or not the store goes, so the test looks at which store is still
      // installed.
      EXPECT_EQ(screen_store(0, kStoreRelease), -1);
      EXPECT_EQ(xms_store_installed(), memory);
      EXPECT_EQ(disk_store_installed(), !memory);
      *flag = 0;
      screen_store(0, kStoreRelease);
      EXPECT_FALSE(xms_store_installed());
      EXPECT_FALSE(disk_store_installed());
    }
  }
}

TEST_F(ScreenStoreTest, PrepareFindsTheInstalledStoreAndKeepsIt) {
  // A pop-up opened over a planner screen prepares again: it saves into the planner's store.
  setenv("KAVRO_XMS_KB", "0", 1);
  ASSERT_EQ(screen_store(2, kStorePrepare), 1);
  // With the setting gone a new choice would fall on memory; finding the disk store afterwards
  // proves that prepare did not choose again.
  unsetenv("KAVRO_XMS_KB");
  EXPECT_EQ(screen_store(1, kStorePrepare), 0);
  EXPECT_TRUE(disk_store_installed());
  EXPECT_FALSE(xms_store_installed());
  EXPECT_EQ(screen_store(1, kStoreSave), 0);
  EXPECT_EQ(SwapFiles().size(), 1u);
  EXPECT_EQ(screen_store(1, kStoreRestore), 0);
}

TEST_F(ScreenStoreTest, DamagedSwapFileIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](const std::string& path) { fs::resize_file(path, 5000); }},
      {"one byte too many",
       [](const std::string& path) { std::ofstream(path, std::ios::app) << 'x'; }},
      {"another magic", [](const std::string& path) {
         // Opening for both reading and writing keeps the contents, so the file stays at its right
         // length and only its first eight bytes are wrong.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.write("NOTASWAP", 8);
       }},
      {"gone", [](const std::string& path) { fs::remove(path); }},
  };
  setenv("KAVRO_XMS_KB", "0", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the first pass installs the store; later ones find it in place and get 0, so the result
    // is not checked.
    screen_store(2, kStorePrepare);
    PaintStripes(0);
    ASSERT_EQ(screen_store(2, kStoreSave), 0);
    c.damage("VIDEOBUF/" + shared_state.screen_slots[2].swap_file);
    Scribble();
    const auto scribbled = SavePage();
    // A refused file must leave the page untouched, yet the slot is emptied and the file removed,
    // so a failed restore cannot be tried again.
    EXPECT_EQ(screen_store(2, kStoreRestore), -1);
    EXPECT_TRUE(PageUnchanged(scribbled));
    EXPECT_EQ(shared_state.screen_slots[2].store, 0);
    EXPECT_TRUE(SwapFiles().empty());
  }
}

TEST_F(ScreenStoreTest, ShowingASavedScreenKeepsTheSlot) {
  for (const char* xms_kib : {"4096", "0"}) {
    SCOPED_TRACE(testing::Message() << "KAVRO_XMS_KB " << xms_kib);
    setenv("KAVRO_XMS_KB", xms_kib, 1);
    screen_store(3, kStorePrepare);
    PaintStripes(0);
    const auto before = SavePage();
    ASSERT_EQ(screen_store(3, kStoreSave), 0);
    for (int page = 0; page < 2; ++page) {  // the help shows its caller's screen before each page
      Scribble();
      // Showing draws the picture but leaves the slot filled, so it can be repeated. The restore
      // below empties the slot, after which showing fails.
      EXPECT_EQ(show_saved_screen(3), 0);
      EXPECT_TRUE(PageUnchanged(before));
    }
    Scribble();
    EXPECT_EQ(screen_store(3, kStoreRestore), 0);
    EXPECT_TRUE(PageUnchanged(before));
    EXPECT_EQ(show_saved_screen(3), -1);
    screen_store(3, kStoreRelease);
  }
}

TEST_F(ScreenStoreTest, OtherOperationsAndSlotsDoNothing) {
  screen_store(0, kStorePrepare);
  PaintStripes(0);
  const auto before = SavePage();
  // Valid slots are 0 to 3. Unknown operations and slots outside that range return -1 and change
  // neither the page nor the installed store.
  EXPECT_EQ(screen_store(0, 4), -1);
  EXPECT_EQ(screen_store(0, -1), -1);
  EXPECT_EQ(screen_store(4, kStoreSave), -1);
  EXPECT_EQ(screen_store(-1, kStoreSave), -1);
  EXPECT_EQ(screen_store(4, kStoreRestore), -1);
  EXPECT_EQ(show_saved_screen(7), -1);
  EXPECT_TRUE(PageUnchanged(before));
  EXPECT_TRUE(xms_store_installed());
}

TEST_F(ScreenStoreTest, LeavingForGoodUninstallsOnlyTheDiskStore) {
  setenv("KAVRO_XMS_KB", "0", 1);
  screen_store(0, kStorePrepare);
  uninstall_disk_store();
  EXPECT_FALSE(disk_store_installed());
  // The disk store is gone, so this prepare chooses afresh and takes memory, which the second
  // uninstall must leave alone.
  setenv("KAVRO_XMS_KB", "4096", 1);
  screen_store(0, kStorePrepare);
  uninstall_disk_store();
  EXPECT_TRUE(xms_store_installed());
}

TEST_F(ScreenStoreTest, AreaCopiesGoToAnotherPlaceOfTheOtherPage) {
  PaintStripes(0);
  std::memset(platform::page(1).pixel, 0, sizeof(platform::Page::pixel));
  // The corners are inclusive: 200 to 440 and 115 to 225 make 241 by 111 pixels, landing at 0,0 to
  // 240,110 of page 1.
  copy_screen_area(200, 115, 440, 225, 0, 0, 0, 1);
  for (int y = 0; y <= 110; ++y) {
    for (int x = 0; x <= 240; ++x) {
      ASSERT_EQ(pixel(x, y, 1), pixel(x + 200, y + 115)) << x << "," << y;
    }
  }
  // The source pixels just past the right and bottom edges have colours 2 and 14, so copying one
  // column or row too many would show here as a non-zero pixel.
  EXPECT_EQ(pixel(241, 0, 1), 0);
  EXPECT_EQ(pixel(0, 111, 1), 0);
  const auto before = SavePage();
  Scribble();
  copy_screen_area(0, 0, 240, 110, 1, 200, 115, 0);
  // The column left of the target and the row below it must keep the scribbled 9.
  EXPECT_TRUE(RectangleIs(199, 115, 199, 225, 9));
  EXPECT_TRUE(RectangleIs(200, 226, 440, 226, 9));
  for (int y = 115; y <= 225; ++y) {
    for (int x = 200; x <= 440; ++x) {
      // The saved page is one flat run of rows, 640 pixels each.
      ASSERT_EQ(pixel(x, y), before[y * 640 + x]) << x << "," << y;
    }
  }
}

TEST_F(ScreenStoreTest, CleanVideobufDeletesNamesOfEightLetters) {
  // The listing is sorted: "1ABC.D" and "2EF.GH" come first, and their letters make the
  // name ABCDEFGH across the line break, which finds "abcdefgh"; QWERTYUI is a swap file;
  // the two letters of ZZ9 never make a whole name; keep.txt has no upper-case letters.
  for (const char* name : {"1ABC.D", "2EF.GH", "QWERTYUI", "ZZ9", "abcdefgh", "keep.txt"}) {
    Touch(std::string("VIDEOBUF/") + name);
  }
  clean_videobuf();
  const std::vector<std::string> remaining = SwapFiles();
  // Compared as sets because the directory is read in no fixed order.
  EXPECT_EQ(std::set<std::string>(remaining.begin(), remaining.end()),
            (std::set<std::string>{"1ABC.D", "2EF.GH", "ZZ9", "keep.txt"}));
  EXPECT_FALSE(fs::exists("vidxxx.txt"));
  EXPECT_TRUE(fs::is_directory("VIDEOBUF"));
}

TEST_F(ScreenStoreTest, CleanVideobufDeletesLeftSwapFiles) {
  setenv("KAVRO_XMS_KB", "0", 1);
  screen_store(0, kStorePrepare);
  // The slots are filled and never restored, which leaves one file each for the clean-up to find.
  for (int slot = 0; slot < 4; ++slot) ASSERT_EQ(screen_store(slot, kStoreSave), 0);
  ASSERT_EQ(SwapFiles().size(), 4u);
  clean_videobuf();
  EXPECT_TRUE(SwapFiles().empty());
  EXPECT_FALSE(fs::exists("vidxxx.txt"));
}

TEST_F(ScreenStoreTest, CleanVideobufWithoutTheDirectoryDoesNothing) {
  fs::remove("VIDEOBUF");
  // The clean-up must neither create the missing directory nor leave vidxxx.txt in the working
  // directory.
  clean_videobuf();
  EXPECT_FALSE(fs::exists("vidxxx.txt"));
  EXPECT_FALSE(fs::exists("VIDEOBUF"));
}

}  // namespace
