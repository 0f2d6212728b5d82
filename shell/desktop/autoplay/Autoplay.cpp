/*
 * Plays whole games by a policy's decisions and reports how they went. main() parses the options,
 * calls start() and then playGame() for each game, adding every result to the report. In
 * rules-only mode a RulesGame plays and _player stays null. Otherwise playGame() loops over the
 * live board: situationOf() describes it, the policy picks a skill or a swipe, and takeTurn() has
 * check() compare the outcome with a BoardModel that made the same swipe. Faults and mismatches
 * are counted in _figures, and either one makes the exit status 1.
 */
#include "Autoplay.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

#include "ProgressBar.h"
#include "board/BRKSkill.h"
#include "data/entry.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/SaveWriter.h"
#include "screens/BoardScreen.h"
#include "screens/GameOverPopup.h"
#include "services/ConfigManager.h"

namespace {

// A prompt that survives this many taps is left to the stall check.
constexpr int kPromptTaps = 10;

const char* directionName(BRKBackend::Straight d) {
    switch (d) {
        case BRKBackend::Left:
            return "Left";
        case BRKBackend::Right:
            return "Right";
        case BRKBackend::Up:
            return "Up";
        default:
            return "Down";
    }
}

// Null until the game has ended. When the castle is at 0 and no move remains either, the castle is
// given as the reason.
const char* lossOf(BRKBackend* board) {
    if (board->getStatus() != BRKBackend::Ended) return nullptr;
    // The closing check looks at the castle first.
    return board->getCharacter(BRKCharacter::Castle)->getNumber() == 0 ? "castle_score_zero" : "no_move_remain";
}

// Negative numbers, or a grid and tile container that disagree; empty when the board is sound.
std::string faultOf(BRKBackend* board) {
    for (int t = 0; t < BRKCharacter::kTypes; ++t)
        if (board->getCharacter(t)->getNumber() < 0) return "character " + std::to_string(t) + " below 0";
    if (board->getScore() < 0 || board->getGoldShown() < 0 || board->getLevel() < 1)
        return "score, gold or level out of range";
    // Asked last, so a number out of range is told before a grid fault.
    return board->gridFault();
}

long residentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // The second field of statm counts resident pages. With pages of 4096 bytes the factor is 4,
    // so 1000 pages make 4000 KB; an unreadable file gives 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this figure in kilobytes, the unit residentKb() returns.
    return usage.ru_maxrss;
}

int openDescriptors() {
    // A save the writer thread has open for a moment is not the game's.
    eng::SaveWriter::getInstance()->flush();
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // Skipping names that begin with a dot leaves out "." and "..". Where the folder cannot be
        // opened the count is 0.
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++n;
        closedir(dir);
        --n;  // the listing's own
    }
    return n;
}

}  // namespace

Autoplay::Autoplay(const AutoplayOptions& options)
    : _options(options), _policy(Policy::create(options.policy, static_cast<unsigned>(options.seed))) {
    _figures.policy = options.policy;
    _figures.seed = options.seed;
}

bool Autoplay::start(const std::string& assets, std::string* error) {
    // Comes before anything is started, so that no draw made during start-up escapes the seed.
    BRKRandom::seedGames(static_cast<uint32_t>(_options.seed));
    if (!_options.trace.empty()) {
        _trace.open(_options.trace, std::ios::out | std::ios::trunc);
        if (!_trace) {
            *error = "cannot write the trace " + _options.trace;
            return false;
        }
    }
    // Exactly one of _rules and _player is set by a successful start. playGame() and getRecord()
    // choose by _rules, and main() tests the player for null.
    if (_options.rulesOnly) {
        if (!_game.startRules(assets, _options.writable, error)) return false;
        _rules.reset(new RulesGame());
        return true;
    }
    if (!_game.start(assets, _options.writable, error)) return false;
    _player.reset(new BoardPlayer(_game.getBoard()));
    return true;
}

Policy::Situation Autoplay::situationOf(BRKBackend* board, const bool refused[]) const {
    Policy::Situation situation;
    situation.model = BoardModel::of(*board);
    const int gold = board->getGoldShown();
    for (int i = 0; i < Policy::kSkills; ++i) {
        BRKSkill* skill = board->getSkill(i);
        // A missing skill keeps the default offer.
        if (!skill) continue;
        Policy::SkillOffer& offer = situation.skills[i];
        offer.cost = skill->getCost();
        // Gold equal to the cost is enough. `refused` takes out skills the board has just turned
        // down, whatever their cost.
        offer.usable = !refused[i] && skill->getLevel() > 0 && skill->getRemain() > 0 && gold >= offer.cost;
        // What the board's castle boost gives at this level.
        offer.amount = BRKRules::skillAmount(board->getLevel(), skill->getRatio());
    }
    return situation;
}

