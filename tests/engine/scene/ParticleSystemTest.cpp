/*
 * Writes particle files as plist text into the temp folder, loads them with
 * ParticleSystem::create, advances them in steps of 1/60 second and checks particle counts, rates,
 * pixels and warnings. Most pictures travel inside the file: the image bytes go through gzip, then
 * base64, then into textureImageData. The log sink is shared by the whole program, so tests that
 * watch warnings install their own before loading and put the previous one back afterwards. Pixel
 * checks rely on y counting up from the bottom, as particle positions do.
 */
#include <tiffio.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "GlBlendReference.h"
#include "RenderFixture.h"
#include "eng/base/Log.h"
#include "eng/scene/ParticleSystem.h"

using namespace eng;
using rendertest::at;

namespace {

// Packs three bytes into 24 bits and writes them as four characters of 6 bits each, with = for the
// bytes a last short group lacks. One byte 77 gives 19 and 16, so "TQ=="; empty input gives empty
// output.
std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte above 127 would otherwise be
        // extended with ones and spoil the upper bits.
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

// Compresses in a single deflate call, which finishes only if the output buffer is large enough
// for the whole result.
std::string gzip(const std::string& bytes) {
    z_stream zs{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The 256 spare bytes leave room for the header and trailer and for small inputs that do not
    // shrink, such as a PNG that is already compressed.
    std::string out(bytes.size() + 256, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // total_out is the real length; without the cut the result would end in zero bytes.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Opened as binary so that picture bytes arrive unchanged. A file that cannot be opened gives an
// empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A white 4 x 4 dot embedded in the file (named, or not); particles rise from (32, 16) at 40 points a second.
std::string writeEmitter(const std::string& name, int emitterType, const std::string& extra = "", bool named = true,
                         int blendSource = 1, int blendDestination = 771) {
    std::string png = readFile(rendertest::solidPng("dot.png", 4, 4, {255, 255, 255, 255}));
    std::string path = rendertest::tempDir() + name;
    std::ofstream out(path);
    // Writes one number entry; the plist format pairs each key with the value element that follows
    // it.
    auto real = [&](const char* key, double v) { out << "<key>" << key << "</key><real>" << v << "</real>\n"; };
    out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>\n";
    out << "<key>maxParticles</key><integer>20</integer>\n";
    out << "<key>emitterType</key><integer>" << emitterType << "</integer>\n";
    // A duration of -1 means that emission never ends by itself.
    real("duration", -1);
    // With 20 particles at most and a life of 1 second, the derived rate is 20 per second, which
    // the counts in the tests build on.
    real("particleLifespan", 1);
    real("angle", 90);
    real("speed", 40);
    real("sourcePositionx", 32);
    real("sourcePositiony", 16);
    real("startParticleSize", 6);
    // Start and finish are the same for size and colour, so a particle looks alike at every age
    // and a pixel check does not depend on exact timing.
    real("finishParticleSize", 6);
    real("startColorRed", 1);
    real("startColorGreen", 0);
    real("startColorBlue", 0);
    real("startColorAlpha", 1);
    real("finishColorRed", 1);
    real("finishColorGreen", 0);
    real("finishColorBlue", 0);
    real("finishColorAlpha", 1);
    // Used by the radial emitter; equal radii keep its particles at a fixed distance of 20.
    real("maxRadius", 20);
    real("minRadius", 20);
    // The default destination 771 is 0x303, one of the codes in the blend test's list.
    out << "<key>blendFuncSource</key><integer>" << blendSource << "</integer><key>blendFuncDestination</key><integer>"
        << blendDestination << "</integer>\n";
    if (named) out << "<key>textureFileName</key><string>embedded_dot.png</string>\n";
    out << "<key>textureImageData</key><string>" << base64(gzip(png)) << "</string>\n";
    // extra comes last in the dict, so a key repeated there replaces the value written above. The
    // tests use this to change the duration or the picture.
    out << extra << "</dict></plist>\n";
    return path;
}

// Uses frame-sized steps so that emission and ageing run as they do in a game loop. The float sum
// may end one step early or late, hence the tolerance of 1 in the counts.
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
    // Half a second at 20 per second gives 10 particles, none of them old enough to die.
    EXPECT_NEAR(system->getParticleCount(), 10, 1);
    auto b = rendertest::render(root, 64, 64);
    rendertest::saveScreenshot(*b, "particles.png");
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lit += at(*b, x, y).r > 100 ? 1 : 0;
    EXPECT_GT(lit, 30);
    // At 40 points a second a particle rises 10 points in a quarter second, from y = 16 to 26.
    EXPECT_GT(at(*b, 32, 26).r, 100) << "risen a quarter second's worth";
    // A new particle is 6 wide around y = 16 and reaches down to 13, so y = 4 stays dark.
    EXPECT_LT(at(*b, 32, 4).r, 10) << "nothing falls below the emitter";

    step(system, 2.f);
    // Past the first second as many particles die as are born, so the count stays near the
    // maximum.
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
    // A quarter second at 20 per second emits 5 particles. They outlive the emission, because
    // stopping only prevents new ones.
    int count = timed->getParticleCount();
    EXPECT_NEAR(count, 5, 1);
    step(timed, 1.2f);
    // The last particle is born at about 0.25 s and lives 1 s, so by 1.7 s all are gone.
    EXPECT_EQ(timed->getParticleCount(), 0);

    ParticleSystem* ring = ParticleSystem::create(writeEmitter("ring.plist", 1));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    // Moves the emitter from the place the file gave it to the middle of the picture.
    ring->setPosition(32, 32);
    step(ring, 0.3f);
    RefPtr<Node> root(Node::create());
    root->addChild(ring);
    auto b = rendertest::render(root, 64, 64);
    // Angle 90 at radius 20, no spin: every particle sits 20 points below the emitter.
    EXPECT_GT(at(*b, 32, 12).r, 100);
    // The centre is empty, since the particles keep to the circle and do not start at the emitter.
    EXPECT_LT(at(*b, 32, 32).r, 10);
}

// Every pair of the GL blend codes draws the embedded, unnamed picture over a grey background: visibly, unless GL
// itself leaves the grey as it is for that pair.
TEST(ParticleSystem, UnnamedEmbeddedPictureDrawsWithEveryBlendPair) {
    // Ten codes for source and ten for destination make 100 pairs, each loaded from a file with
    // its own name.
    const int codes[] = {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307};
    const eng::Color4B grey(128, 128, 128, 255);
    std::vector<std::string> warnings;
    // The sink refers to the local vector, so it has to be replaced before the vector goes out of
    // scope.
    eng::log::Sink previous = eng::log::setSink([&](const std::string& m) { warnings.push_back(m); });
    for (int src : codes)
        for (int dst : codes) {
            std::string name = "blend_" + std::to_string(src) + "_" + std::to_string(dst) + ".plist";
            ParticleSystem* system = ParticleSystem::create(writeEmitter(name, 0, "", false, src, dst));
            ASSERT_NE(system, nullptr) << name;
            ASSERT_NE(system->getTexture(), nullptr) << name;
            step(system, 0.5f);
            RefPtr<Node> root(Node::create());
            root->addChild(system);
            auto b = rendertest::render(root, 64, 64, grey);
            // Takes the pair the system really draws with, so the reference and the renderer blend
            // by the same rule.
            eng::BlendFunc pair = system->getBlendFunc();
            // The white dot tinted with the start colour is opaque red. If the reference blend of
            // that red over grey gives grey again, the drawn pixel must be grey too; for any other
            // pair it must differ.
            bool unchanged = blendref::blend(pair, {255, 0, 0, 255}, grey) == grey;
            EXPECT_EQ(at(*b, 32, 26) == grey, unchanged) << name;
        }
    eng::log::setSink(previous);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Systems from one file share the decoded picture.
    EXPECT_EQ(ParticleSystem::create(writeEmitter("again.plist", 0, "", false))->getTexture(),
              ParticleSystem::create(writeEmitter("again2.plist", 0, "", false))->getTexture());
}

// Without a positive rate the editors derive one: the total over the mean lifespan (lifespans the variance spreads
// below 0 count as 0), a lifespan of 0 standing for their lowest, 0.1 s.
TEST(ParticleSystem, RateIsDerivedFromTheTotalAndTheLifespans) {
    struct Case {
        int total;
        float life, variance;
        const char* rate;  // the file's emissionRate, or none
        float expected;
    };
    // While the variance v is at most the life, the mean is the life itself. Beyond that, cutting
    // at 0 makes the mean (life + v) * (life + v) / (4 * v), as in the rows for 1 and 3 and for 0
    // (taken as 0.1) and 2. A positive rate in the file, as in the last row, is used as it stands.
    const Case cases[] = {
        {20, 2.f, 0.f, nullptr, 10.f},
        {20, 2.f, 1.f, nullptr, 10.f},     // the variance keeps every lifespan positive: the mean stays 2
        {20, 1.f, 3.f, nullptr, 15.f},     // lifespans -2..4, cut at 0: mean 4 * 4 / 12 = 4/3
        {20, 0.f, 0.f, nullptr, 200.f},    // 20 / 0.1
        {20, 0.f, 2.f, nullptr, 36.281f},  // 2.1 * 2.1 / 8 = 0.55125
        {30, 0.f, 0.f, "0", 300.f},        // a rate of 0 is no rate
        {20, 1.f, 0.f, "5", 5.f},
    };
    for (const Case& c : cases) {
        // Every case writes to the same path, so each create has to read the file anew; a result
        // remembered by path would give the previous case's rate.
        std::string path = rendertest::tempDir() + "rate.plist";
        {
            // The inner block closes the stream, which puts the text on disk before create reads
            // it.
            std::ofstream out(path);
            out << "<plist><dict><key>maxParticles</key><integer>" << c.total << "</integer>"
                << "<key>particleLifespan</key><real>" << c.life << "</real>"
                << "<key>particleLifespanVariance</key><real>" << c.variance << "</real>"
                << "<key>duration</key><real>-1</real><key>startParticleSize</key><real>4</real>";
            if (c.rate) out << "<key>emissionRate</key><real>" << c.rate << "</real>";
            out << "</dict></plist>";
        }
        std::string label =
            std::to_string(c.total) + " / " + std::to_string(c.life) + " +- " + std::to_string(c.variance);
        std::vector<std::string> warnings;
        eng::log::Sink previous = eng::log::setSink([&](const std::string& m) { warnings.push_back(m); });
        RefPtr<ParticleSystem> system(ParticleSystem::create(path));
        eng::log::setSink(previous);
        ASSERT_TRUE(system) << label;
        // The tolerance is a thousandth of the expected rate, so it is equally strict for 5 and
        // for 300.
        EXPECT_NEAR(system->getEmissionRate(), c.expected, 1e-3f * c.expected) << label;
        // Even the slowest case, 5 per second, emits one particle in a quarter second.
        step(system, 0.25f);
        EXPECT_GT(system->getParticleCount(), 0) << label << ": particles are emitted and live past a frame";
    }
}

// A 4 x 4 TIFF (deflate-compressed, straight alpha): the left half opaque white, the right half clear.
std::string halfClearTiff() {
    std::string path = rendertest::tempDir() + "half.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    // An ASSERT would need a function returning void, so the failure is recorded here and the
    // early return ends the work.
    EXPECT_NE(tiff, nullptr);
    if (!tiff) return {};
    // Declares the fourth channel as alpha that is not multiplied into the colours. Without the
    // tag a reader need not treat it as alpha at all.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // All four rows form one strip, so the picture is a single compressed block.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    for (uint32_t y = 0; y < 4; ++y) {
        uint8_t row[16];
        // Sets all four channels together: pixels 0 and 1 become opaque white, pixels 2 and 3
        // become zero in colour and alpha.
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k) row[x * 4 + k] = x < 2 ? 255 : 0;
        TIFFWriteScanline(tiff, row, y, 0);
    }
    // Closing writes the directory that describes the picture, so the file can be read only after
    // this.
    TIFFClose(tiff);
    return readFile(path);
}

// One still particle, 32 points wide at (32, 32), in the emitter's red, with the given embedded picture.
std::string writeStillParticle(const std::string& name, const std::string& embedded) {
    std::string path = rendertest::tempDir() + name;
    std::ofstream out(path);
    out << "<plist><dict><key>maxParticles</key><integer>1</integer><key>duration</key><real>-1</real>"
           "<key>particleLifespan</key><real>10</real><key>emissionRate</key><real>100</real>"
           "<key>startParticleSize</key><real>32</real>"
           "<key>finishParticleSize</key><real>32</real><key>sourcePositionx</key><real>32</real>"
           "<key>sourcePositiony</key><real>32</real><key>startColorRed</key><real>1</real>"
           "<key>startColorAlpha</key><real>1</real><key>finishColorRed</key><real>1</real>"
           "<key>finishColorAlpha</key><real>1</real><key>blendFuncSource</key><integer>1</integer>"
           "<key>blendFuncDestination</key><integer>771</integer>"
        << "<key>textureImageData</key><string>" << embedded << "</string></dict></plist>";
    return path;
}

// Embedded TIFF pictures (gzipped or not) shape the particles; a picture that does not decode draws nothing, never
// a bare square.
TEST(ParticleSystem, EmbeddedTiffPicturesDrawAndUndecodablePicturesDrawNothing) {
    std::string tiff = halfClearTiff();
    ASSERT_FALSE(tiff.empty());
    struct Case {
        const char* name;
        std::string embedded;
        bool drawn;
    };
    const Case cases[] = {
        {"tiff_gzip.plist", base64(gzip(tiff)), true},
        {"tiff_plain.plist", base64(tiff), true},
        {"tiff_cut.plist", base64(tiff.substr(0, tiff.size() / 2)), false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        eng::log::Sink previous = eng::log::setSink([&](const std::string& m) { warnings.push_back(m); });
        RefPtr<ParticleSystem> system(ParticleSystem::create(writeStillParticle(c.name, c.embedded)));
        eng::log::setSink(previous);
        ASSERT_TRUE(system) << c.name;
        // A picture that fails to decode is reported exactly once, and the system still loads.
        EXPECT_EQ(warnings.size(), c.drawn ? 0u : 1u) << c.name;
        step(system, 0.1f);
        // The particle exists in every case, so a black picture below comes from the missing image
        // and not from a missing particle.
        ASSERT_EQ(system->getParticleCount(), 1) << c.name;
        RefPtr<Node> root(Node::create());
        root->addChild(system);
        auto b = rendertest::render(root, 64, 64);
        const eng::Color4B red(255, 0, 0, 255), black(0, 0, 0, 255);
        auto text = [](eng::Color4B p) {
            return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
                   std::to_string(p.a);
        };
        // The particle covers x 16 to 48, with each picture pixel stretched to 8 points. x = 24 is
        // the middle of the opaque half and x = 40 the middle of the clear half; a bare square
        // would be red at both.
        EXPECT_TRUE(rendertest::near(at(*b, 24, 32), c.drawn ? red : black)) << c.name << ": " << text(at(*b, 24, 32));
        EXPECT_TRUE(rendertest::near(at(*b, 40, 32), black)) << c.name << ": the clear half, " << text(at(*b, 40, 32));
    }
}

TEST(ParticleSystem, DamagedFilesGiveNoSystem) {
    EXPECT_EQ(ParticleSystem::create(rendertest::tempDir() + "none.plist"), nullptr);
    std::string junk = rendertest::tempDir() + "junk.plist";
    // The temporary stream is closed at the end of this statement, so the text is complete on disk
    // when create opens it.
    std::ofstream(junk) << "<plist><dict><key>maxParticles</key>";
    EXPECT_EQ(ParticleSystem::create(junk), nullptr);
    std::string empty = rendertest::tempDir() + "empty.plist";
    // This file is well formed; a maximum of 0 particles alone makes it unusable.
    std::ofstream(empty) << "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>";
    EXPECT_EQ(ParticleSystem::create(empty), nullptr);
    // A damaged embedded picture leaves the system without a texture, not broken.
    ParticleSystem* bare = ParticleSystem::create(writeEmitter("bad_texture.plist", 0,
                                                               "<key>textureFileName</key><string>other.png</string>"
                                                               "<key>textureImageData</key><string>H4sIAAAA</string>"));
    // The picture keys passed in extra come after the good ones, so they replace the dot. A bad
    // picture costs only the texture, while a bad particle count costs the whole system.
    ASSERT_NE(bare, nullptr);
    // A blend code that is none, and a picture that is nowhere, load with one warning naming both.
    std::vector<std::string> warnings;
    eng::log::Sink previous = eng::log::setSink([&](const std::string& m) { warnings.push_back(m); });
    // 0x999 goes in as the source code only, and the destination keeps its valid default.
    std::string odd = writeEmitter("odd_blend.plist", 0, "<key>textureImageData</key><string></string>", false, 0x999);
    ParticleSystem* oddSystem = ParticleSystem::create(odd);
    eng::log::setSink(previous);
    ASSERT_NE(oddSystem, nullptr);
    // One unknown code drops the whole pair in favour of the default, rather than mixing a default
    // source with the file's destination.
    EXPECT_EQ(oddSystem->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED);
    // Stops here if the number differs, as the next lines index the first warning. Both problems
    // must be named in that single message.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("blend function"), std::string::npos);
    EXPECT_NE(warnings[0].find("a picture"), std::string::npos);
}

}  // namespace
