#include "SiteRoutes.h"

#include "FileReply.h"
#include "JsonReply.h"
#include "ServedPath.h"

namespace devserver {

namespace {

bool acceptsGzip(const httplib::Request& req) {
    // Good enough for browsers, which list "gzip" plainly; "gzip;q=0" is not worth refusing for.
    return req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

}  // namespace

SiteRoutes::SiteRoutes(const std::string& folder) : _folder(folder) {}

void SiteRoutes::install(httplib::Server& server) {
    if (_folder.empty()) return;
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        res.set_header("Cross-Origin-Resource-Policy", "same-origin");
        // Kept, but asked about again each time: a rebuilt site shows at once, an unchanged one costs a 304.
        res.set_header("Cache-Control", "no-cache");
    });
    server.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[1];
        if (name.empty()) name = "index.html";
        ServedFile file = openServedFile(_folder, name);
        if (!file) {
            replyError(res, 404, "not found");
            return;
        }
        // A compressed copy built beside the file is sent in its place to clients that take gzip; a range
        // request gets the plain file, whose offsets it names.
        ServedFile packed = openServedFile(_folder, name + ".gz");
        if (packed) res.set_header("Vary", "Accept-Encoding");
        if (packed && acceptsGzip(req) && !req.has_header("Range") &&
            packed.info.st_mtim.tv_sec >= file.info.st_mtim.tv_sec) {
            res.set_header("Content-Encoding", "gzip");
            replyWithFile(packed, contentTypeOf(name), req, res);
        } else {
            replyWithFile(file, contentTypeOf(name), req, res);
        }
    });
}

}  // namespace devserver
