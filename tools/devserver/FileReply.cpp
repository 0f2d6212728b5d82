/*
 * Builds a file reply in stages: validators from the file's stat data, then a possible 304, then
 * the Range header, and last the body. Sizes and positions come from the stat data in ServedFile,
 * while the bytes are read later through its shared descriptor. Because pread takes an explicit
 * position, replies sharing a descriptor do not move each other's place in the file.
 */
#include "FileReply.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace devserver {

namespace {

bool endsWith(const std::string& text, const char* suffix) {
    std::string s(suffix);
    // The size test must come first, since the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Joins size and modification time, in hexadecimal except for the nanoseconds, which are padded to
// nine digits. A 4096-byte file changed at second 16 plus 5 ns gets "1000-10000000005". The quotes
// belong to the tag.
std::string entityTag(const struct stat& info) {
    char tag[64];
    std::snprintf(tag, sizeof(tag), "\"%" PRIx64 "-%" PRIx64 "%09ld\"", uint64_t(info.st_size),
                  uint64_t(info.st_mtim.tv_sec), long(info.st_mtim.tv_nsec));
    return tag;
}

std::string httpDate(time_t when) {
    tm utc{};
    // gmtime_r fills a local struct, where gmtime would share one buffer between the server's
    // threads.
    gmtime_r(&when, &utc);
    char text[64];
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// Only the form written by httpDate is understood. On any other text the result is false and when
// is left alone.
bool parseHttpDate(const std::string& text, time_t& when) {
    tm utc{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (!end || *end != '\0') return false;
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    when = timegm(&utc);
    return true;
}

// If-None-Match: a list of tags, or "*".
bool tagMatches(const std::string& header, const std::string& tag) {
    if (header == "*") return true;
    size_t at = 0;
    while ((at = header.find(tag, at)) != std::string::npos) {
        bool weak = at >= 2 && header.compare(at - 2, 2, "W/") == 0;
        if (!weak) return true;
        at += tag.size();
    }
    return false;
}

// If-None-Match decides alone when present, even if no tag matches. Otherwise dates are compared
// in whole seconds, and an unreadable date counts as modified, so the file is sent.
bool notModified(const httplib::Request& req, const std::string& tag, time_t modified) {
    if (req.has_header("If-None-Match")) return tagMatches(req.get_header_value("If-None-Match"), tag);
    time_t since = 0;
    return req.has_header("If-Modified-Since") && parseHttpDate(req.get_header_value("If-Modified-Since"), since) &&
           modified <= since;
}

bool parseNumber(const std::string& text, uint64_t& value) {
    // Nineteen digits always fit in 64 bits, so stoull cannot throw. The digit test also refuses
    // the signs and blanks stoull would accept.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(text);
    return true;
}

// Whole ignores the header, Part carries valid first and last positions, and Unsatisfiable leads
// to 416.
enum class Range { Whole, Part, Unsatisfiable };

// One "bytes=first-last", "bytes=first-" or "bytes=-suffix" range against the size; anything else is Whole.
Range parseRange(const std::string& header, uint64_t size, uint64_t& first, uint64_t& last) {
    const std::string unit = "bytes=";
    if (header.compare(0, unit.size(), unit) != 0) return Range::Whole;
    std::string bounds = header.substr(unit.size());
    size_t dash = bounds.find('-');
    if (dash == std::string::npos || bounds.find(',') != std::string::npos) return Range::Whole;
    std::string from = bounds.substr(0, dash), to = bounds.substr(dash + 1);
    uint64_t a = 0, b = 0;
    if (from.empty()) {
        if (!parseNumber(to, b)) return Range::Whole;
        // Besides refusing an empty suffix, this keeps size - 1 below from wrapping.
        if (b == 0 || size == 0) return Range::Unsatisfiable;
        // For a size of 1000, "bytes=-200" gives 800 to 999, and "bytes=-5000" is cut to the whole
        // span, 0 to 999.
        first = size - std::min(b, size);
        last = size - 1;
        return Range::Part;
    }
    if (!parseNumber(from, a) || (!to.empty() && !parseNumber(to, b))) return Range::Whole;
    if (!to.empty() && b < a) return Range::Whole;
    // This also catches every start in an empty file, so size - 1 is valid afterwards.
    if (a >= size) return Range::Unsatisfiable;
    first = a;
    // Both ends are inclusive: with 1000 bytes, "900-" and "900-5000" both end at 999.
    last = to.empty() ? size - 1 : std::min(b, size - 1);
    return Range::Part;
}

}  // namespace

std::string contentTypeOf(const std::string& name) {
    struct Type {
        const char* ending;
        const char* type;
    } types[] = {
        {".png", "image/png"},
        {".json", "application/json"},
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webmanifest", "application/manifest+json"},
    };
    // The endings include their dot and none is the tail of another, so the table's order does not
    // matter.
    for (const Type& t : types)
        if (endsWith(name, t.ending)) return t.type;
    return "application/octet-stream";
}

void replyWithFile(const ServedFile& file, const std::string& contentType, const httplib::Request& req,
                   httplib::Response& res) {
    const std::string tag = entityTag(file.info);
    const time_t modified = file.info.st_mtim.tv_sec;
    // These headers are set before any early return, so 304 and 416 answers carry them too.
    res.set_header("ETag", tag);
    res.set_header("Last-Modified", httpDate(modified));
    res.set_header("Accept-Ranges", "bytes");
    if (notModified(req, tag, modified)) {
        res.status = 304;
        return;
    }
    const uint64_t size = uint64_t(file.info.st_size);
    uint64_t first = 0, last = size ? size - 1 : 0;
    // The range is parsed from the header text because GuardedServer clears req.ranges, which
    // keeps httplib from applying it a second time.
    Range range = Range::Whole;
    // A range of an older version (If-Range naming another validator) is the whole new file.
    if (req.has_header("Range") && (!req.has_header("If-Range") || req.get_header_value("If-Range") == tag))
        range = parseRange(req.get_header_value("Range"), size, first, last);
    if (range == Range::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content("", "text/plain");
        return;
    }
    res.status = 200;
    if (range == Range::Part) {
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    }
    // Positions 200 to 499 make 300 bytes. An empty file has no last byte, so its length is set to
    // 0 directly.
    const uint64_t length = size ? last - first + 1 : 0;
    if (length == 0) {
        res.set_content("", contentType);
        return;
    }
    // The provider runs after this function has returned, so it holds its own share of the
    // descriptor.
    std::shared_ptr<int> fd = file.fd;
    res.set_content_provider(size_t(length), contentType,
                             [fd, first](size_t offset, size_t want, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 ssize_t n;
                                 do {
                                     // offset counts from the start of the reply body, so first is
                                     // added to reach the position in the file.
                                     n = pread(*fd, buffer, std::min(want, sizeof(buffer)), off_t(first + offset));
                                 } while (n < 0 && errno == EINTR);
                                 // Reading nothing means the file is now shorter than its recorded
                                 // size; the promised length cannot be met, so the transfer is
                                 // aborted.
                                 if (n <= 0) return false;
                                 return sink.write(buffer, size_t(n));
                             });
}

}  // namespace devserver
