// The built particle files: property lists a particle reader can take, with textures that exist.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// Reads three built particle property lists with tinyxml2 and checks their values and textures.
// readPlist flattens the top dictionary into a map of strings, and number turns single entries
// into doubles. A missing or malformed number is recorded as a failure without stopping the test,
// so one run reports every bad key it meets. Each texture is then loaded with SDL_image and its
// alpha sampled at the centre and at two corners.
std::string asset(const std::string& name) { return std::string(BRK_ASSETS_DIR) + "/" + name; }

// The top dictionary as key -> text of its value element.
bool readPlist(const std::string& path, std::map<std::string, std::string>& out) {
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* plist = document.FirstChildElement("plist");
    // A missing plist element leaves dict null as well, so one check covers both.
    const tinyxml2::XMLElement* dict = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!dict) return false;
    // A property list dictionary is a flat run of key and value siblings, so the element right
    // after a key is its value and the loop steps from key to key.
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value || !key->GetText()) return false;
        // Elements without text, such as a bare true, are stored as an empty string. A repeated
        // key keeps its last value.
        out[key->GetText()] = value->GetText() ? value->GetText() : "";
    }
    return true;
}

// Failures here are non-fatal: a missing key gives 0.0 and the caller carries on.
double number(const std::map<std::string, std::string>& plist, const std::string& key) {
    auto it = plist.find(key);
    if (it == plist.end()) {
        ADD_FAILURE() << "missing " << key;
        return 0.0;
    }
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    // strtod stops at the first character it cannot use, so end must reach the terminator: "1.5px"
    // is refused. An empty string also leaves end at the terminator and therefore needs its own
    // test.
    EXPECT_TRUE(end && *end == '\0' && !it->second.empty()) << key << " is not a number: " << it->second;
    return value;
}

TEST(ParticleFiles, EachIsAnEndlessAmbientEmitterWithCommonKeys) {
    for (const char* name : {"particle1.plist", "particle2.plist", "particle3.plist"}) {
        SCOPED_TRACE(name);
        std::map<std::string, std::string> plist;
        ASSERT_TRUE(readPlist(asset(name), plist));
        EXPECT_EQ(number(plist, "duration"), -1.0);
        const double type = number(plist, "emitterType");
        EXPECT_TRUE(type == 0.0 || type == 1.0);
        EXPECT_GT(number(plist, "maxParticles"), 0.0);
        EXPECT_LE(number(plist, "maxParticles"), 100.0);
        // The shortest possible life must stay positive: a lifespan of 2 with a variance of 2.5
        // could give -0.5.
        EXPECT_GT(number(plist, "particleLifespan") - number(plist, "particleLifespanVariance"), 0.0);
        for (const char* key :
             {"angle", "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "sourcePositionVariancex",
              "sourcePositionVariancey", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
              "tangentialAccelVariance", "startParticleSizeVariance", "finishParticleSizeVariance", "maxRadius",
              "maxRadiusVariance", "minRadius", "rotatePerSecond", "rotatePerSecondVariance"}) {
            // The result is dropped on purpose: the call itself fails the test if the key is
            // missing or not a number, and these keys have no range to meet.
            number(plist, key);
        }
        EXPECT_GT(number(plist, "startParticleSize"), 0.0);
        EXPECT_GE(number(plist, "finishParticleSize"), 0.0);
        for (const char* when : {"start", "finish"}) {
            for (const char* part : {"Red", "Green", "Blue", "Alpha"}) {
                // Builds keys such as startColorRed here and startColorVarianceRed below.
                const double value = number(plist, std::string(when) + "Color" + part);
                EXPECT_GE(value, 0.0);
                EXPECT_LE(value, 1.0);
                number(plist, std::string(when) + "ColorVariance" + part);
            }
        }
        EXPECT_EQ(number(plist, "finishColorAlpha"), 0.0) << "particles fade out rather than pop";
        // The screens place the emitter at its stored position, in units of the 640-wide design.
        EXPECT_GE(number(plist, "sourcePositionx"), 0.0);
        EXPECT_LE(number(plist, "sourcePositionx"), 640.0);
        EXPECT_GE(number(plist, "sourcePositiony"), 0.0);
        EXPECT_LE(number(plist, "sourcePositiony"), 1136.0);
        EXPECT_EQ(number(plist, "blendFuncSource"), 770.0);  // GL_SRC_ALPHA
        const double destination = number(plist, "blendFuncDestination");
        EXPECT_TRUE(destination == 1.0 || destination == 771.0);  // additive glow or plain alpha

        // Checked before the lookup because operator[] on the map would quietly insert an empty
        // name.
        ASSERT_TRUE(plist.count("textureFileName"));
        SDL_Surface* loaded = IMG_Load(asset(plist["textureFileName"]).c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // RGBA32 fixes the byte order in memory as red, green, blue, alpha on any platform, which
        // is what lets alphaAt read byte 3 of a pixel.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        // Rows are pitch bytes apart, which may be more than 4 times the width, so the row offset
        // must not be worked out from w.
        auto alphaAt = [rgba](int x, int y) {
            return static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
        };
        EXPECT_EQ(rgba->w, rgba->h);
        // Alpha runs from 0 to 255, so 200 asks for a nearly opaque middle, while the corners must
        // be fully clear or the square edge of the texture would show.
        EXPECT_GE(alphaAt(rgba->w / 2, rgba->h / 2), 200) << "bright centre";
        EXPECT_EQ(alphaAt(0, 0), 0) << "clear corner";
        EXPECT_EQ(alphaAt(rgba->w - 1, rgba->h - 1), 0);
        SDL_FreeSurface(rgba);
    }
}

}  // namespace
