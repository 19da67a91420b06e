// The serial port kit on Linux: COM1 is the terminal device of KAVRO_COM1, set up raw through
// termios, its modem-control lines reached through TIOCMBIS, TIOCMBIC and TIOCMGET, reads
// waited for with poll. Only one port exists, as the dialer needs only COM1.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace platform {
namespace {

// Drives one serial line through a single shared SerialPort, com1, whose fd of -1 means closed. A
// caller attaches a receive buffer, then resets the port, which opens and sets up the device; the
// calls that send, receive or move control lines go through open_port and refuse a closed port.
// Incoming bytes pass from the device into com1.received in one read and leave it one at a time
// through serial_get. Reported failures of the device go through fail, which keeps the reason and
// the device name for serial_error_text.
constexpr int kLargestSizeCode = 10;  // 8 KiB of receive buffer
constexpr speed_t kBaudRates[] = {B300,  B600,   B1200,  B2400,  B4800,
                                  B9600, B19200, B38400, B57600, B115200};
constexpr int kBaudCodeCount = sizeof kBaudRates / sizeof kBaudRates[0];
constexpr int kWriteWaitMilliseconds = 2000;  // a full output queue must drain by then

struct SerialPort {
  int fd = -1;
  std::size_t buffer_size = 0;  // 0 while no receive buffer is attached
  int parity_code = kParityNone;
  int stop_bits_code = kOneStopBit;
  int word_length_code = kWordLength8;
  // serial_reset makes this false for a device without control lines; setting a line then does
  // nothing and DSR reads as on.
  bool modem_lines = true;
  std::deque<unsigned char> received;  // read from the device, not yet taken
  // One byte that serial_get returns before those in received, or -1 for none.
  int pushed_back = -1;
};

SerialPort com1;

// The device and the system's reason of the last failure, for serial_error_text.
std::string failed_device;
int failed_errno = 0;

std::string com1_device() {
  const char* setting = std::getenv("KAVRO_COM1");
  return setting != nullptr && *setting != '\0' ? setting : "/dev/ttyS0";
}

int fail(int code) {
  // errno is saved first, because building the device name may change it.
  failed_errno = errno;
  failed_device = com1_device();
  return code;
}

// The port of a call that needs it open, or an error code in `error`.
SerialPort* open_port(int port, int& error) {
  if (port != 0) {
    error = kSerialNoSuchPort;
    return nullptr;
  }
  if (com1.fd < 0) {
    error = kSerialNotEnabled;
    return nullptr;
  }
  error = 0;
  return &com1;
}

// Errors by which a device says it has no modem-control lines (a pseudo-terminal answers
// ENOTTY; some USB adapters EINVAL).
bool lacks_control_lines(int error) { return error == ENOTTY || error == EINVAL; }

int apply_line_settings(SerialPort& port, speed_t speed) {
  termios settings{};
  if (tcgetattr(port.fd, &settings) != 0) return fail(kSerialLineSettings);
  cfmakeraw(&settings);
  // The word size is a field of several bits and the flags below are only added, so whatever was
  // set before must be cleared first.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static const tcflag_t kWordSizes[] = {CS5, CS6, CS7, CS8};
  // The code is used as an index, so the word length codes must run from 0 for 5 bits to 3 for 8
  // bits.
  settings.c_cflag |= kWordSizes[port.word_length_code];
  if (port.parity_code == kParityOdd) settings.c_cflag |= PARENB | PARODD;
  if (port.parity_code == kParityEven) settings.c_cflag |= PARENB;
  if (port.stop_bits_code == kTwoStopBits) settings.c_cflag |= CSTOPB;
  // The receiver works whatever the carrier line says; closing the device drops DTR.
  settings.c_cflag |= CLOCAL | CREAD | HUPCL;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with what is there; the waiting is done by poll in
  // receive.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
      tcsetattr(port.fd, TCSANOW, &settings) != 0) {
    return fail(kSerialLineSettings);
  }
  return 0;
}

int set_control_line(int port_number, int line, bool on) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  if (!port->modem_lines) return 0;
  if (ioctl(port->fd, on ? TIOCMBIS : TIOCMBIC, &line) != 0) return fail(kSerialControlLines);
  return 0;
}

