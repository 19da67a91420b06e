// Time of the platform: BIOS clock ticks (18.2 a second) and the DOS date and time.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr double kTicksPerSecond = 18.2;

std::uint32_t bios_ticks();  // ticks since the program started
void pause_ticks(int ticks);  // real time on a window, virtual time when headless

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
