// The networked session backend: every player runs the game on its own
// machine; each sends its own inputs to the others over UDP.
//
// A frame is simulated as soon as the local input is there: an input of
// another player that has not arrived is predicted (the last one it sent is
// repeated). When the real input arrives and differs from the prediction,
// the backend loads the state saved at that frame and simulates the frames
// since again with the inputs now known. It never runs more than
// kMaxPrediction frames ahead of the inputs it holds.
//
// Start: each peer sends sync packets until it has two answers from every
// other player, then reports the session's player information (1009) and,
// unless the game waits for a manual start, that the game runs (1003). With
// player preferences in use the game runs only once every player's
// preferences are held; each player sends its own until every other player
// confirmed them, and each arrival is reported (1014).
//
// Desync check: a state whose frames' inputs are all confirmed is final;
// every input packet carries the sender's checksum of its latest final state
// and a peer compares it with its own checksum of the same frame; the first
// difference with each player is reported.
//
// Disconnect: a player silent for the disconnect time is voted out. The
// voter stops using anything from it and tells the other players the last
// frame of its inputs it holds, with those inputs; a player that hears a
// vote votes too. Once every remaining player's vote is held, all take the
// same decision: the lost player's inputs are those up to the highest frame
// any of them held (the missing ones come with the votes) and nothing after
// it, and frames simulated on other guesses are simulated again. The
// disconnect itself (1004) reaches the game at one agreed later frame, which
// nobody simulates before every input of it is held, so that no rollback
// ever crosses it.
//
// Time sync: every input packet carries the sender's frame and how far
// ahead of the receiver it sees itself; half the difference of the two
// views is how far one player runs ahead of the other with the latency
// taken out. A player two or more frames ahead is told to wait (1005).
//
// Chat: messages go to their recipients in order and are sent again until
// received; the sender's own session reports each message it sends (1013)
// as the receivers' do.
//
// Extra latency: every datagram is held back for that many milliseconds
// before it is sent, to try a game under a slower network.
//
// Every datagram is checked before anything of it is used: it must come from
// the address and port of a player of this session, and its sender, shape
// and checksum must fit (NetPacket_Parse). Anything else is refused.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <map>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_FrameSync.h"
#include "runner/net/Rollback_NetPacket.h"
#include "runner/net/Socket.h"

namespace {

constexpr int32_t kMaxPrediction = 8;
// Frames of states kept: the prediction window and the frame being made.
constexpr int32_t kStateFrames = kMaxPrediction + 2;
// Frames of inputs kept per player.
constexpr int32_t kInputRing = 256;
constexpr int32_t kSyncRoundTrips = 2;
// Frames between two time-sync waits, and the lead that asks for one.
constexpr int32_t kTimeSyncInterval = 60;
constexpr int32_t kTimeSyncLead = 2;
// Votes and chat messages not yet confirmed are sent again after this long.
constexpr int64_t kResendMicros = 50000;
constexpr int64_t kChatResendMicros = 100000;
// Chat messages waiting for one player's confirmation, at most.
constexpr size_t kChatQueue = 64;
// Refused datagrams are logged up to this many per session.
constexpr int32_t kRefusalLines = 32;
// Final checksums kept for comparing with late peers.
constexpr int32_t kChecksumHistory = 128;

struct InputSlot {
    int32_t frame = -1;
    uint8_t bytes[kRollbackInputBytes] = {};
};

struct OutChat {
    uint32_t sequence = 0;
    int32_t recipient = -1;
    std::string text;
};

struct Peer {
    std::string address;  // numeric text, as received datagrams name their sender
    int32_t port = 0;
    bool contacted = false;
    bool synced = false;
    int32_t replies = 0;
    uint32_t nonce = 0;
    int32_t lastFrame = -1;    // its inputs held without a gap, up to this frame
    int32_t ackedByPeer = -1;  // our inputs it holds, up to this frame
    int64_t lastHeard = 0;
    bool interrupted = false;
    bool lost = false;          // voted out: nothing of it is used any more
    bool disconnected = false;  // every remaining player agreed
    int32_t disconnectFrame = INT32_MAX;  // from this frame on it has no input
    bool desyncReported = false;
    bool prefsConfirmed = false;  // it holds our current preferences
    std::map<int32_t, uint32_t> checksums;  // its final checksums ours are not final for yet
    bool reported = false;      // it sent its frame
    int32_t advantage = 0;      // how far ahead of it we see ourselves, latency included
    int32_t ahead = 0;          // how far ahead of it we are, latency taken out
    uint32_t chatIn = 0;        // the last chat message taken from it
    uint32_t chatNext = 1;      // the sequence of our next message to it
    std::deque<OutChat> chatOut;  // sent, not yet confirmed
    int64_t chatSentAt = 0;
};

// One player's vote on a lost player: the last frame of its inputs the voter
// held and the inputs of the frames up to there.
struct Vote {
    bool have = false;
    int32_t last = -1;
    int32_t first = 0;
    std::vector<uint8_t> inputs;  // frames first..last, input size bytes each
};

struct LostPlayer {
    bool voting = false;
    bool decided = false;
    Vote votes[kNetMaxPlayers];
    uint8_t heldBy[kNetMaxPlayers] = {};  // per player: the votes it said it holds
    int64_t sentAt = 0;
    int32_t eventFrame = -1;  // the frame at which the game hears of it
    bool eventFired = false;
};

class NetworkedBackend final : public Backend {
public:
    NetworkedBackend(SessionListener* listener, const RollbackNetConfig& config)
        : m_listener(listener),
          m_sync(listener, kStateFrames),
          m_players(config.players),
          m_local(config.localPlayer),
          m_inputSize(std::clamp(config.inputSize, 0, kRollbackInputBytes)),
          m_manualStart(config.manualStart),
          m_usePrefs(config.usePrefs),
          m_interruptMicros(config.interruptMicros),
          m_disconnectMicros(config.disconnectMicros),
          m_prefs(size_t(config.players)),
          m_lost(size_t(config.players)),
          m_peers(size_t(config.players)),
          m_inputs(size_t(config.players) * kInputRing),
          m_used(size_t(config.players) * kInputRing),
          m_socket(eSocketType_udp) {
        m_random = uint32_t(Timing_Time()) ^ (uint32_t(config.localPort) << 16) ^ 0x9E3779B9u;
    }
    ~NetworkedBackend() override { m_socket.Close(); }

