/*
 * Calls per-frame updates in priority order and then timers, each with a frame step scaled by
 * _timeScale. Entries belong to an opaque target pointer, and a timer is known by target and key.
 * While update walks its lists, new entries wait in _pending and killed ones are only marked, so
 * callbacks may schedule and unschedule freely without moving an entry being run. _liveEntries
 * counts the live entries per target, so lookups for unknown targets end at once.
 */
#include "eng/base/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Sums of float frame steps fall a hair short of round intervals; this much early still counts as reached.
constexpr float kTimeTolerance = 1e-6f;
}  // namespace

// Replaces a live timer with the same target and key, and ignores an empty callback. A positive
// delay stands in for the first interval: delay 2 and interval 0.5 run at 2, 2.5, 3 and so on.
// repeat counts the runs after the first one.
void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!callback) return;
    if (Entry* old = findTimer(target, key)) kill(old);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->key = key;
    entry->callback = std::move(callback);
    entry->interval = std::max(0.f, interval);
    entry->repeat = repeat;
    entry->delay = std::max(0.f, delay);
    entry->delayDone = entry->delay <= 0.f;
    entry->paused = paused;
    add(std::move(entry));
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* entry = findTimer(target, key)) kill(entry);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const { return findTimer(target, key) != nullptr; }

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback update) {
    if (!update) return;
    // A target has at most one update, so a new one takes the place of the old.
    if (Entry* old = findUpdate(target)) kill(old);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->isUpdate = true;
    entry->priority = priority;
    entry->callback = std::move(update);
    entry->paused = paused;
    add(std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    if (Entry* entry = findUpdate(target)) kill(entry);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    // A target without live entries has nothing to stop, which spares a walk through all three
    // lists.
    if (_liveEntries.find(target) == _liveEntries.end()) return;
    for (auto* list : {&_updates, &_timers, &_pending})
        for (auto& entry : *list)
            if (entry->target == target && !entry->dead) kill(entry.get());
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&_updates, &_timers, &_pending})
        for (auto& entry : *list)
            if (!entry->dead) kill(entry.get());
}

// Affects only entries that exist now; one scheduled later starts with the paused value it is
// given.
void Scheduler::pauseTarget(void* target) {
    if (_liveEntries.find(target) == _liveEntries.end()) return;
    for (auto* list : {&_updates, &_timers, &_pending})
        for (auto& entry : *list)
            if (entry->target == target) entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (_liveEntries.find(target) == _liveEntries.end()) return;
    for (auto* list : {&_updates, &_timers, &_pending})
        for (auto& entry : *list)
            if (entry->target == target) entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    if (_liveEntries.find(target) == _liveEntries.end()) return false;
    for (auto* list : {&_updates, &_timers, &_pending})
        for (auto& entry : *list)
            if (entry->target == target && !entry->dead) return entry->paused;
    return false;
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    collectDead();
    _updating = true;
    // The lists neither grow nor shrink during these walks, so the reference to the entry stays
    // valid while its callback runs.
    for (size_t i = 0; i < _updates.size(); ++i) {
        Entry& entry = *_updates[i];
        if (!entry.dead && !entry.paused) entry.callback(dt);
    }
    for (size_t i = 0; i < _timers.size(); ++i) {
        Entry& entry = *_timers[i];
        if (!entry.dead && !entry.paused) runTimer(entry, dt);
    }
    _updating = false;
    collectDead();
    // Entries added by callbacks join their lists now and first run in the next update.
    for (auto& entry : _pending) {
        if (entry->dead) continue;
        if (entry->isUpdate) {
            auto pos = std::upper_bound(_updates.begin(), _updates.end(), entry->priority,
                                        [](int p, const std::unique_ptr<Entry>& e) { return p < e->priority; });
            _updates.insert(pos, std::move(entry));
        } else {
            _timers.push_back(std::move(entry));
        }
    }
    _pending.clear();
}

// Runs a timer at most once per update. With interval 0.5 and steps of 0.3 it fires at 0.6 and
// passes 0.6 to the callback; the extra 0.1 is not carried over, as elapsed starts again from 0.
void Scheduler::runTimer(Entry& entry, float dt) {
    entry.elapsed += dt;
    float due = entry.delayDone ? entry.interval : entry.delay;
    if (entry.elapsed + kTimeTolerance < due) return;
    float sinceLast = entry.elapsed;
    entry.elapsed = 0.f;
    entry.delayDone = true;
    ++entry.timesRun;
    // Count first: the callback may unschedule or replace this very timer.
    bool last = entry.repeat != REPEAT_FOREVER && entry.timesRun > entry.repeat;
    entry.callback(sinceLast);
    // The callback may have killed the entry already, and a second kill would lower the live count
    // twice.
    if (last && !entry.dead) kill(&entry);
}

Scheduler::Entry* Scheduler::findTimer(void* target, const std::string& key) const {
    if (_liveEntries.find(target) == _liveEntries.end()) return nullptr;
    for (auto* list : {&_timers, &_pending})
        for (auto& entry : *list)
            if (!entry->dead && !entry->isUpdate && entry->target == target && entry->key == key) return entry.get();
    return nullptr;
}

Scheduler::Entry* Scheduler::findUpdate(void* target) const {
    if (_liveEntries.find(target) == _liveEntries.end()) return nullptr;
    for (auto* list : {&_updates, &_pending})
        for (auto& entry : *list)
            if (!entry->dead && entry->isUpdate && entry->target == target) return entry.get();
    return nullptr;
}

void Scheduler::add(std::unique_ptr<Entry> entry) {
    ++_liveEntries[entry->target];
    if (_updating) {
        _pending.push_back(std::move(entry));
    } else if (entry->isUpdate) {
        // Keeps _updates sorted with the lowest priority first. upper_bound places a new entry
        // behind those of equal priority, so ties run in the order they were added.
        auto pos = std::upper_bound(_updates.begin(), _updates.end(), entry->priority,
                                    [](int p, const std::unique_ptr<Entry>& e) { return p < e->priority; });
        _updates.insert(pos, std::move(entry));
    } else {
        _timers.push_back(std::move(entry));
    }
}

// Dead entries stay in their lists (skipped by every walk) until the next update sweeps them, so a kill never
// moves a list that someone is walking. Outside update no callback runs, so its closure can go at once.
void Scheduler::kill(Entry* entry) {
    entry->dead = true;
    _hasDead = true;
    auto it = _liveEntries.find(entry->target);
    if (it != _liveEntries.end() && --it->second == 0) _liveEntries.erase(it);
    // During update the entry may be the very callback now running, and clearing it would destroy
    // the closure under its own feet. collectDead frees it after the walk.
    if (!_updating) entry->callback = nullptr;
}

// Destroys dead entries and their closures. update calls it before and after its walks, while
// _updating is false, so no running callback is affected.
void Scheduler::collectDead() {
    if (!_hasDead) return;
    _hasDead = false;
    auto dead = [](const std::unique_ptr<Entry>& e) { return e->dead; };
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), dead), _updates.end());
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), dead), _timers.end());
    _pending.erase(std::remove_if(_pending.begin(), _pending.end(), dead), _pending.end());
}

}  // namespace eng
