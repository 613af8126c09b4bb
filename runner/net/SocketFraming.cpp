// Packets on the socket object: cutting received bytes into packets (bytes
// of an incomplete packet kept for the next read), reading a socket each frame
// and handing its packets to game code, the three ways of sending, and the
// connect of a client socket with the client side of the handshake.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "runner/base/Console.h"
#include "runner/base/Timing.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "runner/net/SocketTable.h"
#include "runner/net/WebSocket.h"
#include "runner/run/CommandLine.h"

namespace {

// Fills the 12 bytes at p, which the caller must have room for. The length counts the payload
// alone: for 5 bytes of payload the header reads DE C0 AD DE, 0C 00 00 00, 05 00 00 00.
void WriteHeader(uint8_t* p, uint32_t length) {
    Net_WriteU32(p, kPacketMagic);
    Net_WriteU32(p + 4, kPacketHeaderSize);
    Net_WriteU32(p + 8, length);
}

// Timing_Time counts microseconds and Network_ConnectTimeout milliseconds, hence the factor: the
// default 50000 allows a difference of 50,000,000. The product is formed in 64 bits because larger
// settings would overflow 32. A difference exactly at the limit has not timed out yet.
bool TimedOut(int64_t start, int64_t now) {
    return now - start > int64_t(Network_ConnectTimeout) * 1000;
}

// Packets go to the server that accepted the socket, or to game code.
void Hand(zbSocket* s, zbServer* server, uint8_t* packet, int32_t length, int32_t messageType) {
    // messageType is passed through unchanged: 0 for bytes of a plain stream or datagram, 1 for a
    // binary WebSocket message, 2 for a text one.
    if (server != nullptr) {
        server->HandlePacket(s, packet, length, messageType);
    } else {
        s->DeliverData(length, packet, messageType);
    }
}

}  // namespace

// Called in a loop: true hands out one packet and moves *current past it, false means nothing more
// can be cut now. The packet pointer refers into the caller's bytes or into m_pending, so it must
// be used before the next call. Server and state are read anew on each call, so a handler may
// change how the remaining bytes are cut.
bool zbSocket::UnpackKLN(uint8_t** current, uint8_t** end, uint8_t** packet, int32_t* length) {
    int64_t n = *end - *current;
    // Bytes left from an earlier read come first in the stream, so the new ones are appended to
    // them and the caller's range is redirected to the joined block. With 8 bytes kept and 14 new
    // ones, the cutter sees 22.
    if (m_pending.length > 0) {
        const int64_t combined = int64_t(m_pending.length) + n;
        if (int64_t(m_pending.data.size()) < combined) m_pending.data.resize(size_t(combined));
        if (n > 0) std::memcpy(m_pending.data.data() + m_pending.length, *current, size_t(n));
        *current = m_pending.data.data();
        *end = *current + combined;
        // The bytes stay in the block and are still being cut; only the count is cleared.
        // Otherwise the next call of the caller's loop would join them a second time.
        m_pending.length = 0;
        n = combined;
    }
    uint8_t* p = *current;
    // Hands out size bytes starting at offset and leaves *current behind them. With 30 bytes and a
    // framed payload of 10, take(12, 10) skips the header and leaves 8 bytes for the next call.
    auto take = [&](int64_t offset, int64_t size) {
        *packet = p + offset;
        *length = int32_t(size);
        *current = p + offset + size;
        return true;
    };
    // Stores the unfinished bytes for the next read and empties the caller's range, so that its
    // loop ends.
    auto keep = [&]() {
        m_pending.Assign(p, int32_t(n));
        *current = *end;
        return false;
    };
    // An upgrade request has no packet header, so whatever has arrived is handed over as it is.
    if (m_server != nullptr && m_state == eClient_AwaitUpgrade) return n > 0 ? take(0, n) : false;
    // The reply is a fixed 16 bytes without a packet header. A shorter piece is kept; bytes beyond
    // 16 stay in the range, so of 40 bytes the last 24 are cut by the next call under the state
    // the reply's handler has set.
    if (m_server != nullptr && m_state == eClient_AwaitReply) return n < 16 ? keep() : take(0, 16);
    const bool stream = SocketKind_IsStream(m_type);
    if (stream && m_raw) return n > 0 ? take(0, n) : false;
    bool malformed = false;
    // With fewer than 12 bytes the header cannot be judged yet, so a short piece does not count as
    // malformed.
    if (n >= 12) {
        const uint32_t magic = Net_ReadU32(p);
        const uint32_t header = Net_ReadU32(p + 4);
        const uint32_t size = Net_ReadU32(p + 8);
        if (magic == kPacketMagic && header == kPacketHeaderSize && size <= kMaxPacketSize) {
            // Compared in 64 bits, so adding the header cannot wrap. When the payload is not all
            // there, control falls out of the branches and a stream reaches keep() at the end.
            if (n >= int64_t(size) + 12) return take(12, size);
        } else if (magic == kDebugPacketMagic && header == kDebugPacketHeaderSize && size >= kDebugPacketHeaderSize &&
                   size <= kMaxPacketSize) {
            // The length in a debugger packet includes its own header, unlike that of a framed
            // packet, so it is taken from offset 0 and handed over header and all. That is also
            // why a length below 44 is refused.
            if (n >= int64_t(size)) return take(0, size);
        } else {
            malformed = true;
        }
    }
    // A stream with a wrong header offers no point at which to resume cutting, so everything held
    // is dropped, including bytes joined from earlier reads. An announced size above
    // kMaxPacketSize ends here too.
    if (malformed && stream) {
        Console_Printf("WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
                       int(m_id));
        *current = *end;
        return false;
    }
    // A datagram without a valid, complete header is delivered whole, so senders that do not frame
    // are understood: 5 bare bytes arrive as 5 bytes, while a header announcing 3 followed by 3
    // bytes arrives as 3. Because nothing is kept here, one datagram is not joined to the next.
    if (m_type == 1 || m_type == 4 || m_type == 5) return n > 0 ? take(0, n) : false;
    if (n == 0) return false;
    return keep();
}

