// The socket object's plain OS-socket operations over POSIX sockets, the
// process-wide networking start-up, interface tracking, address resolution
// and address text, error texts and the payload hex dump.
#include "runner/net/Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/net/WebSocket.h"

// The terminating zero is spelled out as an element, so it belongs to the greeting's bytes and
// counts towards kGreetingSize.
const uint8_t kHandshakeGreeting[kGreetingSize] = {'K', 'i', 'l', 'n', 'w', 'o', 'r', 'k', 's',
                                                   ' ', 'N', 'e', 't', ' ', 'v', '1', '\n', 0};
// Six bytes with no terminating zero: take the length from sizeof, since strlen would run past the
// end.
const char kRefusalText[6] = {'K', 'W', ':', 'B', 'Y', 'E'};

bool Network_Started = false;
// When true, Connect returns 0 as soon as the attempt is under way, and the outcome has to be
// asked of PollConnect.
bool g_network_async_connect = false;
// In milliseconds, so 50 seconds. It bounds only the waiting form of Connect.
int32_t Network_ConnectTimeout = 50000;
// Holds results of different kinds: a getaddrinfo code from address resolution, or connect's
// return value or -1 from Connect. Constructing any zbSocket sets it back to 0, so read it before
// another socket is made.
int32_t Network_LastError = 0;
std::atomic<bool> Network_InterfacesChanged{true};

