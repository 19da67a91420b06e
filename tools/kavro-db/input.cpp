// Reading an input file in pieces of 64 KiB.
#include "input.h"

#include <cerrno>
#include <cstring>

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
    std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
      if (std::ferror(file_)) failure_ = std::strerror(errno);
      return false;
    }
  }
  return true;
}
