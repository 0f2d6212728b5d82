/*
 * Places rendered pictures on one texture and describes their positions in a property list.
 * packSheet fills a BuiltSheet, whose texture and frames share the same pixel coordinates;
 * writeSheet then saves that pair under the two file names from the settings. The plist text is
 * derived from the built sheet alone, so packing must have succeeded before anything is written.
 */
#include "SpriteSheet.h"

#include <sstream>

#include "Picture.h"
#include "assetgen/ImageIO.h"
#include "assetgen/RectPacker.h"

namespace art {

// names needs at least as many elements as pictures, since both are read with the same index. On
// failure `out` keeps its previous content.
bool packSheet(const SheetSettings& settings, const std::vector<std::string>& names,
               const std::vector<assetgen::Image>& pictures, BuiltSheet& out, std::string& error) {
    std::vector<std::pair<int, int>> sizes;
    for (const assetgen::Image& p : pictures) sizes.push_back({p.width, p.height});
    assetgen::PackOptions options;
    options.padding = settings.padding;
    // The packer reserves the border that blit draws below, so both must get the same extrude
    // value or borders would run into neighbours.
    options.extrude = settings.extrude;
    assetgen::PackResult packed = assetgen::packRects(sizes, options);
    // Two ways to fail: a picture larger than a page clears ok, and too many pictures spill onto a
    // second page, which a single texture cannot hold.
    if (!packed.ok || packed.pages.size() != 1) {
        error = settings.name + ": the pictures do not fit one 2048 x 2048 sheet";
        return false;
    }
    out.texture = assetgen::Image(packed.pages[0].width, packed.pages[0].height);
    out.frames.clear();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const assetgen::PackedRect& r = packed.rects[i];
        // The packed position is the image without its border. With extrude 1, a 10x10 picture at
        // (5, 5) paints pixels 4 to 15 on both axes, while its frame stays {5, 5, 10, 10}.
        assetgen::blit(out.texture, pictures[i], r.x, r.y, settings.extrude);
        out.frames.push_back({names[i], r.x, r.y, r.width, r.height});
    }
    return true;
}

// Offset is zero and the source size equals the frame size because the sheet stores pictures
// whole: a 32x16 picture at (3, 3) gets the frame {{3,3},{32,16}}.
std::string plistText(const SheetSettings& settings, const BuiltSheet& sheet) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (const SheetFrame& f : sheet.frames) {
        s << "\t\t<key>" << escapeXml(f.name) << "</key>\n\t\t<dict>\n"
          << "\t\t\t<key>frame</key>\n\t\t\t<string>{{" << f.x << "," << f.y << "},{" << f.width << "," << f.height
          << "}}</string>\n"
          << "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
          << "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
          << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{" << f.width << "," << f.height << "}}</string>\n"
          << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{" << f.width << "," << f.height << "}</string>\n"
          << "\t\t</dict>\n";
    }
    s << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
      << "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
      << "\t\t<key>realTextureFileName</key>\n\t\t<string>" << escapeXml(settings.texture) << "</string>\n"
      << "\t\t<key>size</key>\n\t\t<string>{" << sheet.texture.width << "," << sheet.texture.height << "}</string>\n"
      << "\t\t<key>textureFileName</key>\n\t\t<string>" << escapeXml(settings.texture) << "</string>\n"
      << "\t</dict>\n</dict>\n</plist>\n";
    return s.str();
}

bool writeSheet(const SheetSettings& settings, const BuiltSheet& sheet, const std::string& outDir, std::string& error) {
    // The texture goes first; if it fails, the plist on disk is left alone.
    if (!assetgen::writePng(sheet.texture, outDir + "/" + settings.texture, error)) return false;
    std::string plist = plistText(settings, sheet);
    return assetgen::writeFileIfChanged(outDir + "/" + settings.plist,
                                        std::vector<unsigned char>(plist.begin(), plist.end()), error);
}

}  // namespace art
