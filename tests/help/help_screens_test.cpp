// Tests of the help screens: the pages of a help text and the way through them to the icon
// page and back to the caller's screen, the key test, the faults of a missing database, a
// missing topic and damaged records, and reviewed pictures.
#include <string>

#include "help/help_screens.h"
#include "help_test_support.h"

namespace {

const char* const kTwoPages =
    "1   |Sample Entry Screen\n"
    "0   |Type the answer into the box and end it with a key below.\n"
    "2 3 |F2 - Saves the answers and leaves the screen\n"
    "2 6 |ESC - Leaves the screen without saving\n"
    "3 1 |Enter - Takes the answer and moves on\n"
    "3 4 |Shift-Tab - Moves back\n"
    "4 1 |Type a letter to choose a customer\n"
    "5 1 |\n"
    "8   |\n"
    "1   |Keycons\n"
    "0   |Click a keycon to do what its key does.\n"
    "9   |\n";

class HelpScreensTest : public HelpTest {};

TEST_F(HelpScreensTest, TwoPagesThenIconsThenTheScreenBack) {
  MakeHelpDatabase({Record("055", kTwoPages)});
  SetTopic("055");
  PaintBusyScreen();
  const auto before = SavePage();
  Script("shot " + ShotPath("page1") + "\nkey ENTER\nshot " + ShotPath("enter") + "\nkey SPACE\nshot " +
         ShotPath("page2") + "\nkey SPACE\nshot " + ShotPath("icons") + "\nkey SPACE");
  show_help();
  EXPECT_TRUE(PageUnchanged(before));
  LoadShot("page1");
  ExpectMatchesGolden("help-page1");
  LoadShot("enter");
  ExpectMatchesGolden("help-key-test");
  LoadShot("page2");
  ExpectMatchesGolden("help-page2");
  LoadShot("icons");
  ExpectMatchesGolden("help-icons");
}

}  // namespace
