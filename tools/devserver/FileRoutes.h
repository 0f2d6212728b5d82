// Files from a folder given on the command line, under "/files/" (resource packs and their list, any other file).
// Paths never leave the folder. Handlers run on the server's threads and only read the folder.
#pragma once

#include <httplib.h>

#include <string>

namespace devserver {

class FileRoutes {
public:
    // An empty folder serves nothing (every path is 404).
    explicit FileRoutes(const std::string& folder);

    void install(httplib::Server& server);

private:
    std::string _folder;
};

}  // namespace devserver