namespace {

// Shared by all sockets. Refreshing it changes no group membership by itself; a socket follows
// only when UpdateMulticastGroups runs with the new set.
std::set<uint32_t> g_interfaceSet;  // IPv6 link-local interfaces of this machine
int g_interfaceWatch = -1;           // routing socket told of IPv6 address changes; -1 when none

// The shared text of the last datagram's sender (RecvFrom).
char g_senderText[256];

// For options whose value is a plain int. SO_LINGER and the timeouts take structs and call
// setsockopt themselves.
int SetOption(int s, int level, int name, int value) {
    return setsockopt(s, level, name, &value, sizeof value);
}

// The current flags are read first so that only O_NONBLOCK changes and the other status flags
// survive.
int SetNonBlocking(int s, bool on) {
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0) return -1;
    return fcntl(s, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Splits milliseconds into the seconds and microseconds of a timeval: 1500 becomes 1 s and 500000
// us, the default 120 becomes 0 s and 120000 us. Zero means no timeout to the system.
int SetTimeout(int s, int name, int32_t ms) {
    timeval t{};
    t.tv_sec = ms / 1000;
    t.tv_usec = (ms % 1000) * 1000;
    return setsockopt(s, SOL_SOCKET, name, &t, sizeof t);
}

uint16_t PortOf(const sockaddr* a) {
    if (a->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(a)->sin_port);
    if (a->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(a)->sin6_port);
    return 0;
}

// The error of a waiting socket, or -1 when it cannot be read.
int PendingError(int s) {
    // Reading SO_ERROR also clears it, so a second call would report 0. Callers keep the value
    // from the one call they make.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
    return error;
}

}  // namespace

// Kinds 0 to 7 each fall into exactly one of this test and the next; higher numbers are in
// neither. Being a stream kind does not mean Create opens a socket for it: kind 3 gets -1 there.
bool SocketKind_IsStream(uint32_t kind) {
    return kind == 0 || kind == 3 || kind == 6 || kind == 7;
}

bool SocketKind_IsDatagram(uint32_t kind) {
    return kind == 1 || kind == 2 || kind == 4 || kind == 5;
}

// The storage only grows, and length alone says how much of it is valid: 100 bytes followed by 10
// leave data.size() at 100 and length at 10. memmove allows the source to lie inside this same
// buffer, for example when its tail is moved to the front.
void SocketByteBuffer::Assign(const uint8_t* bytes, int32_t n) {
    if (n > 0) {
        if (int32_t(data.size()) < n) data.resize(size_t(n));
        std::memmove(data.data(), bytes, size_t(n));
    }
    length = n;
}

// ---- construction ----

zbSocket::zbSocket(uint32_t kind) {
    // Init does not touch these three pointers, so they must be null before anything can reach
    // FreeBuffers or the destructor, which release them.
    m_wsProtocol = nullptr;
    m_url = nullptr;
    m_wsClient = nullptr;
    Init(kind);
}

// Takes over an open OS socket, which the destructor will close. The delegated constructor runs
// Init and sets m_socket to -1, so the descriptor is stored only afterwards. None of Create's
// options are applied here; the default timeouts are recorded but not set on the socket.
zbSocket::zbSocket(int osSocket, uint32_t kind, bool withReceiveBuffer) : zbSocket(kind) {
    m_socket = osSocket;
    if (withReceiveBuffer) AllocReceiveBuffer(4096);
}

zbSocket::~zbSocket() {
    // The WebSocket client is deleted here while the OS socket is still open; Close comes second.
    FreeBuffers();
    Close();
    delete m_url;
    m_url = nullptr;
}

// Only resets members: it closes and frees nothing. An open descriptor must be closed first, or
// its number is lost when m_socket becomes -1.
void zbSocket::Init(uint32_t kind) {
    m_socket = -1;
    m_type = kind;
    m_flags = 0;
    m_state = eClient_New;
    m_asyncConnecting = m_wsConnecting = m_handshakeWanted = m_handshakeEnabled = m_handshaking = false;
    m_reliableUdp = m_raw = m_multicast = m_broadcastSet = m_protocolError = false;
    m_handshakeStep = 0;
    m_handshakeStart = m_connectStart = 0;
    m_id = 0;
    m_address[0] = '\0';
    m_port = 0;
    m_otherPort = 0;
    // Milliseconds, handed to the system when Create runs.
    m_recvTimeout = m_sendTimeout = 120;
    m_server = nullptr;
    m_messageLength = 0;
    m_messageText = false;
    Network_LastError = 0;
}

// The release calls fix how the members must be allocated: m_wsClient with new, m_wsProtocol from
// the memory manager. m_url is left alone and goes only with the destructor.
void zbSocket::FreeBuffers() {
    delete m_wsClient;
    m_wsClient = nullptr;
    m_recvBuffer = {};
    m_deliverBuffer = {};
    m_message = {};
    m_messageLength = 0;
    MEM_FREE(m_wsProtocol);
    m_wsProtocol = nullptr;
}

void zbSocket::AllocReceiveBuffer(int32_t size) {
    // A negative size gives an empty buffer; cast directly to size_t it would become an enormous
    // length.
    m_recvBuffer.assign(size_t(size > 0 ? size : 0), 0);
}

// ---- OS-socket operations ----

int zbSocket::Create() {
    int type;
    int protocol;
    if (m_type == 0 || m_type == 6 || m_type == 7) {
        type = SOCK_STREAM;
        protocol = 0;
    } else if (m_type == 1) {
        type = SOCK_DGRAM;
        protocol = IPPROTO_UDP;
    } else {
        return -1;
    }
    // A descriptor that is already there is kept and just given the options below. If an option
    // fails, the descriptor stays in m_socket until Close.
    if (m_socket < 0) {
        m_socket = socket(AF_INET6, type | SOCK_CLOEXEC, protocol);
        if (m_socket < 0) {
            Console_Printf("Error: Can't create socket\n");
            return -1;
        }
    }
    int r;
    if (type == SOCK_STREAM) {
        // Turns off the gathering of small writes, so short messages leave at once instead of
        // waiting for earlier data to be acknowledged.
        if ((r = SetOption(m_socket, IPPROTO_TCP, TCP_NODELAY, 1)) != 0) {
            Console_Printf("Error (0x%8x): Could not set socket option\n", errno);
            return r;
        }
        // Lingering off: close returns at once and the system still tries to deliver queued data.
        // Connect and SetAbortiveClose choose the opposite.
        linger l{0, 0};
        if ((r = setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &l, sizeof l)) != 0) {
            Console_Printf("Error (0x%08x): Could not set socket option\n", errno);
            return r;
        }
    }
    // Lets the IPv6 socket also carry IPv4, with peers appearing as ::ffff:a.b.c.d. This is why
    // addresses are built as sockaddr_in6 throughout. It has to be set before the socket is bound.
    if ((r = SetOption(m_socket, IPPROTO_IPV6, IPV6_V6ONLY, 0)) != 0) {
        Console_Printf("Error attempting to set IPV6_V6ONLY\n");
        return r;
    }
    if (SetNonBlocking(m_socket, true) != 0) Console_Printf("Error: Can't put socket into ASYNC mode\n");
    // The send timeout matters once Connect has put the socket back into blocking mode. Recv and
    // RecvFrom pass MSG_DONTWAIT and so do not wait for the receive timeout.
    r = SetTimeout(m_socket, SO_RCVTIMEO, m_recvTimeout);
    if (r == 0) r = SetTimeout(m_socket, SO_SNDTIMEO, m_sendTimeout);
    return r;
}

