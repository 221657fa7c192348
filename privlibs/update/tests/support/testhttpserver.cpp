/*
 * Serves HTTP on the loopback address from a thread of its own, for tests of the update check. The
 * constructor binds to a port the system picks, reads that port back, sets the deadline and starts
 * Run. Run accepts one connection at a time and hands it to Serve. Serve reads the request head,
 * records the target under the mutex, calls the hook and the handler, then sends a full reply, a
 * stream with no length, or nothing. Every wait loop polls in 50 ms steps and checks StillRunning,
 * so both the stop flag set by the destructor and the lifetime end them promptly.
 */
#include "support/testhttpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>

namespace updatetest {

namespace {

// True only when poll reports the socket readable within ms milliseconds; a timeout or an error
// both give false.
bool WaitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// send may write part of the buffer, so the loop advances past what was sent. MSG_NOSIGNAL turns a
// peer that has closed into an error return instead of a SIGPIPE signal.
bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Reason phrase for the status line; any status without a case gets the word "Status".
const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

// If any socket step fails, the server is left with m_listen at -1, port 0 and no thread, so
// IsListening reports false.
TestHttpServer::TestHttpServer(Handler handler, int maxRequests, int lifetimeMs) : m_handler(std::move(handler))
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below reads back the one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listen, 8) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listen >= 0)
            close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs);
    // The thread uses this object; the destructor joins it before any member is destroyed.
    m_thread = std::thread([this, maxRequests, lifetimeMs] { Run(maxRequests, lifetimeMs); });
}

TestHttpServer::~TestHttpServer()
{
    // Setting the stop flag ends every wait loop within about one 50 ms poll, so the join does not
    // hang.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
}

std::string TestHttpServer::BaseAddress() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

std::vector<std::string> TestHttpServer::Targets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

bool TestHttpServer::StillRunning() const
{
    return !m_stop && std::chrono::steady_clock::now() < m_deadline;
}

void TestHttpServer::Run(int maxRequests, int)
{
    // Only connections actually served count toward maxRequests; timed-out waits and failed
    // accepts just loop again.
    for (int served = 0; served < maxRequests && StillRunning();) {
        if (!WaitReadable(m_listen, 50))
            continue;
        const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Serve(client);
        close(client);
        ++served;
    }
}

void TestHttpServer::Serve(int client)
{
    std::string head;
    char buffer[4096];
    // Reading stops at the blank line ending the head, at 16384 bytes, or when the server stops.
    // The request body is never read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && StillRunning()) {
        if (!WaitReadable(client, 50))
            continue;
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        // The peer closed or recv failed before the head was complete: nothing is recorded and
        // nothing is answered.
        if (got <= 0)
            return;
        head.append(buffer, size_t(got));
    }
    // "GET <target> HTTP/1.1"
    const size_t first = head.find(' ');
    const size_t second = first == std::string::npos ? first : head.find(' ', first + 1);
    const std::string target = second == std::string::npos ? std::string() : head.substr(first + 1, second - first - 1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets.push_back(target);
    }
    // The hook runs on this thread, before the handler chooses the answer.
    if (m_onRequest)
        m_onRequest();
    const HttpAnswer answer = m_handler(target);

    if (answer.kind == HttpAnswer::kSilent) {
        // Until the client gives up (it closes) or the server stops.
        while (StillRunning()) {
            // recv returning 0 or less means the client closed or failed, which ends the silent
            // wait.
            if (WaitReadable(client, 50) && recv(client, buffer, sizeof(buffer), 0) <= 0)
                return;
        }
        return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
    if (!answer.location.empty())
        reply += "Location: " + answer.location + "\r\n";
    // Only a plain reply gets a length. A stream has none, so its end is marked by the connection
    // closing.
    if (answer.kind == HttpAnswer::kReply)
        reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    reply += "Content-Type: text/plain\r\nConnection: close\r\n\r\n";
    if (answer.kind == HttpAnswer::kReply) {
        reply += answer.body;
        SendAll(client, reply.data(), reply.size());
        return;
    }
    if (!SendAll(client, reply.data(), reply.size()))
        return;
    // Streaming goes in 64 KiB pieces: 150000 bytes go out as 65536, 65536 and 18928.
    const std::string chunk(64 * 1024, 'x');
    for (size_t left = answer.streamBytes; left > 0 && StillRunning();) {
        const size_t part = std::min(left, chunk.size());
        if (!SendAll(client, chunk.data(), part))
            return;
        // m_streamed is atomic, so a test can read BytesStreamed from its own thread while this
        // one sends.
        m_streamed += part;
        left -= part;
    }
}

} // namespace updatetest
