/*
 * Publishes packs into a served folder, lets a packer fetch and unpack them, and checks its log,
 * its queue and the files it leaves on disk. Most tests call startWork() and then pump until the
 * log or the state shows the run has ended, because the results arrive over several steps. Others
 * hand a pack straight to extractData() or bytes to loadFromBytes(), so that a broken pack or list
 * can be tried without a download. What is already unpacked is kept in packinfos.dat in the pack
 * folder, which is how one packer's work reaches the next one made in the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PackTestSupport.h"
#include "data/NvBuffer.h"

namespace fs = std::filesystem;
using packer::PackEntry;
using packtest::PackTest;

namespace {

using Log = std::vector<std::string>;

// Joins name and version, as in "levels@2", and keeps the order of the list, so one comparison
// covers which packs are recorded, at which version and in what order.
std::vector<std::string> names(const std::vector<PackInfo>& packs) {
    std::vector<std::string> out;
    for (const PackInfo& pack : packs) out.push_back(pack.name + "@" + std::to_string(pack.version));
    return out;
}

class DataPackerTest : public PackTest {};

TEST_F(DataPackerTest, FetchesNewAndChangedPacksAndOptionalOnesOnRequest) {
    // Without options both packs are published as version 1 and as required, which is what the
    // record shows further down.
    publish({{"core", {{"core.txt", "core v1"}}}, {"levels", {{"levels/1.json", "[1]"}, {"levels/2.json", "[2]"}}}});
    {
        // The first packer lives in its own block and is gone before the second list is published,
        // so only what it wrote to disk can carry over.
        auto first = makePacker();
        first->startWork();
        // The check for an empty log has to come first, as back() on an empty vector is undefined.
        ASSERT_TRUE(pumpUntil([&] { return !first->log.empty() && first->log.back() == "success"; }));
        EXPECT_EQ(first->log, (Log{"working", "downloaded levels", "downloaded core", "success"}));
        EXPECT_EQ(readPacked("levels/2.json"), "[2]");
        // The progress counters add up the listed sizes of both packs, and at the end of a run the
        // bytes received equal the bytes expected.
        EXPECT_EQ(first->downloaded, listing[0].size + listing[1].size);
        EXPECT_EQ(first->expected, first->downloaded);
    }

    packer::BuildOptions options;
    // Only levels moves to version 2. The core pack has no entry here and stays at 1, so it is not
    // fetched again.
    options.versions = {{"levels", 2}};
    options.optional = {"extra"};
    publish({{"core", {{"core.txt", "core v1"}}},
             {"levels", {{"levels/1.json", "[10]"}}},
             {"extra", {{"extra.txt", "bonus"}}},
             {"music", {{"music.txt", "la"}}}},
            options);
    // A new packer reads the record of what is unpacked: core is current, levels has changed, music is new.
    auto packer = makePacker();
    // The record follows the order of unpacking rather than the order of the list: levels was
    // downloaded first, so it stands first.
    EXPECT_EQ(names(packer->getUnpacked()), (std::vector<std::string>{"levels@1", "core@1"}));
    packer->startWork();
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty() && packer->log.back() == "success"; }));
    // New and changed packs go to the front of the queue in list order, so the last listed comes first.
    EXPECT_EQ(packer->log, (Log{"working", "downloaded music", "downloaded levels", "success"}));
    EXPECT_EQ(readPacked("levels/1.json"), "[10]");
    // An optional pack in the list can be had but is not fetched unasked, and it does not keep the
    // packer from being finished.
    EXPECT_FALSE(packer->isDownloaded("extra"));
    EXPECT_TRUE(packer->isAvailable("extra"));
    EXPECT_TRUE(packer->isFinished());

    // The log still ends in "success" from the run above. Left there, it would satisfy the next
    // wait before the requested pack had arrived.
    packer->log.clear();
    packer->requestData("extra");
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty() && packer->log.back() == "success"; }));
    EXPECT_EQ(packer->log, (Log{"working", "downloaded extra", "success"}));
    EXPECT_EQ(readPacked("extra.txt"), "bonus");
    // Unpacking a newer version drops the old entry and adds the new one at the end: levels@1 is
    // gone and levels@2 comes after music@1, which was unpacked just before it.
    EXPECT_EQ(names(makePacker()->getUnpacked()),
              (std::vector<std::string>{"core@1", "music@1", "levels@2", "extra@1"}));
}

TEST_F(DataPackerTest, AListOfCurrentPacksQueuesNothing) {
    publish({{"core", {{"core.txt", "x"}}}});
    auto packer = makePacker();
    packer->startWork();
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty() && packer->log.back() == "success"; }));
    auto again = makePacker();
    again->startWork();
    // Any entry ends this wait, because a run with nothing to fetch logs "success" without
    // "working" before it.
    ASSERT_TRUE(pumpUntil([&] { return !again->log.empty(); }));
    EXPECT_EQ(again->log, Log{"success"});
}

TEST_F(DataPackerTest, RequestsWaitForTheListAndUnknownPacksAreDropped) {
    packer::BuildOptions options;
    options.optional = {"maps"};
    publish({{"maps", {{"maps.txt", "m"}}}}, options);
    auto packer = makePacker();
    // Requests made before the list is known are taken on trust: the repeated name is queued once,
    // and the unknown one stays until the list can rule it out.
    packer->requestData("maps");
    packer->requestData("maps");
    packer->requestData("nowhere");
    EXPECT_EQ(packer->getQueue(), (std::vector<std::string>{"maps", "nowhere"}));
    packer->startWork();
    // This run ends without "success" in the log, so the wait looks at the queue and the state
    // instead.
    ASSERT_TRUE(pumpUntil([&] { return packer->getQueue().empty() && packer->getWorkState() == DataPacker::Idle; }));
    // The unknown name leaves the queue without a report of its own.
    EXPECT_EQ(packer->log, (Log{"working", "downloaded maps"}));
    EXPECT_EQ(readPacked("maps.txt"), "m");
}

TEST_F(DataPackerTest, AMissingPackIsAFailureAndStaysQueued) {
    publish({{"core", {{"core.txt", "x"}}}});
    // The pack goes away after the list was written, so the list still offers core and the failure
    // comes from the download itself.
    fs::remove(served + "/core");
    auto packer = makePacker();
    packer->startWork();
    // "working" is logged before the outcome is known, so the wait runs on until a later entry
    // appears.
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty() && packer->log.back() != "working"; }));
    EXPECT_EQ(packer->log, (Log{"working", "failure core"}));
    EXPECT_EQ(packer->getQueue(), std::vector<std::string>{"core"});
    EXPECT_FALSE(packer->isDownloaded("core"));
}

TEST_F(DataPackerTest, AListThatCannotBeFetchedIsAFailure) {
    // Nothing has been published, so the list itself is missing. The failure carries the list's
    // file name, comes without "working", and the packer returns to Idle.
    auto packer = makePacker();
    packer->startWork();
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty(); }));
    EXPECT_EQ(packer->log, Log{"failure packinfos.dat"});
    EXPECT_EQ(packer->getWorkState(), DataPacker::Idle);
}

// Names that would leave the pack folder fail the whole pack before anything is written.
TEST_F(DataPackerTest, APackNamingFilesOutsideItsFolderFails) {
    // In turn: a step up, an absolute path, a step up hidden behind a folder
    // ("sub/../../escaped.txt" comes down to "../escaped.txt"), an empty part, a "." part and an
    // empty name. The last three would not leave the folder, but they are refused as well.
    const char* hostile[] = {"../escaped.txt", "/tmp/escaped.txt", "sub/../../escaped.txt", "sub//x", "./x", ""};
    for (const char* name : hostile) {
        std::string bytes, error;
        // The encoder accepts these names, so the refusal has to come from unpacking. The good
        // file stands first: a packer that wrote files as it checked them would leave fine.txt
        // behind.
        ASSERT_TRUE(packer::encodePack("bad", 1, {{"fine.txt", "ok"}, {name, "evil"}}, bytes, error));
        publishRaw("bad", bytes);
        auto packer = makePacker();
        packer->startWork();
        ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty() && packer->log.back() != "working"; })) << name;
        EXPECT_EQ(packer->log.back(), "failure bad") << name;
        EXPECT_FALSE(packer->isDownloaded("bad")) << name;
        EXPECT_EQ(readPacked("fine.txt"), "<missing>") << name;
        EXPECT_FALSE(fs::exists(root + "/writable/escaped.txt")) << name;
        EXPECT_FALSE(fs::exists("/tmp/escaped.txt")) << name;
    }
}

// A pack list naming a pack outside the cache folder offers nothing.
TEST_F(DataPackerTest, PackNamesMustBePlainFileNames) {
    const char* names[] = {"../outside", "a/b", "..", "."};
    std::vector<packer::PackListing> list;
    // The last value marks the pack as not optional, so an accepted name would be queued and
    // "working" would be logged. A log of "success" alone shows that all four were passed over.
    for (const char* name : names) list.push_back({name, 1, 10, 0});
    std::ofstream(served + "/packinfos.dat", std::ios::binary) << packer::encodeList(1, list);
    auto packer = makePacker();
    packer->startWork();
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty(); }));
    EXPECT_EQ(packer->log, Log{"success"});
    for (const char* name : names) EXPECT_FALSE(packer->isAvailable(name)) << name;
}

TEST_F(DataPackerTest, DamagedPacksFailToUnpack) {
    std::string good, error;
    ASSERT_TRUE(packer::encodePack("p", 3, {{"a.txt", "alpha"}, {"b.txt", "beta"}}, good, error));
    // Replaces the first four bytes, which hold the header length with the lowest byte first: 1 <<
    // 20 becomes 00 00 10 00 and -4 becomes fc ff ff ff. It works on a copy, so the good pack
    // stays intact.
    auto withHeaderLength = [&](int32_t length) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((uint32_t(length) >> (8 * i)) & 0xff);
        return bytes;
    };
    std::string hugeSize = good;
    // The size of b.txt sits just before the contents.
    size_t contents = good.size() - 9;
    hugeSize[contents - 1] = 0x7f;
    // The cuts fall in different places: two bytes short of the end, inside the header, and inside
    // the four-byte length itself.
    const std::pair<const char*, std::string> cases[] = {
        {"contents cut short", good.substr(0, good.size() - 2)},
        {"header cut short", good.substr(0, 12)},
        {"header longer than the file", withHeaderLength(1 << 20)},
        {"negative header length", withHeaderLength(-4)},
        {"file size past the end", hugeSize},
        {"only a length", good.substr(0, 3)},
    };
    auto packer = makePacker();
    for (const auto& c : cases) {
        std::string path = root + "/damaged";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.second;
        std::string name;
        int version = -1;
        EXPECT_FALSE(packer->extractData(path, name, version)) << c.first;
        // In some cases a.txt is whole and only what follows is damaged, yet it must not appear: a
        // pack is unpacked completely or not at all.
        EXPECT_EQ(readPacked("a.txt"), "<missing>") << c.first;
    }
    // The undamaged pack goes through the same packer last. It shows that the failures came from
    // the damage, and that they did not spoil the packer for later packs.
    std::string path = root + "/good";
    std::ofstream(path, std::ios::binary) << good;
    std::string name;
    int version = 0;
    ASSERT_TRUE(packer->extractData(path, name, version));
    EXPECT_EQ(name, "p");
    EXPECT_EQ(version, 3);
    EXPECT_EQ(readPacked("b.txt"), "beta");
}

// Staged files in the pack folder, and what else sits at its top.
std::vector<std::string> topLevel(const std::string& folder) {
    // Sorted, because a directory iterator gives its entries in no set order and the callers
    // compare whole lists.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Packs that could overwrite the packer's own files, or are too large to be ours, fail before anything is written.
TEST_F(DataPackerTest, PacksNamingReservedFilesOrHoldingTooManyFail) {
    std::vector<PackEntry> many;
    // The files are empty, so this pack is refused for their number and not for the size of its
    // contents.
    for (int i = 0; i < 4097; ++i) many.push_back({"f" + std::to_string(i), ""});
    const std::pair<const char*, std::vector<PackEntry>> cases[] = {
        {"the pack record", {{"fine.txt", "ok"}, {"packinfos.dat", "forged"}}},
        {"the download cache", {{"fine.txt", "ok"}, {"downloadcache/core", "forged"}}},
        {"a staged file", {{"fine.txt", "ok"}, {".staged-1", "forged"}}},
        {"4,097 files", many},
    };
    auto packer = makePacker();
    // Writes a record first, so that there are bytes to compare after each case and a forged
    // packinfos.dat would show.
    packer->saveInfo();
    std::string record = readPacked("packinfos.dat");
    for (const auto& c : cases) {
        std::string bytes, error;
        ASSERT_TRUE(packer::encodePack("bad", 1, c.second, bytes, error)) << c.first;
        std::string path = root + "/hostile";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string name;
        int version = 0;
        EXPECT_FALSE(packer->extractData(path, name, version)) << c.first;
        EXPECT_EQ(readPacked("fine.txt"), "<missing>") << c.first;
        EXPECT_EQ(readPacked("f0"), "<missing>") << c.first;
        EXPECT_EQ(readPacked("packinfos.dat"), record) << c.first;
        // An exact list of the top level also catches staged files and folders that a refused pack
        // might leave.
        EXPECT_EQ(topLevel(packFolder), (std::vector<std::string>{"downloadcache", "packinfos.dat"})) << c.first;
    }
}

// Links already in the pack folder are replaced or refused, never written through; a failed unpack leaves the
// folder as it was, staged files and new folders included.
TEST_F(DataPackerTest, UnpackingNeverFollowsALinkAndAFailureLeavesNothing) {
    auto packer = makePacker();
    std::string outside = root + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/target.txt") << "keep";
    fs::create_symlink(outside + "/target.txt", packFolder + "link.txt");
    fs::create_directory_symlink(outside, packFolder + "linked");
    std::ofstream(packFolder + "old.txt") << "old";

    // The failing packs each begin with new/a.txt, so a file and a new folder are already under
    // way when the bad entry is met and both have to be undone. The pack that succeeds must stay
    // last, since it replaces link.txt and old.txt, which the checks and cases before it rely on.
    struct Case {
        const char* what;
        std::vector<PackEntry> files;
        bool unpacks;
    } cases[] = {
        {"a file through a linked folder", {{"new/a.txt", "a"}, {"linked/b.txt", "evil"}}, false},
        {"a folder where a file was", {{"new/a.txt", "a"}, {"old.txt/c.txt", "c"}}, false},
        {"a file where a folder is", {{"new/a.txt", "a"}, {"new", "n"}}, false},
        {"a file in place of a link", {{"link.txt", "replaced"}, {"old.txt", "new"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes, error;
        ASSERT_TRUE(packer::encodePack("p", 2, c.files, bytes, error));
        std::string path = root + "/pack";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string name;
        int version = 0;
        EXPECT_EQ(packer->extractData(path, name, version), c.unpacks);
        // This holds for the last case too, because that pack has no new/a.txt.
        EXPECT_EQ(readPacked("new/a.txt"), "<missing>");
        EXPECT_FALSE(fs::exists(packFolder + "new"));
        EXPECT_FALSE(fs::exists(outside + "/b.txt"));
        // Reads the target by its real path. If link.txt had been written through, "replaced"
        // would stand here instead of "keep".
        std::ifstream target(outside + "/target.txt");
        std::string kept((std::istreambuf_iterator<char>(target)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "keep");
        // rfind with position 0 can match only at the start, so it gives 0 for a staged name and
        // npos for one without the prefix.
        for (const std::string& entry : topLevel(packFolder)) EXPECT_NE(entry.rfind(".staged-", 0), 0u) << entry;
    }
    // The link itself gave way to an ordinary file, which is why its target could keep its text.
    EXPECT_FALSE(fs::is_symlink(packFolder + "link.txt"));
    EXPECT_EQ(readPacked("link.txt"), "replaced");
    EXPECT_EQ(readPacked("old.txt"), "new");
}

TEST_F(DataPackerTest, StartingCleansWhatAKillLeftBehind) {
    fs::create_directories(packFolder + "downloadcache");
    std::ofstream(packFolder + "downloadcache/.core.pack.AbC123") << "half a download";
    std::ofstream(packFolder + "downloadcache/core.pack") << "a pack never unpacked";
    std::ofstream(packFolder + ".staged-77-3") << "half a file";
    std::ofstream(packFolder + "kept.txt") << "unpacked earlier";
    // Making the packer is enough to clean up; startWork() is not called. Finished downloads go as
    // well as half ones, while files unpacked earlier stay.
    auto packer = makePacker();
    EXPECT_TRUE(fs::is_empty(packFolder + "downloadcache"));
    EXPECT_EQ(topLevel(packFolder), (std::vector<std::string>{"downloadcache", "kept.txt"}));
}

TEST_F(DataPackerTest, ATruncatedDownloadFails) {
    std::string bytes, error;
    ASSERT_TRUE(packer::encodePack("cut", 1, {{"cut.txt", std::string(4000, 'c')}}, bytes, error));
    // The missing 100 bytes come out of the 4,000 bytes of contents, so the header is still whole
    // and readable.
    publishRaw("cut", bytes.substr(0, bytes.size() - 100));
    auto packer = makePacker();
    packer->startWork();
    ASSERT_TRUE(pumpUntil([&] { return !packer->log.empty() && packer->log.back() != "working"; }));
    EXPECT_EQ(packer->log, (Log{"working", "failure cut"}));
    EXPECT_EQ(readPacked("cut.txt"), "<missing>");
    // The downloaded file is gone from the cache.
    EXPECT_FALSE(fs::exists(packFolder + "downloadcache/cut"));
}

TEST_F(DataPackerTest, InfoBytesRoundTripAndEmptyOrCutBytesReadSafely) {
    // Each entry gives name, version, size and the optional mark, and the 9 is the version of the
    // list as a whole.
    std::string list = packer::encodeList(9, {{"one", 2, 300, 0}, {"two", 5, 70, 1}});
    int infoVersion = -1;
    std::vector<PackInfo> packs = DataPacker::loadFromBytes(list.data(), int(list.size()), infoVersion);
    EXPECT_EQ(infoVersion, 9);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[1].name, "two");
    EXPECT_EQ(packs[1].size, 70);
    EXPECT_EQ(packs[1].optional, 1);

    // Empty input also resets the version: it held 9 from the call above and must now be 0.
    EXPECT_TRUE(DataPacker::loadFromBytes("", 0, infoVersion).empty());
    EXPECT_EQ(infoVersion, 0);
    // A count beyond the entries present keeps the whole entries only.
    EXPECT_EQ(DataPacker::loadFromBytes(list.data(), int(list.size()) - 3, infoVersion).size(), 1u);

    // An empty record on disk is an empty list.
    fs::create_directories(packFolder);
    // Opening with trunc and writing nothing leaves a file of zero bytes, which is a different
    // case from a missing record.
    std::ofstream(packFolder + "packinfos.dat", std::ios::trunc);
    EXPECT_TRUE(makePacker()->getUnpacked().empty());
}

}  // namespace
