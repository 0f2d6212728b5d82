// Every skeleton the game asks for, as built into the assets folder: names checked against the manifest, and
// contact sheets rendered offscreen for looking at (screenshots/skeletons.png and screenshots/skeletons/).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "eng/skeleton/SkeletonJson.h"

using namespace eng;

namespace {

// What the manifest demands of one skeleton. The scale is passed on to the skeleton reader, so
// tests load the data at the size the manifest gives.
struct Expected {
    std::string name;
    float scale = 1.f;
    std::vector<std::string> animations, skins;
    std::map<std::string, std::set<std::string>> events;  // event -> animations that carry it
};

// Gives an empty list when the manifest is missing or does not parse, since empty text is a parse
// error too. Inside an entry, scale, animations, skins and events must all be present: RapidJSON
// asserts when operator[] finds no such member.
std::vector<Expected> readManifest() {
    std::ifstream in(std::string(BRK_SOURCE_DIR) + "/content/skeletons/manifest.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::vector<Expected> out;
    if (doc.HasParseError() || !doc.IsObject()) return out;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        Expected e;
        e.name = it->name.GetString();
        e.scale = static_cast<float>(it->value["scale"].GetDouble());
        for (const auto& a : it->value["animations"].GetArray()) e.animations.push_back(a.GetString());
        for (const auto& s : it->value["skins"].GetArray()) e.skins.push_back(s.GetString());
        for (auto ev = it->value["events"].MemberBegin(); ev != it->value["events"].MemberEnd(); ++ev)
            for (const auto& a : ev->value.GetArray()) e.events[ev->name.GetString()].insert(a.GetString());
        out.push_back(e);
    }
    return out;
}

// Loads the atlas first because the JSON reader needs it to resolve its images. Returns null on
// failure, with the reason in `error` from whichever of the two steps failed.
RefPtr<SkeletonData> load(const std::string& name, float scale, std::string& error) {
    std::string base = std::string(BRK_ASSETS_DIR) + "/" + name;
    RefPtr<Atlas> atlas(Atlas::createFromFile(base + ".atlas", &error));
    if (!atlas) return nullptr;
    // The new atlas comes with a reference of its own; giving it up here leaves the RefPtr as the
    // holder, so the atlas is freed on every return path. The skeleton data below is handled the
    // same way.
    atlas->release();
    SkeletonJson json(atlas, scale);
    RefPtr<SkeletonData> data(json.readSkeletonDataFile(base + ".json"));
    error = json.getError();
    if (data) data->release();
    return data;
}

// The moment a shot leaves, or half way through.
float showTime(const Animation& animation) {
    // A first event at 0.3 s gives 0.3; a 0.8 s animation with no events gives 0.4.
    return animation.getEvents().empty() ? animation.getDuration() * 0.5f : animation.getEvents()[0].time;
}

// Poses a fresh node and places it in the cell (cell origin at the bottom-left) scaled to fit.
SkeletonAnimation* posed(SkeletonData* data, const std::string& animation, float time, const std::string& skin) {
    SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
    // An empty name stands for a skeleton without listed skins, and the node then keeps the skin
    // it was created with.
    if (!skin.empty()) node->setSkin(skin);
    node->setAnimation(0, animation, false);
    node->update(0.f);
    node->update(time);
    return node;
}

// Scales by the tighter side and centres the bounds in the cell. Bounds of 200 x 100 in a 256 cell
// allow 217.6 / 200 = 1.088 and 217.6 / 100 = 2.176, so 1.088 is used and a margin stays on all
// sides. With the bounds' middle at x = 50 and the cell's at 128, the node goes to 128 - 54.4 =
// 73.6. The lower limit of 1 avoids dividing by zero for empty bounds. Measure the bounds before
// calling this, while the node is still unscaled and unmoved.
void place(SkeletonAnimation* node, const Rect& fitBounds, const Rect& cell) {
    float fit = std::min(cell.size.width * 0.85f / std::max(fitBounds.size.width, 1.f),
                         cell.size.height * 0.85f / std::max(fitBounds.size.height, 1.f));
    node->setScale(fit);
    node->setPosition(cell.getMidX() - fitBounds.getMidX() * fit, cell.getMidY() - fitBounds.getMidY() * fit);
}

// A rectangle with neither width nor height counts as empty and gives way to the other one, so a
// union can start from a default Rect without pulling in the origin. A flat line still has one
// side and is kept.
Rect unite(const Rect& a, const Rect& b) {
    if (a.size.width <= 0 && a.size.height <= 0) return b;
    if (b.size.width <= 0 && b.size.height <= 0) return a;
    float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    return Rect(x0, y0, std::max(a.getMaxX(), b.getMaxX()) - x0, std::max(a.getMaxY(), b.getMaxY()) - y0);
}

// Cells count y from the bottom while getPixel counts rows from the top, hence h - 1 - y: in a
// sheet 1024 high, y = 0 reads row 1023. Looking at every second pixel both ways checks a quarter
// of the cell, so a drawing one pixel wide can be missed.
bool anyPixel(const OffscreenRenderBackend& backend, const Rect& cell, const Color4B& background) {
    int h = static_cast<int>(backend.getTargetSize().height);
    for (int y = static_cast<int>(cell.getMinY()); y < static_cast<int>(cell.getMaxY()); y += 2)
        for (int x = static_cast<int>(cell.getMinX()); x < static_cast<int>(cell.getMaxX()); x += 2)
            if (backend.getPixel(x, h - 1 - y) != background) return true;
    return false;
}

std::string screenshots() {
    std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
    // Creating the inner folder creates the outer one as well, and folders that already exist are
    // no error, so this can be called for every picture.
    std::filesystem::create_directories(dir + "skeletons");
    return dir;
}

// Sheets must be cleared with this same colour, because anyPixel takes whatever differs from it as
// drawn.
const Color4B kBackground(92, 148, 196, 255);

}  // namespace

