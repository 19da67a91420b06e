// The serial port kit used by the modem dialer, in the shape of an interrupt-driven UART
// driver: each call names the port (0 is COM1) and a negative result is an error code of the
// kit. COM1 is the terminal device named by KAVRO_COM1 (default /dev/ttyS0), set up through
// termios. The device is opened by serial_reset and closed by serial_close.
//
// A device without modem-control lines (a pseudo-terminal, a USB adapter that lacks them) is
// not a failure: DTR and RTS cannot be raised or dropped there, so setting them does nothing,
// and DSR counts as up, so that the caller goes on to talk to the modem; serial_modem_lines
// tells the caller, which then has to hang the modem up by a command.
//
// Waits on the port (serial_get) take real time on every backend, so that a real or
// simulated modem can answer; the screens keep their own clock.
#pragma once

#include <string>

namespace platform {

// Results besides 0 and the characters read.
inline constexpr int kSerialTimeout = -1;        // serial_get: nothing came in time
inline constexpr int kSerialNoSuchPort = -2;     // only port 0 (COM1) exists
inline constexpr int kSerialNoBuffer = -3;       // serial_reset before serial_attach_buffer
inline constexpr int kSerialNotEnabled = -4;     // the port is not open (serial_reset first)
inline constexpr int kSerialBadParameter = -5;   // a size, line or baud code out of range
inline constexpr int kSerialCannotOpen = -6;     // the device cannot be opened
inline constexpr int kSerialNotTerminal = -7;    // the device is not a serial terminal
inline constexpr int kSerialLineSettings = -8;   // termios refused the line settings
inline constexpr int kSerialControlLines = -9;   // DTR, RTS or DSR could not be reached
inline constexpr int kSerialWriteFailed = -10;
inline constexpr int kSerialReadFailed = -11;
inline constexpr int kSerialHungUp = -12;        // the other end of the line went away
inline constexpr int kSerialBreakFailed = -13;

// Line parameter codes of serial_set_parameters.
inline constexpr int kParityNone = 0;
inline constexpr int kParityOdd = 1;
inline constexpr int kParityEven = 2;
inline constexpr int kOneStopBit = 0;
inline constexpr int kTwoStopBits = 1;
inline constexpr int kWordLength5 = 0;  // ... kWordLength8 = 3
inline constexpr int kWordLength8 = 3;

int serial_attach_buffer(int port, int size_code);  // code 0 = 8 bytes, each code doubles it
int serial_set_parameters(int port, int parity_code, int stop_bits_code, int word_length_code);
// Opens the device and applies the line settings with the baud code (0 is the first rate of
// the table, 300 baud; then 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200).
int serial_reset(int port, int baud_code);
int serial_set_dtr(int port, bool on);
int serial_set_rts(int port, bool on);
int serial_dsr(int port);           // 1 when DSR is set, 0 when not
int serial_modem_lines(int port);   // 1 when the device has modem-control lines, 0 when not
int serial_put(int port, int character);
int serial_get(int port, int timeout_ticks);  // the character, or -1 on time-out
int serial_push_back(int port, int character);  // the next serial_get gives it back
int serial_discard(int port);  // drops what has been received and not read
int serial_break(int port);
int serial_close(int port);  // also drops DTR and RTS
// 1 when COM1 is set to "tel:" (KAVRO_COM1=tel:): no modem is there, and the dialer hands the
// number it would dial to the desktop as a tel: link instead; 0 otherwise.
int serial_dials_by_desktop(int port);
// The device the port is mapped to (COM1: KAVRO_COM1, or /dev/ttyS0), as the error texts name it.
std::string serial_device_name(int port);
// The text of an error code; for the device's own failures it names the device and the
// system's reason.
std::string serial_error_text(int code);

}  // namespace platform
