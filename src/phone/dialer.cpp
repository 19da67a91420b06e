// The modem dialer: the "Phone Dialer Action Window" with its Dial, Help and Exit keycons and
// the area-code button, the dialing sequence on COM1 (open, wait for DSR, set the modem up,
// dial, read its result, close), and the entry of the local area code.
#include "phone/dialer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "help/help_screens.h"
#include "help/hover_help.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/code_page.h"
#include "platform/input.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/keys.h"
#include "ui/screen_input.h"
#include "ui/windows.h"

namespace {

// The modem's set-up: echo on, loud speaker volume, speaker off, 7 seconds' wait for dial
// tone, 60 seconds' wait for carrier, 115 ms tones, word results, results on, no answering.
constexpr const char* kModemSetUp = "!AT E1 L3 M0 S6=7 S7=60 S11=115 V1 Q0 S0=0!";
// Hangs the modem up where no DTR line can do it.
constexpr const char* kModemHangUp = "ATH0!";

// Ticks the modem may take to dial and give its result (dial tone wait, then the digits).
constexpr int kDialResultTicks = 273;
// Ticks the user has to pick up the telephone once the modem has dialed.
constexpr int kHandsetTicks = 260;

constexpr int kStatusX = 185;
constexpr int kStatusY = 295;
constexpr int kPromptY = 316;

// Message of a number that holds characters no dial string may hold.
constexpr int kNumberNotDialable = 397;

void SetHelpTopic(const char* topic) { std::memcpy(shared_state.help_topic, topic, 4); }

// Text pieces drawn one after another from x, each in its colour, in the current font.
void DrawPieces(int x, int y, std::initializer_list<TextPiece> pieces) {
  for (const TextPiece& piece : pieces) {
    platform::set_text_colors(piece.color, 15);
    platform::draw_text(x, y, piece.text);
    x += platform::text_width(piece.text);
  }
}

void ClearStatus() { FilledBox(15, kStatusX, kStatusY, 400, kStatusY + 13); }

void ShowStatus(const char* text, int color) {
  SolidDrawing();
  ClearStatus();
  SetBodyStyle(color);
  platform::draw_text(kStatusX, kStatusY, text);
}

// The line under the status line: what a key does now.
void ShowKeyPrompt(const char* what) {
  SolidDrawing();
  FilledBox(15, kStatusX, kPromptY, 555, kPromptY + 8);
  SetBarLabelStyle(5);
  DrawPieces(kStatusX, kPromptY, {{"Type Any Key to ", 5}, {what, 4}});
}

// Reads a waiting key (both halves of an extended key) and drops it. True when there was one.
bool TakeWaitingKey() {
  if (!platform::key_waiting()) return false;
  if (platform::read_key() == 0) platform::read_key();
  return true;
}

// A key pressed while dialing cancels it.
bool KeyCancels() {
  if (!TakeWaitingKey()) return false;
  TerminateDial("Aborted by user");
  return true;
}

bool AreaCodeSet(const char* code) {
  if (std::strncmp(code, "000", 3) == 0) return false;
  for (int i = 0; i < 3; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(code[i]))) return false;
  }
  return true;
}

bool Printable(unsigned char c) { return platform::cp437_printable(c); }

// ---------------------------------------------------------------------------------------------
// The dialing sequence.

// SendModemString; key_cancels says whether a key cancels the sending, as it does everywhere
// but in the hang-up.
int SendToModem(const char* s, bool show, bool key_cancels) {
  const int port = shared_state.dial_port;
  platform::serial_discard(port);
  platform::pause_ticks(4);
  int x = 200;
  // A modem that let one character go without an echo is not waited for again.
  bool echoing = true;
  for (const char* p = s; *p != '\0'; ++p) {
    if (key_cancels && KeyCancels()) return 1;
    int c = *p & 0x7F;
    if (c == '!') {
      c = '\r';
    } else if (c == ' ') {
      platform::pause_ticks(4);
    } else if (c == '~') {
      platform::pause_ticks(9);
      c = ' ';
    } else if (c >= 'a' && c <= 'z') {
      c = c - 'a' + 'A';
    }
    const int put = platform::serial_put(port, c);
    if (put < 0) return put;
    platform::pause_ticks(2);
    const int echo = platform::serial_get(port, echoing ? 18 : 0);
    if (echo == platform::kSerialTimeout) {
      echoing = false;
      continue;
    }
    if (echo < 0) return echo;
    SetBodyStyle(5);
    // A long dial string runs on past the status line, where the digits are no longer drawn.
    const int width = platform::char_width(static_cast<unsigned char>(echo));
    if (show && (std::isdigit(echo) || echo == ':') && x + width <= 400) {
      const char text[2] = {static_cast<char>(echo), '\0'};
      platform::draw_text(x, kStatusY, text);
    }
    x += width + 2;
  }
  return 0;
}

