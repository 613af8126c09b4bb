// The debugger link driven from a client in the test over 127.0.0.1: the
// packet header and its checks, command replies, breakpoints in interpreted
// code, value serialisation of every kind, data-structure pages, debug
// references and the profiler's counts over a scripted run.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Thread.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Builtin.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/Dialogs.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/VM_Internal.h"
#include "runner/debug/DebugRef.h"
#include "runner/debug/Debug_Evaluate.h"
#include "runner/debug/Debug_LinkState.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "tests/debug/DebuggerPeer.h"
#include "tests/run/ConsoleCapture.h"
#include "runner/debug/Error_Report.h"
#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"
#include "runner/sprite/Sprite.h"
#include "runner/font/FlexPanel.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/GameSave.h"
#include "runner/net/SocketTable.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room.h"
#include "runner/run/DataPackage.h"
#include "runner/function/DsContainers.h"
#include "tests/code/ScriptTable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/debug/GlobalsReset.h"
#include "tests/net/PipeSignal.h"
#include "tests/code/DebugClock.h"

namespace {
using namespace vt;

std::vector<uint8_t> Packet(uint32_t command, const std::vector<uint32_t>& args = {}, uint32_t magic = kDebugMagic,
                            uint32_t headerWord = kDebugHeaderWord) {
    DebugWriter w;
    w.U32(magic);
    w.U32(headerWord);
    w.U32(static_cast<uint32_t>(16 + 4 * args.size()));
    w.U32(command);
    for (uint32_t a : args) w.U32(a);
    return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t v = 0;
    memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// A debugger on the other end of the link; it passes the handshake unless
// told not to.
class Client {
public:
    explicit Client(uint16_t port, bool handshake = true) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (m_connected && handshake) m_connected = debugpeer::Handshake(m_socket);
    }
    int Socket() const { return m_socket; }
    ~Client() {
        if (m_socket >= 0) close(m_socket);
    }
    bool Connected() const { return m_connected; }
    // A whole request (padded to the smallest debugger packet).
    void Send(std::vector<uint8_t> bytes) {
        debugpeer::Pad(&bytes);
        ASSERT_EQ(send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Leaves at once: the link's next write to this debugger fails.
    void Leave() {
        Loopback_Leave(m_socket);
        m_socket = -1;
    }
    // One reply: the link is ticked until a whole packet has arrived.
    std::vector<uint8_t> Reply() {
        std::vector<uint8_t> in;
        for (int turn = 0; turn < 200; ++turn) {
            Debug_Tick();
            pollfd p{m_socket, POLLIN, 0};
            while (poll(&p, 1, 5) > 0) {
                uint8_t chunk[4096];
                ssize_t got = recv(m_socket, chunk, sizeof chunk, 0);
                if (got <= 0) return in;
                in.insert(in.end(), chunk, chunk + got);
            }
            if (in.size() >= 8 && in.size() >= WordAt(in, 4)) return in;
        }
        return in;
    }
    // One reply while another thread serves the link.
    std::vector<uint8_t> ReplyWithoutTicking() {
        std::vector<uint8_t> in;
        pollfd p{m_socket, POLLIN, 0};
        while (poll(&p, 1, 2000) > 0) {
            uint8_t chunk[4096];
            ssize_t got = recv(m_socket, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            in.insert(in.end(), chunk, chunk + got);
            if (in.size() >= 8 && in.size() >= WordAt(in, 4)) break;
        }
        return in;
    }
    // True when the link closed the connection (what it sent before is read
    // and dropped).
    bool Closed() {
        for (int turn = 0; turn < 50; ++turn) {
            Debug_Tick();
            pollfd p{m_socket, POLLIN, 0};
            while (poll(&p, 1, 5) > 0) {
                uint8_t b[64];
                const ssize_t got = recv(m_socket, b, sizeof b, 0);
                if (got <= 0) return got == 0;
            }
        }
        return false;
    }
    bool Silent() {
        for (int turn = 0; turn < 10; ++turn) {
            Debug_Tick();
            pollfd p{m_socket, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) return false;
        }
        return true;
    }

private:
    int m_socket;
    bool m_connected;
};

class DebugLink : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        ASSERT_TRUE(Debug_Listen(0));
        Profiler::Start(nullptr, 0);
    }
    void TearDown() override {
        Debug_StopServer();
        Debug_ResetBreakpoints();
        Profiler::Shutdown();
        ValueFixture::TearDown();
    }
};

// ---- the header check ----

TEST(DebugPacketCheck, EveryHeaderFieldIsCheckedBeforeTheBody) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        DebugPacketCheck expected;
    };
    std::vector<uint8_t> huge = Packet(kDebugFrameStatus);
    uint32_t big = kDebugMaxPacket + 1;
    memcpy(huge.data() + 8, &big, 4);
    std::vector<uint8_t> tiny = Packet(kDebugFrameStatus);
    uint32_t small = 15;
    memcpy(tiny.data() + 8, &small, 4);
    const Case cases[] = {
        {"sound", Packet(kDebugFrameStatus, {1, 0}), DebugPacketCheck::Ok},
        {"short", std::vector<uint8_t>(15, 0), DebugPacketCheck::Short},
        {"bad magic", Packet(kDebugFrameStatus, {}, 0xDEADC0DE), DebugPacketCheck::BadMagic},
        {"bad header word", Packet(kDebugFrameStatus, {}, kDebugMagic, 12), DebugPacketCheck::BadHeaderWord},
        {"size above the limit", huge, DebugPacketCheck::BadSize},
        {"size below the header", tiny, DebugPacketCheck::BadSize},
        {"command 0", Packet(0), DebugPacketCheck::UnknownCommand},
        {"command 5", Packet(5), DebugPacketCheck::UnknownCommand},
        {"command 22 alone", Packet(22), DebugPacketCheck::UnknownCommand},
    };
    for (const Case& c : cases) {
        DebugPacketHeader h{};
        EXPECT_EQ(DebugPacket_CheckHeader(c.bytes.data(), c.bytes.size(), &h), c.expected) << c.what;
    }
}

TEST(DebugPacketCheck, TheReaderNeverReadsPastTheEnd) {
    const uint8_t bytes[] = {200, 0, 0, 0, 'a', 'b'};  // a text claiming 200 bytes
    DebugReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.Text(), "");
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.U32(), 0u);
    DebugReader words(bytes, 5);
    EXPECT_EQ(words.U32(), 200u);
    EXPECT_EQ(words.U32(), 0u);
    EXPECT_TRUE(words.Failed());
}

// ---- the link over TCP ----

TEST_F(DebugLink, ListensOnTheLoopbackHostOnly) {
    uint16_t port = g_DebugLink.port;
    ASSERT_NE(port, 0);
    Client client(port);
    ASSERT_TRUE(client.Connected());
    client.Send(Packet(kDebugBatch, {0}));
    std::vector<uint8_t> reply = client.Reply();
    EXPECT_TRUE(Debug_IsConnected());
    // A batch of no commands: the 12-byte header and a zero count.
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(WordAt(reply, 0), kDebugMagic);
    EXPECT_EQ(WordAt(reply, 4), 16u);
    EXPECT_EQ(WordAt(reply, 8), uint32_t(kDebugBatch));
    EXPECT_EQ(WordAt(reply, 12), 0u);
}

TEST_F(DebugLink, CommandsAreAnsweredAndChangeTheLinkState) {
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugFrameStatus, {77, 0}));
    std::vector<uint8_t> status = client.Reply();
    ASSERT_GE(status.size(), 24u);
    EXPECT_EQ(WordAt(status, 8), uint32_t(kDebugFrameStatus));
    EXPECT_EQ(WordAt(status, 12), 0u);   // running
    EXPECT_EQ(WordAt(status, 16), 77u);  // the echo
    EXPECT_EQ(WordAt(status, 4), status.size());

    client.Send(Packet(kDebugPause));
    EXPECT_TRUE(client.Silent());
    EXPECT_TRUE(g_DebugLink.paused);
    client.Send(Packet(kDebugResume));
    EXPECT_TRUE(client.Silent());
    EXPECT_FALSE(g_DebugLink.paused);

    client.Send(Packet(kDebugGetPickedInstance));
    std::vector<uint8_t> picked = client.Reply();
    ASSERT_EQ(picked.size(), 16u);
    EXPECT_EQ(WordAt(picked, 12), 0xFFFFFFFFu);

    // No debug-symbol file: magic, size 12 and a zero word, no command word.
    client.Send(Packet(kDebugSendSymbols));
    std::vector<uint8_t> symbols = client.Reply();
    ASSERT_EQ(symbols.size(), 12u);
    EXPECT_EQ(WordAt(symbols, 4), 12u);
    EXPECT_EQ(WordAt(symbols, 8), 0u);

    // A batch: an unrecognised entry adds nothing, the next one is answered.
    client.Send(Packet(kDebugBatch, {2, 99, kDebugGetPickedInstance}));
    std::vector<uint8_t> batch = client.Reply();
    ASSERT_EQ(batch.size(), 28u);
    EXPECT_EQ(WordAt(batch, 12), 2u);
    EXPECT_EQ(WordAt(batch, 16), 99u);
    EXPECT_EQ(WordAt(batch, 20), uint32_t(kDebugGetPickedInstance));
    EXPECT_EQ(WordAt(batch, 24), 0xFFFFFFFFu);

    // Game data starts with its version section.
    client.Send(Packet(kDebugGameData));
    std::vector<uint8_t> data = client.Reply();
    ASSERT_GE(data.size(), 24u);
    EXPECT_EQ(WordAt(data, 8), uint32_t(kDebugGameData));
    EXPECT_EQ(WordAt(data, 12), 0x5645525Fu);
    EXPECT_EQ(WordAt(data, 16), 21u);
    EXPECT_EQ(g_DebugVariableIdThreshold, 100000 + Variable_NameCount());

    // Quit: once the debugger has gone, the next tick ends the server.
    client.Send(Packet(kDebugQuit));
    EXPECT_TRUE(client.Silent());
}

