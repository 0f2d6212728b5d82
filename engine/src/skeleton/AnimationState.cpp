/*
 * Plays animations on numbered tracks, each holding a current entry and a chain of queued ones.
 * update() moves the clocks, hands over to queued entries and records events and completions in
 * _pending; it neither poses the skeleton nor calls listeners. apply() then writes the pose, and
 * dispatchEvents() runs the listeners. Keeping these apart lets a listener change tracks without
 * disturbing the loop in update().
 */
#include "eng/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr int kMaxTracks = 32;
// Loops fired in one update at most; a larger jump skips the events of the loops in between.
constexpr int kMaxLoopsPerUpdate = 1000;
}  // namespace

float TrackEntry::getAnimationTime() const {
    float duration = _animation->getDuration();
    // _trackTime keeps growing across loops and is wrapped just here: with a duration of 2, a
    // track time of 5 reads as 1. Without looping the last pose is held.
    if (_loop && duration > 0.f) return std::fmod(_trackTime, duration);
    return std::min(_trackTime, duration);
}

TrackEntry* AnimationState::track(int index) const {
    return index >= 0 && index < static_cast<int>(_tracks.size()) ? _tracks[index].get() : nullptr;
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const { return track(trackIndex); }

void AnimationState::setCurrent(int trackIndex, TrackEntry* entry) {
    if (trackIndex >= static_cast<int>(_tracks.size())) _tracks.resize(trackIndex + 1);
    TrackEntry* old = _tracks[trackIndex].get();
    // The next apply() returns what this animation keyed to the setup pose, so that nothing of it
    // lingers where the new animation has no timeline.
    if (old && old->_started) _toReset.push_back(old->_animation);
    if (entry) entry->_delay = std::max(entry->_delay, 0.f);
    // Entries queued behind the old one leave the track with it, unless the caller has detached
    // them first as update() does.
    _tracks[trackIndex] = entry;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const std::string& animationName, bool loop) {
    const Animation* animation = _data->findAnimation(animationName);
    if (!animation || trackIndex < 0 || trackIndex >= kMaxTracks) return nullptr;
    RefPtr<TrackEntry> entry(new TrackEntry(animation, trackIndex, loop));
    // Drops the creating reference, leaving the RefPtr as owner until the track or the queue takes
    // its own.
    entry->release();
    setCurrent(trackIndex, entry);
    return entry;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const std::string& animationName, bool loop, float delay) {
    const Animation* animation = _data->findAnimation(animationName);
    if (!animation || trackIndex < 0 || trackIndex >= kMaxTracks) return nullptr;
    RefPtr<TrackEntry> entry(new TrackEntry(animation, trackIndex, loop));
    entry->release();
    TrackEntry* last = track(trackIndex);
    if (!last) {
        entry->_delay = std::max(delay, 0.f);
        setCurrent(trackIndex, entry);
        return entry;
    }
    while (last->_next) last = last->_next.get();
    // A positive delay is a track time of the previous entry; zero or less counts from its end, or
    // from the end of its current loop. With a looping duration of 2, a track time of 5 and a
    // delay of -0.5, the loop ends at 6 and the hand-over comes at 5.5.
    if (delay <= 0.f) {
        float duration = last->_animation->getDuration();
        if (duration > 0.f && last->_loop)
            delay += duration * (1.f + std::floor(last->_trackTime / duration));
        else
            delay += std::max(duration, last->_trackTime);
    }
    entry->_delay = std::max(delay, 0.f);
    last->_next = entry;
    return entry;
}

void AnimationState::clearTrack(int trackIndex) {
    // No reset is queued here, so the skeleton keeps the pose last applied.
    if (track(trackIndex)) _tracks[trackIndex] = nullptr;
}

void AnimationState::clearTracks() { _tracks.clear(); }

void AnimationState::update(float delta) {
    delta *= _timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        // Holds the entry while setCurrent() below takes it off the track.
        RefPtr<TrackEntry> current = _tracks[i];
        if (!current) continue;
        float step = delta * current->_timeScale;
        if (!(step > 0.f)) step = 0.f;  // time never runs backwards (and NaN stops it)
        if (!current->_started && current->_delay > 0.f) {
            current->_delay -= step;
            if (current->_delay > 0.f) continue;
            // Time beyond the delay is played: a delay of 0.3 and a step of 0.5 leave 0.2.
            step = -current->_delay;
            current->_delay = 0.f;
        }
        for (;;) {
            // collectEvents() leaves out its lower bound, so a first window starting at -1 lets
            // events at time 0 fire.
            float from = current->_started ? current->_trackTime : -1.f;
            float to = current->_trackTime + step;
            TrackEntry* next = current->_next.get();
            if (!next || to < next->_delay) {
                advance(*current, from, to);
                current->_trackTime = to;
                current->_started = true;
                break;
            }
            // The current entry plays up to the hand-over; what is left of the step belongs to the next one.
            float handOver = std::max(next->_delay, current->_trackTime);
            advance(*current, from, handOver);
            current->_trackTime = handOver;
            current->_started = true;
            float left = to - handOver;
            // The rest is in the current entry's time, so its scale is divided out before the next
            // one's is applied: 1 left at scale 2 is 0.5, which at scale 0.5 becomes 0.25.
            step = current->_timeScale > 0.f ? left / current->_timeScale * next->_timeScale : 0.f;
            if (!(step > 0.f)) step = 0.f;
            RefPtr<TrackEntry> following = current->_next;
            // Detached before the switch, with following holding the reference, so the old entry
            // no longer leads to it. The loop then starts it directly, and its _delay is not
            // waited out a second time.
            current->_next = nullptr;
            setCurrent(static_cast<int>(i), following);
            current = following;
        }
    }
}

