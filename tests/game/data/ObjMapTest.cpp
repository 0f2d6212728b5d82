#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "data/ObjMap.h"
#include "data/ObjPool.h"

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

// A parsed tree comes from arena chunks; a child kept from it keeps its chunk, and the chunks go once the
// last of their values is gone, on whichever thread that happens.
TEST(ObjPool, AParsedTreeIsFreedWithItsLastValue) {
    std::string json = "{\"rows\":[";
    for (int i = 0; i < 3000; ++i)
        json += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + ",\"t\":\"x\"}";
    json += "]}";
    const size_t before = ObjPool::arenaChunks();

    Obj* tree = new Obj();
    Obj* kept = nullptr;
    std::thread parser([&] {
        tree->loadFrom(json.data(), static_cast<int>(json.size()));
        kept = tree->at("rows")->at(1234);
        kept->retain();
    });
    parser.join();
    const size_t parsed = ObjPool::arenaChunks();
    // Under AddressSanitizer values have blocks of their own and no arena is made.
    if (parsed != before) {
        EXPECT_GT(parsed, before + 1) << "3000 rows fill several chunks";
    }
    tree->release();
    EXPECT_LE(ObjPool::arenaChunks(), before + 1) << "only the kept row's chunk stays";
    EXPECT_EQ(kept->getInt("n", -1), 1234);
    EXPECT_EQ(kept->getString("t", ""), "x");
    kept->release();
    EXPECT_EQ(ObjPool::arenaChunks(), before);

    // The byte form reads into an arena too, and a value shared into another tree lives on there.
    Obj source;
    source.loadFrom(json.data(), static_cast<int>(json.size()));
    NvBuffer bytes(1024);
    bytes.writeObj(&source);
    bytes.setPosition(0);
    Obj* copy = new Obj();
    bytes.readObj(copy);
    Obj holder(Obj::Array);
    holder.add(copy->at("rows")->at(7));
    copy->release();
    EXPECT_EQ(holder.at(0)->getInt("n", -1), 7);
}

// A parsed map's entries and a parsed list's elements lie in the parse's arena; growing them afterwards moves
// them to the heap, and the arena's chunks still go with the tree.
TEST(ObjPool, ParsedContainersGrowOutOfTheirArena) {
    const size_t before = ObjPool::arenaChunks();
    {
        Obj tree;
        const std::string json = "{\"list\":[1,2,3],\"map\":{\"a\":1,\"b\":2}}";
        tree.loadFrom(json.data(), static_cast<int>(json.size()));
        Obj* list = tree.at("list");
        Obj* map = tree.at("map");
        for (int i = 0; i < 100; ++i) {
            list->add(i);
            map->add("k" + std::to_string(i), i);
        }
        EXPECT_EQ(list->size(), 103);
        EXPECT_EQ(list->getInt(2), 3);
        EXPECT_EQ(list->getInt(102), 99);
        EXPECT_EQ(map->size(), 102);
        EXPECT_EQ(map->getInt("b", 0), 2);
        EXPECT_EQ(map->getInt("k99", 0), 99);
    }
    EXPECT_EQ(ObjPool::arenaChunks(), before);
}

}  // namespace
