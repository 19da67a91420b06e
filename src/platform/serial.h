// The serial port kit used by the modem dialer, in the shape of an interrupt-driven UART
// driver: each call names the port (0 is COM1) and a negative result is an error code of the
// kit. Declarations only: the dialer brings the implementation (termios on the device that
// COM1 is mapped to) with it.
#pragma once

#include <string>

namespace platform {

int serial_attach_buffer(int port, int size_code);  // code 0 = 8 bytes, each code doubles it
int serial_set_parameters(int port, int parity_code, int stop_bits_code, int word_length_code);
int serial_reset(int port, int baud_code);  // code 0 is the first rate, 300 baud
int serial_set_dtr(int port, bool on);
int serial_set_rts(int port, bool on);
int serial_dsr(int port);  // 1 when DSR is set, 0 when not
int serial_put(int port, int character);
int serial_get(int port, int timeout_ticks);  // the character, or -1 on time-out
int serial_push_back(int port, int character);
int serial_discard(int port);
int serial_break(int port);
int serial_close(int port);  // also drops DTR and RTS
std::string serial_error_text(int code);

}  // namespace platform
