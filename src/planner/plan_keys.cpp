// The plan key: formed from a customer name and a plan number, and read back. It needs nothing
// but itself, so the data tool lists and loads plans with it too.
#include "planner/plan_records.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

void FormPlanKey(char* key, const char* customer, int number) {
  std::memset(key, 0, kPlanKeyLength);
  const std::size_t length = strnlen(customer, kPlanCustomerLength);
  std::memcpy(key, customer, length);
  key[length] = kPlanNumberMark;
  std::snprintf(key + length + 1, 6, "%05d", number);
}

std::string PlanCustomerName(const char* key) {
  std::size_t length = 0;
  while (length < kPlanKeyLength && key[length] != '\0' && key[length] != kPlanNumberMark) ++length;
  return std::string(key, length);
}

int PlanNumber(const char* key) {
  const void* mark = std::memchr(key, kPlanNumberMark, strnlen(key, kPlanKeyLength));
  if (mark == nullptr) return 0;
  int number = 0;
  for (const char* digit = static_cast<const char*>(mark) + 1;
       digit < key + kPlanKeyLength && *digit >= '0' && *digit <= '9'; ++digit) {
    // The module writes five digits; a longer run, from another program or a damaged file,
    // reads as the largest number rather than overflowing.
    if (number > (std::numeric_limits<int>::max() - 9) / 10) return std::numeric_limits<int>::max();
    number = number * 10 + (*digit - '0');
  }
  return number;
}
