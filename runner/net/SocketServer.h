// A server: one main socket bound to a port on every interface and a poll set
// of that socket and every client it accepted. A stream server accepts,
// refuses beyond its limit, greets with the handshake or waits for the
// WebSocket upgrade, checks the handshake reply and hands packets to game
// code; a datagram server receives datagrams on its main socket.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

class zbSocket;

// The sockets a server watches, polled with poll() (any descriptor number).
class SocketSet {
public:
    bool Add(zbSocket* socket);
    bool Remove(zbSocket* socket);
    // Waits at most ms (negative: without limit); the number of ready sockets, or -1.
    int Select(int ms);
    // Readable, or closed or failed (a read then finds the end).
    bool IsReadable(int i) const;
    zbSocket* Get(int i) const;
    int Count() const { return int(m_sockets.size()); }

private:
    std::vector<zbSocket*> m_sockets;
    std::vector<short> m_ready;  // revents of the last Select, by index
};

// A server marked for the debugger hands its clients to the debugger link
// instead of posting networking events: the handshake's end, every packet of
// a connected client and the close of a connected client.
struct zbServerDebugHooks {
    void (*connected)(zbSocket* client);
    void (*packet)(zbSocket* client, const uint8_t* data, int32_t length);
    void (*closed)(zbSocket* client);
};

class zbServer {
public:
    explicit zbServer(bool raw);
    ~zbServer();
    zbServer(const zbServer&) = delete;
    zbServer& operator=(const zbServer&) = delete;

    // loopbackOnly binds the loopback host instead of every interface.
    int Start(uint32_t kind, int32_t port, int32_t maxClients, bool loopbackOnly = false);
    void SetId(int32_t id);
    void Poll();
    void PollStream();
    void HandlePacket(zbSocket* client, uint8_t* data, int32_t length, int32_t messageType);
    void HandleWebSocketUpgrade(zbSocket* client, const uint8_t* request, int32_t n);
    bool RemoveClient(zbSocket* client);

    zbSocket* m_mainSocket = nullptr;  // owned; null before Start
    SocketSet m_sockets;               // the main socket and the accepted clients
    std::vector<uint8_t> m_recvBuffer; // a datagram server's receive buffer
    int32_t m_id = -1;                 // socket-table index
    bool m_raw;                        // clients skip the handshake
    uint32_t m_type = 0;               // socket kind
    int32_t m_maxClients = 1014;
    int32_t m_clientCount = 0;
    const zbServerDebugHooks* m_debugger = nullptr;  // set on the debugger's server; not owned

private:
    void Refuse(zbSocket* client);
    void Accept();
};

// The Sec-WebSocket-Accept value of a key (28 characters and a NUL).
void WebSocket_AcceptValue(const char* key, size_t keyLength, char out[29]);
