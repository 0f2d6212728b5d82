// balanceplot OUT NAME=FILE... : reads autoplay JSON documents (brick-rampart --autoplay N --json), one per player
// (random, greedy, lookahead, and "king", one player's games in order), prints the figures the balance aims are
// judged by, and draws their distributions as SVG pictures into the folder OUT: game length, score, the cause of
// loss, and the king's level against games played. Exits 1 when a file cannot be read or holds no games.
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns files of recorded games into printed figures and SVG pictures, so that ways of playing can
// be compared. main loads each NAME=FILE argument into a Player and prints its figures at once. It
// then sorts the players into two lists: the histograms and loss bars draw one, the king's curve
// draws the other. Each picture is built in a Chart, which collects SVG text in memory. The range
// has to be set before anything is drawn in data units, and write comes last. Later code divides
// by the number of games and reads the first one, relying on load to refuse an empty list.
struct Game {
    double minutes = 0, score = 0;
    int kingLevel = 0, skillsOpen = 0, skills = 0;
    // Indexed by skill number; stays all zero when the file has no four-entry list.
    int skillUses[4] = {};
    bool castleFell = false;
};

// Games keep the order of the file, which the king's curve and the first-skill figure depend on.
struct Player {
    std::string name;
    std::vector<Game> games;
};

// A file that cannot be opened needs no test of its own: the text stays empty, which fails to
// parse and returns false. One malformed game rejects the whole file, and the player may then be
// partly filled, so the caller must drop it.
bool load(const std::string& file, Player& player) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("games") || !doc["games"].IsArray()) return false;
    for (const auto& g : doc["games"].GetArray()) {
        // Also tests that the game is an object. Since these checks run first in the condition
        // below, the look-up of "loss" is reached only for an object.
        const auto number = [&g](const char* key) { return g.IsObject() && g.HasMember(key) && g[key].IsNumber(); };
        if (!number("game_seconds") || !number("score") || !number("king_level") || !number("skills") ||
            !g.HasMember("loss") || !g["loss"].IsString())
            return false;
        Game game;
        game.minutes = g["game_seconds"].GetDouble() / 60;
        game.score = g["score"].GetDouble();
        game.kingLevel = g["king_level"].GetInt();
        game.skills = g["skills"].GetInt();
        // Optional field: without it the game counts as having no skill unlocked, which keeps it
        // out of the skill-use medians.
        game.skillsOpen = number("skills_open") ? g["skills_open"].GetInt() : 0;
        if (g.HasMember("skill_uses") && g["skill_uses"].IsArray() && g["skill_uses"].Size() == 4)
            for (int i = 0; i < 4; ++i)
                game.skillUses[i] = g["skill_uses"][i].IsInt() ? g["skill_uses"][i].GetInt() : 0;
        // Any other cause of loss leaves this false, and the loss picture then counts the game as
        // ended with no move left.
        game.castleFell = std::string(g["loss"].GetString()) == "castle_score_zero";
        player.games.push_back(game);
    }
    return !player.games.empty();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 3, 4 gives 2.5. The list must not be empty, or the index would fall before its start.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F>
std::vector<double> column(const Player& p, F field) {
    std::vector<double> v;
    for (const Game& g : p.games) v.push_back(field(g));
    return v;
}

// Names outside the three known ones share the last colour.
const char* colourOf(const std::string& name) {
    if (name == "random") return "#8a7f8f";
    if (name == "greedy") return "#26BEE4";
    if (name == "lookahead") return "#CD0000";
    return "#9F08EA";
}

// One picture: a plot area with axes, written on destruction of the text.
class Chart {
public:
    // Picture size and margins in pixels; they leave a plot area of 550 by 270.
    static constexpr double kW = 640, kH = 360, kLeft = 70, kRight = 20, kTop = 40, kBottom = 50;

