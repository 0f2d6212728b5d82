/*
 * Lets download tests run against a real local HTTP server over a temporary folder, and records
 * what a packer reports. SetUp makes the folders and starts the server, publishing puts pack files
 * and their list where it serves them, and makePacker returns a packer aimed at that address. A
 * test then pumps the director until its condition holds and checks the log, the byte counts or
 * the downloaded files.
 */
#include "PackTestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PumpUntil.h"
#include "eng/base/FileUtils.h"

namespace fs = std::filesystem;

namespace packtest {

void RecordingPacker::onDataWorking() {
    log.push_back("working");
    if (forward) forward->onDataWorking();
}

void RecordingPacker::onDataProgress(const std::string& name, int bytes, int receivedOfFile, int expectedOfFile,
                                     int downloadedSoFar, int expectedInAll) {
    // Progress stays out of the log and only the latest totals are kept, so tests can compare the
    // log exactly however many pieces a file arrives in.
    downloaded = downloadedSoFar;
    expected = expectedInAll;
    if (forward) forward->onDataProgress(name, bytes, receivedOfFile, expectedOfFile, downloadedSoFar, expectedInAll);
}

void RecordingPacker::onDataDownloaded(const std::string& name) {
    log.push_back("downloaded " + name);
    if (forward) forward->onDataDownloaded(name);
}

void RecordingPacker::onDataSuccess() {
    log.push_back("success");
    if (forward) forward->onDataSuccess();
}

void RecordingPacker::onDataFailure(const std::string& name) {
    log.push_back("failure " + name);
    if (forward) forward->onDataFailure(name);
}

void PackTest::SetUp() {
    HeadlessDirector::SetUp();
    temp = std::make_unique<brktest::TempFolder>("brk-packs");
    root = temp->path();
    served = root + "/served";
    packFolder = root + "/writable/downloaded/";
    fs::create_directories(served);
    eng::FileUtils::getInstance()->setWritablePath(root + "/writable/");
    devserver::DevServerOptions options;
    options.filesFolder = served;
    server = std::make_unique<devserver::HttpDevServer>(options);
    ASSERT_GT(server->start(), 0);
}

void PackTest::TearDown() {
    // The server goes before the folder it serves is deleted.
    server.reset();
    eng::FileUtils::getInstance()->setWritablePath("");
    temp.reset();
    HeadlessDirector::TearDown();
}

void PackTest::publish(const std::vector<std::pair<std::string, std::vector<packer::PackEntry>>>& packs,
                       const packer::BuildOptions& options) {
    std::string source = root + "/source";
    // Files left from an earlier publish would otherwise be packed again.
    fs::remove_all(source);
    for (const auto& pack : packs) {
        for (const packer::PackEntry& file : pack.second) {
            fs::path path = fs::path(source) / pack.first / file.name;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << file.bytes;
        }
    }
    std::string error;
    listing = packer::buildPacks(source, served, options, error);
    ASSERT_EQ(error, "");
}

// Writes the bytes unchecked, so a test can serve a damaged pack whose listed size still matches.
void PackTest::publishRaw(const std::string& name, const std::string& bytes) {
    std::ofstream(served + "/" + name, std::ios::binary) << bytes;
    listing = {packer::PackListing{name, 1, int(bytes.size()), 0}};
    std::ofstream(served + "/packinfos.dat", std::ios::binary) << packer::encodeList(1, listing);
}

std::unique_ptr<RecordingPacker> PackTest::makePacker() {
    auto packer = std::make_unique<RecordingPacker>();
    packer->setDataUrl(server->getBaseUrl() + "files");
    return packer;
}

bool PackTest::pumpUntil(const std::function<bool()>& done) {
    return brktest::pumpUntil(done, [this] { step(1, 0.f); });
}

std::string PackTest::readPacked(const std::string& name) const {
    std::ifstream in(packFolder + name, std::ios::binary);
    // The marker tells an absent file from an empty one, which gives an empty string.
    if (!in) return "<missing>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace packtest
