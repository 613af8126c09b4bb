// The socket object: one operating-system socket (IPv6, dual stack,
// non-blocking) and everything the runner keeps beside it: its kind, its
// receive, send and delivery buffers, the state of a pending connect and of the
// handshake, the peer's address text and ports, and the WebSocket client of a
// WebSocket socket.
//
// Sockets exchange packets: a framed packet is a 12-byte header
// {0xDEADC0DE, 12, payload length} (little-endian) and its payload; a raw
// socket carries bare bytes. A framed connect proves both ends speak this
// protocol with a three-message handshake: the server greets, the client
// replies, the server confirms.
//
// Every socket is used only by the thread that holds "SocketMutex" (the
// socket table's lock).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <set>
#include <vector>

class zbServer;
class WebSocketClient;
struct WebSocketURL;

// Packet header words.
constexpr uint32_t kPacketMagic = 0xDEADC0DE;
constexpr uint32_t kPacketHeaderSize = 12;
// A debugger packet is never cut: {0xBE11C0DE, 44, total length} and its body.
constexpr uint32_t kDebugPacketMagic = 0xBE11C0DE;
constexpr uint32_t kDebugPacketHeaderSize = 44;
// Largest packet or WebSocket message taken from a peer. A header announcing
// more is refused, so that a peer cannot make the runner hold unbounded
// memory for a packet that never completes.
constexpr uint32_t kMaxPacketSize = 64u * 1024u * 1024u;

// The handshake's messages, shared by both ends of this system.
constexpr size_t kGreetingSize = 18;
extern const uint8_t kHandshakeGreeting[kGreetingSize];  // 17 characters and a zero byte
constexpr uint32_t kHandshakeReply1 = 0x4B574C31;         // reply words, then 16, then a word not examined
constexpr uint32_t kHandshakeReply2 = 0x4E455432;
constexpr uint32_t kHandshakeConfirm1 = 0x4B57434F;       // confirmation words, then 12
constexpr uint32_t kHandshakeConfirm2 = 0x4E4E4543;
// What a refused client receives (6 bytes, no terminator).
extern const char kRefusalText[6];

// Little-endian words of packet headers.
inline uint32_t Net_ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Net_WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Socket kinds as game code numbers them.
enum SocketKind : uint32_t {
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};
// Kinds 0, 3, 6, 7 carry streams; 1, 2, 4, 5 datagrams.
bool SocketKind_IsStream(uint32_t kind);
bool SocketKind_IsDatagram(uint32_t kind);

// The state of a client accepted by a server.
enum ServerClientState : uint32_t {
    eClient_New = 0,
    eClient_AwaitReply = 1,    // greeted; the 16-byte reply is due
    eClient_Connected = 2,     // the connect event has been posted
    eClient_Closed = 3,
    eClient_AwaitUpgrade = 4,  // the WebSocket upgrade request is due
};

// Bytes kept between reads: {data, length}; the block only grows.
struct SocketByteBuffer {
    std::vector<uint8_t> data;  // capacity: data.size()
    int32_t length = 0;         // bytes held
    void Assign(const uint8_t* bytes, int32_t n);
};

class zbSocket {
public:
    explicit zbSocket(uint32_t kind);
    // Takes an accepted OS socket; with a receive buffer of 4096 bytes when asked.
    zbSocket(int osSocket, uint32_t kind, bool withReceiveBuffer);
    ~zbSocket();
    zbSocket(const zbSocket&) = delete;
    zbSocket& operator=(const zbSocket&) = delete;

    void Init(uint32_t kind);
    void FreeBuffers();
    int PlatformInit() { return 0; }
    void AllocReceiveBuffer(int32_t size);

    // ---- plain OS-socket operations ----
    int Create();
    int Bind(const void* address, int length);
    // The IPv6 unspecified address: every interface of both families; with
    // loopbackOnly the IPv4 loopback host alone.
    int BindAny(int32_t port, bool loopbackOnly = false);
    int Listen(int backlog);
    int Accept();               // the accepted OS socket, or -1
    int Connect(const char* host, int32_t port);
    int PollConnect();
    void Close();
    int SetAbortiveClose();
    int SetTimeouts(int32_t receiveMs, int32_t sendMs);
    int BytesAvailable();
    int Recv(void* buffer, int size, int flags);
    int RecvFrom(void* buffer, int size, int flags, const char** address, int32_t* port);
    int Send(const void* data, int length);
    int SendTo(const char* host, int32_t port, const void* data, int length);
    int SendBroadcast(int32_t port, const void* data, int length);
    void SetMulticast(bool on);
    void UpdateMulticastGroups(const std::set<uint32_t>& wanted);
    void GetPeerAddress();

