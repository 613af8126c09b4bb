// WebSocket URL parsing, the frame writer, and the client over libwebsockets:
// each client has its own libwebsockets context served by a thread of its
// own; the main thread queues messages and takes whole received messages
// under the client's lock. Lines for the debug console made on the service
// thread wait in the client until the main thread next asks it something, so
// that only the main thread prints.
#include "runner/net/WebSocket.h"

#include <libwebsockets.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/Thread.h"
#include "runner/net/Socket.h"

// ---- URL ----

WebSocketURL::WebSocketURL(const std::string& text, bool secureByDefault) : secure(secureByDefault ? 1 : 0), port(0) {
    auto refuse = [&]() { throw std::runtime_error("Invalid WebSocket URL '" + text + "'"); };
    size_t start = 0;
    const size_t scheme = text.size() >= 3 ? text.find("://") : std::string::npos;
    if (scheme != std::string::npos) {
        const std::string name = text.substr(0, scheme);
        if (name == "ws") {
            secure = 0;
        } else if (name == "wss") {
            secure = 1;
        } else {
            refuse();
        }
        start = scheme + 1;
        while (start < text.size() && text[start] == '/') ++start;
    }
    size_t hostEnd = text.find_first_of(":/", start);
    if (hostEnd == std::string::npos) hostEnd = text.size();
    host = text.substr(start, hostEnd - start);
    if (host.empty()) refuse();
    size_t rest = hostEnd;
    if (hostEnd < text.size() && text[hostEnd] == ':') {
        size_t i = hostEnd + 1;
        uint32_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + uint32_t(text[i] - '0');
            if (value > 65535) refuse();
            ++i;
        }
        if (i == hostEnd + 1) refuse();
        port = uint16_t(value);
        rest = i;
    } else {
        port = secure != 0 ? 443 : 80;
    }
    if (rest == text.size()) {
        path = "/";
    } else {
        if (text[rest] != '/') refuse();
        path = text.substr(rest);
    }
}

// ---- frames ----

bool WebSocket_WriteFrame(uint8_t* buffer, uint64_t* size, const uint8_t* data, uint64_t length, bool text) {
    const uint64_t header = length <= 125 ? 2 : length <= 65535 ? 4 : 10;
    const uint64_t total = header + length;
    if (total > *size) {
        *size = total;
        return false;
    }
    buffer[0] = text ? 0x81 : 0x82;
    if (header == 2) {
        buffer[1] = uint8_t(length);
    } else if (header == 4) {
        buffer[1] = 126;
        buffer[2] = uint8_t(length >> 8);
        buffer[3] = uint8_t(length);
    } else {
        buffer[1] = 127;
        for (int i = 0; i < 8; ++i) buffer[2 + i] = uint8_t(length >> (8 * (7 - i)));
    }
    if (length > 0) std::memcpy(buffer + header, data, size_t(length));
    *size = total;
    return true;
}

// ---- the client ----

namespace {

struct Message {
    std::vector<uint8_t> bytes;
    bool text = false;
};

class LwsWebSocketClient final : public WebSocketClient {
public:
    LwsWebSocketClient(int32_t socketId, const WebSocketURL& url, const char* protocol);
    ~LwsWebSocketClient() override;

    int32_t CheckConnection() override;
    int32_t WaitForConnection(int32_t ms) override;
    bool Send(const uint8_t* data, uint64_t length, bool text) override;
    bool Receive(const uint8_t** data, uint64_t* length, bool* text) override;
    bool IsClosed() override;

    static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);

private:
    int32_t Answer();  // under m_lock
    void Fail(const char* why);
    // Keeps a console line (under m_lock); PrintLog prints the kept lines
    // (main thread, without the lock).
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintLog();
    // The service thread's body.
    static int64_t Serve(void* argument);

    int32_t m_id;                       // the owning socket's id (log lines only)
    WebSocketURL m_url;
    std::string m_protocol;
    std::string m_hostHeader;           // the Host header: the host, and the port unless the scheme's own
    std::mutex m_lock;                  // guards everything below but the context
    std::condition_variable m_changed;  // notified when open or failed is set
    bool m_open = false;
    bool m_failed = false;
    bool m_closed = false;              // the connection ended after it was open
    std::vector<std::string> m_log;     // console lines not yet printed
    std::deque<Message> m_sendQueue;    // waiting to go out, oldest first
    std::deque<Message> m_received;     // whole messages not yet handed out
    Message m_assembling;               // the message whose frames are arriving
    Message m_handedOut;                // kept alive until the next Receive
    lws* m_wsi = nullptr;               // null once the connection is gone (service thread only)
    lws_context* m_context = nullptr;
    Thread m_thread;                    // serves the connection (lws_service)
    std::atomic<bool> m_stop{false};
};

// The agent name of the opening request.
constexpr unsigned char kUserAgent[] = "Kilnworks";