// Waits up to `milliseconds` for input and moves what came into the receive buffer. 0 when
// something came, kSerialTimeout when nothing did, another error code when the line failed.
int receive(SerialPort& port, int milliseconds) {
  pollfd wanted{port.fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&wanted, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return fail(kSerialReadFailed);
  if (ready == 0) return kSerialTimeout;
  // Ready without POLLIN means an error or a hang-up. The errno that fail saves may be an old one
  // here, but the text for kSerialHungUp does not use it.
  if ((wanted.revents & POLLIN) == 0) return fail(kSerialHungUp);
  unsigned char bytes[8192];
  // One read takes no more than the attached buffer's size. serial_get calls this only when
  // received is empty, so received holds at most one read.
  const std::size_t wanted_bytes = std::min(port.buffer_size, sizeof bytes);
  const ssize_t count = read(port.fd, bytes, wanted_bytes);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return kSerialTimeout;
  if (count < 0 && errno == EIO) return fail(kSerialHungUp);
  if (count < 0) return fail(kSerialReadFailed);
  if (count == 0) return fail(kSerialHungUp);
  port.received.insert(port.received.end(), bytes, bytes + count);
  return 0;
}

}  // namespace

int serial_attach_buffer(int port, int size_code) {
  if (port != 0) return kSerialNoSuchPort;
  if (size_code < 0 || size_code > kLargestSizeCode) return kSerialBadParameter;
  // Each code doubles the size: 0 gives 8 bytes, 5 gives 256 and 10 gives 8192, the size of the
  // array in receive.
  com1.buffer_size = std::size_t{8} << size_code;
  return 0;
}

int serial_set_parameters(int port, int parity_code, int stop_bits_code, int word_length_code) {
  if (port != 0) return kSerialNoSuchPort;
  if (parity_code < kParityNone || parity_code > kParityEven || stop_bits_code < kOneStopBit ||
      stop_bits_code > kTwoStopBits || word_length_code < kWordLength5 ||
      word_length_code > kWordLength8) {
    return kSerialBadParameter;
  }
  com1.parity_code = parity_code;
  com1.stop_bits_code = stop_bits_code;
  com1.word_length_code = word_length_code;
  return 0;
}

int serial_reset(int port, int baud_code) {
  if (port != 0) return kSerialNoSuchPort;
  if (com1.buffer_size == 0) return kSerialNoBuffer;
  if (baud_code < 0 || baud_code >= kBaudCodeCount) return kSerialBadParameter;
  // An open port is closed first: its exclusive hold could make the new open fail, and overwriting
  // com1 below would lose the old descriptor.
  if (com1.fd >= 0) serial_close(0);
  const std::string device = com1_device();
  // Non-blocking, so that opening does not wait for a carrier; no controlling terminal.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(kSerialCannotOpen);
  if (!isatty(fd)) {
    errno = ENOTTY;
    const int error = fail(kSerialNotTerminal);
    close(fd);
    return error;
  }
  const std::size_t buffer_size = com1.buffer_size;
  com1 = {};
  com1.fd = fd;
  com1.buffer_size = buffer_size;
  // Nobody else may open the line while the dialer holds it.
  ioctl(fd, TIOCEXCL);
  int error = apply_line_settings(com1, kBaudRates[baud_code]);
  if (error == 0) {
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0) {
      if (lacks_control_lines(errno)) {
        com1.modem_lines = false;
      } else {
        error = fail(kSerialControlLines);
      }
    }
  }
  if (error == 0) tcflush(fd, TCIOFLUSH);
  if (error != 0) {
    // A failed reset leaves the port closed but keeps the buffer size, so reset can be tried again
    // without attaching a buffer. fail has already saved the reason, which close could change.
    close(fd);
    com1.fd = -1;
  }
  return error;
}

int serial_set_dtr(int port, bool on) { return set_control_line(port, TIOCM_DTR, on); }

int serial_set_rts(int port, bool on) { return set_control_line(port, TIOCM_RTS, on); }

int serial_dsr(int port_number) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  // Without control lines the other side counts as ready, or a caller waiting for DSR would never
  // go on.
  if (!port->modem_lines) return 1;
  int lines = 0;
  if (ioctl(port->fd, TIOCMGET, &lines) != 0) return fail(kSerialControlLines);
  return (lines & TIOCM_DSR) != 0 ? 1 : 0;
}

int serial_modem_lines(int port_number) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  return port->modem_lines ? 1 : 0;
}

