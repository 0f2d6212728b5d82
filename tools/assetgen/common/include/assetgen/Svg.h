// SVG rasteriser over librsvg: SVG text or file to a straight-alpha RGBA Image.
// Reads only the file it is given (and what that SVG references, relative to its folder).
// Any thread; librsvg and fontconfig are thread-safe for separate handles.
#pragma once

#include <string>

#include "assetgen/Image.h"

namespace assetgen {

// The output is ceil(intrinsic size * scale) pixels; the SVG must declare a width and
// height (or a viewBox). On failure returns false, leaves `out` empty and says why in `error`.
bool rasteriseSvg(const std::string& svgText, float scale, Image& out, std::string& error,
                  const std::string& baseDir = std::string());
bool rasteriseSvgFile(const std::string& path, float scale, Image& out, std::string& error);

// The declared size of an SVG in its own units (pixels at scale 1).
bool svgSize(const std::string& svgText, double& width, double& height, std::string& error);

}  // namespace assetgen
