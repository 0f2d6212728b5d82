/*
 * Carries one shot from attacker to target and turns its arrival into the target's hurt state.
 * fire() picks the launch velocity and joins the scene, which starts the per-frame updates;
 * update() moves the shot until it meets the hit box or leaves the area, and hit() swaps the
 * flying picture for the impact. The active flag ends the motion while the node stays on to play
 * that impact. Positions and hit boxes are compared directly, so the parent must share the
 * coordinates of the characters' parent.
 */
#include "board/BRKBullet.h"

#include <cmath>

#include "board/BRKCharacter.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ResourceManager.h"
#include "widgets/NvSprite.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kBulletZ = 20;

struct Impact {
    const char* skeleton;
    const char* animation;
};

Impact impactOf(int type) {
    switch (type) {
        case BRKCharacter::Castle:
            return {"bomb_damage", "dust2"};
        case BRKCharacter::Dragon:
            return {"dragon_fire_drop", "animation"};
        // Means the catapult: a Human attacker never gets as far as an impact.
        default:
            return {"bomb_damage", "castle"};
    }
}

}  // namespace

BRKBullet* BRKBullet::create() {
    auto* bullet = new BRKBullet();
    return eng::created(bullet, bullet->init());
}

void BRKBullet::preload() {
    ResourceManager::getInstance()->addSpine("bomb_damage", 1.0f);
    ResourceManager::getInstance()->addSpine("dragon_fire_drop", 0.5f);
    ResourceManager::getInstance()->addSpine("dragon_fire_ball", 0.6f);
    ResourceManager::getInstance()->addSpine("catapult_fireball", 0.4f);
}

// Speed and gravity both scale with entry::scalef(64), so the arc keeps its shape when the scale
// changes.
float BRKBullet::speed() { return entry::scalef(64) * 8; }

float BRKBullet::gravity() { return entry::scalef(64) * -9.81f; }

// With t the tangent of the angle, the path gives a*t*t + dx*t + (a - dy) = 0, solved below. For
// gravity -10, speed 10, dx 5, dy 0: a = -1.25, disc = 18.75, t = 0.268 or 3.732, so 15 or 75
// degrees.
bool BRKBullet::calculateAngle(float gravity, float speed, float dx, float dy, float* angles) {
    float a = gravity * dx * dx / (2 * speed * speed);
    float disc = dx * dx - 4 * a * (a - dy);
    if (disc < 0) return false;
    // With dx = 0 the quadratic has no leading term to divide by. The half turn below makes this
    // angle +pi/2, straight up.
    if (a == 0) {
        angles[0] = angles[1] = -kPi / 2;
    } else {
        float t1, t2;
        if (disc == 0) {
            t1 = t2 = -dx / (2 * a);
        } else {
            t1 = (std::sqrt(disc) - dx) / (2 * a);
            t2 = (-dx - std::sqrt(disc)) / (2 * a);
        }
        angles[0] = std::atan(t1);
        angles[1] = std::atan(t2);
    }
    // atan() yields only angles that point right; the half turn points them left. For dx = -5 in
    // the example above, -75 and -15 degrees become 105 and 165.
    if (dx < 1) {
        angles[0] += kPi;
        angles[1] += kPi;
    }
    // The smaller sine is the flatter shot, so 165 degrees goes before 105.
    if (std::sin(angles[1]) < std::sin(angles[0])) std::swap(angles[0], angles[1]);
    return true;
}

void BRKBullet::fire(eng::Node* parent, const eng::Vec2& from, BRKCharacter* attacker, BRKCharacter* target) {
    _target = target;
    _active = true;
    const int type = attacker->getType();
    // The troops have no projectile: the target is hurt now and the bullet never joins the scene.
    if (type == BRKCharacter::Human) {
        target->setState(BRKCharacter::Hurt);
        _active = false;
        return;
    }
    const eng::Vec2 aim = target->randomTarget() - from;
    float angle;
    if (type == BRKCharacter::Dragon) {
        angle = std::atan2(aim.y, aim.x);
    } else {
        float angles[2];
        if (!calculateAngle(gravity(), speed(), aim.x, aim.y, angles)) {
            _active = false;
            return;
        }
        angle = angles[0];
    }
    _vx = speed() * std::cos(angle);
    _vy = speed() * std::sin(angle);
    setPosition(from);
    parent->addChild(this, kBulletZ);
    _type = type;
    if (type == BRKCharacter::Castle) {
        NvSprite* ball = NvSprite::create("castle_bullet.png");
        ball->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        ball->setPosition(eng::Vec2::ZERO);
        // If the skeleton cannot be had, the shot still flies and hits, only without a picture.
        addChild(ball);
    } else if (eng::SkeletonAnimation* ball = ResourceManager::getInstance()->getSkeleton(
                   type == BRKCharacter::Dragon ? "dragon_fire_ball" : "catapult_fireball")) {
        ball->setAnimation(0, "animation", true);
        addChild(ball);
    }
}

void BRKBullet::onEnter() {
    eng::Node::onEnter();
    scheduleUpdate();
}

void BRKBullet::onExit() {
    eng::Node::onExit();
    unscheduleUpdate();
}

void BRKBullet::update(float dt) {
    if (!_active) return;
    // The dragon's shot keeps its velocity and so flies straight along the aim taken in fire().
    if (_type != BRKCharacter::Dragon) _vy += gravity() * dt;
    const eng::Vec2 next = getPosition() + eng::Vec2(_vx, _vy) * dt;
    if (_type == BRKCharacter::Dragon) setRotation((std::atan2(_vy, _vx) - kPi / 2) * 180.f / kPi - 25.f);
    // Tested before the bounds and before moving, so the impact plays at the last position outside
    // the box. A dying target contains nothing, and the shot flies on until the bounds below
    // remove it.
    if (_target->contain(next)) {
        hit();
        return;
    }
    // x is measured from the middle of the screen. There is no upper limit, because a lobbed shot
    // comes down again.
    if (std::fabs(next.x) > entry::ScreenWidth() / 2 || next.y < 0) {
        _active = false;
        removeFromParent();
        return;
    }
    setPosition(next);
}

void BRKBullet::hit() {
    _active = false;
    _target->setState(BRKCharacter::Hurt);
    removeAllChildren();
    // Undoes the tilt of the dragon's shot, which would otherwise tilt the impact too.
    setRotation(0.f);
    const Impact impact = impactOf(_type);
    eng::SkeletonAnimation* blast = ResourceManager::getInstance()->getSkeleton(impact.skeleton);
    if (!blast) {
        removeFromParent();
        return;
    }
    addChild(blast);
    blast->setAnimation(0, impact.animation, false);
    // Removed through an action: the listener runs inside the blast's own update.
    blast->setCompleteListener([this](eng::TrackEntry*) { runAction(eng::RemoveSelf::create()); });
}
