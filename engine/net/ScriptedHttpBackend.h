// A backend for tests: rules matched by method and URL prefix give the
// reply (status and body), how many frames later it comes, or that it never
// comes, or that the completion gets no response at all. Every request is
// recorded. A request that no rule matches fails (status 0).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace eng {

class ScriptedHttpBackend : public HttpBackend {
public:
    struct Rule {
        std::string method;     // "GET", "POST" or empty for both
        std::string urlPrefix;  // matched against the start of the URL
        long status = 200;
        std::string body;
        int delayFrames = http::kDefaultScriptedDelayFrames;  // at least 1
        bool never = false;                                   // the request stays pending for good
        bool nullResponse = false;                            // the completion gets a null response
    };
    struct Sent {
        std::string method;
        std::string url;
        std::string body;
        std::vector<std::string> headers;
        std::string tag;
    };

    // Later rules win over earlier ones that match the same request.
    void addRule(const Rule& rule) { m_rules.push_back(rule); }
    void reply(const std::string& method, const std::string& urlPrefix, long status, const std::string& body,
               int delayFrames = http::kDefaultScriptedDelayFrames);
    void clearRules() { m_rules.clear(); }

    const std::vector<Sent>& sent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }
    // Requests held by "never" rules.
    size_t heldCount() const { return m_held.size(); }

    void start(Retained<HttpRequest> request, const HttpOptions& options, Done done) override;

private:
    const Rule* match(const HttpRequest& request) const;

    std::vector<Rule> m_rules;
    std::vector<Sent> m_sent;
    std::vector<Retained<HttpRequest>> m_held;
};

}  // namespace eng
