// Stand-in for the printer output until the printer system is connected: nothing is sent and
// the caller is told so. The printer code replaces this file.
#include "platform/printer.h"

namespace platform {

int send_file_to_lpt1(const std::string& path) { return -1; }

}  // namespace platform
