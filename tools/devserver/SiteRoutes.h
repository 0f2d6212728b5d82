// The browser build's page and its files from a folder given on the command line, at "/" ("/" is index.html),
// with the cross-origin isolation headers that threads in the page need on every answer of the server, validators
// for revalidation, and a file's gzip copy (NAME.gz beside it, no older than it) to clients that take gzip.
// Paths never leave the folder. Handlers run on the server's threads and only read the folder.
#pragma once

#include <httplib.h>

#include <string>

namespace devserver {

class SiteRoutes {
public:
    // An empty folder serves nothing and adds no headers.
    explicit SiteRoutes(const std::string& folder);

    // Last of the routes: its pattern takes every path the others leave.
    void install(httplib::Server& server);

private:
    std::string _folder;
};

}  // namespace devserver