// A debugger that leaves before its replies arrive: the link's writes fail,
// and with SIGPIPE at its default action the process goes on.
TEST_F(DebugLink, ADebuggerLeavingBeforeItsRepliesEndsNothing) {
    PipeSignalDefault defaultAction;
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugFrameStatus, {1, 0}));
    client.Send(Packet(kDebugGameData));
    client.Leave();
    for (int i = 0; i < 10; ++i) Debug_Tick();
    EXPECT_FALSE(g_DebugLink.paused);
}

TEST_F(DebugLink, AnUnknownCommandIsSkippedWholeAndTheLinkGoesOn) {
    Client client(g_DebugLink.port);
    client.Send(Packet(5, {1, 2, 3}));
    client.Send(Packet(kDebugGetPickedInstance));
    std::vector<uint8_t> reply = client.Reply();
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(WordAt(reply, 8), uint32_t(kDebugGetPickedInstance));
}

// The server greets every connection; only a debugger whose reply passes the
// check is confirmed and connected, and packets reach the link only then.
TEST_F(DebugLink, ADebuggerIsConnectedOnceItPassesTheHandshake) {
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;  // empty: none is sent
        bool connects;
    };
    const Case cases[] = {
        {"the protocol's reply", debugpeer::Reply(), true},
        {"a wrong second word", debugpeer::Reply(kHandshakeReply1, 0x12345678), false},
        {"a wrong first word", debugpeer::Reply(0, kHandshakeReply2), false},
        {"no reply", {}, false},
    };
    for (const Case& c : cases) {
        OutputConsoleCapture output;
        ConsoleCapture log;
        Client client(g_DebugLink.port, false);
        ASSERT_TRUE(client.Connected()) << c.what;
        uint8_t greeting[kGreetingSize];
        ASSERT_TRUE(debugpeer::ReadExact(client.Socket(), greeting, sizeof greeting)) << c.what;
        EXPECT_EQ(memcmp(greeting, kHandshakeGreeting, kGreetingSize), 0) << c.what;
        EXPECT_FALSE(Debug_IsConnected()) << c.what;
        EXPECT_FALSE(output.Has("Debugger connected\n")) << c.what;
        if (!c.reply.empty()) {
            ASSERT_EQ(send(client.Socket(), c.reply.data(), c.reply.size(), MSG_NOSIGNAL), 16) << c.what;
        }
        if (c.connects) {
            uint8_t confirmation[12];
            ASSERT_TRUE(debugpeer::ReadExact(client.Socket(), confirmation, sizeof confirmation)) << c.what;
            EXPECT_EQ(Net_ReadU32(confirmation), kHandshakeConfirm1);
            EXPECT_EQ(Net_ReadU32(confirmation + 4), kHandshakeConfirm2);
            EXPECT_EQ(Net_ReadU32(confirmation + 8), 12u);
            EXPECT_TRUE(Debug_IsConnected()) << c.what;
            EXPECT_TRUE(output.Has("Debugger connected\n")) << c.what;
            client.Send(Packet(kDebugGetPickedInstance));
            EXPECT_EQ(client.Reply().size(), 16u) << c.what;
        } else if (!c.reply.empty()) {
            EXPECT_TRUE(client.Closed()) << c.what;
            EXPECT_TRUE(log.Has("ERROR: login failed\n")) << c.what;
        } else {
            EXPECT_TRUE(client.Silent()) << c.what;
        }
        if (!c.connects) {
            EXPECT_FALSE(Debug_IsConnected()) << c.what;
            EXPECT_FALSE(output.Has("Debugger connected\n")) << c.what;
        }
    }
}

// Bytes the socket layer does not take for a debugger packet are dropped with
// its warning and the debugger stays connected; a debugger packet that fails
// the link's own size check ends the connection unread.
TEST_F(DebugLink, MalformedBytesAreDroppedAndAnOversizedPacketClosesTheConnection) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool closes;
    };
    std::vector<uint8_t> huge(kDebugMaxPacket + 4, 0);
    const std::vector<uint8_t> head = Packet(kDebugFrameStatus, {1, 0});
    std::copy(head.begin(), head.end(), huge.begin());
    Net_WriteU32(huge.data() + 8, uint32_t(huge.size()));
    const Case cases[] = {
        {"bad magic", Packet(kDebugFrameStatus, {1, 0}, 0x12345678), false},
        {"bad header word", Packet(kDebugFrameStatus, {1, 0}, kDebugMagic, 40), false},
        {"above the link's size limit", huge, true},
    };
    for (const Case& c : cases) {
        ConsoleCapture console;
        Client client(g_DebugLink.port);
        ASSERT_TRUE(client.Connected()) << c.what;
        // Sent while the link reads, however large.
        for (size_t at = 0; at < c.bytes.size();) {
            const ssize_t sent = send(client.Socket(), c.bytes.data() + at, c.bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) at += size_t(sent);
            Debug_Tick();
        }
        if (c.closes) {
            EXPECT_TRUE(client.Closed()) << c.what;
            EXPECT_FALSE(Debug_IsConnected()) << c.what;
            continue;
        }
        EXPECT_TRUE(client.Silent()) << c.what;
        EXPECT_NE(console.text.find("WARNING: Discarding malformed data on socket"), std::string::npos) << c.what;
        client.Send(Packet(kDebugGetPickedInstance));
        EXPECT_EQ(client.Reply().size(), 16u) << c.what;
        EXPECT_TRUE(Debug_IsConnected()) << c.what;
    }
}

TEST_F(DebugLink, ASecondDebuggerIsNotServed) {
    Client first(g_DebugLink.port);
    first.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(first.Reply().size(), 16u);
    Client second(g_DebugLink.port, false);
    EXPECT_TRUE(second.Closed());
    first.Send(Packet(kDebugGetPickedInstance));
    EXPECT_EQ(first.Reply().size(), 16u);
}

// Entries of the socket table in use.
int UsedSocketEntries() {
    int n = 0;
    for (int32_t i = 0; i < kSocketTableSize; ++i) n += SocketTable_Get(i) != nullptr ? 1 : 0;
    return n;
}

// The ping: a framed "KLN:Ping" datagram, until a debugger connects; then its
// socket entry is freed.
TEST_F(DebugLink, ThePingAnnouncesTheRunnerUntilADebuggerConnects) {
    int listener = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    const int before = UsedSocketEntries();
    ASSERT_TRUE(Debug_StartPing("127.0.0.1", ntohs(a.sin_port)));
    EXPECT_EQ(UsedSocketEntries(), before + 1);
    Debug_Tick();
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    uint8_t datagram[64];
    ASSERT_EQ(recv(listener, datagram, sizeof datagram, 0), 20);
    std::vector<uint8_t> bytes(datagram, datagram + 20);
    EXPECT_EQ(WordAt(bytes, 0), 0xDEADC0DEu);
    EXPECT_EQ(WordAt(bytes, 4), 12u);
    EXPECT_EQ(WordAt(bytes, 8), 8u);
    EXPECT_EQ(memcmp(datagram + 12, "KLN:Ping", 8), 0);
    Debug_Tick();  // within half a second of the last: nothing more
    EXPECT_EQ(poll(&p, 1, 20), 0);

    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);
    EXPECT_FALSE(g_DebugLink.pingEnabled);
    EXPECT_EQ(UsedSocketEntries(), before + 1);  // the debugger's connection in place of the ping
    close(listener);
}

// When the network's shutdown freed the ping's entry and the game took it
// again, ending the ping leaves the game's socket alone.
TEST_F(DebugLink, EndingThePingFreesOnlyItsOwnSocketEntry) {
    ASSERT_TRUE(Debug_StartPing("127.0.0.1", 9));
    Network_Shutdown();
    const int32_t game = SocketTable_Allocate();
    ASSERT_GE(game, 0);
    DebuggerDestroyIPSocket();
    EXPECT_NE(SocketTable_Get(game), nullptr);
    FreeSocket(game);
    EXPECT_FALSE(Debug_StartPing("127.0.0.1", 0));
}

TEST_F(DebugLink, ARequestCutShortAnswersForWhatItHeld) {
    // GetInstances claims ten ids and carries seven.
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetInstances, {10, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                            0xFFFFFFFFu, 0xFFFFFFFFu}));
    std::vector<uint8_t> reply = client.Reply();
    ASSERT_EQ(reply.size(), 72u);
    EXPECT_EQ(WordAt(reply, 12), 7u);
    EXPECT_EQ(WordAt(reply, 16), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(reply, 20), 0u);  // no such instance
}

// ---- breakpoints ----

// A code entry running a copy of the words (the code mode must be bytecode).
CCode* BytecodeEntry(const uint32_t* words, size_t bytes) {
    CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
    auto* buffer = new VMBuffer();
    buffer->size = static_cast<int32_t>(bytes);
    buffer->code = static_cast<uint8_t*>(MEM_ALLOC(bytes));
    memcpy(buffer->code, words, bytes);
    buffer->ownsCode = true;
    entry->bytecode = buffer;
    return entry;
}

int g_breaks = 0;
std::vector<uint8_t> g_statusAtBreak;
bool CountBreak() {
    ++g_breaks;
    DebugWriter w;
    Debug_WritePausedStatus(&w, 0x50);
    g_statusAtBreak.assign(w.Data(), w.Data() + w.Size());
    return false;
}
bool ConditionFalse(const uint8_t*, int32_t) { return false; }

