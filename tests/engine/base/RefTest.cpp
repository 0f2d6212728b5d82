/*
 * Checks the counting of references by Ref, the autorelease pool, created() and RefPtr through the
 * number of objects destroyed. Each test gives its Probe objects a pointer to a local counter,
 * then reads it after a clear or a release. The pool is a shared singleton, so the tests that use
 * it empty it before their counters go out of scope.
 */
#include <gtest/gtest.h>

#include "eng/base/AutoreleasePool.h"
#include "eng/base/Ref.h"

namespace {

struct Probe : eng::Ref {
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

TEST(Ref, AutoreleaseDropsTheCreationReferenceAtClear) {
    int deaths = 0;
    auto* p = new Probe(&deaths);
    p->autorelease();
    // The count goes from 1 to 2 here, so the clear below brings it back to 1.
    p->retain();  // an owner keeps it
    eng::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, ObjectsAutoreleasedDuringClearWaitForTheNextClear) {
    int deaths = 0;
    struct Chain : Probe {
        using Probe::Probe;
        // Runs inside the pool's clear, so the tail is added while the pool is being emptied.
        // ~Probe runs next and counts the head's death.
        ~Chain() override { next->autorelease(); }
        Probe* next = nullptr;
    };
    auto* tail = new Probe(&deaths);
    auto* head = new Chain(&deaths);
    head->next = tail;
    head->autorelease();
    auto* pool = eng::AutoreleasePool::getInstance();
    pool->clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(pool->contains(tail));
    pool->clear();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, CreatedDeletesOnAFailedInitAndPoolsOnSuccess) {
    int deaths = 0;
    auto* failed = new Probe(&deaths);
    EXPECT_EQ(eng::created(failed, false), nullptr);
    EXPECT_EQ(deaths, 1);

    auto* made = new Probe(&deaths);
    EXPECT_EQ(eng::created(made, true), made);
    auto* pool = eng::AutoreleasePool::getInstance();
    EXPECT_TRUE(pool->contains(made));
    pool->clear();
    EXPECT_EQ(deaths, 2);
}

TEST(RefPtr, HoldsOneReference) {
    int deaths = 0;
    auto* p = new Probe(&deaths);
    {
        eng::RefPtr<Probe> a(p);
        eng::RefPtr<Probe> b = a;
        EXPECT_EQ(p->getReferenceCount(), 3u);
        b = nullptr;
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
