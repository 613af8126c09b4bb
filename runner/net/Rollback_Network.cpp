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
// Every datagram is checked before anything of it is used: it must come from
// the address and port of a player of this session, and its sender, shape
// and checksum must fit (NetPacket_Parse). Anything else is refused.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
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
constexpr int64_t kInterruptMicros = 2000000;
constexpr int64_t kDisconnectMicros = 10000000;
// Refused datagrams are logged up to this many per session.
constexpr int32_t kRefusalLines = 32;
// Final checksums kept for comparing with late peers.
constexpr int32_t kChecksumHistory = 128;

struct InputSlot {
    int32_t frame = -1;
    uint8_t bytes[kRollbackInputBytes] = {};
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
    bool disconnected = false;
    bool desyncReported = false;
    bool prefsConfirmed = false;  // it holds our current preferences
    std::map<int32_t, uint32_t> checksums;  // its final checksums ours are not final for yet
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
          m_prefs(size_t(config.players)),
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
        Receive();
        const int64_t now = Timing_Time();
        bool allSynced = true;
        for (int32_t p = 0; p < m_players; ++p) {
            Peer& peer = m_peers[size_t(p)];
            if (p == m_local || peer.synced || peer.disconnected) continue;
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
                if (p == m_local || peer.prefsConfirmed || peer.disconnected) continue;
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
        }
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
                if (p != m_local && !peer.disconnected && frame - peer.ackedByPeer >= kInputRing - kMaxPrediction) {
                    return kSessionInvalid;
                }
            }
            Slot(m_local, frame) = InputSlot{frame, {}};
            m_localLast = frame;
        }
        // An input already sent stays as sent (a frame run again after a
        // refused room change pushes once more): the others hold that one.
        if (frame <= m_localSent) return kSessionOk;
        InputSlot& slot = Slot(m_local, frame);
        for (int32_t i = 0; i < std::min(size, kRollbackInputBytes); ++i) slot.bytes[i] |= bytes[i];
        SendInputs();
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
        int32_t flags = 0;
        for (int32_t p = 0; p < m_players; ++p) {
            InputSlot& used = Used(p, frame);
            used.frame = frame;
            const Peer& peer = m_peers[size_t(p)];
            if (p != m_local && peer.disconnected) {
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

    void Send(int32_t player, const std::vector<uint8_t>& packet) {
        const Peer& peer = m_peers[size_t(player)];
        m_socket.SendTo(peer.address.c_str(), peer.port, packet.data(), int(packet.size()));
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
        if (peer.disconnected) return;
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
            if (p == m_local || peer.disconnected) continue;
            const int32_t first = std::max(peer.ackedByPeer + 1, m_localLast - kInputRing + 1);
            const int32_t count = std::clamp(m_localLast - first + 1, 0, kNetMaxInputsPerPacket);
            for (int32_t i = 0; i < count; ++i) {
                memcpy(bytes + size_t(i) * size_t(m_inputSize), Slot(m_local, first + i).bytes, size_t(m_inputSize));
            }
            Send(p, NetPacket_Input(m_local, m_players, m_inputSize, peer.lastFrame, std::max(first, 0), count, bytes,
                                    checksumFrame, checksum));
            if (count > 0) m_localSent = std::max(m_localSent, first + count - 1);
        }
    }

    void CheckTimeouts(int64_t now) {
        for (int32_t p = 0; p < m_players; ++p) {
            Peer& peer = m_peers[size_t(p)];
            if (p == m_local || peer.disconnected || peer.lastHeard == 0) continue;
            const int64_t quiet = now - peer.lastHeard;
            if (quiet >= kDisconnectMicros) {
                peer.disconnected = true;
                Event(kEventDisconnected, p);
            } else if (quiet >= kInterruptMicros && !peer.interrupted) {
                peer.interrupted = true;
                Event(kEventInterrupted, p, int32_t((kDisconnectMicros - quiet) / 1000));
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
    std::vector<Prefs> m_prefs;  // per player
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