void Autoplay::problem(int& counter, const std::string& what) {
    // Both counters share _firstProblem, so it keeps the earliest problem of either kind; later
    // ones only raise their counter.
    if (counter++ == 0 && _firstProblem.empty()) _firstProblem = what;
}

void Autoplay::startNextGame() {
    // The work is in the condition: the loop stops at the first call that finds nothing to
    // dismiss.
    for (int i = 0; i < kPromptTaps && _player->dismissPrompt(); ++i) {
    }
    // The popup's own retry is tried first, and it counts only if the board is then in Playing.
    GameOverPopup* popup = _game.getScreen()->getGameOverPopup();
    if (popup && popup->isShowing() && _player->retry(popup) && _game.getBoard()->getStatus() == BRKBackend::Playing)
        return;
    // Only after a fault: the pause popup's retry does the same.
    _game.getBoard()->start(false);
}

GameRecord Autoplay::playGame() {
    if (_rules) return _rules->play(*_policy);
    // A board straight from start() is ready to play, so only later games need a restart.
    if (!_fresh) startNextGame();
    _fresh = false;
    BRKBackend* board = _game.getBoard();
    GameRecord record;
    const double started = entry::currentTime();
    const int goldAtStart = board->getGoldShown();
    _turns = 0;
    _itemKinds = 0;
    _ids.clear();
    // Skills the board turned down since the last swipe (no target tile, a full board).
    bool refused[Policy::kSkills] = {};
    // Each pass deals with one thing, a prompt, a skill or a swipe, and then looks at the board
    // anew, so a decision is not based on an old state.
    while (board->getStatus() != BRKBackend::Ended) {
        // Leaving here with the game not ended makes lossOf() null below, and the game is recorded
        // as stalled.
        if (!_player->waitForTurn()) break;
        if (_player->dismissPrompt()) continue;
        const Policy::Situation situation = situationOf(board, refused);
        const Policy::Decision decision = _policy->decide(situation);
        if (decision.skill >= 0) {
            const int gold = board->getGoldShown();
            const bool used = _player->useSkill(decision.skill);
            _player->finishTurn();
            // A drop in gold is the proof that a skill took effect: from 120 to 90 records 30
            // spent. With no drop the skill is marked refused, or the policy could pick it on the
            // same board again and again.
            const int spent = gold - board->getGoldShown();
            if (used && spent > 0) {
                ++record.skills;
                ++record.skillUses[decision.skill];
                record.goldSpent += spent;
            } else {
                refused[decision.skill] = true;
            }
            const std::string fault = faultOf(board);
            if (!fault.empty()) problem(_figures.faults, fault);
            continue;
        }
        // A swipe changes the tiles, so a skill without a target before it may have one
        // afterwards.
        std::fill(std::begin(refused), std::end(refused), false);
        if (takeTurn(decision.direction, situation.model)) continue;
        // The board refused a swipe its rules say moves: try the others before calling the game stuck.
        problem(_figures.mismatches,
                std::string("a swipe ") + directionName(decision.direction) + " that should move did not");
        bool moved = false;
        // Stops trying at the first direction that works. Each attempt gets a model made from the
        // board as it stands, since takeTurn() checks against it. If all fail, the loop ends and
        // the game counts as stalled.
        for (BRKBackend::Straight d : {BRKBackend::Left, BRKBackend::Right, BRKBackend::Up, BRKBackend::Down})
            if (!moved && d != decision.direction) moved = takeTurn(d, BoardModel::of(*board));
        if (!moved) break;
    }
    const double ended = entry::currentTime();
    const char* loss = lossOf(board);
    if (!loss) {
        problem(_figures.faults, "a game stopped with neither loss: no swipe moves and the game goes on");
        record.loss = "stalled";
    } else {
        record.loss = loss;
        // Gives the popup at most 360 steps to appear, so a missing one becomes a fault rather
        // than an endless wait.
        for (int i = 0; i < 6 * 60 && !_game.isGameOver(); ++i) _player->step();
        if (!_game.isGameOver()) problem(_figures.faults, "a lost game never showed its game-over popup");
    }
    record.turns = _turns;
    record.gameSeconds = ended - started;
    record.score = board->getScore();
    record.level = board->getLevel();
    // Adding back what skills cost gives the gold earned: 100 at the start, 130 at the end and 50
    // spent make 80.
    record.gold = board->getGoldShown() - goldAtStart + record.goldSpent;
    record.kingLevel = ConfigManager::getInstance()->getKingLevel();
    for (int i = 0; i < BRKBackend::kSkills; ++i) record.skillsOpen += board->getSkill(i)->getLevel() > 0 ? 1 : 0;
    // takeTurn() sets one bit for each kind seen, and every bit from 5 up that is set adds one
    // here.
    for (unsigned k = 5; k < BRKBlock::kKinds; ++k) record.itemKinds += (_itemKinds >> k) & 1u;
    return record;
}

