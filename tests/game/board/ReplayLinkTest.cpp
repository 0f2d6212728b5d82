/*
 * Checks that a game record can travel inside a web address and come back unchanged, and that a
 * bad link gives a reason instead of a record. A record built by hand is encoded to bytes, written
 * as base64url text after a marker, and read back either from the whole link or from its fragment.
 * The bad links are made by spoiling that same text in one way at a time.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/ReplayLink.h"
#include "data/entry.h"

namespace {

BRKRecord sampleRecord() {
    BRKRecord record;
    record.begin(2024u, 300, 3, 40);
    for (int direction : {4, 2, 8, 1, 4}) record.addSwipe(direction);
    record.addSkill(1);
    record.addVideoGold(150);
    record.addSwipe(2);
    BRKRecord::Result result;
    // Six swipes were added above; the skill and the video gold are moves but not turns.
    result.turns = 6;
    result.score = 420;
    result.level = 2;
    result.gold = 455;
    result.ending = 1;
    record.finish(result);
    return record;
}

// A link is the page's address without its own fragment, the marker and the record; it reads back whole, and
// with no address the record's text stands alone.
TEST(ReplayLinkTest, ALinkCarriesTheWholeRecordAfterThePagesAddress) {
    const BRKRecord record = sampleRecord();
    const std::string bytes = record.encode();
    const std::string link = ReplayLink::make("https://example.com/play/?lang=fr#old", bytes);
    EXPECT_EQ(link, "https://example.com/play/?lang=fr#replay=" + entry::encodeBase64Url(bytes));
    // The marker "#replay=" is eight characters long and holds an equals sign itself, so the
    // search for characters outside base64url starts after it.
    EXPECT_EQ(link.find_first_of("+/=", link.find(ReplayLink::kMarker) + 8), std::string::npos) << link;
    BRKRecord read;
    std::string error;
    ASSERT_TRUE(ReplayLink::read(link, &read, &error)) << error;
    EXPECT_EQ(read.encode(), bytes);
    EXPECT_EQ(read.getMoves(), record.getMoves());
    EXPECT_EQ(read.getResult(), record.getResult());
    // The page hands over its fragment alone.
    ASSERT_TRUE(ReplayLink::read(link.substr(link.find('#')), &read, &error)) << error;
    EXPECT_EQ(read.encode(), bytes);
    EXPECT_EQ(ReplayLink::make("", bytes), entry::encodeBase64Url(bytes));
}

// Whatever a link holds past the marker gets a reason, never a record.
TEST(ReplayLinkTest, ABadLinkIsRefusedWithItsReason) {
    const std::string bytes = sampleRecord().encode();
    const std::string text = entry::encodeBase64Url(bytes);
    std::string changed = text;
    // The replacement always differs from the old character and is still valid base64url, so the
    // damage gets through the text decoding and is found by the check word.
    changed[text.size() / 2] = changed[text.size() / 2] == 'A' ? 'B' : 'A';
    std::string foreign = "\x89PNG\r\n\x1a\n";
    // The padding makes the data long enough to be refused for its opening bytes and not for its
    // length.
    foreign += std::string(40, '\0');
    const struct {
        const char* what;
        std::string link;
        const char* reason;
    } cases[] = {
        {"no marker", "https://example.com/#level=3", "not a replay link"},
        {"nothing after the marker", "https://example.com/#replay=", "holds no record"},
        {"truncated", "#replay=" + entry::encodeBase64Url(bytes.substr(0, bytes.size() - 5)), "check word"},
        {"cut to a length no encoder gives", "#replay=" + text.substr(0, 4 * 5 + 1), "not base64url"},
        {"standard base64's characters", "#replay=" + text.substr(0, 8) + "+/" + text.substr(10), "not base64url"},
        {"a space", "#replay=" + text.substr(0, 8) + " " + text.substr(9), "not base64url"},
        {"escaped in the address", "#replay=%51" + text.substr(3), "not base64url"},
        {"one character changed", "#replay=" + changed, "check word"},
        {"a foreign file", "#replay=" + entry::encodeBase64Url(foreign), "not a game record"},
        {"longer than any record", "#replay=" + std::string(BRKRecord::kMaxFileBytes / 3 * 4 + 8, 'A'), "too long"},
    };
    for (const auto& c : cases) {
        BRKRecord read;
        std::string error;
        EXPECT_FALSE(ReplayLink::read(c.link, &read, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // Only the marker is looked for here, so a link can count as a replay and still fail to read.
    EXPECT_TRUE(ReplayLink::isReplay("https://example.com/#replay=x"));
    EXPECT_FALSE(ReplayLink::isReplay("https://example.com/#level=3"));
}

}  // namespace
