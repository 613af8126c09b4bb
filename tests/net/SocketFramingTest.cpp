// Readers of outside bytes in the socket layer, fed directly: cutting packets
// out of received bytes, decoding a WebSocket client's frames, the frame
// writer, WebSocket URLs, the upgrade's accept value and the checks of
// reliable-UDP datagrams.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runner/io/Digest.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "runner/net/WebSocket.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// A sent packet with this sequence number awaits its acknowledgement.
bool IsPending(uint32_t sequence) {
    // The sequence is compared alone, with no regard to socket or peer, so callers should pass a
    // number taken from the shared send counter.
    for (const ReliableUdpPending& p : g_ReliableUdpPending) {
        if (p.sequence == sequence) return true;
    }
    return false;
}

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first whatever the host's byte order: 12 becomes 0C 00 00 00.
void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Builds three 32-bit words and then the payload. The second word is 12, the size of those words,
// and the third counts the payload alone, so "hello" makes 17 bytes with a length of 5.
Bytes Framed(const std::string& payload) {
    Bytes b;
    PutU32(b, kPacketMagic);
    PutU32(b, 12);
    PutU32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The first argument is taken by value, so appending to it leaves the caller's frame intact for
// reuse in later cases.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Feeds each read to the socket's packet cutter and lists the packets it gives.
std::vector<std::string> Cut(zbSocket& s, const std::vector<Bytes>& reads) {
    std::vector<std::string> packets;
    // Each read is copied because the cutter wants mutable pointers. The buffer is gone before the
    // next read, so bytes of an unfinished packet have to survive inside the socket.
    for (Bytes read : reads) {
        uint8_t* current = read.data();
        uint8_t* end = current + read.size();
        uint8_t* packet;
        int32_t length;
        // One read may complete several packets or none, so the cutter is called until it returns
        // false. Each packet is copied out before the next call, and its explicit length keeps
        // zero bytes in the text.
        while (s.UnpackKLN(&current, &end, &packet, &length)) {
            packets.emplace_back(reinterpret_cast<const char*>(packet), size_t(length));
        }
    }
    return packets;
}

TEST(SocketPackets, FramedStreamsAreCutIntoWholePackets) {
    const Bytes a = Framed("hello");
    // With "hello" framed to 17 bytes, a split at 12 separates header from payload and one at 5
    // falls inside the second header word. An empty payload must still give one packet, an empty
    // string, rather than none.
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<std::string> packets;
    } cases[] = {
        {"one read", {a}, {"hello"}},
        {"header, then payload", {Bytes(a.begin(), a.begin() + 12), Bytes(a.begin() + 12, a.end())}, {"hello"}},
        {"split inside the header", {Bytes(a.begin(), a.begin() + 5), Bytes(a.begin() + 5, a.end())}, {"hello"}},
        {"two in one read", {Cat(a, Framed("world"))}, {"hello", "world"}},
        {"one and a half", {Cat(a, Bytes(a.begin(), a.begin() + 7)), Bytes(a.begin() + 7, a.end())}, {"hello", "hello"}},
        {"empty payload", {Framed("")}, {""}},
    };
    for (const Case& c : cases) {
        // A fresh socket for each case keeps bytes left over by one from completing a packet in
        // the next.
        zbSocket s(eSocketType_tcp);
        EXPECT_EQ(Cut(s, c.reads), c.packets) << c.name;
        EXPECT_EQ(s.m_pending.length, 0) << c.name;
    }
}

