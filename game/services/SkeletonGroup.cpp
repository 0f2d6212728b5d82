/*
 * Parses one animation's atlas and skeleton data on first demand and hands out nodes built from
 * it, reusing returned ones before making more. Loading and unloading run under one lock, so
 * whichever thread asks first does the parsing and later callers find it done. The node pool is
 * outside that lock.
 */
#include "services/SkeletonGroup.h"

#include <mutex>

#include "data/entry.h"
#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "eng/skeleton/SkeletonJson.h"
#include "net/SuperManager.h"

namespace {

// The central manager's public lock; a lock of its own before the manager exists.
class PublicLock {
public:
    // The choice of lock is kept in _hub, so the destructor releases the same one even if the
    // manager appears in between.
    PublicLock() : _hub(SuperManager::getInstance()) {
        if (_hub) {
            _hub->publicLock();
        } else {
            fallback().lock();
        }
    }
    ~PublicLock() {
        if (_hub) {
            _hub->publicUnLock();
        } else {
            fallback().unlock();
        }
    }
    PublicLock(const PublicLock&) = delete;
    PublicLock& operator=(const PublicLock&) = delete;

private:
    static std::mutex& fallback() {
        static std::mutex lock;
        return lock;
    }
    SuperManager* _hub;
};

}  // namespace

SkeletonGroup::SkeletonGroup(std::string name, float scale)
    : _name(std::move(name)), _scale(scale), _pixelScale(entry::scalef(scale)) {}

SkeletonGroup::~SkeletonGroup() {
    clearCache();
    if (_skeletonData) _skeletonData->release();
    if (_atlas) _atlas->release();
}

void SkeletonGroup::loadData() {
    PublicLock guard;
    if (_loaded) return;
    // Set before reading, so a missing file counts as loaded and is not tried again until
    // unloadData or setLoaded(false).
    _loaded = true;
    _atlas = eng::Atlas::createFromFile(_name + ".atlas");
    if (!_atlas) return;
    eng::SkeletonJson reader(_atlas, _pixelScale);
    _skeletonData = reader.readSkeletonDataFile(_name + ".json");
}

eng::SkeletonAnimation* SkeletonGroup::getAnimation() {
    loadData();
    if (!_skeletonData) return nullptr;
    eng::SkeletonAnimation* node = nullptr;
    if (_pool.empty()) {
        node = eng::SkeletonAnimation::createWithData(_skeletonData);
        if (!node) return nullptr;
        node->setName(_name);
    } else {
        node = _pool.back();
        _pool.pop_back();
        node->clearTracks();
        node->setToSetupPose();
        // The pool's reference goes to the frame's autorelease pool.
        node->autorelease();
    }
    node->setPosition(eng::Vec2(0.f, 0.f));
    return node;
}

void SkeletonGroup::addCache(eng::SkeletonAnimation* node) {
    if (!node) return;
    // Retained before leaving the parent, whose reference may be the last one.
    node->retain();
    _pool.push_back(node);
    node->removeFromParent();
}

void SkeletonGroup::clearCache() {
    for (eng::SkeletonAnimation* node : _pool) node->release();
    _pool.clear();
}

void SkeletonGroup::unloadData() {
    PublicLock guard;
    if (!_loaded) return;
    // Pooled nodes were built from this data, so they go first.
    clearCache();
    if (_skeletonData) _skeletonData->release();
    if (_atlas) _atlas->release();
    _skeletonData = nullptr;
    _atlas = nullptr;
    _loaded = false;
}
