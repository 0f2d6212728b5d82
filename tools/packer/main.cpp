// packer: builds one resource pack per folder inside SOURCE into OUT, plus OUT/packinfos.dat listing them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PackWriter.h"

namespace {

// Reads the command line into BuildOptions and two paths, hands them to buildPacks and prints one
// line per pack written. Arguments are checked as they are met, so the first bad one stops the run
// before anything is built. Exit code 2 stands for bad usage, 1 for a failed build.
const char* kUsage =
    "usage: packer SOURCE OUT [options]\n"
    "  each folder inside SOURCE becomes the pack OUT/<folder name>; OUT/packinfos.dat lists them\n"
    "  --version NAME=N      version of pack NAME (default 1)\n"
    "  --optional NAME       pack NAME is fetched only on request\n"
    "  --info-version N      version field of packinfos.dat (default 1)\n";

bool parseNumber(const std::string& text, int& value) {
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, as strtol would leave end at the terminator and give 0.
    // The range test matters where long has 64 bits: 3000000000 converts without setting errno but
    // does not fit an int.
    if (text.empty() || *end != '\0' || errno != 0 || number < -2147483647L - 1 || number > 2147483647L) return false;
    value = int(number);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    packer::BuildOptions options;
    std::string paths[2];
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version" && hasValue) {
            std::string value = argv[++i];
            size_t equals = value.find('=');
            int version = 0;
            // Splits at the first '=': ui=3 gives ui version 3, while =3, ui= and a=b=3 are
            // refused.
            if (equals == std::string::npos || equals == 0 || !parseNumber(value.substr(equals + 1), version)) {
                std::fprintf(stderr, "packer: bad --version %s\n%s", value.c_str(), kUsage);
                return 2;
            }
            options.versions[value.substr(0, equals)] = version;
        } else if (arg == "--optional" && hasValue) {
            options.optional.push_back(argv[++i]);
        } else if (arg == "--info-version" && hasValue) {
            if (!parseNumber(argv[++i], options.infoVersion)) {
                std::fprintf(stderr, "packer: bad --info-version\n%s", kUsage);
                return 2;
            }
        } else if (arg.compare(0, 2, "--") != 0 && pathCount < 2) {
            paths[pathCount++] = arg;
        } else {
            // Also reached by an option lacking its value, since hasValue is false for the last
            // argument, and by a third path.
            std::fprintf(stderr, "packer: unexpected argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (pathCount != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    std::vector<packer::PackListing> packs = packer::buildPacks(paths[0], paths[1], options, error);
    // An empty listing is also what a source without folders gives, so only error tells a failure.
    if (!error.empty()) {
        std::fprintf(stderr, "packer: %s\n", error.c_str());
        return 1;
    }
    for (const packer::PackListing& pack : packs)
        std::printf("%s version %d, %d bytes%s\n", pack.name.c_str(), pack.version, pack.size,
                    pack.optional ? ", optional" : "");
    return 0;
}
