// Renders one manifest entry: its SVG (with {{text}} filled in) rasterised at the design
// scale, checked against the declared size, then trimmed as the entry asks.
// Reads the entry's source below the art folder only. Any thread.
#pragma once

#include <string>

#include "Manifest.h"
#include "assetgen/Image.h"

namespace art {

// Text placed into SVG markup: &, <, >, " and ' become entities.
std::string escapeXml(const std::string& text);

bool renderPicture(const ArtEntry& entry, const std::string& artRoot, assetgen::Image& out, std::string& error);

}  // namespace art
