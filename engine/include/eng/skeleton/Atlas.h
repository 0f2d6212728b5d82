// A text texture atlas, newer and older form: pages (one image each) and the named regions packed into them.
// Parsing touches no engine state but file reads (each page picture's header is checked, and an older page without
// a size line is measured from it) and the warning log, so an atlas may be built on a worker thread; once handed
// over it is retained, released and drawn from on the main thread only (page textures are loaded there on first use).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {

class Texture2D;

struct AtlasPage {
    std::string name;  // the image file as written in the atlas
    std::string path;  // the image file beside the atlas file
    int width = 0, height = 0;
    std::string format, minFilter, magFilter, repeat;
    bool premultiplied = false;   // "pma: true": the picture's colours already carry its alpha
    RefPtr<Texture2D> texture;    // loaded on first draw
    bool textureMissing = false;  // the image could not be loaded; not tried again
    bool missingLogged = false;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0;           // top-left corner in the page, pixels
    int width = 0, height = 0;  // size before packing rotation
    int originalWidth = 0, originalHeight = 0;
    float offsetX = 0.f, offsetY = 0.f;  // trimmed-away margin, left and bottom
    int degrees = 0;                     // 0 or 90: stored turned a quarter counter-clockwise
    int index = -1;
    float u = 0.f, v = 0.f, u2 = 0.f, v2 = 0.f;  // texture coordinates of the packed rectangle
};

class Atlas : public Ref {
public:
    // Null when the text is ill-formed or a page picture that is there does not decode; `error` (optional) says
    // why. Page paths are `directory` + "/" + name. A page without a size takes its picture's.
    static Atlas* create(const std::string& text, const std::string& directory, std::string* error = nullptr);
    // `file` is found through the file search paths; a failure is also logged.
    static Atlas* createFromFile(const std::string& file, std::string* error = nullptr);

    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return _pages; }
    const std::vector<AtlasRegion>& getRegions() const { return _regions; }

    // The page's texture through the texture cache, loaded on the first call. Main thread only.
    static Texture2D* getTexture(AtlasPage& page);

private:
    Atlas() = default;
    bool parse(const std::string& text, const std::string& directory, std::string& error);

    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<AtlasRegion> _regions;
};

}  // namespace eng
