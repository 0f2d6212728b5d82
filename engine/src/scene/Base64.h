// Base64 decoding (whitespace skipped, stops at padding or the first foreign byte) and gzip/zlib inflation
// with a size limit, for data embedded in property lists. Safe on any thread.
#pragma once

#include <string>

namespace eng::base64 {

std::string decode(const std::string& text);
// Inflates a gzip or zlib stream; false when damaged or larger than `limit` bytes.
bool inflate(const std::string& compressed, std::string& out, size_t limit = 64u << 20);

}  // namespace eng::base64
