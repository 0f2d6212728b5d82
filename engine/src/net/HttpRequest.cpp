/*
 * Hands out requests already autoreleased, so a caller must retain one to keep it.
 */
#include "eng/net/HttpRequest.h"

namespace eng {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

}  // namespace eng