TEST(SkeletonAssetsTest, EverySkeletonHasWhatTheGameAsksFor) {
    std::vector<Expected> manifest = readManifest();
    // Guards against an unreadable manifest, which gives an empty list and would let the loop
    // below pass without checking anything. The number has to change together with the manifest.
    ASSERT_EQ(manifest.size(), 19u);
    for (const Expected& e : manifest) {
        std::string error;
        RefPtr<SkeletonData> data = load(e.name, e.scale, error);
        ASSERT_TRUE(data) << e.name << ": " << error;
        for (const std::string& a : e.animations) {
            const Animation* animation = data->findAnimation(a);
            ASSERT_NE(animation, nullptr) << e.name << " lacks " << a;
            EXPECT_GT(animation->getDuration(), 0.f) << e.name << " " << a;
        }
        // The loop above found every listed name, so an equal count means nothing extra was
        // exported. Skins have no such count, and additional ones pass.
        EXPECT_EQ(data->animations.size(), e.animations.size()) << e.name << " has animations nobody asks for";
        for (const std::string& s : e.skins) EXPECT_NE(data->findSkin(s), nullptr) << e.name << " lacks skin " << s;
        // Any event fires a shot, so events sit exactly where the manifest says.
        for (const auto& animation : data->animations) {
            std::set<std::string> carried;
            for (const SkeletonEvent& ev : animation->getEvents()) carried.insert(ev.data->name);
            // Two directions are needed. This loop compares, for each event in the manifest,
            // whether the animation carries it with whether it should, so both a lost event and
            // one on the wrong animation fail. The next loop finds events the manifest does not
            // mention at all.
            for (const auto& [event, carriers] : e.events)
                EXPECT_EQ(carried.count(event) == 1, carriers.count(animation->getName()) == 1)
                    << e.name << " " << animation->getName() << " " << event;
            for (const std::string& ev : carried)
                EXPECT_TRUE(e.events.count(ev)) << e.name << " " << animation->getName() << " fires " << ev;
        }
    }
}

