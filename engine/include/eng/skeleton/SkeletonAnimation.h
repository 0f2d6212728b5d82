// The node that plays and draws one skeleton: its own skeleton instance and animation state over shared
// skeleton data, advanced by the node's update and drawn as textured triangles (regions and meshes, batched per
// page and blend, masked by clipping slots) through the Renderer, tinted by the node's displayed colour and
// opacity. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"
#include "eng/skeleton/AnimationState.h"
#include "eng/skeleton/Skeleton.h"
#include "eng/skeleton/SkeletonClipper.h"

namespace eng {

class SkeletonAnimation : public Node {
public:
    // Autoreleased; null without data.
    static SkeletonAnimation* createWithData(SkeletonData* data);
    // Reads both files through the file search paths at `scale`; null when either is missing or ill-formed.
    static SkeletonAnimation* createWithFiles(const std::string& jsonFile, const std::string& atlasFile,
                                              float scale = 1.f);

    Skeleton* getSkeleton() { return _skeleton.get(); }
    AnimationState* getState() { return _state.get(); }
    SkeletonData* getSkeletonData() const { return _skeleton->getData(); }

    // Both show the new pose from the next draw on, even before the next update.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    TrackEntry* getCurrent(int trackIndex = 0) const { return _state->getCurrent(trackIndex); }
    void clearTracks() { _state->clearTracks(); }
    void clearTrack(int trackIndex = 0) { _state->clearTrack(trackIndex); }

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // False, and nothing changes, for an unknown skin.
    bool setSkin(const std::string& skinName);

    void setTimeScale(float scale) { _state->setTimeScale(scale); }
    float getTimeScale() const { return _state->getTimeScale(); }

    // Global listeners, called after the entry's own.
    void setEventListener(SkeletonEventListener listener) { _state->setEventListener(std::move(listener)); }
    void setCompleteListener(CompleteListener listener) { _state->setCompleteListener(std::move(listener)); }
    void setTrackEventListener(TrackEntry* entry, SkeletonEventListener listener);
    void setTrackCompleteListener(TrackEntry* entry, CompleteListener listener);

    // The drawn attachments' bounds in the node's own space; a zero rectangle when nothing is shown.
    Rect getSkeletonBounds() const;

    // The update runs while the node is in the running scene, also after a removal with cleanup.
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    SkeletonAnimation() = default;
    bool initWithData(SkeletonData* data);

private:
    struct Geometry {
        const Vec2* uvs = nullptr;
        const uint16_t* indices = nullptr;
        uint32_t indexCount = 0;
        uint32_t vertexCount = 0;
    };
    // What the slot draws; false when it shows nothing textured.
    bool slotGeometry(const Slot& slot, Geometry& geometry) const;
    // The vertices of a slot that draws, from skeleton space through `to`, `stride` bytes apart.
    void slotVertices(const Slot& slot, Vec2* out, size_t stride, const AffineTransform& to) const;

    std::unique_ptr<Skeleton> _skeleton;
    std::unique_ptr<AnimationState> _state;
    bool _poseStale = false;  // tracks changed since the pose was last applied
    // A clipped slot's vertices before the mask cuts them; grown, never shrunk.
    std::vector<Vertex> _vertices;
    SkeletonClipper _clipper;
    std::vector<Vec2> _clipPolygon;
};

}  // namespace eng
