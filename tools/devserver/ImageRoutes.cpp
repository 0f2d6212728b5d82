/*
 * Answers image requests by recomputing the path that belongs to the requested id and refusing
 * with 404 a path that differs from it. With a folder set, the picture is the id's file, opened
 * through openServedFile; without one, it is generated from the id alone, so the same id gives the
 * same pixels on every request. The object keeps no state but the folder name, so handlers need no
 * lock.
 */
#include "ImageRoutes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FileReply.h"
#include "JsonReply.h"
#include "PngImage.h"
#include "ServedPath.h"

namespace devserver {

namespace {

constexpr int kImageSide = 32;

uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

ImageRoutes::ImageRoutes(const std::string& folder) : _folder(folder) {}

std::string ImageRoutes::imagePath(long long id) {
    long long k = id / 10000;
    // Id 12345678901 gives k = 1234567, so a = 1 + 1 = 2, b = 234 + 1 = 235 and the path is
    // "2/235/12345678901".
    long long a = (long long)std::floor(float(k) / 1000000.0f) + 1;
    long long b = (long long)std::floor(float(k % 1000000) / 1000.0f) + 1;
    return std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(id);
}

std::string ImageRoutes::generateImage(long long id) {
    uint64_t state = uint64_t(id);
    uint64_t colour = splitMix(state);
    std::vector<uint8_t> rgb(size_t(kImageSide) * kImageSide * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // A base colour per id with per-pixel grain, so the picture barely compresses.
        uint64_t grain = splitMix(state);
        // The masks limit the sum to 0xbf + 0x3f = 0xfe, so a channel cannot wrap.
        for (int c = 0; c < 3; ++c) rgb[i + c] = uint8_t(((colour >> (8 * c)) & 0xbf) + ((grain >> (8 * c)) & 0x3f));
    }
    return encodePng(kImageSide, kImageSide, rgb);
}

void ImageRoutes::install(httplib::Server& server) {
    // At most 18 digits, so atoll cannot overflow.
    server.Get(R"(/images/(\d+)/(\d+)/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
        long long id = std::atoll(req.matches[3].str().c_str());
        std::string wanted = req.matches[1].str() + "/" + req.matches[2].str() + "/" + req.matches[3].str();
        // Comparing text also refuses leading zeros.
        if (id == 0 || wanted != imagePath(id)) {
            replyError(res, 404, "no such image");
            return;
        }
        if (_folder.empty()) {
            res.status = 200;
            res.set_content(generateImage(id), "image/png");
            return;
        }
        std::string name = std::to_string(id) + ".png";
        ServedFile file = openServedFile(_folder, name);
        if (file)
            replyWithFile(file, contentTypeOf(name), req, res);
        else
            replyError(res, 404, "no such image");
    });
}

}  // namespace devserver