void zbSocket::DeliverData(int32_t length, const uint8_t* data, int32_t messageType) {
    // A null pointer stands for the start of the receive buffer.
    if (data == nullptr) data = m_recvBuffer.data();
    if (g_CommandLine.networkDebug) {
        // The dump's first line follows the label on its line.
        Console_Printf("RCV : ");
        Console_HexDump(data, length);
    }
    // Every delivered packet passes through the delivery scratch buffer, which
    // grows to the largest packet seen; the game's buffer is made from it.
    if (length > 0) {
        if (m_deliverBuffer.size() < size_t(length)) m_deliverBuffer.resize(size_t(length));
        std::memmove(m_deliverBuffer.data(), data, size_t(length));
        data = m_deliverBuffer.data();
    }
    const int32_t index = Buffer_Create(length, 0, 1);
    IBuffer* buffer = Buffer_GetByIndex(index);
    // Without a buffer there is nothing to refer the game to, so the packet is dropped and no
    // event is posted.
    if (buffer == nullptr) return;
    if (length > 0 && buffer->data != nullptr) std::memcpy(buffer->data, data, size_t(length));
    buffer->usedSize = length;
    Network_PostDataEvent(int32_t(m_id), index, length, messageType);
}

// Reads what has arrived, then cuts and hands out as many packets as it holds. The answer tells
// whether anything was read, not whether a packet came of it: half a packet gives true and waits
// in m_pending.
bool zbSocket::ProcessReceive(zbServer* server) {
    // A WebSocket client socket gets whole messages from its client object and does not touch the
    // receive buffer. Sockets accepted by a server read bytes below, even when their kind is 6.
    if ((m_type == 6 || m_type == 7) && m_server == nullptr) {
        if (m_wsClient == nullptr) return false;
        bool took = false;
        const uint8_t* data;
        uint64_t size;
        bool text;
        // The client pointer is tested again for each message, since handing a packet over runs
        // other code in between.
        while (m_wsClient != nullptr && m_wsClient->Receive(&data, &size, &text)) {
            took = true;
            // UnpackKLN takes mutable pointers but does not write through them; it copies from the
            // range and moves its ends.
            uint8_t* current = const_cast<uint8_t*>(data);
            uint8_t* end = current + size;
            uint8_t* packet;
            int32_t length;
            if (UnpackKLN(&current, &end, &packet, &length)) {
                Hand(this, server, packet, length, text ? 2 : 1);
            } else {
                Console_Printf("Got a WebSocket message, but UnpackKLN() didn't like it, dropping!\n");
            }
        }
        return took;
    }
    int available = BytesAvailable();
    if (available <= 0 || m_recvBuffer.empty()) return false;
    size_t total = 0;
    while (available > 0) {
        size_t room = m_recvBuffer.size() - total;
        if (size_t(available) > room) {
            // Grows by what is missing plus 16384 spare bytes, to avoid a resize on each larger
            // read. With 4096 bytes of room and 10000 waiting, the new size is 4096 + 5904 + 16384
            // = 26384.
            m_recvBuffer.resize(m_recvBuffer.size() + (size_t(available) - room) + 16384);
            room = m_recvBuffer.size() - total;
        }
        const int want = int(size_t(available) < room ? size_t(available) : room);
        const int got = Recv(m_recvBuffer.data() + total, want, 0);
        // An error or end of stream in the middle of the loop does not discard what was read
        // before; it is still cut below.
        if (got <= 0) break;
        total += size_t(got);
        // All that was announced has been read. After a shorter read the loop asks again how much
        // is waiting.
        if (got == available) break;
        available = BytesAvailable();
    }
    if (total == 0) return false;
    // Taken after the loop because growing the buffer can move it.
    uint8_t* current = m_recvBuffer.data();
    uint8_t* end = current + total;
    uint8_t* packet;
    int32_t length;
    // Two layers are peeled here: WebSocket frames yield messages, and each message is cut into
    // packets. A message may hold several packets, and a packet begun in one message is completed
    // by the next through m_pending.
    if (m_server != nullptr && m_type == 6) {
        uint8_t* message;
        int32_t messageLength;
        bool text;
        while (!m_protocolError && UnpackWebSocketFrames(&current, &end, &message, &messageLength, &text)) {
            uint8_t* mCurrent = message;
            uint8_t* mEnd = message + messageLength;
            while (!m_protocolError && UnpackKLN(&mCurrent, &mEnd, &packet, &length)) {
                Hand(this, server, packet, length, text ? 2 : 1);
            }
        }
        return true;
    }
    // A handler that ends the connection (a failed login) marks the socket;
    // its owner frees it once this read is over.
    while (!m_protocolError && UnpackKLN(&current, &end, &packet, &length)) Hand(this, server, packet, length, 0);
    return true;
}