    bool Open(const RollbackNetConfig& config) {
        for (int32_t p = 0; p < m_players; ++p) {
            if (p == m_local) continue;
            char* text = Network_ResolveToText(config.hosts[size_t(p)].c_str());
            if (text == nullptr) {
                Console_Printf("Rollback: cannot resolve the address of player %d (%s).\n", p,
                               config.hosts[size_t(p)].c_str());
                return false;
            }
            m_peers[size_t(p)].address = text;
            m_peers[size_t(p)].port = config.ports[size_t(p)];
            Memory_Free(text);
        }
        if (m_socket.Create() != 0 || m_socket.BindAny(config.localPort) != 0) {
            Console_Printf("Rollback: cannot receive on UDP port %d.\n", config.localPort);
            return false;
        }
        return true;
    }

    int32_t Idle() override {
        SendDelayed();
        Receive();
        const int64_t now = Timing_Time();
        bool allSynced = true;
        for (int32_t p = 0; p < m_players; ++p) {
            Peer& peer = m_peers[size_t(p)];
            if (p == m_local || peer.synced || peer.lost) continue;
            allSynced = false;
            if (peer.nonce == 0) peer.nonce = NextNonce();
            Send(p, NetPacket_Sync(kNetSync, m_local, m_players, m_inputSize, peer.nonce));
        }
        if (allSynced && !m_infoSent) {
            m_infoSent = true;
            SessionEvent info;
            info.code = kEventPlayerInfo;
            info.player = m_local;
            info.a = m_players;
            info.b = -1;
            m_listener->OnEvent(info);
        }
        if (m_prefs[size_t(m_local)].have) {
            const Prefs& mine = m_prefs[size_t(m_local)];
            for (int32_t p = 0; p < m_players; ++p) {
                const Peer& peer = m_peers[size_t(p)];
                if (p == m_local || peer.prefsConfirmed || peer.lost) continue;
                Send(p, NetPacket_Prefs(m_local, m_players, m_inputSize, mine.bytes.data(), uint32_t(mine.bytes.size())));
            }
        }
        if (m_infoSent && !m_running && (!m_manualStart || m_started) && AllPrefsHeld()) {
            m_running = true;
            // The first frames of the input delay have no local input.
            for (int32_t f = 0; f < m_delay; ++f) Slot(m_local, f) = InputSlot{f, {}};
            m_localLast = m_delay - 1;
            SessionEvent running;
            running.code = kEventRunning;
            m_listener->OnEvent(running);
        }
        if (m_running) {
            CheckTimeouts(now);
            SendInputs();
            Finalise();
            TimeSync();
        }
        SendVotes(now);
        ResendChat(now);
        return kSessionOk;
    }

    int32_t RegisterPlayer(int32_t, int32_t number, int32_t* handle) override {
        if (number < 1 || number > m_players) return kSessionPlayerOutOfRange;
        *handle = number - 1;
        return kSessionOk;
    }

    int32_t PushLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override {
        if (!m_running) return kSessionNotRunning;
        if (handle != m_local) return kSessionPlayerOutOfRange;
        const int32_t frame = m_sync.FrameCount() + m_delay;
        if (frame != m_localLast) {
            // A new frame: refused while too far ahead of the others' inputs
            // (the frame is then not simulated) or of what they acknowledged.
            if (m_sync.FrameCount() - RemoteConfirmed() > kMaxPrediction) return kSessionInvalid;
            for (int32_t p = 0; p < m_players; ++p) {
                const Peer& peer = m_peers[size_t(p)];
                if (p != m_local && !peer.lost && frame - peer.ackedByPeer >= kInputRing - kMaxPrediction) {
                    return kSessionInvalid;
                }
            }
            Slot(m_local, frame) = InputSlot{frame, {}};
            m_localLast = frame;
        }
        // An input already sent stays as sent (a frame run again after a
        // refused room change pushes once more): the others hold that one.
        if (frame > m_localSent) {
            InputSlot& slot = Slot(m_local, frame);
            for (int32_t i = 0; i < std::min(size, kRollbackInputBytes); ++i) slot.bytes[i] |= bytes[i];
            SendInputs();
        }
        // The frame at which the game hears of a disconnect runs only on
        // inputs that are all held: no rollback may cross it.
        if (DisconnectDue() && RemoteConfirmed() < m_sync.FrameCount()) return kSessionInvalid;
        return kSessionOk;
    }

