// The Select Date Menu run headless: the year, month and day chosen by letters, digits and
// clicks, the refused day entries, the pages of years, leaving with Esc, the marks of stored
// days, and the reviewed pictures of its states.
#include "ui/date_select.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "calendar/day_records.h"
#include "frame/shared_state.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "support/data_directory_screen.h"
#include "support/whole_run.h"
#include "ui/dates.h"

namespace {

// The top left of the month grid's cell in column p, row m.
int CellX(int p) { return 390 + 30 * p; }
int CellY(int m) { return 130 + 23 * m; }

class SelectDateTest : public DataDirectoryScreenTest {
 public:
  // Runs the menu for the Calendar's Set action with the script.
  static void Run(const std::string& script, int program_code = 7, int hover_help_on = 0) {
    ResetSharedState();
    shared_state.hover_help_on = static_cast<std::int16_t>(hover_help_on);
    shared_state.program_code = static_cast<std::int16_t>(program_code);
    shared_state.action_code = 15;
    shared_state.screen_code = 711;
    SetWorkingDate(PlainDate{4, 6, 15});  // 1997-06-15, the date the menu is opened on
    Script(script);
    SelectDate();
  }

  static std::string Chosen() {
    char text[kDateTextSize];
    FormatDateText(WorkingDate(), text);
    return text;
  }

