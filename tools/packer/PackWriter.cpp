/*
 * Turns folders into pack files, each held whole in memory before it is written. buildPacks drives
 * the work: for each folder readFolder loads the files, encodePack joins them into one byte string
 * and writeWhole stores it, while the sizes gathered on the way go into the list that encodeList
 * builds last. Names are sorted at both levels, so the result does not depend on the order in
 * which the file system lists entries. Failures come back through the error text.
 */
#include "PackWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace packer {

namespace {

// Keeps a length within a positive signed 16-bit number, as putString writes it in two bytes.
constexpr size_t kMaxName = 32767;
constexpr size_t kMaxSize = 0x7fffffff;

void putInt(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// The length goes first, low byte first: 300 characters give 0x2c 0x01. A text over the limit adds
// nothing to out.
bool putString(std::string& out, const std::string& text) {
    if (text.size() > kMaxName) return false;
    out.push_back(char(text.size() & 0xff));
    out.push_back(char((text.size() >> 8) & 0xff));
    out += text;
    return true;
}

bool writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}

}  // namespace

bool encodePack(const std::string& name, int version, const std::vector<PackEntry>& files, std::string& out,
                std::string& error) {
    std::string header;
    bool ok = putString(header, name);
    putInt(header, uint32_t(version));
    size_t total = 0;
    for (const PackEntry& file : files) {
        total += file.bytes.size();
        // Once ok is false no further name is added and the header is incomplete, but the check
        // below then returns before out is touched.
        ok = ok && putString(header, file.name) && file.bytes.size() <= kMaxSize;
        putInt(header, uint32_t(file.bytes.size()));
    }
    if (!ok || header.size() + total + 4 > kMaxSize) {
        error = "pack " + name + ": a name or size is too large";
        return false;
    }
    out.clear();
    // A pack "ui" with one 5-byte file "a" has a header of 4 + 4 + 7 = 15 bytes, so the files'
    // bytes start at offset 19 and the pack is 24 bytes long.
    putInt(out, uint32_t(header.size()));
    out += header;
    for (const PackEntry& file : files) out += file.bytes;
    return true;
}

std::string encodeList(int infoVersion, const std::vector<PackListing>& packs) {
    std::string out;
    putInt(out, uint32_t(infoVersion));
    putInt(out, uint32_t(packs.size()));
    for (const PackListing& pack : packs) {
        // The result is not looked at: the names buildPacks passes have already been accepted by
        // encodePack.
        putString(out, pack.name);
        putInt(out, uint32_t(pack.version));
        putInt(out, uint32_t(pack.size));
        putInt(out, uint32_t(pack.optional));
    }
    return out;
}

bool readFolder(const std::string& folder, std::vector<PackEntry>& files, std::string& error) {
    std::error_code code;
    for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        // A link could bring in a file from anywhere: packs hold the folder's own files only.
        if (it->is_symlink(code)) {
            error = "refusing the link " + it->path().string();
            return false;
        }
        // Asked after the link test, since is_regular_file follows links and would answer for the
        // target.
        if (!it->is_regular_file(code)) continue;
        // Named lexically, so the name never passes through a link or leaves the folder.
        std::string name = it->path().lexically_relative(folder).generic_string();
        if (name.empty() || name.compare(0, 2, "..") == 0 || fs::path(name).is_absolute()) {
            error = "refusing " + it->path().string() + ", outside " + folder;
            return false;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The test is on in, not bytes: inserting an empty file sets the fail bit of bytes, yet an
        // empty file is a valid entry.
        if (!in) {
            error = "cannot read " + it->path().string();
            return false;
        }
        files.push_back({name, bytes.str()});
    }
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    std::sort(files.begin(), files.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    return true;
}

std::vector<PackListing> buildPacks(const std::string& source, const std::string& out, const BuildOptions& options,
                                    std::string& error) {
    std::vector<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(source, code), end; !code && it != end; it.increment(code)) {
        if (it->is_symlink(code)) {
            error = "refusing the link " + it->path().string();
            return {};
        }
        if (it->is_directory(code)) names.push_back(it->path().filename().string());
    }
    if (code) {
        error = "cannot list " + source + ": " + code.message();
        return {};
    }
    std::sort(names.begin(), names.end());
    fs::create_directories(out, code);
    std::vector<PackListing> listing;
    for (const std::string& name : names) {
        std::vector<PackEntry> files;
        PackListing pack;
        pack.name = name;
        auto version = options.versions.find(name);
        if (version != options.versions.end()) pack.version = version->second;
        pack.optional = std::count(options.optional.begin(), options.optional.end(), name) > 0 ? 1 : 0;
        std::string bytes;
        if (!readFolder((fs::path(source) / name).string(), files, error) ||
            !encodePack(name, pack.version, files, bytes, error))
            return {};
        if (!writeWhole((fs::path(out) / name).string(), bytes)) {
            error = "cannot write pack " + name;
            return {};
        }
        // Fits an int because encodePack refuses packs over kMaxSize.
        pack.size = int(bytes.size());
        listing.push_back(pack);
    }
    // Written last: a failure above returns with earlier packs already on disk but the list not
    // rewritten. With no folders in source it holds only the 8 bytes of version and count.
    if (!writeWhole((fs::path(out) / "packinfos.dat").string(), encodeList(options.infoVersion, listing))) {
        error = "cannot write packinfos.dat";
        return {};
    }
    return listing;
}

}  // namespace packer