// SO_REUSEADDR is set only after a first refusal, so a free port is bound without it. The retry
// helps when old connections still linger on the port. The return value is that of the last bind.
int zbSocket::Bind(const void* address, int length) {
    int r = bind(m_socket, static_cast<const sockaddr*>(address), socklen_t(length));
    if (r == 0) return 0;
    Console_Printf("Error (0x%8x): Can't bind port\n", errno);
    Console_Printf("Setting SO_REUSEADDR and retrying...");
    SetOption(m_socket, SOL_SOCKET, SO_REUSEADDR, 1);
    r = bind(m_socket, static_cast<const sockaddr*>(address), socklen_t(length));
    if (r != 0) Console_Printf("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", errno);
    return r;
}

// Port 0 lets the system choose a free port.
int zbSocket::BindAny(int32_t port, bool loopbackOnly) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_any;
    // Starting from the all-zero address, only four bytes need setting; bytes 13 and 14 stay 0 and
    // complete 127.0.0.1.
    if (loopbackOnly) {
        // ::ffff:127.0.0.1, the IPv4 loopback host on this dual-stack socket.
        a.sin6_addr.s6_addr[10] = 0xff;
        a.sin6_addr.s6_addr[11] = 0xff;
        a.sin6_addr.s6_addr[12] = 127;
        a.sin6_addr.s6_addr[15] = 1;
    }
    a.sin6_port = htons(uint16_t(port));
    return Bind(&a, sizeof a);
}

int zbSocket::Listen(int backlog) {
    const int r = listen(m_socket, backlog);
    if (r < 0) Console_Printf("Error: Can't listen to socket\n");
    return r;
}

// Returns a bare descriptor that the caller owns, already non-blocking. The peer address is not
// kept; GetPeerAddress can fetch it once a zbSocket holds the descriptor. When no connection is
// waiting on a non-blocking listener, the result is -1 and the would-block text is logged.
int zbSocket::Accept() {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int s = accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (s < 0) Network_LogLastError();
    return s;
}

