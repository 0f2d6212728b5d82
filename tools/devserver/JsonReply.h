// Small helpers for the JSON answers of the development server's routes.
// Pure functions; any thread.
#pragma once

#include <httplib.h>
#include <rapidjson/document.h>

#include <string>

namespace devserver {

std::string toJson(const rapidjson::Value& value);
void replyJson(httplib::Response& res, int status, const std::string& json);
void replyJson(httplib::Response& res, int status, const rapidjson::Value& value);
// {"error": message}, for requests a route cannot answer.
void replyError(httplib::Response& res, int status, const std::string& message);

}  // namespace devserver
