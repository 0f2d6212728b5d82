// gamecompare A.json B.json [LABEL]: whether the games of two autoplay runs (--json) come from one distribution.
// Prints one "figure | ..." line per figure, the form the benchmark report collects: game length, score, level
// and gold by two-sample Kolmogorov-Smirnov, loss cause and item kinds by chi-square, each p-value against a
// target of at least 0.01. Exits 1 when a file cannot be read or holds no games, 2 on a bad command line.
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SampleTests.h"

namespace {

constexpr double kLeast = 0.01;

bool games(const char* path, rapidjson::Document& document) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    document.Parse(text.str().c_str());
    return in && !document.HasParseError() && document.IsObject() && document.HasMember("games") &&
           document["games"].IsArray() && !document["games"].Empty();
}

std::vector<double> numbers(const rapidjson::Document& document, const char* key) {
    std::vector<double> out;
    for (const auto& game : document["games"].GetArray())
        if (game.IsObject() && game.HasMember(key) && game[key].IsNumber()) out.push_back(game[key].GetDouble());
    return out;
}

std::vector<std::string> categories(const rapidjson::Document& document, const char* key) {
    std::vector<std::string> out;
    for (const auto& game : document["games"].GetArray()) {
        if (!game.IsObject() || !game.HasMember(key)) continue;
        const auto& value = game[key];
        if (value.IsString()) out.emplace_back(value.GetString());
        if (value.IsNumber()) out.push_back(std::to_string(value.GetInt64()));
    }
    return out;
}

void print(const std::string& label, const char* key, const char* test, const sampletests::Result& result) {
    char what[256];
    if (result.degrees > 0)
        std::snprintf(what, sizeof what, "%s: %s (%s X2 = %.2f, %d df; p)", label.c_str(), key, test, result.statistic,
                      result.degrees);
    else
        std::snprintf(what, sizeof what, "%s: %s (%s D = %.3f; p)", label.c_str(), key, test, result.statistic);
    std::printf("figure | %s | %.3g | - | - | ours >= %g | %s\n", what, result.p, kLeast,
                result.p >= kLeast ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: gamecompare A.json B.json [LABEL]\n");
        return 2;
    }
    rapidjson::Document a, b;
    if (!games(argv[1], a) || !games(argv[2], b)) {
        std::fprintf(stderr, "gamecompare: %s has no games\n", games(argv[1], a) ? argv[2] : argv[1]);
        return 1;
    }
    const std::string label = argc == 4 ? argv[3] : std::string(argv[2]) + " against " + argv[1];
    for (const char* key : {"turns", "score", "level", "gold"})
        print(label, key, "KS", sampletests::kolmogorovSmirnov(numbers(a, key), numbers(b, key)));
    for (const char* key : {"loss", "item_kinds"})
        print(label, key, "chi-square", sampletests::chiSquare(categories(a, key), categories(b, key)));
    return 0;
}
