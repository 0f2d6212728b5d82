// Reads skeleton data from the common JSON skeleton format (older and newer forms), attachments resolved against
// an atlas and every length multiplied by a scale. Touches no engine state but the warning log: safe on a worker
// thread.
#pragma once

#include <string>
#include <vector>

#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class SkeletonJson {
public:
    SkeletonJson(Atlas* atlas, float scale) : _atlas(atlas), _scale(scale) {}

    // New skeleton data (reference count 1), or null when the text is ill-formed; getError says why.
    SkeletonData* readSkeletonData(const std::string& json);
    // `file` is found through the file search paths; the data is named after it. Features the file uses that
    // are not drawn are logged in one warning.
    SkeletonData* readSkeletonDataFile(const std::string& file);
    const std::string& getError() const { return _error; }
    // What the last file read uses that is not drawn (such as "clipping attachments"), sorted.
    const std::vector<std::string>& getNotDrawn() const { return _notDrawn; }

private:
    RefPtr<Atlas> _atlas;
    float _scale;
    std::string _error;
    std::vector<std::string> _notDrawn;
};

}  // namespace eng
