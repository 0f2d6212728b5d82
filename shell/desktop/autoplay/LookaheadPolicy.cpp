#include "LookaheadPolicy.h"

#include <limits>

namespace {

constexpr int kDepth = 3;
constexpr double kFuture = 0.9;  // a gain one swipe later counts a little less
constexpr double kLoss = 1e7;    // a lost game outweighs anything a few turns can earn
constexpr double kGold =
    10.0;  // a gold coin against score: a pair of gold pays the level, a pair of tiles ten times it
constexpr double kFreeCell = 40.0;  // room to move is what keeps the game going
constexpr double kDanger = 4000.0;  // a catapult that could bring the castle down at its next join

}  // namespace

double LookaheadPolicy::standing(const BoardModel& model) const {
    if (!model.hasMove()) return -kLoss;
    double value = kFreeCell * model.freeCells();
    if (model.numbers[BRKCharacter::Catapult] >= model.numbers[BRKCharacter::Castle]) value -= kDanger;
    return value;
}

double LookaheadPolicy::search(const BoardModel& model, int depth) const {
    double best = -std::numeric_limits<double>::infinity();
    for (BRKBackend::Straight d : kDirections) {
        BoardModel next = model;
        BoardModel::Turn turn;
        if (!next.swipe(d, &turn)) continue;
        double value = turn.score + kGold * turn.gold;
        if (turn.castleDown)
            value -= kLoss;
        else
            value += kFuture * (depth > 1 ? search(next, depth - 1) : standing(next));
        if (value > best) best = value;
    }
    return best == -std::numeric_limits<double>::infinity() ? -kLoss : best;
}

double LookaheadPolicy::afterSkill(const BoardModel& model, int skill, int amount) const {
    BoardModel next = model;
    switch (skill) {
        case 0:
            next.numbers[BRKCharacter::Castle] += amount;
            return amount + search(next, kDepth);
        case 1: {
            // A troop tile on a free cell drawn at random, and a turn without a spawn: the average over the cells.
            double sum = 0;
            int cells = 0;
            for (int i = 0; i < BoardModel::kCells; ++i) {
                if (next.cells[i].kind != BoardModel::kEmpty) continue;
                BoardModel placed = next;
                placed.cells[i] = {BRKCharacter::Human, true};
                sum += search(placed, kDepth);
                ++cells;
            }
            return cells ? sum / cells : -kLoss;
        }
        case 2:
            if (next.clearKind(BRKCharacter::Dragon) == 0) return -kLoss;
            return search(next, kDepth);
        default: {
            // One catapult tile, whichever the scan meets first: the average over them.
            double sum = 0;
            int found = 0;
            for (int i = 0; i < BoardModel::kCells; ++i) {
                if (next.cells[i].kind != BRKCharacter::Catapult) continue;
                BoardModel cleared = next;
                cleared.cells[i].kind = BoardModel::kEmpty;
                sum += search(cleared, kDepth);
                ++found;
            }
            return found ? sum / found : -kLoss;
        }
    }
}

Policy::Decision LookaheadPolicy::decide(const Situation& situation) {
    const BoardModel& model = situation.model;
    Decision decision;
    const double plain = search(model, kDepth);
    double bestSkill = plain;
    for (int s = 0; s < kSkills; ++s) {
        const SkillOffer& offer = situation.skills[s];
        if (!offer.usable) continue;
        const double value = afterSkill(model, s, offer.amount) - kGold * offer.cost;
        if (value > bestSkill) {
            bestSkill = value;
            decision.skill = s;
        }
    }
    if (decision.skill >= 0) return decision;
    double best = -std::numeric_limits<double>::infinity();
    BRKBackend::Straight ties[4];
    int tieCount = 0;
    for (BRKBackend::Straight d : kDirections) {
        BoardModel next = model;
        BoardModel::Turn turn;
        if (!next.swipe(d, &turn)) continue;
        double value = turn.score + kGold * turn.gold;
        value += turn.castleDown ? -kLoss : kFuture * search(next, kDepth - 1);
        if (value > best) {
            best = value;
            tieCount = 0;
        }
        if (value == best) ties[tieCount++] = d;
    }
    if (tieCount) decision.direction = ties[draw(tieCount)];
    return decision;
}
