// The game in progress kept after every turn, and a kept game taken up again at the next start.
#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "eng/base/Log.h"
#include "services/ConfigManager.h"

namespace {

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
    state.next = _next->getTag();
    for (int i = 0; i < kSkills; ++i) {
        BRKSkill* skill = _skills[i];
        state.skills[i] = {skill->getLevel(), skill->getCount(), skill->getRemain(), skill->getBaseCost()};
    }
    return state;
}

void BRKBackend::saveGame() {
    if (_status == Ended)
        GameSave::clear();
    else
        GameSave::write(captureGame());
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
    // The kept game holds neither its stream nor its moves: it goes on from a fresh seed, unrecorded.
    _seed = BRKRandom::nextGameSeed();
    _random.reseed(_seed);
    _recording = false;
    _recordWhole = false;
    for (int t = 0; t < BRKCharacter::kTypes; ++t) {
        _characters[t]->setNumber(state.numbers[t]);
        _characters[t]->updateLevel(false);
    }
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
    for (int i = 0; i < kSkills; ++i) {
        const GameSave::Skill& kept = state.skills[i];
        _skills[i]->restore(kept.level, kept.count, kept.remain, kept.baseCost);
    }
    setNext(static_cast<BRKBlock::ID>(state.next));
    return true;
}
