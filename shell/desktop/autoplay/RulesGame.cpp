/*
 * Runs a game without a screen by wrapping BoardModel in the turn's bookkeeping. start sets up the
 * board from a seed, then play takes its moves from a policy and replay takes them from a record;
 * both apply them through the same swipe and useSkill, which write each accepted move to _record.
 * closeTurn sets _loss, and a non-null _loss ends the game. The tiles depend on the order of the
 * draws from _random, so moving, adding or dropping a draw changes what follows it. Gold and
 * experience are also written to the ConfigManager singleton, so one game's progress carries into
 * the next.
 */
#include "RulesGame.h"

#include <algorithm>
#include <iterator>

#include "data/Obj.h"
#include "services/ConfigManager.h"

namespace {

// These numbers index _skills, the policy's offers and the skill moves in a record, so renumbering
// them would change the meaning of existing records.
enum { kCastleBoost = 0, kReinforcement = 1, kDragonThunder = 2, kCatapultThunder = 3 };

}  // namespace

RulesGame::RulesGame() {
    ConfigManager* config = ConfigManager::getInstance();
    _movable = config->at("movable");
    _appear = config->at("appear");
    Obj* skills = config->at("skill");
    for (int i = 0; i < Policy::kSkills; ++i) {
        Obj* values = skills && skills->at(i) ? skills->at(i)->at("data") : nullptr;
        const int given = values ? values->size() : 0;
        for (int k = 0; k < 7; ++k) {
            // kDataIndex says where each of the seven thresholds sits in the configured list; a
            // place past the list's end, or a skill without data, reads as 0.
            const int at = BRKRules::SkillUses::kDataIndex[k];
            _skills[i].thres[k] = at < given ? values->getInt(at) : 0;
        }
    }
}

void RulesGame::start(uint32_t seed) {
    ConfigManager* progress = ConfigManager::getInstance();
    _random.reseed(seed);
    // The record takes the starting progress before a move can change it, which is what replay
    // later restores.
    _record.begin(seed, progress->getGold(), progress->getKingLevel(), progress->getKingExp());
    _model = BoardModel();
    _score = 0;
    _loss = nullptr;
    _turns = 0;
    _seen = 0;
    Obj* config = progress->at("config");
    Obj* initial = config ? config->at("initNumber") : nullptr;
    for (int t = 0; t < BRKCharacter::kTypes; ++t)
        _model.numbers[t] = BRKRules::scaleScore(initial ? initial->getInt(t) : 0);
    int blocks = config ? config->getInt("block", 0) : 0;
    // The cap lets the placing loop below end: with more blocks than cells it would look for an
    // empty cell forever.
    blocks = std::min(blocks, BoardModel::kCells);
    for (int n = 0; n < blocks; ++n) {
        int col, row;
        // Draws column, then row, until the cell is empty. Cells are stored column by column, so
        // the index is col * kRows + row.
        do {
            col = static_cast<int>(_random.next() % BRKBackend::kCols);
            row = static_cast<int>(_random.next() % BRKBackend::kRows);
        } while (_model.cells[col * BRKBackend::kRows + row].kind != BoardModel::kEmpty);
        addTile(BRKRules::spawnKind(_appear, _model.level, _random.next() % 100), col * BRKBackend::kRows + row);
    }
    _gold = progress->getGold();
    _kingLevel = progress->getKingLevel();
    // Needs _kingLevel from the line above, and must come before the base prices are copied into
    // the record.
    refreshSkills(true);
    for (int i = 0; i < Policy::kSkills; ++i) _record.setSkillCost(i, _skills[i].baseCost);
    // The first tile to spawn is drawn only after the starting tiles, and waits in _next until a
    // turn closes.
    _next = BRKRules::spawnKind(_appear, _model.level, _random.next() % 100);
}

void RulesGame::addTile(int kind, int cell) { _model.cells[cell] = {kind, _movable && _movable->getInt(kind) != 0}; }

