// Writes resource packs and the pack list in the game's formats: a pack is a header (its name, version and
// each contained file's name and size, in the byte form of strings and little-endian 32-bit numbers) followed
// by the files' bytes; the list is an info version, a count and one entry per pack. Plain functions.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace packer {

struct PackEntry {
    std::string name;  // relative, "/" between folders
    std::string bytes;
};

struct PackListing {
    std::string name;
    int version = 1;
    int size = 0;
    int optional = 0;
};

// The pack file's bytes; false when a name or a size does not fit the format.
bool encodePack(const std::string& name, int version, const std::vector<PackEntry>& files, std::string& out,
                std::string& error);
std::string encodeList(int infoVersion, const std::vector<PackListing>& packs);

// Every regular file under `folder`, by relative name in name order; false (with `error`) for a link anywhere
// in it, which is never followed.
bool readFolder(const std::string& folder, std::vector<PackEntry>& files, std::string& error);

struct BuildOptions {
    int infoVersion = 1;
    std::map<std::string, int> versions;  // pack name to version; 1 when absent
    std::vector<std::string> optional;    // packs fetched only on request
};

// Each folder directly inside `source` becomes the pack `out`/<folder name>; then `out`/packinfos.dat lists
// them all. Returns the listing written, empty with `error` on failure.
std::vector<PackListing> buildPacks(const std::string& source, const std::string& out, const BuildOptions& options,
                                    std::string& error);

}  // namespace packer
