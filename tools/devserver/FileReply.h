// Answers a request with an opened served file as a web host does: a content type from the name, validators
// (ETag, Last-Modified) with 304 for a matching conditional request, and a single byte range as 206 (416 when
// it lies past the end); several ranges are ignored and the whole file sent with its real length (a malformed
// Range header never gets here: the server answers it 416).
// Any thread; the reply streams from the descriptor, which it keeps open until it is sent.
#pragma once

#include <httplib.h>

#include <string>

#include "ServedPath.h"

namespace devserver {

// "text/html; charset=utf-8", "application/wasm", ... by the file name's ending; octet-stream otherwise.
std::string contentTypeOf(const std::string& name);

void replyWithFile(const ServedFile& file, const std::string& contentType, const httplib::Request& req,
                   httplib::Response& res);

}  // namespace devserver
