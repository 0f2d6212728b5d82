/*
 * Registers a catch-all GET route that maps the path to a file in the folder, and a handler that
 * adds headers after routing. With an empty folder neither is registered.
 */
#include "SiteRoutes.h"

#include "FileRoutes.h"
#include "JsonReply.h"
#include "ServedPath.h"

namespace devserver {

SiteRoutes::SiteRoutes(const std::string& folder) : _folder(folder) {}

void SiteRoutes::install(httplib::Server& server) {
    if (_folder.empty()) return;
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        res.set_header("Cross-Origin-Resource-Policy", "same-origin");
        res.set_header("Cache-Control", "no-cache");
    });
    server.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string relative = req.matches[1];
        // The capture lacks the leading slash, so "/" gives an empty string and becomes
        // index.html. A directory resolves to nothing and gets the 404.
        std::string path = resolveServedPath(_folder, relative.empty() ? "index.html" : relative);
        if (path.empty() || !FileRoutes::sendFile(path, res)) replyError(res, 404, "not found");
    });
}

}  // namespace devserver