enum class DialEnd { kDone, kCancelled, kFailed };

// "Terminating: " and what failed on the status line, and why in a strip of its own just above
// the window, as wide as the window; a reason too wide for it is cut at its end.
void ShowFailure(const char* what, const std::string& why) {
  SolidDrawing();
  ClearStatus();
  SetBodyStyle(4);
  DrawPieces(kStatusX, kStatusY, {{"Terminating: ", 4}, {what, 5}});
  FilledBox(15, 75, 224, 565, 246);
  OutlineBox(5, 75, 224, 565, 246);
  OutlineBox(5, 76, 225, 564, 245);
  SetBodyStyle(4, 1, platform::kAlignCentre);
  constexpr int kStripWidth = 561 - 79 - 16;
  std::string text = why;
  while (text.size() > 3 && platform::text_width(text.c_str()) > kStripWidth) {
    text.erase(text.size() - (text.compare(text.size() - 3, 3, "...") == 0 ? 4 : 3));
    text += "...";
  }
  platform::set_text_clip(79, 228, 561, 242);
  platform::draw_text(320, 228, text.c_str());
  platform::clear_text_clip();
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
}

// A failing port: the port closed, "Terminating: Port Error" and the kit's text, a long device
// name in it shortened so that the words around it show.
DialEnd PortFailed(int error) {
  platform::serial_close(shared_state.dial_port);
  ShowFailure("Port Error",
              FittedPortErrorText(platform::serial_error_text(error),
                                  platform::serial_device_name(shared_state.dial_port),
                                  561 - 79 - 16));
  return DialEnd::kFailed;
}

// The modem's result line after the dial ("OK", "BUSY", "NO DIALTONE", "NO CARRIER" ...), or
// "" when it gave none in time. 0, 1 when a key cancelled, or the port's error code.
int ReadModemResult(std::string& result) {
  const int port = shared_state.dial_port;
  result.clear();
  int waited = 0;
  while (true) {
    const int c = platform::serial_get(port, 9);
    if (c == platform::kSerialTimeout) {
      if (KeyCancels()) return 1;
      waited += 9;
      if (waited >= kDialResultTicks) return 0;
      continue;
    }
    if (c < 0) return c;
    if (c == '\r' || c == '\n') continue;
    result += static_cast<char>(c);
    break;
  }
  while (true) {
    const int c = platform::serial_get(port, 18);
    if (c == platform::kSerialTimeout || c == '\r' || c == '\n') return 0;
    if (c < 0) return c;
    result += static_cast<char>(c);
  }
}

// The pause in which the user picks up the telephone; a key only ends it sooner.
void WaitForHandset() {
  const std::uint32_t end = platform::bios_ticks() + kHandsetTicks;
  while (platform::bios_ticks() < end) {
    if (TakeWaitingKey()) return;
    platform::pause_ticks(1);
  }
}