TEST_F(DebugLink, BreakpointsStopInterpretedCodeAtTheirInstruction) {
    // push.i 9; conv.i.v; ret.v
    const uint32_t words[] = {0x84020009u, 0x07520000u, 0x9C050000u};
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(words, sizeof words);
    VMBuffer* buffer = entry->bytecode;
    uint64_t base = reinterpret_cast<uintptr_t>(buffer->code);
    VMDebugHooks hooks{nullptr, CountBreak, nullptr};
    VM_SetDebugHooks(&hooks);
    g_breaks = 0;
    ZBObjectBase* self = NewStruct();
    auto run = [&] {
        RValue result = Undefined();
        VM_ExecCode(entry, self, self, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.real, 9);
        Value_Free(&result);
    };

    // Only instruction starts of live code are taken.
    EXPECT_FALSE(Debug_SetBreakpoint(base + 2, 0, nullptr));
    EXPECT_FALSE(Debug_SetBreakpoint(base + sizeof words, 0, nullptr));
    EXPECT_FALSE(Debug_SetBreakpoint(0x1000, 0, nullptr));
    ASSERT_TRUE(Debug_SetBreakpoint(base + 4, 0, nullptr));

    run();
    EXPECT_EQ(g_breaks, 0);  // stored, not armed
    Debug_ArmBreakpoints();
    run();
    EXPECT_EQ(g_breaks, 1);
    // The paused status names the stopped frame: its code, the position, self
    // as a struct value, its locals, no instance record and an empty stack.
    DebugReader status(g_statusAtBreak.data(), g_statusAtBreak.size());
    EXPECT_EQ(status.U64(), base);
    EXPECT_EQ(status.U32(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(status.U32(), 0xFFFFFFFFu);
        EXPECT_EQ(status.U32(), uint32_t(VALUE_OBJECT));
        EXPECT_EQ(status.U64(), reinterpret_cast<uintptr_t>(self));
        status.S32();
    }
    EXPECT_EQ(status.U32(), 0u);  // locals
    EXPECT_EQ(status.U32(), 0u);  // no instance record
    EXPECT_EQ(status.U32(), 0u);  // no arguments
    EXPECT_EQ(status.U32(), 0u);  // no interpreted callers
    EXPECT_EQ(status.U32(), 0u);  // globals block (not asked for)
    EXPECT_EQ(status.Text(), "");  // console text
    for (int i = 0; i < 6; ++i) status.U32();  // container counts
    EXPECT_EQ(status.U32(), 0u);  // room instances (not asked for)
    EXPECT_EQ(status.U32(), 0u);  // render state (not asked for)
    EXPECT_EQ(status.U32(), 0u);  // textures and surfaces (not asked for)
    EXPECT_EQ(status.U32(), 0u);
    EXPECT_EQ(status.Text(), "");  // no pending error
    EXPECT_EQ(status.Remaining(), 0u);
    Debug_DisarmBreakpoints();
    run();
    EXPECT_EQ(g_breaks, 1);
    EXPECT_EQ(WordAt(std::vector<uint8_t>(buffer->code, buffer->code + 12), 4), words[1]);  // bytes untouched

    // A condition that does not hold lets the code run on.
    hooks.conditionHolds = ConditionFalse;
    VM_SetDebugHooks(&hooks);
    const uint8_t condition[] = {1};
    ASSERT_TRUE(Debug_SetBreakpoint(base + 4, 1, condition));
    Debug_ArmBreakpoints();
    run();
    EXPECT_EQ(g_breaks, 1);
    EXPECT_TRUE(Debug_RemoveBreakpoint(base + 4));
    Debug_ArmBreakpoints();
    run();
    EXPECT_EQ(g_breaks, 1);  // the slot is gone

    // Set through the link: the command arms at the next tick.
    Client client(g_DebugLink.port);
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, uint32_t(kDebugSetBreakpoints), 1u}) w.U32(v);
    w.U64(base + 8);
    w.U32(1);
    w.U32(0);
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    client.Send(std::vector<uint8_t>(w.Data(), w.Data() + w.Size()));
    EXPECT_TRUE(client.Silent());
    hooks.conditionHolds = nullptr;
    VM_SetDebugHooks(&hooks);
    run();
    EXPECT_EQ(g_breaks, 2);

    Debug_ResetBreakpoints();
    VM_SetDebugHooks(nullptr);
    Code_SetMode(saved);
}

// ---- watches ----

// An expression block: its code words, one variable group naming `variable`
// (when given) and no functions, strings or markers.
void Expression(DebugWriter* w, const std::vector<uint32_t>& words, const char* variable = nullptr) {
    w->Text("watch");
    w->U32(static_cast<uint32_t>(words.size() * 4));
    for (uint32_t word : words) w->U32(word);
    w->U32(variable != nullptr ? 1 : 0);
    if (variable != nullptr) {
        w->Text(variable);
        w->U32(1);
        w->U32(0);  // kind
        w->U32(0);  // offset: the word after the first
    }
    w->U32(0);
    w->U32(0);
    w->U32(0);
}

TEST_F(DebugLink, WatchesRunTheirExpressionOrAreUnableToEvaluate) {
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, uint32_t(kDebugEvaluateWatches), 4u}) w.U32(v);
    w.U32(11);
    Expression(&w, {0x84020009u, 0x07520000u, 0x9C050000u});  // 9
    w.U32(12);
    Expression(&w, {0x84020001u, 0x84020000u, 0x09220000u, 0x9C020000u});  // 1 div 0: an error
    w.U32(13);
    Expression(&w, {0xC0050000u, 0u, 0x9C050000u}, "dbgtest_no_such_variable");
    w.U32(14);
    Expression(&w, {0xB6000000u});  // b to itself: never run
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    Client client(g_DebugLink.port);
    client.Send(std::vector<uint8_t>(w.Data(), w.Data() + w.Size()));
    std::vector<uint8_t> reply = client.Reply();
    Code_SetMode(saved);

    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 4u);
    EXPECT_EQ(in.U32(), 11u);
    EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 9.0);
    for (uint32_t id : {12u, 13u, 14u}) {
        EXPECT_EQ(in.U32(), id);
        EXPECT_EQ(in.U32(), uint32_t(VALUE_STRING));
        EXPECT_EQ(in.Text(), "Unable to evaluate") << id;
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(DebugLink, WatchesReadNamesThatHoldNothingAsUndefined) {
    // push.v <scope>.dbgtest_absent; ret.v: a name with an id that neither
    // self (the blank instance), the locals nor the globals hold.
    Variable_GetMemberId(nullptr, "dbgtest_absent");
    const struct {
        uint32_t push;
        const char* scope;
    } cases[] = {{0xC005FFFFu, "self"}, {0xC005FFF9u, "local"}, {0xC005FFFBu, "global"}};
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, uint32_t(kDebugEvaluateWatches), uint32_t(std::size(cases))}) {
        w.U32(v);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        w.U32(static_cast<uint32_t>(i));
        Expression(&w, {cases[i].push, 0xA0000000u, 0x9C050000u}, "dbgtest_absent");
    }
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    Client client(g_DebugLink.port);
    client.Send(std::vector<uint8_t>(w.Data(), w.Data() + w.Size()));
    std::vector<uint8_t> reply = client.Reply();
    Code_SetMode(saved);

    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), uint32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(in.U32(), uint32_t(i));
        EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_UNDEFINED)) << cases[i].scope;
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
    // Game code read after the watches still meets the error.
    EXPECT_FALSE(VM_UndefinedReads());
}

std::vector<std::string> g_breaksIn;  // the code each break stopped in
bool BreakThenStepInto() {
    VMFrameView frame{};
    g_breaksIn.push_back(VM_CurrentFrameView(&frame) && frame.code->name != nullptr ? frame.code->name : "");
    // As the debugger's step command does: the break loop ends with a step.
    VM_StartStep(VM_STEP_INTO);
    return true;
}

TEST_F(DebugLink, ABreakpointConditionRunsOutsideTheStepInProgress) {
    // push.i 9; conv.i.v; ret.v, all three on source line 1.
    const uint32_t words[] = {0x84020009u, 0x07520000u, 0x9C050000u};
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(words, sizeof words);
    entry->name = "dbgtest_stepped";
    entry->source = "x = 9;\n";
    const int32_t lineEntry[2] = {0, 0};
    entry->lineTable = new VMBuffer();
    entry->lineTable->size = sizeof lineEntry;
    entry->lineTable->code = static_cast<uint8_t*>(MEM_ALLOC(sizeof lineEntry));
    memcpy(entry->lineTable->code, lineEntry, sizeof lineEntry);
    entry->lineTable->ownsCode = true;
    const uint64_t base = reinterpret_cast<uintptr_t>(entry->bytecode->code);

    // A break at the first instruction steps into; the second instruction, on
    // the same line, has a condition that does not hold.
    DebugWriter condition;
    Expression(&condition, {0x84020000u, 0x07520000u, 0x9C050000u});  // 0
    ASSERT_TRUE(Debug_SetBreakpoint(base, 0, nullptr));
    ASSERT_TRUE(Debug_SetBreakpoint(base + 4, int32_t(condition.Size()), condition.Data()));
    Debug_ArmBreakpoints();
    VMDebugHooks hooks{Debug_ConditionHolds, BreakThenStepInto, nullptr};
    VM_SetDebugHooks(&hooks);
    g_breaksIn.clear();
    RValue result = Undefined();
    ZBObjectBase* self = NewStruct();
    VM_ExecCode(entry, self, self, &result, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 9);
    Value_Free(&result);

    // The condition's own code did not stop for the step, and the step is
    // still waiting for the next line.
    EXPECT_EQ(g_breaksIn, std::vector<std::string>{"dbgtest_stepped"});
    EXPECT_TRUE(g_VMStepping);
    VM_CancelStep();
    Debug_ResetBreakpoints();
    VM_SetDebugHooks(nullptr);
    Code_SetMode(saved);
}

