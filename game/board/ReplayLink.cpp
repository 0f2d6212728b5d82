/*
 * Turns record bytes into link text and back. `read` works in stages: it finds the marker, checks
 * the length of the text, decodes the base64url and then the record, and the first stage that
 * fails gives the reason. The caller may pass a null `error`.
 */
#include "board/ReplayLink.h"

#include "data/entry.h"

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::string ReplayLink::make(const std::string& address, const std::string& recordBytes) {
    const std::string text = entry::encodeBase64Url(recordBytes);
    // This bare text has no marker, so `isReplay` and `read` do not accept it as a link.
    if (address.empty()) return text;
    // An address "page#old" becomes "page#replay=" and the text; without a '#', `substr` takes the
    // whole address.
    return address.substr(0, address.find('#')) + kMarker + text;
}

bool ReplayLink::isReplay(const std::string& link) { return link.find(kMarker) != std::string::npos; }

bool ReplayLink::read(const std::string& link, BRKRecord* record, std::string* error) {
    const size_t marker = link.find(kMarker);
    if (marker == std::string::npos) return fail(error, "not a replay link");
    const std::string text = link.substr(marker + std::char_traits<char>::length(kMarker));
    if (text.empty()) return fail(error, "the replay link holds no record");
    // Four characters for every three bytes: anything longer than the largest record is refused unread.
    if (text.size() > static_cast<size_t>(BRKRecord::kMaxFileBytes) / 3 * 4 + 4)
        return fail(error, "the replay link is too long to hold a game record");
    std::string bytes;
    if (!entry::decodeBase64Url(text, &bytes))
        return fail(error, "the replay link is damaged (its text is not base64url)");
    std::string why;
    if (!BRKRecord::decode(bytes.data(), bytes.size(), record, &why))
        return fail(error, "the replay link's record: " + why);
    return true;
}
