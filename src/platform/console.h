// The text-mode console: the terminal the program was started from, used by the two
// text-mode pages (the refusal page and the font error page).
#pragma once

#include <string>

namespace platform {

void console_clear();                     // "cls"
void console_print(const std::string& text);  // as formatted console output, no translation
int console_read_key();                   // one key without echo; EOF counts as a key (-1)
void set_video_mode(int mode);            // text mode: leaves graphics (the window stays)

}  // namespace platform
