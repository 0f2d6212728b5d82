// The outcome of one HttpRequest, handed to its callback on the main thread.
// Succeeded means a whole HTTP answer arrived within the limits, whatever its status; the status is the response code.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {

class HttpRequest;

class HttpResponse : public Ref {
public:
    using Header = std::pair<std::string, std::string>;

    // Retains the request for the response's lifetime.
    explicit HttpResponse(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return _request.get(); }
    bool isSucceed() const { return _succeeded; }
    long getResponseCode() const { return _responseCode; }
    // The body bytes of the final answer (after redirects).
    const std::string& getResponseData() const { return _data; }
    // Headers of the final answer, in arrival order.
    const std::vector<Header>& getResponseHeaders() const { return _headers; }
    // The first header of that name, compared without case; "" when absent.
    std::string getHeader(const std::string& name) const;
    // Why the transfer failed; "" on success.
    const std::string& getErrorBuffer() const { return _error; }

    HttpResponse* setSucceed(bool succeeded) {
        _succeeded = succeeded;
        return this;
    }
    HttpResponse* setResponseCode(long code) {
        _responseCode = code;
        return this;
    }
    HttpResponse* setResponseData(std::string data) {
        _data = std::move(data);
        return this;
    }
    HttpResponse* setResponseHeaders(std::vector<Header> headers) {
        _headers = std::move(headers);
        return this;
    }
    HttpResponse* setErrorBuffer(std::string error) {
        _error = std::move(error);
        return this;
    }

private:
    RefPtr<HttpRequest> _request;
    bool _succeeded = false;
    long _responseCode = 0;
    std::string _data;
    std::vector<Header> _headers;
    std::string _error;
};

}  // namespace eng