// A condition whose evaluation fails stops as one that holds, and its error
// is the debugger's: the error mark that the game's own code leaves for the
// runner (a cleanup event is skipped after an error) is clear afterwards.
TEST_F(DebugLink, AFailingBreakpointConditionStopsAndLeavesNoErrorMark) {
    const uint32_t words[] = {0x84020009u, 0x07520000u, 0x9C050000u};  // 9
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(words, sizeof words);
    DebugWriter condition;
    Expression(&condition, {0x84020001u, 0x84020000u, 0x09220000u, 0x9C020000u});  // 1 div 0: an error
    ASSERT_TRUE(Debug_SetBreakpoint(reinterpret_cast<uintptr_t>(entry->bytecode->code) + 4,
                                    int32_t(condition.Size()), condition.Data()));
    Debug_ArmBreakpoints();
    VMDebugHooks hooks{Debug_ConditionHolds, CountBreak, nullptr};
    VM_SetDebugHooks(&hooks);
    g_breaks = 0;
    g_ErrorPending = false;
    RValue result = Undefined();
    VM_ExecCode(entry, NewStruct(), nullptr, &result, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 9);
    EXPECT_EQ(g_breaks, 1);
    EXPECT_FALSE(g_ErrorPending);
    Value_Free(&result);
    Debug_ResetBreakpoints();
    VM_SetDebugHooks(nullptr);
    Code_SetMode(saved);
}

TEST_F(DebugLink, TheBreakLoopEndsOnAStepOrAResume) {
    struct Case {
        uint32_t command;
        bool stepped;
    };
    for (const Case& c : {Case{kDebugStep, true}, Case{kDebugResume, false}}) {
        Client client(g_DebugLink.port);
        client.Send(Packet(kDebugGetPickedInstance));
        ASSERT_EQ(client.Reply().size(), 16u);  // connected
        client.Send(Packet(c.command, {1}));
        EXPECT_EQ(Debug_BreakLoop(), c.stepped) << c.command;
        EXPECT_FALSE(g_DebugLink.paused) << c.command;
        // A step goes on to the next line of the step's mode (1: over); a
        // resume starts none.
        EXPECT_EQ(g_VMStepping, c.stepped) << c.command;
        VM_CancelStep();
    }
}

TEST_F(DebugLink, AfterQuitAndDisconnectTheServerEnds) {
    {
        Client client(g_DebugLink.port);
        client.Send(Packet(kDebugQuit));
        EXPECT_TRUE(client.Silent());
        EXPECT_TRUE(g_DebugLink.server != nullptr);
    }
    for (int i = 0; i < 50 && g_DebugLink.server != nullptr; ++i) {
        Debug_Tick();
        usleep(2000);
    }
    EXPECT_FALSE(g_DebugLink.server != nullptr);
}

TEST_F(DebugLink, TheDebuggerThreadServesTheLinkWhileADialogHoldsTheMainThread) {
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);
    Debug_StartDebuggerThread();
    Thread* thread = Debug_DebuggerThread();
    Debug_StartDebuggerThread();  // a second start starts nothing
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Debug_DebuggerThread(), thread);
    // The runner's own thread record, running, with its stop lock.
    EXPECT_TRUE(thread->HasSystemThread());
    EXPECT_EQ(thread->running.load(), 1);
    EXPECT_NE(thread->stopLock, nullptr);
    EXPECT_FALSE(thread->StopRequested());
    // This thread does not tick the link now: the reply comes from the thread.
    client.Send(Packet(kDebugGetPickedInstance));
    std::vector<uint8_t> reply = client.ReplyWithoutTicking();
    Debug_StopDebuggerThread();
    EXPECT_EQ(Debug_DebuggerThread(), nullptr);
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(WordAt(reply, 8), uint32_t(kDebugGetPickedInstance));
    // Two dialogs in a row: the thread starts and stops again.
    Debug_StartDebuggerThread();
    EXPECT_NE(Debug_DebuggerThread(), nullptr);
    Debug_StopDebuggerThread();
    EXPECT_EQ(Debug_DebuggerThread(), nullptr);
}

TEST_F(DebugLink, ARuntimeErrorIsShownInTheDebuggerUntilItResumes) {
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);
    client.Send(Packet(kDebugGetStatus, {0}));
    client.Send(Packet(kDebugResume));
    EXPECT_FALSE(Error_ShowDialog("dbgtest failure", false));  // no dialog, no abort
    std::vector<uint8_t> reply = client.ReplyWithoutTicking();
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    EXPECT_EQ(in.U32(), 1u);  // paused while the error is shown
    in.U32();
    in.U64();
    EXPECT_EQ(in.U64(), 0xFFFFFFFFFFFFFFFFull);
    in.U32();
    in.Text();
    for (int i = 0; i < 10; ++i) in.U32();
    EXPECT_NE(in.Text().find("dbgtest failure"), std::string::npos);
    EXPECT_FALSE(in.Failed());
    EXPECT_FALSE(g_DebugLink.paused);
}

TEST_F(DebugLink, AfterARestartBreakpointsStayDisarmedUntilTheNextRoom) {
    // push.i 9; conv.i.v; ret.v, with a breakpoint on its second instruction.
    const uint32_t words[] = {0x84020009u, 0x07520000u, 0x9C050000u};
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(words, sizeof words);
    ASSERT_TRUE(Debug_SetBreakpoint(reinterpret_cast<uintptr_t>(entry->bytecode->code) + 4, 0, nullptr));
    ZBObjectBase* self = NewStruct();
    auto run = [&] {
        VMDebugHooks hooks{nullptr, CountBreak, nullptr};  // a hit counts and goes on
        VM_SetDebugHooks(&hooks);
        RValue result = Undefined();
        VM_ExecCode(entry, self, self, &result, nullptr, 0, nullptr);
        Value_Free(&result);
    };
    g_breaks = 0;
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugPause));
    EXPECT_TRUE(client.Silent());
    client.Send(Packet(kDebugRestart));
    EXPECT_TRUE(client.Silent());
    EXPECT_FALSE(g_DebugLink.paused);  // a restart resumes
    run();
    EXPECT_EQ(g_breaks, 0);
    // The debugger's tick of the next frames leaves them disarmed.
    Debug_Tick();
    run();
    EXPECT_EQ(g_breaks, 0);
    Debug_OnRoomChange();
    run();
    EXPECT_EQ(g_breaks, 1);
    VM_SetDebugHooks(nullptr);
    Debug_ResetBreakpoints();
    Code_SetMode(saved);
}

int g_polls = 0;
void CountPoll() { ++g_polls; }

int64_t g_pollClock = 0;
int64_t SlowClock() { return g_pollClock += 600000; }  // 0.6 s between reads

TEST_F(DebugLink, LongInterpretedLoopsLetTheDebuggerBeServed) {
    // i = 8192; do i = i - 1 while (i > 0): about 49000 instructions, the
    // clock read every 20000, a poll at each read more than 0.5 s on.
    const uint32_t words[] = {0xC0020000u, 8192u, 0x84020001u, 0x0D220000u, 0x86020000u,
                              0x84020000u, 0x15220600u, 0xB77FFFFBu, 0x9C020000u};
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(words, sizeof words);
    VMDebugHooks hooks{nullptr, nullptr, CountPoll};
    VM_SetDebugHooks(&hooks);
    SetDebugClock(SlowClock);
    g_polls = 0;
    const bool savedRunning = g_GameRunning;
    g_GameRunning = true;  // the code runs inside the main loop
    RValue result = Undefined();
    VM_ExecCode(entry, NewStruct(), nullptr, &result, nullptr, 0, nullptr);
    g_GameRunning = savedRunning;
    EXPECT_EQ(g_polls, 2);
    SetDebugClock(nullptr);
    VM_SetDebugHooks(nullptr);
    Code_SetMode(saved);
}

// True once done() holds; false when the time limit came first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The head of a frame-status reply: the paused word and the number of frame
// samples taken since the last request. The request is answered through the
// link's ticks, as the frames' debugger polls answer it.
struct FrameStatusHead {
    uint32_t paused = 0xFFFFFFFFu;
    uint32_t samples = 0xFFFFFFFFu;
};
FrameStatusHead RequestFrameStatus(Client* client) {
    client->Send(Packet(kDebugFrameStatus, {1, 0}));
    const std::vector<uint8_t> reply = client->Reply();
    FrameStatusHead head;
    if (reply.size() < 24 || WordAt(reply, 8) != uint32_t(kDebugFrameStatus)) return head;
    head.paused = WordAt(reply, 12);
    head.samples = WordAt(reply, 20);
    return head;
}

// A pause that reaches the link while interpreted code runs (through the poll
// from inside its loop) only marks the game paused: the link clears the
// interpreter's break request and never sets it, so the loop runs on to its
// end without waiting for a resume. The game then stays paused, and says so,
// over the frames' polls that follow, taking no frame samples, until the
// debugger resumes it.
TEST_F(DebugLink, APauseLetsRunningInterpretedCodeFinishAndHoldsTheGame) {
    const uint32_t words[] = {0xC0020000u, 8192u, 0x84020001u, 0x0D220000u, 0x86020000u,
                              0x84020000u, 0x15220600u, 0xB77FFFFBu, 0x9C020000u};
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(words, sizeof words);
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // connected
    client.Send(Packet(kDebugPause));
    EXPECT_FALSE(g_DebugLink.paused);  // not served yet
    // The link was just served; code polls it again only half a second on.
    ASSERT_TRUE(WaitUntil([] { return Timing_Time() - g_DebugLink.lastTickTime > 500000; }, std::chrono::seconds(5)))
        << "the link's last poll never became half a second old";
    SetDebugClock(SlowClock);
    const bool savedRunning = g_GameRunning;
    g_GameRunning = true;
    // A pause that stopped the code would hold it until a resume: the debugger
    // sends one when the code has not finished within the limit.
    std::atomic<bool> finished{false};
    std::atomic<bool> stoppedUntilResume{false};
    std::thread debugger([&] {
        if (WaitUntil([&] { return finished.load(); }, std::chrono::seconds(5))) return;
        stoppedUntilResume = true;
        client.Send(Packet(kDebugResume));
    });
    RValue result = Undefined();
    VM_ExecCode(entry, NewStruct(), nullptr, &result, nullptr, 0, nullptr);
    finished = true;
    debugger.join();
    const bool pausedByTheCodesPoll = g_DebugLink.paused;
    g_GameRunning = savedRunning;
    SetDebugClock(nullptr);
    EXPECT_FALSE(stoppedUntilResume) << "the code waited in the break loop for the resume";
    EXPECT_EQ(Value_AsReal(&result), 0.0);  // the loop ran to its end
    EXPECT_FALSE(VM_BreakRequest);
    EXPECT_TRUE(pausedByTheCodesPoll) << "the pause did not land while the code ran";
    Value_Free(&result);
    Code_SetMode(saved);

    // Held: every status says paused, and the frames polled meanwhile took
    // no samples (the first reply also carries those of the frames before).
    EXPECT_EQ(RequestFrameStatus(&client).paused, 1u);
    for (int frame = 0; frame < 5; ++frame) Debug_Tick();
    const FrameStatusHead held = RequestFrameStatus(&client);
    EXPECT_EQ(held.paused, 1u);
    EXPECT_EQ(held.samples, 0u) << "frames were sampled while paused";
    // The resume ends the hold.
    client.Send(Packet(kDebugResume));
    EXPECT_EQ(RequestFrameStatus(&client).paused, 0u);
    Debug_Tick();
    EXPECT_GT(RequestFrameStatus(&client).samples, 0u);
}

// A stop holds the program in the break loop with every breakpoint
// disarmed: a watch the debugger runs meanwhile passes the breakpoint of the
// script it calls and is answered at once (stopping there would hold its
// answer until a resume). After the resume the breakpoints stop again.
TEST_F(DebugLink, WatchesRunWhileStoppedPassBreakpointsThatStopAgainAfterTheResume) {
    const uint32_t stopped[] = {0x84020009u, 0x07520000u, 0x9C050000u};  // 9
    const uint32_t called[] = {0x84020005u, 0x07520000u, 0x9C050000u};   // 5
    CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = BytecodeEntry(stopped, sizeof stopped);
    CCode* callee = BytecodeEntry(called, sizeof called);
    callee->name = "dbgtest_watched";
    const int32_t script = scripttable::Add("dbgtest_watched", callee, 0);
    ASSERT_GE(script, 0);
    ASSERT_TRUE(Debug_SetBreakpoint(reinterpret_cast<uintptr_t>(entry->bytecode->code), 0, nullptr));
    ASSERT_TRUE(Debug_SetBreakpoint(reinterpret_cast<uintptr_t>(callee->bytecode->code), 0, nullptr));
    Debug_ArmBreakpoints();
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // connected

    // The watch: call.i of the script, ret.v.
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, uint32_t(kDebugEvaluateWatches), 1u}) w.U32(v);
    w.U32(21);
    Expression(&w, {0xD9020000u, uint32_t(kFunctionIdScriptBase + script), 0x9C050000u});
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    const std::vector<uint8_t> watch(w.Data(), w.Data() + w.Size());

    std::vector<uint8_t> reply;
    std::atomic<bool> resumed{false};
    std::atomic<bool> ran{false};
    std::thread debugger([&] {
        client.Send(watch);
        reply = client.ReplyWithoutTicking();
        resumed = true;
        client.Send(Packet(kDebugResume));
        // A runner stopped again inside the watch would wait for resumes for
        // ever: leaving ends every stop.
        for (int i = 0; i < 300 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ran) client.Leave();
    });
    RValue result = Undefined();
    VM_ExecCode(entry, NewStruct(), nullptr, &result, nullptr, 0, nullptr);
    ran = true;
    debugger.join();
    EXPECT_TRUE(resumed.load());  // it stopped until the resume
    EXPECT_EQ(result.real, 9);
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    EXPECT_EQ(in.U32(), 1u) << "no answer to the watch";
    EXPECT_EQ(in.U32(), 21u);
    EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 5.0);
    EXPECT_FALSE(in.Failed());

    // Resumed, the called script's breakpoint is armed again: it stops its
    // next run until the next resume.
    resumed = false;
    std::thread again([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        resumed = true;
        client.Send(Packet(kDebugResume));
    });
    Value_Free(&result);
    result = Undefined();
    VM_ExecCode(callee, NewStruct(), nullptr, &result, nullptr, 0, nullptr);
    const bool stoppedUntilResume = resumed.load();
    again.join();
    EXPECT_TRUE(stoppedUntilResume);
    EXPECT_EQ(result.real, 5);
    Value_Free(&result);
    Debug_ResetBreakpoints();
    scripttable::Clear();
    Code_SetMode(saved);
}

// ---- values ----

TEST_F(DebugLink, EveryValueKindIsWrittenWithItsPayload) {
    ZBObjectBase* object = NewStruct();
    ArrayData* array = NewArray({Real(1), Real(2)});
    struct Case {
        const char* what;
        RValue value;
        std::vector<uint8_t> payload;
    };
    auto bytes = [](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };
    double d = 2.5;
    double one = 1;
    int64_t i64 = -7;
    int32_t i32 = -3;
    uint64_t objectHandle = reinterpret_cast<uintptr_t>(object);
    uint64_t arrayHandle = reinterpret_cast<uintptr_t>(array);
    std::vector<uint8_t> objectPayload = bytes(&objectHandle, 8);
    objectPayload.insert(objectPayload.end(), {0, 0, 0, 0});  // struct kind 0
    RValue ref = Ref(0x8000006, 4);
    std::vector<Case> cases = {
        {"number", Real(d), bytes(&d, 8)},
        {"bool", Bool(1), bytes(&one, 8)},
        {"string", Text("hi"), {3, 0, 0, 0, 'h', 'i', 0}},
        {"array", ArrayOf(array), bytes(&arrayHandle, 8)},
        {"int64", Int64(i64), bytes(&i64, 8)},
        {"reference", ref, bytes(&ref.bits, 8)},
        {"object", Object(object), objectPayload},
        {"int32", Int32(i32), bytes(&i32, 4)},
        {"undefined", Undefined(), {}},
        {"unset", Unset(), {}},
    };
    for (Case& c : cases) {
        DebugWriter w;
        Debug_WriteValue(&c.value, &w);
        ASSERT_GE(w.Size(), 4u) << c.what;
        std::vector<uint8_t> got(w.Data(), w.Data() + w.Size());
        EXPECT_EQ(WordAt(got, 0), c.value.kind) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(got.begin() + 4, got.end()), c.payload) << c.what;
    }
    Value_Free(&cases[2].value);

    // Handles written are the ones GetStructs and GetArrays take back; a
    // handle never sent is refused.
    EXPECT_EQ(Debug_ObjectFromHandle(objectHandle), object);
    EXPECT_EQ(Debug_ArrayFromHandle(arrayHandle), array);
    EXPECT_EQ(Debug_ObjectFromHandle(objectHandle + 16), nullptr);
    EXPECT_EQ(Debug_ArrayFromHandle(objectHandle), nullptr);
    Debug_ForgetHandles();
    EXPECT_EQ(Debug_ObjectFromHandle(objectHandle), nullptr);
}

TEST_F(DebugLink, StructMembersAreListedByName) {
    ZBObjectBase* object = NewStruct();
    object->prototype = nullptr;  // its own members only (the root prototype has "toString")
    object->AddReal("dbgtest_a", 4, kPropertyPut);
    DebugWriter w;
    DebugBuffer_WriteObjectMembers(&w, object, true);
    std::vector<uint8_t> got(w.Data(), w.Data() + w.Size());
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(WordAt(got, 0), 1u);
    EXPECT_EQ(WordAt(got, 4), 10u);  // "dbgtest_a" with its zero byte
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data() + 8)), "dbgtest_a");
    DebugWriter none;
    DebugBuffer_WriteObjectMembers(&none, object, false);
    EXPECT_EQ(none.Size(), 4u);
}

TEST(DebugPages, ThePageWindowHoldsAtMostFiftyValues) {
    struct Case {
        int32_t size, start, count, startAfter;
    };
    const Case cases[] = {{51, 0, 50, 0}, {51, 50, 1, 50}, {51, -1, 0, 0}, {10, -1, 10, 0}, {10, 12, -2, 12}};
    for (const Case& c : cases) {
        DebugWriter w;
        int32_t start = c.start;
        EXPECT_EQ(DebugBuffer_WritePageWindow(&w, c.size, &start), c.count) << c.size << " from " << c.start;
        EXPECT_EQ(start, c.startAfter);
        EXPECT_EQ(w.Size(), 8u);
    }
}

TEST(DebugPages, AMissingContainerIsMarkedAndAnUnknownKindAddsNothing) {
    DebugWriter w;
    DebugBuffer_WriteContainer(&w, 0, 123456, 0);
    ASSERT_EQ(w.Size(), 4u);
    std::vector<uint8_t> got(w.Data(), w.Data() + w.Size());
    EXPECT_EQ(WordAt(got, 0), 0xFFFFFFFFu);
    DebugWriter other;
    DebugBuffer_WriteContainer(&other, 9, 0, 0);
    EXPECT_EQ(other.Size(), 0u);
    RValue v = Real(1);
    EXPECT_FALSE(Debug_SetContainerElement(3, 123456, 0, 0, &v));
    EXPECT_FALSE(Debug_SetContainerElement(0, 0, -1, 0, &v));
}

