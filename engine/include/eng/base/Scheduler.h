// Per-frame update targets and timed callbacks keyed by (target, key), stepped once per frame by the Director.
// Callbacks may schedule and unschedule anything, themselves included: removals take effect at once, additions
// start with the next frame. Main thread only.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;

    // Calls `callback` every `interval` seconds (0: every frame) after an initial `delay`, `repeat` + 1 times
    // in all (REPEAT_FOREVER: until unscheduled). Each call gets the time since the previous one. Scheduling an
    // existing key of the same target replaces that timer.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Every-frame update of a target; lower priorities run first, equal ones in order of scheduling.
    // Update targets run before timers. A target has at most one update; scheduling again replaces it.
    void scheduleUpdate(void* target, int priority, bool paused, Callback update);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies every dt handed to update targets and timers.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    void update(float dt);

private:
    struct Entry {
        void* target = nullptr;
        std::string key;  // empty for the update entry
        bool isUpdate = false;
        int priority = 0;
        Callback callback;
        float interval = 0.f;
        float delay = 0.f;
        unsigned repeat = REPEAT_FOREVER;
        unsigned timesRun = 0;
        float elapsed = 0.f;
        bool delayDone = true;
        bool paused = false;
        bool dead = false;
    };

    Entry* findTimer(void* target, const std::string& key) const;
    Entry* findUpdate(void* target) const;
    void add(std::unique_ptr<Entry> entry);
    void kill(Entry* entry);
    void runTimer(Entry& entry, float dt);
    void collectDead();

    // Entries live behind pointers so a running callback never moves while others are added.
    std::vector<std::unique_ptr<Entry>> _updates;  // sorted by priority, stable
    std::vector<std::unique_ptr<Entry>> _timers;
    std::vector<std::unique_ptr<Entry>> _pending;      // added while updating; joins after the frame's pass
    std::unordered_map<void*, unsigned> _liveEntries;  // count per target, for cheap misses
    float _timeScale = 1.f;
    bool _updating = false;
    bool _hasDead = false;
};

}  // namespace eng
