// The sdl backend: one SDL2 window showing page 0. The EGA monitor showed 640 x 350 pixels on
// a 4:3 tube, each pixel about 1.37 times taller than wide, so the picture has the shape of
// 640 x 480 (KAVRO_ASPECT=1: square pixels, 640 x 350), scaled with nearest neighbours. The
// window opens at the largest whole scale that fits the desktop (or KAVRO_SCALE); it may be
// resized, maximised or put in full screen (Alt+Enter), and the picture keeps its shape in the
// middle with black bars. Keys become BIOS keys (typed text its code-page bytes, the keys of the
// clipboard keys of their own), the pointer position is mapped back into 640 x 350, and every
// poll or pause pumps the events and shows the page when it changed.
//
// Waiting costs nothing: the program's loops poll the keyboard and the mouse without end, so a
// poll that finds nothing returns at once only a few times in each BIOS tick (enough for a
// loop to look at everything once and to see each tick), and then sleeps in the window
// system's own wait until an event comes or the next tick is due. The picture is compared
// with the one shown at most once a frame and sent to the window only when it differs.
#include <SDL.h>
#include <errno.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::uint64_t kPresentInterval = 16;  // milliseconds: at most 60 pictures a second
// Polls in one tick that find nothing and still return at once; the next one sleeps.
constexpr int kFreeEmptyPolls = 32;

int setting_number(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  return *end == '\0' ? static_cast<int>(value) : fallback;
}

bool setting_given(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0';
}

// The height of the picture's shape for a width of 640: the monitor's 4:3, or square pixels.
int shape_height() { return setting_number("KAVRO_ASPECT", 0) == 1 ? kScreenHeight : 480; }

// Where the picture lies in an area of width x height: as large as fits in its shape, in the
// middle, with black bars left and right or above and below.
SDL_Rect picture_place(int width, int height) {
  const int shape = shape_height();
  SDL_Rect place{0, 0, width, height};
  if (static_cast<long>(width) * shape > static_cast<long>(height) * kScreenWidth) {
    place.w = static_cast<int>((static_cast<long>(height) * kScreenWidth + shape / 2) / shape);
    place.x = (width - place.w) / 2;
  } else {
    place.h = static_cast<int>((static_cast<long>(width) * shape + kScreenWidth / 2) / kScreenWidth);
    place.y = (height - place.h) / 2;
  }
  return place;
}

// The largest whole scale at which the window fits the desktop's usable area (the screen less
// panels and docks), at least 1.
int fitting_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = std::min(usable.w / kScreenWidth, usable.h / shape_height());
  return std::clamp(scale, 1, 8);
}

// Opens SDL's video. The empty text, or why no window can be shown. With neither an X display
// nor a Wayland one SDL would fall back to drawing off screen, and the program would wait for
// a user who cannot see it; that is refused unless SDL_VIDEODRIVER names a driver.
std::string start_video() {
  // Ctrl-C and its kin in the terminal belong to the keyboard traps, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const std::string advice = "; set KAVRO_VIDEO=headless to run without a window";
  const bool driver_chosen = setting_given("SDL_VIDEODRIVER");
  const bool x11 = setting_given("DISPLAY");
  const bool wayland = setting_given("WAYLAND_DISPLAY");
  if (!driver_chosen && !x11 && !wayland) {
    return "there is no display (DISPLAY and WAYLAND_DISPLAY are not set)" + advice;
  }
  // Only the kind of display that is named is tried.
  if (!driver_chosen && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  const std::string display = x11 ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (driver_chosen) return SDL_GetError() + advice;
    return "cannot reach the display " + display + advice;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_chosen && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return "cannot reach the display " + display + advice;
  }
  return "";
}

// Keys that give no text, as BIOS keys: a control character, or ascii 0 and a scan code.
struct KeyMapping {
  SDL_Keycode sym;
  int ascii;
  int scan;
};
const KeyMapping kKeyMappings[] = {
    {SDLK_RETURN, 13, 0},
    {SDLK_KP_ENTER, 13, 0},
    {SDLK_ESCAPE, 27, 0},
    {SDLK_BACKSPACE, 8, 0},
    {SDLK_TAB, 9, 0},
    {SDLK_UP, 0, kScanUp},
    {SDLK_DOWN, 0, kScanDown},
    {SDLK_LEFT, 0, kScanLeft},
    {SDLK_RIGHT, 0, kScanRight},
    {SDLK_HOME, 0, kScanHome},
    {SDLK_END, 0, kScanEnd},
    {SDLK_INSERT, 0, kScanInsert},
    {SDLK_DELETE, 0, kScanDelete},
    {SDLK_PAGEUP, 0, kScanPageUp},
    {SDLK_PAGEDOWN, 0, kScanPageDown},
    {SDLK_F1, 0, 59},
    {SDLK_F2, 0, 60},
    {SDLK_F3, 0, 61},
    {SDLK_F4, 0, 62},
    {SDLK_F5, 0, 63},
    {SDLK_F6, 0, 64},
    {SDLK_F7, 0, 65},
    {SDLK_F8, 0, 66},
    {SDLK_F9, 0, 67},
    {SDLK_F10, 0, 68},
    {SDLK_F11, 0, kScanF11},
    {SDLK_F12, 0, kScanF12},
};

