/*
 * Implements the server wrapper the route tests share. Ordinary requests go through an httplib
 * client, while rawGet speaks to the same port over a bare socket. Each path fills an Answer and
 * then tries to parse its body as JSON. When no response arrives the status stays 0, so a test
 * expecting a real status fails without needing a separate check.
 */
#include "DevServerTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace devtest {

namespace {

// A body that does not parse, including an empty one, leaves the document null, so tests can check
// IsObject before reading members.
void parseJson(Answer& answer) {
    answer.json.Parse(answer.body.c_str());
    if (answer.json.HasParseError()) answer.json.SetNull();
}

}  // namespace

RunningServer::RunningServer(const devserver::DevServerOptions& options)
    : _server(std::make_unique<devserver::HttpDevServer>(options)) {
    int port = _server->start();
    // The server has to be started first, because the client connects to the port start() returns.
    _client = std::make_unique<httplib::Client>("127.0.0.1", port);
}

Answer RunningServer::get(const std::string& path) {
    Answer answer;
    if (auto res = _client->Get(path.c_str())) {
        answer.status = res->status;
        answer.body = res->body;
        answer.contentType = res->get_header_value("Content-Type");
    }
    parseJson(answer);
    return answer;
}

Answer RunningServer::post(const std::string& path, const std::string& body, const std::string& contentType) {
    Answer answer;
    if (auto res = _client->Post(path.c_str(), body, contentType.c_str())) {
        answer.status = res->status;
        answer.body = res->body;
        answer.contentType = res->get_header_value("Content-Type");
    }
    parseJson(answer);
    return answer;
}

// Sends the target byte for byte, so sequences such as "/../" reach the server unchanged. The
// content type is not filled in.
Answer RunningServer::rawGet(const std::string& target) {
    Answer answer;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(_server->getPort()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // "Connection: close" makes the server end the connection after its reply, which is what
        // lets the receive loop below finish promptly.
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string reply;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0) reply.append(buffer, size_t(n));
        // The status follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives
        // 404.
        if (reply.compare(0, 9, "HTTP/1.1 ") == 0) answer.status = std::atoi(reply.c_str() + 9);
        size_t end = reply.find("\r\n\r\n");
        // Skips the four characters of the blank line that separates headers from body.
        if (end != std::string::npos) answer.body = reply.substr(end + 4);
    }
    close(fd);
    parseJson(answer);
    return answer;
}

}  // namespace devtest
