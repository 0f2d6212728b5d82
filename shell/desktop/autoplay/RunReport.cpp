/*
 * Turns the collected GameRecords into a table row per game, a text summary and a JSON document.
 * fields() lists the figures to be summarised, and both summaries walk it, so an entry added there
 * appears in both; the table row and the JSON object of a single game are written out by hand.
 * statsOf reduces one figure over all games, and lossCounts tallies the causes of loss.
 */
#include "RunReport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Stays all zero when there are no games.
struct Stats {
    double median = 0, mean = 0, least = 0, most = 0;
};

// Sorts a copy of the values, so the games keep the order they were played in. An even count takes
// the middle pair's average: 3, 5, 8, 20 give a median of 6.5 and a mean of 9.
Stats statsOf(const std::vector<GameRecord>& games, const std::function<double(const GameRecord&)>& field) {
    Stats s;
    if (games.empty()) return s;
    std::vector<double> values;
    for (const GameRecord& g : games) values.push_back(field(g));
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    for (double v : values) s.mean += v / n;
    s.least = values.front();
    s.most = values.back();
    return s;
}

// The arguments always reach snprintf as doubles, so a pattern may use only floating conversions;
// whole numbers are printed with %.0f. Arguments the pattern does not use are ignored. One call
// yields at most 159 characters and cuts the rest, which is why longer output is put together from
// several calls.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// A figure's name, used as row label and JSON key, with the function that reads it from a game as
// a double.
struct Field {
    const char* name;
    std::function<double(const GameRecord&)> get;
};

const std::vector<Field>& fields() {
    // Built on the first call and kept; its order is the order of the output.
    static const std::vector<Field> list = {
        {"turns", [](const GameRecord& g) { return g.turns; }},
        {"game_seconds", [](const GameRecord& g) { return g.gameSeconds; }},
        {"score", [](const GameRecord& g) { return g.score; }},
        {"level", [](const GameRecord& g) { return g.level; }},
        {"gold", [](const GameRecord& g) { return g.gold; }},
        {"skills", [](const GameRecord& g) { return g.skills; }},
        {"king_level", [](const GameRecord& g) { return g.kingLevel; }},
        {"gold_spent", [](const GameRecord& g) { return g.goldSpent; }},
        {"item_kinds", [](const GameRecord& g) { return g.itemKinds; }},
    };
    return list;
}

std::map<std::string, int> lossCounts(const std::vector<GameRecord>& games) {
    // The two usual causes are entered up front so they are reported even at 0. Another cause,
    // such as "stalled", gets its entry when first met, and the map lists them alphabetically.
    std::map<std::string, int> counts = {{"castle_score_zero", 0}, {"no_move_remain", 0}};
    for (const GameRecord& g : games) ++counts[g.loss];
    return counts;
}

}  // namespace

// The column widths match those in tableRow, so a change to one needs the same change in the
// other.
std::string RunReport::tableHeader() { return " game  turns  seconds      score  level   gold  skills  king  loss\n"; }

std::string RunReport::tableRow(int number, const GameRecord& g) {
    char text[200];
    std::snprintf(text, sizeof text, "%5d %6d %8.1f %10d %6d %6d %7d %5d  %s\n", number, g.turns, g.gameSeconds,
                  g.score, g.level, g.gold, g.skills, g.kingLevel, g.loss.c_str());
    return text;
}

