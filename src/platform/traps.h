// The keyboard traps of the break kit. Each call takes 1 to switch the trap on and 2 to switch
// it off. On Linux the break keys become the terminal's signals, which are ignored while on.
#pragma once

namespace platform {

void trap_break(int on_off);         // Ctrl-C and Ctrl-Break (SIGINT)
void trap_print_echo(int on_off);    // Ctrl-P and PrtSc (SIGQUIT)
void trap_pause(int on_off);         // Ctrl-S (SIGTSTP)
void trap_print_screen(int on_off);  // the Print Screen interrupt
void trap_sysreq(int on_off);        // SysReq

}  // namespace platform
