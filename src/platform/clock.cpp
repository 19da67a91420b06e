// The platform clock: BIOS ticks and pauses from the backend's time (real on a window, virtual
// when headless), and the DOS date and time, which KAVRO_DATE can fix for repeatable runs.
#include "platform/clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "platform/backend.h"

namespace platform {
namespace {

// Time here starts as a millisecond count: bios_ticks takes it from the current backend, or from
// the steady clock since this static was set when there is none, and two conversions turn it into
// ticks and back. pause_ticks leaves the waiting to the backend, while wait_real_ticks measures
// real time itself and reports what passed through waited. The calendar date is separate: now
// tries KAVRO_DATE, then the system clock, and a fixed date does not advance with the ticks.
const auto kProgramStart = std::chrono::steady_clock::now();

// Day of the week, 0 Sunday, of a Gregorian date (Sakamoto's method).
int weekday_of(int year, int month, int day) {
  static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as the end of the year before, so a leap day is added only for
  // dates after it: 2024-02-29 sums with 2023 to 2545, and 2545 % 7 = 4, Thursday.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

int days_in_month(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Reads KAVRO_DATE=YYYY-MM-DD[THH:MM]. False when it is not set or not a valid date.
bool fixed_date(DateTime& date) {
  const char* setting = std::getenv("KAVRO_DATE");
  if (setting == nullptr || *setting == '\0') return false;
  // The shape first (digits where digits belong), then the ranges.
  std::string text = setting;
  bool shape = (text.size() == 10 || (text.size() == 16 && text[10] == 'T' && text[13] == ':')) &&
               text[4] == '-' && text[7] == '-';
  for (std::size_t i = 0; shape && i < text.size(); ++i) {
    if (i != 4 && i != 7 && i != 10 && i != 13)
      shape = std::isdigit(static_cast<unsigned char>(text[i]));
  }
  // Gives 0 for a bad shape, so stoi sees only digits, and for a part past the end, so a date
  // without a time means 00:00.
  auto number = [&](std::size_t at, std::size_t length) {
    return shape && text.size() >= at + length ? std::stoi(text.substr(at, length)) : 0;
  };
  int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  int hour = number(11, 2), minute = number(14, 2);
  // The month range must be tested before days_in_month, which indexes its table with month - 1.
  bool valid = shape && year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
               day <= days_in_month(year, month) && hour <= 23 && minute <= 59;
  if (!valid) {
    static bool warned = false;
    if (!warned) std::fprintf(stderr, "KAVRO_DATE \"%s\" is not YYYY-MM-DD[THH:MM]\n", setting);
    warned = true;
    return false;
  }
  date = {year, month, day, hour, minute, 0, weekday_of(year, month, day)};
  return true;
}

}  // namespace

std::uint64_t real_milliseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - kProgramStart)
                                        .count());
}

std::uint32_t ticks_for_milliseconds(std::uint64_t milliseconds) {
  return static_cast<std::uint32_t>(milliseconds * 182 / 10000);
}

std::uint64_t milliseconds_for_tick(std::uint32_t tick) {
  // Rounds up, to undo the rounding down of ticks_for_milliseconds: tick 1 gives 55, which
  // converts back to 1, while 54 would give 0.
  return (static_cast<std::uint64_t>(tick) * 10000 + 181) / 182;
}

std::uint32_t bios_ticks() {
  Backend* backend = current_backend();
  return ticks_for_milliseconds(backend ? backend->milliseconds() : real_milliseconds());
}

void pause_ticks(int ticks) {
  if (ticks <= 0) return;
  if (Backend* backend = current_backend()) {
    backend->pause(ticks);
    return;
  }
  // Counts tick boundaries, not full ticks: begun at 54 ms, a pause of 1 ends at 55 ms.
  std::uint32_t target = bios_ticks() + static_cast<std::uint32_t>(ticks);
  while (bios_ticks() < target) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool wait_real_ticks(int ticks, const std::function<bool(int milliseconds)>& wait) {
  if (ticks <= 0) return false;
  Backend* backend = current_backend();
  const std::uint64_t start = real_milliseconds();
  const std::uint64_t end = start + (static_cast<std::uint64_t>(ticks) * 10000 + 181) / 182;
  // A window takes its events between slices of the wait.
  constexpr std::uint64_t kSlice = 20;
  bool came = false;
  for (std::uint64_t now = start; !came && now < end; now = real_milliseconds()) {
    // Stays between 1 and 20, since the loop runs only while now is before end.
    const std::uint64_t slice = std::min(end - now, kSlice);
    const std::uint64_t before = now;
    came = wait(static_cast<int>(slice));
    // Passes the time measured, not the slice, because wait may return early.
    if (backend != nullptr) backend->waited(real_milliseconds() - before);
  }
  return came;
}

DateTime now() {
  DateTime date{};
  if (fixed_date(date)) return date;
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     local.tm_wday};
}

}  // namespace platform
