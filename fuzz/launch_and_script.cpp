// The module's two readers of outside text: the headless input script (platform/script) and
// the launch vector the shell starts it with (frame/start). The same bytes are read both ways.
// Besides not crashing: a refused script names the line at fault, and no launch vector leaves
// the customer list's entry without its end or points outside the list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/shared_state.h"
#include "frame/start.h"
#include "frame/way_out.h"
#include "fuzz_targets.h"
#include "platform/script.h"

namespace {

[[noreturn]] void broken(const std::string& promise) {
  std::fprintf(stderr, "fuzz_launch_and_script: broken: %s\n", promise.c_str());
  std::abort();
}

}  // namespace

int fuzz_launch_and_script(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  platform::Script script;
  const std::string problem = platform::parse_script(text, script);
  if (!problem.empty() && problem.compare(0, 5, "line ") != 0) {
    broken("a refused script names the line at fault: " + problem);
  }

  // The module's name and the launch positions after it, as the shell passes them.
  std::vector<std::string> words = {"kavro11"};
  std::string word;
  for (char c : text) {
    if (c == '\0' || c == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  reset_shared_state();
  started_by_shell(argc, argv.data());
  straight_back_to_shell(argc, argv.data());
  for (int position = 0; position <= argc; ++position) {
    decimal_conversion(launch_argument(argc, argv.data(), position));
  }
  read_launch_arguments(argc, argv.data());
  if (shared_state.customer_slot < 0 || shared_state.customer_slot >= 16) {
    broken("the customer's entry lies in the list");
  }
  for (const char* entry : shared_state.customer_names) {
    if (std::memchr(entry, '\0', sizeof shared_state.customer_names[0]) == nullptr) {
      broken("every entry of the customer list ends within it");
    }
  }
  return_vector();
  return 0;
}
