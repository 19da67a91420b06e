// Handing a link to the desktop: xdg-open, the freedesktop.org command that opens a URI with
// the program the user chose for its kind (a softphone or a linked mobile phone for tel:),
// run directly with the URI as its one argument, never through a shell.
#pragma once

#include <string>

namespace platform {

// Opens the URI with xdg-open, found on PATH. True when xdg-open took it (ended well, or is
// still busy with it after a few seconds, as a program it starts may keep it); otherwise
// `reason` says why not: xdg-open missing, no program for the link, the program failing.
bool open_uri(const std::string& uri, std::string& reason);

}  // namespace platform
