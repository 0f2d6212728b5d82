#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/Obj.h"
#include "data/ObjMap.h"

namespace {

Obj* tag(int i) { return reinterpret_cast<Obj*>(static_cast<uintptr_t>(i + 1) * 16); }

TEST(ObjMap, FindsReplacesAndErasesAcrossTheIndexThreshold) {
    for (int n : {3, 9, 40, 1000}) {
        SCOPED_TRACE(n);
        ObjMap map;
        for (int i = 0; i < n; ++i) EXPECT_TRUE(map.try_emplace("k" + std::to_string(i), tag(i)).second);
        EXPECT_FALSE(map.try_emplace("k0", tag(99)).second);
        ASSERT_EQ(map.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto it = map.find("k" + std::to_string(i));
            ASSERT_NE(it, map.end());
            EXPECT_EQ(it->second, tag(i));
        }
        EXPECT_EQ(map.find("absent"), map.end());

        for (int i = 0; i < n; i += 2) map.erase(map.find("k" + std::to_string(i)));
        EXPECT_EQ(map.size(), static_cast<size_t>(n / 2));
        std::set<std::string> left;
        for (auto& entry : map) left.insert(entry.first);
        for (int i = 0; i < n; ++i) {
            bool kept = i % 2 == 1;
            EXPECT_EQ(left.count("k" + std::to_string(i)), kept ? 1u : 0u) << i;
            EXPECT_EQ(map.find("k" + std::to_string(i)) != map.end(), kept) << i;
        }
        map.erase(map.end());  // no entry: nothing happens
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.find("k1"), map.end());
    }
}

TEST(ObjPool, ValuesMadeOnOneThreadMayBeFreedOnAnother) {
    std::vector<Obj*> made;
    std::thread maker([&made] {
        for (int i = 0; i < 5000; ++i) made.push_back(new Obj(i));
    });
    maker.join();  // the maker's spare blocks go to the shared list as it ends
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(made[i]->getInt(), i);
        made[i]->release();
    }
    std::thread taker([] {
        std::vector<Obj*> again;
        for (int i = 0; i < 5000; ++i) again.push_back(new Obj(std::string(40, 'x')));
        for (Obj* v : again) {
            EXPECT_EQ(v->getStringRef().size(), 40u);
            v->release();
        }
    });
    taker.join();
}

} // namespace
