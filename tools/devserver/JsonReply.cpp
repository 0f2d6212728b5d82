/*
 * Turns rapidjson values into text and puts them in HTTP responses; the value overload and
 * replyError both end in the string overload, which sets status and content type.
 */
#include "JsonReply.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace devserver {

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void replyJson(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json; charset=utf-8");
}

void replyJson(httplib::Response& res, int status, const rapidjson::Value& value) {
    replyJson(res, status, toJson(value));
}

void replyError(httplib::Response& res, int status, const std::string& message) {
    rapidjson::Document doc(rapidjson::kObjectType);
    // The message is copied into the document's allocator, so the value doesn't depend on the
    // caller's string.
    doc.AddMember("error", rapidjson::Value(message.c_str(), doc.GetAllocator()), doc.GetAllocator());
    replyJson(res, status, doc);
}

}  // namespace devserver
