// One HTTP request: URL, method, body bytes (sent as given), headers, a tag,
// the completion (a target and its member callback) and user data.
//
//     auto* request = new eng::HttpRequest();
//     request->setUrl(url);
//     request->setRequestType(eng::HttpRequest::Type::Post);
//     request->setRequestData(body.data(), body.size());
//     request->setResponseCallback(this, &MyLayer::onReply);
//     eng::HttpClient::getInstance()->send(request);
//     request->release();
//
// The request keeps its target alive until the completion has run, so a reply
// that comes after a dialog closed still reaches that dialog.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post };

    HttpRequest() = default;
    // An autoreleased request.
    static HttpRequest* create();

    void setUrl(std::string_view url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    const char* methodName() const { return m_type == Type::Post ? "POST" : "GET"; }

    void setRequestData(const void* data, size_t size);
    void setRequestData(std::string_view text) { setRequestData(text.data(), text.size()); }
    const std::vector<char>& getRequestData() const { return m_body; }
    std::string bodyText() const { return std::string(m_body.begin(), m_body.end()); }

    // Lines of the form "Name: value".
    void setHeaders(std::vector<std::string> headers) { m_headers = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return m_headers; }

    void setTag(std::string_view tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }

    // Not owned, not read by the client.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    // The completion: target->callback(client, response). The target is
    // retained until the completion has run (or the request is destroyed).
    template <class T>
    void setResponseCallback(T* target, void (T::*callback)(HttpClient*, HttpResponse*)) {
        m_target = target;
        if (target && callback) {
            m_callback = [target, callback](HttpClient* client, HttpResponse* response) {
                (target->*callback)(client, response);
            };
        } else {
            m_callback = nullptr;
        }
    }
    Ref* getTarget() const { return m_target.get(); }
    bool hasCallback() const { return static_cast<bool>(m_callback); }

    // Runs the completion once and lets the target go. Main thread.
    void complete(HttpClient* client, HttpResponse* response);

private:
    std::string m_url;
    Type m_type = Type::Get;
    std::vector<char> m_body;
    std::vector<std::string> m_headers;
    std::string m_tag;
    void* m_userData = nullptr;
    Retained<Ref> m_target;
    std::function<void(HttpClient*, HttpResponse*)> m_callback;
};

}  // namespace eng
