// Fixtures for the resource-pack tests: a served folder on the development server, packs built into it by the
// pack builder, a packer that records its reports (and forwards them to a screen-side listener), and frames
// that run the main-thread queue until a condition holds. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "HttpDevServer.h"
#include "PackWriter.h"
#include "TempWritableFolder.h"
#include "data/DataPacker.h"
#include "data/NvListener.h"

namespace packtest {

class RecordingPacker : public DataPacker {
public:
    void onDataWorking() override;
    void onDataProgress(const std::string& name, int bytes, int receivedOfFile, int expectedOfFile, int downloaded,
                        int expected) override;
    void onDataDownloaded(const std::string& name) override;
    void onDataSuccess() override;
    void onDataFailure(const std::string& name) override;

    std::vector<std::string> log;
    int downloaded = 0;
    int expected = 0;
    NvListener* forward = nullptr;
};

class PackTest : public HeadlessDirector {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the served packs: one per entry of `packs` (name to its files), listed with these versions.
    void publish(const std::vector<std::pair<std::string, std::vector<packer::PackEntry>>>& packs,
                 const packer::BuildOptions& options = packer::BuildOptions());
    // Writes raw bytes as a served pack and lists it.
    void publishRaw(const std::string& name, const std::string& bytes);
    // A packer on the pack folder, pointed at the server.
    std::unique_ptr<RecordingPacker> makePacker();
    // Frames until done() or 10 s; true when done.
    bool pumpUntil(const std::function<bool()>& done);
    std::string readPacked(const std::string& name) const;

    std::unique_ptr<brktest::TempFolder> temp;
    std::string root;        // holds everything below
    std::string served;      // what the server serves under /files/
    std::string packFolder;  // where packs are unpacked
    std::vector<packer::PackListing> listing;
    std::unique_ptr<devserver::HttpDevServer> server;
};

}  // namespace packtest
