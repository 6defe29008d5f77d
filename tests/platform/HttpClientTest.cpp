// The HTTP client against a loopback server on an ephemeral port, and the
// scripted backend: replies arrive on the main thread, in a frame, never
// inside send, and the request's target lives until its reply.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/test/EngineHarness.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

// Sends requests through the shared HttpClient and checks when, on which thread and with what
// content the reply arrives. The fixture raises one flag while it sends and another while it steps
// frames; the target copies both, with the response, into this record. One half of the tests uses
// curl against a server inside the process, the other a scripted backend whose delays count in
// frames. As send gives up its own references at once, the target's destructor shows how long the
// client kept the request.
struct Reply {
    bool arrived = false;
    bool nullResponse = false;
    bool succeeded = false;
    long status = 0;
    std::string body;
    size_t size = 0;
    std::string error;
    std::string tag;
    bool onMainThread = false;
    bool duringFrame = false;
    bool duringSend = false;
};

// Flags the test keeps so that the target can tell where it was called.
struct CallContext {
    // Raised around stepFrames alone, so a callback from another moment finds it false.
    bool stepping = false;
    bool sending = false;
    // Taken when the fixture is built, on the thread that then runs the test.
    std::thread::id mainThread = std::this_thread::get_id();
};

// The object destroys itself through its reference count, so it reports into variables of the
// fixture, which outlive it. It owns none of the three pointers.
class ReplyTarget : public eng::Ref {
public:
    ReplyTarget(Reply* reply, CallContext* context, bool* destroyed)
        : m_reply(reply), m_context(context), m_destroyed(destroyed) {}
    ~ReplyTarget() override { *m_destroyed = true; }

    void onReply(HttpClient*, HttpResponse* response) {
        m_reply->arrived = true;
        // Where the call came from is noted before the null check, so a null response records that
        // as well.
        m_reply->onMainThread = std::this_thread::get_id() == m_context->mainThread;
        m_reply->duringFrame = m_context->stepping;
        m_reply->duringSend = m_context->sending;
        if (!response) {
            m_reply->nullResponse = true;
            return;
        }
        m_reply->succeeded = response->isSucceed();
        m_reply->status = response->getResponseCode();
        // The explicit size keeps NUL bytes inside a body, which a plain C string assignment would
        // cut off.
        m_reply->body.assign(response->getResponseData(), response->getResponseDataSize());
        m_reply->size = response->getResponseDataSize();
        m_reply->error = response->getErrorBuffer();
        m_reply->tag = response->getTag();
        // The hidden NUL after the body.
        EXPECT_EQ(response->getResponseData()[response->getResponseDataSize()], '\0');
    }

private:
    Reply* m_reply;
    CallContext* m_context;
    bool* m_destroyed;
};

class HttpFixture : public eng::test::EngineTest {
protected:
    // Sends one request whose target only the request keeps alive.
    void send(const std::string& url, HttpRequest::Type type = HttpRequest::Type::Get,
              const std::string& body = {}, const std::string& tag = "tag",
              std::vector<std::string> headers = {}) {
        // Both objects start with one reference, which belongs to this method until the two
        // release calls at its end.
        auto* target = new ReplyTarget(&m_reply, &m_context, &m_targetDestroyed);
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setRequestData(body);
        request->setTag(tag);
        request->setHeaders(std::move(headers));
        request->setResponseCallback(target, &ReplyTarget::onReply);
        // Raised for the send call alone: a client that answered inside it would leave duringSend
        // true in the record.
        m_context.sending = true;
        HttpClient::getInstance()->send(request);
        m_context.sending = false;
        // From here the client's reference keeps the request, and the request's reference keeps
        // the target. The target's destruction thus tells that the request was let go.
        request->release();
        target->release();
    }

