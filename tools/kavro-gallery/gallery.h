// The table of named pictures the gallery can draw. A file of this folder adds its own
// pictures with a static registration:
//   static const bool registered = AddGalleryPicture({"message", "CODE", DrawMessage});
// so that `kavro-gallery FILE.png message:12` calls DrawMessage("12").
#pragma once

#include <string>
#include <vector>

struct GalleryPicture {
  const char* name;
  const char* argument;  // what follows "name:" on the command line, or nullptr for none
  void (*draw)(const std::string& argument);
};

std::vector<GalleryPicture>& GalleryPictures();
bool AddGalleryPicture(const GalleryPicture& picture);

// A small label centred on x with its top at y, to name a picture on the sheet.
void GalleryLabel(int x, int y, const char* text);
