// Server images by the game's image URL scheme: "/images/A/B/N" for image id N (A and B derived from N).
// Serves "N.png" from a folder when one is given, otherwise a generated picture unique to N.
// Handlers run on the server's threads and only read the folder.
#pragma once

#include <httplib.h>

#include <string>

namespace devserver {

class ImageRoutes {
public:
    // An empty folder means generated pictures.
    explicit ImageRoutes(const std::string& folder);

    void install(httplib::Server& server);

    // "A/B/N" for id N, computed exactly as the game's downloader computes it (single precision).
    static std::string imagePath(long long id);
    // A 32 x 32 PNG whose colours depend on the id; well over the 512 bytes the downloader requires.
    static std::string generateImage(long long id);

private:
    std::string _folder;
};

}  // namespace devserver