    // Steps frames until the reply came (real transfers take real time).
    bool waitForReply(int limitMs = 10000) {
        // The steady clock does not jump when the system time is changed, so the limit holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!m_reply.arrived && std::chrono::steady_clock::now() < end) {
            m_context.stepping = true;
            engine().stepFrames(1);
            m_context.stepping = false;
            // Real time passes here for the transfer. The frame flag is down again, so a callback
            // that came from another thread during the pause would be noticed.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_reply.arrived;
    }

    void expectDeliveredProperly() {
        EXPECT_TRUE(m_reply.onMainThread);
        EXPECT_TRUE(m_reply.duringFrame);
        EXPECT_FALSE(m_reply.duringSend);
        // Valid for one request at a time: the flag belongs to the fixture and not to a certain
        // target.
        EXPECT_TRUE(m_targetDestroyed) << "the target must go once its reply ran";
        EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
    }

    void TearDown() override {
        // The client is shared by the tests of this process. Without this reset, the next one
        // would start with the last backend and, say, a time-out of 150 ms.
        HttpClient::getInstance()->setBackend(nullptr);
        HttpClient::getInstance()->setOptions({});
        eng::test::EngineTest::TearDown();
    }

    Reply m_reply;
    CallContext m_context;
    bool m_targetDestroyed = false;
};

// ---- Real transfers against a loopback server ------------------------------

class LoopbackServer {
public:
    LoopbackServer() {
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // The answer joins the body and its content type with a bar, so one comparison covers
        // both.
        m_server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body + "|" + req.get_header_value("Content-Type"), "text/plain");
        });
        m_server.Get("/header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Sign"), "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Holds the reply until the destructor sets the flag, at most 5 seconds. The predicate
            // keeps a spurious wake-up from ending the wait early.
            m_released.wait_for(lock, std::chrono::seconds(5), [this] { return m_release; });
            res.set_content("late", "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // A chunked reply does not announce its length, so the client can notice the excess just
        // from the bytes that arrive: 4 parts of 1024, 4096 in all.
        m_server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string part(1024, 'y');
                for (int i = 0; i < 4; ++i) {
                    sink.write(part.data(), part.size());
                }
                sink.done();
                return true;
            });
        });
        // Binding happens before the thread starts, so the port is known to url() from the
        // beginning.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Requests and stop() both count on a server that is already running, so the constructor
        // waits for it.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        {
            // A handler may still be waiting in the slow route. It is released before the server
            // stops, or the join could take the rest of its 5 seconds.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        m_server.stop();
        // Destroying a thread that is still joinable would end the process.
        m_thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    // Guarded by m_mutex, as the handler reads it on a server thread while the destructor writes
    // it.
    bool m_release = false;
};

// A port with nobody listening: bound once, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The address structure holds the port in network byte order.
    return ntohs(addr.sin_port);
}

// The server is a member, so it is up before SetUp runs and goes after TearDown, when the client
// has already let go of its curl backend.
class CurlHttpTest : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        HttpClient::getInstance()->setBackend(eng::makeCurlHttpBackend());
    }
    LoopbackServer m_server;
};

TEST_F(CurlHttpTest, GetDeliversBodyOnMainThreadInAFrame) {
    send(m_server.url("/hello"), HttpRequest::Type::Get, {}, "GET hello");
    // No frame has been stepped yet, so even a transfer that is already complete must not have
    // been reported.
    EXPECT_FALSE(m_reply.arrived);
    EXPECT_FALSE(m_targetDestroyed) << "the request keeps its target until the reply";
    ASSERT_TRUE(waitForReply());
    EXPECT_TRUE(m_reply.succeeded);
    EXPECT_EQ(m_reply.status, 200);
    EXPECT_EQ(m_reply.body, "hello world");
    // The NUL that follows the 11 characters is not counted.
    EXPECT_EQ(m_reply.size, 11u);
    EXPECT_EQ(m_reply.tag, "GET hello");
    expectDeliveredProperly();
}

