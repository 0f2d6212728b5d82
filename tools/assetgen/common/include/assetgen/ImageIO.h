// Image files: PNG written by hand through zlib (straight alpha, 8-bit RGBA, or RGB when
// fully opaque), JPEG through SDL_image, and reading any format SDL_image knows.
// Writes only the path it is given, through a temporary file renamed into place. Any thread.
#pragma once

#include <string>
#include <vector>

#include "assetgen/Image.h"

namespace assetgen {

bool encodePng(const Image& img, std::vector<unsigned char>& out);
bool writePng(const Image& img, const std::string& path, std::string& error);
// Alpha is flattened onto `background` (0xRRGGBB); quality 1-100.
bool writeJpeg(const Image& img, const std::string& path, int quality, std::string& error,
               unsigned background = 0x000000);
bool readImage(const std::string& path, Image& out, std::string& error);

// Writes bytes to path via a temporary file. When the file already holds the same bytes it
// is not rewritten, only its time is refreshed, so the build sees it as up to date.
bool writeFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

}  // namespace assetgen
