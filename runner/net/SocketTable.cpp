// The socket table, the network built-ins, the per-frame networking step and
// the networking events.
#include "runner/net/SocketTable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "runner/run/CommandLine.h"

namespace {

constexpr int32_t kNetworkingEvent = 68;
constexpr int32_t kMaxServerClients = 1014;  // the set holds 1024 sockets, the main one included

SocketSlot g_table[kSocketTableSize];

// The mutex is made on first use and never deleted, so code that runs while other static objects
// are built or torn down can still lock it.
Mutex& SocketMutex() {
    static Mutex* mutex = new Mutex("SocketMutex");
    return *mutex;
}

// Runs the start-up once. Network_Started is shared with NetworkManager::Connect, which makes the
// same check, so whichever comes first does the work.
void StartNetworking() {
    if (Network_Started) return;
    Network_Startup();
    Network_Started = true;
}

void WallpaperCheck(const char* name) {
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", name);
}

// The socket of a socket entry (not a server's): null for ids outside the
// table, free entries and server entries.
zbSocket* PlainSocket(int32_t id) {
    SocketSlot* slot = SocketTable_Get(id);
    return slot != nullptr ? slot->socket : nullptr;
}

// The bytes of a buffer argument a send may read: never past the buffer's
// block, whatever size game code gives. False when there is no such buffer;
// a negative size is given as it is (no send reads bytes for it).
bool SendBuffer(RValue* args, int bufferArg, int sizeArg, const uint8_t** data, int32_t* size) {
    // The pointer handed back leads into the buffer's own block, not to a copy, so it holds only
    // while the buffer keeps that block. The size is the smaller of the two: 100 asked of a
    // 64-byte buffer gives 64, while -5 stays -5.
    const int32_t index = Arg_GetRefChecked(args, bufferArg, REF_BUFFER, nullptr, true, false);
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) return false;
    *data = buffer->data;
    *size = std::min(Arg_GetInt32(args, sizeArg), buffer->size);
    return true;
}

// As SendBuffer, and also false for a negative size.
bool SendBytes(RValue* args, int bufferArg, int sizeArg, const uint8_t** data, int32_t* size) {
    // The order matters: size is written only when SendBuffer succeeds, so it may be read only
    // after that call returned true. Callers likewise must not touch data or size after false.
    return SendBuffer(args, bufferArg, sizeArg, data, size) && *size >= 0;
}

// ---- creating ----

void CreateSocket(RValue* result, RValue* args, bool ext) {
    // Set first so that each early return below reports failure; the index replaces it only at the
    // very end.
    Value_SetReal(result, -1);
    const int32_t kind = Arg_GetInt32(args, 0);
    if (kind == eSocketType_bluetooth) {
        Error_ReportRuntime("Error: Bluetooth not yet implemented");
        return;
    }
    // The caller holds the table lock, so no other thread that takes it can see the entry claimed
    // but not yet filled.
    const int32_t index = SocketTable_Allocate();
    if (index < 0) {
        Error_ReportRuntime("Cannot allocate any more sockets");
        return;
    }
    zbSocket* s = new zbSocket(uint32_t(kind));
    // From here the entry owns the socket, which lets the failure path below clean up with the
    // index alone.
    g_table[index].socket = s;
    s->PlatformInit();
    s->m_id = uint32_t(index);
    s->AllocReceiveBuffer(65536);
    // Kinds 1, 4 and 5 are the ones the per-frame step hands to ProcessUDP; they get their
    // descriptor at once. Without ext, other kinds leave here without a Create call.
    if (ext || kind == 1 || kind == 4 || kind == 5) s->Create();
    // With ext, kind 3 is created but not bound, and its port argument is not read.
    if (ext && kind != 3) {
        const int32_t port = Arg_GetInt32(args, 1);
        // The descriptor is tested first, so a socket that could not be created is never bound.
        // Either failure gives the entry back, and the result stays -1.
        if (s->m_socket < 0 || s->BindAny(port) < 0) {
            FreeSocket(index);
            return;
        }
    }
    Value_SetReal(result, index);
}

void F_NetworkCreateSocket(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_create_socket");
    SocketTableHold hold;
    StartNetworking();
    CreateSocket(result, args, false);
}

