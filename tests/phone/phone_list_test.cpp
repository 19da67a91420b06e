// The phone list and the card: names shown first name first, paging to every person, a letter
// for an empty entry, a missing phone list, the card found by the stored key and its fields
// cut to their boxes, and a card that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/shared_state.h"
#include "phone/phone_list.h"
#include "phone/phone_test_support.h"

namespace {

TEST(PhoneNames, FirstWordMovesToTheEnd) {
  const struct {
    const char* key;
    const char* shown;
  } cases[] = {
      {"Smith John", "John Smith"},
      {"van der Berg Anna", "der Berg Anna van"},
      {"Madonna", "Madonna"},
      {"Abernathy-Kowalczyk Maria", "Maria Abernathy-Kowalczyk"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char key[26] = {};
    std::snprintf(key, sizeof key, "%s", c.key);
    EXPECT_EQ(ShownPhoneName(key), c.shown) << c.key;
  }
}

// "Person NN" rows, NN = 01 .. count, each with a phone number of its own.
std::string People(int count) {
  std::string rows;
  for (int i = 1; i <= count; ++i) {
    char row[96];
    std::snprintf(row, sizeof row, "Person%02d Pat,Buyer,Firm %02d,212-555-01%02d,\n", i, i, i);
    rows += row;
  }
  return rows;
}

class PhoneListTest : public PhoneTest {
 protected:
  static void RunList(const std::string& script) {
    shared_state.program_code = 2;
    shared_state.action_code = 20;
    Script(script);
    RunPhoneList();
  }
  static std::string ChosenKey() {
    return shared_state.customer_names[shared_state.customer_slot] + 74;
  }
};

TEST_F(PhoneListTest, PagesToEveryPerson) {
  ImportPhones(People(17));
  RunList("shot " + ::testing::TempDir() + "list.png\nkey F6\nkey a");
  EXPECT_EQ(shared_state.action_code, 20);
  EXPECT_EQ(shared_state.program_code, 2);
  EXPECT_EQ(shared_state.customer_slot, 0);
  EXPECT_EQ(ChosenKey(), "Person17 Pat");
  platform::Page first;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "list.png", first));
  std::memcpy(platform::page(0).pixel, first.pixel, sizeof first.pixel);
  ExpectMatchesGolden("phone-list");

  // The planner's part of the list table is left alone.
  ResetSharedState();
  std::snprintf(shared_state.customer_names[3], 74, "%s", "ACME");
  RunList("key d");
  EXPECT_STREQ(shared_state.customer_names[3], "ACME");
  EXPECT_EQ(ChosenKey(), "Person04 Pat");
}

TEST_F(PhoneListTest, EmptyEntryRefusedAndEscLeaves) {
  ImportPhones(People(3));
  RunList("key e\nshot " + ::testing::TempDir() + "empty.png\nkey SPACE\nkey ESC");
  EXPECT_EQ(shared_state.action_code, 99);
  platform::Page refused;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "empty.png", refused));
  std::memcpy(platform::page(0).pixel, refused.pixel, sizeof refused.pixel);
  // The notice stands over the list: "Select an Entry with a Name Displayed".
  EXPECT_GT(CountColor(200, 115, 440, 225, 4), 50);
}

// The list's top switches: the keycon display off and on again, each choice saved at once,
// the list afterwards as it was drawn; the mouse-help keycon switches hover help.
TEST_F(PhoneListTest, TopSwitchesSaveTheDisplayChoiceAndGiveTheListBack) {
  ImportPhones(People(3));
  const std::string dir = ::testing::TempDir();
  RunList("shot " + dir + "drawn.png\nclick 545 60\nkey a");
  EXPECT_EQ(shared_state.keycon_display, 9);
  shared_state.keycon_display = 0;
  read_parameters();
  EXPECT_EQ(shared_state.keycon_display, 9);

  RunList("click 595 320\nshot " + dir + "on-again.png\nclick 595 50\nkey a");
  EXPECT_EQ(shared_state.keycon_display, 0);
  EXPECT_EQ(shared_state.hover_help_on, 1);
  shared_state.keycon_display = 9;
  read_parameters();
  EXPECT_EQ(shared_state.keycon_display, 0);

  platform::Page drawn, on_again;
  ASSERT_TRUE(platform::read_png(dir + "drawn.png", drawn));
  ASSERT_TRUE(platform::read_png(dir + "on-again.png", on_again));
  std::memcpy(platform::page(0).pixel, drawn.pixel, sizeof drawn.pixel);
  const auto saved = SavePage();
  std::memcpy(platform::page(0).pixel, on_again.pixel, sizeof on_again.pixel);
  EXPECT_TRUE(PageUnchanged(saved));
}

TEST_F(PhoneListTest, MissingPhoneListIsReported) {
  std::remove("PHONE.KDB");
  RunList("shot " + ::testing::TempDir() + "missing.png\nkey SPACE");
  EXPECT_EQ(shared_state.action_code, 99);
  platform::Page shown;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "missing.png", shown));
  std::memcpy(platform::page(0).pixel, shown.pixel, sizeof shown.pixel);
  ExpectMatchesGolden("phone-list-missing");
}