TEST(SocketPackets, MalformedStreamBytesAreDroppedAndDatagramsArriveWhole) {
    ConsoleCapture console;
    // Thirteen bytes are enough to fill a 12-byte header, so the stream has a whole header to
    // judge and is not merely waiting for more.
    const Bytes raw = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k', 'e', 't', '!'};
    zbSocket tcp(eSocketType_tcp);
    EXPECT_TRUE(Cut(tcp, {raw}).empty());
    EXPECT_TRUE(console.Has("WARNING: Discarding malformed data on socket 0"));
    EXPECT_EQ(tcp.m_pending.length, 0);
    EXPECT_EQ(Cut(tcp, {Framed("next")}), std::vector<std::string>{"next"});  // the next read starts fresh

    zbSocket udp(eSocketType_udp);
    // The same bytes that a stream discards are delivered unchanged here, since a datagram is
    // already a complete unit.
    EXPECT_EQ(Cut(udp, {raw}), std::vector<std::string>{std::string(raw.begin(), raw.end())});
    // A header whose length runs past the datagram: the datagram arrives whole.
    Bytes longer = Framed("abc");
    // Byte 8 is the lowest byte of the payload length, so the length goes from 3 to 50 while the
    // datagram remains 15 bytes long.
    longer[8] = 50;
    EXPECT_EQ(Cut(udp, {longer}), std::vector<std::string>{std::string(longer.begin(), longer.end())});
}

TEST(SocketPackets, OversizedAndSelfContradictingHeadersAreRefused) {
    ConsoleCapture console;
    Bytes huge;
    PutU32(huge, kPacketMagic);
    PutU32(huge, 12);
    PutU32(huge, 0xFFFFFFF0u);  // would wrap a 32-bit length check
    Bytes debugShort;
    PutU32(debugShort, kDebugPacketMagic);
    PutU32(debugShort, 44);
    PutU32(debugShort, 8);  // shorter than its own header
    // Both headers have to be refused from their 12 bytes alone, since no payload follows. Holding
    // them would leave the socket waiting with bytes in m_pending.
    for (const Bytes& b : {huge, debugShort}) {
        zbSocket s(eSocketType_tcp);
        EXPECT_TRUE(Cut(s, {b}).empty());
        EXPECT_EQ(s.m_pending.length, 0);  // nothing held for a packet that cannot come
    }
    // A debugger packet arrives whole, header included.
    Bytes debug;
    PutU32(debug, kDebugPacketMagic);
    PutU32(debug, 44);
    // Here the third word counts the whole packet, header included, unlike the one written by
    // Framed. The resize keeps the 12 bytes already written and adds 36 filler bytes to reach 48.
    PutU32(debug, 48);
    debug.resize(48, 'x');
    zbSocket s(eSocketType_tcp);
    EXPECT_EQ(Cut(s, {debug}), std::vector<std::string>{std::string(debug.begin(), debug.end())});
}

TEST(SocketPackets, RawStreamsAndAwaitedRepliesTakeTheirOwnShapes) {
    zbSocket raw(eSocketType_tcp);
    // In raw mode no header is looked for and nothing is joined: each read comes out as one
    // packet, so "ab" and "c" stay apart.
    raw.m_raw = true;
    EXPECT_EQ(Cut(raw, {{'a', 'b'}, {'c'}}), (std::vector<std::string>{"ab", "c"}));
    // Declared before the client that points to it, so it is destroyed after the client.
    zbServer server(false);
    zbSocket client(eSocketType_tcp);
    client.m_server = &server;
    client.m_state = eClient_AwaitReply;
    // The first ten bytes are too few and must be held. The second read brings the total to 20, of
    // which 16 form the packet, and the remaining four give no second one.
    const Bytes reply(20, 'r');
    EXPECT_EQ(Cut(client, {Bytes(reply.begin(), reply.begin() + 10), Bytes(reply.begin() + 10, reply.end())}),
              std::vector<std::string>{std::string(16, 'r')});
}

// ---- WebSocket frames from a server's client ----

Bytes ClientFrame(uint8_t head, const std::string& payload, bool masked = true) {
    // The head byte holds the final-frame flag in 0x80 and the opcode in its low four bits: 1
    // text, 2 binary, 0 continuation, 8 close, 9 ping, 10 pong.
    Bytes f{head};
    const uint8_t mask[4] = {0x11, 0x22, 0x33, 0x44};
    const uint8_t bit = masked ? 0x80 : 0;
    // Up to 125 bytes the length fits in the second byte. Above that, 126 announces a 16-bit
    // length, high byte first, so this helper must not be given more than 65535 bytes; larger
    // lengths are written by hand in the tests.
    if (payload.size() <= 125) {
        f.push_back(uint8_t(bit | payload.size()));
    } else {
        f.push_back(uint8_t(bit | 126));
        f.push_back(uint8_t(payload.size() >> 8));
        f.push_back(uint8_t(payload.size()));
    }
    if (masked) f.insert(f.end(), mask, mask + 4);
    // The four mask bytes repeat over the payload, counted from its first byte. Decoding applies
    // the same XOR again, so an index that restarted at a read boundary would garble the text.
    for (size_t i = 0; i < payload.size(); ++i) f.push_back(uint8_t(payload[i] ^ (masked ? mask[i % 4] : 0)));
    return f;
}

// A connected server-side WebSocket without a network. The server member comes before the socket
// so that it outlives the socket's pointer to it.
struct WsClient {
    zbServer server{false};
    zbSocket socket{eSocketType_ws};
    WsClient() {
        socket.m_server = &server;
        socket.m_state = eClient_Connected;
    }
    // Messages decoded from each read, as "t:" or "b:" and their text.
    std::vector<std::string> Decode(const std::vector<Bytes>& reads) {
        std::vector<std::string> out;
        for (Bytes read : reads) {
            uint8_t* current = read.data();
            uint8_t* end = current + read.size();
            uint8_t* message;
            int32_t length;
            bool text;
            // Called until false, as several messages may end in one read. The text is copied at
            // once, because the pointer is not relied on beyond the next call.
            while (socket.UnpackWebSocketFrames(&current, &end, &message, &length, &text)) {
                out.push_back(std::string(text ? "t:" : "b:") +
                              std::string(reinterpret_cast<const char*>(message), size_t(length)));
            }
        }
        return out;
    }
};

TEST(WebSocketFrames, MessagesAreAssembledAcrossFramesAndReads) {
    WsClient a;
    // The first frame is text without the final flag, the second a continuation, the third the
    // final continuation. The kind comes from the first frame, hence "t:", although the later ones
    // have opcode 0.
    const Bytes three = Cat(Cat(ClientFrame(0x01, "one "), ClientFrame(0x00, "two ")), ClientFrame(0x80, "three"));
    EXPECT_EQ(a.Decode({three}), std::vector<std::string>{"t:one two three"});
    WsClient b;
    // The frame is 308 bytes: two head bytes, two of length, four of mask and 300 of payload. The
    // cut at 3 falls between the two length bytes and the cut at 100 comes after 92 payload bytes.
    const Bytes big = ClientFrame(0x82, std::string(300, 'z'));
    EXPECT_EQ(b.Decode({Bytes(big.begin(), big.begin() + 3), Bytes(big.begin() + 3, big.begin() + 100),
                        Bytes(big.begin() + 100, big.end())}),
              std::vector<std::string>{"b:" + std::string(300, 'z')});
    EXPECT_EQ(b.socket.m_partialFrame.length, 0);
}

TEST(WebSocketFrames, PingsAreConsumedAndTheNextFrameDecoded) {
    WsClient c;
    EXPECT_EQ(c.Decode({Cat(ClientFrame(0x89, "ping!"), ClientFrame(0x82, "after"))}),
              std::vector<std::string>{"b:after"});
    WsClient longest;
    // 125 is the largest payload a control frame may have, so this ping must pass without a
    // protocol error.
    EXPECT_EQ(longest.Decode({Cat(ClientFrame(0x89, std::string(125, 'p')), ClientFrame(0x82, "after"))}),
              std::vector<std::string>{"b:after"});
    EXPECT_FALSE(longest.socket.m_protocolError);
}

// Control frames carry at most 125 bytes: a longer close, ping or pong ends
// the connection, and is refused from its header on, before its payload is
// buffered.
TEST(WebSocketFrames, ControlFramesOverTheirLimitAreRefused) {
    ConsoleCapture console;
    for (uint8_t head : {0x88, 0x89, 0x8A}) {
        WsClient c;
        // A payload of 126 is the first that is too long. The valid binary frame behind it must
        // not come out, which shows that decoding stops instead of skipping the bad frame.
        EXPECT_TRUE(c.Decode({Cat(ClientFrame(head, std::string(126, 'p')), ClientFrame(0x82, "after"))}).empty())
            << int(head);
        EXPECT_TRUE(c.socket.m_protocolError) << int(head);
    }
    WsClient header;
    Bytes frame{0x89, 0xFF};  // masked, 64-bit length of 1 MiB, no payload yet
    // The length is written high byte first, so index 5 has a place value of 65536, and 0x10 there
    // gives 16 * 65536 = 1048576. Neither mask nor payload follows, so the refusal can rest on the
    // length alone.
    for (int i = 0; i < 8; ++i) frame.push_back(i == 5 ? 0x10 : 0);
    EXPECT_TRUE(header.Decode({frame}).empty());
    EXPECT_TRUE(header.socket.m_protocolError);
    EXPECT_EQ(header.socket.m_partialFrame.length, 0);
    EXPECT_TRUE(console.Has("WebSocket frame of 1048576 bytes refused, closing."));
}

TEST(WebSocketFrames, OversizedLengthsUnknownOpcodesAndCloseStopDecoding) {
    ConsoleCapture console;
    WsClient huge;
    Bytes frame{0x82, 0xFF};  // masked, 64-bit length
    // This gives 0x7FFFFFFFFFFFFFFF, the largest 64-bit length with its top bit clear. Any signed
    // sum that adds a header size to it would overflow.
    for (int i = 0; i < 8; ++i) frame.push_back(i == 0 ? 0x7F : 0xFF);
    frame.insert(frame.end(), {1, 2, 3, 4, 5});
    EXPECT_TRUE(huge.Decode({frame}).empty());
    EXPECT_TRUE(huge.socket.m_protocolError);
    EXPECT_EQ(huge.socket.m_partialFrame.length, 0);

    WsClient longAssembly;
    // Setting the assembled length directly stands in for a nearly full message. Five more bytes
    // would take it to three above kMaxPacketSize, so the limit has to cover the sum of the frames
    // and not each frame alone.
    longAssembly.socket.m_messageLength = int32_t(kMaxPacketSize - 2);
    EXPECT_TRUE(longAssembly.Decode({ClientFrame(0x00, "12345")}).empty());
    EXPECT_TRUE(longAssembly.socket.m_protocolError);

    WsClient unknown;
    EXPECT_TRUE(unknown.Decode({Cat(ClientFrame(0x83, "x"), ClientFrame(0x82, "y"))}).empty());
    EXPECT_TRUE(console.Has("Unknown WebSocket opcode 3 (header is 0x83"));

    WsClient closing;
    // A close payload starts with its code, high byte first: 3 * 256 + 0xE9 = 1001. The frame
    // behind the close must not be decoded.
    EXPECT_TRUE(closing.Decode({Cat(ClientFrame(0x88, std::string("\x03\xE9", 2)), ClientFrame(0x82, "y"))}).empty());
    EXPECT_TRUE(console.Has("Connection closed, error code 1001."));
}

TEST(WebSocketFrames, TheWriterPicksTheLengthFormAndRefusesASmallBuffer) {
    struct Case {
        uint64_t length;
        bool text;
        // The rows sit on both sides of each change of form: 125 fits in the second byte, 126 to
        // 65535 take two more bytes, and 65536 takes eight. The mask bit is clear in all of them.
        Bytes header;
    } cases[] = {
        {0, true, {0x81, 0x00}},
        {125, false, {0x82, 125}},
        {126, false, {0x82, 0x7E, 0x00, 0x7E}},
        {65535, false, {0x82, 0x7E, 0xFF, 0xFF}},
        {65536, false, {0x82, 0x7F, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Bytes payload(c.length, 'p');
        Bytes out(c.header.size() + c.length, 0xEE);
        // One byte too few. The size goes in as the room available and comes back as the room
        // needed, so the second call can succeed with the value the refused one left behind.
        uint64_t size = out.size() - 1;
        EXPECT_FALSE(WebSocket_WriteFrame(out.data(), &size, payload.data(), c.length, c.text));
        EXPECT_EQ(size, out.size());
        EXPECT_EQ(out[0], 0xEE);  // nothing written
        EXPECT_TRUE(WebSocket_WriteFrame(out.data(), &size, payload.data(), c.length, c.text));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(c.header.size())), c.header) << c.length;
    }
}

TEST(WebSocketUrls, AreParsedOrRefused) {
    struct Case {
        const char* text;
        bool secureDefault;
        bool valid;
        int secure;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"ws://host", false, true, 0, "host", 80, "/"},
        {"wss://host/a/b?c=1", false, true, 1, "host", 443, "/a/b?c=1"},
        {"host:9000/x", false, true, 0, "host", 9000, "/x"},
        {"host:9000/x", true, true, 1, "host", 9000, "/x"},
        {"ws://host:9000", false, true, 0, "host", 9000, "/"},
        {"ws:///host", false, true, 0, "host", 80, "/"},
        {"ws://host:0/", false, true, 0, "host", 0, "/"},
        {"ws://host?x=1", false, true, 0, "host?x=1", 80, "/"},
        {"WS://host", false, false, 0, "", 0, ""},
        {"://host", false, false, 0, "", 0, ""},
        {"ws://", false, false, 0, "", 0, ""},
        {"ws://:80/", false, false, 0, "", 0, ""},
        {"ws://host:/x", false, false, 0, "", 0, ""},
        {"ws://host:70000/", false, false, 0, "", 0, ""},
        {"ws://host:99999999999999999999/", false, false, 0, "", 0, ""},
        {"ws://host:80x", false, false, 0, "", 0, ""},
        {"ws:host", false, false, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        try {
            // The constructor reports a bad URL by throwing, so the checks below it run for
            // accepted texts alone, and the empty fields in the refused rows are never compared.
            WebSocketURL url(c.text, c.secureDefault);
            EXPECT_TRUE(c.valid) << c.text;
            EXPECT_EQ(url.secure, c.secure) << c.text;
            EXPECT_EQ(url.host, c.host) << c.text;
            EXPECT_EQ(url.port, c.port) << c.text;
            EXPECT_EQ(url.path, c.path) << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.valid) << c.text;
            EXPECT_EQ(std::string(e.what()), std::string("Invalid WebSocket URL '") + c.text + "'");
        }
    }
}

TEST(WebSocketUpgrade, TheAcceptValueIsTheOneOfTheProtocolsExample) {
    // Base64 of a 20-byte SHA-1 digest is 28 characters, plus one for the terminating zero.
    char accept[29];
    const char key[] = "dGhlIHNhbXBsZSBub25jZQ==";
    // The key's own terminating zero is left out of the length; hashing it as well would give a
    // different value.
    WebSocket_AcceptValue(key, sizeof key - 1, accept);
    EXPECT_STREQ(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(SocketLog, TheHexDumpShowsSixteenBytesALine) {
    ConsoleCapture console;
    // Twenty bytes give one full line and one of four. The two control bytes must appear as dots
    // in the text column while their hex stays exact.
    const std::string bytes = "ABCDEFGHIJKLMNOP\x01\x02yz";
    Console_HexDump(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    EXPECT_EQ(console.text,
              "00000000 ::  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50\t A B C D E F G H I J K L M N O P\n"
              "00000010 ::  01 02 79 7a\t . . y z\n");
}

// ---- reliable-UDP datagrams ----

Bytes Reliable(uint32_t type, uint32_t sequence, const std::string& body) {
    // Layout: checksum, type, a sequence unless the type is 0, then the body. The body therefore
    // starts at 8 for type 0 and at 12 otherwise, the offsets that a successful receive returns.
    Bytes b;
    PutU32(b, 0);
    PutU32(b, type);
    if (type != 0) PutU32(b, sequence);
    b.insert(b.end(), body.begin(), body.end());
    // The checksum covers everything after its own four bytes, so it is computed once the rest is
    // in place and then written over the zero that held its position.
    const uint32_t crc = Digest_Crc32Continue(kDigestCrc32Start, b.data() + 4, b.size() - 4);
    for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(crc >> (8 * i));
    return b;
}

class ReliableDatagrams : public ::testing::Test {
protected:
    // Peers, pending packets and limits are globals shared by all tests in the process, so each
    // test has to put them back or the next would inherit its peers and shortened idle time.
    void TearDown() override {
        ReliableUDP_Reset();
        g_ReliableUdpPeerLimit = m_peerLimit;
        g_ReliableUdpPeerIdleMicros = m_peerIdle;
    }
    int32_t Receive(const Bytes& b, const char* from = "10.0.0.1") {
        // The result is the offset of the data to deliver, or -1 when there is none, which covers
        // refused datagrams as well as accepted acknowledgements.
        return ReliableUDP_Receive(3, b.data(), int32_t(b.size()), from, 4000);
    }
    ConsoleCapture console;
    // Read when the fixture is constructed, before the test body can change the globals.
    const int32_t m_peerLimit = g_ReliableUdpPeerLimit;
    const int64_t m_peerIdle = g_ReliableUdpPeerIdleMicros;
};

TEST_F(ReliableDatagrams, ChecksumsTypesAndLengthsAreChecked) {
    Bytes bad = Reliable(1, 7, "data");
    // The body starts at 12, so this flips one bit in the first "a" of "data" after the checksum
    // was made.
    bad[13] ^= 1;
    EXPECT_EQ(Receive(bad), -1);
    EXPECT_TRUE(console.Has("RELY: crc on incoming packet from 10.0.0.1:4000 does not match, discarding!"));
    EXPECT_EQ(Receive(Reliable(9, 7, "data")), -1);
    EXPECT_TRUE(console.Has("RELY: malformed packet from 10.0.0.1:4000 (unknown type).  discarding!"));
    // Too short for a checksum, or for the sequence its type carries.
    EXPECT_EQ(Receive({1, 2, 3}), -1);
    Bytes shortData = Reliable(0, 0, "");
    // The eight bytes now claim a type that needs a sequence. The checksum is made again so that
    // the datagram is refused for its length and not for a mismatch.
    shortData[4] = 1;
    const uint32_t crc = Digest_Crc32Continue(kDigestCrc32Start, shortData.data() + 4, shortData.size() - 4);
    for (int i = 0; i < 4; ++i) shortData[size_t(i)] = uint8_t(crc >> (8 * i));
    EXPECT_EQ(Receive(shortData), -1);
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), 0);
    // Unreliable data is delivered from offset 8 and makes no peer.
    EXPECT_EQ(Receive(Reliable(0, 0, "free")), 8);
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), 0);
}

TEST_F(ReliableDatagrams, DuplicatesAreDeliveredOnce) {
    EXPECT_EQ(Receive(Reliable(1, 7, "data")), 12);
    EXPECT_EQ(Receive(Reliable(1, 7, "data")), -1);
    EXPECT_TRUE(console.Has("Already received packet 7 from 10.0.0.1:4000"));
    EXPECT_EQ(Receive(Reliable(1, 7, "data"), "10.0.0.2"), 12);  // another peer's number 7
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), 2);
}

TEST_F(ReliableDatagrams, OnlyThePeerAPacketWentToCanAcknowledgeIt) {
    const uint8_t payload[] = {'h', 'i'};
    // No socket entry 3: the first send fails, and the packet waits for its resend.
    ReliableUDP_Send(3, "localhost", 4000, payload, 2);
    // The counter holds the next number to hand out, so the packet just sent has the one before
    // it.
    const uint32_t sequence = g_ReliableUdpNextSequence - 1;
    Bytes ack;
    PutU32(ack, sequence);
    const std::string acked(ack.begin(), ack.end());
    // An acknowledgement is type 2, with the acknowledged number as its body. Its own sequence
    // differs in each attempt (900, 901, 902), so none can be dropped as a repeat of an earlier
    // one.
    EXPECT_EQ(Receive(Reliable(2, 900, acked), "10.0.0.9"), -1);  // a stranger names it
    EXPECT_TRUE(IsPending(sequence));
    EXPECT_EQ(ReliableUDP_Receive(4, Reliable(2, 901, acked).data(), 16, "127.0.0.1", 4000), -1);  // another socket
    EXPECT_TRUE(IsPending(sequence));
    EXPECT_EQ(Receive(Reliable(2, 902, acked), "127.0.0.1"), -1);
    EXPECT_FALSE(IsPending(sequence));
}

// Any host can send from as many ports as it likes: the peer table stops
// growing at its limit, and peers that fall silent are forgotten with the
// acknowledgements queued for them.
TEST_F(ReliableDatagrams, ThePeerTableIsBoundedAndSilentPeersAreForgotten) {
    const Bytes data = Reliable(1, 7, "data");
    const int32_t limit = g_ReliableUdpPeerLimit;
    int32_t delivered = 0;
    // Each port counts as a separate peer, so the repeated sequence 7 is no duplicate. The last
    // 500 find the table full, and the first one refused is port 10000 + limit.
    for (int32_t port = 10000; port < 10000 + limit + 500; ++port) {
        if (ReliableUDP_Receive(3, data.data(), int32_t(data.size()), "10.0.0.1", port) == 12) ++delivered;
    }
    EXPECT_EQ(delivered, limit);
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), limit);
    EXPECT_TRUE(console.Has("RELY: too many peers, discarding packet from 10.0.0.1:" + std::to_string(10000 + limit)));

    // With the table full, the peer a packet went to can still acknowledge it.
    const uint8_t payload[] = {'h', 'i'};
    ReliableUDP_Send(3, "127.0.0.1", 4000, payload, 2);
    const uint32_t sequence = g_ReliableUdpNextSequence - 1;
    Bytes ack;
    PutU32(ack, sequence);
    // This sender has no entry in the full table. Its acknowledgement must take effect without
    // adding one, which the unchanged size below confirms.
    EXPECT_EQ(Receive(Reliable(2, 900, std::string(ack.begin(), ack.end())), "127.0.0.1"), -1);
    EXPECT_FALSE(IsPending(sequence));
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), limit);

    // Silent peers go at the next frame after the idle limit; one still
    // talking stays, and the duplicate it sends is still caught.
    g_ReliableUdpPeerIdleMicros = 200000;
    // 250 ms exceeds the 200 ms limit for every peer. The order matters: port 10000 speaks after
    // the wait and before ReliableUDP_Process, so its idle time is renewed, even by a duplicate,
    // and it alone remains.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(ReliableUDP_Receive(3, data.data(), int32_t(data.size()), "10.0.0.1", 10000), -1);
    ReliableUDP_Process();
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), 1);
    EXPECT_EQ(int32_t(g_ReliableUdpPending.size()), 0);  // the last acknowledgements of the silent ones went with them
    // With the table cleared there is room again, so a sender without an entry is accepted and its
    // number 7 counts as new.
    EXPECT_EQ(ReliableUDP_Receive(3, data.data(), int32_t(data.size()), "10.0.0.1", 20000), 12);
    EXPECT_EQ(int32_t(g_ReliableUdpPeers.size()), 2);
}

}  // namespace
