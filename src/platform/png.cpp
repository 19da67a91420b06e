// PNG files of pages: screenshots of the headless backend and the golden screens of the tests.
// A page is written as a palette PNG whose sixteen entries are the default EGA palette in index
// order, so a pixel's stored index is its palette index. The file carries no time stamp or
// other varying chunk and is always compressed the same way: the same page always gives the
// same bytes.
#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace platform {

bool write_png(const Page& source, const std::string& path) {
  for (const auto& row : source.pixel) {
    for (std::uint8_t index : row) {
      if (index > 15) return false;  // not a colour of the palette
    }
  }
  std::array<std::uint8_t, 16 * 3> colormap;
  for (int i = 0; i < 16; ++i) {
    colormap[i * 3] = static_cast<std::uint8_t>(kPalette[i] >> 16);
    colormap[i * 3 + 1] = static_cast<std::uint8_t>(kPalette[i] >> 8);
    colormap[i * 3 + 2] = static_cast<std::uint8_t>(kPalette[i]);
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  // On failure libpng removes the partly written file.
  int written = png_image_write_to_file(&image, path.c_str(), 0, &source.pixel[0][0],
                                        kScreenWidth, colormap.data());
  png_image_free(&image);
  return written != 0;
}

bool write_png_area(const Page& source, int x, int y, int width, int height, int scale,
                    int transparent, const std::string& path) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > kScreenWidth ||
      y + height > kScreenHeight || scale < 1 || scale > 16) {
    return false;
  }
  const int out_width = width * scale;
  const int out_height = height * scale;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(out_width) * out_height * 4);
  for (int row = 0; row < out_height; ++row) {
    for (int column = 0; column < out_width; ++column) {
      const std::uint8_t index = source.pixel[y + row / scale][x + column / scale];
      if (index > 15) return false;
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(row) * out_width + column) * 4];
      out[0] = static_cast<std::uint8_t>(kPalette[index] >> 16);
      out[1] = static_cast<std::uint8_t>(kPalette[index] >> 8);
      out[2] = static_cast<std::uint8_t>(kPalette[index]);
      out[3] = index == transparent ? 0 : 255;
    }
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(out_width);
  image.height = static_cast<png_uint_32>(out_height);
  image.format = PNG_FORMAT_RGBA;
  int written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
  png_image_free(&image);
  return written != 0;
}

// Any PNG of the screen's size is accepted as long as every pixel has one of the sixteen
// palette colours, so a golden file saved again by another program still reads. The target is
// changed only when the whole file was read.
bool read_png(const std::string& path, Page& target) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  const png_color black = {0, 0, 0};  // under transparent pixels
  if (png_image_finish_read(&image, &black, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }

  std::vector<std::uint8_t> indices(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    std::uint32_t color = static_cast<std::uint32_t>(rgb[i * 3]) << 16 |
                          static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    int index = 0;
    while (index < 16 && kPalette[index] != color) ++index;
    if (index == 16) return false;
    indices[i] = static_cast<std::uint8_t>(index);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) target.pixel[y][x] = indices[y * kScreenWidth + x];
  }
  return true;
}

}  // namespace platform