// Zero and negative points are dropped. The points also count as the king's experience, and when
// that changes the king's level the skills are refreshed without a reset.
void RulesGame::addScore(int delta) {
    if (delta <= 0) return;
    _score = BRKRules::addCount(_score, delta);
    ConfigManager* progress = ConfigManager::getInstance();
    progress->addExp(delta);
    if (progress->getKingLevel() != _kingLevel) {
        _kingLevel = progress->getKingLevel();
        refreshSkills(false);
    }
}

// Keeps the local _gold and the stored progress in step; a skill's payment comes through here as a
// negative delta.
void RulesGame::addGold(int delta) {
    ConfigManager::getInstance()->addGold(delta);
    _gold = BRKRules::addCount(_gold, delta);
}

void RulesGame::refreshSkills(bool reset) {
    for (BRKRules::SkillUses& skill : _skills) skill.update(_kingLevel, reset);
}

// Collects one bit for each kind ever seen. Bits are not cleared during a game, so a kind that has
// left the board still counts; negative kinds are skipped because they cannot be shifted by.
void RulesGame::seeItems() {
    for (const BoardModel::Cell& cell : _model.cells)
        if (cell.kind >= 0) _seen |= 1u << cell.kind;
}

// A skill in `refused` is offered as unusable even when it could be paid for, so that the policy
// does not choose it again on the same board.
Policy::Situation RulesGame::situation(const bool refused[]) const {
    Policy::Situation s;
    s.model = _model;
    for (int i = 0; i < Policy::kSkills; ++i) {
        const BRKRules::SkillUses& skill = _skills[i];
        s.skills[i].cost = skill.cost;
        s.skills[i].usable = !refused[i] && skill.level > 0 && skill.remain > 0 && _gold >= skill.cost;
        s.skills[i].amount = BRKRules::skillAmount(_model.level, skill.ratio);
    }
    return s;
}

void RulesGame::swipe(BRKBackend::Straight d) {
    // Looked at before the move, since the swipe may remove items, and again at the end to catch
    // the tile that spawned.
    seeItems();
    BoardModel::Turn turn;
    // The model raises the level as the score comes in; the king's experience follows the same points.
    _model.swipe(d, &turn);
    // Recorded and counted before the turn closes, so the swipe that loses the game is part of the
    // record too.
    _record.addSwipe(d);
    ++_turns;
    addScore(turn.score);
    if (turn.gold != 0) addGold(turn.gold);
    closeTurn(true);
    seeItems();
}

// The castle is checked first, and its fall ends the game without a spawn or a draw. The check for
// a remaining move comes last, because the spawned tile may have filled the gap that allowed one.
void RulesGame::closeTurn(bool spawn) {
    if (_model.numbers[BRKCharacter::Castle] == 0) {
        _loss = "castle_score_zero";
        return;
    }
    if (spawn && _model.freeCells() > 0) {
        const long r1 = _random.next(), r2 = _random.next();
        // The two draws set the order in which cells are scanned, and the first empty one gets the
        // tile that was already waiting in _next. Its successor is drawn at once, at the level the
        // board has now.
        for (int k = 0; k < BoardModel::kCells; ++k) {
            const int cell = BRKRules::scanCell(k, r1, r2);
            if (_model.cells[cell].kind != BoardModel::kEmpty) continue;
            addTile(_next, cell);
            _next = BRKRules::spawnKind(_appear, _model.level, _random.next() % 100);
            break;
        }
    }
    if (!_model.hasMove()) _loss = "no_move_remain";
}

