// The content lines that iCalendar (RFC 5545) and vCard (RFC 6350) files are made of: a
// database text as an escaped TEXT value, and a line folded for writing.
#pragma once

#include <string>

// A text of the files (code page 437) as a TEXT value in UTF-8: backslash, semicolon and comma
// escaped with a backslash; control characters, which a text cannot hold on purpose, become
// blanks.
std::string escaped_text(const std::string& bytes);

// One content line, folded after every 75 octets (a continuation line begins with a blank,
// which counts) without cutting a UTF-8 character, each line ended by CR LF.
std::string folded_line(const std::string& line);
