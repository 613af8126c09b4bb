// Networked rollback sessions on loopback: two peers exchange inputs, roll
// back wrong predictions and agree on every confirmed frame; a planted
// desync is reported; datagrams that are not from a player of the session,
// or not well formed, are refused; the players left agree on the inputs of
// a lost one; chat arrives once and in order; a player ahead is told to
// wait; extra latency holds datagrams back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>

#include "runner/base/Timing.h"
#include "runner/io/Digest.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_NetPacket.h"
#include "runner/net/Socket.h"
#include "tests/net/RollbackPeer.h"
#include "tests/run/ConsoleCapture.h"

using rbtest::FreeUdpPort;
using rbtest::LoopbackConfig;
using rbtest::TinyGame;

namespace {

// Sleeps 0.2 ms, which gives loopback datagrams time to arrive between two steps of games that
// share one thread.
void Nap() {
    timespec t{0, 200000};
    nanosleep(&t, nullptr);
}

// Runs both games until each has simulated `frames` frames (or gives up).
void RunBoth(TinyGame& a, TinyGame& b, int32_t frames) {
    // The bound is 20 rounds per frame, 6000 for 300 frames, so a stalled session ends the loop
    // and fails in the caller's checks. The count is a total and not an addition: asking for 40
    // after 10 runs 30 more. A is stepped before B, and a game that has reached the count is no
    // longer stepped.
    for (int32_t i = 0; i < frames * 20 && (a.frame < frames || b.frame < frames); ++i) {
        if (a.frame < frames) a.Frame();
        if (b.frame < frames) b.Frame();
        Nap();
    }
}

// Lets the last inputs arrive and a few more frames run (a wrong prediction
// is mended at the next frame), then checks that both games confirmed every
// frame up to `upTo` and agree on each of them.
void ExpectAgreement(TinyGame& a, TinyGame& b, int32_t upTo) {
    for (int i = 0; i < 20; ++i) {
        a.Frame();
        b.Frame();
        Nap();
    }
    // The lower of the two confirmed frames decides, because a frame that one side has merely
    // predicted may still change and must not be compared.
    EXPECT_GE(std::min(a.backend->GetConfirmedFrame(), b.backend->GetConfirmedFrame()), upTo);
    for (int32_t f = 0; f <= upTo; ++f) ASSERT_EQ(a.history[f], b.history[f]) << "frame " << f;
}

// The configuration takes the player's index, the ports of all players and the input bytes per
// player. The two lists of ports are the same, so each game knows where to find the other.
TEST(RollbackNetwork, TwoPeersExchangeInputsAndAgreeOnEveryConfirmedFrame) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TinyGame b(LoopbackConfig(1, ports, 2));
    ASSERT_TRUE(a.backend && b.backend) << console.text;

    RunBoth(a, b, 300);
    ASSERT_GE(a.frame, 300);
    ASSERT_GE(b.frame, 300);
    ExpectAgreement(a, b, 300);
    // The connect: 1000 connected, 1001 twice, 1002, then 1009 and 1003.
    const std::vector<int32_t> start = {kEventConnected, kEventSynchronizing, kEventSynchronizing, kEventSynchronized,
                                        kEventPlayerInfo, kEventRunning};
    // Checked first, because the next comparison reads six events from the start of the list.
    ASSERT_GE(a.events.size(), start.size());
    EXPECT_EQ(std::vector<int32_t>(a.events.begin(), a.events.begin() + 6), start);
    // Predictions were wrong at times and rolled back.
    EXPECT_GT(a.loads + b.loads, 0);
    // Both games print into the one capture, so this covers a message from either side.
    EXPECT_FALSE(console.Has("desync")) << console.text;
    EXPECT_FALSE(console.Has("refused")) << console.text;
}

// A room change may not rest on predicted inputs, as it could not be rolled back with them. The
// change falls on frame 40 of A, which runs ahead of B in every round, so at least one attempt has
// to be refused and repeated.
TEST(RollbackNetwork, ARoomChangeWaitsForAFrameWhoseInputsAreAllHeld) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TinyGame b(LoopbackConfig(1, ports, 2));
    ASSERT_TRUE(a.backend && b.backend);
    // A steps before B each round: B's input of the frame is not there yet.
    a.roomChangeAt = 40;
    RunBoth(a, b, 100);
    EXPECT_GE(a.syncRefusals, 1);
    // The refused step was simulated again from its saved state: no frame counted twice.
    ExpectAgreement(a, b, 100);
    EXPECT_FALSE(console.Has("desync")) << console.text;
}

