// Servers: start, the per-frame pass (accept, refuse, greet, read, the login
// check), the WebSocket upgrade of browser clients (RFC 6455) and the
// decoding of the frames they send.
#include "runner/net/SocketServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/io/Digest.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"
#include "runner/net/WebSocket.h"

namespace {

constexpr int kMaxSetSize = 1024;  // the main socket and the clients
// Each pass takes at most one connection off the queue, so further clients arriving in the same
// frame wait in it.
constexpr int kListenBacklog = 5;
constexpr uint64_t kMaxControlPayload = 125;  // the WebSocket protocol's bound on a control frame
const char kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

}  // namespace

// ---- the poll set ----

bool SocketSet::Add(zbSocket* socket) {
    // The main socket uses one place, so at most 1023 clients fit, however high the server's
    // maximum is set.
    if (int(m_sockets.size()) >= kMaxSetSize) return false;
    m_sockets.push_back(socket);
    m_ready.push_back(0);  // not ready until the next Select
    return true;
}

// The last entry fills the gap, so order is not kept: removing B from A B C D leaves A D C. Both
// vectors move together, since index i must mean the same socket in each. The socket itself is not
// freed.
bool SocketSet::Remove(zbSocket* socket) {
    for (size_t i = 0; i < m_sockets.size(); ++i) {
        if (m_sockets[i] != socket) continue;
        m_sockets[i] = m_sockets.back();
        m_sockets.pop_back();
        m_ready[i] = m_ready.back();
        m_ready.pop_back();
        return true;
    }
    return false;
}

// The descriptor list is rebuilt on each call, so sockets added or removed since the last one need
// no extra care. The result is poll's own: the number of ready sockets, 0 on timeout, negative on
// error.
int SocketSet::Select(int ms) {
    std::vector<pollfd> fds(m_sockets.size());
    for (size_t i = 0; i < m_sockets.size(); ++i) fds[i] = pollfd{m_sockets[i]->m_socket, POLLIN, 0};
    const int r = poll(fds.data(), nfds_t(fds.size()), ms);
    // Clearing comes before the result is looked at, so a timeout or an error leaves no socket
    // marked ready from an earlier pass.
    m_ready.assign(m_sockets.size(), 0);
    if (r > 0) {
        for (size_t i = 0; i < fds.size(); ++i) m_ready[i] = fds[i].revents;
    }
    return r;
}

bool SocketSet::IsReadable(int i) const {
    // poll reports POLLHUP and POLLERR without being asked. They count as readable so that a
    // broken connection reaches the read, which is where its end is noticed.
    return i >= 0 && size_t(i) < m_ready.size() && (m_ready[size_t(i)] & (POLLIN | POLLHUP | POLLERR)) != 0;
}

zbSocket* SocketSet::Get(int i) const {
    return i >= 0 && size_t(i) < m_sockets.size() ? m_sockets[size_t(i)] : nullptr;
}

// ---- the server ----

zbServer::zbServer(bool raw) : m_recvBuffer(65536), m_raw(raw) {
    if (!Network_Started) {
        Network_Startup();
        Network_Started = true;
    }
}

zbServer::~zbServer() {
    delete m_mainSocket;
}

// Returns 0 on success and a negative value on failure. If opening, binding or listening fails,
// the main socket is deleted and set to null, which Poll takes as nothing to do.
int zbServer::Start(uint32_t kind, int32_t port, int32_t maxClients, bool loopbackOnly) {
    m_maxClients = maxClients;
    m_type = kind;
    if (kind >= 8 || kind == 2) return -1;
    // The old socket has to go before the new one is bound, or a restart on the same port would
    // compete with it.
    delete m_mainSocket;
    m_mainSocket = new zbSocket(kind);
    m_mainSocket->PlatformInit();
    m_mainSocket->Create();
    if (m_mainSocket->m_socket < 0) {
        Console_Printf("Error: Can't open main server socket\n");
        delete m_mainSocket;
        m_mainSocket = nullptr;
        return -1;
    }
    int r = m_mainSocket->BindAny(port, loopbackOnly);
    if (r < 0) {
        Console_Printf("cannot bind port ");
        delete m_mainSocket;
        m_mainSocket = nullptr;
        return r;
    }
    // Datagram kinds receive as soon as they are bound; only stream kinds have connections to
    // listen for.
    if (SocketKind_IsStream(kind) && (r = m_mainSocket->Listen(kListenBacklog)) < 0) {
        Console_Printf("cannot listen on selected port");
        delete m_mainSocket;
        m_mainSocket = nullptr;
        return r;
    }
    m_mainSocket->m_port = port;
    // A fresh set drops the pointer to the main socket deleted above, which Select would otherwise
    // still follow.
    m_sockets = SocketSet();
    m_sockets.Add(m_mainSocket);
    return 0;
}