    // ---- connects, handshake and packets ----
    int ConnectWrap(const char* text, int32_t port, bool handshake);
    void StartWebSocketClient();
    void ProcessConnection();
    int ProcessKLNHandshake();
    int ReadHandshakeData(uint8_t* buffer, int n);
    bool ProcessReceive(zbServer* server);
    void ProcessUDP();
    // Takes the next packet out of the bytes between *current and *end.
    bool UnpackKLN(uint8_t** current, uint8_t** end, uint8_t** packet, int32_t* length);
    bool UnpackWebSocketFrames(uint8_t** current, uint8_t** end, uint8_t** message, int32_t* length, bool* text);
    void DeliverData(int32_t length, const uint8_t* data, int32_t messageType);
    int SendPacket(const void* payload, int32_t length);
    int SendPacketTo(const char* host, int32_t port, const void* payload, int32_t length, bool framed);
    int SendWebSocket(const void* payload, int32_t length, bool framed, bool text);

    int m_socket;                 // OS socket; -1 when none
    uint32_t m_type;              // socket kind
    int m_flags;                  // added to every send and receive; 0
    uint32_t m_state;             // ServerClientState of an accepted client
    bool m_asyncConnecting;       // a non-blocking OS connect is pending
    bool m_wsConnecting;          // a WebSocket client connect is pending
    bool m_handshakeWanted;       // the connect runs the handshake
    bool m_handshakeEnabled;      // the handshake may start (set with m_handshakeWanted)
    bool m_handshaking;           // the per-frame step drives the handshake
    bool m_reliableUdp;           // datagrams pass through reliable UDP
    bool m_raw;                   // stream data is not framed
    bool m_multicast;             // IPv6 all-nodes multicast is on
    bool m_broadcastSet;          // SO_BROADCAST is set
    bool m_protocolError;         // the peer broke the protocol: its connection is to be dropped
    int32_t m_handshakeStep;      // 0 not started, 1 awaiting the greeting, 3 awaiting the confirmation
    int64_t m_handshakeStart;     // Timing_Time when the current handshake step began
    int64_t m_connectStart;       // Timing_Time when the connect began
    std::vector<uint8_t> m_recvBuffer;     // empty until allocated
    std::vector<uint8_t> m_sendBuffer;     // grown to the largest packet sent
    std::vector<uint8_t> m_deliverBuffer;  // scratch copy of the payload being delivered
    SocketByteBuffer m_pending;            // bytes of an incomplete packet
    SocketByteBuffer m_partialFrame;       // bytes of an incomplete WebSocket frame
    uint32_t m_id;                // socket-table index
    char m_address[64];           // numeric address text of the peer or the last sender
    int32_t m_port;               // remote port, last sender's port, or a server client's local port
    uint32_t m_otherPort;         // the peer's own port
    int32_t m_recvTimeout;        // ms, default 120
    int32_t m_sendTimeout;        // ms, default 120
    char* m_wsProtocol;           // WebSocket subprotocol; null by default. Owned
    WebSocketURL* m_url;          // parsed URL of a WebSocket client socket. Owned
    WebSocketClient* m_wsClient;  // WebSocket client of a client socket. Owned
    zbServer* m_server;           // server that accepted this socket; not owned
    std::vector<uint8_t> m_message;  // assembly of a message that comes in several frames
    int32_t m_messageLength;         // bytes of it so far
    bool m_messageText;              // the message being received is text
    std::set<uint32_t> m_joinedInterfaces;  // interfaces whose all-nodes group is joined
};

// ---- process-wide state ----
extern bool Network_Started;
extern bool g_network_async_connect;         // connects return at once (default off)
extern int32_t Network_ConnectTimeout;       // connect and handshake time-out, ms (default 50000)
extern int32_t Network_LastError;
extern std::atomic<bool> Network_InterfacesChanged;

int Network_Startup();
void Network_PlatformPoll();
bool Network_RefreshInterfaces();
const std::set<uint32_t>& Network_GetInterfaceSet();
// A resolved address (IPv4 preferred, as an IPv4-mapped IPv6 address) in a
// 128-byte block the caller frees with Network_FreeAddress; null when none.
void* Network_ResolveAddress(const char* host);
void Network_FreeAddress(void* address);
// The numeric text of a host in a new 64-byte block (MEM_FREE), or null.
char* Network_ResolveToText(const char* host);
bool SocketAddress_ToText(const void* address, char* buffer, size_t size);
void Network_LogLastError();
// The runner's own socket writes pass MSG_NOSIGNAL. A thread whose writes
// happen inside a library that may write without it (OpenSSL's write() under
// libwebsockets; libcurl, told to leave signals alone) calls this first:
// SIGPIPE is blocked on that thread, so a write to a peer that has gone fails
// with EPIPE instead of ending the process.
void Network_BlockPipeSignal();
void Console_HexDump(const uint8_t* data, int32_t length);
