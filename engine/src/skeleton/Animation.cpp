/*
 * Plays a skeleton animation by passing each call on to its timelines, and picks out the events in
 * a time window.
 */
#include "eng/skeleton/Animation.h"

namespace eng {

void Animation::apply(Skeleton& skeleton, float time) const {
    for (const auto& timeline : _timelines) timeline->apply(skeleton, time);
}

void Animation::setKeyedToSetupPose(Skeleton& skeleton) const {
    for (const auto& timeline : _timelines) timeline->setToSetupPose(skeleton);
}

void Animation::collectEvents(float from, float to, std::vector<const SkeletonEvent*>& out) const {
    // Open at from, closed at to, so adjoining windows never report an event twice.
    for (const SkeletonEvent& event : _events)
        if (event.time > from && event.time <= to) out.push_back(&event);
}

}  // namespace eng
