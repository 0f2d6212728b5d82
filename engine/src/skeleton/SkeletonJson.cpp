/*
 * Parses skeleton JSON into a SkeletonData, leaving the conversion to SkeletonReader. A failure
 * returns null with the reason in _error; features that were read past without support end up in
 * _notDrawn. The caller receives a reference of its own and has to release it.
 */
#include "eng/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>

#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "skeleton/SkeletonReader.h"

namespace eng {

SkeletonData* SkeletonJson::readSkeletonData(const std::string& json) {
    _error.clear();
    _notDrawn.clear();
    rapidjson::Document document;
    // Iterative: hostile nesting cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError()) {
        _error = "JSON parse error at offset " + std::to_string(document.GetErrorOffset());
        return nullptr;
    }
    RefPtr<SkeletonData> data(SkeletonData::create());
    // Leaves the RefPtr as the sole holder, so the early return below frees the half-filled data.
    data->release();
    data->atlas = _atlas;
    SkeletonReader reader(*data, _atlas.get(), _scale);
    if (!reader.read(document)) {
        _error = reader.error().empty() ? "ill-formed skeleton" : reader.error();
        return nullptr;
    }
    _notDrawn.assign(reader.unsupported().begin(), reader.unsupported().end());
    // The RefPtr drops its reference on return; this one goes to the caller.
    data->retain();
    return data.get();
}

SkeletonData* SkeletonJson::readSkeletonDataFile(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        _error = "no file " + file;
        return nullptr;
    }
    SkeletonData* data = readSkeletonData(FileUtils::getInstance()->getStringFromFile(path));
    if (data) {
        size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // "art/hero.min.json" is named "hero.min": only the last extension goes, and a name
        // without a dot stays whole.
        data->name = name.substr(0, name.rfind('.'));
    }
    // Filled only by a successful read, so a failed load gives no such warning.
    if (!_notDrawn.empty()) {
        std::string features;
        for (const std::string& feature : _notDrawn) features += (features.empty() ? "" : ", ") + feature;
        log::warn("skeleton " + file + " loads without " + features);
    }
    return data;
}

}  // namespace eng