// False for keys the program never sees (their text, if any, comes as SDL_TEXTINPUT).
bool bios_key_of(const SDL_Keysym& key, int& ascii, int& scan) {
  if (key.sym == SDLK_TAB && (key.mod & KMOD_SHIFT)) {
    ascii = 0;
    scan = kScanShiftTab;
    return true;
  }
  for (const KeyMapping& mapping : kKeyMappings) {
    if (mapping.sym == key.sym) {
      ascii = mapping.ascii;
      scan = mapping.scan;
      return true;
    }
  }
  return false;
}

class SdlBackend : public Backend {
 public:
  void start() override {
    std::string problem = start_video();
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: cannot open the window: %s\n", program_invocation_short_name,
                   problem.c_str());
      std::exit(2);
    }
    int height = shape_height();
    int scale = setting_number("KAVRO_SCALE", 0);
    if (scale < 1 || scale > 8) scale = fitting_scale();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window_ = SDL_CreateWindow(window_title().c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, kScreenWidth * scale, height * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, height / 2);
    set_title(window_title());
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr && window_ != nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ != nullptr) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight);
    }
    if (texture_ == nullptr) {
      std::fprintf(stderr, "cannot open the window: %s\n", SDL_GetError());
      std::exit(2);
    }
    // Shown only now: a renderer may have made the window again, and the desktop (and whoever
    // looks for the window) sees only the one that stays.
    SDL_ShowWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);  // the driver's own pointer is drawn over the page
    SDL_StartTextInput();
    must_present_ = true;
    show_when_changed();
  }

  void finish() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void poll_input() override {
    const bool input = pump_events();
    const bool compared = show_when_changed();
    const std::uint32_t tick = ticks_for_milliseconds(milliseconds());
    if (input || tick != tick_of_empty_polls_) {
      tick_of_empty_polls_ = tick;
      empty_polls_ = 0;
    }
    if (input || ++empty_polls_ <= kFreeEmptyPolls) return;
    // Nothing for a while in this tick: sleep until an event or the next tick.
    sleep_until(milliseconds_for_tick(tick + 1), compared);
  }

  void pause(int ticks) override {
    const std::uint64_t end =
        milliseconds_for_tick(ticks_for_milliseconds(milliseconds()) + static_cast<std::uint32_t>(ticks));
    while (milliseconds() < end) {
      pump_events();
      const bool compared = show_when_changed();
      sleep_until(end, compared);
    }
  }

  void waited(std::uint64_t) override {
    pump_events();
    show_when_changed();
  }

  std::uint64_t milliseconds() override { return real_milliseconds(); }

  void set_title(const std::string& title) override {
    if (window_ == nullptr) return;
    const bool ascii = std::all_of(title.begin(), title.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      SDL_SetWindowTitle(window_, title.c_str());
      return;
    }
    // The X11 window system takes a title beyond ASCII (_NET_WM_NAME in UTF-8) only while the
    // character type of the locale is UTF-8, which the program's "C" locale is not: it is for
    // the call.
    const std::string kept = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
    SDL_SetWindowTitle(window_, title.c_str());
    std::setlocale(LC_CTYPE, kept.c_str());
  }

  void move_pointer(int x, int y) override {
    // The user's pointer is taken along only while it is over the window.
    if (window_ == nullptr || SDL_GetMouseFocus() != window_) return;
    // Into the middle of the window pixels that show the screen pixel.
    SDL_Rect place = window_picture_place();
    SDL_WarpMouseInWindow(window_, place.x + (2 * x + 1) * place.w / (2 * kScreenWidth),
                          place.y + (2 * y + 1) * place.h / (2 * kScreenHeight));
    // The warp's own motion event would say the same; it is dropped so that it cannot undo a
    // later set position.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
  }

  std::string clipboard() override {
    char* text = SDL_GetClipboardText();  // "" when the clipboard holds no text
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
  }

  void set_clipboard(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

 private:
  // The picture's place in window coordinates, those of the mouse events.
  SDL_Rect window_picture_place() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return picture_place(width, height);
  }

  // The screen pixel shown at the middle of the window pixel, as the scaling picks it; a pointer
  // over a bar is taken to the nearest edge of the screen.
  void deliver_pointer(int window_x, int window_y) {
    SDL_Rect place = window_picture_place();
    if (place.w <= 0 || place.h <= 0) return;
    int x = (2 * (window_x - place.x) + 1) * kScreenWidth / (2 * place.w);
    int y = (2 * (window_y - place.y) + 1) * kScreenHeight / (2 * place.h);
    deliver_mouse_position(std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1));
  }

  // Alt+Enter, as in DOS emulators: full screen on the desktop's own resolution, or back.
  void toggle_full_screen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    must_present_ = true;
  }

  // Takes every event waiting; true when there was any.
  bool pump_events() {
    if (window_ == nullptr) return false;
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      any = true;
      switch (event.type) {
        case SDL_QUIT:
          deliver_close_request();
          break;
        case SDL_KEYDOWN: {
          const SDL_Keysym& key = event.key.keysym;
          if ((key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
            if (!event.key.repeat) toggle_full_screen();
            break;
          }
          // The desktop's keys of the clipboard.
          const bool ctrl_only = (key.mod & KMOD_CTRL) && !(key.mod & (KMOD_ALT | KMOD_SHIFT));
          if ((ctrl_only && key.sym == SDLK_v) ||
              (key.sym == SDLK_INSERT && (key.mod & KMOD_SHIFT) && !(key.mod & KMOD_CTRL))) {
            deliver_key(0, kScanPaste);
            break;
          }
          if (ctrl_only && key.sym == SDLK_c) {
            deliver_key(0, kScanCopy);
            break;
          }
          // Other Ctrl and Alt combinations are no keys of the program (the break keys are
          // trapped).
          if (key.mod & (KMOD_CTRL | KMOD_ALT)) break;
          int ascii = 0, scan = 0;
          if (bios_key_of(event.key.keysym, ascii, scan)) deliver_key(ascii, scan);
          break;
        }
        case SDL_TEXTINPUT:
          // What the keyboard, its dead keys, compose or an input method made of the keys.
          deliver_text(event.text.text);
          break;
        case SDL_MOUSEMOTION:
          deliver_pointer(event.motion.x, event.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          deliver_pointer(event.button.x, event.button.y);
          if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT) {
            deliver_mouse_button(event.button.button == SDL_BUTTON_LEFT ? 0 : 1,
                                 event.type == SDL_MOUSEBUTTONDOWN);
          }
          break;
        case SDL_MOUSEWHEEL: {
          int steps = event.wheel.y;
          if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
          if (steps != 0) deliver_key(0, steps > 0 ? kScanWheelUp : kScanWheelDown);
          break;
        }
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            must_present_ = true;
          }
          break;
        default:
          break;
      }
    }
    return any;
  }

  // When the next comparison of the picture is due: now when the window needs it, otherwise a
  // frame after the last one.
  std::uint64_t next_comparison() const {
    return must_present_ ? 0 : last_comparison_ + kPresentInterval;
  }

  // Shows the page when it differs from the picture in the window, at most once a frame.
  // True when it compared them (and the window now shows the page).
  bool show_when_changed() {
    if (texture_ == nullptr) return false;
    const std::uint64_t now = milliseconds();
    if (now < next_comparison()) return false;
    last_comparison_ = now;
    const bool text_mode = in_text_mode();
    if (!text_mode) compose_shown_screen(composed_);
    const bool same = text_mode == shown_text_mode_ &&
                      (text_mode || std::memcmp(composed_.pixel, shown_.pixel, sizeof shown_.pixel) == 0);
    if (same && !must_present_) return true;
    if (!text_mode) std::memcpy(shown_.pixel, composed_.pixel, sizeof shown_.pixel);
    shown_text_mode_ = text_mode;
    present();
    return true;
  }

  // Sleeps in the window system's wait until an event comes or the time `end` (in the clock's
  // milliseconds) has come. Unless the picture was compared just now, the program may have drawn
  // since: the sleep then ends when the next comparison is due, so that it is shown.
  void sleep_until(std::uint64_t end, bool compared) {
    const std::uint64_t now = milliseconds();
    if (!compared) end = std::min(end, std::max(next_comparison(), now));
    if (end <= now) return;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint64_t>(end - now, 1000)));
  }

  void present() {
    if (texture_ == nullptr) return;
    must_present_ = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    if (in_text_mode()) {
      // The program is on its text-mode console: the window goes dark meanwhile.
      for (int y = 0; y < kScreenHeight; ++y) {
        std::uint32_t* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < kScreenWidth; ++x) row[x] = 0xFF000000u;
      }
    } else {
      for (int y = 0; y < kScreenHeight; ++y) {
        std::uint32_t* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < kScreenWidth; ++x)
          row[x] = 0xFF000000u | kPalette[shown_.pixel[y][x] & 15];
      }
    }
    SDL_UnlockTexture(texture_);
    // The bars are black; the renderer's own size may differ from the window's on a dense screen.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_Rect place = picture_place(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool must_present_ = true;          // the window needs the picture whether it changed or not
  std::uint64_t last_comparison_ = 0;
  int empty_polls_ = 0;                // polls that found nothing in tick_of_empty_polls_
  std::uint32_t tick_of_empty_polls_ = 0;
  bool shown_text_mode_ = false;       // the window shows the dark of a text-mode page
  ShownScreen shown_{};                // the picture in the window
  ShownScreen composed_{};
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

std::string sdl_window_problem() {
  std::string problem = start_video();
  if (problem.empty()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return problem;
}

}  // namespace platform
