// An in-process development server and plain HTTP exchanges with it, for the route tests.
// Each helper blocks the calling test thread until the answer is in.
#pragma once

#include <httplib.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "HttpDevServer.h"
#include "TempWritableFolder.h"

namespace devtest {

struct Answer {
    int status = 0;
    std::string body;
    std::string contentType;
    rapidjson::Document json;  // null when the body is not JSON
};

class RunningServer {
public:
    explicit RunningServer(const devserver::DevServerOptions& options = devserver::DevServerOptions());
    devserver::HttpDevServer& server() { return *_server; }
    Answer get(const std::string& path);
    Answer post(const std::string& path, const std::string& body,
                const std::string& contentType = "application/x-www-form-urlencoded");
    // Sends the request target exactly as given, without any client normalising it.
    Answer rawGet(const std::string& target);

private:
    std::unique_ptr<devserver::HttpDevServer> _server;
    std::unique_ptr<httplib::Client> _client;
};

}  // namespace devtest