TEST(RollbackNetwork, APlantedDesyncIsReported) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TinyGame b(LoopbackConfig(1, ports, 2));
    ASSERT_TRUE(a.backend && b.backend);
    // Only B drifts, from frame 100 on; A stays correct, so the two checksums part.
    b.plantFrom = 100;
    RunBoth(a, b, 200);
    // Reported once by each side, at the first final state after the drift
    // whose checksum the peers exchanged (frame 101 unless one was skipped).
    const std::string mark = "Rollback: desync at frame ";
    std::vector<int> frames;
    // Searching again from one character past the last match finds every report; atoi reads the
    // digits after the mark and stops at the first other character.
    for (size_t at = console.text.find(mark); at != std::string::npos; at = console.text.find(mark, at + 1)) {
        frames.push_back(atoi(console.text.c_str() + at + mark.size()));
    }
    // One report from each side, as both write to the same capture; a repeated report would raise
    // the count.
    ASSERT_EQ(frames.size(), 2u) << console.text;
    for (int f : frames) {
        // The first differing state is that of frame 101. The upper bound leaves room for skipped
        // checksums but not for a report that comes much later.
        EXPECT_GE(f, 101);
        EXPECT_LT(f, 120);
    }
}

// Preferences are set while the session is still waiting, and the game may start once both
// players' are known. The events carry a player's own preferences as well as the other's, which is
// why A ends with two.
TEST(RollbackNetwork, WithPreferencesTheGameRunsOnceEveryPlayerSentTheirs) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    RollbackNetConfig ca = LoopbackConfig(0, ports, 2);
    RollbackNetConfig cb = LoopbackConfig(1, ports, 2);
    ca.usePrefs = cb.usePrefs = true;
    TinyGame a(ca);
    TinyGame b(cb);
    ASSERT_TRUE(a.backend && b.backend);
    EXPECT_EQ(a.backend->RequestStart(), kSessionInvalid);
    const uint8_t mine[3] = {1, 2, 3};
    EXPECT_EQ(a.backend->SetPlayerPrefs(mine, 3), kSessionOk);
    // One byte above the limit. The call is refused, so B still counts as having sent nothing.
    std::vector<uint8_t> tooMany(kRollbackPrefsBytes + 1, 0);
    EXPECT_EQ(b.backend->SetPlayerPrefs(tooMany.data(), int32_t(tooMany.size())), kSessionTooLarge);
    for (int i = 0; i < 50; ++i) {
        a.Frame();
        b.Frame();
        Nap();
    }
    // Synchronised, but B's preferences are missing: nobody runs.
    EXPECT_FALSE(a.running || b.running);
    // A's preferences reach B during the wait, before either game runs.
    EXPECT_EQ(b.prefs[0], std::vector<uint8_t>(mine, mine + 3));
    const uint8_t theirs[1] = {9};
    EXPECT_EQ(b.backend->SetPlayerPrefs(theirs, 1), kSessionOk);
    RunBoth(a, b, 20);
    EXPECT_TRUE(a.running && b.running);
    EXPECT_EQ(a.prefs[0], std::vector<uint8_t>(mine, mine + 3));
    EXPECT_EQ(a.prefs[1], std::vector<uint8_t>{9});
    EXPECT_EQ(b.prefs[1], std::vector<uint8_t>{9});
    // Each arrival is reported once.
    EXPECT_EQ(std::count(a.events.begin(), a.events.end(), kEventPrefs), 2);
    // Once the game runs, preferences can no longer be changed.
    EXPECT_EQ(a.backend->SetPlayerPrefs(mine, 3), kSessionInvalid);
    EXPECT_FALSE(console.Has("refused")) << console.text;
}

// A datagram socket of the test on 127.0.0.1.
class TestSocket {
public:
    // Binds to the given port and records the outcome in bound, which a test asserts before it
    // relies on the socket. The receive timeout is 200 ms, so a wait for an answer that never
    // comes still ends.
    explicit TestSocket(int port) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        bound = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval t{0, 200000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~TestSocket() { close(m_fd); }
    void SendTo(int port, const std::vector<uint8_t>& bytes) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Returns an empty vector on a timeout or an error, and the loops below take that as the end
    // of what has arrived. A datagram longer than 2048 bytes would be cut.
    std::vector<uint8_t> Receive(int flags = 0) {
        uint8_t buffer[2048];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, flags);
        return n > 0 ? std::vector<uint8_t>(buffer, buffer + n) : std::vector<uint8_t>{};
    }
    // What has arrived, without waiting.
    std::vector<uint8_t> Poll() { return Receive(MSG_DONTWAIT); }
    bool bound = false;

private:
    int m_fd;
};

