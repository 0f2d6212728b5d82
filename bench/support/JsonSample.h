// The JSON text the data and net benchmarks measure: a leaderboard-like server reply (maps of texts and
// numbers, nested lists) grown to a given size, the same bytes on every run. Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace benchsample {

// At least `minBytes` of JSON: one object holding a list of player records.
inline std::string leaderboardJson(size_t minBytes) {
    std::string json = "{\"season\":12,\"updated\":\"2026-12-22T20:00:00Z\",\"players\":[";
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; json.size() < minBytes; ++i) {
        if (i) json += ',';
        json += "{\"id\":" + std::to_string(100000 + i) + ",\"name\":\"player_" + std::to_string(next() % 100000) +
                "\",\"score\":" + std::to_string(next() % 10000000) +
                ",\"ratio\":" + std::to_string((next() % 100000) / 1000.0) +
                ",\"king\":{\"level\":" + std::to_string(next() % 50) + ",\"exp\":" + std::to_string(next() % 60000) +
                "},\"history\":[";
        for (int h = 0; h < 8; ++h) json += (h ? "," : "") + std::to_string(next() % 5000);
        json += "],\"badge\":\"" + std::string(next() % 12 + 4, 'a' + static_cast<char>(i % 26)) + "\"}";
    }
    return json + "]}";
}

}  // namespace benchsample