// The signal mask belongs to the calling thread, so each thread that writes to sockets needs this
// call, unless it inherits the mask from the thread that created it. The sends in this class pass
// MSG_NOSIGNAL already; the mask covers writes made by other means.
void Network_BlockPipeSignal() {
    // SIGPIPE goes to the thread whose write failed; blocked there, it stays
    // pending unseen and is dropped when the thread ends.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

int zbSocket::Connect(const char* host, int32_t port) {
    sockaddr_in6* a = static_cast<sockaddr_in6*>(Network_ResolveAddress(host));
    // A host that cannot be resolved ends here, before the socket, m_address or m_port is touched.
    if (a == nullptr) return -1;
    a->sin6_port = htons(uint16_t(port));
    // m_address is the peer's numeric host alone (the port is in m_port):
    // events hand it to game code as "ip", which names no port.
    if (!SocketAddress_ToText(a, m_address, sizeof m_address)) {
        Console_Printf("Socket WSAAddressToStringA failed\n");
        Network_FreeAddress(a);
        return -1;
    }
    m_port = port;
    // A kind that has no OS socket (or a socket() that failed) goes on: its
    // option calls and its connect fail on the missing socket and say so.
    if (m_socket < 0) Create();
    // These options are set again because a socket that already existed did not pass through
    // Create above. A failure here does not stop the attempt.
    SetOption(m_socket, IPPROTO_TCP, TCP_NODELAY, 1);
    // Linger on with zero seconds: a later close drops unsent data and resets the connection
    // instead of closing it in an orderly way.
    linger l{1, 0};
    if (setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) {
        Console_Printf("Error (0x%08x): Could not set socket option\n", errno);
    }
    SetOption(m_socket, IPPROTO_IPV6, IPV6_V6ONLY, 0);
    // Non-blocking mode makes connect return at once, so the wait below runs on
    // Network_ConnectTimeout rather than on the system's own, usually longer limit.
    if (const int r = SetNonBlocking(m_socket, true); r != 0) Console_Printf("ioctlsocket failed with error: %ld\n", long(r));
    const int r = connect(m_socket, reinterpret_cast<sockaddr*>(a), sizeof *a);
    Network_FreeAddress(a);
    Network_LastError = r;
    // A non-blocking connect normally returns -1 with EINPROGRESS, which means the attempt is
    // running. Only other errors are failures, and Network_LastError is cleared again below.
    if (r != 0 && errno != EINPROGRESS && errno != EWOULDBLOCK) {
        Console_Printf("Socket(%d): Connection to %s failed (%u)\n", int(m_id), host, unsigned(errno));
        Close();
        return -1;
    }
    Network_LastError = 0;
    if (g_network_async_connect) {
        // The socket stays non-blocking on this path, and m_connectStart lets the caller limit the
        // wait.
        m_asyncConnecting = true;
        m_connectStart = Timing_Time();
        return 0;
    }
    // The socket becomes writable when the attempt ends, whether it succeeded or not, so the error
    // bits must be checked as well.
    pollfd p{m_socket, POLLOUT, 0};
    const int ready = poll(&p, 1, Network_ConnectTimeout);
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP)) == 0) {
        // Back to blocking mode, so a send into a full buffer waits up to the send timeout instead
        // of failing at once.
        SetNonBlocking(m_socket, false);
        return 0;
    }
    if (ready > 0) {
        const int error = PendingError(m_socket);
        if (error >= 0) {
            Console_Printf("Socket(%d): Connection to %s failed (%u)\n", int(m_id), host, unsigned(error));
        } else {
            Console_Printf("Socket(%d): Connection to %s failed (unknown error)\n", int(m_id), host);
        }
    } else {
        Console_Printf("Socket(%d): Connection to %s failed (timeout)\n", int(m_id), host);
    }
    Close();
    Network_LastError = -1;
    return -1;
}

// Returns 1 when connected, 0 while still waiting and -1 on failure, without waiting itself. It
// changes no member: closing the socket, clearing m_asyncConnecting and giving up after too long
// are left to the caller.
int zbSocket::PollConnect() {
    if (m_socket < 0) return -1;
    pollfd p{m_socket, POLLOUT, 0};
    if (poll(&p, 1, 0) != 1) return 0;
    // Tested before POLLOUT because a refused connection is reported as writable too, together
    // with these bits.
    if ((p.revents & (POLLERR | POLLHUP)) != 0) {
        const int error = PendingError(m_socket);
        if (error >= 0) {
            Console_Printf("Socket(%d): Connection failed (%u)\n", int(m_id), unsigned(error));
        } else {
            Console_Printf("Socket(%d): Connection failed (unknown error)\n", int(m_id));
        }
        return -1;
    }
    return (p.revents & POLLOUT) != 0 ? 1 : 0;
}

// Setting -1 makes repeated calls harmless; closing the old number again could hit an unrelated
// descriptor that the system has since given it to.
void zbSocket::Close() {
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
}

// Takes effect at the next Close, so it must be called before it: unsent data is then dropped and
// the peer sees a reset.
int zbSocket::SetAbortiveClose() {
    linger l{1, 0};
    const int r = setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    if (r != 0) Console_Printf("Error (0x%08x): Could not set socket option\n", errno);
    return r;
}