DialEnd RunDialSteps() {
  const int port = shared_state.dial_port;
  int error = platform::serial_attach_buffer(port, 0);
  if (error == 0) {
    error = platform::serial_set_parameters(port, platform::kParityNone, platform::kOneStopBit,
                                            platform::kWordLength8);
  }
  if (error == 0) error = platform::serial_reset(port, shared_state.dial_baud_code);
  if (error != 0) return PortFailed(error);

  platform::pause_ticks(18);
  error = platform::serial_set_dtr(port, true);
  if (error == 0) error = platform::serial_set_rts(port, true);
  if (error != 0) return PortFailed(error);

  ShowKeyPrompt("Cancel Dialing");
  ShowStatus("Initializing Dialer", 4);

  // The modem says it is there by raising DSR; the user may wait as long as they like.
  for (int n = 0;; ++n) {
    if (KeyCancels()) return DialEnd::kCancelled;
    const int dsr = platform::serial_dsr(port);
    if (dsr < 0) return PortFailed(dsr);
    if (dsr == 1) break;
    ClearStatus();
    SetBodyStyle(5);
    platform::draw_text(kStatusX + n * platform::text_width("."), kStatusY, ".");
    platform::pause_ticks(18);
  }

  int sent = SendModemString(kModemSetUp, false);
  if (sent == 1) return DialEnd::kCancelled;
  if (sent < 0) return PortFailed(sent);
  platform::pause_ticks(18);
  if (KeyCancels()) return DialEnd::kCancelled;
  const int reply = ExpectModemReply("OK");
  if (reply < 0) return PortFailed(reply);
  if (reply == 0) {
    TerminateDial("Expecting OK");
    return DialEnd::kFailed;
  }

  ShowStatus("Dialer Ready", 5);
  platform::pause_ticks(30);
  if (KeyCancels()) return DialEnd::kCancelled;
  ShowStatus("Dialing", 4);
  // The ";" inside the command line makes the modem go back to its commands once it has
  // dialed, leaving the line to the telephone.
  const std::string command = std::string("AT DT ") + shared_state.dial_number + ";!";
  sent = SendModemString(command.c_str(), true);
  if (sent == 1) return DialEnd::kCancelled;
  if (sent < 0) return PortFailed(sent);

  std::string result;
  const int read = ReadModemResult(result);
  if (read == 1) return DialEnd::kCancelled;
  if (read < 0) return PortFailed(read);
  if (!result.empty() && result != "OK") {
    TerminateDial(result.c_str());
    return DialEnd::kFailed;
  }

  ShowStatus("Pick Up Phone", 4);
  ShowKeyPrompt("Continue");
  WaitForHandset();
  // The modem leaves the line whatever the user pressed: the command for a modem that no DTR
  // line reaches, and DTR dropped as the port closes.
  SendToModem(kModemHangUp, false, false);
  platform::serial_close(port);
  return DialEnd::kDone;
}

// The number as a tel: link (RFC 3966): digits, "-" and "*" as they are, the other characters
// a dial string may hold ("," and "#") percent-encoded.
std::string TelUri(const std::string& dial) {
  std::string uri = "tel:";
  for (char c : dial) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '*') {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    }
  }
  return uri;
}

// Dialing without a modem: the number goes to the desktop as a tel: link, for the program the
// user chose for such links (a softphone, a mobile phone linked to the desktop), and the user
// picks up there. False when the desktop did not take it; the window then says why.
bool DialThroughDesktop(const std::string& dial) {
  ShowKeyPrompt("Continue");
  ShowStatus("Dialing", 4);
  std::string reason;
  if (!platform::open_uri(TelUri(dial), reason)) {
    ShowFailure("Not Dialed", reason);
    return false;
  }
  ShowStatus("Pick Up Phone", 4);
  WaitForHandset();
  return true;
}

// After a failure the window stays until the user has read why.
void WaitAfterFailure() {
  ShowKeyPrompt("Continue");
  platform::mouse_show();
  while (true) {
    if (TakeWaitingKey()) break;
    if (platform::mouse_presses(0).count > 0) break;
  }
  platform::mouse_hide();
}

// ---------------------------------------------------------------------------------------------
// The window.

// The area code's digits in the entry box.
void DrawAreaCodeEntry(const char* code) {
  SolidDrawing();
  FilledBox(15, 302, 181, 338, 193);
  SetBodyStyle(5, 2);
  platform::set_text_face(platform::kFaceTransparent);
  platform::draw_text(304, 181, code);
}

void DrawDialerFrame() {
  SolidDrawing();
  FilledBox(5, 75, 250, 565, 330);
  FilledBox(13, 77, 252, 563, 328);
  FilledBox(5, 79, 253, 561, 259);
  FilledBox(15, 225, 252, 415, 260);
  OutlineBox(4, 225, 252, 415, 260);
  FilledBox(15, 79, 263, 561, 326);
  OutlineBox(5, 79, 263, 561, 326);
  OutlineBox(5, 80, 264, 560, 325);
  SetKeyLabelStyle(5);
  platform::set_text_align(platform::kAlignCentre, platform::kAlignTop);
  platform::draw_text(320, 253, "Phone Dialer Action Window");
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);

  shared_state.keycon_bar_layout = 20;
  shared_state.keycon_last = 2;
  shared_state.keycon_bar_param_c = -2;
  DrawBarKeycons(1, kBarLookRaised);
  SetBarLabelStyle(5, 49);
  platform::draw_text(113, 273, "Dial");
  platform::draw_text(412, 273, "Help");
  platform::draw_text(503, 273, "Exit");
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 575,
                      45);
  DrawWordButton(50, 25, 45);
}