    int32_t FetchInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override {
        if (!m_rollingBack) {
            if (m_sync.FrameCount() == 0 && m_sync.Find(0) == nullptr) m_sync.SaveCurrentFrame();
            if (m_firstIncorrect >= 0 && m_firstIncorrect < m_sync.FrameCount()) {
                RollBack();
            } else if (m_rerun) {
                // The last step of this frame was not ended: start it again from its saved state.
                m_sync.LoadFrame(m_sync.FrameCount());
            }
            m_rerun = false;
        }
        const int32_t frame = m_sync.FrameCount();
        if (!m_rollingBack) {
            for (int32_t p = 0; p < m_players; ++p) {
                LostPlayer& lost = m_lost[size_t(p)];
                if (lost.decided && !lost.eventFired && frame >= lost.eventFrame) {
                    lost.eventFired = true;
                    Event(kEventDisconnected, p);
                }
            }
        }
        int32_t flags = 0;
        for (int32_t p = 0; p < m_players; ++p) {
            InputSlot& used = Used(p, frame);
            used.frame = frame;
            const Peer& peer = m_peers[size_t(p)];
            if (p != m_local && peer.disconnected && frame >= peer.disconnectFrame) {
                flags |= 1 << p;
                memset(used.bytes, 0, sizeof used.bytes);
            } else {
                memcpy(used.bytes, Known(p, frame), sizeof used.bytes);
            }
            const int32_t at = p * m_inputSize;
            if (at + m_inputSize <= size) memcpy(out + at, used.bytes, size_t(m_inputSize));
        }
        *disconnectFlags = flags;
        return kSessionOk;
    }

    int32_t EndFrame() override {
        m_sync.IncrementFrame();
        m_rerun = false;  // the frame ended after all: nothing to run again
        return kSessionOk;
    }

    // A room change is allowed only on a frame whose inputs are all held, so
    // that no rollback ever crosses it. Refused, the runner drops the step
    // without ending the frame; the frame is then simulated again from its
    // saved state.
    int32_t MarkSyncFrame(bool) override {
        if (m_rollingBack || (m_firstIncorrect < 0 && Confirmed() >= m_sync.FrameCount())) return kSessionOk;
        m_rerun = true;
        return kSessionInvalid;
    }
    int32_t SetInputDelay(int32_t frames) override {
        if (m_running) return kSessionInvalid;
        m_delay = std::clamp(frames, 0, kMaxPrediction);
        return kSessionOk;
    }
    int32_t RequestStart() override {
        if (m_usePrefs && !m_prefs[size_t(m_local)].have) return kSessionInvalid;
        m_started = true;
        return kSessionOk;
    }
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t size) override {
        if (!m_usePrefs || m_running) return kSessionInvalid;
        if (size < 0 || size > kRollbackPrefsBytes) return kSessionTooLarge;
        TakePrefs(m_local, bytes, uint32_t(size));
        for (Peer& peer : m_peers) peer.prefsConfirmed = false;
        return kSessionOk;
    }
    int32_t GetConfirmedFrame() override { return std::min(Confirmed(), m_sync.FrameCount() - 1); }

    int32_t SetExtraLatency(int32_t milliseconds) override {
        if (milliseconds < 0) return kSessionInvalid;
        m_latencyMicros = int64_t(milliseconds) * 1000;
        return kSessionOk;
    }

    // Sends a chat message to its recipient (-1 everyone) and reports it
    // here too. The text is cut to kNetMaxChatBytes bytes, at the start of a
    // character.
    int32_t SendChat(const char* text, int32_t recipient) override {
        if (recipient < -1 || recipient >= m_players) return kSessionPlayerOutOfRange;
        std::string message = text != nullptr ? text : "";
        if (message.size() > size_t(kNetMaxChatBytes)) {
            size_t end = size_t(kNetMaxChatBytes);
            while (end > 0 && (uint8_t(message[end]) & 0xC0) == 0x80) --end;
            message.resize(end);
        }
        for (int32_t p = 0; p < m_players; ++p) {
            if (ChatGoesTo(p, recipient) && m_peers[size_t(p)].chatOut.size() >= kChatQueue) return kSessionInvalid;
        }
        for (int32_t p = 0; p < m_players; ++p) {
            if (!ChatGoesTo(p, recipient)) continue;
            Peer& peer = m_peers[size_t(p)];
            peer.chatOut.push_back(OutChat{peer.chatNext++, recipient, message});
            SendChatMessage(p, peer.chatOut.back());
        }
        SessionEvent event;
        event.code = kEventChat;
        event.player = m_local;
        event.a = recipient;
        memcpy(event.text, message.data(), message.size());
        m_listener->OnEvent(event);
        return kSessionOk;
    }

private:
    struct Prefs {
        bool have = false;
        std::vector<uint8_t> bytes;
    };

