// One named animation: its pose timelines and its events, with the duration they span.
// Immutable after loading; owned by the skeleton data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/skeleton/Timeline.h"

namespace eng {

struct EventData;
class Skeleton;

// An event key, and what listeners receive when it fires.
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0.f;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

class Animation {
public:
    Animation(std::string name, float duration) : _name(std::move(name)), _duration(duration) {}

    const std::string& getName() const { return _name; }
    float getDuration() const { return _duration; }

    void addTimeline(std::unique_ptr<Timeline> timeline) { _timelines.push_back(std::move(timeline)); }
    // Events must come in increasing time.
    void addEvent(const SkeletonEvent& event) { _events.push_back(event); }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return _timelines; }
    const std::vector<SkeletonEvent>& getEvents() const { return _events; }

    // Poses every keyed property at `time` seconds (clamped by each timeline to its keys).
    void apply(Skeleton& skeleton, float time) const;
    // Puts every property this animation keys back to the setup pose.
    void setKeyedToSetupPose(Skeleton& skeleton) const;
    // Appends the events whose time t satisfies from < t <= to (from < 0 includes t = 0).
    void collectEvents(float from, float to, std::vector<const SkeletonEvent*>& out) const;

private:
    std::string _name;
    float _duration;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    std::vector<SkeletonEvent> _events;
};

}  // namespace eng
