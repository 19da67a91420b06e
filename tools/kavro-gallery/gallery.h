// The table of named pictures the gallery can draw. A file of this folder adds its own
// pictures with a static registration:
//   static const bool registered = AddGalleryPicture({"message", "CODE", DrawMessage});
// so that `kavro-gallery FILE.png message:12` calls DrawMessage("12").
#pragma once

#include <functional>
#include <string>
#include <vector>

struct GalleryPicture {
  const char* name;
  const char* argument;  // what follows "name:" on the command line, or nullptr for none
  void (*draw)(const std::string& argument);
};

std::vector<GalleryPicture>& GalleryPictures();
bool AddGalleryPicture(const GalleryPicture& picture);

// Runs a screen that waits for input with a script that takes a shot while it waits and then
// gives it the script lines `answers`, and puts that shot on page 0. Ends the gallery when
// the screen took no shot, naming it by `what` ("menu", "window").
void ShowWhileWaiting(const std::function<void()>& screen, const std::string& answers,
                      const char* what);

// A small label centred on x with its top at y, to name a picture on the sheet.
void GalleryLabel(int x, int y, const char* text);
