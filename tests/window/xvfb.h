// Helpers of the window tests: a private Xvfb server, child processes with readable output,
// xdotool and xwd commands on that display, and window images read from xwd dumps.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xvfb {

inline bool have_program(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A started child process with its stdout readable line by line.
struct Child {
  pid_t pid = -1;
  std::FILE* output = nullptr;
};

inline Child start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  return {pid, fdopen(pipe_ends[0], "r")};
}

inline std::string read_line(const Child& child) {
  char buffer[256];
  if (child.output == nullptr || std::fgets(buffer, sizeof buffer, child.output) == nullptr) {
    return "(end of output)";
  }
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

inline int wait_child(Child& child) {
  if (child.output != nullptr) std::fclose(child.output);
  child.output = nullptr;
  int status = 0;
  waitpid(child.pid, &status, 0);
  child.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string run(const std::string& display, const std::string& command) {
  std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  std::FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// A window image read from an xwd dump of a true-colour (24 or 32 bits a pixel) window.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

inline bool read_xwd(const std::string& path, WindowImage& image) {
  std::ifstream file(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (data.size() < 100) return false;
  auto field = [&](int index) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + 4 * index;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  std::uint32_t header_size = field(0), width = field(4), height = field(5);
  std::uint32_t byte_order = field(7), bits_per_pixel = field(11), bytes_per_line = field(12);
  std::uint32_t red_mask = field(14), green_mask = field(15), blue_mask = field(16);
  std::uint32_t colours = field(19);
  std::size_t start = header_size + static_cast<std::size_t>(colours) * 12;
  if ((bits_per_pixel != 32 && bits_per_pixel != 24) ||
      data.size() < start + static_cast<std::size_t>(bytes_per_line) * height) {
    return false;
  }
  auto shift_of = [](std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  };
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgb.assign(static_cast<std::size_t>(width) * height, 0);
  int bytes = static_cast<int>(bits_per_pixel / 8);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + start +
                               static_cast<std::size_t>(y) * bytes_per_line + x * bytes;
      std::uint32_t value = 0;
      for (int i = 0; i < bytes; ++i) {
        int place = byte_order == 0 ? i : bytes - 1 - i;  // 0: least significant byte first
        value |= static_cast<std::uint32_t>(p[i]) << (8 * place);
      }
      std::uint32_t r = (value & red_mask) >> shift_of(red_mask);
      std::uint32_t g = (value & green_mask) >> shift_of(green_mask);
      std::uint32_t b = (value & blue_mask) >> shift_of(blue_mask);
      image.rgb[static_cast<std::size_t>(y) * width + x] = r << 16 | g << 8 | b;
    }
  }
  return true;
}

// Reads the window into an image through an xwd dump; false when xwd or the dump failed.
inline bool read_window(const std::string& display, const std::string& id, WindowImage& image) {
  static int dump_number = 0;
  std::string dump = "/tmp/kavro-window-" + std::to_string(getpid()) + "-" +
                     std::to_string(++dump_number) + ".xwd";
  bool read = run(display, "xwd -silent -id " + id + " -out " + dump) == "" && read_xwd(dump, image);
  std::remove(dump.c_str());
  return read;
}

// The smallest rectangle holding every pixel of the image that is not black (inclusive
// corners); right < left when the image is all black.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
inline Box lit_box(const WindowImage& image) {
  Box box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The window pixel in the middle of those that show screen pixel (x, y), for a picture placed
// at `box` in the window, or filling the whole window.
inline int shown_x(const Box& box, int x) { return box.left + (2 * x + 1) * box.width() / 1280; }
inline int shown_y(const Box& box, int y) { return box.top + (2 * y + 1) * box.height() / 700; }
inline Box whole(const WindowImage& image) { return {0, 0, image.width - 1, image.height - 1}; }
inline int window_x(const WindowImage& image, int x) { return shown_x(whole(image), x); }
inline int window_y(const WindowImage& image, int y) { return shown_y(whole(image), y); }

// Kills the children still running when the scope ends, so no process outlives a test.
struct EndAll {
  std::vector<Child*> children;
  ~EndAll() {
    for (Child* child : children) {
      if (child->pid > 0) {
        kill(child->pid, SIGKILL);
        wait_child(*child);
      }
    }
  }
};

// Starts Xvfb on a free display with a screen of that size and returns the display name
// (":N"), or "" when it failed.
inline std::string start_server(Child& server, const std::string& screen = "1600x1200x24") {
  server = start_child({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, {});
  std::string number = read_line(server);
  if (number.empty() || number[0] == '(') return "";
  return ":" + number;
}

}  // namespace xvfb