std::string RunReport::summaryText(const RunFigures& f) const {
    std::string out = "summary of " + std::to_string(_games.size()) + " games (" + f.policy + ", seed " +
                      std::to_string(f.seed) + ")\n";
    out += "               median       mean      least       most\n";
    for (const Field& field : fields()) {
        const Stats s = statsOf(_games, field.get);
        char name[24];
        // Pads to 12 characters, the length of "game_seconds", the longest name, so the numbers
        // line up under the heading.
        std::snprintf(name, sizeof name, "%-12s", field.name);
        out += name + format(" %10.1f %10.1f %10.0f %10.0f\n", s.median, s.mean, s.least, s.most);
    }
    for (const auto& loss : lossCounts(_games)) out += "loss " + loss.first + ": " + std::to_string(loss.second) + "\n";
    // Frames count as sixtieths of a second: 3600 frames are 60 simulated seconds, and run in 2 s
    // they show as 30x real time. A wall time of 0 prints rates of 0 instead of dividing by it.
    const double simulated = f.frames / 60.0;
    out += format("simulated %.0f s in %.2f s: %.0fx real time, %.1f games/s\n", simulated, f.wallSeconds,
                  f.wallSeconds > 0 ? simulated / f.wallSeconds : 0,
                  f.wallSeconds > 0 ? _games.size() / f.wallSeconds : 0);
    out += format("peak RSS %.0f KB, after 50 games %.0f KB, at the end %.0f KB; ", f.peakRssKb, f.rssKbAfter50,
                  f.rssKbEnd);
    out += format("descriptors after 50 games %.0f, at the end %.0f\n", f.fdsAfter50, f.fdsEnd);
    out += "model mismatches " + std::to_string(f.mismatches) + ", faults " + std::to_string(f.faults) + "\n";
    return out;
}

// Writes the games in playing order, then the summary with the run's own figures, all as one line
// ending in a newline.
std::string RunReport::json(const RunFigures& f) const {
    std::string out = "{\"games\": [";
    for (size_t i = 0; i < _games.size(); ++i) {
        const GameRecord& g = _games[i];
        // The comma goes before each game but the first, so the list has none trailing and stays
        // valid when empty.
        if (i) out += ", ";
        out += format("{\"turns\": %.0f, \"game_seconds\": %.3f, \"score\": %.0f, \"level\": %.0f, ", g.turns,
                      g.gameSeconds, g.score, g.level);
        out += format("\"gold\": %.0f, \"skills\": %.0f, \"king_level\": %.0f, \"gold_spent\": %.0f, ", g.gold,
                      g.skills, g.kingLevel, g.goldSpent);
        out += format("\"skill_uses\": [%.0f, %.0f, %.0f, %.0f], ", g.skillUses[0], g.skillUses[1], g.skillUses[2],
                      g.skillUses[3]);
        out += format("\"skills_open\": %.0f, ", g.skillsOpen);
        out += format("\"item_kinds\": %.0f, \"loss\": \"", g.itemKinds) + g.loss + "\"}";
    }
    out += "], \"summary\": {";
    for (const Field& field : fields()) {
        const Stats s = statsOf(_games, field.get);
        // Ten significant digits hold any 32-bit int exactly. Each entry may end in a comma
        // because "loss" always follows the last one.
        out += std::string("\"") + field.name + "\": " +
               format("{\"median\": %.10g, \"mean\": %.10g, \"min\": %.10g, \"max\": %.10g}, ", s.median, s.mean,
                      s.least, s.most);
    }
    out += "\"loss\": {";
    // The number of causes varies, so here the separator depends on whether an entry has been
    // written yet.
    bool first = true;
    for (const auto& loss : lossCounts(_games)) {
        out += (first ? "\"" : ", \"") + loss.first + "\": " + std::to_string(loss.second);
        first = false;
    }
    out += "}, \"policy\": \"" + f.policy + "\", \"seed\": " + std::to_string(f.seed);
    out += ", \"games\": " + std::to_string(_games.size()) + ", \"frames\": " + std::to_string(f.frames);
    out += format(", \"wall_seconds\": %.3f", f.wallSeconds);
    out += ", \"peak_rss_kb\": " + std::to_string(f.peakRssKb) +
           ", \"rss_kb_after_50\": " + std::to_string(f.rssKbAfter50) +
           ", \"rss_kb_end\": " + std::to_string(f.rssKbEnd);
    out += ", \"fds_after_50\": " + std::to_string(f.fdsAfter50) + ", \"fds_end\": " + std::to_string(f.fdsEnd);
    out += ", \"mismatches\": " + std::to_string(f.mismatches) + ", \"faults\": " + std::to_string(f.faults) + "}}\n";
    return out;
}
