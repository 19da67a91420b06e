// An input file read a piece at a time, so that a command handles an input of any size in
// little memory: the readers of CSV and JSON take its bytes one by one with a look ahead.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/code_page.h"

// A problem of an input at its line (from 1) and, where it is known, its column (characters
// from 1; 0 when the problem is the line's as a whole).
struct InputProblem {
  int line = 0;
  std::string message;
  int column = 0;
};

// "FILE:LINE: MESSAGE" or "FILE:LINE:COLUMN: MESSAGE", the way compilers name a place.
std::string problem_text(const std::string& file, const InputProblem& problem);

// Puts the problems from `from` on in the order of the file, by line and then column.
void order_problems(std::vector<InputProblem>& problems, std::size_t from = 0);

// What stopped a UTF-8 text from becoming the database files' bytes: a character that code
// page 437 lacks, or bytes that are not UTF-8.
std::string utf8_problem(const platform::Utf8Failure& failure);

// The column (from 1) of the byte at `byte` of a line, counted in characters.
int column_at(std::string_view line, std::size_t byte);

class InputBytes {
 public:
  // Reads the file at path, or the standard input for "-"; opened() tells whether it could be.
  explicit InputBytes(const std::string& path);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // From the start on, the file is read as UTF-8 and its characters are given as the bytes of
  // the database files' character set: a byte-order mark is dropped, and a character the code
  // page lacks, or bytes that are not UTF-8, give a '?' and a problem at its line and column.
  void read_utf8();

  bool opened() const { return file_ != nullptr; }
  // The byte `ahead` places on (0 = the next one), or -1 past the end.
  int peek(std::size_t ahead = 0) {
    if (at_ + ahead >= end_ && !fill(ahead + 1)) return -1;
    return static_cast<unsigned char>(buffer_[at_ + ahead]);
  }
  // Takes the next byte, -1 past the end.
  int get() {
    int c = peek();
    if (c >= 0) ++at_;
    return c;
  }
  // The problems of reading UTF-8 met so far, taken out in the order of the file.
  std::vector<InputProblem> take_problems();
  // The system's reason when opening or reading failed, else empty.
  const std::string& failure() const { return failure_; }
  // How the input is named in messages: its path, or "stdin".
  const std::string& name() const { return name_; }

 private:
  bool fill(std::size_t wanted);
  bool read_more(std::vector<char>& buffer, std::size_t& end);
  bool decode_one();

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::string failure_;
  std::string name_;

  // Reading UTF-8: the file's bytes wait in raw_ until they are converted into buffer_.
  bool utf8_ = false;
  bool raw_ended_ = false;
  std::vector<char> raw_;
  std::size_t raw_at_ = 0;
  std::size_t raw_end_ = 0;
  std::size_t characters_ = 0;  // characters read so far
  int line_ = 1;
  int column_ = 1;
  std::vector<InputProblem> problems_;
};