// The values are stored even when the system calls fail, so calling this before Create still
// works: Create applies them. The send timeout is tried only if the receive timeout was accepted.
int zbSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
    m_recvTimeout = receiveMs;
    m_sendTimeout = sendMs;
    int r = SetTimeout(m_socket, SO_RCVTIMEO, receiveMs);
    if (r == 0) r = SetTimeout(m_socket, SO_SNDTIMEO, sendMs);
    return r;
}

// For a stream this counts all unread bytes, for a datagram socket the size of the next datagram.
// A missing socket or a failed query also gives 0.
int zbSocket::BytesAvailable() {
    int n = 0;
    if (m_socket < 0 || ioctl(m_socket, FIONREAD, &n) != 0) return 0;
    return n;
}

// MSG_DONTWAIT keeps this from waiting even on a blocking socket. On a stream, 0 means the peer
// has closed its side; -1 with EWOULDBLOCK only means nothing has arrived.
int zbSocket::Recv(void* buffer, int size, int flags) {
    return int(recv(m_socket, buffer, size_t(size), flags | m_flags | MSG_DONTWAIT));
}

// The text given through address is valid until the next such call on any socket, because all
// share one buffer; copy it to keep it. Here 0 can be an empty datagram, not a closed connection.
int zbSocket::RecvFrom(void* buffer, int size, int flags, const char** address, int32_t* port) {
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const int r = int(recvfrom(m_socket, buffer, size_t(size), flags | m_flags | MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &length));
    // On failure address and port are left as the caller had them.
    if (r < 0) return r;
    if (address != nullptr) {
        SocketAddress_ToText(&from, g_senderText, sizeof g_senderText);
        *address = g_senderText;
    }
    if (port != nullptr) *port = PortOf(reinterpret_cast<sockaddr*>(&from));
    return r;
}

// May send less than length; the caller must compare and send the rest. Without MSG_NOSIGNAL,
// writing to a connection the peer has closed would raise SIGPIPE.
int zbSocket::Send(const void* data, int length) {
    if (m_socket < 0) return -1;
    return int(send(m_socket, data, size_t(length), m_flags | MSG_NOSIGNAL));
}

// Gives 0 when the whole datagram went out, -2 when sending failed and -3 when it was cut short; a
// failed lookup gives the resolver's code. The host is resolved on every call, so a name rather
// than a numeric address can block on a lookup each time.
int zbSocket::SendTo(const char* host, int32_t port, const void* data, int length) {
    sockaddr_in6* a = static_cast<sockaddr_in6*>(Network_ResolveAddress(host));
    if (a == nullptr) return Network_LastError;
    a->sin6_port = htons(uint16_t(port));
    const ssize_t r = sendto(m_socket, data, size_t(length), m_flags | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(a),
                             sizeof *a);
    Network_FreeAddress(a);
    if (r < 0) {
        Network_LogLastError();
        return -2;
    }
    return r < length ? -3 : 0;
}

