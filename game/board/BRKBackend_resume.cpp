// The game in progress kept after every turn with its record so far, and a kept game taken up again at the next
// start, recorded when its record is whole and agrees with it.
#include "board/BRKBackend.h"
#include "board/BRKRecordSave.h"
#include "board/BRKSkill.h"
#include "eng/base/Log.h"
#include "services/ConfigManager.h"

namespace {

// Writes the board and its record as a pair and takes them up again later. The pair is tied
// together by a check of the encoded game, the king's level and experience, and the generator's
// state. On resuming, every tile id is checked before the board is touched, then the board is
// rebuilt, and last the record is taken up. If the record does not agree, the game still goes on,
// from a fresh seed and unrecorded.
bool knownTile(int32_t id) {
    const int kind = static_cast<int>(static_cast<uint32_t>(id) >> 24);
    return kind < BRKBlock::kKinds && BRKBlock::idOfKind(kind) == static_cast<BRKBlock::ID>(id);
}

}  // namespace

GameSave::State BRKBackend::captureGame() const {
    GameSave::State state;
    state.level = _level;
    state.gameExp = _gameExp;
    state.score = _score;
    for (int t = 0; t < BRKCharacter::kTypes; ++t) state.numbers[t] = _characters[t]->getNumber();
    for (int i = 0; i < kCells; ++i)
        state.cells[i] = _grid[i] ? static_cast<int32_t>(_grid[i]->getBRKID()) : GameSave::kEmpty;
    // The upcoming tile has no block in the grid; its id is read from the preview sprite's tag.
    state.next = _next->getTag();
    for (int i = 0; i < kSkills; ++i) {
        BRKSkill* skill = _skills[i];
        state.skills[i] = {skill->getLevel(), skill->getCount(), skill->getRemain(), skill->getBaseCost()};
    }
    return state;
}

void BRKBackend::saveGame() {
    // A finished game leaves nothing to resume, so both files go.
    if (_status == Ended) {
        GameSave::clear();
        BRKRecordSave::clear();
        return;
    }
    const GameSave::State state = captureGame();
    GameSave::write(state);
    // An unrecorded game also drops the record file, so that no older record stays beside it.
    if (!_recording) {
        BRKRecordSave::clear();
        return;
    }
    // An interim result is written each time because takeUpRecord compares its gold with the
    // player's.
    _record.finish(resultSoFar());
    ConfigManager* progress = ConfigManager::getInstance();
    BRKRecordSave::write(_record, {_random.getState(), BRKRecordSave::gameCheck(GameSave::encode(state)),
                                   progress->getKingLevel(), progress->getKingExp()});
}

// Returns the reason for a refusal, or an empty string on success. The board's own members change
// only once all checks have passed.
std::string BRKBackend::takeUpRecord(const GameSave::State& state) {
    BRKRecord record;
    BRKRecordSave::State kept;
    std::string why;
    if (!BRKRecordSave::load(&record, &kept, &why)) return why;
    ConfigManager* progress = ConfigManager::getInstance();
    if (kept.game != BRKRecordSave::gameCheck(GameSave::encode(state))) return "kept with another turn of the game";
    if (kept.kingLevel != progress->getKingLevel() || kept.kingExp != progress->getKingExp())
        return "kept with another king level or experience";
    // Gold credited since (a video watched at home, the tutorial's reward) is the player's, as video gold is.
    const long long gold = static_cast<long long>(progress->getGold()) - record.getResult().gold;
    // With 500 gold in the record and 530 now, 30 is added as video gold; with 480 now the
    // difference is -20 and the record is refused.
    if (record.getResult().gold < 0 || gold < 0) return "kept with more gold than the player has";
    _record = std::move(record);
    if (gold > 0) _record.addVideoGold(static_cast<int>(gold));
    _seed = _record.getSeed();
    // The stream goes on from where it stood; reseeding with _seed would repeat the draws already
    // made.
    _random.setState(kept.stream);
    _recording = true;
    readBestKept();
    return std::string();
}

bool BRKBackend::resume(const GameSave::State& state) {
    bool known = knownTile(state.next);
    for (int32_t cell : state.cells) known = known && (cell == GameSave::kEmpty || knownTile(cell));
    if (!known) {
        eng::log::warn(std::string("ignoring the saved game ") + GameSave::kFile + ": a tile this game does not have");
        return false;
    }
    resetGame();
    setTutorial(false, 0);
    _recordWhole = false;
    for (int t = 0; t < BRKCharacter::kTypes; ++t) {
        _characters[t]->setNumber(state.numbers[t]);
        _characters[t]->updateLevel(false);
    }
    // Uses the same cell order as captureGame: column i / kRows, row i % kRows.
    for (int i = 0; i < kCells; ++i)
        if (state.cells[i] != GameSave::kEmpty)
            addItem(static_cast<BRKBlock::ID>(state.cells[i]), i / kRows, i % kRows);
    ConfigManager* progress = ConfigManager::getInstance();
    _level = state.level;
    _shownLevel = state.level;
    _gameExp = state.gameExp;
    _score = state.score;
    updateNumber();
    _goldShown = progress->getGold();
    _kingLevel = progress->getKingLevel();
    showGameNumbers();
    // Must follow showGameNumbers, which restarts the skills and would wipe the restored levels
    // and counts.
    for (int i = 0; i < kSkills; ++i) {
        const GameSave::Skill& kept = state.skills[i];
        _skills[i]->restore(kept.level, kept.count, kept.remain, kept.baseCost);
    }
    setNext(static_cast<BRKBlock::ID>(state.next));
    // After the skills: their restart above notes fresh prices in the record.
    const std::string why = takeUpRecord(state);
    if (!why.empty()) {
        eng::log::warn(std::string("resuming the saved game from a fresh seed, unrecorded (") + BRKRecordSave::kFile +
                       ": " + why + ")");
        _seed = BRKRandom::nextGameSeed();
        _random.reseed(_seed);
        _recording = false;
    }
    return true;
}
