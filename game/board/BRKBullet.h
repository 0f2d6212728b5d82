// A projectile from an attacking character to its target: flies straight (dragon) or under gravity (castle,
// catapult), plays its impact on the target's hit box and puts the target into its hurt state; the troops hurt
// at once. Purely visual: the numbers have already changed. Main thread only, updated every frame.
#pragma once

#include "board/BRKCharacter.h"
#include "eng/base/Ref.h"
#include "eng/scene/Node.h"

class BRKBullet : public eng::Node {
public:
    static BRKBullet* create();
    static void preload();
    // Two launch angles (radians, the flatter first) that reach (dx, dy) at `speed` under `gravity`; false
    // when out of reach.
    static bool calculateAngle(float gravity, float speed, float dx, float dy, float* angles);
    static float speed();
    static float gravity();

    // Shows nothing (and hurts nothing) when a ballistic target is out of reach.
    void fire(eng::Node* parent, const eng::Vec2& from, BRKCharacter* attacker, BRKCharacter* target);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    bool isActive() const { return _active; }
    float getVx() const { return _vx; }
    float getVy() const { return _vy; }

protected:
    BRKBullet() = default;

private:
    void hit();

    eng::RefPtr<BRKCharacter> _target;
    float _vx = 0.f;
    float _vy = 0.f;
    bool _active = false;
    int _type = 0;
};
