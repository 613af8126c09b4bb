// A browser client's HTTP upgrade request as a server of the runner receives
// it: answered, or refused with its reason and the client freed.
#include "runner/net/AsyncEvent.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "runner/net/SocketTable.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const unsigned pick = fuzz::TakeSelector(&data, &size, 2);
    static zbServer rawServer(true);
    static zbServer server(false);
    zbServer& owner = pick == 1 ? rawServer : server;
    owner.m_type = eSocketType_ws;
    const int32_t id = SocketTable_Allocate();
    if (id < 0) return 0;
    zbSocket* client = new zbSocket(eSocketType_ws);
    client->m_server = &owner;
    client->m_state = eClient_AwaitUpgrade;
    client->m_id = uint32_t(id);
    SocketTable_Get(id)->socket = client;
    SocketTable_Get(id)->owner = &owner;
    // The request in a block of its own, so that reading past it shows.
    std::vector<uint8_t> request(data, data + size);
    owner.HandleWebSocketUpgrade(client, request.data(), int32_t(request.size()));
    FreeSocket(id);
    AsyncEvent_FreeAll();
    fuzz::FreeRunState();
    return 0;
}
