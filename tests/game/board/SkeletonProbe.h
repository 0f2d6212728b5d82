// What a skeleton node plays, read by the board tests through plain nodes. Main thread only.
#pragma once

#include <string>

namespace eng {
class Node;
class SkeletonAnimation;
}  // namespace eng

namespace boardtest {

// The animation on `track`, or "" when the track is empty or the node is no skeleton.
std::string playing(eng::Node* skeleton, int track = 0);
// The animation queued after the current one on `track`, or "".
std::string queued(eng::Node* skeleton, int track = 0);
float trackTime(eng::Node* skeleton, int track = 0);
std::string skinName(eng::Node* skeleton);
// Runs the skeleton's animation on `track` to its end (fires its events), as frames would.
void playToEnd(eng::Node* skeleton, int track = 0);
bool isSkeleton(eng::Node* node);
eng::Node* asNode(eng::SkeletonAnimation* skeleton);

}  // namespace boardtest