void zbSocket::ProcessUDP() {
    for (;;) {
        const int available = BytesAvailable();
        if (size_t(available) > m_recvBuffer.size()) {
            m_recvBuffer.resize(std::max(m_recvBuffer.size() + 32768, size_t(available)));
        }
        const char* from = nullptr;
        int32_t fromPort = 0;
        const int got = RecvFrom(m_recvBuffer.data(), int(m_recvBuffer.size()), 0, &from, &fromPort);
        // The socket does not block, so this is how the loop ends once the queue is empty.
        if (got <= 0) return;
        // Sender address and port are stored before delivery, so that they belong to the packet
        // being delivered; the next datagram overwrites them.
        std::snprintf(m_address, sizeof m_address, "%s", from);
        m_port = fromPort;
        int32_t start = 0;
        if (m_reliableUdp) {
            // The answer is the offset at which the payload begins. A negative one means this
            // datagram has nothing to deliver, and the loop goes on with the next.
            start = ReliableUDP_Receive(int32_t(m_id), m_recvBuffer.data(), got, m_address, m_port);
            if (start < 0) continue;
        }
        uint8_t* current = m_recvBuffer.data() + start;
        uint8_t* end = m_recvBuffer.data() + got;
        uint8_t* packet;
        int32_t length;
        // A datagram without payload (a reliable packet of its header alone)
        // is an empty packet. The cutter itself answers false for no bytes,
        // so that its callers, which call it until it does, end.
        if (current == end) {
            DeliverData(0, current, 0);
        } else if (UnpackKLN(&current, &end, &packet, &length)) {
            DeliverData(length, packet, 0);
        }
    }
}