void zbServer::SetId(int32_t id) {
    m_id = id;
    // On a datagram server the main socket is itself passed to HandlePacket as the client, so it
    // carries the server's id too.
    if (m_mainSocket != nullptr) m_mainSocket->m_id = uint32_t(id);
}

// The count falls only if the client was really in the set, so a second call for the same client
// changes nothing. Freeing the socket is left to the caller.
bool zbServer::RemoveClient(zbSocket* client) {
    if (!m_sockets.Remove(client)) return false;
    --m_clientCount;
    return true;
}

// Takes ownership: the client is gone on return. It must not be in the set or the table any more,
// as neither is updated here.
void zbServer::Refuse(zbSocket* client) {
    client->GetPeerAddress();
    Console_Printf("Client Refused: %s\n", client->m_address);
    if (client->Send(kRefusalText, int(sizeof kRefusalText)) != int(sizeof kRefusalText)) Console_Printf("send error");
    delete client;  // closes it
}

void zbServer::Poll() {
    if (m_mainSocket == nullptr) return;
    if (SocketKind_IsStream(m_type)) {
        PollStream();
        return;
    }
    if (m_sockets.Select(0) <= 0) return;
    for (int i = 0; i < m_sockets.Count(); ++i) {
        if (!m_sockets.IsReadable(i)) continue;
        zbSocket* s = m_sockets.Get(i);
        // One ready mark can stand for several queued datagrams, so reading goes on until RecvFrom
        // returns zero or less.
        for (;;) {
            const int available = s->BytesAvailable();
            if (size_t(available) > m_recvBuffer.size()) {
                // Growth is by at least 32768 bytes to avoid frequent small steps: with 65536
                // bytes in the buffer and 70000 waiting it becomes 98304, with 200000 waiting it
                // becomes 200000. A datagram read into too small a buffer would lose its tail.
                m_recvBuffer.resize(std::max(m_recvBuffer.size() + 32768, size_t(available)));
            }
            const char* from = nullptr;
            int32_t fromPort = 0;
            const int got = s->RecvFrom(m_recvBuffer.data(), int(m_recvBuffer.size()), 0, &from, &fromPort);
            if (got <= 0) break;
            // With no connection behind it, the socket takes on the address and port of the latest
            // sender. This has to happen before HandlePacket, so that the packet is handled with
            // its own sender in place.
            std::snprintf(s->m_address, sizeof s->m_address, "%s", from);
            s->m_port = fromPort;
            s->m_otherPort = uint32_t(fromPort);
            HandlePacket(s, m_recvBuffer.data(), got, 0);
        }
    }
}