    Chart(const std::string& title, const std::string& xLabel, const std::string& yLabel) {
        _svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << kH
             << "\" viewBox=\"0 0 " << kW << " " << kH << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
             << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
             << "<text x=\"" << kW / 2 << "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">"
             << title << "</text>\n"
             << "<text x=\"" << kLeft + plotW() / 2 << "\" y=\"" << kH - 10 << "\" text-anchor=\"middle\">" << xLabel
             << "</text>\n"
             << "<text transform=\"translate(16," << kTop + plotH() / 2 << ") rotate(-90)\" text-anchor=\"middle\">"
             << yLabel << "</text>\n";
    }
    static double plotW() { return kW - kLeft - kRight; }
    static double plotH() { return kH - kTop - kBottom; }
    // Sets the data values at the plot's edges. The two ends of an axis must differ, because x and
    // y divide by their distance.
    void setRange(double x0, double x1, double y0, double y1) {
        _x0 = x0;
        _x1 = x1;
        _y0 = y0;
        _y1 = y1;
    }
    // Data value to pixel: with a range of 0 to 40, the value 10 lands at 70 + 0.25 * 550 = 207.5.
    double x(double v) const { return kLeft + (v - _x0) / (_x1 - _x0) * plotW(); }
    // SVG counts y downwards, so the value is subtracted from the bottom edge: with a range of 0
    // to 20, the value 5 lands at 310 - 67.5 = 242.5.
    double y(double v) const { return kTop + plotH() - (v - _y0) / (_y1 - _y0) * plotH(); }

    void axes(const std::vector<std::pair<double, std::string>>& xTicks,
              const std::vector<std::pair<double, std::string>>& yTicks) {
        for (const auto& [v, label] : yTicks) {
            _svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW() << "\" y1=\"" << y(v) << "\" y2=\"" << y(v)
                 << "\" stroke=\"#e4e0e6\"/>\n<text x=\"" << kLeft - 6 << "\" y=\"" << y(v) + 4
                 << "\" text-anchor=\"end\">" << label << "</text>\n";
        }
        for (const auto& [v, label] : xTicks)
            _svg << "<text x=\"" << x(v) << "\" y=\"" << kTop + plotH() + 16 << "\" text-anchor=\"middle\">" << label
                 << "</text>\n";
        // The frame comes after the grid lines so that it covers their ends.
        _svg << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << plotW() << "\" height=\"" << plotH()
             << "\" fill=\"none\" stroke=\"#584559\"/>\n";
    }
    // Corners are data values in either order. The larger y has the smaller pixel position, so the
    // minimum finds the top left corner and fabs keeps width and height from going negative.
    void rect(double x0, double y0, double x1, double y1, const std::string& colour, double opacity = 1) {
        _svg << "<rect x=\"" << std::min(x(x0), x(x1)) << "\" y=\"" << std::min(y(y0), y(y1)) << "\" width=\""
             << std::fabs(x(x1) - x(x0)) << "\" height=\"" << std::fabs(y(y1) - y(y0)) << "\" fill=\"" << colour
             << "\" fill-opacity=\"" << opacity << "\"/>\n";
    }
    void polyline(const std::vector<std::pair<double, double>>& points, const std::string& colour) {
        _svg << "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" << colour << "\" points=\"";
        for (const auto& [a, b] : points) _svg << x(a) << "," << y(b) << " ";
        _svg << "\"/>\n";
    }
    void vline(double v, const std::string& colour, const std::string& label) {
        _svg << "<line x1=\"" << x(v) << "\" x2=\"" << x(v) << "\" y1=\"" << kTop << "\" y2=\"" << kTop + plotH()
             << "\" stroke=\"" << colour << "\" stroke-dasharray=\"4 3\"/>\n<text x=\"" << x(v) + 3 << "\" y=\""
             << kTop + 12 << "\" fill=\"" << colour << "\">" << label << "</text>\n";
    }
    // Takes pixels, unlike rect and polyline; a caller placing words at a data value converts it
    // with x and y first.
    void text(double px, double py, const std::string& words, const std::string& colour = "#2b1a30",
              const char* anchor = "start") {
        _svg << "<text x=\"" << px << "\" y=\"" << py << "\" fill=\"" << colour << "\" text-anchor=\"" << anchor
             << "\">" << words << "</text>\n";
    }
    // Along the top of the plot, or along its bottom right where lines rise from the bottom left.
    void legend(const std::vector<std::string>& names, bool bottomRight = false) {
        // Each name gets 110 pixels. At the bottom right the row is set back by its whole width:
        // two names start at 620 - 220 = 400.
        double at = bottomRight ? kLeft + plotW() - 110 * names.size() : kLeft + 10;
        const double top = bottomRight ? kTop + plotH() - 22 : kTop + 8;
        for (const std::string& name : names) {
            _svg << "<rect x=\"" << at << "\" y=\"" << top << "\" width=\"12\" height=\"12\" fill=\"" << colourOf(name)
                 << "\"/>\n";
            text(at + 16, top + 10, name);
            at += 110;
        }
    }
    // Closes the SVG element, so call it once, after all drawing. The folder is not created; if
    // the file cannot be opened, the result is false.
    bool write(const std::string& file) {
        _svg << "</svg>\n";
        std::ofstream out(file);
        out << _svg.str();
        return static_cast<bool>(out);
    }

private:
    std::ostringstream _svg;
    double _x0 = 0, _x1 = 1, _y0 = 0, _y1 = 1;
};