// Header and payload are joined in m_sendBuffer and leave in a single Send. The result is Send's
// own, so a count includes the 12 header bytes.
int zbSocket::SendPacket(const void* payload, int32_t length) {
    if (g_CommandLine.networkDebug) {
        Console_Printf("WRI : ");
        Console_HexDump(static_cast<const uint8_t*>(payload), length);
    }
    if (m_sendBuffer.size() < size_t(length) + 12) m_sendBuffer.resize(size_t(length) + 12);
    WriteHeader(m_sendBuffer.data(), uint32_t(length));
    if (length > 0) std::memcpy(m_sendBuffer.data() + 12, payload, size_t(length));
    return Send(m_sendBuffer.data(), length + 12);
}

int zbSocket::SendPacketTo(const char* host, int32_t port, const void* payload, int32_t length, bool framed) {
    const int32_t header = framed ? 12 : 0;
    if (m_sendBuffer.size() < size_t(length + header)) m_sendBuffer.resize(size_t(length + header));
    if (framed) WriteHeader(m_sendBuffer.data(), uint32_t(length));
    if (length > 0) std::memcpy(m_sendBuffer.data() + header, payload, size_t(length));
    const int r = SendTo(host, port, m_sendBuffer.data(), length + header);
    // Success is reported as the size of the whole datagram, header included: 112 for a framed
    // payload of 100.
    return r < 0 ? r : length + header;
}

// Reports the payload length on success, without packet header or frame bytes, and -1 on failure.
int zbSocket::SendWebSocket(const void* payload, int32_t length, bool framed, bool text) {
    if (m_server == nullptr && m_wsClient == nullptr) return -1;
    // The framed packet needs a block of its own because m_sendBuffer receives the WebSocket frame
    // built around it.
    std::vector<uint8_t> block;
    const uint8_t* message = static_cast<const uint8_t*>(payload);
    int32_t size = length;
    if (framed) {
        block.resize(size_t(length) + 12);
        WriteHeader(block.data(), uint32_t(length));
        if (length > 0) std::memcpy(block.data() + 12, payload, size_t(length));
        message = block.data();
        size = length + 12;
    }
    bool ok;
    if (m_server != nullptr) {
        // Passes the room available in and gets the frame's size back. If the frame does not fit,
        // the buffer is grown to that size and the frame written again.
        uint64_t frame = m_sendBuffer.size();
        if (!WebSocket_WriteFrame(m_sendBuffer.data(), &frame, message, uint64_t(size), text)) {
            m_sendBuffer.resize(size_t(frame));
            WebSocket_WriteFrame(m_sendBuffer.data(), &frame, message, uint64_t(size), text);
        }
        ok = Send(m_sendBuffer.data(), int(frame)) == int(frame);
    } else {
        ok = m_wsClient->Send(message, uint64_t(size), text);
    }
    return ok ? length : -1;
}

// ---- connects and the handshake ----

void zbSocket::StartWebSocketClient() {
    m_wsClient = WebSocketClient_Create(int32_t(m_id), *m_url, m_wsProtocol);
    m_wsConnecting = true;
}

