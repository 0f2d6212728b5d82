/*
 * Proves a game record by playing it again: the bytes are decoded into a BRKRecord, RulesGame
 * replays its moves, and the result they reach is compared with the one the record claims.
 * checkFile and checkBytes differ only in where the bytes come from, and both end in checkRecord.
 * The Verdict they return moves from unreadable, to readable, to consistent, and text and json
 * both print from it. The configuration has to be loaded first, since RulesGame reads it in its
 * constructor; main does so through HeadlessGame.
 */
#include "RecordCheck.h"

#include <cstdio>

#include "HeadlessGame.h"
#include "RulesGame.h"

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative
        // there and be taken for a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reports the first figure that differs, in the order of the table, and an empty string when they
// agree; checkRecord takes the empty string as its sign of consistency. A claimed score of 500
// against a replayed 480 gives "the record claims score 500, its moves give 480".
std::string claimDiffers(const BRKRecord::Result& claimed, const BRKRecord::Result& replayed) {
    struct Figure {
        const char* name;
        int claimed, replayed;
    };
    const Figure figures[] = {{"turns", claimed.turns, replayed.turns},
                              {"score", claimed.score, replayed.score},
                              {"level", claimed.level, replayed.level},
                              {"gold", claimed.gold, replayed.gold},
                              {"loss", claimed.ending, replayed.ending}};
    for (const Figure& f : figures)
        if (f.claimed != f.replayed)
            return std::string("the record claims ") + f.name + " " + std::to_string(f.claimed) + ", its moves give " +
                   std::to_string(f.replayed);
    return std::string();
}

}  // namespace

bool RecordCheck::requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--verify") return true;
    return false;
}

RecordCheck::Verdict RecordCheck::checkFile(const std::string& path) {
    BRKRecord record;
    Verdict verdict;
    // A failed read leaves both flags false and the reader's own reason in the verdict.
    if (!BRKRecord::readFile(path, &record, &verdict.reason)) return verdict;
    return checkRecord(record);
}

RecordCheck::Verdict RecordCheck::checkBytes(const std::string& bytes) {
    BRKRecord record;
    Verdict verdict;
    if (!BRKRecord::decode(bytes.data(), bytes.size(), &record, &verdict.reason)) return verdict;
    return checkRecord(record);
}

RecordCheck::Verdict RecordCheck::checkRecord(const BRKRecord& record) {
    Verdict verdict;
    verdict.record = record;
    // Set before the replay, so a record that decodes but breaks the rules still has its figures
    // printed beside the refusal.
    verdict.readable = true;
    RulesGame rules;
    if (!rules.replay(verdict.record, &verdict.replayed, &verdict.reason)) return verdict;
    verdict.reason = claimDiffers(verdict.record.getResult(), verdict.replayed);
    verdict.consistent = verdict.reason.empty();
    return verdict;
}

std::string RecordCheck::text(const Verdict& verdict) {
    if (!verdict.readable) return verdict.reason + "\n";
    // The figures shown are the replayed ones, not those the record claims.
    const BRKRecord::Result& r = verdict.replayed;
    std::string out = "seed " + std::to_string(verdict.record.getSeed()) + ": turns " + std::to_string(r.turns) +
                      ", score " + std::to_string(r.score) + ", level " + std::to_string(r.level) + ", gold " +
                      std::to_string(r.gold) + ", loss " + RulesGame::lossName(r.ending) + "\n";
    out += verdict.consistent ? "the record is whole and consistent\n" : "refused: " + verdict.reason + "\n";
    return out;
}

std::string RecordCheck::json(const Verdict& verdict) {
    std::string out = "{\"valid\": " + std::string(verdict.consistent ? "true" : "false");
    // An unreadable record has no figures to give, so the object then holds just "valid" and
    // "reason".
    if (verdict.readable) {
        const BRKRecord::Result& r = verdict.replayed;
        out += ", \"seed\": " + std::to_string(verdict.record.getSeed()) + ", \"turns\": " + std::to_string(r.turns) +
               ", \"score\": " + std::to_string(r.score) + ", \"level\": " + std::to_string(r.level) +
               ", \"gold\": " + std::to_string(r.gold) + ", \"loss\": " + quoted(RulesGame::lossName(r.ending)) +
               ", \"claimed_score\": " + std::to_string(verdict.record.getResult().score);
    }
    out += ", \"reason\": " + (verdict.consistent ? std::string("null") : quoted(verdict.reason));
    return out + "}\n";
}

int RecordCheck::main(int argc, char** argv, const std::string& assets) {
    std::string file;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--verify" && i + 1 < argc && file.empty()) {
            // Taking the next argument here keeps the loop from reading the file name as an
            // option. A --verify with nothing after it, or a second one, ends in the usage
            // message.
            file = argv[++i];
        } else {
            std::fprintf(stderr, "brick-rampart: %s\nusage: brick-rampart --verify FILE [--json]\n",
                         arg == "--verify" ? "--verify takes one record file" : ("unknown option " + arg).c_str());
            return 2;
        }
    }
    HeadlessGame game;
    std::string error;
    if (!game.startRules(assets, "", &error)) {
        std::fprintf(stderr, "brick-rampart: %s\n", error.c_str());
        return 1;
    }
    const Verdict verdict = checkFile(file);
    if (json)
        std::fputs(RecordCheck::json(verdict).c_str(), stdout);
    else
        std::fputs(text(verdict).c_str(), verdict.consistent ? stdout : stderr);
    std::fflush(stdout);
    return verdict.consistent ? 0 : 1;
}
