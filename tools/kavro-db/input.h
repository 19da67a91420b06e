// An input file read a piece at a time, so that a command handles an input of any size in
// little memory: the readers of CSV and JSON take its bytes one by one with a look ahead.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class InputBytes {
 public:
  // Reads the file at path, or the standard input for "-"; opened() tells whether it could be.
  explicit InputBytes(const std::string& path);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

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
  // The system's reason when opening or reading failed, else empty.
  const std::string& failure() const { return failure_; }
  // How the input is named in messages: its path, or "stdin".
  const std::string& name() const { return name_; }

 private:
  bool fill(std::size_t wanted);

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::string failure_;
  std::string name_;
};