// The first four bytes hold a CRC-32 of all that follows. Computing it anew after a change lets
// the altered packet pass the checksum and reach the check a case is about. The packet must be at
// least four bytes long.
std::vector<uint8_t> Resealed(std::vector<uint8_t> p) {
    Net_WriteU32(p.data(), Digest_Crc32Continue(kDigestCrc32Start, p.data() + 4, p.size() - 4));
    return p;
}

// One real game faces two plain sockets: peer sits on player 1's port, so its address is right and
// the contents are judged, while stranger sends from a port of no player.
TEST(RollbackNetwork, DatagramsFromStrangersOrMalformedAreRefused) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    ASSERT_TRUE(a.backend);
    TestSocket peer(ports[1]);
    TestSocket stranger(FreeUdpPort());
    ASSERT_TRUE(peer.bound && stranger.bound);

    const std::vector<uint8_t> sync = NetPacket_Sync(kNetSync, 1, 2, 2, 77);
    const uint8_t inputs[4] = {1, 2, 3, 4};
    // Two frames of two bytes each, starting at frame 0, which makes the four input bytes above.
    const std::vector<uint8_t> input = NetPacket_Input(1, 2, 2, -1, 0, 2, inputs, -1, 0, 0, 0);
    // Changes one byte in a copy and seals it again, so the original packet stays usable for the
    // next case.
    auto with = [](std::vector<uint8_t> p, size_t at, uint8_t v) {
        p[at] = v;
        return Resealed(p);
    };
    struct Case {
        const char* why;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = sync;
    // Not sealed again on purpose: a single changed bit has to fail the checksum.
    flipped[17] ^= 1;
    std::vector<uint8_t> longer = sync;
    longer.push_back(0);
    std::vector<uint8_t> cut = input;
    cut.resize(cut.size() - 1);
    // Each packet differs from a good one in a single respect, so the reason printed can be tied
    // to it. With the count byte at 24 set to 65 there are too many inputs; set to 3 it is within
    // the limit but would need six input bytes where four are present, so the length is wrong.
    const Case cases[] = {
        {"too short", std::vector<uint8_t>(sync.begin(), sync.begin() + 12)},
        {"checksum does not match", flipped},
        {"not a rollback packet", with(sync, 4, 0)},
        {"unknown version", with(sync, 8, 9)},
        {"unknown type", with(sync, 9, 9)},
        {"sender is not a player of the session", with(sync, 10, 7)},
        {"sent in another player's name", NetPacket_Sync(kNetSync, 0, 2, 2, 77)},
        {"made for another session", NetPacket_Sync(kNetSync, 1, 3, 2, 77)},
        {"made for another session", NetPacket_Sync(kNetSync, 1, 2, 3, 77)},
        {"wrong length", Resealed(longer)},
        {"wrong length", Resealed(cut)},
        {"too many inputs", with(input, 24, 65)},
        {"wrong length", with(input, 24, 3)},
        {"frame out of range", with(input, 23, 0x80)},
        {"preferences too large", [] {
             std::vector<uint8_t> big(801, 7);
             return NetPacket_Prefs(1, 2, 2, big.data(), uint32_t(big.size()));
         }()},
        {"wrong length", with(NetPacket_Prefs(1, 2, 2, inputs, 4), 16, 5)},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since several share a reason and an earlier line would satisfy a
        // later check.
        console.text.clear();
        peer.SendTo(ports[0], c.bytes);
        Nap();
        a.backend->Idle();
        EXPECT_TRUE(console.Has("Rollback: refused a packet from 127.0.0.1:" + std::to_string(ports[1]) + ": " + c.why))
            << c.why << ": " << console.text;
    }
    console.text.clear();
    // The same bytes are accepted from peer further down; here the address they come from is what
    // gets them refused.
    stranger.SendTo(ports[0], sync);
    Nap();
    a.backend->Idle();
    EXPECT_TRUE(console.Has(": not a player of this session.")) << console.text;
    // Nothing refused reached the session.
    EXPECT_TRUE(a.events.empty());

    // The player's own well-formed sync is answered.
    while (!peer.Receive().empty()) {
    }
    peer.SendTo(ports[0], sync);
    Nap();
    a.backend->Idle();
    // A single event shows that one sync connects the player but does not complete the
    // synchronising.
    EXPECT_EQ(a.events, std::vector<int32_t>{kEventConnected});
    bool answered = false;
    // Other datagrams may arrive in between, so the loop looks for a reply that repeats the nonce
    // 77 and names player 0 as its sender. It gives up when nothing arrives within the timeout.
    for (std::vector<uint8_t> got = peer.Receive(); !got.empty() && !answered; got = peer.Receive()) {
        NetPacket p;
        answered = NetPacket_Parse(got.data(), got.size(), 2, 2, &p, nullptr) && p.type == kNetSyncReply &&
                   p.nonce == 77 && p.sender == 0;
    }
    EXPECT_TRUE(answered);
}

// The position in the list is the player's index. "local" marks this machine's entry and supplies
// the port to receive on, and an IPv6 address is written in brackets, which are dropped from the
// stored host.
TEST(RollbackNetwork, PlayerListsAreReadOrRefusedWithTheReason) {
    RollbackNetConfig c;
    std::string error;
    ASSERT_TRUE(RollbackNet_ParsePlayers("127.0.0.1:7001,local:7000,[::1]:7002", 3, &c, &error)) << error;
    EXPECT_EQ(c.localPlayer, 1);
    EXPECT_EQ(c.localPort, 7000);
    EXPECT_EQ(c.hosts, (std::vector<std::string>{"127.0.0.1", "local", "::1"}));
    EXPECT_EQ(c.ports, (std::vector<int32_t>{7001, 7000, 7002}));
    // Each text has one fault, among them a port above 65535 and digits followed by a letter. The
    // expected text need only be a part of the message.
    const struct {
        const char* text;
        int32_t players;
        const char* error;
    } bad[] = {
        {"", 2, "player 0 of the player list is not \"host:port\": \"\""},
        {"local:7000", 2, "the player list names 1 players, not 2"},
        {"local:7000,host:70000", 2, "player 1 of the player list is not \"host:port\": \"host:70000\""},
        {"local:7000,host:7x", 2, "player 1 of the player list is not"},
        {"local:7000,local:7001", 2, "the player list names more than one local player"},
        {"a:1,b:2", 2, "the player list has no \"local:port\" entry for this machine"},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(RollbackNet_ParsePlayers(b.text, b.players, &c, &error)) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.text << ": " << error;
    }
    // A port another socket holds cannot be used.
    ConsoleCapture console;
    // The holder binds the port before the game is made, so the game's own bind fails and it is
    // left without a backend.
    const int port = FreeUdpPort();
    TestSocket holder(port);
    TinyGame blocked(LoopbackConfig(0, {port, FreeUdpPort()}, 1));
    EXPECT_EQ(blocked.backend, nullptr);
    EXPECT_TRUE(console.Has("Rollback: cannot receive on UDP port " + std::to_string(port) + ".\n"));
}

// Plays one player of a loopback session by hand: answers syncs, takes the
// others' inputs and sends its own inputs of frames up to `upTo[p]` to each
// player p; once quiet it sends nothing at all.
class HandPlayedPeer {
public:
    // The frame lists start at -1, meaning no frame yet, so the first frame after them is 0.
    // Members are initialised in the order they are declared, which the changing sections below
    // keep the same as this list.
    HandPlayedPeer(int32_t me, const std::vector<int>& ports, int32_t inputSize)
        : socket(ports[size_t(me)]),
          m_me(me),
          m_ports(ports),
          m_inputSize(inputSize),
          upTo(ports.size(), -1),
          m_acked(ports.size(), -1),
          held(ports.size(), -1) {}

    // A pattern that can be computed again for any frame: frame 3, byte 1 gives 15 + 11 + 1 = 27.
    // Two neighbouring frames always differ.
    static uint8_t Input(int32_t frame, int32_t byte) { return uint8_t(frame * 5 + byte * 11 + 1); }

    // Takes in all that has arrived before it sends, so the packets that go out carry the newest
    // acknowledgements.
    void Pump() {
        const int32_t players = int32_t(m_ports.size());
        for (std::vector<uint8_t> got = socket.Poll(); !got.empty(); got = socket.Poll()) {
            NetPacket p;
            // A quiet peer still empties its socket but answers nothing, so to the others it looks
            // lost.
            if (quiet || !NetPacket_Parse(got.data(), got.size(), players, m_inputSize, &p, nullptr)) continue;
            if (p.type == kNetSync) {
                // The nonce is sent back unchanged, which lets the asking side match the answer to
                // its question.
                socket.SendTo(m_ports[size_t(p.sender)], NetPacket_Sync(kNetSyncReply, m_me, players, m_inputSize, p.nonce));
            } else if (p.type == kNetInput) {
                // The higher value is kept, so a datagram that arrives late cannot take back an
                // acknowledgement.
                m_acked[size_t(p.sender)] = std::max(m_acked[size_t(p.sender)], p.ackFrame);
                for (int32_t i = 0; i < p.count; ++i) {
                    // Advances over unbroken runs only. With 4 held, a packet of frames 3 to 7
                    // skips 3 and 4 and raises it to 7, while one that starts at 9 changes
                    // nothing, because the gap has to be filled first.
                    if (p.firstFrame + i == held[size_t(p.sender)] + 1) ++held[size_t(p.sender)];
                }
            }
        }
        if (quiet) return;
        for (int32_t to = 0; to < players; ++to) {
            if (to == m_me) continue;
            // Sending starts after the last acknowledged frame, so lost inputs go out again
            // without further care. With 4 acknowledged and upTo 9 the packet carries the five
            // frames 5 to 9. With nothing new the count is 0 and the packet still goes out to
            // carry the acknowledgement.
            const int32_t first = m_acked[size_t(to)] + 1;
            const int32_t count = std::clamp(upTo[size_t(to)] - first + 1, 0, kNetMaxInputsPerPacket);
            std::vector<uint8_t> inputs;
            for (int32_t f = first; f < first + count; ++f) {
                for (int32_t b = 0; b < m_inputSize; ++b) inputs.push_back(Input(f, b));
            }
            socket.SendTo(m_ports[size_t(to)], NetPacket_Input(m_me, players, m_inputSize, held[size_t(to)], first, count,
                                                               inputs.data(), -1, 0, std::max(upTo[size_t(to)], 0), 0));
        }
    }

    TestSocket socket;

private:
    int32_t m_me;
    std::vector<int> m_ports;
    int32_t m_inputSize;

public:
    // Set per recipient, which lets a test give one player inputs that another never gets; -1
    // sends none.
    std::vector<int32_t> upTo;

private:
    std::vector<int32_t> m_acked;

public:
    std::vector<int32_t> held;  // each player's inputs it holds
    bool quiet = false;
};

// Player 2 goes quiet after sending player 0 ten frames of inputs that
// player 1 never received. The two left agree to use those ten inputs, then
// none, and hear of the disconnect at the same frame: their games stay the
// same frame by frame.
TEST(RollbackNetwork, PlayersLeftAgreeOnTheInputsOfALostPlayer) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort(), FreeUdpPort()};
    RollbackNetConfig ca = LoopbackConfig(0, ports, 2);
    RollbackNetConfig cb = LoopbackConfig(1, ports, 2);
    // Short limits of 50 ms and 200 ms keep the wait for the disconnect brief.
    for (RollbackNetConfig* c : {&ca, &cb}) {
        c->interruptMicros = 50000;
        c->disconnectMicros = 200000;
    }
    TinyGame a(ca);
    TinyGame b(cb);
    HandPlayedPeer c(2, ports, 2);
    ASSERT_TRUE(a.backend && b.backend && c.socket.bound);

    auto round = [&] {
        a.Frame();
        b.Frame();
        c.Pump();
        Nap();
    };
    for (int i = 0; i < 20000 && (a.frame < 60 || b.frame < 60); ++i) {
        // Keeping two frames past the lower of the two players' inputs lets both games advance
        // without holding far more than they need. The third entry is the peer's own and is not
        // used.
        const int32_t upTo = std::min(c.held[0], c.held[1]) + 2;
        c.upTo = {upTo, upTo, -1};
        round();
    }
    ASSERT_GE(std::min(a.frame, b.frame), 60) << console.text;
    // Ten more frames go to player 0 alone; player 1's limit stays where it was. The rounds that
    // follow give them time to arrive before the peer falls silent.
    const int32_t last = c.upTo[0] + 10;
    c.upTo[0] = last;
    for (int i = 0; i < 50; ++i) round();
    c.quiet = true;
    for (int i = 0; i < 200000 && (a.disconnects.empty() || b.disconnects.empty()); ++i) round();
    ASSERT_EQ(a.disconnects.size(), 1u) << console.text;
    ASSERT_EQ(b.disconnects.size(), 1u) << console.text;
    EXPECT_EQ(a.disconnects[0].player, 2);
    EXPECT_EQ(b.disconnects[0].player, 2);
    // Both must hear of it at the same frame, and that frame lies after the last agreed input;
    // otherwise one game would drop inputs that the other used.
    EXPECT_EQ(a.disconnects[0].frame, b.disconnects[0].frame);
    EXPECT_GT(a.disconnects[0].frame, last);
    const std::string agreed =
        "Rollback: the players agreed that player 2 has no input after frame " + std::to_string(last) + ".\n";
    const size_t first = console.text.find(agreed);
    EXPECT_NE(first, std::string::npos) << console.text;
    // The second search starts past the first match, so it succeeds only if both games printed the
    // agreement.
    EXPECT_NE(console.text.find(agreed, first + 1), std::string::npos) << console.text;
    EXPECT_TRUE(console.Has("Rollback: player 2 is lost; this player holds its inputs up to frame " +
                            std::to_string(last) + ".\n"))
        << console.text;

    // Runs 100 frames past the further game, so the comparison also covers play without the lost
    // player.
    const int32_t end = std::max(a.frame, b.frame) + 100;
    for (int i = 0; i < 20000 && (a.frame < end || b.frame < end); ++i) round();
    ExpectAgreement(a, b, end);
    EXPECT_FALSE(console.Has("desync")) << console.text;
    EXPECT_FALSE(console.Has("no player holds")) << console.text;
    // Nothing came after the disconnect, and it was reported once.
    EXPECT_EQ(std::count(a.events.begin(), a.events.end(), kEventDisconnected), 1);
}

TEST(RollbackNetwork, ChatReachesItsRecipientsOnceAndInOrder) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TinyGame b(LoopbackConfig(1, ports, 2));
    ASSERT_TRUE(a.backend && b.backend);
    // Brings the session up first, so the messages travel between connected players.
    RunBoth(a, b, 10);
    // A text that looks like a format is only carried; a long one is cut
    // to 127 bytes at the start of a character.
    const std::string format = "%s%n%d";
    // The two-byte character occupies bytes 127 and 128. A cut at 127 would split it, so the whole
    // character goes and 126 bytes are left.
    const std::string longText = std::string(126, 'x') + "\xC3\xA9" + "tail";
    EXPECT_EQ(a.backend->SendChat(format.c_str(), -1), kSessionOk);
    EXPECT_EQ(a.backend->SendChat("second", 1), kSessionOk);
    EXPECT_EQ(b.backend->SendChat(longText.c_str(), 0), kSessionOk);
    // Players are 0 and 1 here, and -1 stands for everyone; 2 and -2 lie just outside on either
    // side.
    EXPECT_EQ(a.backend->SendChat("nobody", 2), kSessionPlayerOutOfRange);
    EXPECT_EQ(a.backend->SendChat("nobody", -2), kSessionPlayerOutOfRange);
    RunBoth(a, b, 40);
    using Chat = TinyGame::Chat;
    const std::string cut(126, 'x');
    // A sender also receives its own messages, and at once, so each list begins with that game's
    // own and the other's follow in the order sent.
    EXPECT_EQ(a.chats, (std::vector<Chat>{{0, -1, format}, {0, 1, "second"}, {1, 0, cut}}));
    EXPECT_EQ(b.chats, (std::vector<Chat>{{1, 0, cut}, {0, -1, format}, {0, 1, "second"}}));
    EXPECT_FALSE(console.Has("refused")) << console.text;
}

TEST(RollbackNetwork, ChatFromAPeerIsTakenInSequenceAndConfirmed) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TestSocket peer(ports[1]);
    ASSERT_TRUE(a.backend && peer.bound);
    auto chat = [](uint32_t sequence, int32_t to, const char* text) {
        return NetPacket_Chat(1, 2, 2, sequence, to, text, int32_t(strlen(text)));
    };
    // The second message before the first, the first, the second again, the
    // first again: each taken once, in order; every datagram is answered
    // with the last sequence taken.
    const std::vector<std::vector<uint8_t>> sent = {chat(2, -1, "two"), chat(1, 0, "one"), chat(2, -1, "two"),
                                                    chat(1, 0, "one")};
    std::vector<uint32_t> confirmed;
    for (const auto& packet : sent) {
        peer.SendTo(ports[0], packet);
        Nap();
        a.backend->Idle();
        // The first read waits up to 200 ms for the answer, and the later ones take what is
        // already there.
        for (std::vector<uint8_t> got = peer.Receive(); !got.empty(); got = peer.Poll()) {
            NetPacket p;
            if (NetPacket_Parse(got.data(), got.size(), 2, 2, &p, nullptr) && p.type == kNetChatReceived) {
                confirmed.push_back(p.nonce);
                break;
            }
        }
    }
    using Chat = TinyGame::Chat;
    EXPECT_EQ(a.chats, (std::vector<Chat>{{1, 0, "one"}, {1, -1, "two"}}));
    // Message 2 on its own confirms 0, as 1 is still missing. Message 1 then confirms 1, message 2
    // sent again confirms 2, and the repeated 1 leaves it at 2.
    EXPECT_EQ(confirmed, (std::vector<uint32_t>{0, 1, 2, 2}));

    // Sequence 3 is the next one due, so those cases fail on the recipient or on the length of 128
    // bytes, one above the limit. Votes are refused when they name the voter itself or nobody in
    // the session, when the voters' bits include player 2 of two, or when two inputs ending at
    // frame 0 would begin at frame -1.
    const struct {
        const char* why;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"chat sequence out of range", chat(0, -1, "x")},
        {"chat recipient is not a player", chat(3, 2, "x")},
        {"chat recipient is not a player", chat(3, -2, "x")},
        {"chat text too long", chat(3, -1, std::string(128, 'x').c_str())},
        {"vote on a player it cannot lose", NetPacket_Disconnect(1, 2, 2, 1, 2, -1, 0, nullptr)},
        {"vote on a player it cannot lose", NetPacket_Disconnect(1, 2, 2, 2, 2, -1, 0, nullptr)},
        {"vote from a player outside the session", NetPacket_Disconnect(1, 2, 2, 0, 4, -1, 0, nullptr)},
        {"frame out of range", NetPacket_Disconnect(1, 2, 2, 0, 2, 0, 2, std::vector<uint8_t>(4).data())},
        {"too many inputs", NetPacket_Disconnect(1, 2, 2, 0, 2, 99, 65, std::vector<uint8_t>(130).data())},
    };
    for (const auto& c : bad) {
        console.text.clear();
        peer.SendTo(ports[0], c.bytes);
        Nap();
        a.backend->Idle();
        EXPECT_TRUE(console.Has(std::string(": ") + c.why + ".\n")) << c.why << ": " << console.text;
    }
    // The count is still that of the two good messages, so none of the refused ones was delivered.
    EXPECT_EQ(a.chats.size(), 2u);
}

TEST(RollbackNetwork, AChatMessageIsSentAgainUntilConfirmed) {
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TestSocket peer(ports[1]);
    ASSERT_TRUE(a.backend && peer.bound);
    // Chat datagrams the peer receives while A idles for a quarter second.
    auto chatsIn = [&](int64_t micros) {
        int32_t n = 0;
        for (const int64_t start = Timing_Time(); Timing_Time() - start < micros;) {
            a.backend->Idle();
            for (std::vector<uint8_t> got = peer.Poll(); !got.empty(); got = peer.Poll()) {
                NetPacket p;
                if (NetPacket_Parse(got.data(), got.size(), 2, 2, &p, nullptr) && p.type == kNetChat) {
                    // Every copy carries the same sequence, which is how a receiver knows a repeat
                    // from a new message.
                    EXPECT_EQ(p.nonce, 1u);
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.inputs), size_t(p.count)), "again");
                    ++n;
                }
            }
            Nap();
        }
        return n;
    };
    ASSERT_EQ(a.backend->SendChat("again", 1), kSessionOk);
    // At least three copies in a quarter of a second means the message was repeated without any
    // answer.
    EXPECT_GE(chatsIn(250000), 3);
    // A confirmation has the shape of a sync packet, with the sequence taken in the place of the
    // nonce.
    peer.SendTo(ports[0], NetPacket_Sync(kNetChatReceived, 1, 2, 2, 1));
    // Time for A to read the confirmation and for copies already under way to be drained, so that
    // the next count can be exactly 0.
    chatsIn(20000);
    EXPECT_EQ(chatsIn(250000), 0);
}

// A vote must carry the inputs it claims past this player's own; the
// decision then takes the highest frame and those inputs.
TEST(RollbackNetwork, AVoteWithoutTheInputsItClaimsIsRefused) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort(), FreeUdpPort()};
    // Three players with one input byte each. Nothing listens for player 2, and player 1 is the
    // plain socket.
    TinyGame a(LoopbackConfig(0, ports, 1));
    TestSocket peer(ports[1]);
    ASSERT_TRUE(a.backend && peer.bound);
    const uint8_t inputs[2] = {5, 6};
    // Claims inputs up to frame 1000000 but carries two, those of frames 999999 and 1000000. A
    // holds none of player 2's inputs, so it would need them from frame 0 on.
    peer.SendTo(ports[0], NetPacket_Disconnect(1, 3, 1, 2, 2, 1000000, 2, inputs));
    Nap();
    a.backend->Idle();
    EXPECT_TRUE(console.Has("Rollback: player 2 is lost; this player holds its inputs up to frame -1.\n")) << console.text;
    EXPECT_TRUE(console.Has("Rollback: refused the vote of player 1 on player 2: its inputs do not reach back to frame 0.\n"))
        << console.text;
    EXPECT_FALSE(console.Has("agreed"));
    // A's own vote went to player 1, saying it holds no vote of player 1.
    bool told = false;
    // The voters are a set of bits, one for each player: 1 is A alone, which shows that the
    // refused vote was not counted.
    for (std::vector<uint8_t> got = peer.Poll(); !got.empty(); got = peer.Poll()) {
        NetPacket p;
        told = told || (NetPacket_Parse(got.data(), got.size(), 3, 1, &p, nullptr) && p.type == kNetDisconnect &&
                        p.lost == 2 && p.lastFrame == -1 && p.votes == 1);
    }
    EXPECT_TRUE(told);
    // Two inputs ending at frame 1 cover frames 0 and 1, so nothing is missing. The voters' value
    // 3 has the bits of players 0 and 1, and with both votes known the decision can be made.
    peer.SendTo(ports[0], NetPacket_Disconnect(1, 3, 1, 2, 3, 1, 2, inputs));
    Nap();
    a.backend->Idle();
    EXPECT_TRUE(console.Has("Rollback: the players agreed that player 2 has no input after frame 1.\n")) << console.text;
    // Player 2's inputs are those of the vote, then none.
    const struct {
        uint8_t input;
        int32_t flags;
    } frames[] = {{5, 0}, {6, 0}, {0, 4}};
    for (const auto& f : frames) {
        // Filled with 9 so that an input byte that was not written shows up.
        uint8_t out[3] = {9, 9, 9};
        int32_t flags = -1;
        ASSERT_EQ(a.backend->FetchInputs(out, 3, &flags), kSessionOk);
        EXPECT_EQ(out[2], f.input);
        // The flags have bit 2 set, value 4, from the first frame on which player 2 has no input;
        // its byte is then 0.
        EXPECT_EQ(flags, f.flags);
        a.backend->EndFrame();
    }
}

