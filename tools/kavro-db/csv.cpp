// Reading and writing comma-separated rows for the data tool.
#include "csv.h"

namespace {

// True at the end of a line: LF, or CR LF.
bool at_line_end(InputBytes& input) {
  int c = input.peek();
  return c == '\n' || (c == '\r' && input.peek(1) == '\n');
}

}  // namespace

bool CsvReader::next(CsvRow& row, std::vector<CsvProblem>& problems) {
  // The caller's list may already hold problems of earlier rows; only those added from here on are
  // sorted.
  const std::size_t before = problems.size();
  const bool more = next_row(row, problems);
  // The input's own problems are appended after the row's, whatever their lines, so the sort below
  // is needed to put both kinds in file order. This also runs when no row is left, so the last
  // problems are not lost.
  for (CsvProblem& found : input_.take_problems()) problems.push_back(std::move(found));
  order_problems(problems, before);
  return more;
}

bool CsvReader::next_row(CsvRow& row, std::vector<CsvProblem>& problems) {
  if (!started_) {
    started_ = true;
    // Looked for once, on the first call; the same three bytes later in the input are data.
    if (input_.peek() == 0xEF && input_.peek(1) == 0xBB && input_.peek(2) == 0xBF) {
      for (int i = 0; i < 3; ++i) input_.get();
    }
  }
  while (!ended_ && input_.peek() >= 0) {
    // A row: fields up to the end of a line outside quotes.
    row.line = line_;
    row.fields.clear();
    std::string field;
    bool row_ended = false;
    bool row_bad = false;
    while (!row_ended) {
      if (input_.peek() == '"') {
        // line_ moves on with each line break inside the quotes, so the opening line is kept for
        // the message.
        int opened_on = line_;
        input_.get();
        bool closed = false;
        for (int c = input_.get(); c >= 0; c = input_.get()) {
          if (c == '"') {
            // A quote followed by another stands for one quote: \"a\"\"b\" gives a\"b. Any other
            // follower means the field is closed.
            if (input_.peek() != '"') {
              closed = true;
              break;
            }
            input_.get();
          } else if (c == '\n') {
            ++line_;
          }
          field += static_cast<char>(c);
        }
        if (!closed) {
          problems.push_back({opened_on, "a quoted field is not closed"});
          // The open quote has swallowed the rest of the input, so later calls must return false
          // as well.
          ended_ = true;
          return false;
        }
        if (input_.peek() >= 0 && input_.peek() != ',' && !at_line_end(input_)) {
          // One report a row is enough, even when several of its fields are bad.
          if (!row_bad) problems.push_back({line_, "text after the closing quote of a field"});
          row_bad = true;
          // Skip to the end of the field so that the next rows are still read.
          while (input_.peek() >= 0 && input_.peek() != ',' && input_.peek() != '\n') input_.get();
        }
      } else {
        while (input_.peek() >= 0 && input_.peek() != ',' && !at_line_end(input_)) {
          field += static_cast<char>(input_.get());
        }
      }
      row.fields.push_back(std::move(field));
      field.clear();
      // Takes the delimiter that stopped the field. After a comma the loop goes on, so a row
      // ending in a comma gets a last empty field.
      int c = input_.get();
      if (c < 0) {
        row_ended = true;
      } else if (c != ',') {
        // An unquoted field stops at a CR only when LF follows, so this takes that LF.
        if (c == '\r') input_.get();
        ++line_;
        row_ended = true;
      }
    }
    // A line with a lone comma has two empty fields and is returned as a row.
    bool empty_line = row.fields.size() == 1 && row.fields[0].empty();
    if (!empty_line && !row_bad) return true;
  }
  return false;
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line += '"';
    for (char c : field) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += '\n';
  return line;
}
