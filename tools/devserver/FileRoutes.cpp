/*
 * Maps a request path to a file in the served folder and streams it in pieces instead of loading
 * it whole. The path goes through resolveServedPath first; sendFile does no checking of its own,
 * so other callers must do the same.
 */
#include "FileRoutes.h"

#include <cstdio>
#include <memory>

#include "JsonReply.h"
#include "ServedPath.h"

namespace devserver {

namespace {

// Chosen by a case-sensitive file ending; anything unlisted is sent as plain bytes. Browsers need
// the exact wasm type to compile a module while it streams.
std::string contentType(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".png")) return "image/png";
    if (endsWith(".json")) return "application/json";
    if (endsWith(".html")) return "text/html; charset=utf-8";
    if (endsWith(".js")) return "text/javascript; charset=utf-8";
    if (endsWith(".wasm")) return "application/wasm";
    if (endsWith(".txt")) return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

FileRoutes::FileRoutes(const std::string& folder) : _folder(folder) {}

void FileRoutes::install(httplib::Server& server) {
    server.Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string path = resolveServedPath(_folder, req.matches[1]);
        // An unresolved path and a file that cannot be opened get the same 404.
        if (path.empty() || !sendFile(path, res)) replyError(res, 404, "not found");
    });
}

bool FileRoutes::sendFile(const std::string& path, httplib::Response& res) {
    // The content provider runs after this function returns, so its copy of the pointer keeps the
    // file open until the response is done. The deleter also runs for a null file, hence its test.
    std::shared_ptr<FILE> file(std::fopen(path.c_str(), "rb"), [](FILE* f) {
        if (f) std::fclose(f);
    });
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(file.get());
    if (size < 0) return false;
    res.status = 200;
    res.set_content_provider(size_t(size), contentType(path),
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 if (std::fseek(file.get(), long(offset), SEEK_SET) != 0) return false;
                                 // Sends at most 64 KB a call; the server calls again with a later
                                 // offset until the announced size is reached.
                                 size_t n = std::fread(buffer, 1, std::min(length, sizeof(buffer)), file.get());
                                 // Nothing read before that size, as when the file has shrunk,
                                 // aborts the transfer.
                                 if (n == 0) return false;
                                 sink.write(buffer, n);
                                 return true;
                             });
    return true;
}

}  // namespace devserver
