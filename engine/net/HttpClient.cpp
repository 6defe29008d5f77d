/*
 * Carries a request from send() through a backend to its completion. Replies, including the
 * failure for a missing URL, pass through the Director's queue into deliver(), and the queued
 * tasks hold the request and response until then.
 */
#include "engine/net/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace eng {

HttpClient* HttpClient::getInstance() {
    static HttpClient* client = new HttpClient();  // lives for the process
    return client;
}

HttpBackend* HttpClient::getBackend() {
    if (!m_backend) {
        m_backend = makeCurlHttpBackend();
    }
    return m_backend.get();
}

void HttpClient::setBackend(std::unique_ptr<HttpBackend> backend) {
    // Destroys the old backend on the spot; the libcurl one first waits for its worker to stop.
    m_backend = std::move(backend);
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        ENG_LOGW("http", "send without a request");
        return;
    }
    Retained<HttpRequest> held(request);
    ++m_pending;
    if (request->getUrl().empty()) {
        Retained<HttpResponse> failed(new HttpResponse(request));
        failed->release();  // the Retained holds the only reference
        failed->setError("no URL");
        failed->finish();
        Director::shared().post([this, held, failed]() { deliver(held.get(), failed.get()); });
        return;
    }
    getBackend()->start(held, m_options, [this, held](Retained<HttpResponse> response) {
        Director::shared().post([this, held, response]() { deliver(held.get(), response.get()); });
    });
}

void HttpClient::deliver(HttpRequest* request, HttpResponse* response) {
    // Keeps the unsigned count from wrapping below zero. It drops before the completion runs, so a
    // callback reading pendingCount() no longer counts its own request.
    if (m_pending > 0) {
        --m_pending;
    }
    request->complete(this, response);
}

}  // namespace eng
