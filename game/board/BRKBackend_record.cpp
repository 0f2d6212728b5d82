// The record of a normal game: its moves as the board takes them, and at the loss the record kept as the last
// game's and, when it beats the kept best, as the best one's. The best one's score is read from disk when a
// game starts in a folder not read before, so that a game's end makes no file call on the main thread.
#include <algorithm>

#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"

namespace {

// The score of the record kept at `path`, or -1 when there is none to beat.
int keptScore(const std::string& path) {
    eng::SaveWriter::getInstance()->waitFor(path);
    const std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
    BRKRecord kept;
    if (bytes.empty() || !BRKRecord::decode(bytes.data(), bytes.size(), &kept, nullptr)) return -1;
    return kept.getResult().score;
}

}  // namespace

void BRKBackend::creditVideoGold(int amount) {
    if (_recording) _record.addVideoGold(amount);
    modifyGold(amount, true);
}

bool BRKBackend::restoreProgress(const BRKRecord& record) {
    ConfigManager* progress = ConfigManager::getInstance();
    progress->addGold(record.getStartGold() - progress->getGold());
    // Levels climb one need at a time from where the player stands.
    const int kingLevel = std::min(record.getStartKingLevel(), ConfigManager::kMaxKingLevel);
    for (int level = progress->getKingLevel() + 1; level <= kingLevel; ++level)
        progress->addExp(progress->getNeedExp(level, true) - progress->getKingExp());
    if (progress->getKingLevel() == record.getStartKingLevel() && record.getStartKingExp() >= progress->getKingExp())
        progress->addExp(record.getStartKingExp() - progress->getKingExp());
    return progress->getGold() == record.getStartGold() && progress->getKingLevel() == record.getStartKingLevel() &&
           progress->getKingExp() == record.getStartKingExp();
}

bool BRKBackend::startRecorded(const BRKRecord& record) {
    start(false, record.getSeed());
    for (int i = 0; i < kSkills; ++i) {
        const BRKRules::SkillUses& uses = _skills[i]->getUses();
        const int cost = record.getSkillCost(i);
        if (cost != uses.thres[BRKRules::SkillUses::kCostLow] && cost != uses.thres[BRKRules::SkillUses::kCostHigh])
            return false;
        _skills[i]->restore(uses.level, uses.count, uses.remain, cost);
        _record.setSkillCost(i, cost);
    }
    return true;
}

BRKRecord::Result BRKBackend::resultSoFar() const {
    BRKRecord::Result result;
    result.turns = _record.getTurns();
    result.score = _score;
    result.level = _level;
    result.gold = _goldShown;
    result.ending = _ending;
    return result;
}

void BRKBackend::readBestKept() {
    const std::string folder = eng::FileUtils::getInstance()->getWritablePath();
    if (folder == _bestKeptFolder) return;
    _bestKeptFolder = folder;
    _bestKept = keptScore(folder + BRKRecord::kBestFile);
}

void BRKBackend::keepRecord() {
    if (!_recording) return;
    _recording = false;
    _record.finish(resultSoFar());
    _recordWhole = true;
    readBestKept();
    const std::string bytes = _record.encode();
    eng::SaveWriter* writer = eng::SaveWriter::getInstance();
    writer->save(_bestKeptFolder + BRKRecord::kLastFile, bytes);
    if (_score > _bestKept) {
        writer->save(_bestKeptFolder + BRKRecord::kBestFile, bytes);
        _bestKept = _score;
    }
    NvManager::getInstance()->submitRecord(_score, bytes);
}