    bool AllPrefsHeld() const {
        if (!m_usePrefs) return true;
        for (int32_t p = 0; p < m_players; ++p) {
            if (!m_prefs[size_t(p)].have && (p == m_local || !m_peers[size_t(p)].disconnected)) return false;
        }
        return true;
    }

    // Keeps a player's preferences and reports them (1014) when they are new.
    void TakePrefs(int32_t player, const uint8_t* bytes, uint32_t size) {
        Prefs& prefs = m_prefs[size_t(player)];
        if (prefs.have && prefs.bytes.size() == size && (size == 0 || memcmp(prefs.bytes.data(), bytes, size) == 0)) {
            return;
        }
        prefs.have = true;
        prefs.bytes.assign(bytes, bytes + size);
        SessionEvent event;
        event.code = kEventPrefs;
        event.player = player;
        event.prefsSize = size;
        if (size > 0) memcpy(event.prefs, bytes, size);
        m_listener->OnEvent(event);
    }

    InputSlot& Slot(int32_t player, int32_t frame) {
        return m_inputs[size_t(player) * kInputRing + size_t(frame) % kInputRing];
    }
    InputSlot& Used(int32_t player, int32_t frame) {
        return m_used[size_t(player) * kInputRing + size_t(frame) % kInputRing];
    }

    // The input of a player for a frame: the real one when held, else the
    // prediction (its last input, or nothing).
    const uint8_t* Known(int32_t player, int32_t frame) {
        static const uint8_t kNone[kRollbackInputBytes] = {};
        const int32_t last = player == m_local ? m_localLast : m_peers[size_t(player)].lastFrame;
        const int32_t from = std::min(frame, last);
        if (from < 0) return kNone;
        InputSlot& slot = Slot(player, from);
        return slot.frame == from ? slot.bytes : kNone;
    }

    int32_t RemoteConfirmed() const {
        int32_t confirmed = INT32_MAX;
        for (int32_t p = 0; p < m_players; ++p) {
            const Peer& peer = m_peers[size_t(p)];
            if (p != m_local && !peer.disconnected) confirmed = std::min(confirmed, peer.lastFrame);
        }
        return confirmed;
    }
    // The last frame whose inputs of every player are held.
    int32_t Confirmed() const { return std::min(RemoteConfirmed(), m_localLast); }

    uint32_t NextNonce() {
        m_random ^= m_random << 13;
        m_random ^= m_random >> 17;
        m_random ^= m_random << 5;
        return m_random != 0 ? m_random : 1;
    }

    void SendNow(int32_t player, const std::vector<uint8_t>& packet) {
        const Peer& peer = m_peers[size_t(player)];
        m_socket.SendTo(peer.address.c_str(), peer.port, packet.data(), int(packet.size()));
    }

    // With extra latency, datagrams wait their time in order.
    void Send(int32_t player, const std::vector<uint8_t>& packet) {
        if (m_latencyMicros <= 0 && m_delayed.empty()) {
            SendNow(player, packet);
            return;
        }
        SendDelayed();
        m_delayed.push_back(Delayed{Timing_Time() + m_latencyMicros, player, packet});
    }

    void SendDelayed() {
        const int64_t now = Timing_Time();
        while (!m_delayed.empty() && m_delayed.front().due <= now) {
            SendNow(m_delayed.front().player, m_delayed.front().packet);
            m_delayed.pop_front();
        }
    }

    void Refused(const char* address, int32_t port, const char* why) {
        if (++m_refused > kRefusalLines) return;
        Console_Printf("Rollback: refused a packet from %s:%d: %s.\n", address, int(port), why);
    }

    void Receive() {
        uint8_t buffer[2048];
        for (;;) {
            const char* address = nullptr;
            int32_t port = 0;
            const int n = m_socket.RecvFrom(buffer, int(sizeof buffer), 0, &address, &port);
            if (n < 0) return;
            int32_t from = -1;
            for (int32_t p = 0; p < m_players; ++p) {
                const Peer& peer = m_peers[size_t(p)];
                if (p != m_local && peer.port == port && peer.address == address) from = p;
            }
            if (from < 0) {
                Refused(address, port, "not a player of this session");
                continue;
            }
            NetPacket packet;
            const char* why = nullptr;
            if (!NetPacket_Parse(buffer, size_t(n), m_players, m_inputSize, &packet, &why)) {
                Refused(address, port, why);
                continue;
            }
            if (packet.sender != from) {
                Refused(address, port, "sent in another player's name");
                continue;
            }
            Handle(from, packet);
        }
    }

    void Contact(int32_t player) {
        Peer& peer = m_peers[size_t(player)];
        peer.lastHeard = Timing_Time();
        if (!peer.contacted) {
            peer.contacted = true;
            Event(kEventConnected, player);
        }
        if (peer.interrupted) {
            peer.interrupted = false;
            Event(kEventResumed, player);
        }
    }

