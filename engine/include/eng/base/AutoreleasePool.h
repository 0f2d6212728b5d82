// The per-frame pool: objects handed to it by Ref::autorelease are released once when the frame ends.
// Main thread only. The Director clears it at the end of every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object added so far, once per time it was added; objects added while clearing wait for the next
    // clear.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> _objects;
};

}  // namespace eng
