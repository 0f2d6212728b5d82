// Fuzzes replay links as the browser reads them from its address: any text is read or refused with a reason; a
// link that reads is made again from its record to the same link; base64url text that decodes encodes back to
// the same text, without padding.
#include "board/ReplayLink.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string bytes;
    if (entry::decodeBase64Url(text, &bytes)) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == '=') trimmed.pop_back();
        if (entry::encodeBase64Url(bytes) != trimmed) std::abort();
    }

    const std::string link = "https://example.test/play?x=1" + std::string(ReplayLink::kMarker) + text;
    BRKRecord record;
    std::string error;
    if (!ReplayLink::read(link, &record, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    BRKRecord again;
    if (!ReplayLink::read(ReplayLink::make(link, record.encode()), &again, &error) ||
        again.getMoves() != record.getMoves() || !(again.getResult() == record.getResult()) ||
        again.getSeed() != record.getSeed())
        std::abort();
    return 0;
}
