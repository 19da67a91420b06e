// Whole runs of the Phone pop-up over the planner's Prospect screen, headless, with the
// simulated modem on a pseudo-terminal as COM1: F5, a person picked from a list of 40 imported
// with kavro-db import-phones, the card, the area code asked for, the dial; a number that may
// not be dialed; a COM1 that does not exist. Each run checks what the modem received and that
// the Prospect screen comes back pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "phone/modem_simulator.h"
#include "support/module_run.h"
#include "support/whole_run.h"

namespace {

namespace fs = whole_run::fs;

const std::string kSetUp = "AT E1 L3 M0 S6=7 S7=60 S11=115 V1 Q0 S0=0";

class PhoneRunTest : public module_run::ModuleRunTest {
 protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    if (HasFatalFailure()) return;
    // 38 people "PersonNN Pat" with 212-555-01NN, then one with a number that would slip a
    // command to the modem and one with a local number: 40, the last two on the third page
    // as "g" and "h".
    std::string rows = "name,title,company,phone,fax\n";
    for (int i = 1; i <= 38; ++i) {
      char row[96];
      std::snprintf(row, sizeof row, "Person%02d Pat,Buyer,Firm %02d,212-555-01%02d,\n", i, i, i);
      rows += row;
    }
    rows += "Xavier Bang,Tester,Probe,555-1234!ATS0=1,\nYoung Local,Owner,Corner Shop,555-7000,\n";
    whole_run::write_file(root() / "people.csv", rows);
    const whole_run::Result imported = whole_run::run(
        whole_run::built_program("kavro-db"),
        {"kavro-db", "import-phones", (root() / "people.csv").string()}, data());
    ASSERT_EQ(imported.exit_code, 0) << imported.err << imported.out;
  }

  // Runs the module on a new plan for ACME (launch mode 15), its Prospect screen opened, with
  // COM1 on the device.
  void Run(const std::string& script, const std::string& device,
           std::vector<whole_run::Setting> more = {}) {
    more.push_back({"KAVRO_COM1", device});
    RunModule({"KAVRO11.EXE", "0", "15", "0", "0", "ACME", "1", "1"}, "key 1\n" + script,
              std::move(more));
  }

  // The two shots are the same picture; otherwise names the first differing pixel.
  ::testing::AssertionResult SameShots(const std::string& a, const std::string& b) const {
    return module_run::SameShots(Shot(a), Shot(b));
  }
};

TEST_F(PhoneRunTest, PersonFromTheListIsDialedAndTheProspectScreenComesBack) {
  struct Case {
    const char* name;
    const char* choice;  // the page keys and the letter
    const char* area;    // the keys of the area code: asked for at once while none is known
    const char* dialed;
  };
  const Case cases[] = {
      // Person19 on the second page: 212-555-0119 in the user's own area 212.
      {"OwnArea", "key F6\nkey c", "type 212\nkey ENTER\n", "AT DT 1-555-0119;"},
      // The area code is kept from the run before; the button changes it.
      {"OtherArea", "key F6\nkey c",
       "click 60 58\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\ntype 718\nkey ENTER\n",
       "AT DT 1-212-555-0119;"},
      {"Local", "key F6\nkey F6\nkey h", "", "AT DT 555-7000;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModemSimulator modem;
    Run(ShotLine("before") + "key F5\n" + c.choice + "\n" + ShotLine("card") + c.area +
            "key F9\nwait 3000\n" + ShotLine("after") + "key ESC\n",
        modem.device());
    // The module has ended, but the modem may not have taken its last close yet.
    ASSERT_TRUE(modem.settle());
    EXPECT_EQ(modem.commands(), (std::vector<std::string>{kSetUp, c.dialed, "ATH0"}));
    EXPECT_EQ(modem.opens(), 1);
    EXPECT_EQ(modem.hang_ups(), 1);
    EXPECT_TRUE(SameShots("before", "after"));
    EXPECT_FALSE(SameShots("before", "card"));
    fs::remove(Shot("after"));
  }
}

TEST_F(PhoneRunTest, RefusedNumberAndMissingPortSendNothingAndGiveTheScreenBack) {
  struct Case {
    const char* name;
    const char* choice;
    const char* area;        // asked for in the first run only
    const char* after_dial;  // closes the notice, then leaves the dialer if it stays
    bool missing_port;
  };
  const Case cases[] = {
      {"NumberWithCommands", "key F6\nkey F6\nkey g", "type 212\nkey ENTER\n",
       "key SPACE\nkey ESC", false},
      {"MissingPort", "key F6\nkey F6\nkey h", "", "wait 3000\nkey SPACE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModemSimulator modem;
    Run(ShotLine("before") + "key F5\n" + c.choice + "\n" + c.area + "key F9\n" +
            c.after_dial + "\n" + ShotLine("after") + "key ESC\n",
        c.missing_port ? "/dev/kavro-no-such-port" : modem.device());
    ASSERT_TRUE(modem.settle());
    EXPECT_EQ(modem.opens(), 0);
    EXPECT_EQ(modem.received(), "");
    EXPECT_TRUE(SameShots("before", "after"));
    fs::remove(Shot("after"));
  }
}

}  // namespace

TEST_F(PhoneRunTest, CalendarStartedInsideThePhonePopupTakesItsOwnSlot) {
  // The area-code entry waits in the field editor, from which F11 starts the Calendar over the
  // dialer. The Calendar saves into its own slot: leaving it shows the entry again, and leaving
  // the dialer shows the Prospect screen, each exactly as it was.
  ModemSimulator modem;
  Run(ShotLine("before") + "key F5\nkey a\n" + ShotLine("entry") + "key F11\n" +
          ShotLine("calendar") + "key ESC\n" + ShotLine("entry-again") +
          "type 212\nkey ENTER\nkey ESC\n" + ShotLine("after") + "key ESC\n",
      modem.device());
  EXPECT_FALSE(SameShots("entry", "calendar"));
  EXPECT_TRUE(SameShots("entry", "entry-again"));
  EXPECT_TRUE(SameShots("before", "after"));
  ASSERT_TRUE(modem.settle());
  EXPECT_EQ(modem.opens(), 0);
}

TEST_F(PhoneRunTest, PhoneListOverTheCalendarsDayScreen) {
  // F11 opens the Calendar over the Prospect screen, its "Today's" day screen waits in the
  // field editor, and F5 there opens the Phone List over the Calendar; leaving the dialer
  // gives the day screen back, and leaving the Calendar the Prospect screen.
  ModemSimulator modem;
  Run(ShotLine("before") + "key F11\nkey 1\n" + ShotLine("day") +
          "key F5\nkey b\ntype 212\nkey ENTER\n" + ShotLine("card") + "key ESC\n" +
          ShotLine("day-again") + "key ESC\nkey ESC\n" + ShotLine("after") + "key ESC\n",
      modem.device(), {{"KAVRO_DATE", "1997-03-14"}});
  EXPECT_FALSE(SameShots("day", "card"));
  EXPECT_TRUE(SameShots("day", "day-again"));
  EXPECT_TRUE(SameShots("before", "after"));
}
