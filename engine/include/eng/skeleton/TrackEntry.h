// One animation playing (or queued) on a track of an AnimationState, with its own time, loop flag, time scale
// and listeners. Owned by the state; hold a RefPtr to keep one past its replacement. Main thread only.
#pragma once

#include <functional>

#include "eng/base/Ref.h"
#include "eng/skeleton/Animation.h"

namespace eng {

class TrackEntry;
using CompleteListener = std::function<void(TrackEntry* entry)>;
using SkeletonEventListener = std::function<void(TrackEntry* entry, const SkeletonEvent& event)>;

class TrackEntry : public Ref {
public:
    const Animation* getAnimation() const { return _animation; }
    const std::string& getAnimationName() const { return _animation->getName(); }
    int getTrackIndex() const { return _trackIndex; }
    bool getLoop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }
    // Seconds left before an entry that was the first on an empty track starts; for a queued entry, seconds
    // after the previous entry started at which this one takes over.
    float getDelay() const { return _delay; }
    // Seconds since the entry started.
    float getTrackTime() const { return _trackTime; }
    // Seconds into the animation: wrapped when looping, held at the end otherwise.
    float getAnimationTime() const;
    // A non-looping entry that reached its end (it stays current, holding the last pose).
    bool isComplete() const { return !_loop && _started && _trackTime >= _animation->getDuration(); }
    TrackEntry* getNext() const { return _next.get(); }

    // Called for this entry only, before the state's own listeners.
    void setCompleteListener(CompleteListener listener) { _onComplete = std::move(listener); }
    void setEventListener(SkeletonEventListener listener) { _onEvent = std::move(listener); }

private:
    friend class AnimationState;
    TrackEntry(const Animation* animation, int trackIndex, bool loop)
        : _animation(animation), _trackIndex(trackIndex), _loop(loop) {}

    const Animation* _animation;
    int _trackIndex;
    bool _loop;
    float _timeScale = 1.f;
    float _delay = 0.f;
    float _trackTime = 0.f;
    bool _started = false;  // has been advanced at least once, so time 0 has been passed
    RefPtr<TrackEntry> _next;
    CompleteListener _onComplete;
    SkeletonEventListener _onEvent;
};

}  // namespace eng
