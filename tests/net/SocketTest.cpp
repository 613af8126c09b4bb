// Sockets and servers on 127.0.0.1 through the network built-ins: framed and
// raw TCP, the handshake and its login check, refusals, UDP, reliable UDP
// under loss, and WebSocket clients of the runner's own server. Events reach
// an instance as other event 68.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/function/DsContainers.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "runner/net/SocketTable.h"
#include "runner/net/WebSocket.h"
#include "runner/run/CommandLine.h"
#include "tests/io/FileTestArea.h"
#include "tests/net/Loopback.h"
#include "tests/net/PipeSignal.h"
#include "tests/object/ObjectFixture.h"

using objtest::Log;

namespace {

// A sent packet with this sequence number awaits its acknowledgement.
bool IsPending(uint32_t sequence) {
    // The search goes by sequence number alone, not by socket, so a number counts as pending
    // whichever socket sent it.
    for (const ReliableUdpPending& p : g_ReliableUdpPending) {
        if (p.sequence == sequence) return true;
    }
    return false;
}

// Event type under which Load registers the handler; with subtype 68 it is the event that
// networking results arrive in.
constexpr uint32_t kOtherEvent = 7;

// A key of the event's map as text: numbers as integers, the buffer as its bytes.
std::string Field(const char* key) {
    // AsyncLoadMapId names the map of the event being dispatched, so this helper gives useful text
    // only from inside the handler. A missing map or key reads as "", which the handler takes as
    // "not carried".
    CDS_Map* map = DsMap_GetById(AsyncLoadMapId);
    if (map == nullptr) return "";
    RValue k;
    // The lookup needs a runner string value as its key. It is freed right after Find, before the
    // first test of the result, so neither return path leaks it.
    Value_InitString(&k, key);
    DsMapEntry* e = map->Find(&k);
    Value_Free(&k);
    if (e == nullptr) return "";
    const RValue& v = e->value;
    if (Value_Kind(&v) == VALUE_STRING) return v.str != nullptr ? RefString_GetText(v.str) : "";
    if (Value_Kind(&v) == VALUE_REF) {
        IBuffer* b = Buffer_GetByIndex(int32_t(Arg_GetRefIndex(&v, 0, REF_BUFFER, true)));
        return b != nullptr ? std::string(reinterpret_cast<const char*>(b->data), size_t(b->usedSize)) : "<none>";
    }
    // Going through int64_t drops the fraction and the decimals that to_string would give a
    // double: 1.0 becomes "1", not "1.000000".
    return std::to_string(int64_t(Value_ToReal(&v)));
}

}  // namespace

// Logs each networking event as "<type> id=.. socket=.. data=.. ..." with the
// keys it carries.
KWL_EVENT(kwl_Object_oSock_Other_68) {
    std::string line = Field("type");
    // The fixed key order lets tests compare whole lines, whatever order the map holds its keys
    // in. An empty value is left out, so a packet of no bytes logs "size=0" and no "buffer=" part.
    for (const char* key : {"id", "socket", "server", "size", "buffer", "succeeded", "message_type"}) {
        const std::string value = Field(key);
        if (!value.empty()) line += std::string(" ") + key + "=" + value;
    }
    Log().push_back(line);
}

namespace {

// Fixture that gives each test a running game with one instance listening for networking events.
// The tests and the runner share one thread: nothing is accepted, read or dispatched unless a
// helper or a built-in steps the network.
class Sockets : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        // The object must be loaded before Create makes an instance of it; without that instance
        // the events would have no listener and the log would stay empty.
        ASSERT_TRUE(Load({{"oSock", -1, {{kOtherEvent, 68, "kwl_Object_oSock_Other_68"}}}}));
        Create(0);
    }
    void TearDown() override {
        // Sockets go first, then the events still queued, and the game they would be delivered to
        // last. Otherwise a socket or event of one test could show up in the next one's ids or
        // log.
        Network_Shutdown();
        AsyncEvent_FreeAll();
        objtest::Game::TearDown();
    }

    // Frames (networking step and event dispatch) until the log holds count
    // lines or two seconds pass.
    static void Frames(size_t count, int maxMs = 2000) {
        // The body runs before the clock or the count is looked at, so one step is made even for a
        // count of 0: Frames(0, 50) is exactly one step. When a test expects no event, the call
        // runs for the whole of maxMs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        do {
            Network_Process();
            // Network_Process only queues events; this call runs the handler that writes the log,
            // so the count is checked after it.
            Events_HttpResults();
            if (Log().size() >= count) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < until);
    }

    // Makes a runner buffer holding these bytes and returns it as a typed reference, the form in
    // which the send built-ins take it.
    static Val Buffer(const std::string& bytes) {
        const int32_t index = Buffer_Create(int32_t(bytes.size()), 1, 1);
        IBuffer* b = Buffer_GetByIndex(index);
        if (!bytes.empty()) std::memcpy(b->data, bytes.data(), bytes.size());
        // The bytes were copied straight into the storage, so the used size has to be set by hand.
        b->usedSize = int32_t(bytes.size());
        Val v;
        Value_InitRefTyped(&v.v, REF_BUFFER, index);
        return v;
    }

    // Built-ins return ids as reals. Failure values such as -1 survive the conversion, so callers
    // can still test for them.
    static int32_t Id(const Val& v) { return int32_t(v.Real()); }

    // The port a server's main socket is bound to (the one the system picked for 0).
    static int ServerPort(int32_t id) {
        // The IPv6 structure has room for an address of either family, and the port lies at the
        // same offset in both, so sin6_port is right for an IPv4 socket too. The id must belong to
        // a live server, as nothing here checks the lookup.
        sockaddr_in6 a{};
        socklen_t length = sizeof a;
        getsockname(SocketTable_Get(id)->server->m_mainSocket->m_socket, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin6_port);
    }

    // The same query for an entry that is a plain socket. The UDP tests use it to learn which port
    // the system gave a socket created with port 0.
    static int SocketPort(int32_t id) {
        sockaddr_in6 a{};
        socklen_t length = sizeof a;
        getsockname(SocketTable_SocketOf(id)->m_socket, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin6_port);
    }

    // A plain TCP peer of the test's own.
    static int Dial(int port) {
        // The connect succeeds as soon as the kernel has queued the connection on the listening
        // socket. The runner has not accepted it yet; that takes a later Frames or Read. The
        // caller owns the descriptor and closes it.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(s);
            return -1;
        }
        return s;
    }
    // What the peer receives within the time while the runner keeps stepping.
    static std::string Read(int s, size_t want, int maxMs = 2000) {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        // Server and peer share this thread, so the runner is stepped between short polls of 5 ms;
        // a plain blocking recv would wait for bytes the server never gets to send.
        while (out.size() < want && std::chrono::steady_clock::now() < until) {
            Network_Process();
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            char chunk[4096];
            const ssize_t n = recv(s, chunk, sizeof chunk, 0);
            // An orderly close or an error ends the read early with what came so far. That is how
            // Read(peer, 1) giving "" is used to see a connection closed.
            if (n <= 0) break;
            // A chunk is appended whole, so the result can be longer than want. Only the network
            // is stepped here: events stay queued until the next Frames.
            out.append(chunk, size_t(n));
        }
        return out;
    }
    static std::string Words(std::initializer_list<uint32_t> words) {
        std::string out;
        for (uint32_t w : words) {
            // Lowest byte first, the byte order of the handshake's words: 0x12345678 becomes 78 56
            // 34 12.
            for (int i = 0; i < 4; ++i) out.push_back(char(w >> (8 * i)));
        }
        return out;
    }
};

