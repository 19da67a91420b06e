// The modem dialer against the simulated modem: what number is shown and dialed, exactly what
// the modem receives, the modem's answers (OK, BUSY, NO DIALTONE, silence), a key that cancels
// and a key while the user picks up the telephone, a port that cannot be opened, a number that
// may not be dialed, and the area-code entry (its digits, F6, its help, the number line after).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "help/help_screens.h"
#include "phone/dialer.h"
#include "phone/modem_simulator.h"
#include "phone/phone_test_support.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"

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
  const char* dialed;  // nullptr: refused
};

// The card's number read as one number whatever its writing, and the area-code rules applied to
// that one form; what follows the number (pauses, codes, an extension) kept as it is.
TEST(DialNumberText, DialedAndShown) {
  const NumberCase cases[] = {
      {"555-1234", "212", "555-1234"},
      {"5551234", "212", "555-1234"},
      {" 555-1234", "212", "555-1234"},
      {" 555-1234", "415", "555-1234"},
      {"212-555-1234", "718", "1-212-555-1234"},
      {"212-555-1234", "212", "1-555-1234"},
      {"212-555-1234", "000", "1-212-555-1234"},
      {"212-555-1234", "2 2", "1-212-555-1234"},
      {"(212) 555-1234", "212", "1-555-1234"},
      {"(212) 555-1234", "415", "1-212-555-1234"},
      {"(212)555-1234", "415", "1-212-555-1234"},
      {"2125551234", "212", "1-555-1234"},
      {"2125551234", "415", "1-212-555-1234"},
      {"1-212-555-1234", "212", "1-555-1234"},
      {"1 (212) 555-1234", "415", "1-212-555-1234"},
      {"12125551234", "212", "1-555-1234"},
      {"1-800-555-0100", "212", "1-800-555-0100"},
      {"1-555-1234", "212", "1-555-1234"},
      {"(212) 555-1234 ", "212", "1-555-1234"},
      {"212-555-1234,,,12", "212", "1-555-1234,,,12"},
      {"2125551234,,,,,,,,,,,,,,9", "718", "1-212-555-1234,,,,,,,,,,,,,,9"},
      // Not a number of the known forms: dialed as written, blanks and parentheses aside.
      {"9,555-1234#*", "212", "9,555-1234#*"},
      {"*67 555-1234", "212", "*67555-1234"},
      {"555-12345", "212", "555-12345"},
      {"5551234!ATS0=1", "212", nullptr},
      {"555-1234;H", "212", nullptr},
      {"555-1234 ext 12", "212", nullptr},
      {"+44 20 7946 0958", "212", nullptr},
      {"", "212", nullptr},
      {"   ", "212", nullptr},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " from " + c.area);
    char field[26] = {};
    std::memcpy(field, c.stored, std::strlen(c.stored));
    const std::string number = CardPhoneNumber(field);
    std::string dialed = "left over";
    EXPECT_EQ(DialStringOf(number, c.area, dialed), c.dialed != nullptr);
    // The number line shows what will be dialed, or the number as it is when it will not be.
    if (c.dialed != nullptr) {
      EXPECT_EQ(dialed, c.dialed);
      EXPECT_EQ(ShownPhoneNumber(number, c.area), c.dialed);
    } else {
      EXPECT_EQ(ShownPhoneNumber(number, c.area), number);
    }
  }
}

// The dialer's help says when the own area code is left off; its examples are what is dialed.
TEST(DialNumberText, TheHelpsExamplesAreWhatIsDialed) {
  std::ifstream source(std::string(KAVRO_SOURCE_DIR) + "/src/help/texts/075-phone-dialer.txt");
  std::string help;
  for (std::string line; std::getline(source, line);) {
    if (line.size() > 5 && line[4] == '|') help += line.substr(5) + " ";
  }
  EXPECT_NE(help.find("when 212 is your own area code"), std::string::npos) << help;
  const NumberCase examples[] = {
      {"(212) 555-1234", "415", "1-212-555-1234"},
      {"212-555-1234", "415", "1-212-555-1234"},
      {"(212) 555-1234", "212", "1-555-1234"},
      {"212-555-1234", "212", "1-555-1234"},
      {"555-1234", "212", "555-1234"},
  };
  for (const NumberCase& c : examples) {
    SCOPED_TRACE(std::string(c.stored) + " from " + c.area);
    EXPECT_NE(help.find(c.stored), std::string::npos);
    EXPECT_NE(help.find(c.dialed), std::string::npos);
    std::string dialed;
    EXPECT_TRUE(DialStringOf(c.stored, c.area, dialed));
    EXPECT_EQ(dialed, c.dialed);
  }
}

