// The five keyboard traps. Ctrl-C, Ctrl-\ and Ctrl-Z reach a Linux program as the terminal's
// signals SIGINT, SIGQUIT and SIGTSTP; while a trap is on its signal is ignored, and switching
// it off gives back whatever was there before. Print Screen and SysReq have no Linux signal:
// those two traps only keep their state. In the window the keys are plain key presses that the
// sdl backend does not hand over.
#include "platform/traps.h"

#include <csignal>

namespace platform {
namespace {

struct Trap {
  int signal_number;  // 0: nothing to catch on Linux
  bool on = false;
  struct sigaction before {};
};

Trap break_trap{SIGINT};
Trap print_echo_trap{SIGQUIT};
Trap pause_trap{SIGTSTP};
Trap print_screen_trap{0};
Trap sysreq_trap{0};

void switch_trap(Trap& trap, int on_off) {
  if (on_off == 1 && !trap.on) {
    trap.on = true;
    if (trap.signal_number == 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(trap.signal_number, &ignore, &trap.before);
  } else if (on_off == 2 && trap.on) {
    trap.on = false;
    if (trap.signal_number == 0) return;
    sigaction(trap.signal_number, &trap.before, nullptr);
  }
}

}  // namespace

void trap_break(int on_off) { switch_trap(break_trap, on_off); }
void trap_print_echo(int on_off) { switch_trap(print_echo_trap, on_off); }
void trap_pause(int on_off) { switch_trap(pause_trap, on_off); }
void trap_print_screen(int on_off) { switch_trap(print_screen_trap, on_off); }
void trap_sysreq(int on_off) { switch_trap(sysreq_trap, on_off); }

}  // namespace platform
