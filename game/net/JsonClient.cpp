/*
 * Turns numbered requests into HTTP POSTs and matches each completion with a list of pending
 * requests. sendJsonRequest puts a request on the list, and only one still found there is passed
 * to onJsonResponse. The name tables must be loaded before the first send, since the URL and the
 * reply id both come from them.
 */
#include "net/JsonClient.h"

#include <algorithm>

#include "data/Obj.h"
#include "eng/net/HttpClient.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"
#include "net/SuperManager.h"

JsonClient::~JsonClient() { abortJson(); }

void JsonClient::loadJsonNames() {
    SuperManager* manager = SuperManager::getInstance();
    Obj* names = manager ? manager->getClientData("name") : nullptr;
    if (!names || !names->is(Obj::Array)) return;
    for (int i = 0; i < names->size(); ++i) {
        std::string name = names->getString(i);
        // Of two equal names the later index wins here, while both indices keep the name in the
        // other table.
        _ids[name] = i;
        _names[i] = name;
    }
}

std::string JsonClient::getJsonName(int id) const {
    auto it = _names.find(id);
    if (it != _names.end()) return it->second;
    it = _names.find(0);
    return it != _names.end() ? it->second : "";
}

int JsonClient::getJsonName(const std::string& name) const {
    auto it = _ids.find(name);
    return it != _ids.end() ? it->second : 0;
}

void JsonClient::sendJsonRequest(int id, const std::string& json, const std::string&) {
    std::string name = getJsonName(id);
    std::string url = _jsonUrl + name;
    SuperManager* manager = SuperManager::getInstance();
    if (manager && !manager->getUID().empty()) url += "?uid=" + manager->getUID();

    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setRequestType(eng::HttpRequest::Type::POST)
        ->setUrl(url)
        ->setTag(name)
        ->setHeaders({"Content-Type: text/plain; charset=utf-8"})
        ->setRequestData(json)
        ->setResponseCallback(
            [this](eng::HttpClient* client, eng::HttpResponse* response) { onJsonRequestCompleted(client, response); });
    // This reference belongs to the pending list and keeps the pointer valid until isJsonRequested
    // or abortJson gives it back.
    request->retain();
    _pending.push_back(request);
    eng::HttpClient::getInstance()->send(request);
}

bool JsonClient::isJsonRequested(eng::HttpRequest* request) {
    auto it = std::find(_pending.begin(), _pending.end(), request);
    if (it == _pending.end()) return false;
    _pending.erase(it);
    request->release();
    return true;
}

void JsonClient::onJsonRequestCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response) return;
    eng::HttpRequest* request = response->getHttpRequest();
    // The tag outlives the pending reference: the response keeps its request.
    if (!request || !isJsonRequested(request)) return;
    // The id comes back from the name, not from the caller: with names "a" and "b", a request sent
    // as id 7 goes out as "a" and is reported as id 0.
    int id = getJsonName(request->getTag());
    if (response->isSucceed() && response->getResponseCode() == 200)
        onJsonResponse(true, id, response->getResponseData());
    else
        onJsonResponse(false, id, "");
}

void JsonClient::abortJson() {
    // The swap empties the list before any cancel, so a completion that arrives during the loop
    // finds nothing pending and is dropped without a second release.
    std::vector<eng::HttpRequest*> pending;
    pending.swap(_pending);
    for (eng::HttpRequest* request : pending) {
        eng::HttpClient::getInstance()->cancel(request);
        request->release();
    }
}

void sendData(int id, Obj& value) {
    auto* client = dynamic_cast<JsonClient*>(SuperManager::getInstance());
    if (client) client->sendJsonRequest(id, value.toString(), "");
}