TEST_F(DebugLink, ContainerPagesAndElementChangesOfListsAndGrids) {
    int32_t listId = DsList_CreateId();
    CDS_List* list = DsList_GetById(listId);
    for (int i = 0; i < 51; ++i) {
        RValue v = Real(i);
        list->Add(&v);
    }
    DebugWriter page;
    DebugBuffer_WriteContainer(&page, 0, listId, 50);
    DebugReader in(page.Data(), page.Size());
    EXPECT_EQ(in.U32(), 51u);
    EXPECT_EQ(in.U32(), 1u);
    in.U32();
    EXPECT_EQ(in.F64(), 50.0);
    EXPECT_EQ(in.Remaining(), 0u);

    RValue text = Text("new");
    EXPECT_TRUE(Debug_SetContainerElement(0, listId, 3, 0, &text));
    EXPECT_STREQ(Value_GetText(list->GetItem(3)), "new");
    EXPECT_FALSE(Debug_SetContainerElement(0, listId, 51, 0, &text));  // position = length
    Value_Free(&text);

    // A grid of 20 x 20 is sent whole from start -1, one of 21 x 20 not at all.
    struct GridCase {
        int32_t width, height;
        uint32_t columns;
    };
    for (const GridCase& c : {GridCase{20, 20, 20}, GridCase{21, 20, 0}}) {
        RValue grid = Undefined();
        DsGrid_Create(&grid, c.width, c.height);
        DebugWriter w;
        DebugBuffer_WriteContainer(&w, 5, Value_RefIndex(&grid), -1);
        DebugReader g(w.Data(), w.Size());
        EXPECT_EQ(g.U32(), uint32_t(c.width));
        EXPECT_EQ(g.U32(), uint32_t(c.height));
        EXPECT_EQ(g.U32(), c.columns);
        EXPECT_EQ(g.Remaining(), c.columns * c.height * 12u);  // numbers: kind word and f64
        RValue five = Real(5);
        EXPECT_TRUE(Debug_SetContainerElement(5, Value_RefIndex(&grid), c.width - 1, c.height - 1, &five));
        EXPECT_FALSE(Debug_SetContainerElement(5, Value_RefIndex(&grid), c.width, 0, &five));
    }
    DataStructures_FreeAll();
}

TEST_F(DebugLink, MessagesAndSamplesAreBoundedAndEmptiedByFrameStatus) {
    for (int i = 0; i < kDebugMaxMessages + 1; ++i) Debug_QueueMessage(kDebugMessageGameFlow, "Room switch from %d to %d", i, i + 1);
    Client client(g_DebugLink.port);
    for (int i = 0; i < 2; ++i) {
        client.Send(Packet(kDebugFrameStatus, {0, 0}));
        std::vector<uint8_t> reply = client.Reply();
        DebugReader in(reply.data(), reply.size());
        in.Seek(20);
        uint32_t samples = in.U32();
        EXPECT_LE(samples, uint32_t(kDebugMaxSamples));
        for (uint32_t k = 0; k < samples; ++k) in.F32();
        in.S32();
        in.U32();
        in.U64();
        uint16_t messages = in.U16();
        if (i == 0) {
            ASSERT_EQ(messages, kDebugMaxMessages);
            EXPECT_EQ(in.U16(), kDebugMessageGameFlow);
            EXPECT_EQ(in.Text(), "Room switch from 0 to 1");
        } else {
            EXPECT_EQ(messages, 0);  // the queue was emptied
        }
    }
}

// The messages of one kind of the next frame status, emptying the queue.
std::vector<std::string> GameFlowMessages(Client& client, uint16_t wanted = kDebugMessageGameFlow) {
    client.Send(Packet(kDebugFrameStatus, {0, 0}));
    std::vector<uint8_t> reply = client.Reply();
    DebugReader in(reply.data(), reply.size());
    in.Seek(20);
    const uint32_t samples = in.U32();
    for (uint32_t k = 0; k < samples; ++k) in.F32();
    in.S32();
    in.U32();
    in.U64();
    std::vector<std::string> texts;
    const uint16_t count = in.U16();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t kind = in.U16();
        std::string text = in.Text();
        if (kind == wanted) texts.push_back(text);
    }
    return texts;
}

// The console text of the next frame status, emptying the capture.
std::string CapturedConsole(Client& client) {
    client.Send(Packet(kDebugFrameStatus, {0, 0}));
    std::vector<uint8_t> reply = client.Reply();
    DebugReader in(reply.data(), reply.size());
    in.Seek(20);
    const uint32_t samples = in.U32();
    for (uint32_t k = 0; k < samples; ++k) in.F32();
    in.S32();
    in.U32();
    in.U64();
    const uint16_t count = in.U16();
    for (uint16_t i = 0; i < count; ++i) {
        in.U16();
        in.Text();
    }
    return in.Text();
}

// Once a debugger is connected, every console line reaches it with the next
// frame status; a line that would overflow the capture is dropped whole, and
// after the debugger has gone nothing is kept.
TEST_F(DebugLink, ConsoleLinesReachAConnectedDebuggerWithTheFrameStatus) {
    OutputConsole->Output("before any debugger\n");
    {
        Client client(g_DebugLink.port);
        EXPECT_EQ(CapturedConsole(client), "") << "nothing from before the connection";
        OutputConsole->Output("first %d\n", 1);
        DebugConsole->Output("second\n");
        EXPECT_EQ(CapturedConsole(client), "first 1\nsecond\n");
        EXPECT_EQ(CapturedConsole(client), "") << "each reply empties the capture";
        // Eight lines of 4000 characters (a console line holds 4095 at most),
        // then one that would pass the 32767 characters.
        const std::string line(3999, 'x');
        for (int i = 0; i < 8; ++i) DebugConsole->Output("%s\n", line.c_str());
        DebugConsole->Output("%s\n", std::string(900, 'y').c_str());
        DebugConsole->Output("end\n");
        std::string kept;
        for (int i = 0; i < 8; ++i) kept += line + "\n";
        EXPECT_EQ(CapturedConsole(client), kept + "end\n");
    }
    for (int i = 0; i < 50 && g_DebugLink.connected; ++i) Debug_Tick();
    ASSERT_FALSE(g_DebugLink.connected);
    OutputConsole->Output("after the debugger\n");
    EXPECT_EQ(g_DebugLink.capture, "");
}

TEST_F(DebugLink, SavedAndQueuedGamesAreReportedUnlessTheLinkIsDisabled) {
    Client client(g_DebugLink.port);
    const int32_t save = Buffer_Create(64, eBuffer_Grow, 1);
    const int32_t missing = save + 100;
    struct Restore {
        int32_t buffer;
        ~Restore() {
            g_GameHeader.debugDisabled = 0;
            GameSave_Reset();
            Buffer_Delete(buffer);
        }
    } restore{save};
    for (uint8_t disabled : {0, 1}) {
        g_GameHeader.debugDisabled = disabled;
        ASSERT_TRUE(GameSave_ToBuffer(save));
        EXPECT_FALSE(GameSave_ToBuffer(missing));
        ASSERT_TRUE(GameSave_QueueLoadBuffer(save));
        EXPECT_FALSE(GameSave_QueueLoadBuffer(missing));
        GameSave_Reset();
        GameSave_QueueLoad("debuglink_no_such_save.sav");  // nothing queued
        const std::vector<std::string> expected =
            disabled ? std::vector<std::string>{} : std::vector<std::string>{"Save game", "Load game"};
        EXPECT_EQ(GameFlowMessages(client), expected) << int(disabled);
    }
}

// A built-in called by name as game code calls it.
void CallBuiltin(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    if (!Function_FindIdByName(name, &id)) Builtins_RegisterAll();
    ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result = Undefined();
    routine(&result, nullptr, nullptr, int(args.size()), args.data());
    Value_Free(&result);
    for (RValue& a : args) Value_Free(&a);
}

// The asynchronous dialogs are modal here: while one is on screen, a
// connected debugger is served from the debugger thread, stopped after it.
std::vector<bool> g_ThreadWhileShown;

TEST_F(DebugLink, TheDebuggerThreadServesTheLinkWhileAnAsynchronousDialogIsShown) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // connected
    g_ThreadWhileShown.clear();
    struct Restore {
        ~Restore() {
            g_AsyncDialogPresenter = DialogsAsync_DefaultPresenter;
            AsyncEvent_FreeAll();
        }
    } restore;
    g_AsyncDialogPresenter = [](const AsyncDialogView& view) {
        g_ThreadWhileShown.push_back(Debug_DebuggerThread() != nullptr);
        Dialog_FinishRequest(view.id, 1, "OK");
    };
    CallBuiltin("show_message_async", {Text("hi")});
    AsyncEvent_FreeAll();  // the next request is shown at once
    CallBuiltin("get_string_async", {Text("Name?"), Text("Pat")});
    EXPECT_EQ(g_ThreadWhileShown, (std::vector<bool>{true, true}));
    EXPECT_EQ(Debug_DebuggerThread(), nullptr);
}

TEST_F(DebugLink, OutputDebugEventsAndModalDialogsAreToldUnlessTheLinkIsDisabled) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // connected
    ASSERT_TRUE(Debug_IsConnected());
    struct Restore {
        ~Restore() { g_GameHeader.debugDisabled = 0; }
    } restore;
    const std::string longText(1500, 'x');
    for (uint8_t disabled : {0, 1}) {
        g_GameHeader.debugDisabled = disabled;
        CallBuiltin("show_debug_message", {Text("hello {0}"), Real(3)});
        CallBuiltin("show_debug_message", {Text(longText.c_str())});
        CallBuiltin("debug_event", {Text("dbgtest_no_such_command")});
        CallBuiltin("debug_event", {Text("ResourceCounts"), Bool(true)});
        CallBuiltin("show_message", {Text("hi")});
        CallBuiltin("show_question", {Text("Quit?")});
        CallBuiltin("get_string", {Text("Name?"), Text("")});  // no message of its own
        {
            // show_error's report throws in a running game; the debugger has
            // been told already.
            int32_t id = -1;
            ASSERT_TRUE(Function_FindIdByName("show_error", &id));
            BuiltinRoutine routine = nullptr;
            Builtin_GetEntry(id, nullptr, &routine, nullptr);
            RValue args[2] = {Text("Broken"), Bool(false)};
            RValue result = Undefined();
            const bool throwing = g_ErrorsThrow;
            g_ErrorsThrow = true;
            bool thrown = false;
            try {
                routine(&result, nullptr, nullptr, 2, args);
            } catch (ZBKWLException&) {
                thrown = true;
            }
            g_ErrorsThrow = throwing;
            EXPECT_TRUE(thrown);
            Value_Free(&result);
            for (RValue& a : args) Value_Free(&a);
        }
        // A long message is told whole, cut to the queue's 511 characters.
        const std::vector<std::string> expected =
            disabled ? std::vector<std::string>{}
                     : std::vector<std::string>{"hello 3",           longText.substr(0, 511), "dbgtest_no_such_command",
                                                "ResourceCounts",    "Show modal dialog",     "Show modal dialog",
                                                "Show error"};
        EXPECT_EQ(GameFlowMessages(client, kDebugMessageOutput), expected) << int(disabled);
    }
}

