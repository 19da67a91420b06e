// The text-mode console: the terminal the program was started from. Output goes to stdout as
// it is; one key is read from stdin without echo (raw mode on a terminal, one byte otherwise).
#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/backend.h"

namespace platform {
namespace {

int video_mode = 0x10;  // the EGA graphics mode is where the program starts

}  // namespace

bool in_text_mode() { return video_mode != 0x10; }

void console_clear() {
  // Escape codes would land as junk in a file or a pipe, so those are left alone.
  if (isatty(STDOUT_FILENO)) console_print("\x1b[2J\x1b[H");
}

void console_print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int console_read_key() {
  unsigned char byte = 0;
  termios before{};
  bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
  if (terminal) {
    termios raw = before;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ssize_t got = 0;
  do {
    got = read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &before);
  return got == 1 ? byte : -1;  // -1: end of input, which ends the wait like a key
}

void set_video_mode(int mode) { video_mode = mode; }

}  // namespace platform