    void Event(int32_t code, int32_t player, int32_t a = 0, int32_t b = 0) {
        SessionEvent e;
        e.code = code;
        e.player = player;
        e.a = a;
        e.b = b;
        m_listener->OnEvent(e);
    }

    void Handle(int32_t from, const NetPacket& packet) {
        Peer& peer = m_peers[size_t(from)];
        if (peer.lost) return;
        Contact(from);
        switch (packet.type) {
            case kNetSync:
                Send(from, NetPacket_Sync(kNetSyncReply, m_local, m_players, m_inputSize, packet.nonce));
                return;
            case kNetSyncReply:
                if (peer.synced || packet.nonce != peer.nonce) return;
                ++peer.replies;
                peer.nonce = NextNonce();
                Event(kEventSynchronizing, from, peer.replies, kSyncRoundTrips);
                if (peer.replies >= kSyncRoundTrips) {
                    peer.synced = true;
                    Event(kEventSynchronized, from);
                }
                return;
            case kNetInput:
                TakeInputs(from, packet);
                return;
            case kNetPrefs:
                // Preferences count only before the game runs and when the session uses them.
                if (m_usePrefs && !m_running) TakePrefs(from, packet.inputs, packet.nonce);
                Send(from, NetPacket_Sync(kNetPrefsReceived, m_local, m_players, m_inputSize, packet.nonce));
                return;
            case kNetPrefsReceived:
                if (m_prefs[size_t(m_local)].have && packet.nonce == m_prefs[size_t(m_local)].bytes.size()) {
                    peer.prefsConfirmed = true;
                }
                return;
            case kNetDisconnect:
                TakeVote(from, packet);
                return;
            case kNetChat:
                TakeChat(from, packet);
                return;
            case kNetChatReceived:
                // Confirms every message up to the sequence; one never sent confirms nothing.
                if (packet.nonce < peer.chatNext) {
                    while (!peer.chatOut.empty() && peer.chatOut.front().sequence <= packet.nonce) {
                        peer.chatOut.pop_front();
                    }
                }
                return;
            default:
                return;
        }
    }

    void TakeInputs(int32_t from, const NetPacket& packet) {
        Peer& peer = m_peers[size_t(from)];
        // It cannot hold inputs of ours that were never made.
        peer.ackedByPeer = std::max(peer.ackedByPeer, std::min(packet.ackFrame, m_localLast));
        const int32_t oldest = m_sync.FrameCount() - kMaxPrediction - 1;
        for (int32_t i = 0; i < packet.count; ++i) {
            const int32_t frame = packet.firstFrame + i;
            if (frame != peer.lastFrame + 1) continue;  // held already, or after a gap
            if (frame - std::max(oldest, 0) >= kInputRing - kMaxPrediction) break;  // too far ahead to keep
            InputSlot& slot = Slot(from, frame);
            slot.frame = frame;
            memset(slot.bytes, 0, sizeof slot.bytes);
            memcpy(slot.bytes, packet.inputs + size_t(i) * size_t(m_inputSize), size_t(m_inputSize));
            peer.lastFrame = frame;
            // A frame already simulated on a prediction that was wrong is simulated again.
            const InputSlot& used = Used(from, frame);
            if (frame < m_sync.FrameCount() && used.frame == frame &&
                memcmp(used.bytes, slot.bytes, sizeof slot.bytes) != 0 &&
                (m_firstIncorrect < 0 || frame < m_firstIncorrect)) {
                m_firstIncorrect = frame;
            }
        }
        if (packet.checksumFrame >= 0) Compare(from, packet.checksumFrame, packet.checksum);
        // Both sides see the other behind by the latency; half the
        // difference of the two views is the lead without it.
        const int64_t mine = int64_t(m_sync.FrameCount()) - packet.frame;
        peer.advantage = int32_t(std::clamp<int64_t>(mine, -kInputRing, kInputRing));
        peer.ahead = int32_t(std::clamp<int64_t>((mine - packet.advantage) / 2, -kInputRing, kInputRing));
        peer.reported = true;
    }

    // Asks the game to wait (1005) when it runs ahead of another player.
    void TimeSync() {
        if (m_sync.FrameCount() - m_lastTimeSync < kTimeSyncInterval) return;
        int32_t ahead = 0;
        for (int32_t p = 0; p < m_players; ++p) {
            const Peer& peer = m_peers[size_t(p)];
            if (p != m_local && !peer.lost && peer.reported) ahead = std::max(ahead, peer.ahead);
        }
        if (ahead < kTimeSyncLead) return;
        m_lastTimeSync = m_sync.FrameCount();
        Event(kEventTimeSync, m_local, std::min(ahead, kMaxPrediction));
    }

    // ---- disconnect votes ----

    // True while a decided disconnect has not reached the game and the
    // current frame is the one at which it must.
    bool DisconnectDue() const {
        for (const LostPlayer& lost : m_lost) {
            if (lost.decided && !lost.eventFired && m_sync.FrameCount() >= lost.eventFrame) return true;
        }
        return false;
    }

    uint8_t VotesHeld(const LostPlayer& lost) const {
        uint8_t held = 0;
        for (int32_t p = 0; p < m_players; ++p) {
            if (lost.votes[p].have) held = uint8_t(held | 1u << p);
        }
        return held;
    }

