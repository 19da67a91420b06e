// The Phone pop-up started from the field editor's F5: it runs over the screen and gives back
// what the screen keeps in the shared state, the planner's list table and customer_slot
// among them, though the phone list chose a letter of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "menus/popups.h"
#include "ui/keycons.h"
#include "phone/phone_test_support.h"

namespace {

class PhonePopupTest : public PhoneTest {};

TEST_F(PhonePopupTest, TheScreensFieldsComeBackAfterAChoiceOrEsc) {
  ImportPhones("Smith John,,,555-1234,\nDoe Jane,,,555-9876,\n");
  SetLocalAreaCode("212");
  for (const char* script : {"key b\nkey ESC", "key ESC"}) {
    SCOPED_TRACE(script);
    PaintPlainScreen();
    shared_state.program_code = 9;
    DrawPopupKeycons();
    const auto before = SavePage();
    shared_state.program_code = 9;
    shared_state.action_code = 5;
    shared_state.screen_code = 911;
    shared_state.customer_slot = 5;
    std::snprintf(shared_state.customer_names[1], 74, "%s", "ACME");
    ASSERT_EQ(screen_store(0, kStorePrepare), 1);
    Script(script);
    StartPopup(kPopupPhone);
    screen_store(0, kStoreRelease);
    EXPECT_EQ(shared_state.customer_slot, 5);
    EXPECT_STREQ(shared_state.customer_names[1], "ACME");
    EXPECT_STREQ(shared_state.customer_names[1] + 74, "");
    EXPECT_EQ(shared_state.program_code, 9);
    EXPECT_EQ(shared_state.action_code, 5);
    EXPECT_EQ(shared_state.screen_code, 911);
    EXPECT_EQ(shared_state.popup_phone_active, 0);
    EXPECT_EQ(shared_state.phone_menu_left, 1);
    EXPECT_TRUE(PageUnchanged(before));
  }
}

}  // namespace