TEST_F(PhoneListTest, CardOfTheChosenKey) {
  ImportPhones(
      "Smith John,Purchasing Manager,Consolidated Amalgamated Widget and Sprocket Works,"
      "212-555-1234,212-555-9999\n"
      "van der Berg Anna,Director,Berg,555-0100,\n");
  SetLocalAreaCode("212");
  const struct {
    const char* letter;
    const char* key;
    const char* phone;
  } cases[] = {{"a", "Smith John", "212-555-1234"}, {"b", "van der Berg Anna", "555-0100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    RunList(std::string("key ") + c.letter + "\nshot " + ::testing::TempDir() +
            "card.png\nkey ESC");
    ShowPhoneCard();
    EXPECT_STREQ(shared_state.phone_record, c.key);
    EXPECT_STREQ(shared_state.phone_record + 123, c.phone);
    EXPECT_EQ(shared_state.screen_code, 221);
    EXPECT_EQ(shared_state.action_code, 99);
  }
  // The first card, with its company cut at 270 pixels.
  RunList("key a\nshot " + ::testing::TempDir() + "card.png\nkey ESC");
  ShowPhoneCard();
  platform::Page card;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "card.png", card));
  std::memcpy(platform::page(0).pixel, card.pixel, sizeof card.pixel);
  ExpectMatchesGolden("phone-card");
  EXPECT_TRUE(RectangleIs(53 + 147 + 271, 90 + 70 + 1, 53 + 499, 90 + 70 + 13, 15));
}

// People whose names hold the code page's letters, stored as the phone list's files hold them
// (code page 437): each is chosen by its letter, a name beginning with such a letter included,
// and its card is found by its stored key.
TEST_F(PhoneListTest, NamesWithAccentsAreChosenByTheirLetters) {
  StorePhones({{"M\x81ller J\x81rgen", "Einkauf", "M\x81ller & S\x94hne GmbH", "089-555-0101"},
               {"Zola \x90mile", "Auteur", "\x90" "ditions Charpentier", "01-555-0102"},
               {"\x90vora In\x88s", "Compras", "Caf\x82s do Porto", "22-555-0103"},
               {"\x99" "berg \x8F" "sa", "Ink\x94pare", "\x8Fhl\x82ns", "08-555-0104"}});
  SetLocalAreaCode("212");
  const struct {
    const char* letter;
    const char* key;
  } cases[] = {{"a", "M\x81ller J\x81rgen"},
               {"b", "Zola \x90mile"},
               {"c", "\x90vora In\x88s"},  // names that begin with "\u00c9" and "\u00d6"
               {"d", "\x99" "berg \x8F" "sa"}};
  const std::string dir = ::testing::TempDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    RunList(std::string("shot ") + dir + "accents-list.png\nkey " + c.letter + "\nshot " + dir +
            "accents-card-" + c.letter + ".png\nkey ESC");
    EXPECT_EQ(shared_state.action_code, 20);
    EXPECT_EQ(ChosenKey(), c.key);
    ShowPhoneCard();
    EXPECT_STREQ(shared_state.phone_record, c.key);
  }
  // The list and the cards draw the names with their accents.
  for (const char* name : {"accents-list", "accents-card-a", "accents-card-b"}) {
    platform::Page shown;
    ASSERT_TRUE(platform::read_png(dir + name + ".png", shown));
    std::memcpy(platform::page(0).pixel, shown.pixel, sizeof shown.pixel);
    ExpectMatchesGolden(std::string("phone-") + name);
  }

  // The fifth entry is empty still, and a character the code page lacks is refused as any
  // other key the list does not take.
  RunList("key e\nkey SPACE\nkey \u20ac\nshot " + dir + "refused.png\nkey SPACE\nkey ESC");
  EXPECT_EQ(shared_state.action_code, 99);
  platform::Page refused;
  ASSERT_TRUE(platform::read_png(dir + "refused.png", refused));
  std::memcpy(platform::page(0).pixel, refused.pixel, sizeof refused.pixel);
  EXPECT_GT(CountColor(200, 115, 440, 225, 4), 50);  // "Illegal Input"
}

TEST_F(PhoneListTest, CardThatCannotBeReadIsReported) {
  ImportPhones(People(2));
  RunList("key a");
  std::remove("PHONE.KDB");
  shared_state.action_code = 20;
  Script("shot " + ::testing::TempDir() + "gone.png\nkey SPACE");
  ShowPhoneCard();
  EXPECT_EQ(shared_state.action_code, 20);  // the dialer never ran
  platform::Page gone;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "gone.png", gone));
  std::memcpy(platform::page(0).pixel, gone.pixel, sizeof gone.pixel);
  ExpectMatchesGolden("phone-card-missing");
}

}  // namespace
