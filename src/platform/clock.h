// Time of the platform: BIOS clock ticks (18.2 a second) and the DOS date and time.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

inline constexpr double kTicksPerSecond = 18.2;

std::uint32_t bios_ticks();  // ticks since the program started
void pause_ticks(int ticks);  // real time on a window, virtual time when headless

// A pause that another process fills, such as its save of a file this program waits for: up
// to `ticks` ticks of real time on every backend, headless too, where the virtual clock then
// moves on by the time that passed. `wait` is handed the milliseconds left and blocks for at
// most that long; it returns true when what it waits for has come, which ends the pause early.
// True when it came.
bool wait_real_ticks(int ticks, const std::function<bool(int milliseconds)>& wait);

struct DateTime {
  int year;     // e.g. 1996
  int month;    // 1..12
  int day;      // 1..31
  int hour;
  int minute;
  int second;
  int weekday;  // 0 Sunday .. 6 Saturday
};
DateTime now();  // the system date and time, or the fixed date of KAVRO_DATE

}  // namespace platform