// Follows one connection from connect to disconnect. In the log, type 1 is a connect, 2 a
// disconnect and 3 data.
TEST_F(Sockets, FramedTcpClientAndServerExchangePacketsAfterTheHandshake) {
    // The arguments are the socket type (0 is TCP), the port (0 lets the system pick a free one,
    // so tests do not collide) and the maximum number of clients.
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 4.0}));
    ASSERT_GE(server, 0);
    const int32_t client = Id(CallBuiltin("network_create_socket", {0.0}));
    ASSERT_GE(client, 0);
    // A synchronous connect to the program's own server: the server answers
    // while the connect waits.
    EXPECT_EQ(CallBuiltin("network_connect", {double(client), "127.0.0.1", double(ServerPort(server))}).Real(), 0);
    EXPECT_TRUE(console.Has("Handshake completed."));
    // The handshake is already over, but its connect event reaches the instance only when a frame
    // dispatches it.
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    const int32_t accepted = client + 1;  // the lowest free entry after the client's
    EXPECT_EQ(Log()[0], "1 id=" + std::to_string(server) + " socket=" + std::to_string(accepted));

    // Two packets sent back to back arrive as two events, in order.
    EXPECT_EQ(CallBuiltin("network_send_packet", {double(client), Buffer("ping"), 4.0}).Real(), 16);
    // The result counts the header of twelve bytes: 12 + 4 = 16 for "ping" and 12 + 0 = 12 here.
    // The event's size counts the payload alone. A header without payload still has to arrive as
    // an event.
    EXPECT_EQ(CallBuiltin("network_send_packet", {double(client), Buffer(""), 0.0}).Real(), 12);
    Frames(3);
    ASSERT_EQ(Log().size(), 3u);
    // Data from an accepted client carries the client's own id and names the server in a separate
    // key.
    EXPECT_EQ(Log()[1], "3 id=" + std::to_string(accepted) + " server=" + std::to_string(server) +
                            " size=4 buffer=ping");
    EXPECT_EQ(Log()[2], "3 id=" + std::to_string(accepted) + " server=" + std::to_string(server) + " size=0");
    // The server answers through the accepted client's id; a size beyond the
    // buffer sends only the buffer's bytes.
    EXPECT_EQ(CallBuiltin("network_send_packet", {double(accepted), Buffer("pong"), 1000.0}).Real(), 16);
    Frames(4);
    ASSERT_EQ(Log().size(), 4u);
    // On the connecting side there is no server key, since that socket belongs to no server.
    EXPECT_EQ(Log()[3], "3 id=" + std::to_string(client) + " size=4 buffer=pong");
    // Destroying the client: the server sees it go.
    CallBuiltin("network_destroy", {double(client)});
    // The close is found by the server while it steps its clients, so the disconnect needs a frame
    // to appear.
    Frames(5);
    ASSERT_EQ(Log().size(), 5u);
    EXPECT_EQ(Log()[4], "2 id=" + std::to_string(server) + " socket=" + std::to_string(accepted));
    // By the time the event has been handled the accepted client's entry is free again, so a
    // program must not keep using that id.
    EXPECT_EQ(SocketTable_Get(accepted), nullptr);
}

