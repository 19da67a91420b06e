// The headless backend: no window, input from the script of KAVRO_SCRIPT, virtual time. A
// pause costs nothing and moves the clock on; an input poll that hands nothing over moves it on
// by a small fixed step, so timings in the program's loops do not depend on the machine.
//
// Script commands are taken at input polls, in order, each only when the one before it is done:
// a key when the program has read the key before it, a click when the program has seen the
// press and the release. A script that is used up, or that the program stops reading, ends the
// run with exit code 3 and names what the program waited on, so a test can never hang.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/dos.h"
#include "platform/script.h"

namespace platform {
namespace {

constexpr std::uint64_t kPollStep = 5;               // milliseconds an empty poll takes
constexpr std::uint64_t kUsedUpMargin = 1000;        // idle polling allowed after the script
constexpr std::uint64_t kStalledMargin = 60 * 1000;  // polling while a key or click is unread

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend() {
    const char* path = std::getenv("KAVRO_SCRIPT");
    if (path == nullptr || *path == '\0') return;  // no script: used up from the start
    std::string error = load_script(path, script_);
    if (!error.empty()) {
      std::fprintf(stderr, "KAVRO_SCRIPT %s: %s\n", path, error.c_str());
      std::exit(2);
    }
    // A program that another one overlaid goes on with the script where that one stopped.
    const char* at = std::getenv("KAVRO_SCRIPT_AT");
    if (at != nullptr && *at != '\0') {
      const unsigned long next = std::strtoul(at, nullptr, 10);
      next_ = next < script_.commands.size() ? next : script_.commands.size();
    }
    unsetenv("KAVRO_SCRIPT_AT");
  }

  void start() override {}
  void finish() override {}
  // The environment survives the overlay.
  void hand_over() override { setenv("KAVRO_SCRIPT_AT", std::to_string(next_).c_str(), 1); }

  void poll_input() override {
    if (!take_commands()) {
      clock_ += kPollStep;
      check_progress();
    }
  }

  void pause(int ticks) override {
    std::uint32_t target = ticks_for_milliseconds(clock_) + static_cast<std::uint32_t>(ticks);
    clock_ = milliseconds_for_tick(target);
  }

  void waited(std::uint64_t milliseconds) override { clock_ += milliseconds; }

  std::uint64_t milliseconds() override { return clock_; }

  void move_pointer(int, int) override {}
  void set_title(const std::string&) override {}

  std::string clipboard() override { return clipboard_; }
  void set_clipboard(const std::string& text) override { clipboard_ = text; }

 private:
  // Takes the next commands that are due. True when input was handed to the program.
  bool take_commands() {
    if (release_button_ >= 0) {
      // The release comes only after the program has seen the press.
      if (mouse_presses_seen() == seen_at_press_) return false;
      deliver_mouse_button(release_button_, false);
      release_button_ = -1;
      return true;
    }
    while (keyboard_empty() && next_ < script_.commands.size()) {
      const ScriptCommand& command = script_.commands[next_];
      switch (command.action) {
        case ScriptAction::kShot:
          if (!write_png(page(0), command.text)) {
            std::fprintf(stderr, "KAVRO_SCRIPT line %d: cannot write %s\n", command.line,
                         command.text.c_str());
          }
          ++next_;
          continue;
        case ScriptAction::kWait:
          if (!waiting_) {
            waiting_ = true;
            wait_until_ =
                ticks_for_milliseconds(clock_) + static_cast<std::uint32_t>(command.ticks);
          }
          if (ticks_for_milliseconds(clock_) < wait_until_) return false;
          waiting_ = false;
          ++next_;
          continue;
        case ScriptAction::kKey:
          deliver_key(command.key.ascii, command.key.scan);
          ++next_;
          return true;
        case ScriptAction::kType: {
          // One character at a time, as the window's text input hands them over.
          const std::string_view rest = std::string_view(command.text).substr(typed_);
          const std::size_t length = utf8_first(rest).length;
          deliver_text(rest.substr(0, length));
          typed_ += length;
          if (typed_ == command.text.size()) {
            typed_ = 0;
            ++next_;
          }
          return true;
        }
        case ScriptAction::kClipboard:
          clipboard_ = command.text;
          ++next_;
          continue;
        case ScriptAction::kClose:
          deliver_close_request();
          ++next_;
          return true;
        case ScriptAction::kMove:
          deliver_mouse_position(command.x, command.y);
          ++next_;
          return true;
        case ScriptAction::kClick:
        case ScriptAction::kRightClick:
          release_button_ = command.action == ScriptAction::kClick ? 0 : 1;
          deliver_mouse_position(command.x, command.y);
          deliver_mouse_button(release_button_, true);
          seen_at_press_ = mouse_presses_seen();
          ++next_;
          return true;
      }
    }
    return false;
  }

  // Counts idle polling; ends the run when the script is used up or no longer read.
  void check_progress() {
    bool used_up = next_ == script_.commands.size() && release_button_ < 0 && keyboard_empty();
    if (used_up) {
      idle_ += kPollStep;
      stalled_ = 0;
      if (idle_ >= kUsedUpMargin) fail("used up");
      return;
    }
    idle_ = 0;
    bool unread = release_button_ >= 0 || !keyboard_empty();
    stalled_ = unread ? stalled_ + kPollStep : 0;
    if (stalled_ >= kStalledMargin) fail("not read");
  }

  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "input script %s while waiting: %s\n", what, wait_description().c_str());
    std::fflush(stderr);
    exit_program(3);
  }

  Script script_;
  std::string clipboard_;  // the clipboard of the run: what a clipboard command or a copy put
  std::size_t next_ = 0;   // the command now due
  std::size_t typed_ = 0;  // characters of a type command already handed over
  bool waiting_ = false;   // a wait command has begun
  std::uint32_t wait_until_ = 0;
  int release_button_ = -1;  // the button of a click still to be released
  std::uint64_t seen_at_press_ = 0;
  std::uint64_t clock_ = 0;    // virtual milliseconds since the start
  std::uint64_t idle_ = 0;     // polling time since the script was used up
  std::uint64_t stalled_ = 0;  // polling time while a key or click waits to be read
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform
