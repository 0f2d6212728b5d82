// Test helper: whether two Obj trees hold the same kinds and values, with the path of the first difference.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/Obj.h"

// Walks both trees together and stops at the first difference, with a path such as $.list[1]. A
// key that only a has reaches the null check as a null b.
inline ::testing::AssertionResult sameTree(Obj* a, Obj* b, const std::string& path = "$") {
    if (!a || !b) return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << path << ": null";
    if (a->getObjType() != b->getObjType())
        return ::testing::AssertionFailure() << path << ": kind " << a->getObjType() << " vs " << b->getObjType();
    if (a->size() != b->size())
        return ::testing::AssertionFailure() << path << ": size " << a->size() << " vs " << b->size();
    switch (a->getObjType()) {
        case Obj::Array:
            for (int i = 0; i < a->size(); ++i) {
                auto r = sameTree(a->at(i), b->at(i), path + "[" + std::to_string(i) + "]");
                if (!r) return r;
            }
            return ::testing::AssertionSuccess();
        case Obj::Map:
            // Entries are looked up by key because the two maps may list them in different orders.
            // Sizes are already equal, so finding each key of a in b proves the key sets match.
            for (auto& entry : a->getMap()) {
                auto r = sameTree(entry.second, b->at(entry.first), path + "." + entry.first);
                if (!r) return r;
            }
            return ::testing::AssertionSuccess();
        case Obj::String:
            if (a->getStringRef() == b->getStringRef()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << path << ": \"" << a->getStringRef() << "\" vs \"" << b->getStringRef() << "\"";
        case Obj::Null:
            return ::testing::AssertionSuccess();
        default:
            // All number kinds are compared as doubles, so Int64 values above 2^53 that differ by
            // one can pass as equal. Only NaN differs from itself, so the second test accepts NaN
            // on both sides.
            if (a->getDouble() == b->getDouble() ||
                (a->getDouble() != a->getDouble() && b->getDouble() != b->getDouble()))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << path << ": " << a->getDouble() << " vs " << b->getDouble();
    }
}