// Checks the text of the dump on both sides of one packet: "WRI" for the sender and "RCV" for the
// receiver.
TEST_F(Sockets, TheNetworkDebugLogDumpsEachFramedPacketSentAndDelivered) {
    // "-networkdebug" sets the flag at start-up.
    const bool wasOn = g_CommandLine.networkDebug;
    // The flag is global to the process, which is why the earlier value is kept and put back.
    g_CommandLine.networkDebug = true;
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 4.0}));
    const int32_t client = Id(CallBuiltin("network_create_socket", {0.0}));
    ASSERT_EQ(CallBuiltin("network_connect", {double(client), "127.0.0.1", double(ServerPort(server))}).Real(), 0);
    Frames(1);
    // Drops the output of the connect and its handshake, so that the matches below can come only
    // from this packet.
    console.text.clear();
    // Twenty bytes: a whole line of sixteen, then one of four, the first on the label's line.
    EXPECT_EQ(CallBuiltin("network_send_packet", {double(client), Buffer("ABCDEFGHIJKLMNOPqrst"), 20.0}).Real(), 32);
    Frames(2);
    // Put back before the checks below, because a failing ASSERT among them leaves the test at
    // once.
    g_CommandLine.networkDebug = wasOn;
    // Each line has the offset in hex, the bytes in hex, a tab and the characters: 0x41 is A, and
    // the second line starts at 0x10, which is 16. The dump begins with the payload; the header's
    // twelve bytes, though counted in the 32 above, are not in it.
    const std::string dump =
        "00000000 ::  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50\t A B C D E F G H I J K L M N O P\n"
        "00000010 ::  71 72 73 74\t q r s t\n";
    EXPECT_TRUE(console.Has("WRI : " + dump)) << console.text;
    EXPECT_TRUE(console.Has("RCV : " + dump)) << console.text;
    ASSERT_EQ(Log().size(), 2u);
    // Only the part from " size=" on is compared, which leaves the ids out of this test.
    EXPECT_EQ(Log()[1].substr(Log()[1].find(" size=")), " size=20 buffer=ABCDEFGHIJKLMNOPqrst");
}

TEST_F(Sockets, AsynchronousConnectsPostOneResultAfterTheHandshake) {
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 4.0}));
    const int32_t client = Id(CallBuiltin("network_create_socket", {0.0}));
    // The asynchronous form returns the socket's id, where the synchronous one returns 0; success
    // or failure comes later as an event of type 4.
    EXPECT_EQ(CallBuiltin("network_connect_async", {double(client), "127.0.0.1", double(ServerPort(server))}).Real(),
              client);
    EXPECT_FALSE(g_network_async_connect);  // left as it was
    Frames(2);
    ASSERT_EQ(Log().size(), 2u);
    // The server's connect event and the client's result may come in either order. Sorting puts
    // the line starting with "1" before the one starting with "4".
    std::sort(Log().begin(), Log().end());
    EXPECT_EQ(Log()[0].substr(0, 2), "1 ");
    EXPECT_EQ(Log()[1], "4 id=" + std::to_string(client) + " socket=" + std::to_string(client) + " succeeded=1");
    // Waits 100 ms for a third line that must not come.
    Frames(3, 100);
    EXPECT_EQ(Log().size(), 2u);  // exactly one result

    // Nobody listens: the result says so.
    int port = 0;
    // Listening and closing at once yields a port number that was just free, so the connect below
    // is refused quickly instead of running into a timeout.
    const int listener = Loopback_Listen(&port);
    close(listener);
    Log().clear();
    const int32_t lonely = Id(CallBuiltin("network_create_socket", {0.0}));
    // The raw form has no handshake, so the failure reported here is that of the TCP connect
    // itself.
    CallBuiltin("network_connect_raw_async", {double(lonely), "127.0.0.1", double(port)});
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "4 id=" + std::to_string(lonely) + " socket=" + std::to_string(lonely) + " succeeded=0");
}

// Both connects return -1, so the console text is what tells the two failures apart: the first
// fails in the handshake, the second in the TCP connect.
TEST_F(Sockets, ASynchronousConnectToASilentPeerTimesOutInTheHandshake) {
    int port = 0;
    // The listener never accepts or writes. The kernel still completes the TCP connect from its
    // queue, so the client gets as far as waiting for the greeting.
    const int listener = Loopback_Listen(&port);
    CallBuiltin("network_set_config", {0.0, 200.0});
    const int32_t client = Id(CallBuiltin("network_create_socket", {0.0}));
    EXPECT_EQ(CallBuiltin("network_connect", {double(client), "127.0.0.1", double(port)}).Real(), -1);
    EXPECT_TRUE(console.Has("Handshake step 1 timed out"));
    // The failed handshake closes the OS socket but keeps the table entry, so the same id can be
    // used to connect again below.
    EXPECT_EQ(SocketTable_SocketOf(client)->m_socket, -1);
    close(listener);
    EXPECT_EQ(CallBuiltin("network_connect", {double(client), "127.0.0.1", double(port)}).Real(), -1);
    EXPECT_TRUE(console.Has("Connection to 127.0.0.1 failed"));
}

TEST_F(Sockets, RawServerDeliversEachReadAndPostsTheConnectAtAccept) {
    // A raw server has no handshake to wait for, so the connect event follows from the accept
    // alone.
    const int32_t server = Id(CallBuiltin("network_create_server_raw", {0.0, 0.0, 4.0}));
    const int32_t client = Id(CallBuiltin("network_create_socket", {0.0}));
    // Connects by host name, so this also goes through name resolution, unlike the tests that give
    // a numeric address.
    EXPECT_EQ(CallBuiltin("network_connect_raw", {double(client), "localhost", double(ServerPort(server))}).Real(), 0);
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].substr(0, 2), "1 ");
    // Ten bytes in and ten reported: the raw send adds no header.
    EXPECT_EQ(CallBuiltin("network_send_raw", {double(client), Buffer("bare bytes"), 10.0}).Real(), 10);
    // Reading before the next send matters. TCP keeps no packet borders and a raw server delivers
    // what each read returns, so this send and the next could otherwise merge into one event of 10
    // + 13 = 23 bytes.
    Frames(2);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_NE(Log()[1].find("size=10 buffer=bare bytes"), std::string::npos) << Log()[1];
    // Sending framed on a raw socket warns and still sends a framed packet.
    CallBuiltin("network_send_packet", {double(client), Buffer("f"), 1.0});
    EXPECT_TRUE(console.Has("WARNING: network_send_packet() called on RAW socket"));
    Frames(3);
    ASSERT_EQ(Log().size(), 3u);
    // The raw server does not take the header off: it delivers all 12 + 1 = 13 bytes as data.
    EXPECT_NE(Log()[2].find("size=13"), std::string::npos) << Log()[2];
}

// Plays the client's part of the handshake by hand: greeting from the server, reply from the
// client, confirmation from the server.
TEST_F(Sockets, AWrongHandshakeReplyEndsTheClientWithoutAnEvent) {
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 4.0}));
    const int peer = Dial(ServerPort(server));
    ASSERT_GE(peer, 0);
    // The server speaks first: the greeting arrives before the peer has sent a byte.
    EXPECT_EQ(Read(peer, kGreetingSize), std::string(reinterpret_cast<const char*>(kHandshakeGreeting), kGreetingSize));
    // Only the second word is wrong. The third equals the reply's length, four words of four
    // bytes, as it does in the right reply below.
    const std::string wrong = Words({kHandshakeReply1, 0x12345678, 16, 0});
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it SIGPIPE
    // could end the test process.
    send(peer, wrong.data(), wrong.size(), MSG_NOSIGNAL);
    EXPECT_EQ(Read(peer, 1), "");  // closed, no confirmation
    EXPECT_TRUE(console.Has("ERROR: login failed\n"));
    Frames(1, 50);
    EXPECT_TRUE(Log().empty());
    // The refused client no longer counts towards the maximum, and the program hears of neither a
    // connect nor a disconnect.
    EXPECT_EQ(SocketTable_Get(server)->server->m_clientCount, 0);
    close(peer);

    // The right reply gets the confirmation and one connect event.
    const int good = Dial(ServerPort(server));
    EXPECT_EQ(Read(good, kGreetingSize).size(), kGreetingSize);
    const std::string reply = Words({kHandshakeReply1, kHandshakeReply2, 16, 0});
    send(good, reply.data(), reply.size(), MSG_NOSIGNAL);
    // Three words, 12 bytes, the last of them again the message's own length.
    EXPECT_EQ(Read(good, 12), Words({kHandshakeConfirm1, kHandshakeConfirm2, 12}));
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].substr(0, 2), "1 ");
    close(good);
}

// The server runs on the game's thread, so a send that waited for a slow client would freeze the
// whole game.
TEST_F(Sockets, AClientThatDoesNotReadNeverStallsTheServer) {
    const int32_t server = Id(CallBuiltin("network_create_server_raw", {0.0, 0.0, 4.0}));
    const int peer = Dial(ServerPort(server));
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    // The accepted client takes the lowest free entry, the one right after the server's.
    const double accepted = server + 1;
    // The 32 MiB are made before the clock starts. A send that waited for
    // the peer would never end, as the peer never reads: the bound only has
    // to be finite, and is wide enough for a loaded machine.
    const Val data = Buffer(std::string(32 << 20, 'b'));
    const auto start = std::chrono::steady_clock::now();
    const double sent = CallBuiltin("network_send_raw", {accepted, data, 32.0 * (1 << 20)}).Real();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // 32 << 20 is 33,554,432 bytes, meant to be more than the socket's buffers hold while the peer
    // does not read. The result is then a short count, and the caller has to look at it to know
    // how much went out.
    EXPECT_LT(sent, 32.0 * (1 << 20));  // what the socket took; the rest is not waited for
    close(peer);
}

// Writes to a peer that has left fail; with SIGPIPE at its default action the
// process goes on.
TEST_F(Sockets, WritesToAPeerThatLeftFailWithoutEndingTheProcess) {
    // Has to be in place before the writes: were the signal ignored, the test would pass even if a
    // send raised it.
    PipeSignalDefault defaultAction;
    const int32_t server = Id(CallBuiltin("network_create_server_raw", {0.0, 0.0, 4.0}));
    const int peer = Dial(ServerPort(server));
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    Loopback_Leave(peer);
    // Each of the three sends must report failure. The loop runs no frame in between, so the id is
    // used again without the server having had a step to notice the loss.
    for (int i = 0; i < 3; ++i) EXPECT_LT(CallBuiltin("network_send_raw", {server + 1.0, Buffer("late"), 4.0}).Real(), 0);
}

// A disconnect event is sent only for clients whose connect the program was told of; this one
// leaves with the greeting read but not answered.
TEST_F(Sockets, AClientLeavingBeforeTheHandshakeEndsGetsNoEvent) {
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 4.0}));
    const int peer = Dial(ServerPort(server));
    EXPECT_EQ(Read(peer, kGreetingSize).size(), kGreetingSize);
    close(peer);
    // No event is expected, so this steps for the full 200 ms, which gives the server time to find
    // the connection closed.
    Frames(1, 200);
    EXPECT_TRUE(console.Has("Client(" + std::to_string(server + 1) + ") Disconnected: 127.0.0.1\n"));
    EXPECT_TRUE(Log().empty());
    // Even without an event the entry has to be released, or each such visitor would use up an id.
    EXPECT_EQ(SocketTable_Get(server + 1), nullptr);
}

TEST_F(Sockets, DestroyingAServerFreesAClientWhoseGreetingFailed) {
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 4.0}));
    // The peer resets its connection before the server accepts it, so the
    // greeting cannot be sent.
    const int peer = Dial(ServerPort(server));
    // Linger switched on with a time of 0 makes close send a reset instead of the orderly end of a
    // connection.
    const linger reset{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    // Gives the reset time to arrive. No step has run since Dial, so the server meets the dead
    // connection at its first accept.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Frames(1, 200);
    ASSERT_TRUE(console.Has("send error"));
    const int32_t client = server + 1;
    // The failed greeting leaves the client's entry in the table. Destroying the server must
    // therefore find it there and free it.
    ASSERT_NE(SocketTable_Get(client), nullptr);
    CallBuiltin("network_destroy", {double(server)});
    // Client and server entries both go in the one call, with no frame needed afterwards.
    EXPECT_EQ(SocketTable_Get(client), nullptr);
    EXPECT_EQ(SocketTable_Get(server), nullptr);
    // The id is free for the next socket.
    EXPECT_EQ(Id(CallBuiltin("network_create_socket", {0.0})), server);
}

// A client whose greeting failed takes no place of the server's maximum: the
// next client of a one-client server is greeted, not refused.
TEST_F(Sockets, AClientWhoseGreetingFailedLeavesItsPlaceFree) {
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 1.0}));
    const int lost = Dial(ServerPort(server));
    const linger reset{1, 0};
    setsockopt(lost, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(lost);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Frames(1, 200);
    ASSERT_TRUE(console.Has("send error"));
    // The count is what the limit is checked against. Had the lost client stayed in it, 1 of 1
    // places would be taken and the next peer turned away.
    EXPECT_EQ(SocketTable_Get(server)->server->m_clientCount, 0);
    const int peer = Dial(ServerPort(server));
    // The greeting sent during these steps waits in the peer's receive buffer until Read fetches
    // it.
    Frames(1, 200);
    EXPECT_EQ(Read(peer, kGreetingSize).size(), kGreetingSize);
    EXPECT_FALSE(console.Has("Client Refused"));
    close(peer);
    CallBuiltin("network_destroy", {double(server)});
}

// Here the server still has places, four of them, but there is no table entry left to give an
// accepted client an id.
TEST_F(Sockets, AFullSocketTableRefusesNewClients) {
    const int32_t server = Id(CallBuiltin("network_create_server_raw", {0.0, 0.0, 4.0}));
    // Creating sockets until the call returns a negative value fills the entries the server has
    // not taken.
    while (CallBuiltin("network_create_socket", {0.0}).Real() >= 0) {
    }
    const int peer = Dial(ServerPort(server));
    // The refusal is these six bare bytes, sent by the server while Read steps it.
    EXPECT_EQ(Read(peer, 6), "KW:BYE");
    EXPECT_EQ(SocketTable_Get(server)->server->m_clientCount, 0);
    close(peer);
}

// Only the parsed URL and the messages are checked; the outcome of the connects is not waited for.
TEST_F(Sockets, ASecureSocketGivenAPlainUrlIsUpgraded) {
    const int32_t secure = Id(CallBuiltin("network_create_socket", {7.0}));
    // Port 0 leaves the choice to the URL. This URL names no port, so the default of the upgraded
    // scheme applies, 443 for wss rather than 80 for ws.
    EXPECT_EQ(CallBuiltin("network_connect_async", {double(secure), "ws://127.0.0.1/x", 0.0}).Real(), secure);
    EXPECT_TRUE(console.Has("Socket type is eSocketType_wss, but URL (ws://127.0.0.1/x) is insecure - upgrading to wss://\n"));
    const zbSocket* s = SocketTable_SocketOf(secure);
    EXPECT_EQ(s->m_url->secure, 1);
    EXPECT_EQ(s->m_url->port, 443);
    CallBuiltin("network_connect_async", {double(secure), "ws://127.0.0.1/x", 9.0});
    EXPECT_EQ(SocketTable_SocketOf(secure)->m_url->port, 9);  // a port argument wins
    EXPECT_EQ(CallBuiltin("network_connect_async", {double(secure), "WS://127.0.0.1", 0.0}).Real(), -1);
    EXPECT_TRUE(console.Has("Unable to parse WebSocket URL 'WS://127.0.0.1'\n"));
}

TEST_F(Sockets, ClientsBeyondTheLimitAreRefused) {
    const int32_t server = Id(CallBuiltin("network_create_server_raw", {0.0, 0.0, 1.0}));
    const int first = Dial(ServerPort(server));
    // The first peer must be accepted before the second dials, so that it is certain which of them
    // holds the single place.
    Frames(1);
    const int second = Dial(ServerPort(server));
    EXPECT_EQ(Read(second, 6), "KW:BYE");
    EXPECT_EQ(Read(second, 1), "");  // and closed
    // The refused peer was never counted, so the first client's place is untouched.
    EXPECT_EQ(SocketTable_Get(server)->server->m_clientCount, 1);
    EXPECT_TRUE(console.Has("Client Refused: 127.0.0.1"));
    close(first);
    close(second);
}

TEST_F(Sockets, UdpDatagramsArriveFramedOrWhole) {
    // For this built-in the arguments are the type (1 is UDP) and the port to bind. The socket is
    // bound when it is created, so its port can be asked for straight away.
    const int32_t a = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    const int32_t b = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const double port = SocketPort(b);
    // The twelve header bytes count here as they do on TCP: 12 + 6 = 18. The raw form below
    // reports just its 5.
    EXPECT_EQ(CallBuiltin("network_send_udp", {double(a), "127.0.0.1", port, Buffer("framed"), 6.0}).Real(), 18);
    // Taking in the first datagram before sending the second fixes the order of the log lines.
    Frames(1);
    EXPECT_EQ(CallBuiltin("network_send_udp_raw", {double(a), "127.0.0.1", port, Buffer("whole"), 5.0}).Real(), 5);
    Frames(2);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "3 id=" + std::to_string(b) + " size=6 buffer=framed");
    // The same receiving socket takes both kinds: a datagram without a header is delivered as it
    // is.
    EXPECT_EQ(Log()[1], "3 id=" + std::to_string(b) + " size=5 buffer=whole");
    // A datagram server takes the header off framed datagrams too.
    const int32_t server = Id(CallBuiltin("network_create_server", {1.0, 0.0, 4.0}));
    CallBuiltin("network_send_udp", {double(a), "127.0.0.1", double(ServerPort(server)), Buffer("to server"), 9.0});
    Frames(3);
    ASSERT_EQ(Log().size(), 3u);
    // UDP has no accepted clients, so the event carries the server's own id and neither a socket
    // nor a server key.
    EXPECT_EQ(Log()[2], "3 id=" + std::to_string(server) + " size=9 buffer=to server");
}

// A relay between two reliable sockets that loses datagrams by a rule.
class LossyRelay {
public:
    LossyRelay(int portA, int portB, std::function<bool(int)> drop) : m_portA(portA), m_portB(portB), m_drop(drop) {
        // The relay binds to port 0 on loopback and asks for the number it got, which the test
        // then uses as the destination in place of B's port.
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    // The relay owns its socket, so it has to outlive the loop that pumps it.
    ~LossyRelay() { close(m_socket); }
    // Forwards what waits: from A to B and from B to A.
    void Pump() {
        // Larger than the biggest UDP datagram, so none is cut short on its way.
        char data[65536];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t n;
        // MSG_DONTWAIT makes an idle socket return -1, which ends the loop. A length of 0 is a
        // legal empty datagram, hence the test for >= 0.
        while ((n = recvfrom(m_socket, data, sizeof data, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                             &length)) >= 0) {
            // The index counts datagrams of both directions, dropped ones included. A packet sent
            // again gets a new index, so it is not lost to the same rule entry a second time.
            const int index = m_count++;
            if (m_drop(index)) continue;
            sockaddr_in to = from;
            // The sender's port tells the direction: from A it goes on to B, and anything else
            // goes to A. The receiver sees the relay as the sender, so its acknowledgements come
            // back through the relay too.
            to.sin_port = htons(uint16_t(ntohs(from.sin_port) == m_portA ? m_portB : m_portA));
            sendto(m_socket, data, size_t(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            length = sizeof from;
        }
    }
    int port = 0;

private:
    int m_socket;
    int m_portA;
    int m_portB;
    std::function<bool(int)> m_drop;
    int m_count = 0;
};

TEST_F(Sockets, ReliableUdpDeliversEveryPacketOnceUnderLoss) {
    const int32_t a = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    const int32_t b = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    // Option 2 switches a socket to reliable UDP. Both ends need it: one to send again, the other
    // to acknowledge and to drop duplicates.
    CallBuiltin("network_set_config", {2.0, double(a)});
    CallBuiltin("network_set_config", {2.0, double(b)});
    // The first data packet, the third and an early acknowledgement are lost
    // on their first way through the relay.
    LossyRelay relay(SocketPort(a), SocketPort(b), [](int i) { return i == 0 || i == 2 || i == 5; });
    for (const char* text : {"one", "two", "three", "four"}) {
        // A reliable send reports the payload alone, 3 for "one", unlike the framed datagram send,
        // which adds its header of 12.
        EXPECT_EQ(CallBuiltin("network_send_udp", {double(a), "127.0.0.1", double(relay.port), Buffer(text),
                                                   double(std::strlen(text))})
                      .Real(),
                  double(std::strlen(text)));
    }
    // No frame has run since the sends, so no acknowledgement can have been taken in and all four
    // packets are still held for sending again.
    EXPECT_EQ(int32_t(g_ReliableUdpPending.size()), 4);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The data packets are known by their numbers 1 to 4, so this relies on the numbering starting
    // at 1 for this test. Other entries of the list are not waited for.
    auto dataPending = [] {
        for (uint32_t sequence = 1; sequence <= 4; ++sequence) {
            if (IsPending(sequence)) return true;
        }
        return false;
    };
    // Four log lines are not enough to stop: if an acknowledgement is lost, its packet has been
    // delivered yet stays pending until it is sent and acknowledged again. The relay is pumped in
    // the same loop, as nothing else moves its datagrams.
    while (std::chrono::steady_clock::now() < until && (Log().size() < 4 || dataPending())) {
        relay.Pump();
        Network_Process();
        Events_HttpResults();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> got = Log();
    // A lost packet arrives after later ones, so the order is not part of the check. The
    // comparison with exactly four lines also catches a packet delivered twice.
    std::sort(got.begin(), got.end());
    const std::string from = "3 id=" + std::to_string(b) + " size=";
    EXPECT_EQ(got, (std::vector<std::string>{from + "3 buffer=one", from + "3 buffer=two", from + "4 buffer=four",
                                             from + "5 buffer=three"}));
    EXPECT_FALSE(dataPending());  // every data packet was acknowledged
}

// Reads a reliable datagram off the wire with a plain socket. Its header is three words: the
// checksum at byte 0, the kind at 4 and the sequence number at 8, with the payload from 12 on.
TEST_F(Sockets, AReliablePacketCarriesItsChecksumAndTheFirstSequenceNumber) {
    const int32_t a = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    CallBuiltin("network_set_config", {2.0, double(a)});
    int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &length);
    EXPECT_EQ(CallBuiltin("network_send_udp",
                          {double(a), "127.0.0.1", double(ntohs(at.sin_port)), Buffer(std::string(100, 'p')), 100.0})
                  .Real(),
              100);
    // The space beyond the expected 112 bytes lets a datagram that is too long show in the length
    // instead of being cut to fit.
    uint8_t datagram[256];
    pollfd p{receiver, POLLIN, 0};
    // The wait is bounded, so a missing datagram fails the test instead of hanging it. No frame is
    // needed: the send call itself puts the first copy on the wire.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    ASSERT_EQ(recv(receiver, datagram, sizeof datagram, 0), 112);
    // The checksum leaves out its own four bytes and covers the rest, header words and payload:
    // 112 - 4 = 108 bytes from offset 4.
    EXPECT_EQ(Net_ReadU32(datagram), ~uint32_t(crc32(0, datagram + 4, 108)));  // the complement of the standard CRC
    EXPECT_EQ(Net_ReadU32(datagram + 4), 1u);  // reliable data
    EXPECT_EQ(Net_ReadU32(datagram + 8), 1u);  // the first number of the process
    close(receiver);
}

TEST_F(Sockets, WebSocketClientTalksToTheServer) {
    const int32_t server = Id(CallBuiltin("network_create_server", {6.0, 0.0, 4.0}));
    ASSERT_GE(server, 0);
    const int32_t client = Id(CallBuiltin("network_create_socket", {6.0}));
    // The port is part of the URL here, so the connect below passes 0 as its port argument.
    const std::string url = "ws://127.0.0.1:" + std::to_string(ServerPort(server)) + "/game";
    EXPECT_EQ(CallBuiltin("network_connect", {double(client), url, 0.0}).Real(), 0);
    EXPECT_TRUE(console.Has("WebSocket handshake completed, switching to WS protocol."));
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    const int32_t accepted = Id(Val(double(client + 1)));
    EXPECT_EQ(Log()[0], "1 id=" + std::to_string(server) + " socket=" + std::to_string(accepted));
    // WebSocket messages already have borders, so no header of twelve bytes is added: 8 bytes in,
    // 8 reported.
    EXPECT_EQ(CallBuiltin("network_send_packet", {double(client), Buffer("hello ws"), 8.0}).Real(), 8);
    Frames(2);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1], "3 id=" + std::to_string(accepted) + " server=" + std::to_string(server) +
                            " size=8 buffer=hello ws message_type=1");
    EXPECT_EQ(CallBuiltin("network_send_packet", {double(accepted), Buffer("back"), 4.0}).Real(), 4);
    Frames(3);
    ASSERT_EQ(Log().size(), 3u);
    // Both directions carry message_type, a key that the data events of the TCP and UDP tests do
    // not have.
    EXPECT_EQ(Log()[2], "3 id=" + std::to_string(client) + " size=4 buffer=back message_type=1");
}

// Each case breaks one rule of the upgrade: a missing key, "WebSocket" where the comparison is by
// case, an empty Upgrade value, and a method other than GET. The last two are refused without the
// blank line that ends a request.
TEST_F(Sockets, MalformedUpgradeRequestsAreRefusedWithTheirReason) {
    const int32_t server = Id(CallBuiltin("network_create_server", {6.0, 0.0, 4.0}));
    struct Case {
        std::string request;
        const char* reason;
    } cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: x\r\n\r\n",
         "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\r\nUpgrade:\r\n", "'Upgrade' is not 'websocket'"},
        {"POST /", "first packet isn't a HTTP request"},
    };
    for (const Case& c : cases) {
        const int peer = Dial(ServerPort(server));
        // One step, since a count of 0 is met at once; it lets the server take up the connection
        // before the request is sent.
        Frames(0, 20);
        send(peer, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        EXPECT_EQ(Read(peer, 1), "") << c.reason;  // closed without an answer
        EXPECT_TRUE(console.Has(std::string("WS handshake failed (") + c.reason + ").")) << c.reason;
        close(peer);
    }
    // Each refused client gave its place back; without that, four cases would fill this server of
    // four.
    EXPECT_EQ(SocketTable_Get(server)->server->m_clientCount, 0);
    Frames(1, 20);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Sockets, IdsAreRangeCheckedAndReusedLowestFirst) {
    // The values just outside the valid range of 0 to 1023.
    for (double id : {-1.0, 1024.0}) {
        CallBuiltin("network_destroy", {id});
        EXPECT_TRUE(console.Has("FreeSocket: Specified socket " + std::to_string(int(id)) + " invalid\n"));
    }
    // 4000000000 does not fit a signed 32-bit integer, so the check has to hold for ids that
    // cannot be converted as they are.
    for (double id : {-5.0, 1024.0, 4000000000.0, 7.0}) {  // 7: never created
        EXPECT_EQ(CallBuiltin("network_send_packet", {id, Buffer("x"), 1.0}).Real(), -1);
        EXPECT_EQ(CallBuiltin("network_send_raw", {id, Buffer("x"), 1.0}).Real(), -1);
        EXPECT_EQ(CallBuiltin("network_send_udp", {id, "127.0.0.1", 9.0, Buffer("x"), 1.0}).Real(), -1);
        // For a bad id this built-in returns 0, where the sends return -1.
        EXPECT_EQ(CallBuiltin("network_set_timeout", {id, 1.0, 1.0}).Real(), 0);
    }
    // The framed connect reports an error and returns 0 for a bad index, while the raw connect
    // below returns -1. A program cannot treat the two alike.
    EXPECT_EQ(CallBuiltin("network_connect", {-1.0, "127.0.0.1", 9.0}).Real(), 0);
    EXPECT_EQ(LastError(), "Illegal socket index");
    EXPECT_EQ(CallBuiltin("network_connect", {0.0, "127.0.0.1"}).Real(), 0);
    EXPECT_EQ(LastError(), "Illegal argument count");
    EXPECT_EQ(CallBuiltin("network_connect_raw", {1024.0, "127.0.0.1", 9.0}).Real(), -1);
    // 1024 entries, then the table is full; a freed id is the next one given.
    for (int i = 0; i < kSocketTableSize; ++i) ASSERT_EQ(CallBuiltin("network_create_socket", {0.0}).Real(), i);
    EXPECT_EQ(CallBuiltin("network_create_socket", {0.0}).Real(), -1);
    EXPECT_EQ(LastError(), "Cannot allocate any more sockets");
    CallBuiltin("network_destroy", {5.0});
    // Entry 5 is the only free one, so it must be the one given.
    EXPECT_EQ(CallBuiltin("network_create_socket", {0.0}).Real(), 5);
}

TEST_F(Sockets, ServerLimitsAndConfigOptionsAreChecked) {
    // 1015 is the first count refused; 1014 is still accepted a few lines below.
    EXPECT_EQ(CallBuiltin("network_create_server", {0.0, 0.0, 1015.0}).Real(), -1);
    EXPECT_EQ(LastError(), "Maximum number of clients for server must be less than 1014 on this platform");
    EXPECT_EQ(CallBuiltin("network_create_server", {0.0, 0.0, 0.0}).Real(), -1);
    EXPECT_EQ(LastError(), "Maximum number of clients for server cannot be less than 1");
    const int32_t server = Id(CallBuiltin("network_create_server", {0.0, 0.0, 1014.0}));
    EXPECT_GE(server, 0);
    // The error is reported, yet the call returns 0; an unknown option returns -1.
    EXPECT_EQ(CallBuiltin("network_set_config", {2.0, double(server)}).Real(), 0);
    EXPECT_EQ(LastError(), "unable to enable reliable UDP on a server it must be a socket");
    EXPECT_EQ(CallBuiltin("network_set_config", {9.0}).Real(), -1);
    EXPECT_EQ(LastError(), "network_set_config : unknown parameter");
    const int32_t ws = Id(CallBuiltin("network_create_socket", {6.0}));
    // The fourth argument holds options as bits: 3 is 1 and 2 together, binary and text, which
    // exclude each other. Further down, 2 alone asks for text on a socket that is not a WebSocket.
    EXPECT_EQ(CallBuiltin("network_send_raw", {double(ws), Buffer("x"), 1.0, 3.0}).Real(), -1);
    EXPECT_EQ(LastError(), "network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    const int32_t tcp = Id(CallBuiltin("network_create_socket", {0.0}));
    EXPECT_EQ(CallBuiltin("network_send_broadcast", {double(tcp), 9.0, Buffer("x"), 1.0}).Real(), -1);
    EXPECT_TRUE(console.Has("network_send_broadcast - can only send broadcast on UDP sockets\n"));
    // A broadcast of a negative size fails as a send; a buffer that is not there is an error.
    const int32_t udp = Id(CallBuiltin("network_create_socket", {1.0}));
    // The count of reports tells a failed send, which only prints a line, from a script error,
    // which is reported.
    const int reports = Error_ReportCount();
    // The negative size reaches the system call, and 22 in the message below is EINVAL on Linux.
    EXPECT_EQ(CallBuiltin("network_send_broadcast", {double(udp), 9.0, Buffer("x"), -1.0}).Real(), -2);
    EXPECT_EQ(Error_ReportCount(), reports);
    EXPECT_TRUE(console.Has("Error sending broadcast message to 255.255.255.255:9 (22)\n")) << console.text;
    EXPECT_EQ(CallBuiltin("network_send_broadcast", {double(udp), 9.0, 999.0, 1.0}).Real(), -1);
    EXPECT_EQ(LastError(), "Illegal Buffer ID");
    // This socket held the entry after the TCP one. Freeing it makes tcp + 1 the lowest free id,
    // which the client accepted below then takes.
    CallBuiltin("network_destroy", {double(udp)});
    EXPECT_EQ(CallBuiltin("network_send_raw", {double(tcp), Buffer("x"), 1.0, 2.0}).Real(), -1);
    EXPECT_EQ(LastError(), "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    // Destroying a server frees its clients' entries in the same call.
    const int peer = Dial(ServerPort(server));
    // A single step is enough for the accept, as the connection is already queued when Dial
    // returns.
    Frames(0, 50);
    ASSERT_NE(SocketTable_Get(tcp + 1), nullptr);
    CallBuiltin("network_destroy", {double(server)});
    EXPECT_EQ(SocketTable_Get(tcp + 1), nullptr);
    EXPECT_EQ(SocketTable_Get(server), nullptr);
    close(peer);
}

// A reliable datagram without payload (its header alone) is delivered as a
// packet of size 0.
TEST_F(Sockets, AnEmptyReliableDatagramArrivesAsAnEmptyPacket) {
    const int32_t a = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    const int32_t b = Id(CallBuiltin("network_create_socket_ext", {1.0, 0.0}));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    CallBuiltin("network_set_config", {2.0, double(a)});
    CallBuiltin("network_set_config", {2.0, double(b)});
    // The size argument decides, not the buffer: of the one byte in "x" none is sent, so the
    // datagram is the header's 12 bytes.
    CallBuiltin("network_send_udp", {double(a), "127.0.0.1", double(SocketPort(b)), Buffer("x"), 0.0});
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    // The event has to come even though there is nothing to deliver, and the log shows no
    // "buffer=" part because its bytes are empty.
    EXPECT_EQ(Log()[0], "3 id=" + std::to_string(b) + " size=0");
}

// A socket of a kind that gets no OS socket still runs the connect's steps:
// each fails on the missing socket and is printed, the connect's failure too.
TEST_F(Sockets, AConnectWithoutAnOsSocketPrintsWhatFailed) {
    // Creating a socket of type 4 succeeds and yields an id, so the missing OS socket shows only
    // when the program connects.
    const int32_t s = Id(CallBuiltin("network_create_socket", {4.0}));
    ASSERT_GE(s, 0);
    // Leaves only the connect's own output to be searched.
    console.text.clear();
    EXPECT_EQ(CallBuiltin("network_connect", {double(s), "127.0.0.1", 1.0}).Real(), -1);
    EXPECT_TRUE(console.Has("Could not set socket option\n")) << console.text;
    // The non-blocking switch's line gives the call's result.
    EXPECT_TRUE(console.Has("ioctlsocket failed with error: -1\n")) << console.text;
    // The text stops at the bracket because an error number follows it, which this test leaves
    // open.
    EXPECT_TRUE(console.Has("Socket(" + std::to_string(s) + "): Connection to 127.0.0.1 failed (")) << console.text;
    EXPECT_TRUE(console.Has("Socket ConnectWrap failed error:-1\n")) << console.text;
    CallBuiltin("network_destroy", {double(s)});
}

}  // namespace
