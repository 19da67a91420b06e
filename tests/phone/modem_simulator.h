// A simulated Hayes modem on a pseudo-terminal for the dialer's tests. The program under test
// opens the terminal's other end (device()) as COM1; the modem echoes what it receives, records
// every command line, answers the set-up line and the dial line with the words it was given
// (or stays silent), and notices each open and hang-up of the line.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ModemBehaviour {
  bool echo = true;
  std::string setup_answer = "OK";  // "" stays silent
  std::string dial_answer = "OK";   // "BUSY", "NO DIALTONE", "NO CARRIER", or "" silent
};

class ModemSimulator {
 public:
  explicit ModemSimulator(ModemBehaviour behaviour = {});
  ~ModemSimulator();
  ModemSimulator(const ModemSimulator&) = delete;
  ModemSimulator& operator=(const ModemSimulator&) = delete;

  // The terminal device the program opens.
  const std::string& device() const { return device_; }

  // Every command line received, without its carriage return, in order; an empty line (a
  // carriage return alone) is not a command and is not recorded.
  std::vector<std::string> commands();
  // Every byte received.
  std::string received();
  int opens();
  int hang_ups();
  // Waits (real time) until the line has been hung up this many times; false on time-out.
  bool wait_for_hang_ups(int count, int milliseconds = 5000);
  // Waits (real time) until the modem has taken everything the line did before the call: each
  // open and close of the device and the bytes written before them. The counts and texts read
  // after it are final for a program that has ended. False on time-out.
  bool settle(int milliseconds = 10000);

 private:
  void run();
  void take_byte(unsigned char byte);
  void answer(const std::string& word);
  void drain();
  void take_line_events();

  ModemBehaviour behaviour_;
  int master_ = -1;
  int watch_ = -1;   // inotify on the device: its opens and closes
  int stop_[2] = {-1, -1};
  int settle_[2] = {-1, -1};  // a byte asks the thread to take what is waiting and say so
  std::string device_;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> commands_;
  std::string received_;
  std::string line_;
  int open_count_ = 0;  // opens of the device not yet closed
  int opens_ = 0;
  int hang_ups_ = 0;
  int settles_asked_ = 0;
  int settles_done_ = 0;
};