    // This player's vote on a lost one: from now on nothing of the lost
    // player is taken, so its inputs stay those held now.
    void StartVote(int32_t player) {
        LostPlayer& lost = m_lost[size_t(player)];
        if (lost.voting) return;
        Peer& peer = m_peers[size_t(player)];
        peer.lost = true;
        lost.voting = true;
        Vote& mine = lost.votes[m_local];
        mine.have = true;
        mine.last = peer.lastFrame;
        mine.first = std::max(0, peer.lastFrame - kNetMaxInputsPerPacket + 1);
        while (mine.first <= mine.last && Slot(player, mine.first).frame != mine.first) ++mine.first;
        for (int32_t f = mine.first; f <= mine.last; ++f) {
            mine.inputs.insert(mine.inputs.end(), Slot(player, f).bytes, Slot(player, f).bytes + m_inputSize);
        }
        Console_Printf("Rollback: player %d is lost; this player holds its inputs up to frame %d.\n", player, mine.last);
        // The lost player no longer votes on anyone.
        for (int32_t p = 0; p < m_players; ++p) TryDecide(p);
    }

    void SendVote(int32_t to, int32_t player) {
        const LostPlayer& lost = m_lost[size_t(player)];
        const Vote& mine = lost.votes[m_local];
        const int32_t count = mine.last - mine.first + 1;
        Send(to, NetPacket_Disconnect(m_local, m_players, m_inputSize, player, VotesHeld(lost), mine.last, count,
                                      mine.inputs.data()));
    }

    // Sends this player's votes to every remaining player that did not say it holds them.
    void SendVotes(int64_t now) {
        for (int32_t x = 0; x < m_players; ++x) {
            LostPlayer& lost = m_lost[size_t(x)];
            if (!lost.voting || now - lost.sentAt < kResendMicros) continue;
            lost.sentAt = now;
            for (int32_t p = 0; p < m_players; ++p) {
                if (p == m_local || m_peers[size_t(p)].lost) continue;
                if ((lost.heldBy[p] & (1u << m_local)) == 0) SendVote(p, x);
            }
        }
    }

    void TakeVote(int32_t from, const NetPacket& packet) {
        // A vote on this player: the others stop hearing it and it will
        // vote them out in turn.
        if (packet.lost == m_local) return;
        StartVote(packet.lost);
        LostPlayer& lost = m_lost[size_t(packet.lost)];
        lost.heldBy[from] = packet.votes;
        Vote& theirs = lost.votes[from];
        // A vote past this player's own carries the inputs of every frame
        // after it: only such a vote can be used.
        const Vote& mine = lost.votes[m_local];
        if (!theirs.have && packet.lastFrame > mine.last && packet.lastFrame - packet.count + 1 > mine.last + 1) {
            if (++m_refused <= kRefusalLines) {
                Console_Printf(
                    "Rollback: refused the vote of player %d on player %d: its inputs do not reach back to frame %d.\n",
                    from, packet.lost, mine.last + 1);
            }
            return;
        }
        if (!theirs.have) {
            theirs.have = true;
            theirs.last = packet.lastFrame;
            theirs.first = packet.lastFrame - packet.count + 1;
            theirs.inputs.assign(packet.inputs, packet.inputs + size_t(packet.count) * size_t(m_inputSize));
        }
        if ((packet.votes & (1u << m_local)) == 0) SendVote(from, packet.lost);
        TryDecide(packet.lost);
    }

    // Decides once the vote of every remaining player is held: the lost
    // player's inputs go up to the highest frame any of them held.
    void TryDecide(int32_t player) {
        LostPlayer& lost = m_lost[size_t(player)];
        if (!lost.voting || lost.decided) return;
        int32_t last = -1;
        for (int32_t p = 0; p < m_players; ++p) {
            if (p == player || (p != m_local && m_peers[size_t(p)].lost)) continue;
            if (!lost.votes[p].have) return;
            last = std::max(last, lost.votes[p].last);
        }
        Peer& peer = m_peers[size_t(player)];
        const int32_t held = peer.lastFrame;
        for (int32_t f = held + 1; f <= last; ++f) {
            const uint8_t* bytes = nullptr;
            for (int32_t p = 0; p < m_players && bytes == nullptr; ++p) {
                const Vote& vote = lost.votes[p];
                if (p == player || (p != m_local && m_peers[size_t(p)].lost) || f < vote.first || f > vote.last) {
                    continue;
                }
                bytes = vote.inputs.data() + size_t(f - vote.first) * size_t(m_inputSize);
            }
            InputSlot& slot = Slot(player, f);
            slot.frame = f;
            memset(slot.bytes, 0, sizeof slot.bytes);
            if (bytes != nullptr) {
                memcpy(slot.bytes, bytes, size_t(m_inputSize));
            } else {
                Console_Printf("Rollback: no player holds the input of player %d for frame %d.\n", player, f);
            }
        }
        lost.decided = true;
        peer.lastFrame = last;
        peer.disconnected = true;
        peer.disconnectFrame = last + 1;
        // Later than any frame a player can have simulated while waiting
        // for the lost one's inputs.
        lost.eventFrame = last + kMaxPrediction + 2;
        Console_Printf("Rollback: the players agreed that player %d has no input after frame %d.\n", player, last);
        // Frames simulated on guesses of its inputs are simulated again.
        if (held + 1 < m_sync.FrameCount() && (m_firstIncorrect < 0 || held + 1 < m_firstIncorrect)) {
            m_firstIncorrect = std::max(held + 1, 0);
        }
    }

