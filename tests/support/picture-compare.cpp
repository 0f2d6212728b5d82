// picture-compare A.png B.png: the picture tests' metric for two frames of one size drawn elsewhere (the browser
// test's canvas and the desktop program's offscreen frame). Prints the mean channel difference and the share of
// pixels far off after both are scaled down; status 0 within the limits, 1 outside them, 2 when a file is not a
// picture or the sizes differ.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PictureCompare.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture-compare A.png B.png\n");
        return 2;
    }
    eng::Image a, b;
    char here[4096];
    const std::string folder = getcwd(here, sizeof here) ? std::string(here) + "/" : "";
    for (int i = 1; i <= 2; ++i) {
        // The engine reads relative names through its search paths: these are the working folder's.
        const std::string path = argv[i][0] == '/' ? argv[i] : folder + argv[i];
        if (!eng::imagecodec::decodeFile(path, i == 1 ? a : b)) {
            std::fprintf(stderr, "picture-compare: %s is not a picture\n", argv[i]);
            return 2;
        }
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "picture-compare: sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 2;
    }
    const brktest::PictureDifference d =
        brktest::compare(brktest::scaleDown(a.rgba, a.width, a.height), brktest::scaleDown(b.rgba, b.width, b.height));
    std::printf("mean %.2f far %.2f%%\n", d.mean, d.farOff * 100);
    return d.passes() ? 0 : 1;
}
