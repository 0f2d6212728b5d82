// Plays animations on numbered tracks over one skeleton: set, queue, clear, time scale; fires animation events
// and completions to per-entry and global listeners. Later tracks are applied over earlier ones.
// Main thread only. Listeners run from dispatchEvents, never inside update, so they may change the tracks.
#pragma once

#include <vector>

#include "eng/base/Ref.h"
#include "eng/skeleton/Skeleton.h"
#include "eng/skeleton/SkeletonData.h"
#include "eng/skeleton/TrackEntry.h"

namespace eng {

class AnimationState {
public:
    explicit AnimationState(SkeletonData* data) : _data(data) {}

    // Replaces what the track plays and drops its queue. Null (and no change) for an unknown name.
    TrackEntry* setAnimation(int trackIndex, const std::string& animationName, bool loop);
    // Queues after the last entry of the track: with delay <= 0 it starts when that entry ends (its current
    // loop, when it loops) plus delay; otherwise `delay` seconds after that entry starts. On an empty track it
    // starts after `delay`. Null (and no change) for an unknown name.
    TrackEntry* addAnimation(int trackIndex, const std::string& animationName, bool loop, float delay);
    TrackEntry* getCurrent(int trackIndex) const;
    // Stops the track(s) and drops the queue; the pose is left as it is.
    void clearTrack(int trackIndex);
    void clearTracks();

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }

    void setCompleteListener(CompleteListener listener) { _onComplete = std::move(listener); }
    void setEventListener(SkeletonEventListener listener) { _onEvent = std::move(listener); }

    // Advances the tracks by `delta` seconds, switching to queued entries, and collects the events and
    // completions passed on the way.
    void update(float delta);
    // Poses the skeleton from every track (the world transform is left to the caller).
    void apply(Skeleton& skeleton);
    // Hands what update collected to the listeners, in the order it happened.
    void dispatchEvents();

private:
    struct Pending {
        RefPtr<TrackEntry> entry;
        const SkeletonEvent* event;  // null: a completion
    };

    TrackEntry* track(int index) const;
    void setCurrent(int trackIndex, TrackEntry* entry);
    void advance(TrackEntry& entry, float from, float to);

    RefPtr<SkeletonData> _data;
    std::vector<RefPtr<TrackEntry>> _tracks;
    std::vector<const Animation*> _toReset;  // replaced animations whose keyed pose goes back to setup
    std::vector<Pending> _pending;
    float _timeScale = 1.f;
    CompleteListener _onComplete;
    SkeletonEventListener _onEvent;
};

}  // namespace eng
