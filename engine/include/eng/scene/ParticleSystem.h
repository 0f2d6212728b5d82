// A particle emitter read from the common property-list particle format: gravity or radial emitters, life,
// speed, angle, gravity and accelerations, start/end colour, size and spin with variances, emission rate,
// duration, position variance, and a texture by file name or embedded (base64 of gzip). Particles are
// simulated in update (scheduled while running) and drawn as quads in one batch. Its own random generator
// leaves the C library's untouched. Main thread only.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"
#include "eng/scene/Texture2D.h"

namespace eng {

class PlistValue;

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    // FREE: particles stay where they were emitted when the emitter moves; GROUPED: they move with it.
    enum class PositionType { FREE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.f;

    // Null when the file is missing or not a particle description.
    static ParticleSystem* create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);

    // Starts emitting afresh: no particles, elapsed time zero.
    void resetSystem();
    void stopSystem();
    bool isActive() const { return _active; }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    int getTotalParticles() const { return _totalParticles; }
    void setTotalParticles(int total);
    bool isFull() const { return getParticleCount() >= _totalParticles; }

    Mode getEmitterMode() const { return _mode; }
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    float getLife() const { return _life; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& variance) { _posVar = variance; }
    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& gravity) { _gravity = gravity; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setAutoRemoveOnFinish(bool remove) { _autoRemoveOnFinish = remove; }

    void setTexture(Texture2D* texture) { _texture = texture; }
    Texture2D* getTexture() const { return _texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    // Seeds the emitter's random generator (tests).
    void setRandomSeed(unsigned seed) { _random.seed(seed); }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    ParticleSystem();

private:
    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;  // gravity mode
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
    };

    // `notDrawn` gathers what the file asks for that cannot be shown.
    bool initWithDictionary(const PlistValue& dict, const std::string& folder, std::vector<std::string>& notDrawn);
    void addParticle();
    float random11();  // uniform in [-1, 1]
    Vec2 emitterWorldPosition() const;

    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    int _totalParticles = 0;
    float _duration = DURATION_INFINITY, _elapsed = 0, _emitCounter = 0, _emissionRate = 0;
    bool _active = true, _autoRemoveOnFinish = false;
    Vec2 _sourcePosition, _posVar;
    float _life = 0, _lifeVar = 0, _angle = 0, _angleVar = 0;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Color4F _startColor, _startColorVar, _endColor, _endColorVar;
    // Gravity mode.
    Vec2 _gravity;
    float _speed = 0, _speedVar = 0, _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0,
          _tangentialAccelVar = 0;
    bool _rotationIsDir = false;
    // Radius mode.
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0, _rotatePerSecond = 0,
          _rotatePerSecondVar = 0;

    RefPtr<Texture2D> _texture;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<Particle> _particles;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    std::minstd_rand _random;
};

}  // namespace eng
