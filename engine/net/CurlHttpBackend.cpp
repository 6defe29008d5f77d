// The libcurl backend: a worker thread drives a multi handle with every
// transfer in flight; a finished transfer becomes an HttpResponse handed to
// the client's done function on the worker thread.
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"

namespace eng {
namespace {

// Lives on the heap behind a unique_ptr and stays at one address: once setUp() has run, the easy
// handle holds raw pointers to errorText, body, headers and the object itself, so moving it would
// leave libcurl writing to old memory.
struct Transfer {
    // Copied on the main thread so that the worker never reads the request.
    std::string url;
    bool post = false;
    std::vector<char> body;
    curl_slist* headers = nullptr;
    HttpOptions options;

    Retained<HttpRequest> request;
    HttpBackend::Done done;

    // Null until setUp() runs on the worker.
    CURL* easy = nullptr;
    std::vector<char> received;
    // Set by onBody() and read by finish(), which needs it to tell a cut-off reply from other
    // write errors.
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (headers) {
            curl_slist_free_all(headers);
        }
        if (easy) {
            curl_easy_cleanup(easy);
        }
    }
};

// Write callback, run on the worker inside curl_multi_perform. Returning a count other than the
// one offered ends the transfer. With a limit of 100 and 90 bytes received, a piece of 10 is kept
// and a piece of 11 cuts the transfer off.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->received.size() + bytes > transfer->options.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // cuts the transfer off
    }
    transfer->received.insert(transfer->received.end(), data, data + bytes);
    return bytes;
}

class CurlHttpBackend : public HttpBackend {
public:
    // The worker is not started here but by the first start(), so an unused backend costs no
    // thread.
    CurlHttpBackend() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
    }

    ~CurlHttpBackend() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        if (m_multi) {
            // Ends a poll in progress, so the join below need not wait out its timeout of up to
            // 1000 ms.
            curl_multi_wakeup(m_multi);
        }
        if (m_worker.joinable()) {
            m_worker.join();
        }
        // Transfers still queued or in flight are dropped without a reply.
        for (auto& transfer : m_active) {
            // After the join no other thread touches m_active. Each easy handle has to leave the
            // multi handle before its Transfer cleans it up, and the multi handle goes last.
            curl_multi_remove_handle(m_multi, transfer->easy);
        }
        m_active.clear();
        m_incoming.clear();
        if (m_multi) {
            curl_multi_cleanup(m_multi);
        }
    }

    void start(Retained<HttpRequest> request, const HttpOptions& options, Done done) override {
        auto transfer = std::make_unique<Transfer>();
        transfer->url = request->getUrl();
        transfer->post = request->getRequestType() == HttpRequest::Type::Post;
        transfer->body = request->getRequestData();
        for (const std::string& line : request->getHeaders()) {
            // libcurl copies the line, so the list does not depend on the request's strings.
            transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        }
        transfer->options = options;
        // Moved only after the copies above, which read through it.
        transfer->request = std::move(request);
        transfer->done = std::move(done);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_incoming.push_back(std::move(transfer));
            // True only for the first transfer. The new thread blocks on m_mutex until this scope
            // ends and then finds the transfer already queued.
            if (!m_worker.joinable()) {
                m_worker = std::thread([this] { run(); });
            }
        }
        // Comes after the push, so the woken worker sees the transfer. A wakeup sent while the
        // worker is not polling makes its next poll return at once and is not lost.
        curl_multi_wakeup(m_multi);
    }

private:
    bool setUp(Transfer& t) {
        t.easy = curl_easy_init();
        if (!t.easy) {
            return false;
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        // Keeps libcurl from using signals for timeouts, which do not mix with threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        // The string form exists from libcurl 7.85.0 (0x075500); older headers only know the bit
        // mask.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        // A 302 therefore comes back as the reply itself, with its status, and counts as not
        // succeeded.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.options.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.options.totalTimeoutMs);
        // Refuses a reply whose announced length is over the limit; onBody() catches the bodies
        // that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.options.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (t.headers) {
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        }
        if (t.post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // libcurl does not copy these bytes, so t.body must stay unchanged until the transfer
            // ends. The explicit size lets the body contain NUL bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        return true;
    }

    void finish(Transfer& t, CURLcode code) {
        Retained<HttpResponse> response(new HttpResponse(t.request.get()));
        response->release();  // the Retained holds the only reference
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // Stays 0 when no reply line arrived. A transfer that breaks off in the body can still
        // carry 200 here; the error text set below is what makes it a failure.
        response->setResponseCode(status);
        // Tested before the general case because a cut-off by onBody() arrives as a plain write
        // error, whose text would hide the real reason.
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response->setError("reply body larger than the size limit");
        } else if (code != CURLE_OK) {
            response->setError(t.errorText[0] ? t.errorText : curl_easy_strerror(code));
        } else {
            response->setResponseData(t.received.data(), t.received.size());
        }
        // Has to follow the setters, since success is worked out from the status and error they
        // stored.
        response->finish();
        // The references move into the done function, which sends them to
        // the main thread; nothing is released here.
        HttpBackend::Done done = std::move(t.done);
        t.request = nullptr;  // the response still holds the request
        done(std::move(response));
    }

    // Each round takes in new transfers, lets libcurl move data, hands out what finished and then
    // sleeps. The lock covers only the stop test and the swap, so start() never waits for network
    // work or for a done function.
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop) {
                    return;
                }
                incoming.swap(m_incoming);
            }
            for (auto& transfer : incoming) {
                if (!setUp(*transfer)) {
                    finish(*transfer, CURLE_FAILED_INIT);
                    continue;
                }
                curl_multi_add_handle(m_multi, transfer->easy);
                m_active.push_back(std::move(transfer));
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                // Both values are copied out first, because removing the handle invalidates the
                // message.
                CURL* easy = message->easy_handle;
                const CURLcode code = message->data.result;
                curl_multi_remove_handle(m_multi, easy);
                for (size_t i = 0; i < m_active.size(); ++i) {
                    if (m_active[i]->easy == easy) {
                        // Taken out of m_active before finish() runs; the Transfer, and with it
                        // the easy handle, is freed when this block ends.
                        std::unique_ptr<Transfer> done = std::move(m_active[i]);
                        m_active.erase(m_active.begin() + long(i));
                        finish(*done, code);
                        break;
                    }
                }
            }
            // Sleeps until a socket is ready, a wakeup comes or a second has passed.
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
    }

    // While the worker runs, curl_multi_wakeup is the one call other threads make on this handle.
    CURLM* m_multi = nullptr;
    std::mutex m_mutex;
    bool m_stop = false;
    std::thread m_worker;
    std::vector<std::unique_ptr<Transfer>> m_incoming;  // guarded by m_mutex
    std::vector<std::unique_ptr<Transfer>> m_active;    // worker only
};

}  // namespace

std::unique_ptr<HttpBackend> makeCurlHttpBackend() {
    return std::make_unique<CurlHttpBackend>();
}

}  // namespace eng
