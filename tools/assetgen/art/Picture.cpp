/*
 * Turns one manifest entry into a finished picture. The SVG is read as text and its slots are
 * filled first, because both the size check and the rasteriser must see the final markup.
 * Rendering runs at scale 1, so design units become pixels, and trimming then works on the
 * rendered alpha. Failures carry the entry's name, so a caller can print the message as it stands.
 */
#include "Picture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "assetgen/Svg.h"

namespace art {

// One pass over the input, so an ampersand written as part of an entity is not escaped again:
// "A&B" becomes "A&amp;B".
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool renderPicture(const ArtEntry& entry, const std::string& artRoot, assetgen::Image& out, std::string& error) {
    out = assetgen::Image();
    std::string path = artRoot + "/" + entry.source;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = entry.name + ": cannot open " + path;
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string svg = buffer.str();
    const std::string slot = "{{text}}";
    std::string text = escapeXml(entry.text);
    // The search resumes behind the inserted text, so text that itself contains the slot is not
    // expanded again and the loop ends.
    for (std::size_t at = svg.find(slot); at != std::string::npos; at = svg.find(slot, at + text.size()))
        svg.replace(at, slot.size(), text);

    double w = 0, h = 0;
    if (!assetgen::svgSize(svg, w, h, error)) {
        error = entry.name + ": " + error;
        return false;
    }
    if (std::lround(w) != entry.width || std::lround(h) != entry.height) {
        error = entry.name + ": " + entry.source + " is " + std::to_string(std::lround(w)) + "x" +
                std::to_string(std::lround(h)) + " but the manifest says " + std::to_string(entry.width) + "x" +
                std::to_string(entry.height);
        return false;
    }
    // The path was joined with a '/', so rfind finds one. The SVG's relative references resolve
    // against this folder.
    std::string dir = path.substr(0, path.rfind('/'));
    if (!assetgen::rasteriseSvg(svg, 1.0f, out, error, dir)) {
        error = entry.name + ": " + error;
        return false;
    }
    if (entry.trim == Trim::None) return true;

    int x, y, bw, bh;
    if (!assetgen::opaqueBounds(out, x, y, bw, bh)) {
        error = entry.name + ": the picture is empty";
        return false;
    }
    // Touching the canvas edge means the text ran off it: the canvas is too small.
    if (x == 0 || x + bw == out.width || (entry.trim == Trim::XY && (y == 0 || y + bh == out.height))) {
        error = entry.name + ": the drawing reaches the edge of its " + std::to_string(out.width) + "x" +
                std::to_string(out.height) + " canvas; widen the canvas";
        return false;
    }
    const int margin = 1;
    // The edge check leaves room for the margin: x = 10, bw = 20 cuts 22 columns from column 9.
    // Trim::X keeps the full height, so pictures from equally tall canvases stay aligned
    // vertically.
    if (entry.trim == Trim::X)
        out = assetgen::crop(out, x - margin, 0, bw + 2 * margin, out.height);
    else
        out = assetgen::crop(out, x - margin, y - margin, bw + 2 * margin, bh + 2 * margin);
    return true;
}

}  // namespace art