std::string fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// Shares of games per bin, drawn as outlined steps so that the players overlap readably.
bool histogram(const std::vector<Player>& players, const std::string& file, const std::string& title,
               const std::string& xLabel, double x0, double x1, int bins, bool logScale, double (*field)(const Game&)) {
    Chart chart(title, xLabel, "share of games (%)");
    std::vector<std::vector<double>> shares;
    double top = 0;
    // First pass: the shares of all players are needed to find the common height before anything
    // can be drawn.
    for (const Player& p : players) {
        std::vector<double> counts(bins, 0);
        for (const Game& g : p.games) {
            double v = field(g);
            // Scores below 1 are raised to 1, since the logarithm of 0 is not finite.
            if (logScale) v = std::log10(std::max(1.0, v));
            // Values outside the range go into the first or last bin, so each player's shares
            // still add up to 100. With 40 bins over 0 to 40 minutes, a 55-minute game counts in
            // bin 39. On the score scale, 5000 becomes 3.70 and falls in bin 6.
            const int bin = std::clamp(static_cast<int>((v - x0) / (x1 - x0) * bins), 0, bins - 1);
            // Shares rather than counts make players with different numbers of games comparable:
            // with 200 games, each adds 0.5.
            counts[bin] += 100.0 / p.games.size();
        }
        top = std::max(top, *std::max_element(counts.begin(), counts.end()));
        shares.push_back(counts);
    }
    // Rounded up to a multiple of ten, 23.5 becoming 30, so that the five tick steps are whole
    // numbers.
    top = std::ceil(top / 10) * 10;
    chart.setRange(x0, x1, 0, top);
    std::vector<std::pair<double, std::string>> xt, yt;
    // A log axis gets one tick per power of ten, labelled 100, 1e3, 1e4 and so on; a plain axis is
    // cut into eight. The small allowance keeps the last tick when the repeated additions
    // overshoot slightly.
    for (double v = x0; v <= x1 + 1e-9; v += logScale ? 1 : (x1 - x0) / 8)
        xt.push_back({v, logScale ? (v < 3 ? fixed(std::pow(10, v), 0) : "1e" + fixed(v, 0)) : fixed(v, 0)});
    for (double v = 0; v <= top + 1e-9; v += top / 5) yt.push_back({v, fixed(v, 0)});
    chart.axes(xt, yt);
    std::vector<std::string> names;
    for (size_t i = 0; i < players.size(); ++i) {
        const double w = (x1 - x0) / bins;
        std::vector<std::pair<double, double>> steps;
        for (int b = 0; b < bins; ++b) {
            // Two points at the same height make the flat top of a bin; the next bin starts at the
            // same x, which gives the upright edge.
            steps.push_back({x0 + b * w, shares[i][b]});
            steps.push_back({x0 + (b + 1) * w, shares[i][b]});
            chart.rect(x0 + b * w, 0, x0 + (b + 1) * w, shares[i][b], colourOf(players[i].name), 0.18);
        }
        chart.polyline(steps, colourOf(players[i].name));
        // The median is taken from the plain values and converted afterwards, so the line matches
        // the printed median. Scores of 100 and 10000 give 5050, drawn at 3.70, where averaging
        // the logarithms would give 3.
        double med = median(column(players[i], field));
        if (logScale) med = std::log10(std::max(1.0, med));
        chart.vline(med, colourOf(players[i].name), "");
        names.push_back(players[i].name);
    }
    chart.legend(names);
    return chart.write(file);
}

