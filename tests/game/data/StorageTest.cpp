/*
 * Exercises the file cache on a real temporary folder. Files are stored under their ids beside an
 * index that records versions, sizes and times, and a Storage reads that index in createStorage
 * and writes it in saveMap. The tests either go through Storage or write an index by hand, then
 * compare what the cache reports with what is on disk. An entry whose file no longer has the
 * recorded size counts as damaged and is dropped.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempWritableFolder.h"
#include "data/NvBuffer.h"
#include "data/Storage.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

class StorageTest : public TempWritableFolder {
protected:
    // The base class has to run first, because it provides the folder that both paths are built
    // on. The index lies inside the cache folder, next to the files it lists.
    void SetUp() override {
        TempWritableFolder::SetUp();
        cacheFolder = folder + "cache/";
        indexPath = cacheFolder + "cache";
    }
    static eng::FileUtils* files() { return eng::FileUtils::getInstance(); }
    static std::vector<unsigned char> bytes(size_t n, unsigned char fill) {
        return std::vector<unsigned char>(n, fill);
    }
    // Fills the file with the low byte of its id, so loaded contents show which file they came
    // from. Returns the stored path, or an empty text when saving failed.
    std::string save(Storage& storage, long long id, size_t n, long long version) {
        std::vector<unsigned char> data = bytes(n, static_cast<unsigned char>(id));
        return storage.saveFile(id, data.data(), static_cast<int>(data.size()), version);
    }
    // An index of `count` entries with times 1000 + i, for ids 1..count.
    void writeIndex(int count) {
        files()->createDirectory(cacheFolder);
        NvBuffer index(64);
        // The header is two ints, 8 bytes. Each entry adds 28: three 64-bit values and the 32-bit
        // file size.
        index.putInt(1);
        index.putInt(count);
        for (int i = 1; i <= count; ++i) {
            index.putInt64(i);
            index.putInt64(7);
            index.putInt(10);
            index.putInt64(1000 + i);
            std::vector<unsigned char> data = bytes(10, 1);
            // Ten bytes, matching the size in the entry; with another length the cache would treat
            // the file as damaged.
            files()->writeDataToFile(data.data(), data.size(), cacheFolder + std::to_string(i));
        }
        ASSERT_TRUE(index.save(indexPath));
    }

    std::string cacheFolder, indexPath;
};

TEST_F(StorageTest, SavedFileKeepsItsVersionAndATruncatedOneIsForgotten) {
    Storage storage;
    storage.createStorage("cache");
    std::string path = save(storage, 5, 2000, 2);
    EXPECT_EQ(path, cacheFolder + "5");
    EXPECT_EQ(storage.fullPath(5), path);
    EXPECT_EQ(storage.getVersion(5), 2);
    EXPECT_TRUE(storage.hasFile(5));

    unsigned char* out = nullptr;
    ASSERT_EQ(storage.loadFile(5, out), 2000);
    EXPECT_EQ(out[1999], 5);
    // loadFile allocates the buffer and the caller frees it.
    std::free(out);

    std::vector<unsigned char> shorter = bytes(100, 5);
    files()->writeDataToFile(shorter.data(), shorter.size(), path);
    // This call does the cleaning up: it finds 100 bytes where 2000 were recorded and drops both
    // entry and file. The checks after it depend on that.
    EXPECT_FALSE(storage.hasFile(5));
    EXPECT_EQ(storage.getVersion(5), 0);
    EXPECT_FALSE(files()->isFileExist(path));
    EXPECT_EQ(storage.getFileCount(), 0u);
}

TEST_F(StorageTest, LoadFileOfADamagedFileGivesNothingAndForgetsIt) {
    Storage storage;
    storage.createStorage("cache");
    save(storage, 9, 600, 1);
    std::vector<unsigned char> longer = bytes(601, 9);
    files()->writeDataToFile(longer.data(), longer.size(), storage.fullPath(9));
    // A non-null start value shows that a failed load really resets the pointer. One extra byte,
    // 601 against 600, is enough to fail.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(storage.loadFile(9, out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(storage.getVersion(9), 0);
    EXPECT_EQ(storage.loadFile(12345, out), 0);
}

TEST_F(StorageTest, IdsUseTheirFull64BitValue) {
    Storage storage;
    storage.createStorage("cache");
    save(storage, 1, 10, 1);
    // 4294967297 is 2^32 + 1, so an id cut to 32 bits would become 1 and collide with the file
    // saved above.
    save(storage, 4294967297LL, 20, 2);
    EXPECT_NE(storage.fullPath(1), storage.fullPath(4294967297LL));
    EXPECT_EQ(storage.fullPath(4294967297LL), cacheFolder + "4294967297");
    EXPECT_TRUE(storage.hasFile(1));
    EXPECT_TRUE(storage.hasFile(4294967297LL));
    EXPECT_EQ(storage.getVersion(1), 1);
    EXPECT_EQ(storage.getVersion(4294967297LL), 2);
    // Negative ids stay plain names inside the folder too.
    EXPECT_EQ(storage.fullPath(-3), cacheFolder + "-3");
}

TEST_F(StorageTest, IndexRoundTripsAcrossARestart) {
    {
        Storage storage;
        storage.createStorage("cache");
        save(storage, 1, 10, 11);
        save(storage, 4294967297LL, 30, 1LL << 40);
        ASSERT_TRUE(storage.saveMap());
    }
    // Two entries: 8 + 2 * 28 = 64 bytes.
    EXPECT_EQ(files()->getFileSize(indexPath), 8 + 2 * 28);
    Storage storage;
    storage.createStorage("cache");
    EXPECT_EQ(storage.getFileCount(), 2u);
    EXPECT_EQ(storage.getVersion(4294967297LL), 1LL << 40);
    EXPECT_TRUE(storage.hasFile(1));
}

TEST_F(StorageTest, AHundredAndTwentyEntriesAreCutToTheFiftyMostRecent) {
    writeIndex(120);
    Storage storage;
    storage.createStorage("cache");
    // The times run from 1001 to 1120, so the fifty newest belong to ids 71 to 120; the others
    // lose their files as well as their entries.
    EXPECT_EQ(storage.getFileCount(), 50u);
    for (int id = 1; id <= 70; ++id) {
        EXPECT_EQ(storage.getVersion(id), 0) << id;
        EXPECT_FALSE(files()->isFileExist(cacheFolder + std::to_string(id))) << id;
    }
    for (int id = 71; id <= 120; ++id) EXPECT_TRUE(storage.hasFile(id)) << id;
}

TEST_F(StorageTest, NinetyNineEntriesAreKept) {
    writeIndex(99);
    Storage storage;
    storage.createStorage("cache");
    EXPECT_EQ(storage.getFileCount(), 99u);
}

TEST_F(StorageTest, SaveMapWithNothingCachedLeavesTheIndexUntouched) {
    writeIndex(3);
    std::vector<unsigned char> before = files()->getDataFromFile(indexPath);
    Storage storage;
    storage.createStorage("cache");
    // Empties the cache after it was loaded. saveMap then reports success without writing, so the
    // index on disk still lists the three deleted files.
    for (long long id = 1; id <= 3; ++id) storage.deleteFile(id);
    ASSERT_EQ(storage.getFileCount(), 0u);
    EXPECT_TRUE(storage.saveMap());
    EXPECT_EQ(files()->getDataFromFile(indexPath), before);
}

TEST_F(StorageTest, ShortDamagedOrForeignIndexesStartAnEmptyCache) {
    std::vector<unsigned char> good;
    {
        writeIndex(2);
        good = files()->getDataFromFile(indexPath);
    }
    std::vector<unsigned char> foreign = good;
    foreign[0] = 2;
    std::vector<unsigned char> hugeCount = good;
    // Byte 7 is the last byte of the count. Read low byte first, 0x7f there gives a count far
    // beyond the data, and 0xff a negative one.
    hugeCount[7] = 0x7f;
    std::vector<unsigned char> negativeCount = good;
    negativeCount[7] = 0xff;
    const std::vector<std::vector<unsigned char>> indexes = {
        {1, 0, 0}, std::vector<unsigned char>(good.begin(), good.end() - 5), foreign, hugeCount, negativeCount,
    };
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Each round needs the files back, because rejecting an index also deletes what lies in
        // the folder.
        writeIndex(2);
        files()->writeDataToFile(indexes[i].data(), indexes[i].size(), indexPath);
        Storage storage;
        storage.createStorage("cache");
        EXPECT_EQ(storage.getFileCount(), 0u) << i;
        EXPECT_FALSE(files()->isFileExist(cacheFolder + "1")) << i;
        EXPECT_TRUE(files()->isDirectoryExist(cacheFolder)) << i;
        EXPECT_FALSE(save(storage, 4, 10, 1).empty()) << i;
    }
}

TEST_F(StorageTest, AFailedWriteLeavesNoEntryAndNoFile) {
    // Without createStorage there is no folder, so paths are empty and saving fails.
    Storage unnamed;
    EXPECT_EQ(unnamed.fullPath(3), "");
    EXPECT_EQ(save(unnamed, 3, 10, 1), "");
    EXPECT_EQ(unnamed.getFileCount(), 0u);

    Storage storage;
    storage.createStorage("cache");
    save(storage, 3, 10, 1);
    eng::FileUtils::ReplaceSteps failing = eng::FileUtils::systemReplaceSteps();
    // Makes the replacing of the file fail at its rename step. The entry saved before, version 1,
    // must go too, not stay behind as if it were current.
    failing.rename = [](const char*, const char*) { return -1; };
    files()->setReplaceSteps(failing);
    EXPECT_EQ(save(storage, 3, 20, 2), "");
    // The FileUtils instance is shared, so a failing step left in place would reach later tests.
    files()->setReplaceSteps(eng::FileUtils::systemReplaceSteps());
    EXPECT_EQ(storage.getVersion(3), 0);
    EXPECT_FALSE(files()->isFileExist(storage.fullPath(3)));
}

TEST_F(StorageTest, ModifyMakesAnEntryTheMostRecentlyUsed) {
    writeIndex(99);
    Storage storage;
    storage.createStorage("cache");
    save(storage, 200, 10, 1);
    // The save brings the count to 100 but cuts nothing yet, so id 5 is still there to be renewed.
    // The cut to fifty then keeps 200, 5 and the 48 newest others, ids 52 to 99. Without this call
    // 51 would stay and 5 would go.
    storage.modify(5);
    storage.increateStorage();
    EXPECT_EQ(storage.getFileCount(), 50u);
    EXPECT_TRUE(storage.hasFile(5));
    EXPECT_TRUE(storage.hasFile(200));
    EXPECT_FALSE(storage.hasFile(51));
    EXPECT_TRUE(storage.hasFile(52));
}

TEST_F(StorageTest, CleanCacheEmptiesTheFolderAndStaysUsable) {
    Storage storage;
    storage.createStorage("cache");
    save(storage, 8, 10, 1);
    storage.cleanCache();
    EXPECT_EQ(storage.getFileCount(), 0u);
    EXPECT_FALSE(files()->isFileExist(cacheFolder + "8"));
    // Saving again shows that the folder itself is still there, or is made anew, after the
    // cleaning.
    EXPECT_FALSE(save(storage, 8, 10, 1).empty());
}

}  // namespace
