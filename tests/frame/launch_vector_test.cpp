// The launch vector read into the shared record and the vector handed back to the shell:
// decimal conversion, the position 1 and position 2 checks, the customer of launch mode 15,
// and launch vectors that are short or out of range.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frame/shared_state.h"
#include "frame/start.h"
#include "frame/way_out.h"

namespace {

// Launch vectors are passed as argc and argv through the name check, the straight-back check and
// read_launch_arguments, and the shared state is then matched with the row of a table.
// return_vector comes last, since the hover help and pointer style it hands back come from the
// values just read. Filling the customer table with a mark beforehand makes stray writes visible.
// Separate tests cover the conversion of text to numbers and positions past the end of the vector.
struct DecimalCase {
  const char* text;
  int value;
};
// GoogleTest finds this through the argument's namespace and then prints the text in place of the
// raw bytes of the struct.
void PrintTo(const DecimalCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class DecimalConversionTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalConversionTest, ReadsLeadingNumber) {
  EXPECT_EQ(decimal_conversion(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Leading blanks and tabs are skipped, one sign may follow, and the digits end at the first other
// character, so "- 4" gives 0 and "4 9" gives 4. Text without a number gives 0, and values out of
// range stop at INT_MAX or INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalConversionTest,
    ::testing::Values(DecimalCase{"15", 15}, DecimalCase{"007", 7}, DecimalCase{"   5", 5},
                      DecimalCase{"\t 10", 10}, DecimalCase{"-3", -3}, DecimalCase{"+2", 2},
                      DecimalCase{"12abc", 12}, DecimalCase{"4 9", 4}, DecimalCase{"abc", 0},
                      DecimalCase{"", 0}, DecimalCase{"-", 0}, DecimalCase{"- 4", 0},
                      DecimalCase{"1.5", 1}, DecimalCase{"99999999999999999999", INT_MAX},
                      DecimalCase{"-99999999999999999999", INT_MIN}));

// A launch vector and what the module makes of it.
struct LaunchCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  // Position 3 is the action code, 4 the hover help, 5 the printer state, 6 the customer, 7 the
  // slot and 8 the pointer style.
  std::vector<std::string> vector;  // positions 0, 1, 2, ...
  bool started;                     // position 1 names the module
  bool straight_back;               // position 2 is "49"
  int action_code;
  int hover_help_on;
  int printer_state;
  int pointer_style;
  int planner_phase_set;
  // Counts from 0, while position 7 counts from 1: "3" there means entry 2 here.
  int customer_slot;   // -1: no entry of customer_names is written
  std::string entry;   // the text of that entry
  // Not a plain copy of what came in: hover help goes back as "1" for 1 and as "0" for 0 or 2.
  const char* hover_back;    // return vector position 4
  // Styles 1 and 2 go back as they are, while 0 and 5 go back as "1".
  const char* pointer_back;  // return vector position 7
};
void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

// Takes the text in pieces because a hex escape swallows all hex digits behind it: written as one
// literal, "\x1FB" would be a single escape and not 0x1F followed by B.
std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

// 78 letters, then 0x1F at character 78 (replaced) and at character 80 (kept).
const std::string kLongName = joined({std::string(78, 'A'), "\x1F", "B", "\x1F", "C"});
const std::string kLongNameRead = joined({std::string(78, 'A'), " ", "B", "\x1F", "C"});
// Longer than an entry holds.
const std::string kTooLong = std::string(150, 'Q');

// Must stay below the strings it copies, since objects in one source file are initialized in the
// order of their definition. Slots outside 1 to 16 fall back to the first entry; "65539" is 65536
// + 3, so a number cut to 16 bits would pass for slot 3. The 150 letters of kTooLong are cut to
// 104, which with the NUL fill an entry of 105 bytes.
const LaunchCase kLaunchCases[] = {
    {"EditPlans", {"/x/kavro11", "KAVRO11.EXE", "0", "5", "1", "2", "0", "1", "2"},
     true, false, 5, 1, 2, 2, 2, -1, "", "1", "2"},
    {"PrintPlans", {"/x/kavro11", "KAVRO11.EXE", "0", "10", "0", "1", "0", "1", "1"},
     true, false, 10, 0, 1, 1, 0, -1, "", "0", "1"},
    {"LowerCaseNameRefused", {"/x/kavro11", "kavro11.exe", "0", "5", "0", "0", "0", "1", "1"},
     false, false, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"NameWithTrailingBlankRefused", {"/x/kavro11", "KAVRO11.EXE ", "0", "5", "0", "0", "0", "1", "1"},
     false, false, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"ShortNameRefused", {"/x/kavro11", "KAVRO11.EX", "0", "5", "0", "0", "0", "1", "1"},
     false, false, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"FortyNineGoesStraightBack", {"/x/kavro11", "KAVRO11.EXE", "49", "5", "0", "0", "0", "1", "1"},
     true, true, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"FourHundredNinetyRuns", {"/x/kavro11", "KAVRO11.EXE", "490", "5", "0", "0", "0", "1", "1"},
     true, false, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"FourRuns", {"/x/kavro11", "KAVRO11.EXE", "4", "5", "0", "0", "0", "1", "1"},
     true, false, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"NewPlanWordsJoined", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "2", "ACME\x1F" "CORP", "3", "1"},
     true, false, 15, 0, 2, 1, 1, 2, "ACME CORP", "0", "1"},
    {"NewPlanSeparatorBeyond78Kept", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", kLongName, "1", "1"},
     true, false, 15, 0, 0, 1, 1, 0, kLongNameRead, "0", "1"},
    {"CustomerIgnoredOutsideMode15", {"/x/kavro11", "KAVRO11.EXE", "0", "5", "0", "0", "ACME", "3", "1"},
     true, false, 5, 0, 0, 1, 2, -1, "", "0", "1"},
    {"PointerFiveGoesBackAsOne", {"/x/kavro11", "KAVRO11.EXE", "0", "5", "1", "0", "0", "1", "5"},
     true, false, 5, 1, 0, 5, 2, -1, "", "1", "1"},
    {"HoverTwoGoesBackAsZero", {"/x/kavro11", "KAVRO11.EXE", "0", "5", "2", "0", "0", "1", "2"},
     true, false, 5, 2, 0, 2, 2, -1, "", "0", "2"},
    // Vectors the shell should never pass: they must stay inside the list table.
    {"OnlyProgramPath", {"/x/kavro11"},
     false, false, 0, 0, 0, 0, 0, -1, "", "0", "1"},
    {"Mode15WithoutCustomer", {"/x/kavro11", "KAVRO11.EXE", "0", "15"},
     true, false, 15, 0, 0, 0, 1, 0, "", "0", "1"},
    {"SlotZeroTakenAsOne", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "ACME", "0", "1"},
     true, false, 15, 0, 0, 1, 1, 0, "ACME", "0", "1"},
    {"SlotSeventeenTakenAsOne", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "ACME", "17", "1"},
     true, false, 15, 0, 0, 1, 1, 0, "ACME", "0", "1"},
    {"NegativeSlotTakenAsOne", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "ACME", "-300", "1"},
     true, false, 15, 0, 0, 1, 1, 0, "ACME", "0", "1"},
    {"HugeSlotTakenAsOne", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "ACME", "65539", "1"},
     true, false, 15, 0, 0, 1, 1, 0, "ACME", "0", "1"},
    {"LastSlot", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "ACME", "16", "1"},
     true, false, 15, 0, 0, 1, 1, 15, "ACME", "0", "1"},
    {"TooLongCustomerCut", {"/x/kavro11", "KAVRO11.EXE", "0", "15", "0", "0", kTooLong, "16", "1"},
     true, false, 15, 0, 0, 1, 1, 15, std::string(104, 'Q'), "0", "1"},
};

