// Skeleton instances by name for the board's pieces: each name is registered once with its design scale, its
// atlas and data are read on first use and kept, and every request gives a new animation node at (0, 0).
// A missing file gives null, and callers then leave the node out. Main thread only.
#pragma once

#include <string>

namespace eng {
class SkeletonAnimation;
}

namespace BRKSkeletons {

// A later scale for a known name is ignored.
void addSpine(const std::string& name, float scale);
// Null when the name was never added or its files are missing.
eng::SkeletonAnimation* getSkeleton(const std::string& name);

}  // namespace BRKSkeletons