void zbServer::Accept() {
    // A failed accept makes no client at all: a client without an OS socket
    // would keep a table entry and a place in the count that nothing frees.
    const int os = m_mainSocket->Accept();
    if (os < 0) return;
    zbSocket* client = new zbSocket(os, m_type, true);
    client->PlatformInit();
    client->m_server = this;
    client->m_raw = m_raw;
    // Tested before a table entry is taken, so a client refused here has nothing to undo. With a
    // maximum of 2, counts 0 and 1 let a client in and count 2 refuses it.
    if (m_clientCount >= m_maxClients) {
        Refuse(client);
        return;
    }
    const int32_t id = SocketTable_Allocate();
    if (id < 0) {
        Refuse(client);
        return;
    }
    SocketSlot* slot = SocketTable_Get(id);
    slot->socket = client;
    slot->owner = this;
    ++m_clientCount;
    client->m_id = uint32_t(id);
    if (!m_sockets.Add(client)) {
        // The set is full: the table entry goes again and the client is refused.
        slot->socket = nullptr;
        slot->owner = nullptr;
        slot->inUse = false;
        // Lowered by hand because RemoveClient would not do it: the client never got into the set.
        --m_clientCount;
        Refuse(client);
        return;
    }
    client->GetPeerAddress();
    Console_Printf("Client(%d) Connected: %s\n", int(id), client->m_address);
    client->m_port = m_mainSocket->m_port;
    // Three ways on from here: a plain stream client is greeted now and must reply, a WebSocket
    // client must first send its HTTP request and gets any greeting as a frame after that, and a
    // raw stream client counts as connected at once.
    if (!m_raw && m_type != eSocketType_ws) {
        client->m_state = eClient_AwaitReply;
        if (client->Send(kHandshakeGreeting, int(kGreetingSize)) != int(kGreetingSize)) {
            // It leaves the count with the set: once out of the set, freeing
            // it would no longer lower the count, and each such client would
            // take a place of the server's maximum for good.
            RemoveClient(client);
            Console_Printf("send error");
        }
        return;
    }
    if (m_type == eSocketType_ws) {
        client->m_state = eClient_AwaitUpgrade;
        return;
    }
    client->m_state = eClient_Connected;
    Network_PostConnectionEvent(m_id, id, client->m_port, int32_t(client->m_otherPort), client->m_address, true);
}

void zbServer::PollStream() {
    SocketTableHold hold;
    const int ready = m_sockets.Select(0);
    if (ready == 0) return;
    if (ready < 0) Network_LogLastError();
    // The count is read anew on each turn because Accept can add a socket and the code below can
    // remove one. A client just accepted is not marked ready, so its first read comes in a later
    // pass.
    for (int i = 0; i < m_sockets.Count(); ++i) {
        if (!m_sockets.IsReadable(i)) continue;
        zbSocket* s = m_sockets.Get(i);
        if (s == m_mainSocket) {
            Accept();
            continue;
        }
        const bool alive = s->ProcessReceive(this);
        if (alive && !s->m_protocolError) continue;
        // These values are copied now because the closing event is posted after FreeSocket, when
        // the client can no longer be read.
        const uint32_t state = s->m_state;
        const int32_t port = s->m_port;
        const int32_t otherPort = int32_t(s->m_otherPort);
        char address[64];
        std::snprintf(address, sizeof address, "%s", s->m_address);
        if (!alive) Console_Printf("Client(%d) Disconnected: %s\n", int(s->m_id), address);
        // Closing is announced only for clients that reached the connected state, so one that
        // failed its login or upgrade causes neither a connect nor a disconnect notice.
        if (state == eClient_Connected && m_debugger != nullptr) m_debugger->closed(s);
        RemoveClient(s);
        const int32_t index = FreeSocket(s);
        if (state == eClient_Connected && m_debugger == nullptr) {
            Network_PostConnectionEvent(m_id, index, port, otherPort, address, false);
        }
        // The last socket took the freed place; it is read on the next pass.
    }
}

