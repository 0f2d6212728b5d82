// One HTTP request for HttpClient: method, URL, header lines, body bytes, tag, user data, completion callback.
// A reference-counted object built and sent on the main thread; the client retains it while it is in flight.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    // Runs on the main thread; the response is released after the callback returns.
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    static HttpRequest* create();

    HttpRequest* setRequestType(Type type) {
        _type = type;
        return this;
    }
    Type getRequestType() const { return _type; }
    HttpRequest* setUrl(const std::string& url) {
        _url = url;
        return this;
    }
    const std::string& getUrl() const { return _url; }
    // Whole header lines, "Name: value".
    HttpRequest* setHeaders(const std::vector<std::string>& headers) {
        _headers = headers;
        return this;
    }
    const std::vector<std::string>& getHeaders() const { return _headers; }
    // Sent byte for byte with a POST; zero bytes included.
    HttpRequest* setRequestData(const char* data, size_t length) {
        _data.assign(data, length);
        return this;
    }
    HttpRequest* setRequestData(const std::string& data) {
        _data = data;
        return this;
    }
    const std::string& getRequestData() const { return _data; }
    HttpRequest* setTag(const std::string& tag) {
        _tag = tag;
        return this;
    }
    const std::string& getTag() const { return _tag; }
    HttpRequest* setUserData(void* userData) {
        _userData = userData;
        return this;
    }
    void* getUserData() const { return _userData; }
    HttpRequest* setResponseCallback(Callback callback) {
        _callback = std::move(callback);
        return this;
    }
    const Callback& getResponseCallback() const { return _callback; }

private:
    Type _type = Type::GET;
    std::string _url;
    std::vector<std::string> _headers;
    std::string _data;
    std::string _tag;
    void* _userData = nullptr;
    Callback _callback;
};

}  // namespace eng