TEST(RollbackNetwork, AHeadStartIsAnsweredWithAWait) {
    ConsoleCapture console;
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TinyGame b(LoopbackConfig(1, ports, 2));
    ASSERT_TRUE(a.backend && b.backend);
    // A tries three frames for each of B's: it runs as far ahead as the
    // prediction allows.
    for (int i = 0; i < 20000 && b.frame < 200; ++i) {
        // Calls that the prediction limit turns away are expected here; the aim is to keep A at
        // that limit while B sets the pace.
        for (int k = 0; k < 3; ++k) a.Frame();
        b.Frame();
        Nap();
    }
    ASSERT_FALSE(a.waits.empty()) << console.text;
    for (int32_t frames : a.waits) {
        EXPECT_GE(frames, 2);
        EXPECT_LE(frames, 8);
    }
    // The player behind has nobody to wait for and must not be told to, or both would slow down.
    EXPECT_TRUE(b.waits.empty());
}

TEST(RollbackNetwork, ExtraLatencyHoldsDatagramsBack) {
    const std::vector<int> ports = {FreeUdpPort(), FreeUdpPort()};
    TinyGame a(LoopbackConfig(0, ports, 2));
    TestSocket peer(ports[1]);
    ASSERT_TRUE(a.backend && peer.bound);
    EXPECT_EQ(a.backend->SetExtraLatency(-1), kSessionInvalid);
    // Milliseconds until A answers a sync.
    auto answerTime = [&](uint32_t nonce) {
        // Answers left from an earlier measurement are thrown away, and the nonce below tells
        // apart any that arrive later.
        while (!peer.Poll().empty()) {
        }
        peer.SendTo(ports[0], NetPacket_Sync(kNetSync, 1, 2, 2, nonce));
        const int64_t start = Timing_Time();
        // At least 4 s of naps before giving up, well above the longest delay tested.
        for (int i = 0; i < 20000; ++i) {
            a.backend->Idle();
            for (std::vector<uint8_t> got = peer.Poll(); !got.empty(); got = peer.Poll()) {
                NetPacket p;
                if (NetPacket_Parse(got.data(), got.size(), 2, 2, &p, nullptr) && p.type == kNetSyncReply &&
                    p.nonce == nonce) {
                    // Microseconds divided down to whole milliseconds, so the 150 checked below
                    // are never rounded up.
                    return (Timing_Time() - start) / 1000;
                }
            }
            Nap();
        }
        // Given the type of the other return, as a lambda needs one return type. The value -1
        // fails the lower bounds of both checks.
        return int64_t(-1);
    };
    EXPECT_EQ(a.backend->SetExtraLatency(150), kSessionOk);
    const int64_t held = answerTime(7);
    EXPECT_GE(held, 150);
    EXPECT_LT(held, 1000);
    // Without it, what was held back still goes first, in order; then
    // datagrams go at once.
    EXPECT_EQ(a.backend->SetExtraLatency(0), kSessionOk);
    // Idles for 200 ms, longer than the 150 ms hold, so the datagrams held back have gone out
    // before the direct answer is timed.
    for (const int64_t start = Timing_Time(); Timing_Time() - start < 200000;) {
        a.backend->Idle();
        Nap();
    }
    const int64_t direct = answerTime(8);
    EXPECT_GE(direct, 0);
    EXPECT_LT(direct, 100);
}

}  // namespace