// "Dial", the number as it will be dialed, character by character with 2 pixels between,
// and "?".
void DrawNumberLine(const std::string& number) {
  const std::string shown = ShownPhoneNumber(number, shared_state.local_area_code);
  SetBodyStyle(5);
  if (shown.empty()) {
    platform::draw_text(177, 275, "No Phone Number on File");
    return;
  }
  platform::draw_text(185, 275, "Dial");
  int x = 185 + platform::text_width("Dial ");
  platform::set_text_colors(4, 15);
  for (char c : shown) {
    const char text[2] = {c, '\0'};
    platform::draw_text(x, 275, text);
    x += platform::char_width(static_cast<unsigned char>(c)) + 2;
  }
  platform::set_text_colors(5, 15);
  platform::draw_text(x, 275, "?");
}

void DrawDialerWindow(const std::string& number) {
  DrawDialerFrame();
  DrawNumberLine(number);
}

// The hover box open over the window: 231, 33, 3320 the keycons, 2050 the area-code button,
// 46 the hover-help keycon.
int DialerHoverCode(int px, int py) {
  if (py >= 273 && py <= 304) {
    if (px >= 103 && px <= 147) return 231;
    if (px >= 403 && px <= 447) return 33;
    if (px >= 493 && px <= 537) return 3320;
  }
  if (Inside(px, py, 25, 45, 105, 73)) return 2050;
  if (Inside(px, py, 575, 45, 625, 73)) return 46;
  return 0;
}

void UpdateDialerHover(int px, int py, int& state) {
  const int code = DialerHoverCode(px, py);
  if (code == state) return;
  if (state != 0) {
    if (platform::key_waiting()) return;
    show_hover_help(kHoverClose, shared_state.help_box_x, shared_state.help_box_y);
    state = 0;
  }
  if (code == 0) return;
  switch (code) {
    case 231: show_hover_help(code, 50, 220); break;
    case 33: show_hover_help(code, 350, 220); break;
    case 3320: show_hover_help(code, 440, 220); break;
    case 2050: show_hover_help(code, 0, 81); break;
    default: show_hover_help(code, 490, 81); break;
  }
  state = code;
}

void CloseDialerHover(int& state) {
  if (state == 0) return;
  show_hover_help(kHoverClose, shared_state.help_box_x, shared_state.help_box_y);
  state = 0;
}

void ShowDialerHelp() {
  shared_state.last_key = kF10;
  PressKeycon();
  SetHelpTopic("075");
  show_help();
  platform::mouse_set_range(10, 40, 630, 340);
  shared_state.last_key = 0;
}

// What the window does for a key (F-keys as 0x100 | scan code). True when the window ends.
bool TakeDialerKey(int key, const std::string& number) {
  switch (key) {
    case 0x100 | kF9: {
      if (number.empty()) {
        ShowMessage(398);
        return false;
      }
      std::string dial;
      if (!DialStringOf(number, shared_state.local_area_code, dial)) {
        ShowMessage(kNumberNotDialable);
        return false;
      }
      shared_state.last_key = kF9;
      PressKeycon();
      if (platform::serial_dials_by_desktop(shared_state.dial_port) == 1) {
        if (!DialThroughDesktop(dial)) WaitAfterFailure();
        return true;
      }
      shared_state.dial_number = dial.c_str();
      DialNumber();
      shared_state.dial_number = nullptr;
      return true;
    }
    case 0x100 | kF10:
      ShowDialerHelp();
      return false;
    case kEsc:
      shared_state.last_key = kEsc;
      PressKeycon();
      return true;
    default:
      if ((key & 0x100) == 0) ShowMessage(1);
      return false;
  }
}

