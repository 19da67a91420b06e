// The modem dialer against the simulated modem: what number is shown and dialed, exactly what
// the modem receives, the modem's answers (OK, BUSY, NO DIALTONE, silence), a key that cancels,
// a port that cannot be opened, a number that may not be dialed, and the area-code entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "phone/dialer.h"
#include "phone/modem_simulator.h"
#include "phone/phone_test_support.h"
#include "platform/serial.h"

namespace {

// Checks the dialer at two levels: a table drives ShownPhoneNumber and DialStringOf directly, and
// the DialerTest cases run the whole window or the area-code entry from scripted keys. In a window
// run the card, COM1 and the script are set first, RunDialer works through them, and the page, the
// shared state and the ModemSimulator's records are compared afterwards. The simulator has its own
// thread, so a test waits for a hang-up or for settle() before it reads counts and texts. The
// set-up line must match exactly, spaces included.
const std::string kSetUp = "AT E1 L3 M0 S6=7 S7=60 S11=115 V1 Q0 S0=0";

struct NumberCase {
  const char* stored;
  const char* area;
  const char* shown;
  const char* dialed;  // nullptr: refused
};

TEST(DialNumberText, ShownAndDialed) {
  // Shown and dialed texts differ in two ways. With area 212, 212-555-1234 is shown as
  // 1-212-555-1234 but dialed as 1-555-1234, while 718 or 000 keeps the code. Parentheses and
  // spaces stay on show but are left out of the dial string, so 1-(212) 555 1234 becomes
  // 1-2125551234.
  const NumberCase cases[] = {
      {"555-1234", "212", "555-1234", "555-1234"},
      {"212-555-1234", "718", "1-212-555-1234", "1-212-555-1234"},
      {"212-555-1234", "212", "1-212-555-1234", "1-555-1234"},
      {"212-555-1234", "000", "1-212-555-1234", "1-212-555-1234"},
      {"1-800-555-0100", "212", "1-800-555-0100", "1-800-555-0100"},
      {"18005550100", "212", "18005550100", "18005550100"},
      {"(212) 555 1234", "718", "1-(212) 555 1234", "1-2125551234"},
      {"9,555-1234#*", "212", "1-9,555-1234#*", "1-9,555-1234#*"},
      // 25 characters: with "1-" in front the dial string is longer than the stored field.
      {"2125551234,,,,,,,,,,,,,,9", "718", "1-2125551234,,,,,,,,,,,,,,9",
       "1-2125551234,,,,,,,,,,,,,,9"},
      {"5551234!ATS0=1", "212", "1-5551234!ATS0=1", nullptr},
      {"555-1234;H", "212", "1-555-1234;H", nullptr},
      {"555-1234 ext 12", "212", "1-555-1234 ext 12", nullptr},
      {"", "212", "", nullptr},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.stored);
    char field[26] = {};
    // Copies no terminator: the zeroed 26-byte field supplies it, so the 25-character case just
    // fits and a longer one would not.
    std::memcpy(field, c.stored, std::strlen(c.stored));
    const std::string shown = ShownPhoneNumber(field);
    EXPECT_EQ(shown, c.shown);
    // Filled beforehand so that a call that accepts the number without writing its result fails
    // the comparison below.
    std::string dialed = "left over";
    EXPECT_EQ(DialStringOf(shown, c.area, dialed), c.dialed != nullptr);
    if (c.dialed != nullptr) {
      EXPECT_EQ(dialed, c.dialed);
    }
  }
}

class DialerTest : public PhoneTest {
 protected:
  // Shows the window over a white card screen for a card with this number and runs it with
  // the script, COM1 being the device.
  static void RunWindow(const std::string& phone, const std::string& device,
                        const std::string& script) {
    for (int y = 0; y < 350; ++y) std::memset(platform::page(0).pixel[y], 15, 640);
    SetCard("Smith John", phone);
    // The 1 replaces the device an earlier case left in the environment, since each simulator has
    // its own terminal.
    setenv("KAVRO_COM1", device.c_str(), 1);
    shared_state.program_code = 2;
    // Starts away from 99, so the 99 expected after a run has to come from the run itself.
    shared_state.action_code = 20;
    Script(script);
    RunDialer();
  }
};