const lws_protocols kProtocols[] = {
    {"kilnworks-ws", &LwsWebSocketClient::Callback, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

LwsWebSocketClient::LwsWebSocketClient(int32_t socketId, const WebSocketURL& url, const char* protocol)
    : m_id(socketId), m_url(url), m_protocol(protocol != nullptr ? protocol : "") {
    static std::once_flag quiet;
    std::call_once(quiet, [] { lws_set_log_level(0, nullptr); });
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kProtocols;
    info.user = this;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    m_context = lws_create_context(&info);
    if (m_context == nullptr) {
        Fail("no context");
        return;
    }
    lws_client_connect_info ci{};
    ci.context = m_context;
    ci.address = m_url.host.c_str();
    ci.port = m_url.port;
    ci.path = m_url.path.c_str();
    // As HTTP asks, the Host header names a port that is not the scheme's
    // own; the library checks the server's certificate against the host
    // alone.
    const uint16_t schemePort = m_url.secure != 0 ? 443 : 80;
    m_hostHeader = m_url.port == schemePort ? m_url.host : m_url.host + ":" + std::to_string(m_url.port);
    ci.host = m_hostHeader.c_str();
    // No Origin: the client is no page of a site, and servers made for the
    // runner get none.
    ci.origin = nullptr;
    ci.protocol = m_protocol.empty() ? nullptr : m_protocol.c_str();
    ci.ssl_connection = m_url.secure != 0 ? LCCSCF_USE_SSL : 0;
    ci.userdata = this;
    if (lws_client_connect_via_info(&ci) == nullptr) {
        Fail("cannot start");
        return;
    }
    if (!m_thread.Start(Serve, this, "WebSocket Thread", kThreadPriorityNormal)) Fail("no thread");
}

int64_t LwsWebSocketClient::Serve(void* argument) {
    // The connection is served on this thread, its TLS writes through
    // OpenSSL's write(). libwebsockets ignoring SIGPIPE process-wide when it
    // makes its context is a choice of its build, not relied on here.
    LwsWebSocketClient* self = static_cast<LwsWebSocketClient*>(argument);
    Network_BlockPipeSignal();
    while (!self->m_stop.load()) lws_service(self->m_context, 0);
    return 0;
}

LwsWebSocketClient::~LwsWebSocketClient() {
    if (m_thread.HasSystemThread()) {
        m_stop.store(true);
        lws_cancel_service(m_context);
        m_thread.Join();
    }
    // Destroying the context closes the connection (without a close frame)
    // and delivers its last callbacks on this thread.
    if (m_context != nullptr) lws_context_destroy(m_context);
}

void LwsWebSocketClient::Log(const char* format, ...) {
    if (m_stop.load()) return;  // the owner ends the connection: nothing to tell
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_log.push_back(line);
}

void LwsWebSocketClient::PrintLog() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        lines.swap(m_log);
    }
    for (const std::string& line : lines) Console_Printf("%s", line.c_str());
}

void LwsWebSocketClient::Fail(const char* why) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_open && !m_failed) {
        Log("Socket(%d): WebSocket connection failed (%s)\n", int(m_id), why);
    }
    m_failed = true;
    m_changed.notify_all();
}

