// Tests of the list screens' input loop: every mouse-help box it opens, its handlers' (the top
// icons, the scroll bar, the bar keycons) and an entry's, closes again once the pointer has
// moved off it.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/selection_list.h"

namespace {

class SelectionListTest : public ScreenTest {
 protected:
  void TearDown() override {
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
    for (const char* name : {"before", "on", "off"}) std::filesystem::remove(ShotPath(name));
  }

  static std::string ShotPath(const std::string& name) {
    return ::testing::TempDir() + "kavro_list_" + std::to_string(getpid()) + "_" + name + ".png";
  }
  static std::unique_ptr<platform::Page> ReadShot(const std::string& name) {
    auto page = std::make_unique<platform::Page>();
    EXPECT_TRUE(platform::read_png(ShotPath(name), *page)) << "no shot " << name;
    return page;
  }
  static bool SamePictures(const platform::Page& a, const platform::Page& b) {
    return std::memcmp(a.pixel, b.pixel, sizeof a.pixel) == 0;
  }
};

// Twenty plans: more than a page, so the right scroll bar is live.
const SelectionList kList = {.count = 20,
                             .fill_page = [](std::int32_t) {},
                             .entry_empty = [](int) { return false; },
                             .empty_message = 309,
                             .help_topic = "055",
                             .entry_hover = 301,
                             .scroll_hover = {400, 401, 402},
                             .bar_hover = {20, 36, 32, 33}};

TEST_F(SelectionListTest, EveryHoverBoxClosesOnceThePointerHasMovedOff) {
  struct Case {
    const char* name;
    int px, py;
  };
  const Case cases[] = {
      {"TheEscKeycon", 120, 310},        {"TheF10Keycon", 510, 310},
      {"TheScrollBarsUpArrow", 610, 100}, {"TheScrollBarsTrack", 610, 150},
      {"AnEntry", 100, 112},             {"TheMouseHelpKeycon", 590, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    shared_state.hover_help_on = 1;
    FilledBox(15, 10, 42, 629, 340);
    // (300, 200) lies between the two columns of entries, on nothing.
    Script("move 300 200\nwait 2\nshot " + ShotPath("before") + "\nmove " + std::to_string(c.px) +
           " " + std::to_string(c.py) + "\nwait 2\nshot " + ShotPath("on") +
           "\nmove 300 200\nwait 2\nshot " + ShotPath("off") + "\nkey a");
    EXPECT_EQ(RunSelectionList(kList), 0);
    const auto before = ReadShot("before");
    EXPECT_FALSE(SamePictures(*before, *ReadShot("on"))) << "no box opened";
    EXPECT_TRUE(SamePictures(*before, *ReadShot("off"))) << "the box stayed open";
  }
}

}  // namespace