TEST_F(CurlHttpTest, PostSendsBodyAsGiven) {
    // Key=value bodies go out unencoded, as a form.
    send(m_server.url("/echo"), HttpRequest::Type::Post, "m=GetPayProduct&payTypeID=6&n=a b");
    ASSERT_TRUE(waitForReply());
    EXPECT_TRUE(m_reply.succeeded);
    // The space in "a b" arrives as a space, not encoded. The content type was not set by the
    // test, so it comes from the client's side.
    EXPECT_EQ(m_reply.body, "m=GetPayProduct&payTypeID=6&n=a b|application/x-www-form-urlencoded");
    expectDeliveredProperly();
}

TEST_F(CurlHttpTest, HeadersAreSent) {
    // A header is given as one whole line, name and value together.
    send(m_server.url("/header"), HttpRequest::Type::Get, {}, "tag", {"X-Sign: abc123"});
    ASSERT_TRUE(waitForReply());
    EXPECT_EQ(m_reply.body, "abc123");
}

TEST_F(CurlHttpTest, FailuresAreDeliveredAsFailures) {
    struct Case {
        const char* name;
        std::string url;
        eng::HttpOptions options;
        long status;
        const char* errorPart;  // empty: no error text expected
    };
    eng::HttpOptions shortTimeout;
    // Far below the up to 5 seconds the slow route holds its reply.
    shortTimeout.totalTimeoutMs = 150;
    eng::HttpOptions smallCap;
    // Both large routes send 4096 bytes, about four times this cap.
    smallCap.maxBodyBytes = 1000;
    // Status 0 means that no HTTP answer came. The oversized rows keep 200, since the status line
    // arrived before the body was refused. Some error parts leave out their first letter, so that
    // "onnect" matches both Connect and connect.
    const Case cases[] = {
        {"status 404", m_server.url("/missing"), {}, 404, ""},
        {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", {}, 0, "onnect"},
        {"time-out", m_server.url("/slow"), shortTimeout, 0, "timed out"},
        {"oversized body", m_server.url("/big"), smallCap, 200, "size limit"},
        {"oversized chunked body", m_server.url("/big-chunked"), smallCap, 200, "size limit"},
        {"not http", "file:///etc/hostname", {}, 0, "rotocol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // waitForReply would return at once on the arrived flag of the row before.
        m_reply = {};
        m_targetDestroyed = false;
        // Set before the send, so that the row's own time-out and cap are in force for its
        // request.
        HttpClient::getInstance()->setOptions(c.options);
        send(c.url);
        ASSERT_TRUE(waitForReply());
        EXPECT_FALSE(m_reply.succeeded);
        EXPECT_EQ(m_reply.status, c.status);
        // Rows with an error text hand on no body. The 404 row is a complete exchange: it counts
        // as not succeeded, yet its body arrives.
        if (*c.errorPart) {
            EXPECT_NE(m_reply.error.find(c.errorPart), std::string::npos) << m_reply.error;
            EXPECT_EQ(m_reply.size, 0u) << "a refused body is not handed on";
        } else {
            EXPECT_EQ(m_reply.body, "not here");
        }
        expectDeliveredProperly();
    }
}

// ---- Scripted backend --------------------------------------------------------

class ScriptedHttpTest : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        auto backend = std::make_unique<eng::ScriptedHttpBackend>();
        // The client takes over the backend, so this pointer is good until TearDown puts another
        // in its place.
        m_backend = backend.get();
        HttpClient::getInstance()->setBackend(std::move(backend));
    }
    // Steps an exact number of frames, where waitForReply steps as many as it takes; the scripted
    // delays are counted in frames.
    void step(int frames) {
        m_context.stepping = true;
        engine().stepFrames(frames);
        m_context.stepping = false;
    }
    eng::ScriptedHttpBackend* m_backend = nullptr;
};

