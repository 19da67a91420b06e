// The gallery's pictures of the drawing vocabulary: every keycon in every state, the key caps,
// the pop-up keycons, a screen title, found-count badges and the progress rows, on one sheet
// or one by one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/shared_state.h"
#include "gallery.h"
#include "ui/drawing.h"
#include "ui/keycons.h"

namespace {

// A numeric argument such as the 30 of "key:30"; anything else ends the run.
int NumberArgument(const std::string& argument) {
  char* end = nullptr;
  const long value = std::strtol(argument.c_str(), &end, 10);
  if (argument.empty() || *end != '\0' || value < -2147483647L || value > 2147483647L) {
    std::fprintf(stderr, "kavro-gallery: \"%s\" is not a number\n", argument.c_str());
    std::exit(2);
  }
  return static_cast<int>(value);
}

// One keycon in a state, with its name and state written `below` pixels under its point.
void Labelled(void (*draw)(int, int, int), const char* name, int state, int x, int y,
              int below = 31) {
  draw(state, x, y);
  const std::string label = std::string(name) + " " + std::to_string(state);
  GalleryLabel(x + 20, y + below, label.c_str());
}

// The printer stands on its point with its paper above: its label goes under the tray.
void LabelledPrinter(int state, int x, int y) {
  Labelled(DrawPrinterKeycon, "printer", state, x, y, 19);
}

void LabelledKeyKeycon(int code, int x, int y) {
  DrawKeyKeycon(code, x, y);
  const int width = code < 30 ? 40 : code < 100 ? 80 : 90;
  GalleryLabel(x + width / 2, y + 32, ("key " + std::to_string(code)).c_str());
}

void LabelledKeyCap(int code, int x, int y) {
  DrawKeyCap(code, x, y);
  GalleryLabel(x + 9, y + 21, std::to_string(code).c_str());
}

void DrawProgressRows() {
  // The upper row growing dark dots, the lower one the moving light dot with its count.
  for (int step = 10; step < 16; ++step) ShowProgressTick(step);
  shared_state.progress_count = 999;
  ShowProgressTick(103);
}

void DrawSheet(const std::string&) {
  DrawScreenTitle(" Keycon Gallery ", 320);

  const int states[2] = {5, 10};
  for (int k = 0; k < 2; ++k) {
    Labelled(DrawTicklerKeycon, "tickler", states[k], 30 + 58 * k, 80);
    Labelled(DrawCalendarKeycon, "calendar", states[k], 146 + 58 * k, 80);
    Labelled(DrawPhoneKeycon, "phone", states[k], 262 + 58 * k, 80);
    Labelled(DrawMouseHelpKeycon, "mouse", states[k], 378 + 58 * k, 80);
    Labelled(DrawHelpKeycon, "help", states[k], 494 + 58 * k, 80);
  }

  const int printer_states[3] = {5, 10, 3};
  for (int k = 0; k < 3; ++k) LabelledPrinter(printer_states[k], 30 + 55 * k, 139);
  const int narrow[8] = {5, 10, 15, 17, 20, 22, 25, 27};
  for (int k = 0; k < 8; ++k) LabelledKeyKeycon(narrow[k], 205 + 52 * k, 126);

  const int wide[6] = {30, 32, 40, 42, 100, 102};
  const int wide_x[6] = {30, 123, 216, 309, 402, 505};
  for (int k = 0; k < 6; ++k) LabelledKeyKeycon(wide[k], wide_x[k], 168);

  ShowFoundCount(0, 110, 212);
  ShowFoundCount(1, 110, 236);
  ShowFoundCount(2, 560, 224);
  DrawProgressRows();

  const int caps[16] = {0, 1, 8, 9, 15, 17, 20, 22, 25, 27, 30, 32, 40, 42, 100, 102};
  for (int k = 0; k < 16; ++k) LabelledKeyCap(caps[k], 40 + 36 * k, 262);

  // The pop-up keycons in the bar row, as with the keycon display off: the tickler as its
  // picture, the calendar flipped to its key, the phone flipped and active.
  shared_state.keycon_display = 9;
  keycon_shows_key()[1] = 1;
  keycon_shows_key()[2] = 1;
  DrawPopupKeycons();
  DrawPopupKeycon(2, kKeyconHighlighted);
  GalleryLabel(80, 315, "pop-up keycons");
  shared_state.keycon_display = 0;
  keycon_shows_key()[1] = 0;
  keycon_shows_key()[2] = 0;
}

void DrawTwoStates(void (*draw)(int, int, int), const char* name) {
  Labelled(draw, name, 5, 270, 150);
  Labelled(draw, name, 10, 330, 150);
}

const bool registered[] = {
    AddGalleryPicture({"sheet", nullptr, DrawSheet}),
    AddGalleryPicture(
        {"tickler", nullptr, [](const std::string&) { DrawTwoStates(DrawTicklerKeycon, "tickler"); }}),
    AddGalleryPicture({"calendar", nullptr,
                       [](const std::string&) { DrawTwoStates(DrawCalendarKeycon, "calendar"); }}),
    AddGalleryPicture(
        {"phone", nullptr, [](const std::string&) { DrawTwoStates(DrawPhoneKeycon, "phone"); }}),
    AddGalleryPicture({"mouse-help", nullptr,
                       [](const std::string&) { DrawTwoStates(DrawMouseHelpKeycon, "mouse"); }}),
    AddGalleryPicture(
        {"help", nullptr, [](const std::string&) { DrawTwoStates(DrawHelpKeycon, "help"); }}),
    AddGalleryPicture({"printer", nullptr,
                       [](const std::string&) {
                         LabelledPrinter(5, 240, 160);
                         LabelledPrinter(10, 300, 160);
                         LabelledPrinter(3, 360, 160);
                       }}),
    AddGalleryPicture({"key", "CODE",
                       [](const std::string& code) {
                         LabelledKeyKeycon(NumberArgument(code), 280, 150);
                       }}),
    AddGalleryPicture({"keycap", "CODE",
                       [](const std::string& code) {
                         LabelledKeyCap(NumberArgument(code), 310, 150);
                       }}),
    AddGalleryPicture({"popup", nullptr, [](const std::string&) { DrawPopupKeycons(); }}),
    AddGalleryPicture({"title", "TEXT",
                       [](const std::string& text) { DrawScreenTitle(text.c_str(), 320); }}),
    AddGalleryPicture({"found", "COUNT",
                       [](const std::string& count) {
                         ShowFoundCount(NumberArgument(count), 320, 80);
                       }}),
    AddGalleryPicture({"progress", nullptr, [](const std::string&) { DrawProgressRows(); }}),
};

}  // namespace
