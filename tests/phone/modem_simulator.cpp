// The simulated Hayes modem: a thread on the master side of a pseudo-terminal that watches the
// slave device's opens and closes through inotify and reads the master while the device is
// open.
#include "phone/modem_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

// Plays the modem on a background thread: run() polls the stop pipe, the inotify watch, the settle
// pipe and, while the device is open, the terminal's master side. Bytes go through drain() to
// take_byte(), which gathers them into lines, records each line and picks the answer. Opens and
// closes go through take_line_events(), which keeps the counts. Test and thread share the records
// under mutex_, and changed_ wakes the waiting calls. The constructor starts the thread last,
// because run() uses every descriptor made before it.
ModemSimulator::ModemSimulator(ModemBehaviour behaviour) : behaviour_(std::move(behaviour)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  device_ = ptsname(master_);
  watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ < 0 || inotify_add_watch(watch_, device_.c_str(), IN_OPEN | IN_CLOSE) < 0 ||
      pipe2(stop_, O_CLOEXEC) != 0 || pipe2(settle_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot watch " + device_);
  }
  thread_ = std::thread([this] { run(); });
}

ModemSimulator::~ModemSimulator() {
  const char stop = 0;
  (void)!write(stop_[1], &stop, 1);
  // Joined before the descriptors are closed, since the thread may still be polling or reading
  // them.
  thread_.join();
  close(stop_[0]);
  close(stop_[1]);
  close(settle_[0]);
  close(settle_[1]);
  close(watch_);
  close(master_);
}

// Returns a copy made under the lock, so the caller can read it while the thread goes on
// recording.
std::vector<std::string> ModemSimulator::commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

std::string ModemSimulator::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

int ModemSimulator::opens() {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int ModemSimulator::hang_ups() {
  std::lock_guard<std::mutex> lock(mutex_);
  return hang_ups_;
}

bool ModemSimulator::wait_for_hang_ups(int count, int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return hang_ups_ >= count; });
}

bool ModemSimulator::settle(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Each call takes a number and waits until settles_done_ reaches it, so an answer to an earlier
  // ask cannot satisfy a later one.
  const int asked = ++settles_asked_;
  const char ask = 0;
  (void)!write(settle_[1], &ask, 1);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return settles_done_ >= asked; });
}

void ModemSimulator::run() {
  while (true) {
    bool line_open;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      line_open = open_count_ > 0;
    }
    // The master reports a hang-up for as long as no one holds the device, so it is read only
    // while the device is open.
    pollfd wanted[4] = {{stop_[0], POLLIN, 0},
                        {watch_, POLLIN, 0},
                        {settle_[0], POLLIN, 0},
                        {master_, POLLIN, 0}};
    // A count of 3 leaves out the master, which is last in the array for that reason; a failed
    // poll is simply tried again.
    if (poll(wanted, line_open ? 4 : 3, -1) < 0) continue;
    if (wanted[0].revents != 0) return;
    if (line_open && (wanted[3].revents & POLLIN) != 0) drain();
    if (wanted[1].revents & POLLIN) take_line_events();
    if (wanted[2].revents & POLLIN) {
      // Every ask made so far is answered once what is waiting now has been taken: the events
      // of the device, then the bytes of a line still open.
      char asks[64];
      while (read(settle_[0], asks, sizeof asks) > 0) {
      }
      int asked;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Read after the pipe is emptied: an ask made later leaves a new byte there and wakes the
        // next poll.
        asked = settles_asked_;
      }
      take_line_events();
      drain();
      std::lock_guard<std::mutex> lock(mutex_);
      settles_done_ = asked;
      changed_.notify_all();
    }
  }
}

// Takes the opens and closes of the device waiting on the watch.
void ModemSimulator::take_line_events() {
  alignas(inotify_event) char events[4096];
  ssize_t length;
  while ((length = read(watch_, events, sizeof events)) > 0) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      // Events vary in size: a name of len bytes may follow the fixed part.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_OPEN) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++open_count_;
        ++opens_;
      }
      if (event->mask & IN_CLOSE) {
        // Takes the last bytes before the close is counted, so whoever waits for the hang-up finds
        // them recorded. It runs without the lock because take_byte() locks mutex_ itself.
        drain();
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the last close hangs up: with two opens, the first close leaves 1 and the second
        // reaches 0. Clearing line_ keeps an unfinished command out of the next call.
        if (open_count_ > 0 && --open_count_ == 0) {
          ++hang_ups_;
          line_.clear();
        }
        changed_.notify_all();
      }
    }
  }
}

void ModemSimulator::drain() {
  unsigned char bytes[256];
  ssize_t count;
  // The master is non-blocking, so the loop ends when nothing is waiting. A command split between
  // reads still joins up in line_.
  while ((count = read(master_, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < count; ++i) take_byte(bytes[i]);
  }
}

void ModemSimulator::take_byte(unsigned char byte) {
  std::string word;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_ += static_cast<char>(byte);
    if (byte != '\r') {
      line_ += static_cast<char>(byte);
    } else if (!line_.empty()) {
      commands_.push_back(line_);
      std::string upper;
      for (char c : line_) {
        if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      line_.clear();
      if (upper.rfind("AT", 0) == 0) {
        // The search starts after AT and tries D before H, so a dial line that also holds an H
        // gets the dial answer. "AT DT 555-1234;" is searched as "ATDT555-1234;" and finds D, ATH0
        // finds H, and a line with neither gets the set-up answer.
        word = upper.find('D', 2) != std::string::npos ? behaviour_.dial_answer
               : upper.find('H', 2) != std::string::npos ? std::string("OK")
                                                          : behaviour_.setup_answer;
      }
    }
  }
  // The echo goes out before the answer, so the program reads its own carriage return ahead of the
  // result.
  if (behaviour_.echo) (void)!write(master_, &byte, 1);
  if (!word.empty()) answer(word);
}

void ModemSimulator::answer(const std::string& word) {
  const std::string result = "\r\n" + word + "\r\n";
  (void)!write(master_, result.data(), result.size());
}