// An empty modem means the defaults, echo on and OK to both lines. An empty command list means
// nothing may follow the set-up line, as when the modem stays silent.
struct DialCase {
  const char* name;
  const char* phone;
  const char* area;
  ModemBehaviour modem;
  std::vector<std::string> commands;  // the set-up line is always first
  const char* picture;                // golden picture of the window at the end, or nullptr
};

TEST_F(DialerTest, DialsThroughTheModemAndClosesThePort) {
  // The commands also tell how the call ended: after OK to the dial line ATH0 follows, while after
  // BUSY or NO DIALTONE the port closes without it.
  const DialCase cases[] = {
      {"Local", "555-1234", "212", {}, {"AT DT 555-1234;", "ATH0"}, "dialer-pick-up"},
      {"OwnArea", "212-555-1234", "212", {}, {"AT DT 1-555-1234;", "ATH0"}, nullptr},
      {"OtherArea", "212-555-1234", "718", {}, {"AT DT 1-212-555-1234;", "ATH0"}, nullptr},
      {"AlreadyLong", "1-800-555-0100", "212", {}, {"AT DT 1-800-555-0100;", "ATH0"}, nullptr},
      {"Busy", "555-1234", "212", {true, "OK", "BUSY"}, {"AT DT 555-1234;"}, "dialer-busy"},
      {"NoDialtone", "555-1234", "212", {true, "OK", "NO DIALTONE"}, {"AT DT 555-1234;"},
       nullptr},
      {"Silent", "555-1234", "212", {false, "", ""}, {}, "dialer-silent"},
  };
  for (const DialCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    SetLocalAreaCode(c.area);
    // Built anew for each case, so the counts start at zero and the one hang-up belongs to this
    // case.
    ModemSimulator modem(c.modem);
    // F9 dials; the key after the long wait closes a failure's notice.
    RunWindow(c.phone, modem.device(), "key F9\nwait 3000\nkey SPACE");
    // A hang-up is counted only after the bytes before it are taken, so the command list is
    // complete from here on.
    ASSERT_TRUE(modem.wait_for_hang_ups(1));
    std::vector<std::string> expected = {kSetUp};
    expected.insert(expected.end(), c.commands.begin(), c.commands.end());
    EXPECT_EQ(modem.commands(), expected);
    EXPECT_EQ(modem.opens(), 1);
    EXPECT_EQ(shared_state.action_code, 99);
    if (c.picture != nullptr) ExpectMatchesGolden(c.picture);
  }
}

TEST_F(DialerTest, KeyWhileInitializingAbortsAndHangsUp) {
  SetLocalAreaCode("212");
  ModemSimulator modem;
  // No wait stands between the keys, so SPACE cancels before the set-up line goes out: the port is
  // opened once, yet not one byte arrives.
  RunWindow("555-1234", modem.device(), "key F9\nkey SPACE");
  ASSERT_TRUE(modem.wait_for_hang_ups(1));
  EXPECT_EQ(modem.opens(), 1);
  EXPECT_EQ(modem.received(), "");
  ExpectMatchesGolden("dialer-aborted");
}

TEST_F(DialerTest, MissingPortIsReportedAndNothingIsLeftOpen) {
  SetLocalAreaCode("212");
  RunWindow("555-1234", "/dev/kavro-no-such-port", "key F9\nwait 100\nkey SPACE");
  ExpectMatchesGolden("dialer-port-missing");
  // The port is closed: a call on it finds it so.
  EXPECT_EQ(platform::serial_get(0, 0), platform::kSerialNotEnabled);
}