    // ---- chat ----

    bool ChatGoesTo(int32_t player, int32_t recipient) const {
        return player != m_local && !m_peers[size_t(player)].lost && (recipient == -1 || recipient == player);
    }

    void SendChatMessage(int32_t to, const OutChat& chat) {
        Send(to, NetPacket_Chat(m_local, m_players, m_inputSize, chat.sequence, chat.recipient, chat.text.data(),
                                int32_t(chat.text.size())));
    }

    void ResendChat(int64_t now) {
        for (int32_t p = 0; p < m_players; ++p) {
            Peer& peer = m_peers[size_t(p)];
            if (p == m_local || peer.lost || peer.chatOut.empty() || now - peer.chatSentAt < kChatResendMicros) continue;
            peer.chatSentAt = now;
            for (const OutChat& chat : peer.chatOut) SendChatMessage(p, chat);
        }
    }

    // Takes messages in order, each once, and confirms what it holds. The
    // text is the peer's: it is only copied, never interpreted.
    void TakeChat(int32_t from, const NetPacket& packet) {
        Peer& peer = m_peers[size_t(from)];
        if (packet.nonce == peer.chatIn + 1) {
            peer.chatIn = packet.nonce;
            if (packet.recipient == -1 || packet.recipient == m_local) {
                SessionEvent event;
                event.code = kEventChat;
                event.player = from;
                event.a = packet.recipient;
                memcpy(event.text, packet.inputs, size_t(packet.count));
                m_listener->OnEvent(event);
            }
        }
        Send(from, NetPacket_Sync(kNetChatReceived, m_local, m_players, m_inputSize, peer.chatIn));
    }

    void Compare(int32_t from, int32_t frame, uint32_t theirs) {
        auto mine = m_finals.find(frame);
        if (mine == m_finals.end()) {
            if (frame > m_lastFinal) {
                auto& waiting = m_peers[size_t(from)].checksums;
                waiting[frame] = theirs;
                while (waiting.size() > size_t(kChecksumHistory)) waiting.erase(waiting.begin());
            }
            return;
        }
        // A desync stays: it is reported once for each player.
        Peer& peer = m_peers[size_t(from)];
        if (mine->second != theirs && !peer.desyncReported) {
            peer.desyncReported = true;
            Console_Printf("Rollback: desync at frame %d: checksum %08x here, %08x at player %d.\n", frame,
                           unsigned(mine->second), unsigned(theirs), from);
            fprintf(stderr, "Rollback desync at frame %d (player %d)\n", frame, from);
        }
    }

    // Brings the simulation back to the first frame simulated on a wrong
    // prediction and simulates the frames since again.
    void RollBack() {
        const int32_t target = m_sync.FrameCount();
        const int32_t from = m_firstIncorrect;
        m_firstIncorrect = -1;
        if (!m_sync.LoadFrame(from)) {
            Console_Printf("Rollback: the state of frame %d is no longer kept; frames %d to %d stay as predicted.\n",
                           from, from, target - 1);
            return;
        }
        m_rollingBack = true;
        while (m_sync.FrameCount() < target) {
            const int32_t before = m_sync.FrameCount();
            if (!m_listener->AdvanceFrame() || m_sync.FrameCount() == before) break;
        }
        m_rollingBack = false;
    }

    // States whose frames' inputs are all held and simulated with them are
    // final: their checksums are what every player must have.
    void Finalise() {
        const int32_t upTo = std::min(Confirmed() + 1, m_sync.FrameCount());
        for (int32_t f = m_lastFinal + 1; f <= upTo; ++f) {
            if (m_firstIncorrect >= 0 && f > m_firstIncorrect) break;
            const FrameSync::Saved* saved = m_sync.Find(f);
            m_lastFinal = f;
            if (saved == nullptr) continue;
            m_finals[f] = saved->checksum;
            for (int32_t p = 0; p < m_players; ++p) {
                auto& waiting = m_peers[size_t(p)].checksums;
                auto theirs = waiting.find(f);
                if (theirs == waiting.end()) continue;
                const uint32_t value = theirs->second;
                waiting.erase(waiting.begin(), std::next(theirs));
                Compare(p, f, value);
            }
        }
        while (!m_finals.empty() && m_finals.begin()->first < m_lastFinal - kChecksumHistory) {
            m_finals.erase(m_finals.begin());
        }
    }

