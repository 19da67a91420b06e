// Reading and writing comma-separated rows for the data tool.
#include "csv.h"

bool read_csv(const std::string& text, std::vector<CsvRow>& rows,
              std::vector<CsvProblem>& problems) {
  std::size_t at = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  int line = 1;
  bool well_formed = true;
  while (at < text.size()) {
    // A row: fields up to the end of a line outside quotes.
    CsvRow row;
    row.line = line;
    std::string field;
    bool row_ended = false;
    bool row_bad = false;
    while (!row_ended) {
      if (at < text.size() && text[at] == '"') {
        int opened_on = line;
        ++at;
        bool closed = false;
        while (at < text.size()) {
          char c = text[at++];
          if (c == '"') {
            if (at < text.size() && text[at] == '"') {
              field += '"';
              ++at;
            } else {
              closed = true;
              break;
            }
          } else {
            if (c == '\n') ++line;
            field += c;
          }
        }
        if (!closed) {
          problems.push_back({opened_on, "a quoted field is not closed"});
          return false;
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\n' &&
            !(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
          if (!row_bad) problems.push_back({line, "text after the closing quote of a field"});
          row_bad = true;
          well_formed = false;
          // Skip to the end of the field so that the next rows are still read.
          while (at < text.size() && text[at] != ',' && text[at] != '\n') ++at;
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\n') {
          if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') break;
          field += text[at++];
        }
      }
      row.fields.push_back(std::move(field));
      field.clear();
      if (at >= text.size()) {
        row_ended = true;
      } else if (text[at] == ',') {
        ++at;
      } else {
        at += text[at] == '\r' ? 2 : 1;
        ++line;
        row_ended = true;
      }
    }
    bool empty_line = row.fields.size() == 1 && row.fields[0].empty();
    if (!empty_line && !row_bad) rows.push_back(std::move(row));
  }
  return well_formed;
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
