/*
 * Builds packs from a small source tree in a temporary folder and checks them from three sides:
 * byte by byte, through the game's own DataPacker, and through the packer program's exit codes.
 * The fixture writes two packs, ui and sounds, before each test, and the expected order of results
 * is by name, so sounds comes first. Other tests plant symbolic links or an overlong name and
 * expect a refusal with an error text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "PackWriter.h"
#include "TempWritableFolder.h"
#include "data/DataPacker.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the missing parent folders first, because opening an ofstream does not. The temporary
// stream closes at the end of the statement, so the bytes are on file when this returns.
void writeAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class PackWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.path();
        // The length 6 is given because the text holds a zero byte; without it the string would
        // end after the G.
        writeAll(root / "src/ui/buttons/play.png", std::string("\x89PNG\0\1", 6));
        writeAll(root / "src/ui/readme.txt", "ui pack");
        // 70000 bytes is more than 65535, so this file's size does not fit in two bytes and would
        // expose a truncated size field.
        writeAll(root / "src/sounds/boom.ogg", std::string(70000, 's'));
    }
    brktest::TempFolder temp{"brk-packer"};
    fs::path root;
};

// The bytes as the format lays them out, read here by hand.
TEST_F(PackWriterTest, APackIsAHeaderOfNamesAndSizesThenTheContents) {
    packer::BuildOptions options;
    options.versions = {{"ui", 7}};
    std::string error;
    auto listing = packer::buildPacks((root / "src").string(), (root / "out").string(), options, error);
    ASSERT_EQ(error, "");
    std::string pack = readAll((root / "out/ui").string());
    // Reads four bytes, lowest first: 7 0 0 0 gives 7. The uint8_t casts keep bytes above 127 from
    // being sign-extended where char is signed.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(pack[at])) | uint32_t(uint8_t(pack[at + 1])) << 8 |
               uint32_t(uint8_t(pack[at + 2])) << 16 | uint32_t(uint8_t(pack[at + 3])) << 24;
    };
    // Reads a two-byte length, lowest byte first, then that many characters. It moves the position
    // past both, unlike u32, after which the test adds 4 itself.
    auto str = [&](size_t& at) {
        size_t length = uint8_t(pack[at]) | size_t(uint8_t(pack[at + 1])) << 8;
        std::string text = pack.substr(at + 2, length);
        at += 2 + length;
        return text;
    };
    // The header length leaves out its own four bytes. Here it is 46: 4 for "ui", 4 for the
    // version, 18 + 4 for buttons/play.png and 12 + 4 for readme.txt, so the contents start at 50.
    uint32_t headerLength = u32(0);
    size_t at = 4;
    EXPECT_EQ(str(at), "ui");
    EXPECT_EQ(u32(at), 7u);
    at += 4;
    EXPECT_EQ(str(at), "buttons/play.png");
    EXPECT_EQ(u32(at), 6u);
    at += 4;
    EXPECT_EQ(str(at), "readme.txt");
    EXPECT_EQ(u32(at), 7u);
    at += 4;
    EXPECT_EQ(at, 4 + headerLength);
    // Contents follow in the order of the header entries with nothing between or after them: 6
    // bytes, then 7.
    EXPECT_EQ(pack.substr(at), std::string("\x89PNG\0\1", 6) + "ui pack");

    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[0].name, "sounds");
    // sounds is missing from options.versions, so it gets version 1.
    EXPECT_EQ(listing[0].version, 1);
    EXPECT_EQ(listing[1].size, int(pack.size()));
}

// The game reads what the builder writes: the list, then each pack unpacked into a folder.
TEST_F(PackWriterTest, TheGameReadsTheListAndUnpacksThePacks) {
    packer::BuildOptions options;
    options.infoVersion = 4;
    options.optional = {"sounds"};
    std::string error;
    packer::buildPacks((root / "src").string(), (root / "out").string(), options, error);
    ASSERT_EQ(error, "");
    std::string list = readAll((root / "out/packinfos.dat").string());
    int infoVersion = 0;
    std::vector<PackInfo> packs = DataPacker::loadFromBytes(list.data(), int(list.size()), infoVersion);
    EXPECT_EQ(infoVersion, 4);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].name, "sounds");
    EXPECT_EQ(packs[0].optional, 1);
    EXPECT_EQ(packs[1].optional, 0);
    EXPECT_EQ(packs[0].size, int(fs::file_size(root / "out/sounds")));

    // The trailing slash matters to the reads below, which append the file name directly to this
    // string.
    std::string folder = (root / "unpacked").string() + "/";
    fs::create_directories(folder);
    for (const PackInfo& pack : packs) {
        std::string name;
        int version = 0;
        ASSERT_TRUE(DataPacker::extractPack(folder, (root / "out" / pack.name).string(), name, version));
        EXPECT_EQ(name, pack.name);
        EXPECT_EQ(version, 1);
    }
    // Both packs unpack into the same folder, and the pack's name is not part of the path:
    // boom.ogg lies at the top, not under sounds.
    EXPECT_EQ(readAll(folder + "boom.ogg"), std::string(70000, 's'));
    EXPECT_EQ(readAll(folder + "buttons/play.png"), std::string("\x89PNG\0\1", 6));
}

// A link inside the input, to a file or a folder elsewhere, fails the build instead of packing what it points at.
TEST_F(PackWriterTest, LinksInTheInputAreRefusedAndNothingOutsideIsPacked) {
    writeAll(root / "secret/key.txt", "private");
    // The links are made by functions so that each exists only during its own case; made together,
    // one refusal could hide that another link was accepted.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a file link", [&] { fs::create_symlink(root / "secret/key.txt", root / "src/ui/key.txt"); }},
        {"a folder link", [&] { fs::create_directory_symlink(root / "secret", root / "src/ui/up"); }},
        {"a linked pack", [&] { fs::create_directory_symlink(root / "secret", root / "src/secret"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        fs::remove_all(root / "out");
        // Removes the link left by the previous case, not its target, and does nothing if there is
        // none.
        for (const char* link : {"src/ui/key.txt", "src/ui/up", "src/secret"}) fs::remove(root / link);
        c.second();
        std::string error;
        EXPECT_TRUE(packer::buildPacks((root / "src").string(), (root / "out").string(), {}, error).empty());
        EXPECT_NE(error.find("link"), std::string::npos) << error;
        // The iterator below throws on a missing folder, and a refused build may not have created
        // one.
        fs::create_directories(root / "out");
        for (const auto& entry : fs::recursive_directory_iterator(root / "out")) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(readAll(entry.path().string()).find("private"), std::string::npos);
            }
        }
    }
    // Through a linked input folder the names stay relative to it.
    fs::remove(root / "src/secret");
    // The input folder is itself reached through a link here, which is allowed; only links found
    // inside it are refused.
    fs::create_directory_symlink(root / "src", root / "via");
    std::vector<packer::PackEntry> files;
    std::string error;
    ASSERT_TRUE(packer::readFolder((root / "via/ui").string(), files, error)) << error;
    for (const auto& file : files) EXPECT_EQ(file.name.find(".."), std::string::npos) << file.name;
}

TEST_F(PackWriterTest, NamesTooLongForTheFormatAreRefused) {
    std::string bytes, error;
    // 40000 would fit in an unsigned two-byte length, whose top is 65535, yet the writer must
    // refuse it: the accepted limit is lower than the field's own.
    EXPECT_FALSE(packer::encodePack("p", 1, {{std::string(40000, 'n'), "x"}}, bytes, error));
    EXPECT_NE(error, "");
}

TEST_F(PackWriterTest, TheProgramBuildsPacksAndRejectsBadArguments) {
    std::string out = (root / "served").string();
    std::string command = std::string(PACKER_PROGRAM) + " " + (root / "src").string() + " " + out +
                          " --version ui=3 --optional sounds > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string list = readAll(out + "/packinfos.dat");
    int infoVersion = 0;
    std::vector<PackInfo> packs = DataPacker::loadFromBytes(list.data(), int(list.size()), infoVersion);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[1].version, 3);
    EXPECT_EQ(packs[0].optional, 1);

    // Missing folders, a --version without a value, one that is not a number, and a third folder:
    // each is a usage error and must exit with 2.
    const char* bad[] = {"", " onlyone", " a b --version ui", " a b --version ui=x", " a b c"};
    for (const char* arguments : bad) {
        std::string run = std::string(PACKER_PROGRAM) + arguments + " 2> /dev/null";
        int status = std::system(run.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments;
    }
    // The arguments are well formed but the input folder does not exist, so this is a failed build
    // with exit code 1, distinct from the 2 above.
    std::string missing = std::string(PACKER_PROGRAM) + " " + (root / "nothing").string() + " " + out + " 2> /dev/null";
    int status = std::system(missing.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
