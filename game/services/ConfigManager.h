// The player's progress (best score, gold, king level and experience, tutorial reward) with the tuning document
// and its two level curves. Progress is saved as "brk.dat" in the writable folder: six little-endian 32-bit
// integers led by a check word, handed to the save writer, whose crash-safe replace keeps the old file on a kill
// mid-save. A save that fails is retried with the next one; the first failure of a run of them is posted to the
// screens as kSaveFailedEvent. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "data/Obj.h"

class NvManager;

class ConfigManager : public Obj {
public:
    static constexpr const char* kSaveFile = "brk.dat";
    static constexpr int kSaveSize = 24;
    static constexpr int kMaxKingLevel = 50;
    // Posted once when saving starts failing (and again only after a save has worked since).
    static constexpr int kSaveFailedEvent = -1001;

    // Created on first use from the configuration's text 0; the configuration must be loaded by then.
    static ConfigManager* getInstance();

    // Parses `tuning` (JSON) and loads the saved progress. `services` (may be null) receives new bests and hands
    // back a higher leaderboard score.
    ConfigManager(const std::string& tuning, NvManager* services);
    ~ConfigManager() override;

    virtual int getBest() { return _best; }
    virtual bool getTutorialReward() { return _tutorialReward; }
    virtual void setTutorialReward(bool paid) { _tutorialReward = paid; }
    virtual int getGold() { return _gold; }
    virtual int getKingExp() { return _kingExp; }
    virtual int getKingLevel() { return _kingLevel; }

    // None of these saves; pullCache does.
    void addGold(int n);
    void addExp(int n);
    void updateBest(int score);

    // The experience from level - 1 to `level` on the king's or the in-game curve.
    int getNeedExp(int level, bool king) const;
    // Spends `exp` on levels; returns the need of the next level (a need of 0 or less stops at once).
    int updateLevel(int& exp, int& level, bool king) const;

    void pullCache();
    // The saved progress, or the start values when the file is missing, short or damaged.
    void loadCache();

private:
    static std::string savePath();

    NvManager* _services;
    // Whether the last save failed; shared with the writer's completions, which may outlive this object.
    std::shared_ptr<bool> _saveFailing = std::make_shared<bool>(false);
    int _g0 = 0, _g1 = 0;
    int _k0 = 0, _k1 = 0, _k2 = 0;
    int _best = 0;
    bool _tutorialReward = false;
    int _gold = 0;
    int _kingExp = 0;
    int _kingLevel = 1;
};