// draw_texture_flush tells the debugger as a graphics message, unless the
// link is disabled, and answers 0.
TEST_F(DebugLink, TextureFlushIsToldUnlessTheLinkIsDisabled) {
    Client client(g_DebugLink.port);
    struct Restore {
        ~Restore() { g_GameHeader.debugDisabled = 0; }
    } restore;
    CallBuiltin("draw_texture_flush", {});
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("draw_texture_flush", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    for (uint8_t disabled : {0, 1}) {
        g_GameHeader.debugDisabled = disabled;
        RValue result = Undefined();
        routine(&result, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(Value_AsReal(&result), 0.0);
        const std::vector<std::string> expected =
            disabled ? std::vector<std::string>{} : std::vector<std::string>{"Flushed all textures", "Flushed all textures"};
        EXPECT_EQ(GameFlowMessages(client, kDebugMessageGraphics), expected) << int(disabled);
    }
}

// The surface built-ins tell the debugger what they make, free and resize.
TEST_F(DebugLink, SurfaceChangesAreToldAsGraphicsMessages) {
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // connected
    CallBuiltin("surface_create", {Real(8), Real(4)});  // no device here: no surface is made
    CallBuiltin("surface_free", {Real(5)});   // no such surface: reported, not freed
    CallBuiltin("surface_free", {Real(-1)});  // nothing
    EXPECT_EQ(GameFlowMessages(client, kDebugMessageGraphics),
              (std::vector<std::string>{"Create 8x4 surface (id -1)"}));
}

// game_restart tells the debugger, unless the link is disabled; while a
// restart the debugger asked for is under way, game_end runs no end script
// and leaves the restart to happen.
TEST_F(DebugLink, RestartsAreReportedAndADebuggerRestartIsNotEndedByGameEnd) {
    Client client(g_DebugLink.port);
    struct Restore {
        ~Restore() {
            g_GameHeader.debugDisabled = 0;
            RoomChangeCode = kRoomChangeNone;
            Game_SetEndScripts(nullptr, 0);
        }
    } restore;
    for (uint8_t disabled : {0, 1}) {
        g_GameHeader.debugDisabled = disabled;
        Game_Restart();
        EXPECT_EQ(RoomChangeCode, kRoomChangeRestart);
        const std::vector<std::string> expected =
            disabled ? std::vector<std::string>{} : std::vector<std::string>{"Game restarted"};
        EXPECT_EQ(GameFlowMessages(client), expected) << int(disabled);
    }
    g_GameHeader.debugDisabled = 0;
    RoomChangeCode = kRoomChangeNone;
    client.Send(Packet(kDebugRestart));
    EXPECT_TRUE(client.Silent());
    ASSERT_TRUE(Debug_RestartPending());
    RoomChangeCode = kRoomChangeRestart;
    Game_RunEndScripts();
    EXPECT_EQ(RoomChangeCode, kRoomChangeRestart);
    Debug_OnRoomChange();
    EXPECT_FALSE(Debug_RestartPending());
    Game_RunEndScripts();
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndGame);
}

TEST_F(DebugLink, PausedStatusReportsTheGlobalsAndAnEmptyFrame) {
    UnsetGlobals();
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugPause));
    client.Send(Packet(kDebugGetStatus, {0x79}));  // all but render state and graphics resources
    std::vector<uint8_t> reply = client.Reply();
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    EXPECT_EQ(in.U32(), 1u);  // paused
    in.U32();
    in.U64();
    EXPECT_EQ(in.U64(), 0xFFFFFFFFFFFFFFFFull);  // no interpreter frame
    uint32_t globals = in.U32();
    EXPECT_EQ(globals, 0u);
    EXPECT_EQ(in.Text(), "");  // console capture
    for (int i = 0; i < 6; ++i) in.U32();  // container counts
    EXPECT_EQ(in.U32(), 0u);  // no room
    EXPECT_EQ(in.U32(), 0u);  // render state
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.Text(), "");  // no pending error
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
    Debug_SetPaused(false);
}

// Sends one packet built by body (after the 16-byte header) and gives the reply.
std::vector<uint8_t> Request(Client* client, uint32_t command, const std::function<void(DebugWriter*)>& body) {
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, command}) w.U32(v);
    body(&w);
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    client->Send(std::vector<uint8_t>(w.Data(), w.Data() + w.Size()));
    return client->Reply();
}

TEST_F(DebugLink, HandlesComeBackForStructsAndArraysAndOnlyThoseSent) {
    ZBObjectBase* object = NewStruct();
    object->prototype = nullptr;  // its own members only (the root prototype has "toString")
    object->AddReal("dbgtest_m", 2, kPropertyPut);
    ArrayData* array = NewArray({Real(5), Real(6)});
    RValue values[] = {Object(object), ArrayOf(array)};
    DebugWriter sent;
    for (const RValue& v : values) Debug_WriteValue(&v, &sent);  // as a status reply names them

    Client client(g_DebugLink.port);
    uint64_t objectHandle = reinterpret_cast<uintptr_t>(object);
    uint64_t arrayHandle = reinterpret_cast<uintptr_t>(array);
    std::vector<uint8_t> structs = Request(&client, kDebugGetStructs, [&](DebugWriter* w) {
        w->U32(2);
        w->U64(objectHandle);
        w->U64(objectHandle + 8);  // never sent
    });
    DebugReader in(structs.data(), structs.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U64(), objectHandle);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 1u);  // one member
    EXPECT_EQ(in.Text(), "dbgtest_m");
    in.U32();
    EXPECT_EQ(in.F64(), 2.0);
    EXPECT_EQ(in.U64(), objectHandle + 8);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.Remaining(), 0u);

    std::vector<uint8_t> arrays = Request(&client, kDebugGetArrays, [&](DebugWriter* w) {
        w->U32(1);
        w->U64(arrayHandle);
        w->S32(0);
    });
    DebugReader a(arrays.data(), arrays.size());
    a.Seek(12);
    ASSERT_EQ(a.U32(), 1u);
    EXPECT_EQ(a.U64(), arrayHandle);
    EXPECT_EQ(a.U32(), 2u);
    EXPECT_EQ(a.U32(), 0u);
    EXPECT_EQ(a.U32(), 2u);
    a.U32();
    EXPECT_EQ(a.F64(), 5.0);
    a.U32();
    EXPECT_EQ(a.F64(), 6.0);
    EXPECT_EQ(a.Remaining(), 0u);
}