// Keys more than half a turn apart turn the short way, against the sign they were written with; a long turn
// needs keys in between.
TEST(SkeletonAssetsTest, RotationKeysAreLessThanHalfATurnApart) {
    // Reads the raw JSON instead of going through load, because the check is on the angles as they
    // were written.
    for (const Expected& e : readManifest()) {
        std::ifstream in(std::string(BRK_ASSETS_DIR) + "/" + e.name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        ASSERT_TRUE(doc.IsObject()) << e.name;
        if (!doc.HasMember("animations")) continue;
        for (auto a = doc["animations"].MemberBegin(); a != doc["animations"].MemberEnd(); ++a) {
            if (!a->value.HasMember("bones")) continue;
            for (auto b = a->value["bones"].MemberBegin(); b != a->value["bones"].MemberEnd(); ++b) {
                if (!b->value.HasMember("rotate")) continue;
                const auto& keys = b->value["rotate"].GetArray();
                // A key without an angle stands for 0 and has to take part in the comparison with
                // its neighbours.
                auto angle = [](const rapidjson::Value& key) {
                    return key.HasMember("angle") ? key["angle"].GetDouble() : 0.0;
                };
                // Starts at 1, so a single key has nothing to compare. Keys at 0 and 270 fail with
                // a gap of 270; 0, 135 and 270 pass with two gaps of 135. Exactly 180 is accepted.
                for (rapidjson::SizeType i = 1; i < keys.Size(); ++i)
                    EXPECT_LE(std::abs(angle(keys[i]) - angle(keys[i - 1])), 180.0)
                        << e.name << " " << a->name.GetString() << " " << b->name.GetString() << " key " << i;
            }
        }
    }
}

TEST(SkeletonAssetsTest, ContactSheetsMidAttack) {
    std::vector<Expected> manifest = readManifest();
    ASSERT_FALSE(manifest.empty());
    const int cell = 256, columns = 5;
    // Rounds up so that a partly filled last row still gets space: 19 skeletons in 5 columns give
    // 23 / 5 = 4 rows.
    const int rows = static_cast<int>((manifest.size() + columns - 1) / columns);
    OffscreenRenderBackend sheet(cell * columns, cell * rows);
    RefPtr<Node> root(Node::create());
    std::vector<Rect> cells;
    for (size_t i = 0; i < manifest.size(); ++i) {
        const Expected& e = manifest[i];
        std::string error;
        RefPtr<SkeletonData> data = load(e.name, e.scale, error);
        ASSERT_TRUE(data) << e.name << ": " << error;
        // Takes the first animation with "attack" in its name, or else the first one listed, so
        // each manifest entry needs at least one animation.
        std::string shown = e.animations[0];
        for (const std::string& a : e.animations)
            if (a.find("attack") != std::string::npos) {
                shown = a;
                break;
            }
        const Animation& animation = *data->findAnimation(shown);
        std::string skin = e.skins.empty() ? "" : e.skins.back();
        SkeletonAnimation* node = posed(data, shown, showTime(animation), skin);
        // Rows are filled from the top although y grows upwards. For i = 7 with 4 rows, the column
        // is 2 and the row is 1, which gives x = 512 and y = (3 - 1) * 256 = 512.
        Rect r(static_cast<float>(i % columns * cell), static_cast<float>((rows - 1 - i / columns) * cell),
               static_cast<float>(cell), static_cast<float>(cell));
        place(node, node->getSkeletonBounds(), r);
        root->addChild(node);
        cells.push_back(r);

        // One picture per skeleton: a row per animation (in the last skin), then the first animation in each
        // other skin; five moments each.
        std::vector<std::pair<std::string, std::string>> rowsShown;
        for (const std::string& a : e.animations) rowsShown.emplace_back(a, skin);
        // Written as s + 1 < size because size() - 1 would wrap to a huge number when there are no
        // skins. Two animations and three skins give 2 + 2 = 4 rows.
        for (size_t s = 0; s + 1 < e.skins.size(); ++s) rowsShown.emplace_back(e.animations[0], e.skins[s]);
        const int small = 160, moments = 5;
        const int stripRows = static_cast<int>(rowsShown.size());
        OffscreenRenderBackend strip(small * moments, small * stripRows);
        RefPtr<Node> stripRoot(Node::create());
        std::vector<std::pair<SkeletonAnimation*, Rect>> frames;
        Rect fit;
        for (int row = 0; row < stripRows; ++row) {
            const Animation& anim = *data->findAnimation(rowsShown[row].first);
            for (int m = 0; m < moments; ++m) {
                // Takes the middle of five equal slices, at 10, 30, 50, 70 and 90 percent of the
                // duration, so neither the first nor the last instant is shown.
                SkeletonAnimation* frame =
                    posed(data, anim.getName(), anim.getDuration() * (m + 0.5f) / moments, rowsShown[row].second);
                Rect fr(static_cast<float>(m * small), static_cast<float>((stripRows - 1 - row) * small),
                        static_cast<float>(small), static_cast<float>(small));
                frames.emplace_back(frame, fr);
                fit = unite(fit, frame->getSkeletonBounds());
                stripRoot->addChild(frame);
            }
        }
        // Placing waits until every frame has been measured. All frames then share one scale and
        // one centre, so movement and size differences between them stay visible in the strip.
        for (auto& [frame, fr] : frames) place(frame, fit, fr);
        Renderer renderer;
        // Visiting the tree queues the drawing in the renderer, and render then paints it into the
        // strip, so the order matters. The renderer is local to this skeleton, so nothing is
        // carried into the next picture.
        stripRoot->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer.render(strip, kBackground);
        EXPECT_TRUE(strip.saveToFile(screenshots() + "skeletons/" + e.name + ".png"));
    }
    Renderer renderer;
    root->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render(sheet, kBackground);
    // Each skeleton added exactly one cell, so the index into cells is also the index into the
    // manifest.
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_TRUE(anyPixel(sheet, cells[i], kBackground)) << manifest[i].name << " draws nothing";
    // The checks above do not stop the test, so the sheet is written even when a cell stayed empty
    // and can be looked at to find out why.
    EXPECT_TRUE(sheet.saveToFile(screenshots() + "skeletons.png"));
}
