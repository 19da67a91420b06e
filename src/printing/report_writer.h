// The one writer of the print and export files (SALESPLN, CALENDAR and TICKLER .PRN and .TXT):
// plain DOS text in shared_state.print_stream, every line feed written as CR LF, with the
// failures of creating or writing the file kept, so that a report that did not reach the disk
// is never shown as done.
#pragma once

#include <string>

// Creates (or empties) the file for writing into print_stream. False when it cannot be
// created: the user has been told (message 407) and nothing is to be written.
bool OpenReport(const char* file_name);

// Writes the text, each "\n" as CR LF.
void WriteReport(const std::string& text);
void WriteReportLineFeeds(int count);

// Closes the file. False when any of it could not be written: the user has been told
// (message 407) and the incomplete file is deleted.
bool CloseReport();