class LaunchVectorTest : public ::testing::TestWithParam<LaunchCase> {
 protected:
  // Every byte of the list table starts as a mark, so that any write outside the one entry
  // that should change shows.
  static constexpr char kMark = 0x55;

  void SetUp() override {
    // The reset comes before the marks, so that it cannot wipe them out.
    reset_shared_state();
    std::memset(shared_state.customer_names, kMark, sizeof(shared_state.customer_names));
    std::memset(shared_state.plan_record, kMark, sizeof(shared_state.plan_record));
    for (const std::string& argument : GetParam().vector) {
      // Stores pointers into the parameter's own strings, which outlive the test; the cast is
      // needed because argv has type char**.
      arguments_.push_back(const_cast<char*>(argument.c_str()));
    }
    // Ends the array with a null pointer, as the argv of main does; argc() leaves it out of the
    // count.
    arguments_.push_back(nullptr);
  }

  int argc() const { return static_cast<int>(arguments_.size()) - 1; }
  char** argv() { return arguments_.data(); }

  std::vector<char*> arguments_;
};

TEST_P(LaunchVectorTest, ReadIntoSharedState) {
  const LaunchCase& c = GetParam();
  // Only the exact name counts, but a refused name does not stop the reading below: "kavro11.exe"
  // still yields action code 5.
  EXPECT_EQ(started_by_shell(argc(), argv()), c.started);
  // The whole text is compared, so neither "4" nor "490" passes for "49".
  EXPECT_EQ(straight_back_to_shell(argc(), argv()), c.straight_back);

  read_launch_arguments(argc(), argv());
  EXPECT_EQ(shared_state.action_code, c.action_code);
  EXPECT_EQ(shared_state.hover_help_on, c.hover_help_on);
  EXPECT_EQ(shared_state.printer_state, c.printer_state);
  EXPECT_EQ(shared_state.pointer_style, c.pointer_style);
  EXPECT_EQ(shared_state.planner_phase_set, c.planner_phase_set);

  for (int slot = 0; slot < 16; ++slot) {
    const char* entry = shared_state.customer_names[slot];
    if (slot == c.customer_slot) {
      EXPECT_EQ(shared_state.customer_slot, slot);
      EXPECT_EQ(std::string(entry), c.entry);
      // Begins one past the NUL: "ACME CORP" has nine characters, its NUL is byte 9, and bytes 10
      // to 104 must still hold the mark.
      for (int i = static_cast<int>(c.entry.size()) + 1; i < 105; ++i) {
        ASSERT_EQ(entry[i], kMark) << "entry " << slot << " byte " << i << " past its NUL";
      }
    } else {
      // An entry that was not chosen must be untouched in all its 105 bytes.
      for (int i = 0; i < 105; ++i) {
        ASSERT_EQ(entry[i], kMark) << "entry " << slot << " byte " << i << " was written";
      }
    }
  }
  // Outside mode 15 the slot keeps its 0 from the reset, even when position 7 holds "3".
  if (c.customer_slot < 0) {
    EXPECT_EQ(shared_state.customer_slot, 0);
  }
  // plan_record was marked too, and reading the launch vector must leave its first byte alone.
  EXPECT_EQ(shared_state.plan_record[0], kMark);

  // Positions 4 and 7 depend on the launch; the other six are the same for all cases.
  const std::vector<std::string> expected_back = {"0", "KAVRO.EXE", "10", "9", c.hover_back,
                                                  "0", "0", c.pointer_back};
  EXPECT_EQ(return_vector(), expected_back);
}

INSTANTIATE_TEST_SUITE_P(Vectors, LaunchVectorTest, ::testing::ValuesIn(kLaunchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchArgumentTest, MissingPositionsReadAsEmptyText) {
  char program[] = "/x/kavro11";
  char* argv[] = {program, nullptr};
  EXPECT_STREQ(launch_argument(1, argv, 0), "/x/kavro11");
  EXPECT_STREQ(launch_argument(1, argv, 1), "");
  EXPECT_STREQ(launch_argument(1, argv, 8), "");
  // With argc 0 the array is null, so the position must be checked against argc before argv is
  // touched.
  EXPECT_STREQ(launch_argument(0, nullptr, 3), "");
}

}  // namespace
