// Comma-separated files as the data tool reads and writes them: one row per line (LF or CR LF),
// fields quoted with double quotes when they hold a comma, a quote or a line break, and a quote
// inside a quoted field written twice. Bytes are kept as they are (an input read as UTF-8 gives
// them converted already); nothing is trimmed.
#pragma once

#include <string>
#include <vector>

#include "input.h"

struct CsvRow {
  int line = 0;  // the line of the file on which the row starts, from 1
  std::vector<std::string> fields;
};

using CsvProblem = InputProblem;

// Takes the rows of an input one at a time. Empty lines are skipped; a UTF-8 byte-order mark
// at the start is ignored. A row with text after a closing quote is reported and skipped; a
// quote left open is reported and ends the input. The problems of an input read as UTF-8 come
// with the row they were met in.
class CsvReader {
 public:
  explicit CsvReader(InputBytes& input) : input_(input) {}
  // The next row that is well formed and not empty; false at the end. Problems found on the way
  // are added to the list.
  bool next(CsvRow& row, std::vector<CsvProblem>& problems);

 private:
  bool next_row(CsvRow& row, std::vector<CsvProblem>& problems);

  InputBytes& input_;
  int line_ = 1;
  bool started_ = false;
  bool ended_ = false;
};

// One row as a line of the file, ending in LF.
std::string csv_line(const std::vector<std::string>& fields);