TEST(DialNumberText, CardNumberIsItsPrintableText) {
  char field[26] = {};
  std::memcpy(field, "555\x07-1234  ", 11);
  EXPECT_EQ(CardPhoneNumber(field), "555-1234");
  field[0] = '\x01';
  EXPECT_EQ(CardPhoneNumber(field), "");
}

class DialerTest : public PhoneTest {
 protected:
  // Shows the window over a white card screen for a card with this number and runs it with
  // the script, COM1 being the device.
  // A picture file of this test program alone.
  static std::string ShotPath(const std::string& name) {
    return ::testing::TempDir() + "kavro_dialer_" + std::to_string(getpid()) + "_" + name +
           ".png";
  }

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
  const DialCase cases[] = {
      {"Local", "555-1234", "212", {}, {"AT DT 555-1234;", "ATH0"}, "dialer-pick-up"},
      {"OwnArea", "212-555-1234", "212", {}, {"AT DT 1-555-1234;", "ATH0"}, nullptr},
      {"OtherArea", "212-555-1234", "718", {}, {"AT DT 1-212-555-1234;", "ATH0"}, nullptr},
      {"AlreadyLong", "1-800-555-0100", "212", {}, {"AT DT 1-800-555-0100;", "ATH0"}, nullptr},
      {"ParenthesesOwnArea", "(212) 555-1234", "212", {}, {"AT DT 1-555-1234;", "ATH0"},
       nullptr},
      {"DigitsOwnArea", "2125551234", "212", {}, {"AT DT 1-555-1234;", "ATH0"}, nullptr},
      {"ParenthesesOtherArea", "(212) 555-1234", "415", {}, {"AT DT 1-212-555-1234;", "ATH0"},
       nullptr},
      {"DashesOtherArea", "212-555-1234", "415", {}, {"AT DT 1-212-555-1234;", "ATH0"},
       nullptr},
      {"DigitsOtherArea", "2125551234", "415", {}, {"AT DT 1-212-555-1234;", "ATH0"}, nullptr},
      {"LeadingBlankLocal", " 555-1234", "212", {}, {"AT DT 555-1234;", "ATH0"}, nullptr},
      {"LeadingBlankOtherArea", " 555-1234", "415", {}, {"AT DT 555-1234;", "ATH0"}, nullptr},
      {"Busy", "555-1234", "212", {true, "OK", "BUSY"}, {"AT DT 555-1234;"}, "dialer-busy"},
      {"NoDialtone", "555-1234", "212", {true, "OK", "NO DIALTONE"}, {"AT DT 555-1234;"},
       nullptr},
      {"Silent", "555-1234", "212", {false, "", ""}, {}, "dialer-silent"},
  };
  for (const DialCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    SetLocalAreaCode(c.area);
    ModemSimulator modem(c.modem);
    // F9 dials; the key after the long wait closes a failure's notice.
    RunWindow(c.phone, modem.device(), "key F9\nwait 3000\nkey SPACE");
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

// The modem has dialed and the user picks up the telephone: a key then only ends the wait
// sooner, and the modem is still hung up and the port closed.
TEST_F(DialerTest, KeyWhileThePhoneIsPickedUpShortensTheWaitAndHangsUp) {
  SetLocalAreaCode("212");
  const std::vector<std::string> expected = {kSetUp, "AT DT 555-1234;", "ATH0"};
  std::uint32_t whole = 0;
  {
    ModemSimulator modem;
    RunWindow("555-1234", modem.device(), "key F9\nwait 100000");
    whole = platform::bios_ticks();
    ASSERT_TRUE(modem.wait_for_hang_ups(1));
    ASSERT_EQ(modem.commands(), expected);
  }
  ResetSharedState();
  SetLocalAreaCode("212");
  ModemSimulator modem;
  // The key comes halfway through the wait for the handset.
  RunWindow("555-1234", modem.device(),
            "key F9\nwait " + std::to_string(whole - 150) + "\nkey SPACE");
  ASSERT_TRUE(modem.wait_for_hang_ups(1));
  EXPECT_EQ(modem.commands(), expected);
  EXPECT_EQ(modem.opens(), 1);
  EXPECT_LT(platform::bios_ticks(), whole - 80);
  EXPECT_FALSE(platform::key_waiting());
  ExpectMatchesGolden("dialer-pick-up");
}

// A long device name (a /dev/serial/by-id/ name) is shortened in its middle: the strip still
// says what failed and why, inside its frame.
TEST_F(DialerTest, LongDeviceNameKeepsTheWholeReasonInItsStrip) {
  SetLocalAreaCode("212");
  const std::string device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  RunWindow("555-1234", device, "key F9\nwait 100\nkey SPACE");
  // Nothing of the text touches the strip's ends, where a cut would leave it.
  EXPECT_TRUE(RectangleIs(79, 226, 86, 244, 15));
  EXPECT_TRUE(RectangleIs(554, 226, 561, 244, 15));
  EXPECT_GT(CountColor(87, 226, 553, 244, 4), 0);
  ExpectMatchesGolden("dialer-port-long-name");

  SetBodyStyle(4, 1, platform::kAlignCentre);
  const std::string reason = ": No such file or directory";
  const std::string text = "Cannot open COM1 " + device + reason;
  const std::string fitted = FittedPortErrorText(text, device, 466);
  EXPECT_LE(platform::text_width(fitted.c_str()), 466);
  EXPECT_EQ(fitted.rfind("Cannot open COM1 /dev/serial/", 0), 0u) << fitted;
  EXPECT_EQ(fitted.substr(fitted.size() - reason.size() - 5), "port0" + reason) << fitted;
  EXPECT_NE(fitted.find("..."), std::string::npos) << fitted;
  // A text that fits, or one that does not name the device, stays as it is.
  EXPECT_EQ(FittedPortErrorText("Cannot open COM1 /dev/ttyS0: Busy", "/dev/ttyS0", 466),
            "Cannot open COM1 /dev/ttyS0: Busy");
  EXPECT_EQ(FittedPortErrorText(text, "/dev/ttyUSB0", 466), text);
}

struct TelCase {
  const char* name;
  const char* phone;
  const char* area;
  const char* handler;  // the stand-in xdg-open's script after the line that records, or nullptr
  const char* keys;
  const char* handed;   // what xdg-open was given, one argument a line
  const char* picture;  // golden picture of the window at the end, or nullptr
};

// Without a modem (KAVRO_COM1=tel:) the number goes to the desktop's xdg-open, run without a
// shell, as a tel: link, after the same checks and area-code rules; a link the desktop does not
// take is explained, and nothing is ever opened on a serial line.
TEST_F(DialerTest, TelLinkGoesToTheDesktopsHandler) {
  namespace fs = std::filesystem;
  const fs::path bin = directory().root() / "bin";
  const fs::path handed = directory().root() / "xdg-open.arguments";
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const TelCase cases[] = {
      {"OtherArea", "212-555-1234", "415", "exit 0", "key F9\nwait 400\nkey SPACE",
       "tel:1-212-555-1234\n", "dialer-tel-pick-up"},
      {"OwnArea", "(212) 555-1234", "212", "exit 0", "key F9\nwait 400\nkey SPACE",
       "tel:1-555-1234\n", nullptr},
      {"PausesAndSigns", "555-1234,,*#", "212", "exit 0", "key F9\nwait 400\nkey SPACE",
       "tel:555-1234%2C%2C*%23\n", nullptr},
      {"NotDialable", "555-1234;H", "212", "exit 0", "key F9\nkey SPACE\nkey ESC", "", nullptr},
      {"NoProgramForTheLink", "212-555-1234", "415",
       "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
       "key F9\nwait 100\nkey SPACE", "tel:1-212-555-1234\n", "dialer-tel-not-taken"},
      {"SilentFailure", "212-555-1234", "415", "exit 4", "key F9\nwait 100\nkey SPACE",
       "tel:1-212-555-1234\n", nullptr},
      {"NoXdgOpen", "212-555-1234", "415", nullptr, "key F9\nwait 100\nkey SPACE", "",
       nullptr},
  };
  for (const TelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    SetLocalAreaCode(c.area);
    fs::remove_all(bin);
    fs::create_directories(bin);
    fs::remove(handed);
    if (c.handler != nullptr) {
      whole_run::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                                                  handed.string() + "'\n" + c.handler + "\n");
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    // Only the stand-in can be found: the machine's own xdg-open is never run.
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    if (c.handler == nullptr) setenv("PATH", bin.string().c_str(), 1);
    RunWindow(c.phone, "tel:", c.keys);
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(fs::exists(handed) ? whole_run::read_file(handed) : "", c.handed);
    EXPECT_EQ(shared_state.action_code, 99);
    if (c.picture != nullptr) ExpectMatchesGolden(c.picture);
    if (c.handler == nullptr || std::strncmp(c.handler, "exit 0", 6) != 0) {
      if (std::string(c.name) != "NotDialable") {
        // The reason stands in the strip over the window.
        EXPECT_GT(CountColor(87, 226, 553, 244, 4), 0);
      }
    }
  }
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
  // Three digits end the entry by themselves. The editor takes an Enter that is the very next
  // key after them as their confirmation, so a case that fills the entry is followed by one
  // whose first key is no Enter.
  const AreaCase cases[] = {
      {"NotSetStartsEmpty", "000", "type 212", "212"},
      {"EscKeeps", "212", "type 9\nkey ESC", "212"},
      {"SetCodeIsOffered", "201", "key ENTER", "201"},
      {"SetCodeIsEdited", "201", "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\ntype 718", "718"},
      {"ShortKeeps", "212", "key BACKSPACE\nkey ENTER", "212"},
      {"EmptyKeeps", "000", "key ENTER", "000"},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    SetLocalAreaCode(c.before);
    PaintPlainScreen();
    const auto before = SavePage();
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
    read_parameters();
    EXPECT_EQ(std::string(shared_state.local_area_code, 3), c.after);
  }
}

// Three digits end the entry by themselves, typed slowly or quickly; an Enter right after them
// only confirms them, a fourth digit is a key of the dialer window.
TEST_F(DialerTest, ThreeDigitsEndTheAreaCodeEntry) {
  const AreaCase cases[] = {
      {"ThenEnter", "000", "type 415\nkey ENTER\nkey ESC", "415"},
      {"ThenEsc", "000", "type 415\nkey ESC", "415"},
      {"FourthDigitIsIllegal", "000", "type 4155\nkey ENTER\nkey ESC", "415"},
      {"OfferedCodeOverwritten", "201", "key F6\ntype 415\nkey ENTER\nkey ESC",
       "415"},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    SetLocalAreaCode(c.before);
    ModemSimulator modem;
    RunWindow("212-555-1234", modem.device(), c.keys);
    EXPECT_EQ(std::string(shared_state.local_area_code, 3), c.after);
    std::memset(shared_state.local_area_code, 0, 4);
    read_parameters();
    EXPECT_EQ(std::string(shared_state.local_area_code, 3), c.after);
  }
}

// An area code ended by its third digit and then left with a click (the Exit keycon): the
// next field's Enter is the user's own again, not taken as the code's confirmation.
TEST_F(DialerTest, ClickAfterAFullAreaCodeLeavesTheNextEnterAlone) {
  SetLocalAreaCode("000");
  ModemSimulator modem;
  RunWindow("212-555-1234", modem.device(), "type 415\nclick 515 300");
  EXPECT_EQ(std::string(shared_state.local_area_code, 3), "415");
  EXPECT_EQ(shared_state.action_code, 99);
  PaintPlainScreen();
  shared_state.action_code = 15;
  Script("key ENTER");
  EditField(10, 100, 100, 300);
  EXPECT_EQ(shared_state.last_key, 13);
}

// The box shows the three digits that ended the entry.
TEST_F(DialerTest, AreaCodeBoxShowsAllThreeDigits) {
  SetLocalAreaCode("000");
  ModemSimulator modem;
  RunWindow("212-555-1234", modem.device(),
            "type 415\nshot " + ShotPath("area-code") + "\nkey ESC");
  platform::Page area;
  ASSERT_TRUE(platform::read_png(ShotPath("area-code"), area));
  std::memcpy(platform::page(0).pixel, area.pixel, sizeof area.pixel);
  ExpectMatchesGolden("dialer-area-code-full");
}

// F6, as the Icon Help shows it, and the SET AREA CODE button set the code; the number line
// then shows the number as the new code dials it.
TEST_F(DialerTest, AreaCodeChangedByF6OrTheButtonChangesTheNumberLine) {
  const std::string shot = ShotPath("number-line");
  auto number_line = [&](const std::string& script) {
    ModemSimulator modem;
    RunWindow("212-555-1234", modem.device(), script + "\nshot " + shot + "\nkey ESC");
    platform::Page page;
    EXPECT_TRUE(platform::read_png(shot, page));
    std::vector<std::uint8_t> line;
    for (int y = 270; y <= 290; ++y) line.insert(line.end(), page.pixel[y] + 150, page.pixel[y] + 400);
    return line;
  };
  ResetSharedState();
  SetLocalAreaCode("415");
  const auto other_area = number_line("wait 1");
  ResetSharedState();
  SetLocalAreaCode("212");
  const auto own_area = number_line("wait 1");
  EXPECT_NE(own_area, other_area);
  const char* const ways[] = {"key F6", "click 60 60"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    ResetSharedState();
    SetLocalAreaCode("212");
    const auto changed =
        number_line(std::string(way) + "\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\ntype 415\nkey ENTER");
    EXPECT_EQ(std::string(shared_state.local_area_code, 3), "415");
    EXPECT_EQ(changed, other_area);
  }
}

// F10 while the area code is asked for explains the dialer, not the screen underneath.
TEST_F(DialerTest, HelpInTheAreaCodeEntryIsTheDialersHelp) {
  const std::string in_entry = ShotPath("entry-help");
  SetLocalAreaCode("000");
  std::memcpy(shared_state.help_topic, "056", 4);
  ModemSimulator modem;
  RunWindow("212-555-1234", modem.device(),
            "key F10\nshot " + in_entry + "\nkey ESC\ntype 212\nkey ENTER\nkey ESC");
  EXPECT_EQ(std::string(shared_state.local_area_code, 3), "212");
  EXPECT_STREQ(shared_state.help_topic, "056");
  platform::Page shown;
  ASSERT_TRUE(platform::read_png(in_entry, shown));

  // Each help shown over a white screen straight away: the rows its window covers (where the
  // window's left frame is) hold the same pixels as the help shown in the entry, or not.
  const std::string alone = ShotPath("help-alone");
  auto same_window = [&](const char* topic) {
    for (int y = 0; y < 350; ++y) std::memset(platform::page(0).pixel[y], 15, 640);
    std::memcpy(shared_state.help_topic, topic, 4);
    shared_state.screen_code = 1111;
    Script("shot " + alone + "\nkey ESC");
    show_help();
    platform::Page page;
    EXPECT_TRUE(platform::read_png(alone, page));
    int rows = 0;
    for (int y = 0; y < 350; ++y) {
      if (page.pixel[y][50] == 15) continue;
      ++rows;
      if (std::memcmp(page.pixel[y] + 50, shown.pixel[y] + 50, 541) != 0) return false;
    }
    return rows > 0;
  };
  EXPECT_TRUE(same_window("075"));
  EXPECT_FALSE(same_window("056"));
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