bool lossBars(const std::vector<Player>& players, const std::string& file) {
    Chart chart("How games end", "share of games (%): red, the castle fell; plum, no move left", "");
    // One unit of height per player, so row numbers serve directly as y values.
    chart.setRange(0, 100, 0, static_cast<double>(players.size()));
    std::vector<std::pair<double, std::string>> xt;
    for (int v = 0; v <= 100; v += 20) xt.push_back({static_cast<double>(v), std::to_string(v)});
    chart.axes(xt, {});
    for (size_t i = 0; i < players.size(); ++i) {
        double castle = 0;
        for (const Game& g : players[i].games) castle += g.castleFell ? 100.0 / players[i].games.size() : 0;
        // Rows count from the bottom, so the order is reversed to put the first player on top: of
        // three, player 0 gets row 2.
        const double row = players.size() - i - 1;
        chart.rect(0, row + 0.2, castle, row + 0.8, "#CD0000", 0.85);
        // The second bar fills the rest up to 100, so the two shares need no separate count.
        chart.rect(castle, row + 0.2, 100, row + 0.8, "#584559", 0.6);
        chart.text(chart.x(1), chart.y(row + 0.5) + 4, players[i].name + ": castle fell " + fixed(castle, 0) + " %",
                   "#ffffff");
    }
    return chart.write(file);
}

bool kingCurve(const std::vector<Player>& players, const std::string& file) {
    size_t most = 0;
    for (const Player& p : players) most = std::max(most, p.games.size());
    Chart chart("The king's level after each game (one player from its first game)", "games played", "king level");
    chart.setRange(0, static_cast<double>(most), 0, 50);
    std::vector<std::pair<double, std::string>> xt, yt;
    // About ten ticks: 57 games give a step of 5. The minimum of 1 matters below ten games, where
    // the division gives 0 and the loop would never end.
    for (size_t v = 0; v <= most; v += std::max<size_t>(1, most / 10)) xt.push_back({double(v), std::to_string(v)});
    for (int v = 0; v <= 50; v += 10) yt.push_back({double(v), std::to_string(v)});
    chart.axes(xt, yt);
    std::vector<std::string> names;
    for (const Player& p : players) {
        // The curve starts at level 1 before any game; the result of game i then stands at i + 1
        // games played.
        std::vector<std::pair<double, double>> points = {{0, 1}};
        for (size_t i = 0; i < p.games.size(); ++i) points.push_back({double(i + 1), double(p.games[i].kingLevel)});
        chart.polyline(points, colourOf(p.name));
        names.push_back(p.name);
    }
    chart.legend(names, true);
    return chart.write(file);
}

