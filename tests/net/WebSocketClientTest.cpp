// The WebSocket client against scripted servers of the test's own on
// 127.0.0.1: refused upgrades, messages in one piece whatever their size,
// and the server's close frame.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "runner/net/SocketServer.h"
#include "runner/net/WebSocket.h"
#include "tests/net/Loopback.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// Accepts one connection, reads the upgrade request and runs the script on it.
class ScriptedServer {
public:
    explicit ScriptedServer(std::function<void(int client, const std::string& key)> script) {
        m_listener = Loopback_Listen(&port, 1);
        m_thread = std::thread([this, script] {
            pollfd p{m_listener, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return;
            const int client = accept(m_listener, nullptr, nullptr);
            std::string request;
            char chunk[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                request.append(chunk, size_t(n));
            }
            m_request = request;
            const size_t at = request.find("Sec-WebSocket-Key: ");
            const std::string key =
                at == std::string::npos ? "" : request.substr(at + 19, request.find("\r\n", at) - at - 19);
            script(client, key);
            // Wait for the client to go, so that nothing is cut short.
            pollfd c{client, POLLIN, 0};
            while (poll(&c, 1, 3000) > 0 && recv(client, chunk, sizeof chunk, 0) > 0) {
            }
            close(client);
        });
    }
    ~ScriptedServer() {
        Join();
        close(m_listener);
    }
    // Waits until the script and the client's going are over.
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    static void Upgrade(int client, const std::string& key) {
        char accept[29];
        WebSocket_AcceptValue(key.data(), key.size(), accept);
        Write(client, std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: ") +
                          accept + "\r\n\r\n");
    }
    static void Write(int client, const std::string& bytes) { send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    static std::string Frame(const std::string& payload, bool text) {
        std::string out(payload.size() + 10, '\0');
        uint64_t size = out.size();
        WebSocket_WriteFrame(reinterpret_cast<uint8_t*>(out.data()), &size,
                             reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), text);
        out.resize(size);
        return out;
    }
    int port = 0;
    // The opening request as it arrived; read it once the server is gone.
    const std::string& Request() const { return m_request; }

private:
    int m_listener = -1;
    std::string m_request;
    std::thread m_thread;
};

std::unique_ptr<WebSocketClient> Connect(const ScriptedServer& server, const std::string& path = "/",
                                         const char* protocol = nullptr) {
    const WebSocketURL url("ws://127.0.0.1:" + std::to_string(server.port) + path, false);
    return std::unique_ptr<WebSocketClient>(WebSocketClient_Create(5, url, protocol));
}

// The next whole message as "t:" or "b:" and its bytes; "" when none comes in time.
std::string Next(WebSocketClient& client) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    const uint8_t* data;
    uint64_t length;
    bool text;
    while (std::chrono::steady_clock::now() < until) {
        if (client.Receive(&data, &length, &text)) {
            return std::string(text ? "t:" : "b:") + std::string(reinterpret_cast<const char*>(data), size_t(length));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "";
}

// The refusal is logged by its status alone. Its body lines are not logged:
// libwebsockets drops the body unread (see the client's connection-error
// callback).
TEST(WebSocketClient, ARefusedUpgradeFails) {
    ConsoleCapture console;
    ScriptedServer server([](int client, const std::string&) {
        ScriptedServer::Write(client, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nline1\nline2");
    });
    auto client = Connect(server);
    const uint8_t byte = 1;
    EXPECT_FALSE(client->Send(&byte, 1, false));  // not open yet: refused without a word
    EXPECT_EQ(client->WaitForConnection(5000), 2);
    EXPECT_EQ(client->CheckConnection(), 2);
    EXPECT_FALSE(console.Has("Attempted to send packet"));
    EXPECT_FALSE(console.Has("Socket(5): WebSocket connection failed")) << console.text;
    EXPECT_TRUE(console.Has("Socket(5): Bad HTTP response code from server (200)\n")) << console.text;
}

TEST(WebSocketClient, MessagesArriveWholeAndTheCloseFrameEndsSending) {
    ConsoleCapture console;
    const std::string big(10000, 'q');
    ScriptedServer server([&](int client, const std::string& key) {
        ScriptedServer::Upgrade(client, key);
        ScriptedServer::Write(client, ScriptedServer::Frame(big, false) + ScriptedServer::Frame("", true) +
                                          ScriptedServer::Frame("last", true) + std::string("\x88\x02\x03\xE8", 4));
    });
    auto client = Connect(server);
    ASSERT_EQ(client->WaitForConnection(5000), 1);
    EXPECT_EQ(Next(*client), "b:" + big);
    EXPECT_EQ(Next(*client), "t:");
    EXPECT_EQ(Next(*client), "t:last");  // received before the close frame: still handed out
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!client->IsClosed() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(client->IsClosed());
    const uint8_t byte = 1;
    EXPECT_FALSE(client->Send(&byte, 1, false));
    EXPECT_TRUE(console.Has("Attempted to send packet on closed WebSocket\n"));
}

// The opening request names the runner as its agent and the server's port
// (not the scheme's own) in its Host, asks for the sub-protocol only when one
// is given, and carries no Origin: the client is no page of a site.
TEST(WebSocketClient, TheOpeningRequestNamesTheRunnerThePortAndOnlyTheProtocolAskedFor) {
    struct Case {
        const char* protocol;
        const char* protocolLine;  // null: no such header
    };
    const Case cases[] = {{nullptr, nullptr}, {"chat.v2", "Sec-WebSocket-Protocol: chat.v2\r\n"}};
    for (const Case& c : cases) {
        ScriptedServer server([](int client, const std::string& key) { ScriptedServer::Upgrade(client, key); });
        auto client = Connect(server, "/a/b?c=1", c.protocol);
        EXPECT_EQ(client->WaitForConnection(5000), 1);
        client.reset();
        server.Join();
        const std::string& request = server.Request();
        SCOPED_TRACE(request);
        EXPECT_EQ(request.rfind("GET /a/b?c=1 HTTP/1.1\r\n", 0), 0u);
        EXPECT_NE(request.find("\r\nUser-Agent: Kilnworks\r\n"), std::string::npos);
        EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port) + "\r\n"), std::string::npos);
        EXPECT_EQ(request.find("\r\nOrigin:"), std::string::npos);
        EXPECT_EQ(request.find("Sec-WebSocket-Protocol:") != std::string::npos, c.protocolLine != nullptr);
        if (c.protocolLine != nullptr) {
            EXPECT_NE(request.find(c.protocolLine), std::string::npos);
        }
    }
}

// The server's close frame is not answered with one: the client sends no
// close frame.
TEST(WebSocketClient, TheServersCloseFrameIsNotAnswered) {
    std::string after;
    ScriptedServer server([&](int client, const std::string& key) {
        ScriptedServer::Upgrade(client, key);
        ScriptedServer::Write(client, std::string("\x88\x02\x03\xE8", 4));
        char chunk[4096];
        pollfd c{client, POLLIN, 0};
        while (poll(&c, 1, 3000) > 0) {
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            after.append(chunk, size_t(n));
        }
    });
    auto client = Connect(server);
    ASSERT_EQ(client->WaitForConnection(5000), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!client->IsClosed() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(client->IsClosed());
    server.Join();
    EXPECT_EQ(after.size(), 0u);  // a close frame would begin with 0x88
}

}  // namespace
