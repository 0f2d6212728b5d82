/*
 * Serves the configuration as JSON built anew for each request, so changed settings show in the
 * next answer. The work is done on a copy taken under the lock.
 */
#include "DynamicConfig.h"

#include "JsonReply.h"

namespace devserver {

DynamicConfig::DynamicConfig(const DynamicSettings& settings) : _settings(settings) {}

void DynamicConfig::install(httplib::Server& server) {
    server.Get("/brkdynamic.json",
               [this](const httplib::Request&, httplib::Response& res) { replyJson(res, 200, toJson()); });
}

void DynamicConfig::setSettings(const DynamicSettings& settings) {
    std::lock_guard<std::mutex> guard(_lock);
    _settings = settings;
}

DynamicSettings DynamicConfig::getSettings() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _settings;
}

std::string DynamicConfig::toJson() const {
    DynamicSettings settings = getSettings();
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    auto add = [&](const char* key, const std::string& value) {
        // StringRef keeps only a pointer, so keys must outlive the document, as the literals below
        // do; the value is copied into the allocator.
        if (!value.empty()) doc.AddMember(rapidjson::StringRef(key), rapidjson::Value(value.c_str(), alloc), alloc);
    };
    add("moregameAndroid", settings.moregameAndroid);
    add("fanpageId", settings.fanpageId);
    add("shareLink", settings.shareLink);
    // Qualified because the member function of the same name hides the free one.
    return devserver::toJson(doc);
}

}  // namespace devserver
