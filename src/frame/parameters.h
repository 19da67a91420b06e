// The organizer parameters: the one record "2" of KAVPARAM.KDB, read into the shared state at
// start-up and written back whenever a screen changes one of its values (the keycon bar
// switch, the area code typed at the dialer).
#pragma once

// Reads the record into param_record and fills keycon_display, text_video_mode,
// local_area_code, param_field4, printer_state and param_field6_text. A missing database is
// silent: the shared state keeps its zero values.
void read_parameters();

// Writes the shared values back as record "2". When any of the four bytes is non-zero the
// area code and the two carried digits are cleaned of non-digits first (the dialer passes a
// non-zero byte and the three area-code characters; the keycon bar switch passes zeros).
// A missing database is silent; other failures show the database error window.
void save_parameters(char a, char b, char c, char d);
