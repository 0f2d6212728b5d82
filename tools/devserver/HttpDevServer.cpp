#include "HttpDevServer.h"

#include <chrono>

#include "JsonReply.h"

namespace devserver {

namespace {

constexpr const char* kHost = "127.0.0.1";
// Each connection holds a worker while it is open: enough workers for every test program's clients and a page's
// downloads at once; a slow or stalled client gives its worker back at the request limits.
constexpr size_t kWorkers = 256;

}  // namespace

HttpDevServer::HttpDevServer(const DevServerOptions& options)
    : _server(options.limits),
      _ads(options.ads),
      _json(options.json),
      _dynamic(options.dynamic),
      _leaderboard(options.leaderboard),
      _images(options.imagesFolder),
      _files(options.filesFolder),
      _site(options.siteFolder),
      _requestedPort(options.port) {
    _server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    _json.install(_server);
    _ads.install(_server);
    _dynamic.install(_server);
    _leaderboard.install(_server);
    _images.install(_server);
    _files.install(_server);
    _site.install(_server);
    _server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) replyError(res, res.status, res.status == 404 ? "not found" : "request refused");
    });
}

HttpDevServer::~HttpDevServer() { stop(); }

int HttpDevServer::bind() {
    if (_requestedPort == 0) {
        _port = _server.bind_to_any_port(kHost);
    } else {
        _port = _server.bind_to_port(kHost, _requestedPort) ? _requestedPort : -1;
    }
    if (_port >= 0) _server.deepenListenQueue();
    return _port;
}

void HttpDevServer::serve() { _server.listen_after_bind(); }

int HttpDevServer::start() {
    if (bind() < 0) return -1;
    _thread = std::thread([this] { serve(); });
    // stop() only takes effect once the server runs, so do not hand it out before.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!_server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return _port;
}

void HttpDevServer::stop() {
    _server.stop();
    if (_thread.joinable()) _thread.join();
}

std::string HttpDevServer::getBaseUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(_port) + "/";
}

}  // namespace devserver
