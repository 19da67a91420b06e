// The printer on LPT1, as the printing feature reaches it: the BIOS status byte of the port
// and sending a print file to it ("TYPE file>LPT1" in dos.cpp comes here).
//
// Where LPT1 goes is the setting KAVRO_LPT1:
//   unset or empty         the default queue of the printer system (CUPS)
//   an existing directory  each print file is copied into it as LPT1-0001.PRN, LPT1-0002.PRN ...
//   a path with a "/", or an existing file
//                          each print file is appended to it (a log file, or a device such as
//                          /dev/usb/lp0)
//   any other name         that queue of the printer system
// KAVRO_LPT1_STATUS=0xNN makes lpt1_status() answer that byte whatever the target is (for
// tests). A list "0x30,0x90" gives one byte a reading: each reading takes the first and leaves
// the rest in the variable, and the last one stays, so a test can also see how many readings
// were made.
// The printer system's library is loaded when it is first needed; without it there is no
// queue, and a queue target is never ready.
#pragma once

#include <string>

namespace platform {

// The bits of the BIOS printer status byte.
inline constexpr int kPrinterTimeOut = 0x01;
inline constexpr int kPrinterIoError = 0x08;
inline constexpr int kPrinterSelected = 0x10;
inline constexpr int kPrinterOutOfPaper = 0x20;
inline constexpr int kPrinterNotBusy = 0x80;

// Sends the file, byte for byte (raw, no filters), to the printer on LPT1. Returns 0 or -1.
int send_file_to_lpt1(const std::string& path);

// The BIOS status byte of LPT1 as the port's target stands now.
int lpt1_status();

// Where LPT1 goes and whether it takes a report now, in words for the user: "the printer
// system's default queue office-laser", "the directory /srv/prints", "no default queue of the
// printer system". `takes_jobs` is true for a directory or file target and for a queue that
// exists and accepts jobs (printing or idle, or waiting for paper); `named` is true when
// KAVRO_LPT1 chose the target.
struct Lpt1Target {
  std::string description;
  bool takes_jobs = false;
  bool named = false;
};
Lpt1Target describe_lpt1();

// The status byte of a printer-system queue from its state (3 idle, 4 processing, 5 stopped;
// 0 when the queue gave none), its state reasons (the keywords separated by commas, "none"
// or "" for none) and whether it accepts jobs.
int status_of_queue(int state, const std::string& reasons, bool accepting_jobs);

}  // namespace platform