TEST_F(DebugLink, ContainersAndBuffersAreReadAndChangedOverTheLink) {
    int32_t listId = DsList_CreateId();
    RValue one = Real(1);
    DsList_GetById(listId)->Add(&one);
    int32_t big = Buffer_Create(1500, 0, 1);
    int32_t empty = Buffer_Create(0, 1, 1);
    ASSERT_GE(big, 0);
    Client client(g_DebugLink.port);

    std::vector<uint8_t> set = Request(&client, kDebugSetContainerElement, [&](DebugWriter* w) {
        for (uint32_t v : {0u, uint32_t(listId), 0u, 0u, 0u}) w->U32(v);
        w->F64(42);
    });
    ASSERT_EQ(set.size(), 16u);
    EXPECT_EQ(WordAt(set, 12), 1u);

    std::vector<uint8_t> page = Request(&client, kDebugGetContainers, [&](DebugWriter* w) {
        w->U32(1);
        for (uint32_t v : {0u, uint32_t(listId), 0xFFFFFFFFu}) w->U32(v);
    });
    DebugReader c(page.data(), page.size());
    c.Seek(12);
    ASSERT_EQ(c.U32(), 1u);
    EXPECT_EQ(c.U32(), 0u);
    EXPECT_EQ(c.U32(), uint32_t(listId));
    EXPECT_EQ(c.U32(), 0u);  // a negative start is sent as 0
    EXPECT_EQ(c.U32(), 1u);
    EXPECT_EQ(c.U32(), 1u);
    c.U32();
    EXPECT_EQ(c.F64(), 42.0);

    // A page past the end gives the last page; an empty buffer offset 0, length 0.
    std::vector<uint8_t> buffers = Request(&client, kDebugGetBuffers, [&](DebugWriter* w) {
        w->S32(3);
        for (int32_t v : {big, 7, empty, 0, 999, 0}) w->S32(v);
    });
    DebugReader b(buffers.data(), buffers.size());
    b.Seek(12);
    ASSERT_EQ(b.U32(), 3u);
    EXPECT_EQ(b.U32(), uint32_t(big));
    EXPECT_EQ(b.U32(), 1500u);
    b.U32();
    b.U32();
    b.U32();
    EXPECT_EQ(b.U32(), 1024u);
    EXPECT_EQ(b.U32(), 476u);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(b.Bytes(476, &bytes));
    EXPECT_EQ(b.U32(), uint32_t(empty));
    EXPECT_EQ(b.U32(), 0u);
    for (int i = 0; i < 3; ++i) b.U32();
    EXPECT_EQ(b.U32(), 0u);
    EXPECT_EQ(b.U32(), 0u);
    EXPECT_EQ(b.U32(), 999u);
    EXPECT_EQ(b.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(b.Remaining(), 0u);

    Buffer_DeleteAll();
    DataStructures_FreeAll();
}

// Reads past a value's payload, by its kind word.
void SkipPayload(DebugReader* in, uint32_t kind) {
    switch (kind & 0xFFFFFF) {
    case VALUE_REAL:
    case VALUE_BOOL: in->F64(); break;
    case VALUE_STRING: in->Text(); break;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: in->U64(); break;
    case VALUE_OBJECT:
        in->U64();
        in->S32();
        break;
    case VALUE_INT32: in->S32(); break;
    default: break;
    }
}

TEST_F(DebugLink, FlexPanelNodesAreDescribedInsideABatch) {
    FlexNode* node = FlexPanel_CreateNode(nullptr);
    ASSERT_NE(node, nullptr);
    FlexPanel_SetName(node, "dbgtest_panel");
    int32_t id = FlexPanel_GetNodeId(node);
    Client client(g_DebugLink.port);
    std::vector<uint8_t> reply = Request(&client, kDebugBatch, [&](DebugWriter* w) {
        w->S32(1);
        w->U32(kDebugGetFlexPanelNodes);
        w->U32(2);
        w->U64(0x1234567800000000ull | static_cast<uint32_t>(id));
        w->U64(0xFFFFFFF0u);  // outside the node table
    });
    FlexPanel_DeleteNode(node, true);
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), uint32_t(kDebugGetFlexPanelNodes));
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U64(), 0x1234567800000000ull | static_cast<uint32_t>(id));
    ASSERT_EQ(in.U32(), 1u);
    uint32_t members = in.U32();
    EXPECT_GT(members, 0u);
    bool named = false;
    for (uint32_t m = 0; m < members && !in.Failed(); ++m) {
        std::string key = in.Text();
        uint32_t kind = in.U32();
        if (key == "name" && kind == VALUE_STRING) named = in.Text() == "dbgtest_panel";
        else SkipPayload(&in, kind);
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(in.U64(), 0xFFFFFFF0u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
}

// ---- debug references ----

class DebugRefs : public ValueFixture {};

TEST_F(DebugRefs, ReferencesReadAndWriteTheirPlaceAndNameIt) {
    ZBObjectBase* object = NewStruct();
    int32_t id = Variable_GetMemberId(object, "dbgref_v");
    RValue three = Real(3);
    object->SetVariable(id, kDebugRefNoIndex, &three);
    int32_t whole = DebugRef_Create("dbgref_v", object, id, kDebugRefNoIndex);
    int32_t again = DebugRef_Create("dbgref_v", object, id, kDebugRefNoIndex);
    EXPECT_NE(whole, again);
    EXPECT_STREQ(DebugRef_Name(whole), "dbgref_v");
    RValue out = Undefined();
    ASSERT_TRUE(DebugRef_Get(whole, &out));
    EXPECT_EQ(out.real, 3);
    RValue seven = Real(7);
    EXPECT_TRUE(DebugRef_Set(whole, &seven));
    ASSERT_TRUE(DebugRef_Get(again, &out));
    EXPECT_EQ(out.real, 7);

    // An element of a value that is not an array cannot be written.
    int32_t element = DebugRef_CreateElement(whole, 2);
    EXPECT_STREQ(DebugRef_Name(element), "dbgref_v@2");
    EXPECT_FALSE(DebugRef_Set(element, &seven));
    EXPECT_FALSE(DebugRef_Get(element, &out));

    // Element by reference: the index comes from another reference's value.
    ArrayData* array = NewArray({Real(10), Real(20), Real(30)});
    RValue arrayValue = ArrayOf(array);
    object->SetVariable(id, kDebugRefNoIndex, &arrayValue);
    int32_t indexId = Variable_GetMemberId(object, "dbgref_i");
    RValue two = Text("2");
    object->SetVariable(indexId, kDebugRefNoIndex, &two);
    Value_Free(&two);
    int32_t indexRef = DebugRef_Create("dbgref_i", object, indexId, kDebugRefNoIndex);
    int32_t byRef = DebugRef_CreateElementByRef(whole, indexRef);
    EXPECT_STREQ(DebugRef_Name(byRef), "dbgref_v@dbgref_i");
    ASSERT_TRUE(DebugRef_Get(byRef, &out));
    EXPECT_EQ(out.real, 30);
    Value_Free(&out);
}

// ---- the profiler ----

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

// One scripted frame: a step with two step passes, each taking 10 us, and a
// collision pass of 5 us inside the second. Sections open only while
// profiling is on, as the runner's callers do.
void Open(uint32_t id) {
    if (g_ProfilingOn) Profiler::Begin(kProfileInternal, id);
}
void Close() {
    if (g_ProfilingOn) Profiler::End();
}
void ScriptedFrame() {
    Profiler::FrameBegin();
    g_now += 1;
    if (g_ProfilingOn) Profiler::StepBegin();
    for (int i = 0; i < 2; ++i) {
        Open(kProfileHandleStep);
        g_now += 10;
        if (i == 1) {
            Open(kProfileHandleCollision);
            g_now += 5;
            Close();
        }
        Close();
    }
    Open(kProfileHandleCollision);
    g_now += 3;
    Close();
    if (g_ProfilingOn) Profiler::StepEnd();
    Profiler::FrameEnd();
}

class ProfilerRun : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 1000;
        g_ProfilerClock = FakeClock;
    }
    void TearDown() override {
        Profiler::Shutdown();
        g_ProfilerClock = nullptr;
    }
};

TEST_F(ProfilerRun, CountsAndTimesMatchAScriptedRun) {
    Profiler::Start(nullptr, 0);
    ScriptedFrame();
    EXPECT_EQ(g_ProfilerState.frames, 0u);  // disabled until asked
    Profiler::SetEnabled(true);
    for (int i = 0; i < 3; ++i) ScriptedFrame();
    EXPECT_EQ(g_ProfilerState.frames, 3u);
    // root, DoAStep, HandleStep under it, HandleCollision under HandleStep,
    // HandleCollision under DoAStep.
    ASSERT_EQ(int32_t(g_ProfilerState.nodes.size()), 5);
    struct Expect {
        int32_t node;
        uint32_t key;
        uint64_t calls, time;
    };
    const Expect expected[] = {
        {1, 6u << 28 | 21, 3, 3 * 28},
        {2, 6u << 28 | 4, 6, 3 * 25},
        {3, 6u << 28 | 0, 3, 3 * 5},
        {4, 6u << 28 | 0, 3, 3 * 3},
    };
    for (const Expect& e : expected) {
        const Profiler::Node* n = &g_ProfilerState.nodes.at(size_t(e.node));
        EXPECT_EQ(n->key, e.key) << e.node;
        EXPECT_EQ(n->calls, e.calls) << e.node;
        EXPECT_EQ(n->time, e.time) << e.node;
    }

    // The debugger's copy: counts, then per node kind x 100000 + id; a fresh tree after.
    DebugWriter w;
    Profiler::WriteDebugData(&w);
    std::vector<uint8_t> got(w.Data(), w.Data() + w.Size());
    ASSERT_EQ(got.size(), 20u + 5 * 24u);
    EXPECT_EQ(WordAt(got, 0), 3u);
    EXPECT_EQ(WordAt(got, 16), 5u);
    EXPECT_EQ(WordAt(got, 20 + 24), 600021u);
    EXPECT_EQ(WordAt(got, 20 + 24 + 4), 3u);
    EXPECT_EQ(int32_t(g_ProfilerState.nodes.size()), 1);
    DebugWriter empty;
    Profiler::WriteDebugData(&empty);
    EXPECT_EQ(empty.Size(), 4u);  // no frame counted since
}

// Sprite draws are sections of their own: the extended form (and an
// instance's) as 15, the plain form as 16, each counted per call.
TEST_F(ProfilerRun, SpriteDrawsAreSections) {
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    CSprite sprite;  // no frames: nothing is drawn, the calls still count
    Profiler::FrameBegin();
    sprite.DrawExt(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    sprite.DrawExt(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    sprite.Draw(0, 0, 0);
    Profiler::FrameEnd();
    ASSERT_EQ(int32_t(g_ProfilerState.nodes.size()), 3);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(1)).key, 6u << 28 | 15);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(1)).calls, 2u);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(2)).key, 6u << 28 | 16);
    EXPECT_EQ(g_ProfilerState.nodes.at(size_t(2)).calls, 1u);
}

TEST_F(ProfilerRun, WhileAFrameIsOpenTheDebuggerGetsASingleZero) {
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    ScriptedFrame();
    Profiler::FrameBegin();
    DebugWriter w;
    Profiler::WriteDebugData(&w);
    EXPECT_EQ(w.Size(), 4u);
    Profiler::FrameEnd();
}

TEST_F(ProfilerRun, TheReportSumsASectionReachedAlongTwoPaths) {
    char path[] = "/tmp/kw_profile_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Profiler::Start("dbgtest_profile.txt", 0);
    EXPECT_EQ(g_ProfilerState.dumpFile, Path_ResolveSave("dbgtest_profile.txt"));  // a bare name: the save area
    Profiler::Start(path, 0);
    EXPECT_STREQ(g_ProfilerState.dumpFile.c_str(), path);  // a name with a folder stays as it is
    for (int i = 0; i < 2; ++i) ScriptedFrame();
    Profiler::DumpAtExit();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string report = text.str();
    unlink(path);
    EXPECT_NE(report.find("Frame Count:                   2"), std::string::npos) << report;
    // Both HandleCollision nodes make one row: 8 us a frame, 2 calls a frame.
    EXPECT_NE(report.find("[HandleCollision]"), std::string::npos);
    EXPECT_EQ(report.find("[HandleCollision]"), report.rfind("[HandleCollision]"));
    EXPECT_NE(report.find("0.008        0.004        2.000"), std::string::npos) << report;
    EXPECT_NE(report.find("[DoAStep]"), std::string::npos);
}

// A step sent while the game runs starts at once, from where the code is; it
// leaves nothing behind that would turn the next break into a step.
TEST_F(DebugLink, AStepSentWhileRunningStartsAtOnce) {
    Client client(g_DebugLink.port);
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // connected
    client.Send(Packet(kDebugStep, {0}));
    client.Send(Packet(kDebugGetPickedInstance));
    ASSERT_EQ(client.Reply().size(), 16u);  // the step came in before this
    EXPECT_TRUE(g_VMStepping);
    EXPECT_EQ(Debug_PendingStepMode(), -1);
    VM_CancelStep();
    // The next break waits for the debugger: a resume ends it, not a step.
    client.Send(Packet(kDebugResume));
    EXPECT_FALSE(Debug_BreakLoop());
    EXPECT_FALSE(g_VMStepping);
}

}  // namespace
