#include "eng/base/AutoreleasePool.h"

#include <algorithm>

#include "eng/base/Ref.h"

namespace eng {

AutoreleasePool* AutoreleasePool::getInstance() {
    // Never destroyed: objects still waiting at exit stay reachable instead of being released while the statics
    // their destructors use are already gone. The Director drains it when the game ends.
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
    std::vector<Ref*> pending;
    pending.swap(_objects);
    for (Ref* object : pending) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace eng
