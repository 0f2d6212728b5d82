// Which of the game's interfaces (NvTouch, NvImpl, ...) a node implements, asked of every child by touch
// routing and layout: the cast is worked out once per node class and its pointer offset reused after that.
// Main thread only.
#pragma once

#include <cstddef>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "eng/scene/Node.h"

namespace entry {

// `node` as a T, or null when its class is not one.
template <typename T>
T* kindOf(eng::Node* node) {
    constexpr std::ptrdiff_t kNotOne = std::numeric_limits<std::ptrdiff_t>::min();
    // Few classes reach any one question, so a short list beats a hash.
    static std::vector<std::pair<const std::type_info*, std::ptrdiff_t>> known;
    if (!node) return nullptr;
    const std::type_info* type = &typeid(*node);
    std::ptrdiff_t offset = kNotOne;
    auto found = known.begin();
    for (; found != known.end() && found->first != type; ++found) {
    }
    if (found != known.end()) {
        offset = found->second;
    } else {
        T* cast = dynamic_cast<T*>(node);
        if (cast) offset = reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(node);
        known.emplace_back(type, offset);
    }
    return offset == kNotOne ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(node) + offset);
}

}  // namespace entry
