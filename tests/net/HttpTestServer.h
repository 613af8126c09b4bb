// A small HTTP/1.1 server for tests: it listens on 127.0.0.1 on a port the
// system picks, serves every connection on a thread of its own (one request
// per connection) and answers with what the test's handler returns.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/Loopback.h"

// The constructor opens the listener and starts an accept loop, which hands each client socket to
// a worker that parses the request, records it, calls the handler and sends the response. Workers
// and the accept loop share the request log and the worker list under one mutex, and watch one
// atomic stop flag in their waits. A response carries its raw bytes plus optional limits, so a
// test can cut it short or hold it midway. Destruction raises the flag and joins the threads
// before the listener is closed.
struct HttpTestRequest {
    std::string method;
    std::string target;                         // path and query as sent
    std::vector<std::string> headerLines;       // "Key: value", as sent
    std::map<std::string, std::string> headers; // lower-case key -> value
    std::string body;

    // A missing header and one with an empty value both give "".
    std::string Header(const std::string& lowerKey) const {
        auto it = headers.find(lowerKey);
        return it == headers.end() ? "" : it->second;
    }
};

struct HttpTestResponse {
    std::string bytes;             // the whole response as sent
    size_t sendOnly = std::string::npos;  // send only this many bytes, then close
    // If sendOnly is smaller than this, the pause point is never reached.
    size_t pauseAt = std::string::npos;   // after this many bytes wait for *resume
    // Not owned; the flag must stay alive until the worker has finished with it. When null, there
    // is no wait.
    std::atomic<bool>* resume = nullptr;
};

// A complete response with Content-Length and "Connection: close".
inline HttpTestResponse HttpReply(int status, const std::string& body, const std::string& extraHeaders = "") {
    HttpTestResponse r;
    // The blank line's "\r\n" follows extraHeaders directly, so each extra header must bring its
    // own line ending, as in "X-A: 1\r\n".
    r.bytes = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    return r;
}

class HttpTestServer {
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    explicit HttpTestServer(Handler handler) : m_handler(std::move(handler)) {
        m_listener = Loopback_Listen(&m_port);
        // Started last, because the loop uses the listener and the other members at once.
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~HttpTestServer() {
        m_stop.store(true);
        // Once the acceptor has ended, no worker can be added, so the list taken below is
        // complete.
        m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            workers.swap(m_workers);
        }
        // Joined without the lock, since a worker may still need it to record its request.
        for (std::thread& t : workers) t.join();
        close(m_listener);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    std::vector<HttpTestRequest> Requests() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }

    // A loopback port that nothing listens on.
    static int ClosedPort() {
        int port = 0;
        close(Loopback_Listen(&port));
        return port;
    }

private:
    void AcceptLoop() {
        while (!m_stop.load()) {
            pollfd p{m_listener, POLLIN, 0};
            // The 20 ms limit lets the loop notice m_stop even when no client connects.
            if (poll(&p, 1, 20) <= 0) continue;
            int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard<std::mutex> hold(m_lock);
            m_workers.emplace_back([this, client] { Serve(client); });
        }
    }

    // Reads with a short poll so that a stopping server never hangs.
    bool ReadMore(int client, std::string& into) {
        // Each call waits through at most 500 polls of 20 ms, about ten seconds. False covers
        // timeout, stop, a closed peer and a receive error alike.
        for (int waited = 0; waited < 10000 && !m_stop.load(); waited += 20) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char chunk[16384];
            ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            into.append(chunk, size_t(n));
            return true;
        }
        return false;
    }

    void Serve(int client) {
        std::string in;
        size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadMore(client, in)) return (void)close(client);
        }
        HttpTestRequest request;
        std::string head = in.substr(0, end);
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        size_t s1 = first.find(' '), s2 = first.rfind(' ');
        request.method = first.substr(0, s1);
        // For "GET /a?b=1 HTTP/1.1", s1 is 3 and s2 is 10, so six characters from index 4 give
        // "/a?b=1".
        request.target = first.substr(s1 + 1, s2 - s1 - 1);
        while (lineEnd != std::string::npos) {
            size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            request.headerLines.push_back(line);
            std::string key = line.substr(0, colon);
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            size_t v = line.find_first_not_of(' ', colon + 1);
            // A repeated key keeps its last value here, while headerLines keeps every line.
            request.headers[key] = v == std::string::npos ? "" : line.substr(v);
        }
        // Without the header this is 0, and the body is just what arrived after the blank line.
        size_t want = size_t(std::atoll(request.Header("content-length").c_str()));
        request.body = in.substr(end + 4);
        while (request.body.size() < want && ReadMore(client, request.body)) {
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // Recorded before the handler runs, so a client that has its response will find its
            // request in Requests().
            m_requests.push_back(request);
        }
        HttpTestResponse response = m_handler(request);
        size_t total = std::min(response.sendOnly, response.bytes.size());
        for (size_t sent = 0;;) {
            // Tested before the exit check, so a pauseAt equal to total still waits after the last
            // byte, before the connection's end is signalled.
            if (sent == response.pauseAt && response.resume != nullptr) {
                while (!response.resume->load() && !m_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (sent >= total) break;
            size_t piece = total - sent;
            // Stops the piece exactly at the pause point: with total 100 and pauseAt 40, at most
            // 40 bytes go first, then the remaining 60 after the wait.
            if (sent < response.pauseAt && response.pauseAt < total) piece = response.pauseAt - sent;
            ssize_t n = send(client, response.bytes.data() + sent, piece, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        // Ends only the sending side: the client sees the end of the response while this side can
        // still read until it closes.
        shutdown(client, SHUT_WR);
        // Let the client read everything before the socket goes.
        std::string rest;
        while (ReadMore(client, rest)) {
        }
        close(client);
    }

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
    std::vector<HttpTestRequest> m_requests;
};
