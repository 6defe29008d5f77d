// The lobby's web services: the base addresses of the pay and user services
// (settings, loopback by default), sending a request with a tag, and the log
// line every reply gets before it is read.
#pragma once

#include <string>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace lobbyweb {

inline constexpr const char* SETTINGS_KEY_PAY_SERVICE = "PayServiceURL";
inline constexpr const char* SETTINGS_KEY_USER_SERVICE = "UserServiceURL";
// The loopback web services of a local run.
inline constexpr const char* DEFAULT_WEB_SERVICE = "http://127.0.0.1:9080";

std::string PayServiceUrl();
std::string UserServiceUrl();

// GET when body is null, else POST with the body.
template <class T>
void Send(T* target, const std::string& url, const char* tag, const char* body,
          void (T::*callback)(eng::HttpClient*, eng::HttpResponse*)) {
    auto* request = new eng::HttpRequest();
    request->setUrl(url);
    request->setTag(tag);
    if (body != nullptr) {
        request->setRequestType(eng::HttpRequest::Type::Post);
        request->setRequestData(body);
    } else {
        request->setRequestType(eng::HttpRequest::Type::Get);
    }
    request->setResponseCallback(target, callback);
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

// The text with the values of digest and password keys ("sign=", which
// also covers "psign=", and "PassWord=") replaced by "***", for logs.
std::string MaskSecrets(std::string text);

// Logs the tag, the status and the body (or the failure); true when the
// reply succeeded and may be read.
bool LogReply(const eng::HttpResponse* response);

}  // namespace lobbyweb
