// The printer on LPT1, as the printing feature reaches it. Sending a print file is what
// "TYPE file>LPT1" does (dos.cpp runs that command through here).
#pragma once

#include <string>

namespace platform {

// Sends the file, byte for byte, to the printer on LPT1. Returns 0 or -1.
int send_file_to_lpt1(const std::string& path);

}  // namespace platform
