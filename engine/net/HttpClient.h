// The asynchronous HTTP client. send() hands a request to the backend (by
// default libcurl on a worker thread); the reply is delivered on the main
// thread through the Director's task queue, during a frame and never inside
// send(). The request, and through it its target, lives until delivery.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/net/HttpConstants.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace eng {

struct HttpOptions {
    long connectTimeoutMs = http::kConnectTimeoutMs;
    long totalTimeoutMs = http::kTotalTimeoutMs;
    size_t maxBodyBytes = http::kMaxBodyBytes;
};

// Where transfers happen. start() is called on the main thread; done must be
// called once per request, from any thread, with the response (null for "no
// response"); the client then queues the delivery for the main thread.
class HttpBackend {
public:
    using Done = std::function<void(Retained<HttpResponse>)>;
    virtual ~HttpBackend() = default;
    virtual void start(Retained<HttpRequest> request, const HttpOptions& options, Done done) = 0;
};

// libcurl: one worker thread running every transfer concurrently; http and
// https only; no redirects followed, no retries.
std::unique_ptr<HttpBackend> makeCurlHttpBackend();

class HttpClient {
public:
    static HttpClient* getInstance();

    // Retains the request until its completion has run. A request without a
    // URL fails (delivered like any other reply).
    void send(HttpRequest* request);

    // Null puts back the libcurl backend. Replies of the old backend that are
    // already queued are still delivered.
    void setBackend(std::unique_ptr<HttpBackend> backend);
    HttpBackend* getBackend();

    void setOptions(const HttpOptions& options) { m_options = options; }
    const HttpOptions& getOptions() const { return m_options; }
    void setTimeoutForConnect(long seconds) { m_options.connectTimeoutMs = seconds * 1000; }
    void setTimeoutForRead(long seconds) { m_options.totalTimeoutMs = seconds * 1000; }

    // Requests sent and not yet delivered.
    size_t pendingCount() const { return m_pending; }

private:
    HttpClient() = default;
    void deliver(HttpRequest* request, HttpResponse* response);

    std::unique_ptr<HttpBackend> m_backend;
    HttpOptions m_options;
    size_t m_pending = 0;
};

}  // namespace eng
