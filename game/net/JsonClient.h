// JSON requests to the game server over HTTP: request ids are named by the configuration's "name" array, the
// name is the URL's last segment and the tag that matches a reply to its request. Replies come back through
// onJsonResponse; the application turns them into events. Main thread only (completions arrive there).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace eng

class Obj;

class JsonClient {
public:
    JsonClient() = default;
    // Cancels the requests still pending: no reply reaches a destroyed client.
    virtual ~JsonClient();
    JsonClient(const JsonClient&) = delete;
    JsonClient& operator=(const JsonClient&) = delete;

    void setJsonUrl(const std::string& url) { _jsonUrl = url; }
    const std::string& getJsonUrl() const { return _jsonUrl; }
    // Reads the names from the central manager's configuration ("name").
    void loadJsonNames();
    // The name of `id`; an unnamed id gives the name of id 0, or "" without one.
    std::string getJsonName(int id) const;
    // The id of `name`; 0 for an unknown name.
    int getJsonName(const std::string& name) const;

    // POSTs `json` as it stands to base URL + name (+ "?uid=" and the UID when one is set). `extra` is unused.
    void sendJsonRequest(int id, const std::string& json, const std::string& extra);
    // True (and no longer pending) when `request` was pending.
    bool isJsonRequested(eng::HttpRequest* request);
    virtual void onJsonRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    // Forgets every pending request; their replies are never reported.
    void abortJson();
    size_t getPendingCount() const { return _pending.size(); }

    // Success only for a whole answer with status 200; otherwise (false, id, "").
    virtual void onJsonResponse(bool success, int id, const std::string& text) = 0;

private:
    std::string _jsonUrl;
    std::vector<eng::HttpRequest*> _pending;
    std::unordered_map<std::string, int> _ids;
    std::unordered_map<int, std::string> _names;
};

// Sends `value` as request `id` through the application's manager when it is a JsonClient.
void sendData(int id, Obj& value);
