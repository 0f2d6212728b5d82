/*
 * Loads a particle effect from a property list, emits and moves its particles on the CPU, and
 * draws them as textured quads in a single triangle batch. The dictionary fills base and variance
 * fields; addParticle combines these with random numbers into start values and rates of change per
 * second, which update then integrates. Positions stay in node coordinates until draw turns them
 * into world vertices. Updates are scheduled from onEnter to onExit. resetSystem starts emission
 * over with no particles, while stopSystem ends emission and lets the living ones run out.
 */
#include "eng/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/render/Renderer.h"
#include "eng/scene/TextureCache.h"
#include "render/AssetPath.h"
#include "scene/Base64.h"
#include "scene/PropertyList.h"
#include "scene/QuadMath.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxParticles = 16383;  // four vertices each must fit 16-bit indices

// A lifespan of 0 (the editors' lowest setting) lives this long: a few frames, so that its particles show.
constexpr float kMinLifespan = 0.1f;

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Particles a second that keep `total` alive at once, as the editors derive it: the total over the mean
// lifespan, where lifespans the variance spreads below 0 count as 0.
float derivedRate(int total, float life, float variance) {
    variance = std::fabs(variance);
    float mean = variance <= life ? life : (life + variance) * (life + variance) / (4.f * variance);
    return mean > 0.f ? static_cast<float>(total) / mean : 0.f;
}

}  // namespace

// The seed is constant, so two systems with equal settings and equal time steps draw the same
// random sequence.
ParticleSystem::ParticleSystem() : _random(5489u) {}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    return created(system, system->initWithFile(plistFile));
}

// Fails on an unresolved path, unreadable XML, a root that is not a dict, or a particle count that
// is not positive. A missing picture or unknown blend function does not fail the load; it is
// gathered in notDrawn and logged as one warning.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string path = assetpath::resolve(plistFile);
    if (path.empty()) return false;
    PlistValue dict;
    if (!PlistValue::parse(FileUtils::getInstance()->getStringFromFile(path), dict) || !dict.isDict()) return false;
    std::vector<std::string> notDrawn;
    if (!initWithDictionary(dict, assetpath::folderOf(path), notDrawn)) return false;
    if (!notDrawn.empty()) {
        std::string what;
        for (const std::string& item : notDrawn) what += (what.empty() ? "" : ", ") + item;
        log::warn("particles " + plistFile + " load without " + what);
    }
    return true;
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& folder,
                                        std::vector<std::string>& notDrawn) {
    // An absent key yields the None value, which converts to 0, so a missing number reads as 0 and
    // needs no check here.
    auto f = [&](const char* key) { return static_cast<float>(d[key].asDouble()); };
    int total = d["maxParticles"].asInt(0);
    if (total <= 0) return false;
    // Must come before the emission rate is derived, because that uses the clamped count: a file
    // asking for 20000 gets 16383, and its rate follows from 16383.
    setTotalParticles(total);
    _mode = d["emitterType"].asInt(0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    _duration = f("duration");
    if (_duration < 0) _duration = DURATION_INFINITY;
    _life = f("particleLifespan") > 0.f ? f("particleLifespan") : kMinLifespan;
    _lifeVar = f("particleLifespanVariance");
    _angle = f("angle");
    _angleVar = f("angleVariance");
    _startColor = {f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha")};
    _startColorVar = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                      f("startColorVarianceAlpha")};
    _endColor = {f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha")};
    _endColorVar = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                    f("finishColorVarianceAlpha")};
    _startSize = f("startParticleSize");
    _startSizeVar = f("startParticleSizeVariance");
    // An absent end size is stored as -1; addParticle takes a negative value to mean that the
    // particle keeps its starting size.
    _endSize = d.has("finishParticleSize") ? f("finishParticleSize") : -1.f;
    _endSizeVar = f("finishParticleSizeVariance");
    _startSpin = f("rotationStart");
    _startSpinVar = f("rotationStartVariance");
    _endSpin = f("rotationEnd");
    _endSpinVar = f("rotationEndVariance");
    // The file's source position places the node itself. _sourcePosition, which addParticle adds
    // as a further offset, is not touched by loading.
    setPosition(f("sourcePositionx"), f("sourcePositiony"));
    _posVar = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    _gravity = {f("gravityx"), f("gravityy")};
    _speed = f("speed");
    _speedVar = f("speedVariance");
    _radialAccel = f("radialAcceleration");
    _radialAccelVar = f("radialAccelVariance");
    _tangentialAccel = f("tangentialAcceleration");
    _tangentialAccelVar = f("tangentialAccelVariance");
    _rotationIsDir = d["rotationIsDir"].asBool(false);
    _startRadius = f("maxRadius");
    _startRadiusVar = f("maxRadiusVariance");
    _endRadius = f("minRadius");
    _endRadiusVar = f("minRadiusVariance");
    _rotatePerSecond = f("rotatePerSecond");
    _rotatePerSecondVar = f("rotatePerSecondVariance");
    // A rate that is absent or not positive would never emit: the editors leave it to be derived.
    _emissionRate = f("emissionRate") > 0.f ? f("emissionRate") : derivedRate(_totalParticles, _life, _lifeVar);
    _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    // The source factor may already be written when the destination one turns out unknown, so the
    // failure branch resets the pair as a whole.
    if (!blendFactorFromGl(d["blendFuncSource"].asInt(1), _blend.src) ||
        !blendFactorFromGl(d["blendFuncDestination"].asInt(0x0303), _blend.dst)) {
        _blend = BlendFunc::ALPHA_PREMULTIPLIED;
        notDrawn.push_back("its blend function");
    }
    // Textures are stored premultiplied: straight-alpha blending of them becomes premultiplied blending.
    if (_blend == BlendFunc::ALPHA_NON_PREMULTIPLIED) _blend = BlendFunc::ALPHA_PREMULTIPLIED;

    // The named picture, else the one embedded in the file (with or without a name).
    std::string textureName = d["textureFileName"].asString();
    std::string embedded = d["textureImageData"].asString();
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        // Looks beside the particle file first, then under the name as given, then for a texture
        // already cached under that name, which is where a named embedded picture is put below.
        texture = cache->addImage(folder + textureName);
        if (!texture) texture = cache->addImage(textureName);
        if (!texture) texture = cache->getTextureForKey(textureName);
    }
    if (!texture && !embedded.empty()) {
        // Unnamed pictures are cached by their bytes, so every system from one file shares one texture.
        std::string key =
            textureName.empty() ? "embedded:" + std::to_string(std::hash<std::string>()(embedded)) : textureName;
        texture = cache->getTextureForKey(key);
        std::string png;
        std::string data = base64::decode(embedded);
        if (!base64::inflate(data, png)) png = data;  // some tools embed the picture uncompressed
        if (!texture && !png.empty()) {
            RefPtr<Texture2D> made(new Texture2D());
            made->release();  // RefPtr holds the only reference
            if (made->initWithEncodedData(png.data(), png.size())) texture = cache->addImage(made, key);
        }
    }
    // Without its picture a system would draw bare squares: it draws nothing (and says so).
    if (!texture) notDrawn.push_back(textureName.empty() ? "a picture" : "its picture " + textureName);
    _texture = texture;
    resetSystem();
    return true;
}

