/*
 * Sets up and clears the state each services test shares: the writable folder, the central manager
 * and the native platform. Waiting is done by pumping frames of zero game time, in which the
 * engine steps first and the manager after it.
 */
#include "ServicesTestSupport.h"

#include <chrono>
#include <thread>

#include "PumpUntil.h"
#include "SharedDevServer.h"
#include "TempWritableFolder.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "eng/net/HttpClient.h"

namespace servicestest {

std::string writableFolder() { return brktest::processWritableFolder("brk-services"); }

devserver::HttpDevServer& sharedServer() { return brktest::sharedDevServer(); }

void ServicesTest::SetUp() {
    // Called for its effect: the folder must be in place before the base class and the manager
    // start.
    writableFolder();
    HeadlessDirector::SetUp();
    hub = new SuperManager();
    setNativePlatform(&platform);
}

void ServicesTest::TearDown() {
    // Unhooked first, as the platform is a member of the fixture and dies with it.
    setNativePlatform(nullptr);
    hub->release();
    hub = nullptr;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Pending saves are written out before the files are removed; a later write would bring them
    // back for the next test.
    eng::SaveWriter::getInstance()->flush();
    files->setReplaceSteps(eng::FileUtils::systemReplaceSteps());
    for (const char* name : {"brk.dat", "brkdynamic.json", "leaderboard.json"}) files->removeFile(path(name));
    HeadlessDirector::TearDown();
}

void ServicesTest::frame() {
    step(1, 0.f);
    hub->step(0.f);
}

bool ServicesTest::pumpUntil(const std::function<bool()>& done) {
    return brktest::pumpUntil(done, [this] { frame(); });
}

bool ServicesTest::pumpUntilIdle() {
    return pumpUntil([] { return eng::HttpClient::getInstance()->getPendingCount() == 0; });
}

}  // namespace servicestest