TEST_F(DialerTest, NumberThatMayNotBeDialedSendsNothing) {
  SetLocalAreaCode("212");
  ModemSimulator modem;
  // The shot keeps the notice, which SPACE then closes; ESC leaves the window.
  RunWindow("5551234!ATS0=1", modem.device(), "key F9\nshot " + ::testing::TempDir() +
                                                  "refused.png\nkey SPACE\nkey ESC");
  // No open is expected, so there is no hang-up to wait for; settle() makes the zero counts final.
  ASSERT_TRUE(modem.settle());
  EXPECT_EQ(modem.opens(), 0);
  EXPECT_EQ(modem.received(), "");
  // Compared before the shot is copied in, because that copy overwrites the window left on page 0.
  ExpectMatchesGolden("dialer-window");
  platform::Page refused;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "refused.png", refused));
  std::memcpy(platform::page(0).pixel, refused.pixel, sizeof refused.pixel);
  ExpectMatchesGolden("message-397");
}

TEST_F(DialerTest, NoNumberIsRefused) {
  SetLocalAreaCode("212");
  ModemSimulator modem;
  RunWindow("", modem.device(), "key F9\nkey SPACE\nkey ESC");
  ASSERT_TRUE(modem.settle());
  EXPECT_EQ(modem.opens(), 0);
}

struct AreaCase {
  const char* name;
  const char* before;
  const char* keys;
  const char* after;
};

TEST_F(DialerTest, AreaCodeEntry) {
  // ENTER with fewer than three digits changes nothing: BACKSPACE on 212 leaves 21, and 212 is
  // kept. The code 000 counts as not set and starts the field empty, so typing 212 needs no
  // BACKSPACE first.
  const AreaCase cases[] = {
      {"NotSetStartsEmpty", "000", "type 212\nkey ENTER", "212"},
      {"SetCodeIsOffered", "201", "key ENTER", "201"},
      {"SetCodeIsEdited", "201", "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\ntype 718\nkey ENTER",
       "718"},
      {"EscKeeps", "212", "type 9\nkey ESC", "212"},
      {"ShortKeeps", "212", "key BACKSPACE\nkey ENTER", "212"},
      {"EmptyKeeps", "000", "key ENTER", "000"},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    SetLocalAreaCode(c.before);
    PaintPlainScreen();
    const auto before = SavePage();
    // Values the entry has to hand back to the screen it runs over; they are compared after it
    // returns.
    shared_state.screen_code = 221;
    shared_state.action_code = 20;
    shared_state.cursor_style = 0;
    Script(c.keys);
    SetAreaCode();
    EXPECT_EQ(std::string(shared_state.local_area_code, 3), c.after);
    EXPECT_EQ(shared_state.screen_code, 221);
    EXPECT_EQ(shared_state.action_code, 20);
    EXPECT_EQ(shared_state.cursor_style, 0);
    EXPECT_TRUE(PageUnchanged(before));
    // The parameters hold the same code.
    std::memset(shared_state.local_area_code, 0, 4);
    // The copy in memory was just zeroed, so the code checked next must come from the stored
    // parameters.
    read_parameters();
    EXPECT_EQ(std::string(shared_state.local_area_code, 3), c.after);
  }
}

TEST_F(DialerTest, AreaCodeAskedForAtOnceWhenNotSet) {
  SetLocalAreaCode("000");
  ModemSimulator modem;
  // There is no F9 here: with 000 the window asks for the code by itself. The shot catches 21 in
  // the field, the last 2 completes 212, ENTER takes it and ESC leaves the window.
  RunWindow("212-555-1234", modem.device(),
            "type 21\nshot " + ::testing::TempDir() + "area.png\ntype 2\nkey ENTER\nkey ESC");
  EXPECT_EQ(std::string(shared_state.local_area_code, 3), "212");
  platform::Page area;
  ASSERT_TRUE(platform::read_png(::testing::TempDir() + "area.png", area));
  std::memcpy(platform::page(0).pixel, area.pixel, sizeof area.pixel);
  ExpectMatchesGolden("dialer-area-code");
}

}  // namespace