int serial_put(int port_number, int character) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  const unsigned char byte = static_cast<unsigned char>(character);
  while (true) {
    const ssize_t written = write(port->fd, &byte, 1);
    if (written == 1) return 0;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EIO) return fail(kSerialHungUp);
    if (written < 0 && errno != EAGAIN) return fail(kSerialWriteFailed);
    // The output queue is full: wait for room, as a UART waits for its transmitter.
    pollfd wanted{port->fd, POLLOUT, 0};
    const int ready = poll(&wanted, 1, kWriteWaitMilliseconds);
    // poll sets no errno when time runs out, so one is set for the error text.
    if (ready == 0) {
      errno = ETIMEDOUT;
      return fail(kSerialWriteFailed);
    }
    if (ready < 0 && errno != EINTR) return fail(kSerialWriteFailed);
    if (ready > 0 && (wanted.revents & POLLOUT) == 0) return fail(kSerialHungUp);
  }
}

int serial_get(int port_number, int timeout_ticks) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  // The pushed-back byte goes ahead of those in received, so a caller can look at a byte and
  // return it without changing the order.
  if (port->pushed_back >= 0) {
    const int character = port->pushed_back;
    port->pushed_back = -1;
    return character;
  }
  if (port->received.empty()) {
    // A tick is 1/18.2 second, so the time is ticks * 10000 / 182, and adding 181 rounds it up: 1
    // tick gives 10181 / 182 = 55 ms, 18 ticks give 990. Zero or less only takes what has already
    // arrived.
    const int milliseconds =
        static_cast<int>(timeout_ticks <= 0 ? 0 : (timeout_ticks * 10000 + 181) / 182);
    error = receive(*port, milliseconds);
    if (error != 0) return error;
  }
  const int character = port->received.front();
  port->received.pop_front();
  return character;
}

int serial_push_back(int port_number, int character) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  if (character < 0 || character > 255) return kSerialBadParameter;
  // There is one slot: a second push before a serial_get replaces the first byte.
  port->pushed_back = character;
  return 0;
}

int serial_discard(int port_number) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  // Input can wait in three places, the receive buffer, the pushed-back slot and the system's
  // queue, and all three are emptied. TCIFLUSH leaves output that is still to be sent.
  port->received.clear();
  port->pushed_back = -1;
  tcflush(port->fd, TCIFLUSH);
  return 0;
}

int serial_break(int port_number) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  if (tcsendbreak(port->fd, 0) != 0) return fail(kSerialBreakFailed);
  return 0;
}

int serial_close(int port_number) {
  int error = 0;
  SerialPort* port = open_port(port_number, error);
  if (port == nullptr) return error;
  if (port->modem_lines) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    // The result is not checked, because the descriptor must be closed even when the lines cannot
    // be reached, as after a hang-up.
    ioctl(port->fd, TIOCMBIC, &lines);
  }
  close(port->fd);
  port->fd = -1;
  port->received.clear();
  port->pushed_back = -1;
  return 0;
}

// Only the exact setting "tel:" on port 0 gives 1. A longer value such as "tel:5" is treated as a
// device path like any other.
int serial_dials_by_desktop(int port) { return port == 0 && com1_device() == "tel:" ? 1 : 0; }

std::string serial_device_name(int port) { return port == 0 ? com1_device() : ""; }

std::string serial_error_text(int code) {
  // Uses the device and reason of the last saved failure, whatever the code, so the text must be
  // asked for before another call fails.
  auto with_reason = [](const char* what) {
    return std::string(what) + " " + failed_device + ": " + std::strerror(failed_errno);
  };
  switch (code) {
    case 0: return "No error.";
    case kSerialTimeout: return "No answer in time.";
    case kSerialNoSuchPort: return "No such port: only COM1 exists.";
    case kSerialNoBuffer: return "No receive buffer attached to the port.";
    case kSerialNotEnabled: return "Port not enabled: reset the port first.";
    case kSerialBadParameter: return "Bad port parameter.";
    case kSerialCannotOpen: return with_reason("Cannot open COM1");
    case kSerialNotTerminal: return "COM1 " + failed_device + " is not a serial port.";
    case kSerialLineSettings: return with_reason("Cannot set the line of COM1");
    case kSerialControlLines: return with_reason("Cannot reach the modem lines of COM1");
    case kSerialWriteFailed: return with_reason("Cannot send on COM1");
    case kSerialReadFailed: return with_reason("Cannot read from COM1");
    case kSerialHungUp: return "COM1 " + failed_device + ": the line went down.";
    case kSerialBreakFailed: return with_reason("Cannot send a break on COM1");
    default: return "Unknown port error " + std::to_string(code) + ".";
  }
}

}  // namespace platform
