// Fuzzes the game record reader: any bytes are read or refused with a reason, and a record that reads writes
// back to bytes that read to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/BRKRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BRKRecord record;
    std::string error;
    if (!BRKRecord::decode(data, size, &record, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string again = record.encode();
    BRKRecord reread;
    if (!BRKRecord::decode(again.data(), again.size(), &reread, &error)) std::abort();
    if (!(reread.getMoves() == record.getMoves()) || !(reread.getResult() == record.getResult()) ||
        reread.getSeed() != record.getSeed() || reread.getTurns() != record.getTurns())
        std::abort();
    return 0;
}
