/*
 * Keeps a score list for each board in one local JSON file behind the leaderboard service
 * interface. signIn loads the file, and scores are taken only while connected; each submission
 * sorts its board again and saves all boards together. Listener reports travel through the main
 * thread or the save's callback and hold only a weak handle to this object, so a report whose
 * handle has expired does nothing.
 */
#include "eng/plugins/LocalLeaderboard.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/UserDefault.h"

namespace eng {

namespace {

// Strictly greater, so that the stable sorts keep tied entries in their order: a player who draws
// level with another stays behind the one who was there first.
bool better(const LocalLeaderboard::Entry& a, const LocalLeaderboard::Entry& b) { return a.score > b.score; }

}  // namespace

std::unique_ptr<LeaderboardService> createLeaderboardService() {
    FileUtils* files = FileUtils::getInstance();
    std::string player = UserDefault::getInstance()->getStringForKey("playerName", "Player");
    return std::make_unique<LocalLeaderboard>(files->getWritablePath() + LocalLeaderboard::kFileName, player);
}

LocalLeaderboard::LocalLeaderboard(std::string path, std::string player)
    : _path(std::move(path)), _player(std::move(player)) {}

// Loading comes first, so the boards are ready when the listener hears Connected. Each call
// replaces the boards in memory with those in the file.
void LocalLeaderboard::signIn() {
    load();
    setConnected(true);
}

void LocalLeaderboard::signOut() { setConnected(false); }

// Reports changes only; a second signIn in a row posts nothing.
void LocalLeaderboard::setConnected(bool connected) {
    if (_connected == connected) return;
    _connected = connected;
    auto status = connected ? LeaderboardListener::Status::Connected : LeaderboardListener::Status::Disconnected;
    post([status](LeaderboardListener* listener) { listener->onConnectionStatusChanged(status); });
}

// The display, when set, is called directly on the caller's thread, while the error goes through
// post.
void LocalLeaderboard::showLeaderboard(const std::string& board) {
    if (_connected && _onShow) {
        _onShow(board);
        return;
    }
    std::string message = _connected ? "no leaderboard display" : "not signed in";
    post([board, message](LeaderboardListener* listener) { listener->onLeaderboardError(board, message); });
}

// Keeps one entry per player name and only ever raises it. With 500 stored, submitting 300 leaves
// 500 in place, yet the boards are saved and the listener hears onScoreSubmitted with 300.
void LocalLeaderboard::submitScore(const std::string& board, long long score) {
    if (!_connected) {
        post([board](LeaderboardListener* listener) { listener->onLeaderboardError(board, "not signed in"); });
        return;
    }
    std::vector<Entry>& entries = _boards[board];
    auto own = std::find_if(entries.begin(), entries.end(), [this](const Entry& e) { return e.player == _player; });
    if (own == entries.end()) {
        entries.push_back({_player, score});
    } else if (score > own->score) {
        own->score = score;
    }
    std::stable_sort(entries.begin(), entries.end(), better);
    // Cutting after the sort drops the lowest scores. The player's own entry can be among them,
    // and requestMyScore then answers that there is no score yet.
    if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
    // The save may finish after this object is gone, so the callback goes through the weak handle
    // and must not capture this.
    std::weak_ptr<LocalLeaderboard*> alive = _alive;
    save([alive, board, score](bool saved) {
        std::shared_ptr<LocalLeaderboard*> self = alive.lock();
        if (!self || !(*self)->_listener) return;
        if (saved)
            (*self)->_listener->onScoreSubmitted(board, score);
        else
            (*self)->_listener->onLeaderboardError(board, "the scores could not be saved");
    });
}

void LocalLeaderboard::requestMyScore(const std::string& board, int timeSpan, int collection) {
    const Entry* own = _connected ? findPlayer(board) : nullptr;
    if (own) {
        // Copied now, because own points into the board's vector, which a later submission or load
        // can change before the report runs.
        long long score = own->score;
        post([=](LeaderboardListener* listener) { listener->onMyScore(board, timeSpan, collection, score); });
    } else {
        std::string message = _connected ? "no score yet" : "not signed in";
        post([board, message](LeaderboardListener* listener) { listener->onLeaderboardError(board, message); });
    }
}

std::vector<LocalLeaderboard::Entry> LocalLeaderboard::getTopScores(const std::string& board, size_t count) const {
    auto it = _boards.find(board);
    if (it == _boards.end()) return {};
    // The smaller of the two counts keeps the range inside the vector: asking for 10 of 3 entries
    // gives 3.
    return std::vector<Entry>(it->second.begin(), it->second.begin() + std::min(count, it->second.size()));
}

// Counts from 1, with 0 for an unknown board or an unlisted player. It relies on the entries being
// kept in descending order, and tied players get different ranks.
int LocalLeaderboard::getPlayerRank(const std::string& board) const {
    auto it = _boards.find(board);
    if (it == _boards.end()) return 0;
    for (size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].player == _player) return static_cast<int>(i) + 1;
    return 0;
}

// The pointer is valid only until the board's entries change, so use it at once and do not store
// it.
const LocalLeaderboard::Entry* LocalLeaderboard::findPlayer(const std::string& board) const {
    auto it = _boards.find(board);
    if (it == _boards.end()) return nullptr;
    for (const Entry& e : it->second)
        if (e.player == _player) return &e;
    return nullptr;
}

// Reads the listener when the report runs, not when it is posted: a listener set in between
// receives it, and a cleared one is skipped.
void LocalLeaderboard::post(std::function<void(LeaderboardListener*)> report) {
    std::weak_ptr<LocalLeaderboard*> alive = _alive;
    Director::getInstance()->performFunctionInMainThread([alive, report] {
        std::shared_ptr<LocalLeaderboard*> self = alive.lock();
        if (self && (*self)->_listener) report((*self)->_listener);
    });
}

// {"board": [{"player": "...", "score": n}, ...], ...}; anything of another shape is skipped.
void LocalLeaderboard::load() {
    // Cleared before parsing, so text that is not a JSON object leaves no boards rather than the
    // old ones.
    _boards.clear();
    std::string text = FileUtils::getInstance()->getStringFromFile(_path);
    rapidjson::Document doc;
    // The iterative parser does not recurse, so deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    for (auto& board : doc.GetObject()) {
        if (!board.value.IsArray()) continue;
        std::vector<Entry>& entries = _boards[board.name.GetString()];
        for (auto& item : board.value.GetArray()) {
            if (!item.IsObject()) continue;
            auto player = item.FindMember("player");
            auto score = item.FindMember("score");
            if (player == item.MemberEnd() || !player->value.IsString() || score == item.MemberEnd() ||
                !score->value.IsInt64())
                continue;
            entries.push_back({player->value.GetString(), score->value.GetInt64()});
        }
        // The file may list entries in any order, while ranks and top scores depend on a sorted
        // board.
        std::stable_sort(entries.begin(), entries.end(), better);
    }
}

// Writes all boards each time because they share one file, in the same shape that load reads. The
// outcome arrives through done.
void LocalLeaderboard::save(std::function<void(bool saved)> done) const {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    for (const auto& [name, entries] : _boards) {
        writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        writer.StartArray();
        for (const Entry& e : entries) {
            writer.StartObject();
            writer.Key("player");
            writer.String(e.player.c_str(), static_cast<rapidjson::SizeType>(e.player.size()));
            writer.Key("score");
            writer.Int64(e.score);
            writer.EndObject();
        }
        writer.EndArray();
    }
    writer.EndObject();
    SaveWriter::getInstance()->save(_path, out.GetString(), out.GetSize(), std::move(done));
}

}  // namespace eng
