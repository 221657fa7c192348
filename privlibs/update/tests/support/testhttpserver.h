#pragma once
// A small HTTP server for the update tests: listens on 127.0.0.1 at a port
// the system picks, answers one connection at a time on a thread of its
// own, and stops after a number of requests or a lifetime, whichever comes
// first, so a test that goes wrong never leaves it running.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatetest {

struct HttpAnswer {
    enum Kind {
        kReply,    // status line, Content-Length, body
        kSilent,   // reads the request, then never answers
        kStream,   // streams streamBytes bytes of "x" without a length
    };
    Kind kind = kReply;
    int status = 200;
    std::string body;
    std::string location;  // a Location header (redirects)
    size_t streamBytes = 0;
};

class TestHttpServer {
public:
    using Handler = std::function<HttpAnswer(const std::string& target)>;

    explicit TestHttpServer(Handler handler, int maxRequests = 8, int lifetimeMs = 30000);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool IsListening() const { return m_listen >= 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string BaseAddress() const;
    // The request targets received, in order ("/check.php?product=...").
    std::vector<std::string> Targets() const;
    size_t BytesStreamed() const { return m_streamed.load(); }
    // Called on the server's thread whenever a request arrived, before it
    // is answered (tests look at the screen then).
    void OnRequest(std::function<void()> hook) { m_onRequest = std::move(hook); }

private:
    void Run(int maxRequests, int lifetimeMs);
    void Serve(int client);
    bool StillRunning() const;

    Handler m_handler;
    std::function<void()> m_onRequest;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_streamed{0};
    std::chrono::steady_clock::time_point m_deadline;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::thread m_thread;
};

// Fixed text answers by request.
inline TestHttpServer::Handler AnswerWith(const std::string& body)
{
    return [body](const std::string&) {
        HttpAnswer answer;
        answer.body = body;
        return answer;
    };
}

} // namespace updatetest
