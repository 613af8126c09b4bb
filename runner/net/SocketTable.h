// The socket table: 1024 entries behind every socket, server and accepted
// client that game code can name; an entry's index is its id. The network
// built-ins create, connect, send on and configure entries; the per-frame
// step drives every socket and server and posts networking events (other
// event 68) to game code.
//
// "SocketMutex" (re-entrant) guards the table, every socket and server and the
// reliable-UDP state.
#pragma once

#include <stdint.h>

class zbSocket;
class zbServer;

constexpr int32_t kSocketTableSize = 1024;

struct SocketSlot {
    bool inUse = false;          // claimed; cleared when freed
    zbSocket* socket = nullptr;  // a socket entry's socket (owned); null for a server entry
    zbServer* server = nullptr;  // a server entry's server (owned)
    zbServer* owner = nullptr;   // for a client accepted by a server: that server
};

// The entry of an id, or null for an id outside the table or a free entry.
SocketSlot* SocketTable_Get(int32_t id);
// The socket of a socket entry, or the main socket of a server entry; null otherwise.
zbSocket* SocketTable_SocketOf(int32_t id);

void SocketTable_Lock();
void SocketTable_Unlock();
struct SocketTableHold {
    SocketTableHold() { SocketTable_Lock(); }
    ~SocketTableHold() { SocketTable_Unlock(); }
    SocketTableHold(const SocketTableHold&) = delete;
    SocketTableHold& operator=(const SocketTableHold&) = delete;
};

// Claims the lowest free entry; -1 when all are in use.
int32_t SocketTable_Allocate();
void FreeSocket(int32_t index);
int32_t FreeSocket(zbSocket* socket);

void Network_Init();      // clears the table and registers the built-ins
void Network_Shutdown();  // frees every entry
void Network_Process();   // the per-frame step
void Network_PollServers();

// Networking events ("type" 1 connected, 2 disconnected, 3 data, 4 connect result).
void Network_PostConnectionEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                                 const char* address, bool connected);
// messageType: 1 binary, 2 text, 0 none. The buffer goes with the event.
void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size, int32_t messageType);
void Network_PostConnectResult(int32_t socketId, bool succeeded);

// A datagram on a socket entry (or a server's main socket), framed or raw;
// framed datagrams of a socket with reliable UDP on go through it. -1 for an
// id that names no entry.
int32_t Network_SendUDP(int32_t id, const char* address, int32_t port, const uint8_t* data, int32_t size,
                        bool framed);
