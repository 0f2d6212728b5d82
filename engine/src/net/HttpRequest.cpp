/*
 * Makes requests on the heap and hands them out through autoreleased.
 */
#include "eng/net/HttpRequest.h"

namespace eng {

HttpRequest* HttpRequest::create() { return autoreleased(new HttpRequest()); }

}  // namespace eng