// Returns 0 or a negative value. With asynchronous connects 0 means merely that the attempt has
// begun, and the outcome is posted later by ProcessConnection; otherwise the call waits until
// connection and handshake are done.
int zbSocket::ConnectWrap(const char* text, int32_t port, bool handshake) {
    const bool ws = m_type == 6 || m_type == 7;
    if (text == nullptr) text = "";
    const char* host = text;
    if (ws) {
        WebSocketURL* url;
        try {
            url = new WebSocketURL(text, m_type == 7);
        } catch (const std::exception&) {
            Console_Printf("Unable to parse WebSocket URL '%s'\n", text);
            return -1;
        }
        // The old URL is replaced only after the new text has parsed, so a bad text leaves the
        // previous one in place.
        delete m_url;
        m_url = url;
        if (m_type == 7 && m_url->secure == 0) {
            Console_Printf("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", text);
            m_url->secure = 1;
            // Only port 80 is moved along with the upgrade; a URL naming 8080 keeps it. A port
            // argument other than 0, applied next, overrides both.
            if (m_url->port == 80) m_url->port = 443;
        }
        if (port != 0) m_url->port = uint16_t(port);
        host = m_url->host.c_str();
        port = m_url->port;
    }
    m_handshakeWanted = m_handshakeEnabled = handshake;
    // Set before the attempt begins, since the time limit of both the waiting and the per-frame
    // path is measured from here.
    m_connectStart = Timing_Time();
    if (ws) {
        delete m_wsClient;
        StartWebSocketClient();
    } else {
        const int r = Connect(host, port);
        if (r != 0) {
            Console_Printf("Socket ConnectWrap failed error:%d\n", r);
            // Positive error codes become -1, so that a caller testing for a negative result sees
            // the failure.
            return r > 0 ? -1 : r;
        }
    }
    if (g_network_async_connect) {
        Console_Printf("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n", int(handshake),
                       int(m_id));
        return 0;
    }
    if (ws) {
        Console_Printf("Socket(%d): Waiting for synchronous connection to %s to complete...\n", int(m_id), host);
        int32_t answer = 0;
        while (!TimedOut(m_connectStart, Timing_Time())) {
            answer = m_wsClient->WaitForConnection(50);
            // Servers of this process are served while waiting; a connect to one of them could
            // otherwise not be answered and would run into the time limit.
            Network_PollServers();
            if (answer != 0) break;
        }
        m_wsConnecting = false;
        // 1 means connected. Zero, left when the time ran out, counts as failure like the other
        // answers.
        if (answer != 1) {
            delete m_wsClient;
            m_wsClient = nullptr;
            return -1;
        }
    }
    if (handshake) {
        // Starting from step 0 is what sets the clock. Steps 1 and 3 each have their own time
        // limit, so the loop below ends, after at most about two time-outs, with 2 for done or 0
        // for failed.
        m_handshakeStep = 0;
        int r;
        while ((r = ProcessKLNHandshake()) == 1) Network_PollServers();
        if (r == 0) {
            delete m_wsClient;
            m_wsClient = nullptr;
            m_wsConnecting = false;
            Close();
            return -1;
        }
    }
    Console_Printf("Socket(%d): Synchronous connection completed\n", int(m_id));
    return 0;
}

// Answers 2 when n bytes were read, 1 when they are not there yet and 0 when they cannot be right.
int zbSocket::ReadHandshakeData(uint8_t* buffer, int n) {
    if (m_type == 6 || m_type == 7) {
        const uint8_t* data;
        uint64_t size;
        bool text;
        if (m_wsClient == nullptr || !m_wsClient->Receive(&data, &size, &text)) return 1;
        // A handshake message fills one WebSocket message exactly, so another size is a mismatch
        // at once.
        if (size != uint64_t(n)) return 0;
        std::memcpy(buffer, data, size_t(n));
        return 2;
    }
    // A partial message is left in the operating system until all n bytes are there. Reading
    // exactly n leaves packets that follow the handshake for ProcessReceive.
    if (BytesAvailable() < n) return 1;
    return Recv(buffer, n, 0) == n ? 2 : 0;
}

