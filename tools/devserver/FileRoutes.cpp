/*
 * Hands the path after /files/, slashes included, to openServedFile and sends the opened file, or
 * a 404 when none was opened.
 */
#include "FileRoutes.h"

#include "FileReply.h"
#include "JsonReply.h"
#include "ServedPath.h"

namespace devserver {

FileRoutes::FileRoutes(const std::string& folder) : _folder(folder) {}

// The handler keeps this, so the object must outlive its use by the server.
void FileRoutes::install(httplib::Server& server) {
    server.Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[1];
        ServedFile file = openServedFile(_folder, name);
        if (file)
            replyWithFile(file, contentTypeOf(name), req, res);
        else
            replyError(res, 404, "not found");
    });
}

}  // namespace devserver
