/*
 * Answers requests from a rule list without touching the network. start() records the request,
 * picks a rule, builds the response at once and lets afterFrames() hold back the done function for
 * the wanted number of frames. A request without a matching rule still gets a response, carrying
 * an error.
 */
#include "engine/net/ScriptedHttpBackend.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/core/Director.h"

namespace eng {
namespace {

// Calls the task after the given number of frames minus one: the client adds
// the last hop when it queues the delivery.
void afterFrames(int framesLeft, std::function<void()> task) {
    // With 3 frames the task is posted with 2, then with 1, and runs there: two hops, and the
    // client's own post makes the third.
    if (framesLeft <= 1) {
        task();
        return;
    }
    Director::shared().post(
        [framesLeft, task = std::move(task)]() mutable { afterFrames(framesLeft - 1, std::move(task)); });
}

}  // namespace

void ScriptedHttpBackend::reply(const std::string& method, const std::string& urlPrefix, long status,
                                const std::string& body, int delayFrames) {
    Rule rule;
    rule.method = method;
    rule.urlPrefix = urlPrefix;
    rule.status = status;
    rule.body = body;
    rule.delayFrames = delayFrames;
    addRule(rule);
}

const ScriptedHttpBackend::Rule* ScriptedHttpBackend::match(const HttpRequest& request) const {
    // Walks backwards so that the rule added last wins.
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it) {
        const bool methodOk = it->method.empty() || it->method == request.methodName();
        // An empty urlPrefix compares zero characters and so matches every URL.
        if (methodOk && request.getUrl().compare(0, it->urlPrefix.size(), it->urlPrefix) == 0) {
            return &*it;
        }
    }
    return nullptr;
}

void ScriptedHttpBackend::start(Retained<HttpRequest> request, const HttpOptions& options, Done done) {
    m_sent.push_back({request->methodName(), request->getUrl(), request->bodyText(), request->getHeaders(),
                      request->getTag()});
    const Rule* rule = match(*request);
    if (rule && rule->never) {
        // The done function is dropped uncalled, so the client goes on counting this request as
        // pending.
        m_held.push_back(request);
        return;
    }
    Retained<HttpResponse> response;
    if (!rule) {
        response = new HttpResponse(request.get());
        response->release();
        response->setError("no scripted reply for " + request->getUrl());
    } else if (!rule->nullResponse) {
        response = new HttpResponse(request.get());
        response->release();
        response->setResponseCode(rule->status);
        if (rule->body.size() > options.maxBodyBytes) {
            response->setError("reply body larger than the size limit");
        } else {
            response->setResponseData(rule->body.data(), rule->body.size());
        }
    }
    // Still null for a nullResponse rule; done is then called with null.
    if (response) {
        response->finish();
    }
    // A delay of 0 or less counts as 1.
    const int delay = rule ? std::max(1, rule->delayFrames) : 1;
    afterFrames(delay, [done = std::move(done), response]() { done(response); });
}

}  // namespace eng
