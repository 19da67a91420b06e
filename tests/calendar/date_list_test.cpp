// The stored-date list of both programs: its first page, paging with F6 and F4 to every stored
// day, choosing by letter and click, empty entries, Esc, and no file at all.
#include "calendar/date_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/day_records.h"
#include "frame/shared_state.h"
#include "platform/platform.h"
#include "support/data_directory_screen.h"
#include "ui/dates.h"

namespace {

class DateListTest : public DataDirectoryScreenTest {
 public:
  // Stores `count` days of the program, every third day from 1996-02-20 on.
  static void StoreDays(const DayBook& book, int count) {
    for (int n = 0; n < count; ++n) {
      PlainDate date;
      ASSERT_TRUE(DateOfSerial(FirstSerial() + 3 * n, &date));
      SetWorkingDate(date);
      text_from_date(book);
      make_day_key(book);
      ASSERT_EQ(save_day(book, false), kDaySaved);
    }
  }
  static int FirstSerial() { return SerialOf(PlainDate{3, 2, 20}); }

  // Runs the list of program 0 (Calendar) or 1 (Tickler) for the Edit action.
  static void Run(int program, const std::string& script, int action_code = 5) {
    ResetSharedState();
    shared_state.program_code = static_cast<std::int16_t>(program == 1 ? 8 : 7);
    shared_state.action_code = static_cast<std::int16_t>(action_code);
    Script(script);
    choose_stored_date(program);
  }

  // The serial day number of the chosen entry, taken as the working date; 0 when none.
  static int ChosenSerial(const DayBook& book) {
    if (shared_state.action_code == 99 || !date_from_list_entry(book)) return 0;
    return shared_state.day_serial;
  }

};

TEST_F(DateListTest, ChoosingOnEveryPage) {
  StoreDays(calendar_days, 40);
  struct Case {
    const char* name;
    const char* script;
    int chosen;  // index of the chosen stored day, -1 for none
  };
  const Case cases[] = {
      {"the first", "type a", 0},
      {"upper case", "type P", 15},
      {"a click on the right column's last row", "click 400 240", 15},
      {"a click on the left column's second row", "click 100 130", 2},
      {"F6 to the second page", "key F6\ntype b", 17},
      {"F6 twice to the last page", "key F6\nkey F6\ntype h", 39},
      {"F6 past the last page stays there", "key F6\nkey F6\nkey F6\ntype a", 32},
      {"F4 on the first page does nothing", "key F4\ntype c", 2},
      {"F6 then F4", "key F6\nkey F4\ntype d", 3},
      {"an empty entry is refused", "key F6\nkey F6\ntype i\nkey SPACE\ntype g", 38},
      {"another key is refused", "type 7\nkey SPACE\ntype a", 0},
      {"Esc", "key ESC", -1},
      {"the ESC keycon", "click 120 315", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(0, c.script);
    if (c.chosen < 0) {
      EXPECT_EQ(shared_state.action_code, 99);
      EXPECT_EQ(shared_state.transfer_state, 0);
    } else {
      EXPECT_EQ(shared_state.action_code, 5);
      EXPECT_EQ(ChosenSerial(calendar_days), FirstSerial() + 3 * c.chosen);
    }
  }
}

TEST_F(DateListTest, TwoHundredDaysAllReachable) {
  StoreDays(tickler_days, 200);
  std::string script;
  for (int page = 1; page < 13; ++page) script += "key F6\n";
  Run(1, script + "type h");
  EXPECT_EQ(ChosenSerial(tickler_days), FirstSerial() + 3 * 199);
  // The scroll bar's track, below its thumb, turns the page as F6 does.
  Run(1, "click 610 200\ntype a");
  EXPECT_EQ(ChosenSerial(tickler_days), FirstSerial() + 3 * 16);
}

TEST_F(DateListTest, DaysSpreadOverTheHundredYearsAreEachReachedAndOpenAsThemselves) {
  // One day in every year 1994 ... 2093, and the last day of four-digit keys and the first of
  // the later ones: every entry of every page chooses its day, and that day's record opens.
  std::vector<int> serials;
  for (int index = 1; index <= kYearCount; ++index)
    serials.push_back(SerialOf(PlainDate{index, index % 12 + 1, 1 + index % 28}));
  serials.push_back(9999);
  serials.push_back(10000);
  std::sort(serials.begin(), serials.end());
  for (int serial : serials) {
    PlainDate date;
    ASSERT_TRUE(DateOfSerial(serial, &date));
    SetWorkingDate(date);
    ClearDayRows(calendar_days);
    text_from_date(calendar_days);
    make_day_key(calendar_days);
    std::snprintf(DayRow(calendar_days, 0), 41, "Day %d", serial);
    ASSERT_EQ(save_day(calendar_days, false), kDaySaved);
  }
  for (std::size_t n = 0; n < serials.size(); ++n) {
    SCOPED_TRACE(serials[n]);
    std::string script;
    for (std::size_t page = 0; page < n / 16; ++page) script += "key F6\n";
    Run(0, script + "type " + static_cast<char>('a' + n % 16));
    ASSERT_EQ(ChosenSerial(calendar_days), serials[n]);
    make_day_key(calendar_days);
    ASSERT_EQ(load_day(calendar_days), kDayFound);
    ASSERT_EQ(DayRowText(calendar_days, 0), "Day " + std::to_string(serials[n]));
  }
  // The second page holds 2021-05-17 and 2021-05-18 side by side (entries 13 and 14).
  Run(0, "key F6\nshot spread.png\nkey ESC");
  static platform::Page shot;
  ASSERT_TRUE(platform::read_png("spread.png", shot));
  std::memcpy(platform::page(0).pixel, shot.pixel, sizeof shot.pixel);
  ExpectMatchesGolden("date-list-2021");
}

TEST_F(DateListTest, Pictures) {
  StoreDays(calendar_days, 40);
  Run(0, "shot first.png\nkey F6\nkey F6\nshot last.png\ntype c");
  EXPECT_EQ(ChosenSerial(calendar_days), FirstSerial() + 3 * 34);
  // The chosen entry stands marked on the last page (c: left column, second row).
  EXPECT_GT(CountColor(85, 128, 291, 140, 13), 0);
  static platform::Page shot;
  for (const auto& [file, name] : {std::pair{"first.png", "date-list"},
                                   std::pair{"last.png", "date-list-last-page"}}) {
    ASSERT_TRUE(platform::read_png(file, shot)) << file;
    std::memcpy(platform::page(0).pixel, shot.pixel, sizeof shot.pixel);
    ExpectMatchesGolden(name);
  }
}

TEST_F(DateListTest, NoFileNothingToChoose) {
  // The no-dates message takes a key; then the list has ended.
  Run(1, "key SPACE");
  EXPECT_EQ(shared_state.action_code, 99);
  Run(0, "key SPACE");
  EXPECT_EQ(shared_state.action_code, 99);
}

}  // namespace