void AnimationState::advance(TrackEntry& entry, float from, float to) {
    const Animation& animation = *entry._animation;
    float duration = animation.getDuration();
    std::vector<const SkeletonEvent*> fired;
    auto complete = [&]() {
        // Events go in ahead of the completion, which is marked by a null event, so listeners hear
        // them in playing order.
        for (const SkeletonEvent* event : fired) _pending.push_back({&entry, event});
        fired.clear();
        _pending.push_back({&entry, nullptr});
    };
    // A looping entry of zero duration is handled here too, which keeps the divisions below from
    // dividing by zero.
    if (!entry._loop || duration <= 0.f) {
        animation.collectEvents(from, to, fired);
        if (from < duration && to >= duration) complete();
    } else {
        float first = from < 0.f ? 0.f : std::floor(from / duration);
        float last = std::floor(to / duration);
        // Counted with an integer: past 2^24 loops a float k no longer moves when 1 is added.
        float span = last - first;
        int loops = kMaxLoopsPerUpdate;
        if (span < 0.f)
            loops = -1;
        else if (span <= static_cast<float>(kMaxLoopsPerUpdate))
            loops = static_cast<int>(span);
        else
            first = last - static_cast<float>(kMaxLoopsPerUpdate);
        // Each pass covers one loop in its local time. With a duration of 1, going from 0.8 to 2.3
        // gives the windows (0.8, 1], (-0.2, 1] and (-1.2, 0.3], with completions after the first
        // two.
        for (int i = 0; i <= loops; ++i) {
            float base = (first + static_cast<float>(i)) * duration;
            animation.collectEvents(from - base, std::min(to - base, duration), fired);
            if (from < base + duration && to >= base + duration) complete();
        }
    }
    for (const SkeletonEvent* event : fired) _pending.push_back({&entry, event});
}

void AnimationState::apply(Skeleton& skeleton) {
    // Resets come first, or they would wipe out what the current entries write below.
    for (const Animation* animation : _toReset) animation->setKeyedToSetupPose(skeleton);
    _toReset.clear();
    for (const auto& entry : _tracks) {
        if (!entry || (!entry->_started && entry->_delay > 0.f)) continue;
        entry->_animation->apply(skeleton, entry->getAnimationTime());
    }
}

void AnimationState::dispatchEvents() {
    while (!_pending.empty()) {
        std::vector<Pending> batch;
        // Listeners may cause new entries in _pending; the swap keeps this batch steady, and the
        // outer loop picks up the additions.
        batch.swap(_pending);
        for (const Pending& p : batch) {
            // Copies, so a listener may replace itself while it runs.
            if (p.event) {
                SkeletonEventListener own = p.entry->_onEvent, global = _onEvent;
                if (own) own(p.entry.get(), *p.event);
                if (global) global(p.entry.get(), *p.event);
            } else {
                CompleteListener own = p.entry->_onComplete, global = _onComplete;
                if (own) own(p.entry.get());
                if (global) global(p.entry.get());
            }
        }
    }
}

}  // namespace eng