// The client's state decides what a packet means: an upgrade request, a login reply or data. A
// packet used up by the upgrade or the login is not also delivered as data. Datagram servers skip
// these steps.
void zbServer::HandlePacket(zbSocket* client, uint8_t* data, int32_t length, int32_t messageType) {
    const bool datagram = SocketKind_IsDatagram(m_type);
    if (!datagram && client->m_state == eClient_AwaitUpgrade) {
        HandleWebSocketUpgrade(client, data, length);
        return;
    }
    if (!datagram && client->m_state == eClient_AwaitReply) {
        // The length test comes first so that the three words can be read. The third word states
        // the reply's own size, 16, just as the confirmation below states 12.
        if (length >= 16 && Net_ReadU32(data) == kHandshakeReply1 && Net_ReadU32(data + 4) == kHandshakeReply2 &&
            Net_ReadU32(data + 8) == 16) {
            uint8_t confirmation[12];
            Net_WriteU32(confirmation, kHandshakeConfirm1);
            Net_WriteU32(confirmation + 4, kHandshakeConfirm2);
            Net_WriteU32(confirmation + 8, 12);
            if (m_type == eSocketType_ws) {
                client->SendWebSocket(confirmation, 12, false, false);
            } else {
                client->Send(confirmation, 12);
            }
            client->m_state = eClient_Connected;
            if (m_debugger != nullptr) {
                m_debugger->connected(client);
            } else {
                Network_PostConnectionEvent(m_id, int32_t(client->m_id), client->m_port,
                                            int32_t(client->m_otherPort), client->m_address, true);
            }
        } else {
            Console_Printf("ERROR: login failed\n");
            // Freed by the pass once this read is over: the reader is still in it.
            client->m_protocolError = true;
        }
        return;
    }
    if (!datagram && client->m_state == eClient_Connected && m_debugger != nullptr) {
        m_debugger->packet(client, data, length);
        return;
    }
    if (datagram || client->m_state == eClient_Connected) {
        const uint32_t kind = client->m_type;
        // A packet with a valid 12-byte header is delivered without it: 112 bytes stating a
        // payload of 100 give 100 bytes from offset 12. If it stated 101, the test would fail and
        // all 112 bytes, header included, would go out as plain data. Testing for 12 bytes first
        // keeps the subtraction from going below zero.
        if ((kind == 1 || kind == 4 || kind == 5) && length >= 12 && Net_ReadU32(data) == kPacketMagic &&
            Net_ReadU32(data + 4) == kPacketHeaderSize && Net_ReadU32(data + 8) <= uint32_t(length - 12)) {
            client->DeliverData(int32_t(Net_ReadU32(data + 8)), data + 12, messageType);
        } else {
            client->DeliverData(length, data, messageType);
        }
    }
}

// The 20-byte SHA-1 digest becomes 28 Base64 characters, and the terminator makes 29. The GUID is
// hashed without its own terminator, which would change the result.
void WebSocket_AcceptValue(const char* key, size_t keyLength, char out[29]) {
    Sha1Context sha;
    sha.Update(key, keyLength);
    sha.Update(kWebSocketGuid, sizeof kWebSocketGuid - 1);
    sha.Final();
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i) {
        // Each hash word is written highest byte first, whatever the machine's byte order:
        // 0x01020304 gives 01 02 03 04.
        for (int b = 0; b < 4; ++b) digest[i * 4 + b] = uint8_t(sha.hash[i] >> (24 - 8 * b));
    }
    Base64_Encode(digest, sizeof digest, out, 29);
}

