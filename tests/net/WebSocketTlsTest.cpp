// Secure WebSocket clients verify the server's certificate: a server on
// 127.0.0.1 with a certificate nobody vouches for is refused before any
// upgrade request is sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runner/net/WebSocket.h"
#include "tests/net/TlsServer.h"
#include "tests/run/ConsoleCapture.h"

namespace {

TEST(WebSocketTls, AnUntrustedCertificateIsRefused) {
    ConsoleCapture console;
    TlsServer server;
    const WebSocketURL url("wss://127.0.0.1:" + std::to_string(server.port) + "/", true);
    std::unique_ptr<WebSocketClient> client(WebSocketClient_Create(3, url, nullptr));
    EXPECT_EQ(client->WaitForConnection(5000), 2);
    EXPECT_EQ(client->CheckConnection(), 2);
    EXPECT_EQ(server.requestsRead.load(), 0);
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_FALSE(client->Send(bytes, sizeof bytes, false));
    EXPECT_TRUE(console.Has("Socket(3): WebSocket connection failed"));
}

}  // namespace
