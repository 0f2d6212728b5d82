// One skeletal animation's parsed data (name + ".atlas" and name + ".json", read at scalef(scale)) and the
// animation nodes made from it. loadData and unloadData hold the central manager's public lock, so the preloading
// worker and the main thread never parse or drop one group at once; nodes are made on the main thread only.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {
class Atlas;
class SkeletonAnimation;
class SkeletonData;
}  // namespace eng

class SkeletonGroup : public eng::Ref {
public:
    SkeletonGroup(std::string name, float scale);
    ~SkeletonGroup() override;

    // Reads both files once; missing or damaged files leave no skeleton data.
    void loadData();
    // A node at (0, 0) named after the group (autoreleased), or null without data.
    eng::SkeletonAnimation* getAnimation();
    // Keeps the node for reuse and takes it off its parent.
    void addCache(eng::SkeletonAnimation* node);
    void clearCache();
    void unloadData();

    eng::SkeletonData* getSkeleton() const { return _skeletonData; }
    void setLoaded(bool loaded) { _loaded = loaded; }
    bool isLoaded() const { return _loaded; }
    const std::string& getName() const { return _name; }
    float getScale() const { return _scale; }
    // The scale in pixels the data is read at: the design scale at the screen width of the group's making.
    float getPixelScale() const { return _pixelScale; }
    size_t getCacheSize() const { return _pool.size(); }

private:
    std::string _name;
    float _scale;
    float _pixelScale;
    std::atomic<bool> _loaded{false};
    eng::Atlas* _atlas = nullptr;
    eng::SkeletonData* _skeletonData = nullptr;
    std::vector<eng::SkeletonAnimation*> _pool;
};