// Lowering the limit drops the surplus from the end of the list at once. Reserving up front means
// that adding particles up to the limit does not reallocate.
void ParticleSystem::setTotalParticles(int total) {
    _totalParticles = std::clamp(total, 0, kMaxParticles);
    if (static_cast<int>(_particles.size()) > _totalParticles) _particles.resize(_totalParticles);
    _particles.reserve(_totalParticles);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

// Living particles stay in the list and keep ageing in update. Clearing the counter discards
// emission time saved up so far.
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// Uniform in [-1, 1), so a base of 10 with variance 2 gives 8 to 12. Calls share one generator:
// adding or removing one shifts the values that later properties receive.
float ParticleSystem::random11() { return std::uniform_real_distribution<float>(-1.f, 1.f)(_random); }

Vec2 ParticleSystem::emitterWorldPosition() const { return getNodeToWorldTransform().apply(Vec2::ZERO); }

void ParticleSystem::addParticle() {
    Particle p;
    // A large variance can give a lifespan of 0. Such a particle is removed by the ageing loop of
    // the same update that emitted it, so it is not drawn.
    p.timeToLive = std::max(0.f, _life + _lifeVar * random11());
    p.pos = _sourcePosition + Vec2(_posVar.x * random11(), _posVar.y * random11());
    Color4F start{
        clamp01(_startColor.r + _startColorVar.r * random11()), clamp01(_startColor.g + _startColorVar.g * random11()),
        clamp01(_startColor.b + _startColorVar.b * random11()), clamp01(_startColor.a + _startColorVar.a * random11())};
    Color4F end{clamp01(_endColor.r + _endColorVar.r * random11()), clamp01(_endColor.g + _endColorVar.g * random11()),
                clamp01(_endColor.b + _endColorVar.b * random11()), clamp01(_endColor.a + _endColorVar.a * random11())};
    p.color = start;
    // Keeps the divisions below finite when the lifespan is 0; timeToLive itself is left as it is.
    float life = std::max(p.timeToLive, 1e-6f);
    // Change per second: alpha going from 1 to 0 over 2 seconds gives -0.5. Both ends are clamped
    // first, so the colours in between stay in range apart from rounding.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = std::max(0.f, _startSize + _startSizeVar * random11());
    float endSize = _endSize < 0 ? p.size : std::max(0.f, _endSize + _endSizeVar * random11());
    p.deltaSize = (endSize - p.size) / life;
    p.rotation = _startSpin + _startSpinVar * random11();
    p.deltaRotation = (_endSpin + _endSpinVar * random11() - p.rotation) / life;
    // Remembers where the emitter stood, so that draw can cancel its later movement for free
    // particles. The other position types follow the node and need no record.
    p.startPos = _positionType == PositionType::FREE ? emitterWorldPosition() : Vec2::ZERO;
    float a = (_angle + _angleVar * random11()) * kPi / 180.f;
    if (_mode == Mode::GRAVITY) {
        float speed = _speed + _speedVar * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * random11();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * random11();
        // Negated because draw negates rotation again: a particle moving straight up gets -90 here
        // and is turned 90 degrees counter-clockwise. deltaRotation, already worked out from the
        // spin settings, still applies on top.
        if (_rotationIsDir) p.rotation = -p.dir.angle() * 180.f / kPi;
    } else {
        p.radius = _startRadius + _startRadiusVar * random11();
        p.deltaRadius = (_endRadius + _endRadiusVar * random11() - p.radius) / life;
        p.angle = a;
        // Holds radians per second despite its name, to match p.angle, which update passes
        // straight to cos and sin.
        p.degreesPerSecond = (_rotatePerSecond + _rotatePerSecondVar * random11()) * kPi / 180.f;
    }
    _particles.push_back(p);
}

// Emits first and ages afterwards, so new particles take part in the same step. A negative dt
// counts as 0, which keeps time from running backwards.
void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    if (_active && _emissionRate > 0) {
        // This is the interval between particles, not a frequency. At 50 a second it is 0.02 s; a
        // step of 0.05 s emits two and carries 0.01 s over. Time is not added while the system is
        // full, so a long full spell does not end in a burst.
        float rate = 1.f / _emissionRate;
        if (!isFull()) _emitCounter += dt;
        while (!isFull() && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        if (_duration != DURATION_INFINITY && _elapsed > _duration) stopSystem();
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Removal moves the last particle into the gap and leaves i alone, so the moved one is
            // still handled in this pass. It takes constant time but does not keep the particles
            // in order.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_mode == Mode::GRAVITY) {
            // Radial acceleration points away from the node's origin, and tangential is that
            // direction turned 90 degrees counter-clockwise. Velocity is updated before position,
            // so the new velocity already moves this step.
            Vec2 radial = p.pos.normalized();
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius, replacing the one set at emission.
            // The minus signs put angle 0 to the left: radius 50 gives (-50, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Stays last, since removal may release the final reference to this system and no member may
    // be used after it.
    if (!_active && _particles.empty() && _autoRemoveOnFinish) removeFromParentAndCleanup(true);
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_particles.empty() || !_texture) return;
    _vertices.resize(_particles.size() * 4);
    _indices.resize(_particles.size() * 6);
    AffineTransform worldToNode = transform.inverse();
    Vec2 emitter = transform.apply(Vec2::ZERO);
    const Color3B& tint = getDisplayedColor();
    float opacity = getDisplayedOpacity() / 255.f;
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        Vec2 pos = p.pos;
        // A free particle keeps its world place: undo how far the emitter moved since it was emitted.
        if (_positionType == PositionType::FREE) pos = pos + worldToNode.applyToVector(p.startPos - emitter);
        float half = p.size * 0.5f;
        float r = -p.rotation * kPi / 180.f, c = std::cos(r), s = std::sin(r);
        // Corners run bottom left, bottom right, top left, top right. The texture's v axis runs
        // downwards, so the bottom corners take v = 1.
        const Vec2 corners[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        auto a = static_cast<uint8_t>(clamp01(p.color.a * opacity) * 255.f);
        Color3B rgb(static_cast<uint8_t>(clamp01(p.color.r) * tint.r),
                    static_cast<uint8_t>(clamp01(p.color.g) * tint.g),
                    static_cast<uint8_t>(clamp01(p.color.b) * tint.b));
        Color4B color = quadmath::vertexColor(rgb, a, _blend);
        for (int k = 0; k < 4; ++k) {
            Vertex& v = _vertices[i * 4 + k];
            Vec2 local(pos.x + corners[k].x * c - corners[k].y * s, pos.y + corners[k].x * s + corners[k].y * c);
            v.position = transform.apply(local);
            v.color = color;
            v.texCoord = uv[k];
        }
        // The particle limit keeps this within 16 bits: the last quad starts at 65528 and ends at
        // 65531. The third particle's triangles are 8, 9, 10 and 10, 9, 11, sharing the diagonal.
        auto base = static_cast<uint16_t>(i * 4);
        uint16_t* idx = &_indices[i * 6];
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base + 2;
        idx[4] = base + 1;
        idx[5] = base + 3;
    }
    renderer->addTriangles(getGlobalZOrder(), _texture.get(), _blend, _vertices.data(),
                           static_cast<uint32_t>(_vertices.size()), _indices.data(),
                           static_cast<uint32_t>(_indices.size()));
}

}  // namespace eng
