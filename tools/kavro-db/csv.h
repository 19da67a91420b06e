// Comma-separated files as the data tool reads and writes them: one row per line (LF or CR LF),
// fields quoted with double quotes when they hold a comma, a quote or a line break, and a quote
// inside a quoted field written twice. Bytes are kept as they are; nothing is trimmed.
#pragma once

#include <string>
#include <vector>

struct CsvRow {
  int line = 0;  // the line of the file on which the row starts, from 1
  std::vector<std::string> fields;
};

struct CsvProblem {
  int line = 0;
  std::string message;
};

// Splits the whole text into rows. Empty lines are skipped; a UTF-8 byte-order mark at the
// start is ignored. Returns false, with the problems found, when the text is not well formed
// (a quote left open, text after a closing quote).
bool read_csv(const std::string& text, std::vector<CsvRow>& rows,
              std::vector<CsvProblem>& problems);

// One row as a line of the file, ending in LF.
std::string csv_line(const std::vector<std::string>& fields);