// Returning false means the skill was turned down: nothing is recorded, paid or counted as a use.
// The cases that succeed break out of the switch to the shared payment below.
bool RulesGame::useSkill(int index) {
    BRKRules::SkillUses& skill = _skills[index];
    if (skill.level == 0 || skill.remain < 1 || _gold < skill.cost) return false;
    switch (index) {
        case kCastleBoost: {
            const int amount = BRKRules::skillAmount(_model.level, skill.ratio);
            int& castle = _model.numbers[BRKCharacter::Castle];
            castle = BRKRules::addCount(castle, amount);
            addScore(amount);
            // A boost does not pass through the model's swipe, so its points have to be entered in
            // gameExp here and the level brought up to date from them.
            _model.gameExp = BRKRules::addCount(_model.gameExp, std::max(0, amount));
            ConfigManager::getInstance()->updateLevel(_model.gameExp, _model.level, false);
            break;
        }
        case kReinforcement: {
            // Without this check a full board would keep the loop below drawing forever.
            if (_model.freeCells() == 0) return false;
            int col, row;
            do {
                col = static_cast<int>(_random.next() % BRKBackend::kCols);
                row = static_cast<int>(_random.next() % BRKBackend::kRows);
            } while (_model.cells[col * BRKBackend::kRows + row].kind != BoardModel::kEmpty);
            addTile(BRKCharacter::Human, col * BRKBackend::kRows + row);
            break;
        }
        case kDragonThunder:
            // A count of 0 means there was no dragon to clear, and the player keeps the gold.
            if (_model.clearKind(BRKCharacter::Dragon) == 0) return false;
            break;
        case kCatapultThunder: {
            const long r1 = _random.next(), r2 = _random.next();
            int found = -1;
            for (int k = 0; k < BoardModel::kCells && found < 0; ++k) {
                const int cell = BRKRules::scanCell(k, r1, r2);
                if (_model.cells[cell].kind == BRKCharacter::Catapult) found = cell;
            }
            if (found < 0) return false;
            _model.cells[found].kind = BoardModel::kEmpty;
            break;
        }
        default:
            return false;
    }
    _record.addSkill(index);
    addGold(-skill.cost);
    skill.applied();
    // Reinforcement closes a turn of its own, without a spawn.
    if (index == kReinforcement) closeTurn(false);
    return true;
}

GameRecord RulesGame::play(Policy& policy) {
    start(BRKRandom::nextGameSeed());
    const int goldAtStart = _gold;
    GameRecord record;
    bool refused[Policy::kSkills] = {};
    while (!_loss) {
        const Policy::Decision decision = policy.decide(situation(refused));
        if (decision.skill >= 0) {
            // The spending is measured as gold before minus gold after, so it is the price really
            // taken.
            const int gold = _gold;
            if (useSkill(decision.skill)) {
                ++record.skills;
                ++record.skillUses[decision.skill];
                record.goldSpent += gold - _gold;
            } else {
                refused[decision.skill] = true;
            }
            // A skill is not a swipe: the policy is asked again, on the changed board or with the
            // refused skill masked.
            continue;
        }
        // A refusal holds for one board only; the coming swipe may bring what the skill lacked,
        // such as a catapult.
        std::fill(std::begin(refused), std::end(refused), false);
        // Tried on a copy, because swipe() records and counts the move without asking whether
        // anything moved.
        BoardModel copy = _model;
        BRKBackend::Straight d = decision.direction;
        if (!copy.swipe(d)) {
            // The policy found nothing that moves; any swipe that does, else the game is stuck.
            bool moved = false;
            for (BRKBackend::Straight other : {BRKBackend::Left, BRKBackend::Right, BRKBackend::Up, BRKBackend::Down}) {
                BoardModel probe = _model;
                if (!moved && probe.swipe(other)) {
                    d = other;
                    moved = true;
                }
            }
            if (!moved) {
                // result() has no ending for this cause and reports it as NotEnded.
                _loss = "stalled";
                break;
            }
        }
        swipe(d);
    }
    ConfigManager* progress = ConfigManager::getInstance();
    progress->updateBest(_score);
    progress->pullCache();
    _record.finish(result());
    record.turns = _turns;
    record.score = _score;
    record.level = _model.level;
    // What was earned, not what is left: starting with 100, spending 50 and ending with 130 gives
    // 130 - 100 + 50 = 80.
    record.gold = _gold - goldAtStart + record.goldSpent;
    record.kingLevel = progress->getKingLevel();
    record.loss = _loss;
    for (const BRKRules::SkillUses& skill : _skills) record.skillsOpen += skill.level > 0 ? 1 : 0;
    // Item kinds are numbered from 5 up; each seen bit adds one.
    for (unsigned k = 5; k < BRKBlock::kKinds; ++k) record.itemKinds += (_seen >> k) & 1u;
    return record;
}