// Works on the headers in this one packet and keeps nothing for a later call. A failure only sets
// m_protocolError; PollStream frees the client after the read.
void zbServer::HandleWebSocketUpgrade(zbSocket* client, const uint8_t* request, int32_t n) {
    const int id = int(client->m_id);
    auto fail = [&](const char* reason) {
        Console_Printf("Socket(%d): WS handshake failed (%s).\n", id, reason);
        client->m_protocolError = true;
    };
    if (n < 4 || std::memcmp(request, "GET", 3) != 0) {
        Console_Printf("Socket(%d): WS handshake failed (%s).\n", id, "first packet isn't a HTTP request");
        std::string dump = "Request data:";
        for (int32_t i = 0; i < n; ++i) {
            char byte[8];
            const uint8_t c = request[i];
            std::snprintf(byte, sizeof byte, c >= 0x20 && c < 0x7F ? " %c" : " %02x", c);
            dump += byte;
        }
        Console_Printf("%s\n", dump.c_str());
        client->m_protocolError = true;
        return;
    }
    const char* text = reinterpret_cast<const char*>(request);
    std::string key;
    bool haveKey = false;
    bool haveUpgrade = false;
    bool haveConnection = false;
    int32_t start = 0;
    while (start < n) {
        int32_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string line(text + start, size_t(end - start));
        start = end + 1;
        // A CR LF pair counts as one line end. In "A: b\r\nC" the line ends at 4, start moves to
        // 5, and this step takes it to 6, the C.
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++start;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        // The value starts two characters after the colon (one space assumed).
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (name == "Upgrade") {
            if (value.compare(0, 9, "websocket") != 0) return fail("'Upgrade' is not 'websocket'");
            haveUpgrade = true;
        } else if (name == "Connection") {
            // Searched for rather than compared, since the header may list several options, as in
            // "keep-alive, Upgrade".
            if (value.find("Upgrade") == std::string::npos) return fail("'Connection' does not contain 'Upgrade'");
            haveConnection = true;
        } else if (name == "Sec-WebSocket-Key") {
            key = value;
            haveKey = true;
        }
    }
    if (!haveKey) return fail("'Sec-WebSocket-Key' was not sent");
    if (!haveConnection) return fail("'Connection' was not sent");
    if (!haveUpgrade) return fail("'Upgrade' was not sent");
    char accept[29];
    WebSocket_AcceptValue(key.data(), key.size(), accept);
    const std::string response = std::string(
                                     "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                     "Upgrade\r\nSec-WebSocket-Accept: ") +
                                 accept + "\r\n\r\n";
    client->Send(response.data(), int(response.size()));
    Console_Printf("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", id);
    // The state must leave eClient_AwaitUpgrade here, because UnpackWebSocketFrames passes bytes
    // through undecoded while it lasts. A client that is not raw still has to answer the greeting,
    // now inside frames.
    if (m_raw) {
        client->m_state = eClient_Connected;
        Network_PostConnectionEvent(m_id, id, client->m_port, int32_t(client->m_otherPort), client->m_address, true);
    } else {
        client->m_state = eClient_AwaitReply;
        client->SendWebSocket(kHandshakeGreeting, int32_t(kGreetingSize), false, false);
    }
}

// ---- frames from a server's WebSocket client ----

bool zbSocket::UnpackWebSocketFrames(uint8_t** current, uint8_t** end, uint8_t** message, int32_t* length,
                                     bool* text) {
    // Each call yields at most one message, and the caller repeats it until it returns false. The
    // message points into a buffer that later calls reuse, so it must be used before the next one.
    // Other socket kinds, and the upgrade request itself, pass through whole.
    if (m_type != eSocketType_ws || m_state == eClient_AwaitUpgrade) {
        const int64_t n = *end - *current;
        if (n <= 0) return false;
        *message = *current;
        *length = int32_t(n);
        *text = false;
        *current = *end;
        return true;
    }
    // An incomplete frame from the last read is joined with the new bytes: 3 kept and 10 new are
    // parsed as 13. From here current and end point into m_partialFrame, not the caller's buffer.
    if (m_partialFrame.length > 0) {
        const int64_t n = *end - *current;
        const int64_t combined = int64_t(m_partialFrame.length) + n;
        if (int64_t(m_partialFrame.data.size()) < combined) m_partialFrame.data.resize(size_t(combined));
        if (n > 0) std::memcpy(m_partialFrame.data.data() + m_partialFrame.length, *current, size_t(n));
        *current = m_partialFrame.data.data();
        *end = *current + combined;
        // Reset at once, so that the next call goes on from current instead of joining the same
        // bytes again.
        m_partialFrame.length = 0;
    }
    auto keep = [&](uint8_t* from) {
        // Kept from the first header byte, so the next call can parse the frame from its start.
        m_partialFrame.Assign(from, int32_t(*end - from));
        *current = *end;
        return false;
    };
    while (*current < *end) {
        uint8_t* p = *current;
        const int64_t left = *end - p;
        const uint8_t head = p[0];
        const bool fin = (head & 0x80) != 0;
        const int opcode = head & 0x0F;
        const bool known = opcode <= 2 || opcode == 8 || opcode == 9 || opcode == 10;
        if (!known) {
            Console_Printf("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", int(m_id),
                           opcode, unsigned(head), int(left));
            *current = *end;
            return false;
        }
        if (left < 2) return keep(p);
        const bool masked = (p[1] & 0x80) != 0;
        uint64_t size = p[1] & 0x7F;
        int64_t header = 2;
        // Sizes up to 125 stand in the second byte itself. 126 means a two-byte size follows, 127
        // an eight-byte one, both highest byte first: 126, 0x01, 0x00 is 256.
        if (size == 126) {
            if (left < 4) return keep(p);
            size = uint64_t(p[2]) << 8 | p[3];
            header = 4;
        } else if (size == 127) {
            if (left < 10) return keep(p);
            size = 0;
            for (int i = 0; i < 8; ++i) size = size << 8 | p[2 + i];
            header = 10;
        }
        // Control frames (close, ping, pong) carry at most 125 bytes; a longer
        // one is no valid frame, and a ping's payload would be echoed back.
        const bool control = opcode >= 8;
        const uint64_t assembled = opcode == 0 ? uint64_t(m_messageLength) : 0;
        // The size is checked alone before it is added to the assembled length, so a huge 64-bit
        // value cannot wrap the sum and slip under the limit. For a continuation the limit covers
        // the whole message, not just this piece.
        if ((control && size > kMaxControlPayload) || size > kMaxPacketSize || assembled + size > kMaxPacketSize) {
            Console_Printf("Socket(%d): WebSocket frame of %llu bytes refused, closing.\n", int(m_id),
                           static_cast<unsigned long long>(size));
            m_protocolError = true;
            m_partialFrame.length = 0;
            *current = *end;
            return false;
        }
        // The mask lies between the size and the payload, so its place is taken before header
        // grows by its 4 bytes.
        const uint8_t* mask = p + header;
        if (masked) header += 4;
        // Unmasking waits for the complete frame. It works in place, so a frame kept after a
        // partial unmasking would be unmasked twice and garbled.
        if (left < header + int64_t(size)) return keep(p);
        uint8_t* payload = p + header;
        if (masked) {
            for (uint64_t i = 0; i < size; ++i) payload[i] ^= mask[i % 4];
        }
        *current = payload + size;
        if (opcode == 8) {
            if (size >= 2) {
                Console_Printf("Socket(%d): Connection closed, error code %d.\n", int(m_id),
                               int(payload[0]) << 8 | payload[1]);
            } else {
                Console_Printf("Socket(%d): Connection closed, no error.\n", int(m_id));
            }
            *current = *end;
            return false;
        }
        if (opcode == 9) {
            // The pong carries the ping's payload.
            std::vector<uint8_t> pong(size + 10);
            uint64_t used = pong.size();
            WebSocket_WriteFrame(pong.data(), &used, payload, size, false);
            // 0x8A is the final-frame bit with opcode 10, a pong.
            pong[0] = 0x8A;
            Send(pong.data(), int(used));
            continue;
        }
        // Pings and pongs may come between the pieces of a message. Neither touches m_message, so
        // assembly carries on afterwards.
        if (opcode == 10) continue;
        // Only the first frame of a message names its type; continuations have opcode 0 and leave
        // this flag as it is.
        if (opcode == 1) m_messageText = true;
        if (opcode == 2) m_messageText = false;
        if (fin && opcode != 0) {
            *message = payload;
            *length = int32_t(size);
            *text = m_messageText;
            return true;
        }
        // A first piece starts at 0 and a continuation is appended: 5 bytes of text without the
        // final bit, then 3 with it, give one text message of 8 bytes.
        const uint64_t at = opcode == 0 ? uint64_t(m_messageLength) : 0;
        if (m_message.size() < at + size) m_message.resize(size_t(at + size));
        if (size > 0) std::memcpy(m_message.data() + at, payload, size_t(size));
        m_messageLength = int32_t(at + size);
        if (fin) {
            *message = m_message.data();
            *length = m_messageLength;
            *text = m_messageText;
            m_messageLength = 0;
            return true;
        }
    }
    return false;
}
