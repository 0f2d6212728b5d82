/*
 * Finds response headers by name, ignoring letter case; the first match wins, and a missing header
 * reads like an empty one.
 */
#include "eng/net/HttpResponse.h"

#include <strings.h>

#include "eng/net/HttpRequest.h"

namespace eng {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {}

std::string HttpResponse::getHeader(const std::string& name) const {
    for (const Header& header : _headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return header.second;
    return std::string();
}

}  // namespace eng
