// A page program for the browser test: runs HTTP requests and downloads through the engine's clients against
// the development server that serves the page, and a connection of the game's socket client, and publishes each
// outcome as Module.probe (JSON) for the test to check against what the desktop gives for the same case.
#include <emscripten.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/base/FileUtils.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/net/Downloader.h"
#include "eng/net/HttpClient.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"
#include "net/Client.h"
#include "net/NetworkHandler.h"

namespace {

// Runs JavaScript that writes the page's origin into the C buffer; stringToUTF8 gets the buffer
// size, so a long value is cut and still ends in a zero byte. The trailing slash lets callers
// append relative paths directly.
std::string origin() {
    char text[512];
    EM_ASM({ stringToUTF8(location.origin + "/", $0, $1); }, text, sizeof text);
    return text;
}

// Builds a JSON string literal: quotes and backslashes get a backslash, and bytes below 0x20 are
// dropped because JSON forbids them raw, so a multi-line body comes out joined.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // Without the unsigned cast, UTF-8 bytes of 0x80 and above would be negative where char is
        // signed, and would be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

// Each element is the finished JSON text of one object, in the order in which the cases ended.
std::vector<std::string> outcomes;
// Cases started but not yet reported; frame() publishes once this is no longer above zero.
int pending = 0;

// Ends one case, so each call must be matched by one earlier increment of pending. The body is cut
// to 200 bytes while "length" keeps the full size.
void report(const std::string& name, bool succeeded, long status, const std::string& body, const std::string& error) {
    outcomes.push_back("{\"name\":" + quoted(name) + ",\"succeeded\":" + (succeeded ? "true" : "false") +
                       ",\"status\":" + std::to_string(status) + ",\"body\":" + quoted(body.substr(0, 200)) +
                       ",\"length\":" + std::to_string(body.size()) + ",\"error\":" + quoted(error) + "}");
    --pending;
}

// An empty post means GET. The count goes up before send, so the case is already covered whenever
// its callback runs, and the callback holds its own copy of the name because it outlives this
// call.
void request(eng::HttpClient* client, const std::string& name, const std::string& url, const std::string& post) {
    ++pending;
    eng::HttpRequest* r = eng::HttpRequest::create();
    r->setUrl(url)->setRequestType(post.empty() ? eng::HttpRequest::Type::GET : eng::HttpRequest::Type::POST);
    if (!post.empty()) r->setRequestData(post)->setHeaders({"Content-Type: application/json"});
    r->setResponseCallback([name](eng::HttpClient*, eng::HttpResponse* response) {
        report(name, response->isSucceed(), response->getResponseCode(), response->getResponseData(),
               response->getErrorBuffer());
    });
    client->send(r);
}

// The socket client in a page that has no sockets: it must report the connection as failed, the way the
// game already hears of an unreachable server, and never as connected.
class SocketProbe : public NetworkHandler {
public:
    void NetEvent(int, EventCode code) override {
        // Any code other than EventConnectFailed is recorded by its number, so an unexpected
        // connection shows up in the error text.
        std::string error = code == EventConnectFailed ? "connect failed" : "event " + std::to_string(int(code));
        // Queued rather than reported here, so outcomes and pending change for this case when
        // frame() drains the queue.
        eng::MainThreadQueue::getInstance()->push([error] { report("socket", false, 0, "", error); });
    }
    int NetData(int, char*, int) override { return -1; }
};

// The names in the folder, sorted, comma-separated: what a download left behind.
std::string folderListing(const std::string& folder) {
    char text[4096];
    // FS.readdir also returns "." and "..", which the filter drops along with other names starting
    // with a dot. Sorting makes the result independent of directory order.
    EM_ASM(
        {
            var names = FS.readdir(UTF8ToString($0)).filter(function(n) { return n[0] != "."; });
            stringToUTF8(names.sort().join(","), $1, $2);
        },
        folder.c_str(), text, sizeof text);
    return text;
}

// Drains the queue first, since queued reports are what lower pending. The folder is listed only
// after the last case has ended, so the listing shows the final state, and cancelling the loop
// makes this publish once.
void frame() {
    eng::MainThreadQueue::getInstance()->drain();
    if (pending > 0) return;
    emscripten_cancel_main_loop();
    std::string files = folderListing("/tmp/probe");
    std::string json = "{\"outcomes\":[";
    for (size_t i = 0; i < outcomes.size(); ++i) json += (i ? "," : "") + outcomes[i];
    json += "],\"files\":" + quoted(files) + "}";
    // The test receives an object, not text. JSON.parse throws on malformed input, which is why
    // every free text above goes through quoted().
    EM_ASM({ Module['probe'] = JSON.parse(UTF8ToString($0)); }, json.c_str());
}

}  // namespace

