// Fuzzes the game record readers, the finished game's and the game in progress's: any bytes are read or refused
// with a reason, and a record that reads writes back to bytes that read to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/BRKRecord.h"
#include "board/BRKRecordSave.h"

namespace {

bool same(const BRKRecord& a, const BRKRecord& b) {
    return a.getMoves() == b.getMoves() && a.getResult() == b.getResult() && a.getSeed() == b.getSeed() &&
           a.getTurns() == b.getTurns();
}

void finished(const uint8_t* data, size_t size) {
    BRKRecord record;
    std::string error;
    if (!BRKRecord::decode(data, size, &record, &error)) {
        if (error.empty()) std::abort();
        return;
    }
    const std::string again = record.encode();
    BRKRecord reread;
    if (!BRKRecord::decode(again.data(), again.size(), &reread, &error) || !same(reread, record)) std::abort();
}

void inProgress(const uint8_t* data, size_t size) {
    BRKRecord record;
    BRKRecordSave::State state;
    std::string error;
    if (!BRKRecordSave::decode(data, size, &record, &state, &error)) {
        if (error.empty()) std::abort();
        return;
    }
    const std::string again = BRKRecordSave::encode(record, state);
    BRKRecord reread;
    BRKRecordSave::State restate;
    if (!BRKRecordSave::decode(again.data(), again.size(), &reread, &restate, &error) || !same(reread, record) ||
        restate.stream != state.stream || restate.game != state.game || restate.kingLevel != state.kingLevel ||
        restate.kingExp != state.kingExp)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    finished(data, size);
    inProgress(data, size);
    return 0;
}
