// Smoke test of the real sdl window, driven as a user would: a private Xvfb server, the window
// probe (tools/kavro-window-probe) started with KAVRO_VIDEO=sdl, a key and a click sent with
// xdotool, and the window's pixels read back with xwd at the scaled positions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool have_program(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A started child process with its stdout readable line by line.
struct Child {
  pid_t pid = -1;
  std::FILE* output = nullptr;
};

Child start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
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

std::string read_line(const Child& child) {
  char buffer[256];
  if (child.output == nullptr || std::fgets(buffer, sizeof buffer, child.output) == nullptr) {
    return "(end of output)";
  }
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

int wait_child(Child& child) {
  if (child.output != nullptr) std::fclose(child.output);
  child.output = nullptr;
  int status = 0;
  waitpid(child.pid, &status, 0);
  child.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string run(const std::string& display, const std::string& command) {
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

bool read_xwd(const std::string& path, WindowImage& image) {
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

// The window pixel in the middle of those that show screen pixel (x, y).
int window_x(const WindowImage& image, int x) { return (2 * x + 1) * image.width / 1280; }
int window_y(const WindowImage& image, int y) { return (2 * y + 1) * image.height / 700; }

constexpr std::uint32_t kGreen = 0x00AA00, kYellow = 0xFFFF55, kWhite = 0xFFFFFF,
                        kMagenta = 0xAA00AA;

TEST(SdlWindow, ShowsThePageTakesKeysAndClicks) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  std::string probe = std::string(KAVRO_BUILD_DIR) + "/kavro-window-probe";
  ASSERT_EQ(access(probe.c_str(), X_OK), 0) << "build the target kavro-window-probe first";

  // Xvfb picks a free display itself and writes its number once it is ready.
  Child server = start_child(
      {"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, {});
  // Whatever happens below, neither process outlives the test.
  struct EndBoth {
    Child* server;
    Child* window;
    ~EndBoth() {
      for (Child* child : {window, server}) {
        if (child->pid > 0) {
          kill(child->pid, SIGKILL);
          wait_child(*child);
        }
      }
    }
  };
  Child window;
  EndBoth end_both{&server, &window};
  std::string number = read_line(server);
  ASSERT_FALSE(number.empty() || number[0] == '(') << "Xvfb did not start";
  std::string display = ":" + number;

  window = start_child({probe}, {"DISPLAY=" + display, "KAVRO_VIDEO=sdl",
                                 "KAVRO_SCALE=", "KAVRO_ASPECT=", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(read_line(window), "ready 1");
  std::string id = run(display, "xdotool search --sync --name 'Sales Cycle Planner'");
  ASSERT_FALSE(id.empty());
  id = id.substr(0, id.find('\n'));

  // No window manager runs: the keyboard goes to the window under the pointer.
  run(display, "xdotool mousemove --window " + id + " 4 4 key F5");
  EXPECT_EQ(read_line(window), "ready 2 0 63");

  std::string dump = "/tmp/kavro-window-" + std::to_string(getpid()) + ".xwd";
  WindowImage image;
  ASSERT_EQ(run(display, "xwd -silent -id " + id + " -out " + dump), "");
  ASSERT_TRUE(read_xwd(dump, image));
  std::remove(dump.c_str());
  // The 640 x 350 page shown on the 4:3 screen at twice the size, as the desktop has room.
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 960);
  if (image.width == 1280 && image.height == 960) {
    struct Spot {
      int x, y;
      std::uint32_t rgb;
    };
    const Spot spots[] = {
        {10, 10, kGreen},     {310, 170, kGreen}, {330, 10, kYellow},   {629, 165, kYellow},
        {10, 180, kWhite},    {319, 349, kWhite}, {320, 175, kMagenta}, {639, 349, kMagenta},
        {101, 253, kWhite},    // inside the arrow pointer drawn at (100, 250)
        {100, 250, 0x000000},  // its black tip
        {130, 280, kGreen},    // the box under it, away from the pointer
    };
    for (const Spot& spot : spots) {
      EXPECT_EQ(image.at(window_x(image, spot.x), window_y(image, spot.y)), spot.rgb)
          << "screen pixel " << spot.x << ", " << spot.y;
    }
  }

  // A click in the middle of screen pixel (480, 80) comes back as that pixel.
  run(display, "xdotool mousemove --window " + id + " 961 220 click 1");
  EXPECT_EQ(read_line(window), "click 480 80");
  run(display, "xdotool key Escape");
  EXPECT_EQ(read_line(window), "bye");
  EXPECT_EQ(wait_child(window), 0);
}

}  // namespace
