/*
 * Keeps one table entry per registered name, holding its scale and, after the first request, its
 * atlas and skeleton data. getSkeleton fills the entry once and builds each new animation node
 * from the same data, so a name must pass through addSpine first.
 */
#include "board/BRKSkeletons.h"

#include <map>

#include "data/entry.h"
#include "eng/base/Ref.h"
#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "eng/skeleton/SkeletonData.h"
#include "eng/skeleton/SkeletonJson.h"

namespace {

struct Group {
    float scale = 1.f;
    bool loaded = false;
    eng::RefPtr<eng::Atlas> atlas;
    eng::RefPtr<eng::SkeletonData> data;
};

std::map<std::string, Group>& groups() {
    // Built on the first call, so names can be added whatever the order of static initialisation.
    static std::map<std::string, Group> table;
    return table;
}

}  // namespace

namespace BRKSkeletons {

void addSpine(const std::string& name, float scale) { groups().emplace(name, Group{scale, false, {}, {}}); }

eng::SkeletonAnimation* getSkeleton(const std::string& name) {
    auto it = groups().find(name);
    if (it == groups().end()) return nullptr;
    Group& group = it->second;
    if (!group.loaded) {
        // Set before reading, so files that fail to load are tried once and later requests return
        // null without touching the disk again.
        group.loaded = true;
        // Both readers hand over a reference of their own.
        if (eng::Atlas* atlas = eng::Atlas::createFromFile(name + ".atlas")) {
            group.atlas = atlas;
            // The RefPtr now holds its own reference; without this release the reader's one would
            // leak.
            atlas->release();
            // The scale goes in while the data is read, so all nodes of this name share it.
            eng::SkeletonJson reader(atlas, entry::scalef(group.scale));
            if (eng::SkeletonData* data = reader.readSkeletonDataFile(name + ".json")) {
                group.data = data;
                data->release();
            }
        }
    }
    if (!group.data) return nullptr;
    eng::SkeletonAnimation* node = eng::SkeletonAnimation::createWithData(group.data.get());
    if (node) node->setName(name);
    return node;
}

}  // namespace BRKSkeletons