int LwsWebSocketClient::Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    LwsWebSocketClient* self = static_cast<LwsWebSocketClient*>(user);
    if (reason == LWS_CALLBACK_EVENT_WAIT_CANCELLED) {
        // Sends are queued by the main thread, which then wakes the service.
        self = static_cast<LwsWebSocketClient*>(lws_context_user(lws_get_context(wsi)));
        if (self == nullptr) return 0;
        std::lock_guard<std::mutex> hold(self->m_lock);
        if (self->m_wsi != nullptr && self->m_open && !self->m_sendQueue.empty()) {
            lws_callback_on_writable(self->m_wsi);
        }
        return 0;
    }
    if (reason == LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER) {
        // The opening request names the runner as its agent.
        unsigned char** p = static_cast<unsigned char**>(in);
        const auto* name = reinterpret_cast<const unsigned char*>("User-Agent:");
        return lws_add_http_header_by_name(wsi, name, kUserAgent, int(sizeof kUserAgent - 1), p, *p + len) != 0 ? -1
                                                                                                                : 0;
    }
    if (self == nullptr) return 0;
    switch (reason) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR: {
        // A server that answered the upgrade request with another status.
        // Only the status is logged, not the refusal's body line by line:
        // libwebsockets reads the body bytes that came with the headers into
        // the connection's own buffer list, where its public interface does
        // not reach them. On a WebSocket connection the HTTP client protocol
        // is never bound, so lws_http_client_read drops ("swallows") those
        // bytes instead of handing them to a callback, and the call that
        // would bind it is not exported; right after this libwebsockets
        // closes the connection, so nothing that arrives later is read.
        // A refusal is told by its status alone; other failures by their
        // reason.
        const unsigned status = wsi != nullptr ? unsigned(lws_http_client_http_response(wsi)) : 0;
        if (status != 0 && status != 101) {
            std::lock_guard<std::mutex> hold(self->m_lock);
            self->Log("Socket(%d): Bad HTTP response code from server (%u)\n", int(self->m_id), status);
            self->m_failed = true;
            self->m_changed.notify_all();
            break;
        }
        self->Fail(in != nullptr ? static_cast<const char*>(in) : "unknown error");
        break;
    }
    case LWS_CALLBACK_CLIENT_ESTABLISHED: {
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->Log("Socket(%d): WebSocket connection established\n", int(self->m_id));
        self->m_open = true;
        self->m_wsi = wsi;
        self->m_changed.notify_all();
        if (!self->m_sendQueue.empty()) lws_callback_on_writable(wsi);
        break;
    }
    case LWS_CALLBACK_CLIENT_RECEIVE: {
        std::lock_guard<std::mutex> hold(self->m_lock);
        Message& m = self->m_assembling;
        if (lws_is_first_fragment(wsi)) {
            m.bytes.clear();
            m.text = lws_frame_is_binary(wsi) == 0;
        }
        if (m.bytes.size() + len > kMaxPacketSize) {
            self->Log("Socket(%d): WebSocket message too large, closing\n", int(self->m_id));
            self->m_closed = true;
            return -1;
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(in);
        m.bytes.insert(m.bytes.end(), bytes, bytes + len);
        if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
            self->m_received.push_back(std::move(m));
            m = Message{};
        }
        break;
    }
    case LWS_CALLBACK_CLIENT_WRITEABLE: {
        std::lock_guard<std::mutex> hold(self->m_lock);
        if (self->m_sendQueue.empty()) break;
        Message& m = self->m_sendQueue.front();
        std::vector<uint8_t> frame(LWS_PRE + m.bytes.size());
        if (!m.bytes.empty()) std::memcpy(frame.data() + LWS_PRE, m.bytes.data(), m.bytes.size());
        const int n = lws_write(wsi, frame.data() + LWS_PRE, m.bytes.size(), m.text ? LWS_WRITE_TEXT : LWS_WRITE_BINARY);
        self->m_sendQueue.pop_front();
        // A write that fails means the connection itself is dead
        // (libwebsockets asks its caller to close it then): it ends here
        // rather than leaving a connection that reads as open.
        if (n < 0) return -1;
        if (!self->m_sendQueue.empty()) lws_callback_on_writable(wsi);
        break;
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
    case LWS_CALLBACK_CLIENT_CLOSED: {
        std::lock_guard<std::mutex> hold(self->m_lock);
        if (self->m_open && !self->m_closed) {
            self->Log("Socket(%d) - Lost connection to %s\n", int(self->m_id), self->m_url.host.c_str());
        }
        self->m_closed = true;
        if (reason == LWS_CALLBACK_CLIENT_CLOSED) self->m_wsi = nullptr;
        // The client sends no close frame of its own: answered with nonzero,
        // libwebsockets does not echo the server's close but closes at once.
        // Messages still queued to send are dropped with the connection:
        // libwebsockets writes nothing more on a connection whose peer
        // closed, and answering zero would send the close frame.
        if (reason == LWS_CALLBACK_WS_PEER_INITIATED_CLOSE) return 1;
        break;
    }
    case LWS_CALLBACK_WSI_DESTROY: {
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_wsi = nullptr;
        if (!self->m_open && !self->m_failed) {
            self->m_failed = true;
            self->m_changed.notify_all();
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

int32_t LwsWebSocketClient::Answer() {
    return m_open ? 1 : m_failed ? 2 : 0;
}

int32_t LwsWebSocketClient::CheckConnection() {
    PrintLog();
    std::lock_guard<std::mutex> hold(m_lock);
    return Answer();
}

int32_t LwsWebSocketClient::WaitForConnection(int32_t ms) {
    std::unique_lock<std::mutex> hold(m_lock);
    auto ready = [this] { return m_open || m_failed; };
    if (ms < 0) {
        m_changed.wait(hold, ready);
    } else if (ms > 0) {
        m_changed.wait_for(hold, std::chrono::milliseconds(ms), ready);
    }
    const int32_t answer = Answer();
    hold.unlock();
    PrintLog();
    return answer;
}

bool LwsWebSocketClient::Send(const uint8_t* data, uint64_t length, bool text) {
    PrintLog();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_closed) {
            Console_Printf("Attempted to send packet on closed WebSocket\n");
            return false;
        }
        if (!m_open) return false;
        Message m;
        m.bytes.assign(data, data + length);
        m.text = text;
        m_sendQueue.push_back(std::move(m));
    }
    lws_cancel_service(m_context);
    return true;
}

bool LwsWebSocketClient::Receive(const uint8_t** data, uint64_t* length, bool* text) {
    PrintLog();
    std::lock_guard<std::mutex> hold(m_lock);
    // Messages that arrived before the server closed are still handed out.
    if (m_received.empty()) return false;
    m_handedOut = std::move(m_received.front());
    m_received.pop_front();
    *data = m_handedOut.bytes.data();
    *length = m_handedOut.bytes.size();
    *text = m_handedOut.text;
    return true;
}

bool LwsWebSocketClient::IsClosed() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_closed;
}

}  // namespace

WebSocketClient* WebSocketClient_Create(int32_t socketId, const WebSocketURL& url, const char* protocol) {
    return new LwsWebSocketClient(socketId, url, protocol);
}
