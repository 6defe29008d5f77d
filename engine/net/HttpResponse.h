// The reply to one request: whether it succeeded (complete with a status of
// 200..299), the status code, the body bytes and the error text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"

namespace eng {

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : m_request(request) {}

    HttpRequest* getHttpRequest() const { return m_request.get(); }
    // The request's tag (empty without a request).
    std::string getTag() const { return m_request ? m_request->getTag() : std::string(); }

    bool isSucceed() const { return m_succeeded; }
    long getResponseCode() const { return m_status; }
    // The body; a NUL follows the last byte as a safety net but is not part of
    // the size.
    const char* getResponseData() const { return m_body.data(); }
    size_t getResponseDataSize() const { return m_body.size() - 1; }
    std::string_view bodyView() const { return {m_body.data(), getResponseDataSize()}; }
    const std::string& getErrorBuffer() const { return m_error; }

    // Filled by the backends. Success follows from the status unless an error
    // was set.
    void setResponseCode(long status) { m_status = status; }
    void setResponseData(const void* data, size_t size);
    void setError(std::string_view error) { m_error = error; }
    // Complete transfer: succeeded when the status is 2xx and no error is set.
    void finish();

private:
    Retained<HttpRequest> m_request;
    bool m_succeeded = false;
    long m_status = 0;
    std::vector<char> m_body = std::vector<char>(1, '\0');
    std::string m_error;
};

}  // namespace eng
