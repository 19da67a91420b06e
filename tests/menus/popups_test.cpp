// Tests of the pop-up start and return: everything the screen underneath keeps in the shared
// state comes back after the Calendar ran over it, while the user's settings changed inside
// stay; a program already running is not started over itself; and the screen returns pixel
// for pixel.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "menus/popups.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "support/data_directory_screen.h"
#include "support/screen_fixture.h"
#include "ui/keycons.h"
#include "ui/screen_input.h"
#include "support/whole_run.h"

namespace {

class PopupTest : public DataDirectoryScreenTest {
 protected:
  void SetUp() override {
    DataDirectoryScreenTest::SetUp();
    unsetenv("KAVRO_XMS_KB");
    // The field editor installs the store when a screen starts waiting in it.
    screen_store(0, kStorePrepare);
    PaintPlainScreen();
  }

  void TearDown() override {
    shared_state.popup_tickler_active = 0;
    shared_state.popup_calendar_active = 0;
    shared_state.popup_phone_active = 0;
    screen_store(0, kStoreRelease);
    DataDirectoryScreenTest::TearDown();
  }
};

// A planner-like screen (its pop-up keycons on the plain screen) waiting in the editor with a day of the Tickler under way: distinct
// values in every field the Calendar's menu and screens write.
void SetScreenUnderneath() {
  SharedState& s = shared_state;
  s.program_code = 9;
  s.action_code = 5;
  s.screen_code = 912;
  s.keycon_bar_layout = 14;
  s.keycon_last = 6;
  std::memcpy(s.help_topic, "056", 4);
  s.view_mode = 6;
  s.start_kind = 2;
  s.current_line = 7;
  s.title_width = 211;
  s.date_year_index = 4;
  s.date_month = 3;
  s.date_day = 14;
  s.date_day_of_year = 73;
  s.day_serial = 1169;
  s.transfer_state = 6669;
  s.transfer_count = 2;
  s.transfer_order[4] = 1;
  s.tickler_date_changed_by_title = 1;
  s.customer_slot = 'c';
  std::strcpy(s.customer_names[2], "ACME");
  s.page_thumb = 140;
  std::strcpy(s.edit_buffer, "half typed");
  std::strcpy(s.tickler_record + 14, "call back");
  DrawPopupKeycons();
}

TEST_F(PopupTest, TheScreenAndItsFieldsComeBackAndTheUsersSettingsStay) {
  SetScreenUnderneath();
  const auto screen = SavePage();
  // On the Calendar's main menu: the mouse-help keycon switched on, then ESC.
  Script("click 590 50\nkey ESC");
  StartPopup(kPopupCalendar);

  // The screen comes back as it was, but for its own mouse-help switch, now lit.
  const auto back = SavePage();
  std::memcpy(platform::page(0).pixel, screen.data(), screen.size());
  DrawMouseHelpKeycon(kKeyconHighlighted, 585, 45);
  EXPECT_TRUE(PageUnchanged(back));

  const SharedState& s = shared_state;
  EXPECT_EQ(s.program_code, 9);
  EXPECT_EQ(s.action_code, 5);
  EXPECT_EQ(s.screen_code, 912);
  EXPECT_EQ(s.keycon_bar_layout, 14);
  EXPECT_EQ(s.keycon_last, 6);
  EXPECT_STREQ(s.help_topic, "056");
  EXPECT_EQ(s.view_mode, 6);
  EXPECT_EQ(s.start_kind, 2);
  EXPECT_EQ(s.current_line, 7);
  EXPECT_EQ(s.title_width, 211);
  EXPECT_EQ(s.date_year_index, 4);
  EXPECT_EQ(s.date_month, 3);
  EXPECT_EQ(s.date_day, 14);
  EXPECT_EQ(s.date_day_of_year, 73);
  EXPECT_EQ(s.day_serial, 1169);
  EXPECT_EQ(s.transfer_state, 6669);
  EXPECT_EQ(s.transfer_count, 2);
  EXPECT_EQ(s.transfer_order[4], 1);
  EXPECT_EQ(s.tickler_date_changed_by_title, 1);
  EXPECT_EQ(s.customer_slot, 'c');
  EXPECT_STREQ(s.customer_names[2], "ACME");
  EXPECT_EQ(s.page_thumb, 140);
  EXPECT_STREQ(s.edit_buffer, "half typed");
  EXPECT_STREQ(s.tickler_record + 14, "call back");

  EXPECT_EQ(s.popup_calendar_active, 0);
  EXPECT_EQ(s.calendar_menu_left, 1);
  EXPECT_EQ(s.date_changed_by_title, 0);
  EXPECT_EQ(s.hover_help_on, 1);
}

// The window's title names the program shown: the Calendar while it runs, the planner and its
// customer again once the phase screen underneath is back.
TEST_F(PopupTest, TheWindowTitleComesBackWithTheScreenUnderneath) {
  SetScreenUnderneath();
  ShowProgramInWindowTitle();
  const std::string underneath = platform::window_title();
  Script("key ESC");
  StartPopup(kPopupCalendar);
  EXPECT_EQ(platform::window_title(), underneath);
  EXPECT_NE(underneath.find("Sales Cycle Planner"), std::string::npos) << underneath;
}

TEST_F(PopupTest, AProgramAlreadyRunningIsNotStartedOverItself) {
  SetScreenUnderneath();
  shared_state.popup_calendar_active = 1;
  const auto screen = SavePage();
  // An empty script: the Calendar's menu waiting for input would end the run.
  Script("");
  StartPopup(kPopupCalendar);
  EXPECT_TRUE(PageUnchanged(screen));
  EXPECT_EQ(shared_state.popup_calendar_active, 1);
  EXPECT_EQ(shared_state.program_code, 9);
}

}  // namespace
