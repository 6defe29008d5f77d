/*
 * Stores body bytes for requests and responses, runs a request's completion at most once per
 * callback set, and decides whether a response succeeded.
 */
#include "engine/net/HttpRequest.h"

#include <cstring>

#include "engine/net/HttpResponse.h"

namespace eng {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

void HttpRequest::setRequestData(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (!bytes || size == 0) {
        m_body.clear();
        return;
    }
    m_body.assign(bytes, bytes + size);
}

void HttpRequest::complete(HttpClient* client, HttpResponse* response) {
    // The target stays alive for the length of the call, then goes.
    Retained<Ref> target = std::move(m_target);
    // Moved to a local first, so the callback may set a new one on the same request.
    auto callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) {
        callback(client, response);
    }
}

void HttpResponse::setResponseData(const void* data, size_t size) {
    m_body.clear();
    if (data && size > 0) {
        const char* bytes = static_cast<const char*>(data);
        m_body.assign(bytes, bytes + size);
    }
    // Keeps m_body non-empty, as getResponseDataSize() subtracts one: 5 bytes are stored as 6.
    m_body.push_back('\0');
}

void HttpResponse::finish() {
    // 204 succeeds; 302, or 0 for no reply, does not.
    m_succeeded = m_error.empty() && m_status >= 200 && m_status <= 299;
}

}  // namespace eng