// SetAreaCode. True when three digits ended the entry by themselves and the user has not yet
// confirmed it with Enter.
bool EnterAreaCode() {
  const std::int16_t screen_code = shared_state.screen_code;
  const std::int16_t action_code = shared_state.action_code;
  const std::int16_t cursor_style = shared_state.cursor_style;
  char help_topic[4];
  std::memcpy(help_topic, shared_state.help_topic, 4);
  ShowStartNotice(196);
  SolidDrawing();
  FilledBox(15, 301, 180, 339, 194);
  OutlineBox(5, 301, 180, 339, 194);
  // The editor takes digits only on this screen code; F10 explains the dialer.
  shared_state.screen_code = kScreenAreaCode;
  SetHelpTopic("075");
  std::memset(shared_state.edit_buffer, 0, sizeof shared_state.edit_buffer);
  if (AreaCodeSet(shared_state.local_area_code)) {
    std::memcpy(shared_state.edit_buffer, shared_state.local_area_code, 3);
    DrawAreaCodeEntry(shared_state.edit_buffer);
    shared_state.action_code = kActionEdit;
  } else {
    shared_state.action_code = kActionNew;
  }
  // The small cursor belongs to this entry only.
  shared_state.cursor_style = 1;
  EditField(3, 304, 181, 337);
  shared_state.cursor_style = cursor_style;

  const char* entry = shared_state.edit_buffer;
  const bool stored =
      shared_state.last_key != kEsc && std::strlen(entry) == 3 && AreaCodeSet(entry);
  if (stored) {
    std::memcpy(shared_state.local_area_code, entry, 3);
    shared_state.local_area_code[3] = '\0';
    save_parameters(1, entry[0], entry[1], entry[2]);
  }
  const bool confirm_pending = stored && shared_state.last_key != kEnter;
  if (confirm_pending) {
    // The editor scrolled its text to make room for a cursor after the last digit: the whole
    // code is shown for a moment, or until the next key.
    DrawAreaCodeEntry(entry);
    const std::uint32_t end = platform::bios_ticks() + 18;
    while (platform::bios_ticks() < end && !platform::key_waiting()) platform::pause_ticks(1);
  }
  ShowStartNotice(201);
  std::memcpy(shared_state.help_topic, help_topic, 4);
  shared_state.screen_code = screen_code;
  shared_state.action_code = action_code;
  return confirm_pending;
}

}  // namespace

std::string CardPhoneNumber(const char* stored) {
  if (!Printable(static_cast<unsigned char>(stored[0]))) return "";
  std::string number;
  for (int i = 0; i < 25 && stored[i] != '\0'; ++i) {
    if (Printable(static_cast<unsigned char>(stored[i]))) number += stored[i];
  }
  // Blanks count only inside the number.
  while (!number.empty() && number.back() == ' ') number.pop_back();
  return number;
}

