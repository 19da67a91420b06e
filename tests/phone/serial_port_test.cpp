// The serial port kit on a pseudo-terminal with the simulated modem behind it: opening and
// setting up COM1, the device without modem-control lines, characters out and back with
// time-outs in real time, push-back and discarding, the hang-up on close, and the errors of a
// missing device, a device that is no terminal and calls out of order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "phone/modem_simulator.h"
#include "platform/serial.h"

namespace {

using namespace platform;

class SerialPortTest : public ::testing::Test {
 protected:
  void TearDown() override {
    serial_close(0);
    unsetenv("KAVRO_COM1");
  }

  // Opens COM1 on the device as the dialer does: 8-byte buffer, 8N1, 300 baud.
  static int OpenCom1(const std::string& device) {
    setenv("KAVRO_COM1", device.c_str(), 1);
    int result = serial_attach_buffer(0, 0);
    if (result == 0) result = serial_set_parameters(0, kParityNone, kOneStopBit, kWordLength8);
    if (result == 0) result = serial_reset(0, 0);
    return result;
  }

  static std::string ReadAll(int timeout_ticks) {
    std::string text;
    int c;
    while ((c = serial_get(0, timeout_ticks)) >= 0) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(SerialPortTest, TalksToTheModemAndHangsUpOnClose) {
  ModemSimulator modem;
  const int opened = OpenCom1(modem.device());
  ASSERT_EQ(opened, 0) << serial_error_text(opened);
  // A pseudo-terminal has no modem-control lines: not a failure, DSR counts as up.
  EXPECT_EQ(serial_modem_lines(0), 0);
  EXPECT_EQ(serial_set_dtr(0, true), 0);
  EXPECT_EQ(serial_set_rts(0, true), 0);
  EXPECT_EQ(serial_dsr(0), 1);

  for (char c : std::string("at e1\r")) ASSERT_EQ(serial_put(0, c), 0);
  EXPECT_EQ(ReadAll(18), "at e1\r\r\nOK\r\n");
  EXPECT_EQ(modem.commands(), std::vector<std::string>{"at e1"});

  EXPECT_EQ(serial_break(0), 0);
  EXPECT_EQ(serial_close(0), 0);
  EXPECT_TRUE(modem.wait_for_hang_ups(1));
  EXPECT_EQ(modem.opens(), 1);
  // A second close finds the port closed and changes nothing.
  EXPECT_EQ(serial_close(0), kSerialNotEnabled);
}

TEST_F(SerialPortTest, PushBackDiscardAndTimeOutInRealTime) {
  ModemSimulator modem;
  ASSERT_EQ(OpenCom1(modem.device()), 0);
  for (char c : std::string("AT\r")) serial_put(0, c);
  EXPECT_EQ(serial_get(0, 18), 'A');
  EXPECT_EQ(serial_push_back(0, 'A'), 0);
  EXPECT_EQ(serial_get(0, 18), 'A');
  EXPECT_EQ(serial_get(0, 18), 'T');
  // Wait for the rest of the answer, then throw it away.
  while (modem.received().size() < 3) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(serial_discard(0), 0);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(serial_get(0, 9), kSerialTimeout);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Nine ticks are about half a second of real time, whatever clock the screens keep.
  EXPECT_GE(waited, std::chrono::milliseconds(450));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
}

TEST_F(SerialPortTest, ErrorsSayWhatFailed) {
  // Calls before the port is open.
  EXPECT_EQ(serial_put(0, 'A'), kSerialNotEnabled);
  EXPECT_EQ(serial_get(0, 1), kSerialNotEnabled);
  EXPECT_EQ(serial_dsr(0), kSerialNotEnabled);
  EXPECT_EQ(serial_put(1, 'A'), kSerialNoSuchPort);
  EXPECT_EQ(serial_attach_buffer(0, -1), kSerialBadParameter);
  EXPECT_EQ(serial_set_parameters(0, 3, 0, 3), kSerialBadParameter);
  EXPECT_EQ(serial_attach_buffer(0, 0), 0);
  EXPECT_EQ(serial_reset(0, 10), kSerialBadParameter);

  // A device that does not exist, and one that is no terminal.
  EXPECT_EQ(OpenCom1("/dev/kavro-no-such-port"), kSerialCannotOpen);
  EXPECT_EQ(serial_error_text(kSerialCannotOpen),
            "Cannot open COM1 /dev/kavro-no-such-port: No such file or directory");
  EXPECT_EQ(serial_put(0, 'A'), kSerialNotEnabled);
  EXPECT_EQ(OpenCom1("/dev/null"), kSerialNotTerminal);
  EXPECT_EQ(serial_error_text(kSerialNotTerminal), "COM1 /dev/null is not a serial port.");
  EXPECT_EQ(serial_get(0, 1), kSerialNotEnabled);
}

}  // namespace