const char* RulesGame::lossName(int ending) {
    return ending == BRKBackend::CastleFallen ? "castle_score_zero"
           : ending == BRKBackend::NoMoveLeft ? "no_move_remain"
                                              : "none";
}

// The inverse of lossName for the two real losses. The cause is compared as a std::string, by
// content, and a game still running gives NotEnded.
BRKRecord::Result RulesGame::result() const {
    BRKRecord::Result result;
    result.turns = _turns;
    result.score = _score;
    result.level = _model.level;
    result.gold = _gold;
    const std::string loss = _loss ? _loss : "";
    result.ending = loss == "castle_score_zero" ? BRKBackend::CastleFallen
                    : loss == "no_move_remain"  ? BRKBackend::NoMoveLeft
                                                : BRKBackend::NotEnded;
    return result;
}

// `fault` must be empty on entry, since its being empty after the moves is what marks them all as
// accepted. The progress is restored before start, which reads gold and king level from it.
// `outcome` is filled on each way out, a refusal included.
bool RulesGame::replay(const BRKRecord& record, BRKRecord::Result* outcome, std::string* fault) {
    // The player as the game found them: their gold and the king's level and experience, from a fresh player's.
    const bool restored = BRKBackend::restoreProgress(record);
    start(record.getSeed());
    if (!restored) {
        *fault = "the record starts from gold, a king level or experience no player can have";
        *outcome = result();
        return false;
    }
    // A skill's base price comes from the game before: the low or the high one.
    for (int i = 0; i < Policy::kSkills; ++i) {
        BRKRules::SkillUses& skill = _skills[i];
        const int cost = record.getSkillCost(i);
        // The base price must be one of the two in the configuration, else a record could name a
        // price of its own and buy skills cheaply.
        if (cost != skill.thres[BRKRules::SkillUses::kCostLow] && cost != skill.thres[BRKRules::SkillUses::kCostHigh]) {
            *fault = "the record starts with a skill price no game has";
            *outcome = result();
            return false;
        }
        skill.baseCost = cost;
        // The price grows with the uses counted so far: a base of 50 costs 50 at count 0 and 150
        // at count 2.
        skill.cost = cost * (skill.count + 1);
        _record.setSkillCost(i, cost);
    }
    const std::string at = "turn ";
    for (const BRKRecord::Move& move : record.getMoves()) {
        // Turns count from 0 in the record and from 1 in the message.
        const std::string where = at + std::to_string(move.turn + 1) + ": ";
        if (_loss) {
            *fault = where + "a move after the game was lost";
            break;
        }
        if (move.kind == BRKRecord::Swipe) {
            // The probe turns down a swipe that moves nothing before swipe() could count it as a
            // turn and spawn a tile.
            BoardModel probe = _model;
            if (!probe.swipe(static_cast<BRKBackend::Straight>(move.value))) {
                *fault = where + "a swipe that moves nothing";
                break;
            }
            swipe(static_cast<BRKBackend::Straight>(move.value));
        } else if (move.kind == BRKRecord::Skill) {
            // useSkill checks unlocking, uses and gold again, so a recorded skill must have been
            // affordable at this point of the game.
            if (!useSkill(move.value)) {
                *fault = where + "skill " + std::to_string(move.value + 1) + " cannot be used";
                break;
            }
        } else if (move.value <= 0) {
            *fault = where + "video gold of " + std::to_string(move.value);
            break;
        } else {
            // Credited at its place among the moves, because a later skill may depend on it.
            addGold(move.value);
            _record.addVideoGold(move.value);
        }
    }
    *outcome = result();
    if (!fault->empty()) return false;
    // Legal moves alone are not enough: a record that stops in mid-game is refused.
    if (!_loss) {
        *fault = "the moves end before the game is lost";
        return false;
    }
    return true;
}