  // A picture the script took matches the reviewed one (or becomes it with
  // KAVRO_UPDATE_GOLDEN=1).
  static void ShotMatchesGolden(const std::string& shot, const std::string& name) {
    static platform::Page taken;
    ASSERT_TRUE(platform::read_png(shot, taken)) << shot;
    std::memcpy(platform::page(0).pixel, taken.pixel, sizeof taken.pixel);
    ExpectMatchesGolden(name);
  }

};

TEST_F(SelectDateTest, DayEntriesTakenAndRefused) {
  struct Case {
    const char* name;
    const char* script;
    const char* date;  // "" when the menu was left
  };
  // Year letters: page 0 A..E 1994..1998; F turns to 1999..2003, then 2004..2008, 2009..2013.
  // A refused entry shows "Illegal Input", which a key closes, and the day is typed again
  // from its first digit.
  const Case cases[] = {
      {"letters and two digits", "type B\ntype C\ntype 1\ntype 4", "03-14-95"},
      {"lower case letters", "type d\ntype l\ntype 2\ntype 5", "12-25-97"},
      {"3 then Enter", "type D\ntype I\ntype 3\nkey ENTER", "09-03-97"},
      {"31 refused in September", "type D\ntype I\ntype 3\ntype 1\nkey SPACE\ntype 3\nkey ENTER",
       "09-03-97"},
      {"29 refused in February 1997", "type D\ntype B\ntype 2\ntype 9\nkey SPACE\ntype 2\ntype 8",
       "02-28-97"},
      {"29 in February 1996", "type C\ntype B\ntype 2\ntype 9", "02-29-96"},
      {"30 refused in February 1996", "type C\ntype B\ntype 3\ntype 0\nkey SPACE\ntype 1\ntype 0",
       "02-10-96"},
      {"32 refused", "type C\ntype A\ntype 3\ntype 2\nkey SPACE\ntype 3\ntype 1", "01-31-96"},
      {"5 then 7 is the 5th", "type D\ntype G\ntype 5\ntype 7", "07-05-97"},
      {"4 then a digit refused in February",
       "type D\ntype B\ntype 4\ntype 7\nkey SPACE\ntype 4\nkey ENTER", "02-04-97"},
      {"0 refused first", "type D\ntype E\ntype 0\nkey SPACE\ntype 9\nkey ENTER", "05-09-97"},
      {"a letter refused after a digit", "type D\ntype E\ntype 1\ntype x\nkey SPACE\ntype 2",
       "05-12-97"},
      {"a letter refused for a year", "type Z\nkey SPACE\ntype A\ntype A\ntype 1\nkey ENTER",
       "01-01-94"},
      {"F turns the page", "type F\ntype A\ntype A\ntype 1\nkey ENTER", "01-01-99"},
      {"A on the fourth page is 2009", "type F\ntype F\ntype F\ntype A\ntype L\ntype 3\ntype 1",
       "12-31-09"},
      {"E on the third page is 2008", "type F\ntype F\ntype E\ntype B\ntype 2\ntype 9",
       "02-29-08"},
      // Box B of the years (1995), box E of the months (May); May 1995 begins on a Monday, so
      // the cell of column 2, row 1 is the 9th.
      {"clicks", "click 185 112\nclick 185 212\nclick 462 163", "05-09-95"},
      {"Esc for the year", "key ESC", ""},
      {"Esc for the month", "type B\nkey ESC", ""},
      {"Esc after a first digit", "type B\ntype C\ntype 1\nkey ESC", ""},
      {"the Exit keycon", "type B\nclick 240 315", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.script);
    if (*c.date == '\0') {
      EXPECT_EQ(shared_state.last_key, 27);
      EXPECT_EQ(shared_state.action_code, 99);
      EXPECT_EQ(shared_state.saved_action_code, 99);
      EXPECT_EQ(shared_state.screen_result, 11111);
      EXPECT_EQ(Chosen(), "06-15-97");  // the date it was opened on
      EXPECT_EQ(shared_state.day_serial, SerialOf(PlainDate{4, 6, 15}));
    } else {
      EXPECT_EQ(Chosen(), c.date);
      EXPECT_NE(shared_state.last_key, 27);
      EXPECT_EQ(shared_state.action_code, 15);
      PlainDate date;
      ASSERT_TRUE(ParseDateText(c.date, &date));
      EXPECT_EQ(shared_state.day_serial, SerialOf(date));
      EXPECT_EQ(shared_state.date_day_of_year, DayOfYearOf(date));
    }
    EXPECT_EQ(shared_state.screen_code, 711);
    EXPECT_EQ(shared_state.program_code, 7);
  }
}

TEST_F(SelectDateTest, PicturesOfTheMenuAndTheMarkedDays) {
  // Stored Calendar days on the 4th, 14th and 31st of March 1997, and a Tickler day on the
  // 20th: the Calendar's menu marks only its own.
  for (const auto& [book, text] : {std::pair{&calendar_days, "03-04-97"},
                                   std::pair{&calendar_days, "03-14-97"},
                                   std::pair{&calendar_days, "03-31-97"},
                                   std::pair{&tickler_days, "03-20-97"}}) {
    ASSERT_TRUE(date_from_text(text));
    text_from_date(*book);
    make_day_key(*book);
    ASSERT_EQ(save_day(*book, false), kDaySaved);
  }
  Run("shot year.png\ntype F\ntype F\nshot third-page.png\ntype B\nshot month.png\n"
      "type C\nshot grid.png\ntype 1\ntype 4");
  EXPECT_EQ(Chosen(), "03-14-05");
  ShotMatchesGolden("year.png", "select-date-year");
  ShotMatchesGolden("third-page.png", "select-date-third-page");
  ShotMatchesGolden("month.png", "select-date-month");
  ShotMatchesGolden("grid.png", "select-date-grid");

  Run("type D\ntype C\nshot marked.png\ntype 1\ntype 4");
  EXPECT_EQ(Chosen(), "03-14-97");
  ExpectMatchesGolden("select-date-chosen");
  // March 1997 begins on a Saturday: the 4th is column 2 of row 1, marked (fill 13); the 5th
  // is plain (fill 5); the 14th was chosen (fill 10); the Tickler's 20th is plain here.
  EXPECT_EQ(pixel(CellX(2) + 3, CellY(1) + 10), 13);
  EXPECT_EQ(pixel(CellX(3) + 3, CellY(1) + 10), 5);
  EXPECT_EQ(pixel(CellX(5) + 3, CellY(2) + 10), 10);
  EXPECT_EQ(pixel(CellX(4) + 3, CellY(3) + 10), 5);
  // Six rows for a month that begins on a Saturday: the 31st sits in row 5, marked.
  EXPECT_EQ(pixel(CellX(1) + 3, CellY(5) + 10), 13);

  // The Tickler's menu marks the Tickler's day.
  Run("type D\ntype C\nshot tickler.png\nkey ESC", 8);
  ShotMatchesGolden("tickler.png", "select-date-tickler");
  EXPECT_EQ(pixel(CellX(4) + 3, CellY(3) + 10), 13);
  EXPECT_EQ(pixel(CellX(2) + 3, CellY(1) + 10), 5);
}

TEST_F(SelectDateTest, HoverTextsOfTheAreas) {
  // The year area's text beside it, then February's day text over the grid; moving off an
  // area takes its box away again.
  Run("move 100 120\nwait 1\nshot hover-year.png\nmove 360 290\nwait 1\nshot hover-none.png\ntype D\n"
      "type B\nmove 450 200\nwait 1\nshot hover-day.png\nkey ESC",
      7, 1);
  ShotMatchesGolden("hover-day.png", "select-date-hover-day");
  ShotMatchesGolden("hover-year.png", "select-date-hover-year");
  // Once the pointer has left the year area its box is gone: the place beside the area is
  // the plain screen again.
  static platform::Page none;
  ASSERT_TRUE(platform::read_png("hover-none.png", none));
  int differing = 0;
  for (int y = 97; y < 154; ++y) {
    for (int x = 340; x < 491; ++x) differing += none.pixel[y][x] != platform::page(0).pixel[y][x];
  }
  EXPECT_GT(differing, 0);
  Run("key ESC");
  for (int y = 97; y < 154; ++y) {
    for (int x = 340; x < 491; ++x) ASSERT_EQ(none.pixel[y][x], platform::page(0).pixel[y][x]);
  }
}

}  // namespace