// Expects at least one game, as load ensures. A median score of 0 prints a ratio of 0 instead of
// dividing by it.
void figures(const Player& p) {
    std::printf("%s: %zu games\n", p.name.c_str(), p.games.size());
    std::vector<double> scores = column(p, [](const Game& g) { return g.score; });
    const double med = median(scores);
    double castle = 0;
    for (const Game& g : p.games) castle += g.castleFell;
    std::printf("  median game %.1f min, median score %.0f, best %.0f (%.1fx the median)\n",
                median(column(p, [](const Game& g) { return g.minutes; })), med,
                *std::max_element(scores.begin(), scores.end()),
                med > 0 ? *std::max_element(scores.begin(), scores.end()) / med : 0);
    std::printf("  castle fell in %.0f of %zu games (%.0f %%)\n", castle, p.games.size(),
                100 * castle / p.games.size());
    // Counts from 1 and doubles as the found flag that stops the loop; 0 is printed when no game
    // ended with a skill unlocked. Levels after games that were not played also print as 0.
    size_t firstSkill = 0;
    for (size_t i = 0; i < p.games.size() && !firstSkill; ++i)
        if (p.games[i].skillsOpen > 0) firstSkill = i + 1;
    std::printf("  first skill unlocked by the end of game %zu; king level after games 1, 2, 10: %d, %d, %d\n",
                firstSkill, p.games[0].kingLevel, p.games.size() > 1 ? p.games[1].kingLevel : 0,
                p.games.size() > 9 ? p.games[9].kingLevel : 0);
    // Skills by index, over the games that ended with all four unlocked.
    std::vector<double> uses[4];
    for (const Game& g : p.games)
        if (g.skillsOpen == 4)
            for (int i = 0; i < 4; ++i) uses[i].push_back(g.skillUses[i]);
    // The four lists grow together, so testing the first one covers all four medians.
    if (!uses[0].empty())
        std::printf("  median uses of skills 0-3 in the %zu games with all four unlocked: %.1f, %.1f, %.1f, %.1f\n",
                    uses[0].size(), median(uses[0]), median(uses[1]), median(uses[2]), median(uses[3]));
}

}  // namespace

// Returns 2 for wrong arguments, 1 when a file gives no games or a picture cannot be written, and
// 0 otherwise. Figures of earlier players are already printed when a later file fails.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: balanceplot OUT NAME=FILE... (random, greedy, lookahead, king=one player's games)\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    std::vector<Player> players, kings;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Splits at the first equals sign, so the file path may contain more of them.
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "balanceplot: '%s' is not NAME=FILE\n", arg.c_str());
            return 2;
        }
        Player p;
        p.name = arg.substr(0, eq);
        if (!load(arg.substr(eq + 1), p)) {
            std::fprintf(stderr, "balanceplot: %s holds no autoplay games\n", arg.substr(eq + 1).c_str());
            return 1;
        }
        figures(p);
        if (p.name.rfind("king", 0) == 0) {
            // The name now picks the colour and legend entry, so the prefix and one separator are
            // dropped: "king-random" becomes "random", plain "king" becomes "greedy". A longer
            // name has at least five characters, so substr stays in range. The figures above were
            // printed under the full name.
            p.name = p.name == "king" ? "greedy" : p.name.substr(5);
            kings.push_back(p);
        } else {
            players.push_back(p);
        }
    }
    // The first picture that fails stops the ones after it. The king's curve is skipped without
    // error when no such player was given.
    bool ok = histogram(players, out + "length.svg", "Game length (game time at a watching player's pace)", "minutes",
                        0, 40, 40, false, [](const Game& g) { return g.minutes; }) &&
              histogram(players, out + "score.svg", "Score of a game", "score (log scale)", 2, 9, 28, true,
                        [](const Game& g) { return g.score; }) &&
              lossBars(players, out + "loss.svg") && (kings.empty() || kingCurve(kings, out + "king.svg"));
    if (!ok) std::fprintf(stderr, "balanceplot: cannot write into %s\n", out.c_str());
    return ok ? 0 : 1;
}