bool Autoplay::takeTurn(BRKBackend::Straight d, const BoardModel& model) {
    BRKBackend* board = _game.getBoard();
    // The prediction runs on a copy, leaving the caller's model as it was. `turn` receives the
    // score and gold the swipe should bring.
    BoardModel predicted = model;
    BoardModel::Turn turn;
    predicted.swipe(d, &turn);
    BoardSnapshot before;
    // `before` is filled by the callback, so it is valid only if swipe() ran it. A refused swipe
    // returns early, with no turn counted, checked or traced.
    const bool took = _player->swipe(d, [&] { before = BoardSnapshot::of(*board, _ids); });
    if (!took) return false;
    _player->finishTurn();
    ++_turns;
    const BoardSnapshot after = BoardSnapshot::of(*board, _ids);
    int spawn = -1;
    for (int i = 0; i < BRKBackend::kCells; ++i) {
        const int id = after.cells[i].id;
        bool known = false;
        // A tile is new when its id appears nowhere in `before`; id 0 never matches. spawn stays
        // -1 when there is no new tile.
        for (const BoardSnapshot::Cell& c : before.cells) known = known || (id && c.id == id);
        if (id && !known) spawn = i;
        if (after.cells[i].kind >= 0) _itemKinds |= 1u << after.cells[i].kind;
    }
    // The earlier cells count as well, so a kind that left the board during the turn is not
    // missed.
    for (const BoardSnapshot::Cell& c : before.cells)
        if (c.kind >= 0) _itemKinds |= 1u << c.kind;
    check(before, after, predicted, turn, spawn);
    if (_trace.is_open()) writeTrace(d, before, after, spawn, lossOf(board));
    _ids.prune(*board);
    // Without a device nothing ends a sound; a turn's sounds are over by the next.
    eng::AudioEngine::getInstance()->stopAllEffects();
    return true;
}

void Autoplay::check(const BoardSnapshot& before, const BoardSnapshot& after, const BoardModel& predicted,
                     const BoardModel::Turn& turn, int spawn) {
    const std::string fault = faultOf(_game.getBoard());
    if (!fault.empty()) problem(_figures.faults, fault);
    // The gains go through addCount() rather than a plain sum, so the expected totals follow the
    // rules' own way of adding.
    bool same = after.score == BRKRules::addCount(before.score, turn.score) &&
                after.gold == BRKRules::addCount(before.gold, turn.gold);
    for (int t = 0; t < 4; ++t) same = same && after.chars[t] == predicted.numbers[t];
    // The model does not predict the new tile, so for that cell it only has to be empty. Elsewhere
    // the kind must match, and `movable` too where a tile is expected.
    for (int i = 0; i < BRKBackend::kCells; ++i) {
        const int expected = predicted.cells[i].kind;
        if (i == spawn)
            same = same && expected == BoardModel::kEmpty;
        else
            same = same && after.cells[i].kind == expected &&
                   (expected < 0 || after.cells[i].movable == predicted.cells[i].movable);
    }
    if (!same) problem(_figures.mismatches, "turn " + std::to_string(_turns) + " did not do what the rules predict");
}

