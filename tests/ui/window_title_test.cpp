// The window's title as the screens set it while they wait for input: the organizer, the
// program shown and, in the planner, the customer of the plan, in UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/shared_state.h"
#include "platform/platform.h"
#include "ui/screen_input.h"

namespace {

TEST(WindowTitle, NamesTheOrganizerTheProgramShownAndThePlannersCustomer) {
  struct Case {
    int program_code;
    const char* plan_key;
    const char* title;
  };
  const Case cases[] = {
      {9, "ACME Corp\x7f" "00002", "Sales KAVRO Organizer \u2014 Sales Cycle Planner \u2014 ACME Corp"},
      // A new plan's customer before it has a number, and in code page 437 (0x82 is e acute).
      {9, "Caf\x82 Roma", "Sales KAVRO Organizer \u2014 Sales Cycle Planner \u2014 Caf\u00e9 Roma"},
      {9, "", "Sales KAVRO Organizer \u2014 Sales Cycle Planner"},
      {7, "ACME\x7f" "00001", "Sales KAVRO Organizer \u2014 Calendar"},
      {8, "ACME\x7f" "00001", "Sales KAVRO Organizer \u2014 Activity Tickler"},
      {2, "ACME\x7f" "00001", "Sales KAVRO Organizer \u2014 Phone List"},
      {0, "", "Sales KAVRO Organizer"},
  };
  const SharedState kept = shared_state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::memset(shared_state.plan_record, 0, sizeof shared_state.plan_record);
    std::strcpy(shared_state.plan_record, c.plan_key);
    shared_state.program_code = static_cast<std::int16_t>(c.program_code);
    ShowProgramInWindowTitle();
    EXPECT_EQ(platform::window_title(), c.title);
  }
  shared_state = kept;
}

}  // namespace