int main() {
    std::string base = origin();
    eng::FileUtils::getInstance()->createDirectory("/tmp/probe");
    // The clients, downloaders and socket objects are static because main returns while their work
    // is still running.
    static eng::HttpClient plain;
    eng::HttpLimits small;
    // Eight bytes, shared by the capped client and the capped downloader.
    small.maxBodyBytes = 8;
    small.maxFileBytes = 8;
    static eng::HttpClient capped(small);
    request(&plain, "get", base + "brkdynamic.json", "");
    request(&plain, "post", base + "json/echo", "{\"level\":7}");
    request(&plain, "missing", base + "files/none.pack", "");
    request(&capped, "over the cap", base + "brkdynamic.json", "");
    request(&plain, "not a web address", "file:///save/brk.dat", "");
    request(&plain, "refused connection", "http://127.0.0.1:9/", "");
    // The test holds every request for "stall" unanswered.
    eng::HttpLimits quick;
    // This client bounds the total time, while slowDownloads below sets the low-speed limit and
    // keeps the default total, so the two stalled cases exercise different limits.
    quick.totalTimeoutSeconds = 2;
    quick.lowSpeedSeconds = 0;
    static eng::HttpClient impatient(quick);
    request(&impatient, "stalled request", base + "stall/request", "");

    static eng::Downloader downloads;
    static eng::Downloader cappedDownloads(small);
    eng::HttpLimits slow;
    slow.lowSpeedSeconds = 2;
    static eng::Downloader slowDownloads(slow);
    for (eng::Downloader* d : {&downloads, &cappedDownloads, &slowDownloads}) {
        d->setOnFileSuccess([](const eng::DownloadTask& task) {
            // The success callback carries no status, so 200 is filled in. The body is read back
            // from the stored file, which checks what reached the disk and not just what was
            // received.
            report(task.identifier, true, 200, eng::FileUtils::getInstance()->getStringFromFile(task.storagePath), "");
        });
        d->setOnError([](const eng::DownloadTask& task, long code, const std::string& error) {
            report(task.identifier, false, code, "", error);
        });
    }
    // One for each of the four tasks created below; keep the number in step when adding or
    // removing a task.
    pending += 4;
    downloads.createDownloadFileTask(base + "brkdynamic.json", "/tmp/probe/dynamic.json", "file");
    downloads.createDownloadFileTask(base + "files/none.pack", "/tmp/probe/none.pack", "file missing");
    cappedDownloads.createDownloadFileTask(base + "brkdynamic.json", "/tmp/probe/capped.json", "file over the cap");
    slowDownloads.createDownloadFileTask(base + "stall/download", "/tmp/probe/stalled.pack", "stalled download");
    static std::shared_ptr<Client> client = Client::create();
    static SocketProbe socketProbe;
    ++pending;
    // Uses the page server's own port. location.port is an empty string on a default port, and
    // Number("") is 0.
    client->setAddress("127.0.0.1", std::to_string(EM_ASM_INT({ return Number(location.port); })), 0);
    client->startClient(&socketProbe, 4096, 0);
    // A rate of 0 runs frame() on the browser's animation frames; EM_FALSE makes this call return,
    // so main ends while the loop goes on.
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}