TEST_F(ScriptedHttpTest, ReplyComesAfterItsDelayInFrames) {
    // The rule names the beginning of the address, so the longer one below matches. The delay is 3
    // frames: nothing after two, the reply in the third.
    m_backend->reply("POST", "http://pay/", 200, "{\"ResultCode\":0}", 3);
    send("http://pay/MobileRequestProcess.ashx", HttpRequest::Type::Post, "m=GetPayProduct", "POST PayList");
    step(2);
    EXPECT_FALSE(m_reply.arrived);
    EXPECT_FALSE(m_targetDestroyed);
    step(1);
    ASSERT_TRUE(m_reply.arrived);
    EXPECT_TRUE(m_reply.succeeded);
    EXPECT_EQ(m_reply.body, "{\"ResultCode\":0}");
    EXPECT_EQ(m_reply.tag, "POST PayList");
    expectDeliveredProperly();

    ASSERT_EQ(m_backend->sent().size(), 1u);
    EXPECT_EQ(m_backend->sent()[0].method, "POST");
    EXPECT_EQ(m_backend->sent()[0].body, "m=GetPayProduct");
}

TEST_F(ScriptedHttpTest, RulesMatchByMethodAndPrefix) {
    // An empty method matches any method.
    m_backend->reply("", "http://a/", 200, "any");
    m_backend->reply("GET", "http://a/x", 500, "later rule wins");
    struct Case {
        HttpRequest::Type type;
        const char* url;
        bool succeeded;
        long status;
    };
    // GET for /x/1 fits both rules and takes the later one, 500. POST fits the first rule alone,
    // and so does /y, which lacks the longer prefix. An address without a rule fails with status 0
    // and does not hang.
    const Case cases[] = {
        {HttpRequest::Type::Get, "http://a/x/1", false, 500},
        {HttpRequest::Type::Post, "http://a/x/1", true, 200},
        {HttpRequest::Type::Get, "http://a/y", true, 200},
        {HttpRequest::Type::Get, "http://b/", false, 0},  // unmatched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        m_reply = {};
        send(c.url, c.type);
        // A rule without a delay answers in the next frame, and so does the failure for an
        // unmatched address.
        step(1);
        ASSERT_TRUE(m_reply.arrived);
        EXPECT_EQ(m_reply.succeeded, c.succeeded);
        EXPECT_EQ(m_reply.status, c.status);
    }
}

TEST_F(ScriptedHttpTest, NeverAndNullResponses) {
    eng::ScriptedHttpBackend::Rule never;
    never.urlPrefix = "http://never/";
    never.never = true;
    m_backend->addRule(never);
    send("http://never/1");
    // Thirty frames without a reply, and the request is still held, which keeps its target alive
    // too.
    step(30);
    EXPECT_FALSE(m_reply.arrived);
    EXPECT_EQ(m_backend->heldCount(), 1u);
    EXPECT_FALSE(m_targetDestroyed);

    eng::ScriptedHttpBackend::Rule null;
    null.urlPrefix = "http://null/";
    null.nullResponse = true;
    m_backend->addRule(null);
    // Both targets report into the same flag. Its value is saved for the first one and then
    // cleared, so that a later true belongs to the second, the first still being held.
    bool firstDestroyed = m_targetDestroyed;
    m_targetDestroyed = false;
    send("http://null/1");
    step(1);
    ASSERT_TRUE(m_reply.arrived);
    // The callback runs even when there is no response object, so a handler has to expect null.
    EXPECT_TRUE(m_reply.nullResponse);
    EXPECT_TRUE(m_targetDestroyed);
    EXPECT_FALSE(firstDestroyed);
}

TEST_F(ScriptedHttpTest, RequestWithoutUrlFails) {
    send("");
    // Even a request that cannot be sent fails in a frame and not inside send, so callers see one
    // order of events.
    EXPECT_FALSE(m_reply.arrived);
    step(1);
    ASSERT_TRUE(m_reply.arrived);
    EXPECT_FALSE(m_reply.succeeded);
    // The client itself turns the request down; the backend does not get to see it.
    EXPECT_TRUE(m_backend->sent().empty());
}

}  // namespace
