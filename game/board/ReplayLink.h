// A game record as a link: a page address, "#replay=" and the record's bytes in base64url (RFC 4648, no
// padding). Reading one gives the record, or the reason the link holds none. Pure functions: any thread.
#pragma once

#include <string>

#include "board/BRKRecord.h"

class ReplayLink {
public:
    static constexpr const char* kMarker = "#replay=";

    // `address` without any fragment it has, then the marker and `recordBytes`; with no address, the record's text
    // alone.
    static std::string make(const std::string& address, const std::string& recordBytes);
    // Whether `link` (a whole address or its fragment) asks for a replay at all.
    static bool isReplay(const std::string& link);
    // The record that `link` carries. False with the reason when it carries none, when its text is not
    // base64url or too long to be a record, or when the bytes are not a whole record of this game.
    static bool read(const std::string& link, BRKRecord* record, std::string* error);
};