namespace {

// A datagram to one address. A negative length sends nothing and fails as
// the system's send does for a length it cannot take, without the bytes
// being looked at.
ssize_t SendDatagram(int socket, const void* data, int length, const sockaddr_in6& to) {
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    return sendto(socket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace

// Sends by IPv4 broadcast and, with multicast on, also to each link-local interface. The second
// part runs even if the first failed, and a failure there replaces the earlier result with -2. If
// setting the option fails and every multicast send works, the result stays -1.
int zbSocket::SendBroadcast(int32_t port, const void* data, int length) {
    int result = 0;
    // The system refuses datagrams to a broadcast address until this option is set; the flag saves
    // setting it again on each send.
    if (!m_broadcastSet) {
        if (SetOption(m_socket, SOL_SOCKET, SO_BROADCAST, 1) == 0) {
            m_broadcastSet = true;
        } else {
            Console_Printf("Error setting SO_BROADCAST option (%u)\n", unsigned(errno));
            result = -1;
        }
    }
    if (result == 0) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(uint16_t(port));
        // Written in mapped form because the socket is an IPv6 one.
        inet_pton(AF_INET6, "::ffff:255.255.255.255", &a.sin6_addr);
        const ssize_t r = SendDatagram(m_socket, data, length, a);
        if (r < 0) {
            Console_Printf("Error sending broadcast message to 255.255.255.255:%d (%u)\n", int(port), unsigned(errno));
            result = -2;
        } else if (r < length) {
            result = -3;
        }
    }
    if (m_multicast) {
        for (uint32_t index : g_interfaceSet) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(uint16_t(port));
            // ff02::1 exists on every link, so the address alone does not say where to send. The
            // scope id picks the interface, and one datagram goes out per interface.
            a.sin6_scope_id = index;
            inet_pton(AF_INET6, "ff02::1", &a.sin6_addr);
            if (SendDatagram(m_socket, data, length, a) < 0) {
                Console_Printf("Failed to send multicast message to [FF02::1%%%u]:%d: (%u)\n", index, int(port),
                               unsigned(errno));
                result = -2;
            }
        }
    }
    return result;
}

void zbSocket::SetMulticast(bool on) {
    m_multicast = on;
    // Other kinds join no group, though the flag stays set and SendBroadcast goes by it. Switching
    // off passes an empty set, which leaves every joined group.
    if (m_type != eSocketType_udp) return;
    UpdateMulticastGroups(on ? g_interfaceSet : std::set<uint32_t>());
}

// Brings the joined groups in line with wanted, leaving first and then joining. With 2 and 3
// joined and 3 and 5 wanted, it leaves 2, keeps 3 untouched and joins 5.
void zbSocket::UpdateMulticastGroups(const std::set<uint32_t>& wanted) {
    ipv6_mreq group{};
    inet_pton(AF_INET6, "ff02::1", &group.ipv6mr_multiaddr);
    for (auto it = m_joinedInterfaces.begin(); it != m_joinedInterfaces.end();) {
        if (wanted.count(*it) != 0) {
            ++it;
            continue;
        }
        group.ipv6mr_interface = *it;
        if (setsockopt(m_socket, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &group, sizeof group) != 0) {
            Console_Printf("[Socket %d] Failed to leave multicast group FF02::1%%%u (error code %u)\n", int(m_id), *it,
                           unsigned(errno));
        }
        // Forgotten even when leaving failed, as it can when the interface is already gone. erase
        // returns the next valid iterator, so *it must not be used for the old entry after this.
        it = m_joinedInterfaces.erase(it);
    }
    for (uint32_t index : wanted) {
        if (m_joinedInterfaces.count(index) != 0) continue;
        group.ipv6mr_interface = index;
        // Only a successful join is recorded, so a failed one is tried again at the next call.
        if (setsockopt(m_socket, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group) == 0) {
            m_joinedInterfaces.insert(index);
        } else {
            Console_Printf("[Socket %d] Failed to join multicast group FF02::1%%%u (error code %u)\n", int(m_id), index,
                           unsigned(errno));
        }
    }
}

// The peer's port goes into m_otherPort; m_port is not changed. If the socket has no peer, the
// earlier address and port stay.
void zbSocket::GetPeerAddress() {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
    SocketAddress_ToText(&peer, m_address, sizeof m_address);
    if (peer.ss_family == AF_INET || peer.ss_family == AF_INET6) {
        m_otherPort = PortOf(reinterpret_cast<sockaddr*>(&peer));
    }
}

// ---- process-wide ----

int Network_Startup() {
    // Sockets need no start-up. Interface changes arrive on a routing socket
    // that the per-frame poll drains; nothing is sent for the present state
    // (the change flag starts set, so the first refresh reads it).
    if (g_interfaceWatch >= 0) return 0;
    g_interfaceWatch = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV6_IFADDR;
    // Failing to watch is not fatal: start-up still returns 0, and Network_PlatformPoll then does
    // nothing.
    if (g_interfaceWatch < 0 || bind(g_interfaceWatch, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Console_Printf("Unable to register for network interface change events (%u)\n", unsigned(errno));
        if (g_interfaceWatch >= 0) close(g_interfaceWatch);
        g_interfaceWatch = -1;
    }
    return 0;
}

// The messages' contents are ignored; their arrival alone raises the flag, so it does not matter
// if one is cut to the buffer. The loop empties the queue so that a burst leads to one refresh.
void Network_PlatformPoll() {
    if (g_interfaceWatch < 0) return;
    char message[4096];
    while (recv(g_interfaceWatch, message, sizeof message, MSG_DONTWAIT) > 0) Network_InterfacesChanged.store(true);
}

bool Network_RefreshInterfaces() {
    // The flag is cleared before the list is read. A change arriving during the read sets it again
    // and is picked up next time; clearing it afterwards would lose that change.
    if (!Network_InterfacesChanged.exchange(false)) return false;
    g_interfaceSet.clear();
    ifaddrs* list = nullptr;
    // True even though nothing could be read: the set is now empty, which is a change the caller
    // has to act on.
    if (getifaddrs(&list) != 0) return true;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET6) continue;
        const in6_addr& a = reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr;
        // An interface with several link-local addresses appears several times in the list; the
        // set keeps its index once.
        if (IN6_IS_ADDR_LINKLOCAL(&a)) g_interfaceSet.insert(if_nametoindex(i->ifa_name));
    }
    freeifaddrs(list);
    return true;
}

