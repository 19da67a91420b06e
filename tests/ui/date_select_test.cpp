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
#include "ui/dates.h"

namespace {

// The top left of the month grid's cell in column p, row m.
int CellX(int p) { return 390 + 30 * p; }
int CellY(int m) { return 130 + 23 * m; }

class SelectDateTest : public DataDirectoryScreenTest {
 public:
  // Runs the menu for the Calendar's Set action with the script, opened on 1997-06-15 unless
  // another date is given.
  static void Run(const std::string& script, int program_code = 7, int hover_help_on = 0,
                  PlainDate opened = PlainDate{4, 6, 15}) {
    ResetSharedState();
    shared_state.hover_help_on = static_cast<std::int16_t>(hover_help_on);
    shared_state.program_code = static_cast<std::int16_t>(program_code);
    shared_state.action_code = 15;
    shared_state.screen_code = 711;
    if (DateValid(opened)) SetWorkingDate(opened);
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

// The script that types a month by its letter and a day by its digits.
std::string MonthAndDay(int month, int day) {
  std::string keys = std::string("type ") + static_cast<char>('A' + month - 1) + "\n";
  for (char digit : std::to_string(day)) keys += std::string("type ") + digit + "\n";
  if (day < 10) keys += "key ENTER\n";
  return keys;
}

TEST_F(SelectDateTest, YearPagesOpenOnTheWorkingYearAndStepBothWays) {
  struct Case {
    const char* name;
    PlainDate opened;
    const char* script;
    const char* date;  // "" when the menu was left
  };
  const PlainDate in_1997{4, 6, 15};
  const PlainDate in_2027{34, 1, 2};  // on the page 2024 ... 2028
  const PlainDate in_2093{100, 12, 31};
  // A refused year shows "Illegal Input", which a key closes; the typing starts again.
  const Case cases[] = {
      {"the page of 2027 opens first", in_2027, "type D\ntype A\ntype 2\nkey ENTER", "01-02-27"},
      {"the page of 2093 opens first", in_2093, "type E\ntype L\ntype 3\ntype 1", "12-31-93"},
      {"no working date opens on 1994", PlainDate{}, "type A\ntype A\ntype 1\nkey ENTER",
       "01-01-94"},
      {"PgDn turns forward", in_1997, "key PGDN\ntype A\ntype A\ntype 1\nkey ENTER", "01-01-99"},
      {"PgUp turns back", in_2027, "key PGUP\ntype E\ntype C\ntype 9\nkey ENTER", "03-09-23"},
      {"PgUp on the first page turns to the last", in_1997,
       "key PGUP\ntype E\ntype L\ntype 3\ntype 1", "12-31-93"},
      {"F on the last page turns to the first", in_2093,
       "type F\ntype A\ntype A\ntype 1\nkey ENTER", "01-01-94"},
      {"PgDn on the last page turns to the first", in_2093,
       "key PGDN\ntype B\ntype A\ntype 1\nkey ENTER", "01-01-95"},
      {"a click on More", in_1997, "click 280 162\nclick 280 162\ntype C\ntype A\ntype 1\nkey ENTER",
       "01-01-06"},
      {"a click on Back", in_2027, "click 90 162\ntype A\ntype A\ntype 1\nkey ENTER", "01-01-19"},
      {"four digits", in_1997, "type 2\ntype 0\ntype 5\ntype 5\ntype B\ntype 2\ntype 8",
       "02-28-55"},
      {"four digits of the leap year 2092", in_1997,
       "type 2\ntype 0\ntype 9\ntype 2\ntype B\ntype 2\ntype 9", "02-29-92"},
      {"two digits and Enter", in_1997, "type 2\ntype 7\nkey ENTER\ntype A\ntype 2\nkey ENTER",
       "01-02-27"},
      {"two digits 94 and Enter", in_2027, "type 9\ntype 4\nkey ENTER\ntype A\ntype 1\nkey ENTER",
       "01-01-94"},
      {"2094 refused", in_1997,
       "type 2\ntype 0\ntype 9\ntype 4\nkey SPACE\ntype 2\ntype 0\ntype 4\ntype 0\ntype A\n"
       "type 1\nkey ENTER",
       "01-01-40"},
      {"1993 refused", in_1997, "type 1\ntype 9\ntype 9\ntype 3\nkey SPACE\ntype B\ntype A\n"
       "type 1\nkey ENTER", "01-01-95"},
      {"one digit and Enter refused", in_1997, "type 7\nkey ENTER\nkey SPACE\ntype A\ntype A\n"
       "type 1\nkey ENTER", "01-01-94"},
      {"three digits and Enter refused", in_1997,
       "type 2\ntype 0\ntype 3\nkey ENTER\nkey SPACE\ntype A\ntype A\ntype 1\nkey ENTER",
       "01-01-94"},
      {"a page turn drops the digits typed", in_1997,
       "type 2\ntype 0\nkey PGDN\ntype 2\ntype 0\ntype 3\ntype 0\ntype A\ntype 1\nkey ENTER",
       "01-01-30"},
      {"Esc while typing", in_1997, "type 2\ntype 0\nkey ESC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.script, 7, 0, c.opened);
    if (*c.date == '\0') {
      EXPECT_EQ(shared_state.last_key, 27);
      EXPECT_EQ(shared_state.action_code, 99);
    } else {
      EXPECT_EQ(Chosen(), c.date);
      PlainDate date;
      ASSERT_TRUE(ParseDateText(c.date, &date));
      EXPECT_EQ(shared_state.day_serial, SerialOf(date));
    }
  }
}

TEST_F(SelectDateTest, EveryYearIsReachedByItsPageAndByItsDigits) {
  // Each year of 1994 ... 2093 with its own month and that month's last day: once through
  // PgDn from the page of 1994 and its letter, once by its four digits.
  for (int index = 1; index <= kYearCount; ++index) {
    const std::string year = YearText(index);
    SCOPED_TRACE(year);
    const int month = index % 12 + 1;
    const int day = DaysInMonth(month, index);
    const PlainDate date{index, month, day};
    char expected[kDateTextSize];
    FormatDateText(date, expected);
    std::string by_page;
    for (int page = 0; page < (index - 1) / 5; ++page) by_page += "key PGDN\n";
    by_page += std::string("type ") + static_cast<char>('A' + (index - 1) % 5) + "\n";
    Run(by_page + MonthAndDay(month, day), 7, 0, PlainDate{1, 1, 1});
    ASSERT_EQ(Chosen(), expected);
    ASSERT_EQ(shared_state.day_serial, SerialOf(date));
    std::string by_digits;
    for (char digit : year) by_digits += std::string("type ") + digit + "\n";
    Run(by_digits + MonthAndDay(month, day), 7, 0, PlainDate{1, 1, 1});
    ASSERT_EQ(Chosen(), expected);
  }
}

TEST_F(SelectDateTest, PicturesOfTheYearPages) {
  // Days stored on 2021-05-17 (the last day key of four digits) and 2021-05-18 (the first of
  // the later form): the grid of May 2021 marks both. The menu opens on the page of 2027,
  // shows "Year 20__" while digits are typed, and the last page after PgUp from the first.
  for (const char* text : {"05-17-21", "05-18-21", "05-20-21"}) {
    ASSERT_TRUE(date_from_text(text));
    text_from_date(calendar_days);
    make_day_key(calendar_days);
    ASSERT_EQ(save_day(calendar_days, false), kDaySaved);
  }
  Run("shot page-2027.png\ntype 2\ntype 0\nshot typing.png\nkey PGUP\nkey PGUP\nkey PGUP\n"
      "type 2\ntype 0\ntype 2\ntype 1\ntype E\nshot may-2021.png\ntype 1\ntype 8",
      7, 0, PlainDate{34, 1, 2});
  EXPECT_EQ(Chosen(), "05-18-21");
  ShotMatchesGolden("page-2027.png", "select-date-page-2027");
  ShotMatchesGolden("typing.png", "select-date-typing-year");
  ShotMatchesGolden("may-2021.png", "select-date-may-2021");
  // May 2021 begins on a Saturday: the 17th is column 1 of row 3, the 18th column 2, both
  // marked; the 19th is plain, the 20th marked.
  static platform::Page may;
  ASSERT_TRUE(platform::read_png("may-2021.png", may));
  EXPECT_EQ(may.pixel[CellY(3) + 10][CellX(1) + 3], 13);
  EXPECT_EQ(may.pixel[CellY(3) + 10][CellX(2) + 3], 13);
  EXPECT_EQ(may.pixel[CellY(3) + 10][CellX(3) + 3], 5);
  EXPECT_EQ(may.pixel[CellY(3) + 10][CellX(4) + 3], 13);
  Run("key PGUP\nshot last-page.png\nkey ESC");
  ShotMatchesGolden("last-page.png", "select-date-last-page");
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
  // The year area's text beside it, the page strip's, then February's day text over the grid;
  // moving off an area takes its box away again.
  Run("move 100 120\nwait 1\nshot hover-year.png\nmove 200 163\nwait 1\nshot hover-strip.png\n"
      "move 360 290\nwait 1\nshot hover-none.png\ntype D\n"
      "type B\nmove 450 200\nwait 1\nshot hover-day.png\nkey ESC",
      7, 1);
  ShotMatchesGolden("hover-day.png", "select-date-hover-day");
  ShotMatchesGolden("hover-year.png", "select-date-hover-year");
  ShotMatchesGolden("hover-strip.png", "select-date-hover-pages");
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
