// The gallery's pictures of the windows: every numbered message, the database error and
// "Database Doesn't Exist" windows, the busy panel, the selection prompt bar, the question
// about an existing schedule and the start notices. A window that waits for an answer is
// shown as it stood while it waited.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/schemas/database_windows.h"
#include "frame/shared_state.h"
#include "gallery.h"
#include "ui/windows.h"

namespace {

// A whole number such as the 53 of "dberror:53"; anything else ends the run.
int WholeNumber(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < -32768 || value > 32767) {
    std::fprintf(stderr, "kavro-gallery: \"%s\" is not a number\n", text.c_str());
    std::exit(2);
  }
  return static_cast<int>(value);
}

// Runs a window that waits for an answer with a script that takes a shot while it waits and
// then answers it (Esc, else N, else E, whichever the window takes first), and puts that shot
// on page 0.
void WhileWaiting(const std::function<void()>& window) {
  ShowWhileWaiting(window, "key ESC\nkey N\nkey E\n", "window");
}

bool WaitsForAnswer(int code) {
  switch (code) {
    case 6: case 36: case 37: case 21: case 22: case 97: case 82: case 86: case 87: case 96:
    case 403: case 404: case 100:
      return false;
    default:
      return true;
  }
}

// "CODE" or "CODE:SCREEN_RESULT", as in message:5:83.
void DrawMessage(const std::string& argument) {
  const auto colon = argument.find(':');
  const int code = WholeNumber(argument.substr(0, colon));
  if (colon != std::string::npos) {
    shared_state.screen_result = static_cast<std::int16_t>(WholeNumber(argument.substr(colon + 1)));
  }
  if (WaitsForAnswer(code)) {
    WhileWaiting([code] { ShowMessage(code); });
  } else {
    ShowMessage(code);  // a "Please Wait" window stays open
  }
}

const bool registered[] = {
    AddGalleryPicture({"message", "CODE", DrawMessage}),
    AddGalleryPicture({"dberror", "CODE",
                       [](const std::string& code) {
                         WhileWaiting([&] { show_database_error(WholeNumber(code)); });
                       }}),
    AddGalleryPicture({"dbmissing", "CODE",
                       [](const std::string& code) {
                         WhileWaiting([&] { show_database_missing(WholeNumber(code)); });
                       }}),
    AddGalleryPicture({"busy", "KIND",
                       [](const std::string& kind) { ShowBusyMessage(WholeNumber(kind)); }}),
    AddGalleryPicture({"prompt", nullptr,
                       [](const std::string&) { ShowSelectionPrompt(1, 100, 255); }}),
    AddGalleryPicture({"edit", "KIND",
                       [](const std::string& kind) {
                         WhileWaiting([&] { AskEditExisting(WholeNumber(kind)); });
                       }}),
    AddGalleryPicture({"start", "CODE",
                       [](const std::string& code) {
                         const int number = WholeNumber(code);
                         if (number == 196) {
                           ShowStartNotice(196);  // stays open for the area code
                         } else {
                           WhileWaiting([&] { ShowStartNotice(number); });
                         }
                       }}),
};

}  // namespace