// Refers to the live set, which the next refresh clears and refills; copy it to compare old with
// new.
const std::set<uint32_t>& Network_GetInterfaceSet() {
    return g_interfaceSet;
}

// Gives a sockaddr_in6 whatever the family of the answer, or null. The caller sets the port and
// releases the block with Network_FreeAddress. The lookup can block the calling thread.
void* Network_ResolveAddress(const char* host) {
    if (host == nullptr) return nullptr;
    // Fixes the name to IPv4 loopback, where the resolver could also answer ::1.
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_ADDRCONFIG | AI_ALL;
    addrinfo* answers = nullptr;
    Network_LastError = getaddrinfo(host, nullptr, &hints, &answers);
    if (Network_LastError != 0) return nullptr;
    sockaddr_in6 v4{};
    sockaddr_in6 v6{};
    bool haveV4 = false;
    bool haveV6 = false;
    // Each answer overwrites the previous one of its family, so the last one wins. Repeated
    // entries, which the resolver gives when no socket type is asked for, therefore do no harm.
    for (addrinfo* a = answers; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET6) {
            const sockaddr_in6* s = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            if (IN6_IS_ADDR_V4MAPPED(&s->sin6_addr)) {
                v4 = *s;
                haveV4 = true;
            } else {
                v6 = *s;
                haveV6 = true;
            }
        } else if (a->ai_family == AF_INET) {
            const sockaddr_in* s = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            v4 = sockaddr_in6{};
            v4.sin6_family = AF_INET6;
            v4.sin6_port = s->sin_port;
            v4.sin6_addr.s6_addr[10] = 0xFF;
            v4.sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&v4.sin6_addr.s6_addr[12], &s->sin_addr, 4);
            haveV4 = true;
        }
    }
    freeaddrinfo(answers);
    if (!haveV4 && !haveV6) return nullptr;
    void* block = MEM_ALLOC(128);
    // IPv4 is preferred when both families answered. Only the first sizeof(sockaddr_in6) bytes of
    // the block are filled here.
    std::memcpy(block, haveV4 ? &v4 : &v6, sizeof(sockaddr_in6));
    return block;
}

void Network_FreeAddress(void* address) {
    MEM_FREE(address);
}

char* Network_ResolveToText(const char* host) {
    void* a = Network_ResolveAddress(host);
    if (a == nullptr) return nullptr;
    // The caller releases the text with MEM_FREE. The longest IPv6 text is 45 characters; with
    // '%', a ten-digit scope and the terminator that makes 57, so 64 is enough.
    char* text = static_cast<char*>(MEM_ALLOC(64));
    SocketAddress_ToText(a, text, 64);
    Network_FreeAddress(a);
    return text;
}

