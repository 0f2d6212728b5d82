/*
 * Answers JSON requests from a copy of the switchable settings taken once per request. A forced
 * status comes first, then a fixed answer, and otherwise the request's object is returned with its
 * error and message members set. Replies are built and sent outside the lock.
 */
#include "JsonRoutes.h"

#include "JsonReply.h"

namespace devserver {

namespace {

// Overwrites an existing member in place, so the reply doesn't carry the name twice. The
// assignment and AddMember both move the value out of the argument.
void setMember(rapidjson::Document& doc, const std::string& name, rapidjson::Value value) {
    auto& alloc = doc.GetAllocator();
    auto it = doc.FindMember(name.c_str());
    if (it != doc.MemberEnd()) {
        it->value = value;
    } else {
        doc.AddMember(rapidjson::Value(name.c_str(), alloc), value, alloc);
    }
}

std::string errorReply(const JsonSettings& settings, int code, const std::string& message) {
    rapidjson::Document doc(rapidjson::kObjectType);
    setMember(doc, settings.errorAttr, rapidjson::Value(code));
    setMember(doc, settings.messageAttr, rapidjson::Value(message.c_str(), doc.GetAllocator()));
    return toJson(doc);
}

}  // namespace

JsonRoutes::JsonRoutes(const JsonSettings& settings) : _settings(settings) {}

void JsonRoutes::install(httplib::Server& server) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
    server.Get("/json/.+", handler);
    server.Post("/json/.+", handler);
}

void JsonRoutes::setSettings(const JsonSettings& settings) {
    std::lock_guard<std::mutex> guard(_lock);
    _settings = settings;
}

JsonSettings JsonRoutes::getSettings() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _settings;
}

void JsonRoutes::answer(const httplib::Request& req, httplib::Response& res) {
    // One copy keeps status, names and fixed answer consistent if setSettings runs during the
    // request.
    JsonSettings settings = getSettings();
    if (settings.status != 200) {
        replyJson(res, settings.status, errorReply(settings, settings.status, "forced failure"));
        return;
    }
    if (!settings.fixedAnswer.empty()) {
        replyJson(res, 200, settings.fixedAnswer);
        return;
    }
    rapidjson::Document doc;
    if (req.body.empty()) {
        doc.SetObject();
    } else if (doc.Parse(req.body.data(), req.body.size()).HasParseError() || !doc.IsObject()) {
        // Bad input still gets HTTP 200; the failure shows in the error attribute.
        replyJson(res, 200, errorReply(settings, kBadRequestCode, "request body is not a JSON object"));
        return;
    }
    // With the default names, {"a":1,"ec":5} comes back as {"a":1,"ec":0,"msg":""}.
    setMember(doc, settings.errorAttr, rapidjson::Value(0));
    setMember(doc, settings.messageAttr, rapidjson::Value(""));
    replyJson(res, 200, doc);
}

}  // namespace devserver
