// WebSocket pieces of the socket layer: the URL a game passes to a connect,
// the writer of single data frames (RFC 6455) for connections the runner
// accepted itself, and the client interface with its one implementation over
// libwebsockets.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// A parsed WebSocket URL. The constructor throws std::runtime_error with the
// text "Invalid WebSocket URL '<text>'" for a text it refuses.
struct WebSocketURL {
    WebSocketURL(const std::string& text, bool secureByDefault);

    int32_t secure;    // 0 plain ("ws"), 1 secure ("wss")
    std::string host;  // as written in the URL
    uint16_t port;     // 80 or 443 unless the URL names one
    std::string path;  // request target; always begins with "/"
};

// Writes one final, unmasked text or binary frame of the payload. *size is the
// buffer's capacity on entry and the frame's total size on return; false (and
// nothing written) when the capacity is smaller than the frame.
bool WebSocket_WriteFrame(uint8_t* buffer, uint64_t* size, const uint8_t* data, uint64_t length, bool text);

// A WebSocket client connection. Results of the two connection queries:
// 0 not open yet (for the wait: the time ran out), 1 open, 2 failed.
class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    // Never blocks; once it answers 2 the connection has been released.
    virtual int32_t CheckConnection() = 0;
    // Waits at most ms milliseconds (negative: without limit; 0 only looks).
    virtual int32_t WaitForConnection(int32_t ms) = 0;
    // Copies and queues one message; false when not open, closed, or not startable.
    virtual bool Send(const uint8_t* data, uint64_t length, bool text) = 0;
    // One whole received message (valid until the next call), or false.
    virtual bool Receive(const uint8_t** data, uint64_t* length, bool* text) = 0;
    // The server's close frame has arrived.
    virtual bool IsClosed() = 0;
};

// A client that starts connecting at once on its own service thread. Secure
// connections verify the server's certificate against the system's trusted ones.
// protocol: the subprotocol to ask for, or null.
WebSocketClient* WebSocketClient_Create(int32_t socketId, const WebSocketURL& url, const char* protocol);
