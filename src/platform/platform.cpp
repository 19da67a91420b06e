// Choosing, starting and finishing the backend (KAVRO_VIDEO), and the hooks the system gives
// the platform: what it waits on.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"

namespace platform {
namespace {

// Keeps one backend in a shared slot and takes it through start, finish and reset. The environment
// is read for the backend's name only when the slot is empty, so a finished backend is started
// again as the same object. Input state is cleared when a backend is made here and when one is
// dropped.
std::unique_ptr<Backend>& the_backend = backend_slot();
bool started = false;
std::function<std::string()> describe_wait;
std::string title = "Sales KAVRO Organizer";

std::string video_setting() {
  const char* setting = std::getenv("KAVRO_VIDEO");
  // Unset and empty both select sdl.
  return setting != nullptr && *setting != '\0' ? setting : "sdl";
}

std::string unknown_video_problem(const std::string& video) {
  return "KAVRO_VIDEO must be sdl or headless, not \"" + video + "\"";
}

std::unique_ptr<Backend> make_backend_of_setting() {
  std::string video = video_setting();
  if (video == "headless") return make_headless_backend();
  if (video != "sdl") {
    std::fprintf(stderr, "%s\n", unknown_video_problem(video).c_str());
    std::exit(2);
  }
  return make_sdl_backend();
}

}  // namespace

void start_graphics() {
  set_video_mode(0x10);  // back from a text-mode page, the window shows the page again
  if (started) return;
  // A backend already in the slot is used as it is, and the input waiting for it is kept.
  if (!the_backend) {
    reset_input();
    the_backend = make_backend_of_setting();
  }
  // Set before start(), so a nested call from there returns at the check above.
  started = true;
  the_backend->start();
}

bool graphics_started() { return started; }

std::string backend_problem() {
  std::string video = video_setting();
  if (video == "headless") return "";
  if (video != "sdl") return unknown_video_problem(video);
  return sdl_window_problem();
}

void set_wait_description(std::function<std::string()> describe) {
  describe_wait = std::move(describe);
}

void set_window_title(const std::string& text) {
  title = text;
  if (started) the_backend->set_title(title);
}

std::string window_title() { return title; }

void finish_backend() {
  if (!started) return;
  // Cleared first, so a second call neither writes the screenshot again nor finishes the backend
  // twice.
  started = false;
  const char* shot = std::getenv("KAVRO_SHOT_AT_EXIT");
  if (shot != nullptr && *shot != '\0' && !write_png(page(0), shot)) {
    std::fprintf(stderr, "KAVRO_SHOT_AT_EXIT: cannot write %s\n", shot);
  }
  the_backend->finish();
}

void stop_backend() {
  finish_backend();
  the_backend.reset();
  reset_input();
}

std::string wait_description() {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!describe_wait) return "(the program did not say)";
  return describe_wait();
}

}  // namespace platform
