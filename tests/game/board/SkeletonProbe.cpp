/*
 * Lets tests ask what a node's skeleton is playing without including the skeleton headers
 * themselves. Each query casts the node first and falls back to an empty string or -1 when there
 * is no skeleton or nothing on the track.
 */
#include "SkeletonProbe.h"

#include "eng/skeleton/Animation.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "eng/skeleton/Skin.h"

namespace boardtest {

namespace {
// The dynamic cast gives null for other node types and for a null node, which the callers test.
eng::SkeletonAnimation* asSkeleton(eng::Node* node) { return dynamic_cast<eng::SkeletonAnimation*>(node); }
}  // namespace

bool isSkeleton(eng::Node* node) { return asSkeleton(node) != nullptr; }

// The conversion needs the full class definition, which users of the header do not have.
eng::Node* asNode(eng::SkeletonAnimation* skeleton) { return skeleton; }

std::string playing(eng::Node* node, int track) {
    eng::SkeletonAnimation* skeleton = asSkeleton(node);
    eng::TrackEntry* entry = skeleton ? skeleton->getCurrent(track) : nullptr;
    return entry ? entry->getAnimationName() : std::string();
}

std::string queued(eng::Node* node, int track) {
    eng::SkeletonAnimation* skeleton = asSkeleton(node);
    eng::TrackEntry* entry = skeleton ? skeleton->getCurrent(track) : nullptr;
    return entry && entry->getNext() ? entry->getNext()->getAnimationName() : std::string();
}

float trackTime(eng::Node* node, int track) {
    eng::SkeletonAnimation* skeleton = asSkeleton(node);
    eng::TrackEntry* entry = skeleton ? skeleton->getCurrent(track) : nullptr;
    return entry ? entry->getTrackTime() : -1.f;
}

std::string skinName(eng::Node* node) {
    eng::SkeletonAnimation* skeleton = asSkeleton(node);
    const eng::Skin* skin = skeleton ? skeleton->getSkeleton()->getSkin() : nullptr;
    return skin ? skin->getName() : std::string();
}

void playToEnd(eng::Node* node, int track) {
    eng::SkeletonAnimation* skeleton = asSkeleton(node);
    eng::TrackEntry* entry = skeleton ? skeleton->getCurrent(track) : nullptr;
    if (!entry) return;
    // Advances by the time left plus a small margin, so the end is really passed: with duration
    // 1.0 and track time 0.4 the step is 0.601.
    skeleton->update(entry->getAnimation()->getDuration() - entry->getTrackTime() + 0.001f);
}

}  // namespace boardtest