void F_NetworkCreateSocketExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_create_socket_ext");
    StartNetworking();
    SocketTableHold hold;
    CreateSocket(result, args, true);
}

void CreateServer(RValue* result, RValue* args, bool raw, const char* name) {
    WallpaperCheck(name);
    Value_SetReal(result, -1);
    SocketTableHold hold;
    StartNetworking();
    const int32_t kind = Arg_GetInt32(args, 0);
    const int32_t port = Arg_GetInt32(args, 1);
    const int32_t maximum = Arg_GetInt32(args, 2);
    // The limit is inclusive: 1014 passes and 1015 is refused. This and the checks after it come
    // before an entry is claimed, so their returns have nothing to undo.
    if (maximum > kMaxServerClients) {
        Error_ReportRuntime("Maximum number of clients for server must be less than %d on this platform",
                            kMaxServerClients);
        return;
    }
    if (maximum < 1) {
        Error_ReportRuntime("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (kind == eSocketType_bluetooth) {
        Error_ReportRuntime("Error: Bluetooth not yet implemented");
        return;
    }
    if (kind == eSocketType_wss) {
        Error_ReportRuntime("Error: WSS not yet implemented");
        return;
    }
    const int32_t index = SocketTable_Allocate();
    if (index < 0) {
        Error_ReportRuntime("Cannot allocate anymore sockets");
        return;
    }
    zbServer* server = new zbServer(raw);
    g_table[index].server = server;
    // A server that cannot start is deleted and its entry reset, which makes the index free for
    // the next allocation; the result is still -1.
    if (server->Start(uint32_t(kind), port, maximum) < 0) {
        delete server;
        g_table[index] = SocketSlot();
        return;
    }
    // Data events of accepted clients report this id as "server", read through the entry's owner.
    server->SetId(index);
    Value_SetReal(result, index);
}

void F_NetworkCreateServer(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CreateServer(result, args, false, "network_create_server");
}

void F_NetworkCreateServerRaw(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CreateServer(result, args, true, "network_create_server_raw");
}

// ---- connecting ----

// The socket a connect works on; reported and null for a negative id, null
// for an id that names no socket entry.
zbSocket* ConnectTarget(int32_t id) {
    if (id < 0) {
        Error_ReportRuntime("Illegal socket index");
        return nullptr;
    }
    // A server's id also ends as null here, without a report, because a server entry has no socket
    // of its own: connecting works on plain sockets only.
    return PlainSocket(id);
}

void F_NetworkConnect(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    WallpaperCheck("network_connect");
    // The result tells the failures apart: 0 for a wrong argument count or a negative id, -1 for
    // an id such as 2000 that names no socket entry, otherwise whatever ConnectWrap returns.
    Value_SetReal(result, 0);
    StartNetworking();
    if (argc != 3) {
        Error_ReportRuntime("Illegal argument count");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 0);
    // A null text becomes an empty address, since a std::string must not be built from a null
    // pointer.
    const std::string address = Arg_GetString(args, 1) != nullptr ? Arg_GetString(args, 1) : "";
    const int32_t port = Arg_GetInt32(args, 2);
    SocketTableHold hold;
    zbSocket* s = ConnectTarget(id);
    if (s == nullptr) {
        if (id >= 0) Value_SetReal(result, -1);
        return;
    }
    // The mode stays with the socket: the send built-ins compare it with the kind of call and warn
    // when raw and non-raw use are mixed.
    s->m_raw = false;
    Value_SetReal(result, s->ConnectWrap(address.c_str(), port, true));
}

void ConnectAsync(RValue* result, int argc, RValue* args, bool raw, const char* name) {
    WallpaperCheck(name);
    Value_SetReal(result, -1);
    SocketTableHold hold;
    StartNetworking();
    if (!raw && argc != 3) {
        Error_ReportRuntime("Illegal argument count");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 0);
    const std::string address = Arg_GetString(args, 1) != nullptr ? Arg_GetString(args, 1) : "";
    const int32_t port = Arg_GetInt32(args, 2);
    zbSocket* s = ConnectTarget(id);
    if (s == nullptr) return;
    // The connect mode is a global that game code sets through network_set_config, so it is forced
    // on for this one call and put back whatever the outcome. Returning between the two
    // assignments would leave later connects asynchronous.
    const bool was = g_network_async_connect;
    g_network_async_connect = true;
    s->m_raw = raw;
    const int r = s->ConnectWrap(address.c_str(), port, !raw);
    g_network_async_connect = was;
    // Success gives the socket's id, not the connect's own result: a socket with id 7 returns 7
    // when ConnectWrap gives 0, and -1 when it gives a negative value.
    if (r >= 0) Value_SetReal(result, id);
}

void F_NetworkConnectAsync(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    ConnectAsync(result, argc, args, false, "network_connect_async");
}

void F_NetworkConnectRawAsync(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    ConnectAsync(result, argc, args, true, "network_connect_raw_async");
}

void F_NetworkConnectRaw(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_connect_raw");
    Value_SetReal(result, -1);
    SocketTableHold hold;
    StartNetworking();
    const int32_t id = Arg_GetInt32(args, 0);
    const std::string address = Arg_GetString(args, 1) != nullptr ? Arg_GetString(args, 1) : "";
    const int32_t port = Arg_GetInt32(args, 2);
    zbSocket* s = ConnectTarget(id);
    if (s == nullptr) return;
    s->m_raw = true;
    // Types 6 and 7 are those the send built-ins pass to SendWebSocket. They go through
    // ConnectWrap even when raw; other types call Connect directly.
    if (s->m_type == 6 || s->m_type == 7) {
        Value_SetReal(result, s->ConnectWrap(address.c_str(), port, false));
    } else {
        Value_SetReal(result, s->Connect(address.c_str(), port));
    }
}

// ---- sending ----

void F_NetworkSendPacket(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_send_packet");
    Value_SetReal(result, -1);
    SocketTableHold hold;
    zbSocket* s = PlainSocket(Arg_GetInt32(args, 0));
    if (s == nullptr) return;
    // Only a warning: the packet is still sent. Datagram sockets are left out of the check,
    // whatever their mode.
    if (SocketKind_IsStream(s->m_type) && s->m_raw) {
        Console_Printf("WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    }
    const uint8_t* data;
    int32_t size;
    if (!SendBytes(args, 1, 2, &data, &size)) return;
    if (s->m_type == 6 || s->m_type == 7) {
        Value_SetReal(result, s->SendWebSocket(data, size, true, false));
    } else {
        Value_SetReal(result, s->SendPacket(data, size));
    }
}

void F_NetworkSendRaw(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    WallpaperCheck("network_send_raw");
    Value_SetReal(result, -1);
    // Bit 1 asks for binary and bit 2 for text; a call with three arguments counts as 0.
    const int32_t options = argc > 3 ? Arg_GetInt32(args, 3) : 0;
    SocketTableHold hold;
    // Options 3 and 7 have both low bits set and get the first message; 4 has a bit outside the
    // two and gets the second. Since this is an else-if, 7 is reported once.
    if ((options & 3) == 3) {
        Error_ReportRuntime("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    } else if ((options & ~3) != 0) {
        Error_ReportRuntime("network_send_raw() - Invalid 'options' parameter");
    }
    zbSocket* s = PlainSocket(Arg_GetInt32(args, 0));
    if (s == nullptr) return;
    if (SocketKind_IsStream(s->m_type) && !s->m_raw) {
        Console_Printf(
            "WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    }
    const uint8_t* data;
    int32_t size;
    if (!SendBytes(args, 1, 2, &data, &size)) return;
    if (s->m_type == 6 || s->m_type == 7) {
        // Only the text bit reaches the socket, so options 0 and 1 make the same call.
        Value_SetReal(result, s->SendWebSocket(data, size, false, (options & 2) != 0));
        return;
    }
    if ((options & 1) != 0) {
        Error_ReportRuntime("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    } else if ((options & 2) != 0) {
        Error_ReportRuntime("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    }
    Value_SetReal(result, s->Send(data, size));
}

void F_NetworkSendBroadcast(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_send_broadcast");
    Value_SetReal(result, -1);
    SocketTableHold hold;
    StartNetworking();
    const uint8_t* data;
    int32_t size;
    // A negative size is no bad buffer: the broadcast's send fails on it.
    if (!SendBuffer(args, 2, 3, &data, &size)) {
        Error_ReportRuntime("Illegal Buffer ID");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 0);
    // Unlike network_send_packet and network_send_raw, this also takes a server's id and then
    // sends on the server's main socket.
    zbSocket* s = SocketTable_SocketOf(id);
    if (s == nullptr) {
        Console_Printf("network_send_broadcast - invalid socket ID specified (%d)\n", int(id));
        return;
    }
    if (SocketKind_IsStream(s->m_type)) {
        Console_Printf("network_send_broadcast - can only send broadcast on UDP sockets\n");
        return;
    }
    const int r = s->SendBroadcast(Arg_GetInt32(args, 1), data, size);
    // Success reports the size after clamping rather than the send's own count: 100 bytes asked of
    // a 64-byte buffer return 64. A negative result is passed on as it is.
    Value_SetReal(result, r < 0 ? r : size);
}

// Reads the arguments without the table lock; Network_SendUDP takes it for the lookup and the
// send. The two built-ins differ only in framed.
void NetworkSendUDP(RValue* result, RValue* args, bool framed) {
    Value_SetReal(result, -1);
    const int32_t id = Arg_GetInt32(args, 0);
    const std::string address = Arg_GetString(args, 1) != nullptr ? Arg_GetString(args, 1) : "";
    const int32_t port = Arg_GetInt32(args, 2);
    const uint8_t* data;
    int32_t size;
    if (!SendBytes(args, 3, 4, &data, &size)) return;
    Value_SetReal(result, Network_SendUDP(id, address.c_str(), port, data, size, framed));
}

void F_NetworkSendUdp(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_send_udp");
    NetworkSendUDP(result, args, true);
}

void F_NetworkSendUdpRaw(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_send_udp_raw");
    NetworkSendUDP(result, args, false);
}

// ---- the rest ----

void F_NetworkResolve(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_resolve");
    {
        // The lock covers the start-up alone and is let go before the resolve call, so a slow
        // lookup does not keep other threads from the table through this hold.
        SocketTableHold hold;
        StartNetworking();
    }
    char* text = Network_ResolveToText(Arg_GetString(args, 0));
    Value_Free(result);
    Value_InitString(result, text != nullptr ? text : "");
    // The resolved text belongs to this function, so it is freed here, and only after the result
    // string has been made from it.
    MEM_FREE(text);
}

void F_NetworkDestroy(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_destroy");
    // Destroying an id whose entry is already free does nothing, and an id outside the table only
    // prints a line. An id is reused, though, so one kept after its destroy may name a newer
    // socket.
    FreeSocket(Arg_GetInt32(args, 0));
}

void F_NetworkSetTimeout(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_set_timeout");
    Value_SetReal(result, 0);
    SocketTableHold hold;
    zbSocket* s = SocketTable_SocketOf(Arg_GetInt32(args, 0));
    if (s == nullptr) return;
    Value_SetReal(result, s->SetTimeouts(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_NetworkSetConfig(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    WallpaperCheck("network_set_config");
    Value_SetReal(result, 0);
    SocketTableHold hold;
    const int32_t option = Arg_GetInt32(args, 0);
    // Options 0 and 1 are global settings whose second argument is the value. For options 2 to 7
    // the second argument is an id instead, which is why those two return before the lookup.
    if (option == 0) {
        Network_ConnectTimeout = Arg_GetInt32(args, 1);
        return;
    }
    if (option == 1) {
        g_network_async_connect = Arg_GetBool(args, 1);
        return;
    }
    if (option < 0 || option > 7) {
        Error_ReportRuntime("network_set_config : unknown parameter");
        Value_SetReal(result, -1);
        return;
    }
    SocketSlot* slot = SocketTable_Get(Arg_GetInt32(args, 1));
    if (slot == nullptr) return;
    switch (option) {
    case 2:
    case 3:
        // A server entry's socket pointer is null, so the server test has to come before
        // slot->socket is used. Option 2 turns reliable UDP on and option 3 turns it off.
        if (slot->server != nullptr) {
            Error_ReportRuntime(option == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                            : "unable to disable reliable UDP on a server it must be a socket");
        } else {
            slot->socket->m_reliableUdp = option == 2;
        }
        break;
    case 4:
        // Goes through SocketTable_SocketOf, so a server's id sets its main socket. Among options
        // 2 to 7 this is the one that replaces the result of 0 with the socket's own answer.
        if (zbSocket* s = SocketTable_SocketOf(Arg_GetInt32(args, 1))) Value_SetReal(result, s->SetAbortiveClose());
        break;
    case 5:
        if (slot->server != nullptr) {
            Error_ReportRuntime("unable to set WS Protocol on a server it must be a socket");
        } else {
            const char* text = Arg_GetString(args, 2);
            // The socket owns its protocol string: the old one is freed before the pointer is
            // replaced by a fresh duplicate.
            MEM_FREE(slot->socket->m_wsProtocol);
            slot->socket->m_wsProtocol = String_Duplicate(text);
        }
        break;
    // The range check above leaves only 6 and 7 for this branch: 6 switches multicast on, 7
    // switches it off. Servers are reached through their main socket.
    default:
        if (zbSocket* s = SocketTable_SocketOf(Arg_GetInt32(args, 1))) s->SetMulticast(option == 6);
        break;
    }
}

void PostMap(int32_t map, int32_t buffer) {
    // Buffer index 0 is a real buffer, so "no buffer" has to be negative; callers without one pass
    // -1.
    if (buffer >= 0) {
        AsyncEvent_PostWithBuffer(map, buffer, kNetworkingEvent);
    } else {
        AsyncEvent_Post(map, kNetworkingEvent);
    }
}

// The address and port of an entry's socket, or of a server's main socket.
void EntryAddress(int32_t id, const char** address, int32_t* port) {
    // The address returned points into the socket itself, so callers hold the table lock until
    // they have finished with it. An id without a socket gives an empty address and port 0.
    zbSocket* s = SocketTable_SocketOf(id);
    *address = s != nullptr ? s->m_address : "";
    *port = s != nullptr ? s->m_port : 0;
}

}  // namespace

// ---- the table ----

SocketSlot* SocketTable_Get(int32_t id) {
    // The unsigned comparison covers both ends at once: -1 turns into 4294967295 and fails just as
    // 1024 does. The pointer returned leads into the table, where the entry can be reset once the
    // lock is let go.
    if (uint32_t(id) >= uint32_t(kSocketTableSize)) return nullptr;
    return g_table[id].inUse ? &g_table[id] : nullptr;
}

zbSocket* SocketTable_SocketOf(int32_t id) {
    SocketSlot* slot = SocketTable_Get(id);
    if (slot == nullptr) return nullptr;
    // A server's main socket may itself be null before Start, so null can come back even for an
    // entry in use.
    return slot->socket != nullptr ? slot->socket : slot->server != nullptr ? slot->server->m_mainSocket : nullptr;
}

void SocketTable_Lock() {
    SocketMutex().Lock();
}

void SocketTable_Unlock() {
    SocketMutex().Unlock();
}

int32_t SocketTable_Allocate() {
    // The mutex is re-entrant, so callers that already hold the table, as CreateSocket's and
    // CreateServer do, can come through here and through FreeSocket.
    SocketTableHold hold;
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        if (g_table[i].inUse) continue;
        g_table[i] = SocketSlot();
        // Until the caller fills it, the entry is in use with both pointers null. With entries 0,
        // 1 and 3 taken, the result is 2.
        g_table[i].inUse = true;
        return i;
    }
    return -1;
}

void FreeSocket(int32_t index) {
    if (uint32_t(index) >= uint32_t(kSocketTableSize)) {
        Console_Printf("FreeSocket: Specified socket %d invalid\n", int(index));
        return;
    }
    SocketTableHold hold;
    SocketSlot& slot = g_table[index];
    if (!slot.inUse) return;
    // Cleared before any teardown, so that a nested call with the same index finds the entry free
    // and returns instead of deleting the socket or server twice.
    slot.inUse = false;
    if (zbServer* server = slot.server) {
        // Every client the server accepted goes with it, also one that left
        // the server's set (a failed greeting): its entry would otherwise
        // stay in use, owned by the deleted server.
        for (SocketSlot& client : g_table) {
            if (!client.inUse || client.owner != server) continue;
            // The client leaves the server's set before it is deleted, so the set never keeps a
            // pointer to a deleted socket. For a client that had already left, the entry still has
            // to be released.
            server->RemoveClient(client.socket);
            delete client.socket;
            client = SocketSlot();
        }
        // Deleted only after the loop, because the loop calls the server for each client and the
        // clients' entries point to it as their owner.
        delete server;
    }
    if (zbSocket* s = slot.socket) {
        // An accepted client freed on its own must also leave its server's set, or the server's
        // next poll would use the deleted socket.
        if (slot.owner != nullptr) slot.owner->RemoveClient(s);
        s->Close();
        s->m_state = eClient_Closed;
        delete s;
    }
    slot = SocketSlot();
}

// Finds the entry by its socket and frees it by index, returning that index. For a socket that no
// entry holds, the result is -1 and the socket is left undeleted.
int32_t FreeSocket(zbSocket* socket) {
    SocketTableHold hold;
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        if (g_table[i].inUse && g_table[i].socket == socket) {
            FreeSocket(i);
            return i;
        }
    }
    return -1;
}

void Network_Init() {
    {
        SocketTableHold hold;
        // The entries are overwritten, not freed, so this expects a table that owns nothing, as at
        // start or after Network_Shutdown.
        for (SocketSlot& slot : g_table) slot = SocketSlot();
    }
    // Each row gives the name, the function and an argument count. network_set_config carries -1:
    // it reads two arguments for most options and a third for option 5.
    static const BuiltinRowSpec kRows[] = {
        {"network_create_socket", F_NetworkCreateSocket, 1},
        {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
        {"network_create_server", F_NetworkCreateServer, 3},
        {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
        {"network_connect", F_NetworkConnect, 3},
        {"network_connect_raw", F_NetworkConnectRaw, 3},
        {"network_connect_async", F_NetworkConnectAsync, 3},
        {"network_connect_raw_async", F_NetworkConnectRawAsync, 3},
        {"network_send_packet", F_NetworkSendPacket, 3},
        {"network_send_raw", F_NetworkSendRaw, 3},
        {"network_send_broadcast", F_NetworkSendBroadcast, 3},
        {"network_send_udp", F_NetworkSendUdp, 5},
        {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
        {"network_resolve", F_NetworkResolve, 1},
        {"network_destroy", F_NetworkDestroy, 1},
        {"network_set_timeout", F_NetworkSetTimeout, 3},
        {"network_set_config", F_NetworkSetConfig, -1},
    };
    Builtin_RegisterRows(kRows);
}

void Network_Shutdown() {
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        // The lock is taken anew for each entry, so other threads can get in between two of them.
        // Freeing a server also frees its clients, whose entries are then skipped when the loop
        // reaches them.
        SocketTableHold hold;
        if (g_table[i].inUse) FreeSocket(i);
    }
    SocketTableHold hold;
    // Comes after the sockets are gone. The two settings that game code can change through
    // network_set_config are then set back as well.
    ReliableUDP_Reset();
    g_network_async_connect = false;
    Network_ConnectTimeout = 50000;
}

void Network_PollServers() {
    SocketTableHold hold;
    // The table is a fixed array, so the reference stays valid even if a poll claims or frees
    // other entries. Plain sockets are not touched here.
    for (SocketSlot& slot : g_table) {
        if (slot.inUse && slot.server != nullptr) slot.server->Poll();
    }
}

void Network_Process() {
    Network_PlatformPoll();
    // Read once per frame, so that all multicast sockets and servers below act on the same answer.
    const bool changed = Network_RefreshInterfaces();
    SocketTableHold hold;
    for (SocketSlot& slot : g_table) {
        if (!slot.inUse) continue;
        if (zbServer* server = slot.server) {
            zbSocket* main = server->m_mainSocket;
            if (changed && main != nullptr && main->m_multicast) main->UpdateMulticastGroups(Network_GetInterfaceSet());
            // The server's poll takes care of its accepted clients' incoming data; the server
            // entry needs nothing more from this loop.
            server->Poll();
            continue;
        }
        zbSocket* s = slot.socket;
        if (s == nullptr) continue;
        if (changed && s->m_multicast) s->UpdateMulticastGroups(Network_GetInterfaceSet());
        // Runs for accepted clients too, and before the flags below are tested, so a state change
        // it makes counts in this same frame.
        s->ProcessConnection();
        // Reading is skipped without a receive buffer, for a server's client, which the server
        // reads itself, and while a connect or handshake is under way, when incoming bytes are not
        // yet game data.
        if (s->m_recvBuffer.empty() || slot.owner != nullptr || s->m_asyncConnecting || s->m_wsConnecting ||
            s->m_handshaking) {
            continue;
        }
        if (SocketKind_IsStream(s->m_type)) {
            s->ProcessReceive(nullptr);
        } else if (s->m_type == 1 || s->m_type == 4 || s->m_type == 5) {
            s->ProcessUDP();
        }
    }
    // Once per frame, after the sockets have been read and still under the lock that guards its
    // state.
    ReliableUDP_Process();
}

int32_t Network_SendUDP(int32_t id, const char* address, int32_t port, const uint8_t* data, int32_t size,
                        bool framed) {
    SocketTableHold hold;
    SocketSlot* slot = SocketTable_Get(id);
    zbSocket* s = SocketTable_SocketOf(id);
    // Both are checked because an entry can be in use and still have no socket to send on.
    if (slot == nullptr || s == nullptr) return -1;
    // Only framed datagrams of a plain socket take the reliable path. Raw datagrams, and anything
    // sent on a server's id, go straight out.
    if (framed && slot->server == nullptr && s->m_reliableUdp) return ReliableUDP_Send(id, address, port, data, size);
    return s->SendPacketTo(address, port, data, size, framed);
}

// ---- events ----

void Network_PostConnectionEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                                 const char* address, bool connected) {
    int32_t map;
    {
        // The data-structure lock covers just the filling of the map and is let go before the
        // event is posted. No table lock is needed, as everything comes in through the arguments.
        DsMutexHold ds;
        map = DsMap_CreateFromPairs(0);
        DsMap_AddRealById(map, "type", connected ? 1 : 2);
        DsMap_AddRealById(map, "id", serverId);
        DsMap_AddRealById(map, "socket", socketId);
        DsMap_AddRealById(map, "port", port);
        DsMap_AddRealById(map, "other_port", otherPort);
        DsMap_AddStringById(map, "ip", address != nullptr ? address : "");
    }
    PostMap(map, -1);
}

void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size, int32_t messageType) {
    // Held to the end because address points into the socket. The table lock is taken before the
    // data-structure lock, as in Network_PostConnectResult; the opposite order in one place could
    // deadlock two threads.
    SocketTableHold hold;
    const char* address;
    int32_t port;
    EntryAddress(socketId, &address, &port);
    SocketSlot* slot = SocketTable_Get(socketId);
    int32_t map;
    {
        DsMutexHold ds;
        map = DsMap_CreateFromPairs(0);
        DsMap_AddRealById(map, "type", 3);
        DsMap_AddRealById(map, "id", socketId);
        DsMap_AddRealById(map, "size", size);
        // Present only for a client accepted by a server. Data on a plain socket or on a server's
        // main socket has no "server" key.
        if (slot != nullptr && slot->owner != nullptr) DsMap_AddRealById(map, "server", slot->owner->m_id);
        // The buffer goes in as a typed buffer reference rather than a plain number, while the
        // post below gets the bare index.
        RValue buffer;
        Value_InitRefTyped(&buffer, REF_BUFFER, bufferIndex);
        DsMap_AddValueById(map, "buffer", &buffer);
        DsMap_AddStringById(map, "ip", address);
        DsMap_AddRealById(map, "port", port);
        // With message type 0 the key is left out rather than set to 0, so game code has to test
        // whether it exists.
        if (messageType > 0) DsMap_AddRealById(map, "message_type", messageType);
    }
    PostMap(map, bufferIndex);
}

void Network_PostConnectResult(int32_t socketId, bool succeeded) {
    SocketTableHold hold;
    const char* address;
    int32_t port;
    EntryAddress(socketId, &address, &port);
    int32_t map;
    {
        DsMutexHold ds;
        map = DsMap_CreateFromPairs(0);
        DsMap_AddRealById(map, "type", 4);
        DsMap_AddRealById(map, "socket", socketId);
        // Both "socket" and "id" carry the connecting socket here, whereas in connection events
        // "id" is the server and "socket" the client.
        DsMap_AddRealById(map, "id", socketId);
        DsMap_AddRealById(map, "succeeded", succeeded ? 1 : 0);
        DsMap_AddStringById(map, "ip", address);
        DsMap_AddRealById(map, "port", port);
    }
    PostMap(map, -1);
}
