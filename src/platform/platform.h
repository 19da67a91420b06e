// The platform layer in one include: everything the system knows of the machine.
// Serial port (the dialer) and printer status come with their features in serial.h and
// printer.h.
#pragma once

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/traps.h"

namespace platform {

// Chooses and starts the backend from KAVRO_VIDEO (sdl or headless) and enters graphics mode.
// Safe to call more than once.
void start_graphics();
bool graphics_started();

// Why the backend of KAVRO_VIDEO could not start here, in a sentence that names the way out
// (KAVRO_VIDEO=headless), or "" when it can: a program that starts the module can say so at
// once instead of starting it into nowhere.
std::string backend_problem();

// Gives the headless backend a description of what the program is waiting on, used in the
// message when the input script is used up ("screen_code 901 ..."), so a test never hangs.
void set_wait_description(std::function<std::string()> describe);

// The window's title, in UTF-8: the last one set, or the organizer's name before any.
void set_window_title(const std::string& title);
std::string window_title();

// Called on the way out (exit or overlay): the backend finishes (KAVRO_SHOT_AT_EXIT, window).
void finish_backend();

}  // namespace platform
