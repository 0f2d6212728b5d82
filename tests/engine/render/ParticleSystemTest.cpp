/*
 * Writes emitter files to the temporary folder, loads them with ParticleSystem::create, advances
 * them by hand in fixed time steps and checks particle counts and rendered pixels. The picture
 * inside each file is a PNG that is gzipped and then base64 encoded, so a load goes through the
 * whole decoding path. The tests share one set of emitter values and vary it by appending keys.
 * The expected numbers follow from those values: 20 particles at most, a life of 1 second and a
 * speed of 40.
 */
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "RenderFixture.h"
#include "eng/scene/ParticleSystem.h"

using namespace eng;
using rendertest::at;

namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit digits; a short last group is padded
// with '='. For example "M" (0x4D) gives digits 19 and 16, so the result is "TQ==".
std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast keeps bytes of 0x80 and above, such as the first byte of a PNG, from being
        // sign-extended into the other bits where char is signed.
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}

std::string gzip(const std::string& bytes) {
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream zs{};
    // 15 is the largest window, and the added 16 asks zlib for a gzip header and trailer instead
    // of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The spare 256 bytes leave room for the header, the trailer and data that does not shrink, so
    // that one Z_FINISH call can write everything.
    std::string out(bytes.size() + 256, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Binary mode keeps the PNG bytes unchanged; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A white 4 x 4 dot embedded in the file; particles rise from (32, 16) at 40 points a second.
std::string writeEmitter(const std::string& name, int emitterType, const std::string& extra = "") {
    std::string png = readFile(rendertest::solidPng("dot.png", 4, 4, {255, 255, 255, 255}));
    std::string path = rendertest::tempDir() + name;
    std::ofstream out(path);
    auto real = [&](const char* key, double v) { out << "<key>" << key << "</key><real>" << v << "</real>\n"; };
    out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>\n";
    out << "<key>maxParticles</key><integer>20</integer>\n";
    out << "<key>emitterType</key><integer>" << emitterType << "</integer>\n";
    real("duration", -1);
    real("particleLifespan", 1);
    real("angle", 90);
    real("speed", 40);
    real("sourcePositionx", 32);
    real("sourcePositiony", 16);
    real("startParticleSize", 6);
    real("finishParticleSize", 6);
    real("startColorRed", 1);
    real("startColorGreen", 0);
    real("startColorBlue", 0);
    real("startColorAlpha", 1);
    real("finishColorRed", 1);
    real("finishColorGreen", 0);
    real("finishColorBlue", 0);
    real("finishColorAlpha", 1);
    real("maxRadius", 20);
    real("minRadius", 20);
    out << "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>\n";
    out << "<key>textureFileName</key><string>embedded_dot.png</string>\n";
    out << "<key>textureImageData</key><string>" << base64(gzip(png)) << "</string>\n";
    // The extra keys come last, so they may repeat a key written above. The timed test depends on
    // its later duration of 0.25 replacing the -1.
    out << extra << "</dict></plist>\n";
    return path;
}

// Summing 1/60 in floats can end one step early or late, which is why the counts below are
// compared with a tolerance of 1.
void step(ParticleSystem* system, float seconds) {
    for (float t = 0; t < seconds; t += 1.f / 60.f) system->update(1.f / 60.f);
}

TEST(ParticleSystem, GravityEmitterEmitsAtItsRateAndDraws) {
    ParticleSystem* system = ParticleSystem::create(writeEmitter("rise.plist", 0));
    ASSERT_NE(system, nullptr);
    RefPtr<Node> root(Node::create());
    root->addChild(system);
    EXPECT_EQ(system->getPosition(), Vec2(32, 16)) << "placed where the file says";
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.f) << "maxParticles / life";
    ASSERT_NE(system->getTexture(), nullptr) << "the embedded picture was decoded";
    step(system, 0.5f);
    // Half a second at 20 per second gives 10, and none has reached its life of 1 second yet.
    EXPECT_NEAR(system->getParticleCount(), 10, 1);
    auto b = rendertest::render(root, 64, 64);
    rendertest::saveScreenshot(*b, "particles.png");
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lit += at(*b, x, y).r > 100 ? 1 : 0;
    // Particles leave 2 points apart (40 / 20) and are 6 wide, so they overlap into an unbroken
    // column about 20 points tall.
    EXPECT_GT(lit, 30);
    EXPECT_GT(at(*b, 32, 26).r, 100) << "risen a quarter second's worth";
    EXPECT_LT(at(*b, 32, 4).r, 10) << "nothing falls below the emitter";

    step(system, 2.f);
    // After 2.5 seconds in all, births and deaths balance near the maximum of 20.
    EXPECT_TRUE(system->isFull() || system->getParticleCount() >= 19) << "life 1 s at 20 per second";
    system->resetSystem();
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST(ParticleSystem, DurationStopsEmissionAndRadialEmittersCircle) {
    ParticleSystem* timed =
        ParticleSystem::create(writeEmitter("timed.plist", 0, "<key>duration</key><real>0.25</real>"));
    ASSERT_NE(timed, nullptr);
    step(timed, 0.5f);
    EXPECT_FALSE(timed->isActive());
    int count = timed->getParticleCount();
    // Emission ends after 0.25 s, and 0.25 x 20 = 5; those particles outlive the emission.
    EXPECT_NEAR(count, 5, 1);
    // The last particle is born by about 0.25 s and dies by about 1.25 s, well before the 1.7 s
    // reached here.
    step(timed, 1.2f);
    EXPECT_EQ(timed->getParticleCount(), 0);

    ParticleSystem* ring = ParticleSystem::create(writeEmitter("ring.plist", 1));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    // Around the file's own position (32, 16) the particles would sit at y = -4, outside the
    // picture; from (32, 32) they sit at y = 12.
    ring->setPosition(32, 32);
    step(ring, 0.3f);
    RefPtr<Node> root(Node::create());
    root->addChild(ring);
    auto b = rendertest::render(root, 64, 64);
    // Angle 90 at radius 20, no spin: every particle sits 20 points below the emitter.
    EXPECT_GT(at(*b, 32, 12).r, 100);
    EXPECT_LT(at(*b, 32, 32).r, 10);
}

TEST(ParticleSystem, DamagedFilesGiveNoSystem) {
    EXPECT_EQ(ParticleSystem::create(rendertest::tempDir() + "none.plist"), nullptr);
    std::string junk = rendertest::tempDir() + "junk.plist";
    std::ofstream(junk) << "<plist><dict><key>maxParticles</key>";
    EXPECT_EQ(ParticleSystem::create(junk), nullptr);
    std::string empty = rendertest::tempDir() + "empty.plist";
    // This file is well formed, so it is the particle limit of zero that must be refused.
    std::ofstream(empty) << "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>";
    EXPECT_EQ(ParticleSystem::create(empty), nullptr);
    // A damaged embedded picture leaves the system without a texture, not broken.
    ParticleSystem* bare = ParticleSystem::create(writeEmitter("bad_texture.plist", 0,
                                                               "<key>textureFileName</key><string>other.png</string>"
                                                               "<key>textureImageData</key><string>H4sIAAAA</string>"));
    ASSERT_NE(bare, nullptr);
}

}  // namespace