    void SendInputs() {
        const auto final = m_finals.find(m_lastFinal);
        const int32_t checksumFrame = final != m_finals.end() ? m_lastFinal : -1;
        const uint32_t checksum = final != m_finals.end() ? final->second : 0;
        uint8_t bytes[kNetMaxInputsPerPacket * kRollbackInputBytes];
        for (int32_t p = 0; p < m_players; ++p) {
            const Peer& peer = m_peers[size_t(p)];
            if (p == m_local || peer.lost) continue;
            const int32_t first = std::max(peer.ackedByPeer + 1, m_localLast - kInputRing + 1);
            const int32_t count = std::clamp(m_localLast - first + 1, 0, kNetMaxInputsPerPacket);
            for (int32_t i = 0; i < count; ++i) {
                memcpy(bytes + size_t(i) * size_t(m_inputSize), Slot(m_local, first + i).bytes, size_t(m_inputSize));
            }
            Send(p, NetPacket_Input(m_local, m_players, m_inputSize, peer.lastFrame, std::max(first, 0), count, bytes,
                                    checksumFrame, checksum, m_sync.FrameCount(), peer.advantage));
            if (count > 0) m_localSent = std::max(m_localSent, first + count - 1);
        }
    }

    void CheckTimeouts(int64_t now) {
        for (int32_t p = 0; p < m_players; ++p) {
            Peer& peer = m_peers[size_t(p)];
            if (p == m_local || peer.lost || peer.lastHeard == 0) continue;
            const int64_t quiet = now - peer.lastHeard;
            if (quiet >= m_disconnectMicros) {
                StartVote(p);
            } else if (quiet >= m_interruptMicros && !peer.interrupted) {
                peer.interrupted = true;
                Event(kEventInterrupted, p, int32_t((m_disconnectMicros - quiet) / 1000));
            }
        }
    }

    SessionListener* m_listener;
    FrameSync m_sync;
    int32_t m_players;
    int32_t m_local;
    int32_t m_inputSize;
    bool m_manualStart;
    bool m_usePrefs;
    int64_t m_interruptMicros;
    int64_t m_disconnectMicros;
    std::vector<Prefs> m_prefs;  // per player
    std::vector<LostPlayer> m_lost;  // per player
    bool m_started = false;
    bool m_infoSent = false;
    bool m_running = false;
    bool m_rollingBack = false;
    bool m_rerun = false;
    int32_t m_delay = 0;
    int32_t m_localLast = -1;
    int32_t m_localSent = -1;  // local inputs up to this frame went out
    int32_t m_firstIncorrect = -1;
    int32_t m_lastFinal = -1;
    int32_t m_refused = 0;
    int32_t m_lastTimeSync = 0;
    int64_t m_latencyMicros = 0;
    struct Delayed {
        int64_t due;
        int32_t player;
        std::vector<uint8_t> packet;
    };
    std::deque<Delayed> m_delayed;
    uint32_t m_random;
    std::vector<Peer> m_peers;
    std::vector<InputSlot> m_inputs;  // kInputRing per player
    std::vector<InputSlot> m_used;    // what each simulated frame was given, kInputRing per player
    std::map<int32_t, uint32_t> m_finals;
    zbSocket m_socket;
};

}  // namespace

bool RollbackNet_ParsePlayers(const char* text, int32_t players, RollbackNetConfig* out, std::string* error) {
    RollbackNetConfig config;
    config.players = players;
    config.localPlayer = -1;
    const std::string all = text != nullptr ? text : "";
    size_t at = 0;
    int32_t index = 0;
    while (at <= all.size()) {
        const size_t comma = std::min(all.find(',', at), all.size());
        const std::string entry = all.substr(at, comma - at);
        const size_t colon = entry.rfind(':');
        std::string host = colon == std::string::npos ? "" : entry.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        const std::string portText = colon == std::string::npos ? "" : entry.substr(colon + 1);
        char* end = nullptr;
        const long port = strtol(portText.c_str(), &end, 10);
        if (host.empty() || portText.empty() || *end != '\0' || port < 1 || port > 65535) {
            *error = "player " + std::to_string(index) + " of the player list is not \"host:port\": \"" + entry + "\"";
            return false;
        }
        if (host == "local") {
            if (config.localPlayer >= 0) {
                *error = "the player list names more than one local player";
                return false;
            }
            config.localPlayer = index;
            config.localPort = int32_t(port);
        }
        config.hosts.push_back(host);
        config.ports.push_back(int32_t(port));
        ++index;
        at = comma + 1;
    }
    if (index != players) {
        *error = "the player list names " + std::to_string(index) + " players, not " + std::to_string(players);
        return false;
    }
    if (config.localPlayer < 0) {
        *error = "the player list has no \"local:port\" entry for this machine";
        return false;
    }
    config.inputSize = out->inputSize;
    config.manualStart = out->manualStart;
    config.usePrefs = out->usePrefs;
    *out = config;
    return true;
}

Backend* Backend_NewNetworked(SessionListener* listener, const RollbackNetConfig& config) {
    if (config.players < 2 || config.players > kNetMaxPlayers || config.localPlayer < 0 ||
        config.localPlayer >= config.players || config.hosts.size() != size_t(config.players) ||
        config.ports.size() != size_t(config.players)) {
        Console_Printf("Rollback: a networked session needs 2 to %d players, one of them local.\n", kNetMaxPlayers);
        return nullptr;
    }
    auto* backend = new NetworkedBackend(listener, config);
    if (!backend->Open(config)) {
        delete backend;
        return nullptr;
    }
    return backend;
}
