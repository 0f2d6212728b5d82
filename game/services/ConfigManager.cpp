/*
 * Holds the player's progress in memory, computes level needs from the tuning's coefficients and
 * moves the progress to and from its file. The constructor reads the coefficients, then the saved
 * values, then listens for a restored leaderboard score. Changes stay in memory until pullCache
 * packs them; loadCache must read the fields in the same order and rebuild the same check word.
 */
#include "services/ConfigManager.h"

#include <cstdint>
#include <cstdlib>

#include "data/NvBuffer.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "net/SuperManager.h"
#include "services/NvManager.h"

namespace {

// 32-bit arithmetic that wraps instead of overflowing, as the curves' integers do.
int wrap(long long value) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// A list absent from the tuning gives coefficients of 0, which make a need of 0 and so no
// level-ups.
int intAt(Obj* list, int index) { return list ? list->getInt(index) : 0; }

// Sums of gains stop at the largest int rather than turning negative.
int saturatingAdd(int value, int n) {
    // Summed in 64 bits, where two ints cannot overflow: 2147483647 + 1 is seen as too large and
    // stays 2147483647.
    long long sum = static_cast<long long>(value) + n;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int>(sum);
}

int clampTo(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

ConfigManager* ConfigManager::getInstance() {
    static ConfigManager* instance = [] {
        SuperManager* hub = SuperManager::getInstance();
        return new ConfigManager(hub ? hub->getText(0) : std::string(), NvManager::getInstance());
    }();
    return instance;
}

ConfigManager::ConfigManager(const std::string& tuning, NvManager* services) : _services(services) {
    loadFrom(tuning.data(), static_cast<int>(tuning.size()));
    Obj* game = at("gameParm");
    Obj* king = at("kingParm");
    _g0 = intAt(game, 0);
    _g1 = intAt(game, 1);
    _k0 = intAt(king, 0);
    _k1 = intAt(king, 1);
    _k2 = intAt(king, 2);
    loadCache();
    // Registered after loadCache, so that a restored score is compared with the saved best and not
    // with the initial 0.
    if (_services) _services->setOnScoreRestore([this](int score) { updateBest(score); });
}

ConfigManager::~ConfigManager() {
    // The callback captures this and must not outlive it.
    if (_services) _services->setOnScoreRestore(nullptr);
}

void ConfigManager::addGold(int n) { _gold = saturatingAdd(_gold, n); }

void ConfigManager::addExp(int n) {
    _kingExp = saturatingAdd(_kingExp, n);
    updateLevel(_kingExp, _kingLevel, true);
    if (_kingLevel > kMaxKingLevel) _kingLevel = kMaxKingLevel;
}

void ConfigManager::updateBest(int score) {
    // An equal score is neither stored nor submitted again.
    if (score <= _best) return;
    _best = score;
    if (_services) _services->submitScore(score);
}

int ConfigManager::getNeedExp(int level, bool king) const {
    long long L = level;
    // With _g0 = 10 and _g1 = 5, level 2 needs 10 * 1 + 5 * 4 = 30 and level 3 needs 10 * 2 + 5 *
    // 9 = 65. The king's curve starts from this already wrapped number.
    int need = wrap(static_cast<long long>(_g0) * (L - 1) + static_cast<long long>(_g1) * L * L);
    if (!king) return need;
    return wrap(static_cast<long long>(need) * _k0 - _k1 + static_cast<long long>(_k2) * L);
}

int ConfigManager::updateLevel(int& exp, int& level, bool king) const {
    for (;;) {
        int need = getNeedExp(level + 1, king);
        // A need of 0 or less would never use up the experience, so the loop ends there. With
        // needs of 30 and 65, level 1 with 50 experience becomes level 2 with 20 left, and 65 is
        // returned.
        if (need <= 0 || exp < need) return need;
        ++level;
        exp -= need;
    }
}

std::string ConfigManager::savePath() { return eng::FileUtils::getInstance()->getWritablePath() + kSaveFile; }

void ConfigManager::pullCache() {
    int reward = _tutorialReward ? 1 : 0;
    NvBuffer buffer(kSaveSize);
    buffer.putInt(_kingLevel ^ _kingExp ^ _gold ^ _best ^ reward);
    buffer.putInt(_kingLevel);
    buffer.putInt(_kingExp);
    buffer.putInt(_gold);
    buffer.putInt(reward);
    buffer.putInt(_best);
    // The writer thread does the crash-safe replace: a kill during the save leaves the previous 24 bytes.
    std::weak_ptr<bool> failing = _saveFailing;
    eng::SaveWriter::getInstance()->save(savePath(), buffer.getData(), static_cast<size_t>(buffer.getPosition()),
                                         [failing](bool ok) {
                                             std::shared_ptr<bool> state = failing.lock();
                                             // The state holds whether saving was failing, so an
                                             // unchanged outcome ends here and just a switch goes
                                             // on. An expired pointer means the manager is gone.
                                             if (!state || *state == !ok) return;
                                             *state = !ok;
                                             if (!ok)
                                                 if (SuperManager* hub = SuperManager::getInstance())
                                                     hub->pushEvent(kSaveFailedEvent, "");
                                         });
}

void ConfigManager::loadCache() {
    _best = 0;
    _tutorialReward = false;
    _gold = 0;
    _kingExp = 0;
    _kingLevel = 1;
    char* bytes = nullptr;
    int length = entry::readFile(savePath(), bytes);
    if (length >= kSaveSize) {
        NvBuffer buffer(reinterpret_cast<unsigned char*>(bytes), length, false);
        // The buffer has taken the block over; clearing the pointer keeps the free at the end from
        // releasing it a second time.
        bytes = nullptr;
        int check = buffer.getInt();
        int kingLevel = buffer.getInt();
        int kingExp = buffer.getInt();
        int gold = buffer.getInt();
        int reward = buffer.getInt();
        int best = buffer.getInt();
        // A matching check word proves no more than a careful edit: values the game never produces are clamped.
        if (check == (kingLevel ^ kingExp ^ gold ^ reward ^ best)) {
            // A level of 60 becomes 50 and a gold of -5 becomes 0.
            _kingLevel = clampTo(kingLevel, 1, kMaxKingLevel);
            _kingExp = clampTo(kingExp, 0, INT32_MAX);
            _gold = clampTo(gold, 0, INT32_MAX);
            _tutorialReward = reward != 0;
            _best = clampTo(best, 0, INT32_MAX);
        }
    }
    std::free(bytes);
}