bool DialStringOf(const std::string& number, const char* local_area_code, std::string& dial) {
  dial.clear();
  std::string text;
  for (char c : number) {
    if (c == ' ' || c == '(' || c == ')') continue;
    if (!std::isdigit(static_cast<unsigned char>(c)) && std::strchr("-,*#", c) == nullptr) {
      return false;
    }
    text += c;
  }
  if (text.empty()) return false;

  // The leading digits and dashes are the number itself; pauses, codes and an extension follow.
  const std::size_t end = text.find_first_not_of("0123456789-");
  const std::string rest = end == std::string::npos ? "" : text.substr(end);
  std::string digits;
  for (char c : text.substr(0, end)) {
    if (c != '-') digits += c;
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  if (digits.size() == 7) {
    dial = digits.substr(0, 3) + "-" + digits.substr(3) + rest;
  } else if (digits.size() == 10) {
    const std::string local = digits.substr(3, 3) + "-" + digits.substr(6);
    const bool own_area =
        AreaCodeSet(local_area_code) && digits.compare(0, 3, local_area_code, 3) == 0;
    dial = (own_area ? "1-" : "1-" + digits.substr(0, 3) + "-") + local + rest;
  } else {
    dial = text;
  }
  return true;
}

std::string ShownPhoneNumber(const std::string& number, const char* local_area_code) {
  std::string dial;
  return DialStringOf(number, local_area_code, dial) ? dial : number;
}

std::string FittedPortErrorText(const std::string& text, const std::string& device, int width) {
  const std::size_t at = device.empty() ? std::string::npos : text.find(device);
  if (platform::text_width(text.c_str()) <= width || at == std::string::npos) return text;
  // Characters are taken from the middle of the name until the whole line fits.
  const std::string before = text.substr(0, at);
  const std::string after = text.substr(at + device.size());
  for (std::size_t kept = device.size(); kept > 0; --kept) {
    const std::size_t head = (kept + 1) / 2;
    const std::string shortened =
        before + device.substr(0, head) + "..." + device.substr(device.size() - (kept - head)) +
        after;
    if (platform::text_width(shortened.c_str()) <= width) return shortened;
  }
  return before + "..." + after;
}

int SendModemString(const char* s, bool show) { return SendToModem(s, show, true); }

int ExpectModemReply(const char* t) {
  const int port = shared_state.dial_port;
  while (true) {
    const int c = platform::serial_get(port, 36);
    if (c == platform::kSerialTimeout) break;
    if (c < 0) return c;
    if (c == '\r' || c == '\n') {
      platform::pause_ticks(3);
      continue;
    }
    platform::serial_push_back(port, c);
    break;
  }
  for (const char* p = t; *p != '\0'; ++p) {
    const int c = platform::serial_get(port, 18);
    if (c < 0 && c != platform::kSerialTimeout) return c;
    if (c != static_cast<unsigned char>(*p)) return 0;
  }
  const int last = platform::serial_get(port, 18);
  if (last < 0 && last != platform::kSerialTimeout) return last;
  return 1;
}

void TerminateDial(const char* reason) {
  platform::serial_break(shared_state.dial_port);
  SolidDrawing();
  ClearStatus();
  SetBodyStyle(4);
  DrawPieces(kStatusX, kStatusY, {{"Terminating: ", 4}, {reason, 5}});
  platform::pause_ticks(18);
  platform::serial_close(shared_state.dial_port);
}

void DialNumber() {
  const DialEnd end = RunDialSteps();
  // Whichever way the steps ended, the port is closed now.
  platform::serial_close(shared_state.dial_port);
  if (end == DialEnd::kFailed) WaitAfterFailure();
}

void SetAreaCode() { EnterAreaCode(); }

void RunDialer() {
  const std::string number = CardPhoneNumber(shared_state.phone_record + 123);
  DrawDialerWindow(number);
  // Three digits end the area code's entry; the Enter that the user may still press after
  // them only confirms it.
  bool confirm_pending = false;
  if (!number.empty() && !AreaCodeSet(shared_state.local_area_code)) {
    confirm_pending = EnterAreaCode();
    DrawDialerWindow(number);
  }

  int hover = 0;
  int pause = 4;
  while (true) {
    platform::pause_ticks(pause);
    pause = 6;
    // The right button does nothing here.
    const ScreenInput input =
        WaitForScreenInput(false, [&](int x, int y) { UpdateDialerHover(x, y, hover); });
    CloseDialerHover(hover);
    if (confirm_pending) {
      confirm_pending = false;
      // A click here is no key, so the editor would still wait for the code's confirmation.
      if (input.key == 0) ForgetFilledField();
      if (input.key == kEnter) continue;
    }

    const platform::ButtonEvents& click = input.press;
    bool ended = false;
    if (input.key == (0x100 | kF6) ||
        (input.key == 0 && Inside(click.x, click.y, 25, 45, 105, 73))) {
      DrawWordButton(55, 25, 45);
      confirm_pending = EnterAreaCode();
      DrawDialerWindow(number);
    } else if (input.key != 0) {
      ended = TakeDialerKey(input.key, number);
    } else if (Inside(click.x, click.y, 575, 45, 625, 73)) {
      shared_state.hover_help_on = shared_state.hover_help_on == 1 ? 0 : 1;
      DrawMouseHelpKeycon(
          shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 575, 45);
      pause = 9;
    } else if (click.y >= 283 && click.y <= 314 && click.x >= 75 && click.x <= 565) {
      if (click.x >= 103 && click.x <= 147) {
        ended = TakeDialerKey(0x100 | kF9, number);
      } else if (click.x >= 403 && click.x <= 447) {
        ShowDialerHelp();
      } else {
        // The Exit keycon, or anywhere else in the keycon strip.
        ended = true;
      }
    }
    if (ended) break;
  }
  if (shared_state.program_code == kProgramPhoneList) shared_state.action_code = kActionLeave;
}
