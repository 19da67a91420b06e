// Reading an input file in pieces of 64 KiB, as it is or from UTF-8.
#include "input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

std::string problem_text(const std::string& file, const InputProblem& problem) {
  std::string place = file + ":" + std::to_string(problem.line);
  if (problem.column > 0) place += ":" + std::to_string(problem.column);
  return place + ": " + problem.message;
}

void order_problems(std::vector<InputProblem>& problems, std::size_t from) {
  std::stable_sort(problems.begin() + static_cast<std::ptrdiff_t>(from), problems.end(),
                   [](const InputProblem& a, const InputProblem& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
}

std::string utf8_problem(const platform::Utf8Failure& failure) {
  if (failure.bad_encoding) return "the text is not UTF-8 here";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(failure.code_point));
  std::string character;
  platform::append_utf8(&character, failure.code_point);
  return "\"" + character + "\" (" + code +
         ") is not in code page 437, the character set of the database files";
}

int column_at(std::string_view line, std::size_t byte) {
  return static_cast<int>(platform::utf8_length(line.substr(0, byte))) + 1;
}

InputBytes::InputBytes(const std::string& path)
    : buffer_(1 << 16), name_(path == "-" ? "stdin" : path) {
  if (path == "-") {
    file_ = stdin;
    return;
  }
  file_ = std::fopen(path.c_str(), "rb");
  owned_ = file_ != nullptr;
  if (file_ == nullptr) failure_ = std::strerror(errno);
}

InputBytes::~InputBytes() {
  if (owned_) std::fclose(file_);
}

void InputBytes::read_utf8() {
  utf8_ = true;
  raw_.resize(1 << 16);
}

std::vector<InputProblem> InputBytes::take_problems() {
  std::vector<InputProblem> taken;
  taken.swap(problems_);
  return taken;
}

// Reads more of the file after the bytes buffer[0, end); false at its end or on a failure.
bool InputBytes::read_more(std::vector<char>& buffer, std::size_t& end) {
  std::size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, file_);
  end += got;
  if (got == 0 && std::ferror(file_)) failure_ = std::strerror(errno);
  return got > 0;
}

// Converts the next character of the file into buffer_; false at the end of the file.
bool InputBytes::decode_one() {
  if (raw_end_ - raw_at_ < 4 && !raw_ended_) {
    // A character is at most four bytes: keep the rest at the front and read on.
    std::memmove(raw_.data(), raw_.data() + raw_at_, raw_end_ - raw_at_);
    raw_end_ -= raw_at_;
    raw_at_ = 0;
    while (raw_end_ < 4 && !raw_ended_) raw_ended_ = !read_more(raw_, raw_end_);
    if (!failure_.empty()) return false;
  }
  if (raw_at_ == raw_end_) return false;
  const std::string_view rest(raw_.data() + raw_at_, raw_end_ - raw_at_);
  const platform::Utf8Character character = platform::utf8_first(rest);
  raw_at_ += character.length == 0 ? 1 : character.length;
  if (characters_++ == 0 && character.length > 0 && character.code_point == 0xFEFF) return true;
  std::uint8_t byte = '?';
  if (character.length == 0 || !platform::unicode_to_cp437(character.code_point, &byte)) {
    byte = '?';
    platform::Utf8Failure failure;
    failure.bad_encoding = character.length == 0;
    failure.code_point = character.code_point;
    std::string message = utf8_problem(failure);
    if (failure.bad_encoding) message += " (--raw reads a file in the database files' own bytes)";
    problems_.push_back({line_, message, column_});
  }
  buffer_[end_++] = static_cast<char>(byte);
  if (byte == '\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  return true;
}

// Keeps the unread bytes at the front and reads more after them until `wanted` are there or the
// file ends.
bool InputBytes::fill(std::size_t wanted) {
  if (file_ == nullptr || !failure_.empty()) return false;
  if (at_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
  }
  while (end_ < wanted) {
    if (utf8_ ? !decode_one() : !read_more(buffer_, end_)) return false;
  }
  return true;
}
