// The record of a normal game: its moves as the board takes them, and at the loss the record kept as the last
// game's and, when it beats the kept best, as the best one's.
#include "board/BRKBackend.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace {

// The score of the record kept at `path`, or -1 when there is none to beat.
int keptScore(const std::string& path) {
    eng::SaveWriter::getInstance()->waitFor(path);
    const std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
    BRKRecord kept;
    if (bytes.empty() || !BRKRecord::decode(bytes.data(), bytes.size(), &kept, nullptr)) return -1;
    return kept.getResult().score;
}

}  // namespace

void BRKBackend::creditVideoGold(int amount) {
    if (_recording) _record.addVideoGold(amount);
    modifyGold(amount, true);
}

void BRKBackend::keepRecord() {
    if (!_recording) return;
    _recording = false;
    BRKRecord::Result result;
    result.turns = _record.getTurns();
    result.score = _score;
    result.level = _level;
    result.gold = _goldShown;
    result.ending = _ending;
    _record.finish(result);
    const std::string folder = eng::FileUtils::getInstance()->getWritablePath();
    const std::string bytes = _record.encode();
    eng::SaveWriter* writer = eng::SaveWriter::getInstance();
    writer->save(folder + BRKRecord::kLastFile, bytes);
    const std::string best = folder + BRKRecord::kBestFile;
    if (_score > keptScore(best)) writer->save(best, bytes);
}
