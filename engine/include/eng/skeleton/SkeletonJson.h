// Reads skeleton data from the common JSON skeleton format, attachments resolved against an atlas and every
// length multiplied by a scale. Touches no engine state: safe on a worker thread.
#pragma once

#include <string>

#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class SkeletonJson {
public:
    SkeletonJson(Atlas* atlas, float scale) : _atlas(atlas), _scale(scale) {}

    // New skeleton data (reference count 1), or null when the text is ill-formed; getError says why.
    SkeletonData* readSkeletonData(const std::string& json);
    // `file` is found through the file search paths; the data is named after it.
    SkeletonData* readSkeletonDataFile(const std::string& file);
    const std::string& getError() const { return _error; }

private:
    RefPtr<Atlas> _atlas;
    float _scale;
    std::string _error;
};

}  // namespace eng