// Advances by at most one step per call and does not wait: 0 is failure, 1 in progress, 2
// complete. Both the waiting loop in ConnectWrap and the per-frame ProcessConnection drive it.
int zbSocket::ProcessKLNHandshake() {
    const int64_t now = Timing_Time();
    switch (m_handshakeStep) {
    case 0:
        m_handshakeStart = now;
        if (!m_handshakeEnabled) {
            Console_Printf("ProcessKLNHandshake shouldn't happen %d\n", int(m_id));
            return 2;
        }
        Console_Printf("Starting KLN handshake for socket(%d) at t=%lld\n", int(m_id), static_cast<long long>(now));
        m_handshakeStep = 1;
        return 1;
    case 1: {
        uint8_t greeting[kGreetingSize];
        const int r = ReadHandshakeData(greeting, int(kGreetingSize));
        if (r == 2 && std::memcmp(greeting, kHandshakeGreeting, kGreetingSize) == 0) {
            uint8_t reply[16];
            Net_WriteU32(reply, kHandshakeReply1);
            Net_WriteU32(reply + 4, kHandshakeReply2);
            // The third word is the size of the whole message, as 12 is in the confirmation.
            Net_WriteU32(reply + 8, 16);
            Net_WriteU32(reply + 12, 0);
            if (m_type == 6 || m_type == 7) {
                if (m_wsClient != nullptr) m_wsClient->Send(reply, 16, false);
            } else {
                Send(reply, 16);
            }
            Console_Printf("Socket(%d): Handshake step 1 completed.\n", int(m_id));
            // The clock restarts, so the confirmation gets the full time limit however long the
            // greeting took.
            m_handshakeStart = now;
            m_handshakeStep = 3;
            return 1;
        }
        if (r != 1) {
            Console_Printf("Socket(%d): Handshake step 1 failed (format mismatch).\n", int(m_id));
            return 0;
        }
        // Checked only when no data was ready, so a greeting that is already there is accepted
        // even after the limit.
        if (TimedOut(m_handshakeStart, now)) {
            Console_Printf("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", int(m_id),
                           static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    case 3: {
        uint8_t confirmation[12];
        const int r = ReadHandshakeData(confirmation, 12);
        if (r == 2) {
            const uint32_t a = Net_ReadU32(confirmation);
            const uint32_t b = Net_ReadU32(confirmation + 4);
            const uint32_t c = Net_ReadU32(confirmation + 8);
            if (a == kHandshakeConfirm1 && b == kHandshakeConfirm2 && c == 12) {
                Console_Printf("ProcessKLNHandshakeData2 returning true %d\n", int(m_id));
                Console_Printf("Socket(%d): Handshake completed.\n", int(m_id));
                return 2;
            }
            Console_Printf("ProcessKLNHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", int(a), int(b), int(c));
            Console_Printf("Socket(%d): Handshake step 2 failed (format mismatch).\n", int(m_id));
            return 0;
        }
        if (r == 0) {
            Console_Printf("Socket(%d): Handshake step 2 failed (format mismatch).\n", int(m_id));
            return 0;
        }
        if (TimedOut(m_handshakeStart, now)) {
            Console_Printf("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", int(m_id),
                           static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    default:
        return 1;
    }
}

// Carries a pending connect forward, one look per call. The stages follow each other downwards, so
// a connection completed in this call enters the handshake in the same call. Each stage clears its
// flag when it ends, so an attempt posts a single result.
void zbSocket::ProcessConnection() {
    const int64_t now = Timing_Time();
    const int32_t id = int32_t(m_id);
    // The connection stands. With a handshake wanted, success is not reported yet; that is left to
    // the last stage.
    auto startHandshakeOrReport = [&]() {
        if (m_handshakeWanted) {
            m_handshakeStep = 0;
            m_handshaking = true;
        } else {
            Network_PostConnectResult(id, true);
        }
    };
    if (m_asyncConnecting) {
        const int r = PollConnect();
        if (r == 0 && !TimedOut(m_connectStart, now)) return;
        // Time ran out while still pending. r stays 0 and so takes the failure path below, as an
        // error does.
        if (r == 0) {
            Console_Printf("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", id,
                           static_cast<long long>(m_connectStart), static_cast<long long>(now));
        }
        m_asyncConnecting = false;
        if (r != 1) {
            Close();
            Network_PostConnectResult(id, false);
            return;
        }
        startHandshakeOrReport();
    }
    if (m_wsConnecting) {
        // A missing client counts as a failed connect, so the attempt is still reported instead of
        // staying pending.
        const int32_t status = m_wsClient != nullptr ? m_wsClient->CheckConnection() : 2;
        if (status == 0 && !TimedOut(m_connectStart, now)) return;
        if (status == 0) {
            Console_Printf("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", id,
                           static_cast<long long>(m_connectStart), static_cast<long long>(now));
        }
        m_wsConnecting = false;
        if (status != 1) {
            delete m_wsClient;
            m_wsClient = nullptr;
            Network_PostConnectResult(id, false);
            return;
        }
        startHandshakeOrReport();
    }
    if (m_handshaking) {
        const int r = ProcessKLNHandshake();
        if (r == 0) {
            // Deleting a null client does nothing, so the same cleanup serves plain and WebSocket
            // sockets.
            delete m_wsClient;
            m_wsClient = nullptr;
            m_wsConnecting = false;
            Close();
            m_handshaking = false;
            Network_PostConnectResult(id, false);
        } else if (r == 2) {
            m_handshaking = false;
            Network_PostConnectResult(id, true);
        }
    }
}