void Autoplay::writeTrace(BRKBackend::Straight d, const BoardSnapshot& before, const BoardSnapshot& after, int spawn,
                          const char* loss) {
    std::string line = std::string("{\"dir\": \"") + directionName(d) + "\", \"before\": " + before.gridJson() +
                       ", \"after\": " + after.gridJson() + ", \"spawn\": ";
    // Cells are numbered column by column: with four rows, cell 6 is column 1, row 2. Without a
    // new tile the field is null.
    if (spawn < 0)
        line += "null";
    else
        line += "{\"col\": " + std::to_string(spawn / BRKBackend::kRows) +
                ", \"row\": " + std::to_string(spawn % BRKBackend::kRows) +
                ", \"kind\": " + std::to_string(after.cells[spawn].kind) + "}";
    // The level is the one from before the turn, while characters, gold and score are written for
    // both sides of it.
    line += ", \"level\": " + std::to_string(before.level) + ", \"chars\": " + before.charsJson() +
            ", \"chars_after\": " + after.charsJson() + ", \"gold\": " + std::to_string(before.gold) +
            ", \"gold_after\": " + std::to_string(after.gold) + ", \"score\": " + std::to_string(before.score) +
            ", \"score_after\": " + std::to_string(after.score) + ", \"loss\": ";
    line += loss ? std::string("\"") + loss + "\"" : std::string("null");
    _trace << line << "}\n";
}

const BRKRecord& Autoplay::getRecord() const { return _rules ? _rules->getRecord() : _game.getBoard()->getRecord(); }

bool Autoplay::writeRecord(int number) {
    std::error_code failed;
    std::filesystem::create_directories(_options.record, failed);
    char name[32];
    // Game 7 becomes game-0007.brkrec. Numbers past 9999 just grow wider, and the buffer has room
    // for any int.
    std::snprintf(name, sizeof name, "/game-%04d.brkrec", number);
    std::ofstream out(_options.record + name, std::ios::binary | std::ios::trunc);
    const std::string bytes = getRecord().encode();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because buffered bytes may fail only when they are written out. A
    // file that never opened also reports fail().
    out.close();
    return !out.fail();
}

bool Autoplay::closeTrace() {
    if (!_trace.is_open()) return true;
    _trace.close();
    return !_trace.fail();
}

// Returns 2 for bad options, 1 when starting, recording or writing fails or a problem was counted,
// and 0 otherwise.
int Autoplay::main(int argc, char** argv, const std::string& assets) {
    AutoplayOptions options;
    std::string error;
    if (!AutoplayOptions::parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "brick-rampart: %s\n%s", error.c_str(), AutoplayOptions::usage());
        return 2;
    }
    Autoplay autoplay(options);
    if (!autoplay.start(assets, &error)) {
        std::fprintf(stderr, "brick-rampart: %s\n", error.c_str());
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    // With the JSON option the table moves to the error stream, so standard output holds nothing
    // but the report.
    std::FILE* table = options.json ? stderr : stdout;
    RunReport report;
    ProgressBar bar(options.games);
    std::fputs(RunReport::tableHeader().c_str(), table);
    RunFigures& figures = autoplay.getFigures();
    for (int i = 0; i < options.games; ++i) {
        const GameRecord game = autoplay.playGame();
        report.add(game);
        if (!options.record.empty() && !autoplay.writeRecord(i + 1)) {
            std::fprintf(stderr, "brick-rampart: cannot write a record into %s\n", options.record.c_str());
            return 1;
        }
        // The bar is wiped before the row is printed and drawn again after it, so the two do not
        // share a line.
        bar.clear();
        std::fputs(RunReport::tableRow(i + 1, game).c_str(), table);
        std::fflush(table);
        // Memory and descriptors once the caches a player meets in the first games are filled.
        if (i + 1 == 50) {
            figures.rssKbAfter50 = residentKb();
            figures.fdsAfter50 = openDescriptors();
        }
        bar.update(i + 1);
    }
    bar.clear();
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    figures.frames = autoplay.getPlayer() ? autoplay.getPlayer()->getFrames() : 0;
    figures.peakRssKb = peakKb();
    figures.rssKbEnd = residentKb();
    figures.fdsEnd = openDescriptors();
    std::fputs(report.summaryText(figures).c_str(), table);
    if (options.json) std::fputs(report.json(figures).c_str(), stdout);
    if (!autoplay.getFirstProblem().empty())
        std::fprintf(stderr, "brick-rampart: %s\n", autoplay.getFirstProblem().c_str());
    // A report or trace that did not reach its file is a failed run, not a quiet one.
    bool written = autoplay.closeTrace();
    if (!written) std::fprintf(stderr, "brick-rampart: cannot write the trace %s\n", options.trace.c_str());
    // Output is buffered, so an error such as a full disk may show only at the flush; ferror()
    // catches those from earlier writes.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "brick-rampart: cannot write the report to the standard output\n");
        written = false;
    }
    return figures.faults || figures.mismatches || !written ? 1 : 0;
}