bool SocketAddress_ToText(const void* address, char* buffer, size_t size) {
    if (size == 0) return false;
    buffer[0] = '\0';
    const sockaddr* a = static_cast<const sockaddr*>(address);
    if (a->sa_family == AF_INET) {
        return inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buffer, socklen_t(size)) !=
               nullptr;
    }
    if (a->sa_family != AF_INET6) return false;
    const sockaddr_in6* s = reinterpret_cast<const sockaddr_in6*>(a);
    bool ok;
    if (IN6_IS_ADDR_V4MAPPED(&s->sin6_addr)) {
        ok = inet_ntop(AF_INET, &s->sin6_addr.s6_addr[12], buffer, socklen_t(size)) != nullptr;
    } else {
        ok = inet_ntop(AF_INET6, &s->sin6_addr, buffer, socklen_t(size)) != nullptr;
        // A link-local address means nothing without its interface, so the scope is appended, as
        // in "fe80::1%2".
        if (ok && IN6_IS_ADDR_LINKLOCAL(&s->sin6_addr)) {
            const size_t used = std::strlen(buffer);
            std::snprintf(buffer + used, size - used, "%%%u", unsigned(s->sin6_scope_id));
        }
    }
    if (!ok) buffer[0] = '\0';
    return ok;
}

// Reports errno, so it must run directly after the failed call, before anything else can change
// it. A code that is not in the table prints nothing.
void Network_LogLastError() {
    struct Text {
        int code;
        const char* text;
    };
    static const Text kTexts[] = {
        {EINTR, "Error (WSAEINTR): interrupted system call\n"},
        {EBADF, "Error (WSAEBADF): bad file number\n"},
        {EACCES, "Error (WSAEACCES): permission denied\n"},
        {EFAULT, "Error (WSAEFAULT): bad address\n"},
        {EINVAL, "Error (WSAEINVAL): invalid argument\n"},
        {EMFILE, "Error (WSAEMFILE): too many open files\n"},
        {EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
        {EINPROGRESS, "Error (WSAEINPROGRESS): operation now in progress\n"},
        {EALREADY, "Error (WSAEALREADY): operation already in progress\n"},
        {ENOTSOCK, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
        {EDESTADDRREQ, "Error (WSAEDESTADDRREQ): destination address required\n"},
        {EPROTOTYPE, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
        {EPROTONOSUPPORT, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
        {EOPNOTSUPP, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
        {ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
        {EMSGSIZE, "Error (WSAEMSGSIZE): message too long\n"},
        {ENOPROTOOPT, "Error (WSAENOPROTOOPT): bad protocol option\n"},
    };
    const int code = errno;
    for (const Text& t : kTexts) {
        if (t.code == code) {
            Console_Printf("%s", t.text);
            return;
        }
    }
}

void Console_HexDump(const uint8_t* data, int32_t length) {
    for (int32_t start = 0; start < length; start += 16) {
        // The last row is clipped: a length of 20 gives rows 0 to 15 and 16 to 19. A short row is
        // not padded, so its text column starts further left.
        const int32_t end = start + 16 < length ? start + 16 : length;
        // A full row needs 12 characters of offset, 48 of hex, a tab, 32 of text and the
        // terminator, 94 in all, which fits the 112 here.
        char line[16 * 3 + 16 * 2 + 32];
        int used = std::snprintf(line, sizeof line, "%08x :: ", unsigned(start));
        for (int32_t i = start; i < end; ++i) used += std::snprintf(line + used, sizeof line - size_t(used), " %02x", data[i]);
        used += std::snprintf(line + used, sizeof line - size_t(used), "\t");
        for (int32_t i = start; i < end; ++i) {
            // The bytes are unsigned, as isalnum requires. Spaces and punctuation show as dots
            // too, not just control bytes.
            const char c = std::isalnum(data[i]) ? char(data[i]) : '.';
            used += std::snprintf(line + used, sizeof line - size_t(used), " %c", c);
        }
        Console_Printf("%s\n", line);
    }
}
