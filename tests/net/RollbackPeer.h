// A networked rollback peer run by a test: a tiny deterministic game (a
// frame number and a value every input changes) on a networked backend,
// and free UDP ports on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/net/Rollback.h"

namespace rbtest {

// A UDP port on 127.0.0.1 that was free a moment ago.
inline int FreeUdpPort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    close(s);
    return port;
}

// The config of player `local` of a loopback session whose players receive on `ports`.
inline RollbackNetConfig LoopbackConfig(int32_t local, const std::vector<int>& ports, int32_t inputSize) {
    RollbackNetConfig c;
    c.players = int32_t(ports.size());
    c.localPlayer = local;
    c.localPort = ports[size_t(local)];
    for (int port : ports) {
        c.hosts.push_back("127.0.0.1");
        c.ports.push_back(port);
    }
    c.inputSize = inputSize;
    return c;
}

class TinyGame final : public SessionListener {
public:
    explicit TinyGame(const RollbackNetConfig& config) : m_players(config.players), m_inputSize(config.inputSize) {
        backend.reset(Backend_NewNetworked(this, config));
        local = config.localPlayer;
    }

    bool SaveState(std::vector<uint8_t>* state, std::vector<int32_t>* ids) override {
        state->resize(8);
        memcpy(state->data(), &frame, 4);
        memcpy(state->data() + 4, &value, 4);
        ids->clear();
        return true;
    }
    bool LoadState(const uint8_t* data, size_t size, const std::vector<int32_t>*) override {
        if (size != 8) return false;
        memcpy(&frame, data, 4);
        memcpy(&value, data + 4, 4);
        ++loads;
        return true;
    }
    void LogState(const char*, const uint8_t*, size_t) override {}
    void CompareStates(const uint8_t*, size_t, const uint8_t*, size_t) override {}
    bool AdvanceFrame() override {
        Step();
        return true;
    }
    bool OnEvent(const SessionEvent& e) override {
        events.push_back(e.code);
        if (e.code == kEventTimeSync) waits.push_back(e.a);
        if (e.code == kEventChat) chats.push_back({e.player, e.a, e.text});
        if (e.code == kEventDisconnected) disconnects.push_back({e.player, frame});
        if (e.code == kEventRunning) running = true;
        if (e.code == kEventPrefs) prefs[e.player].assign(e.prefs, e.prefs + e.prefsSize);
        return true;
    }

    // One frame of the game loop: the session's idle step, the local input
    // (its first byte changes every seven frames, its second with every
    // push), the step.
    void Frame() {
        backend->Idle();
        if (!running) return;
        uint8_t input[kRollbackInputBytes] = {uint8_t((frame / 7) * (local + 3)), uint8_t(pushes++)};
        if (backend->PushLocalInput(local, input, m_inputSize) == kSessionOk) Step();
    }

    void Step() {
        uint8_t inputs[4 * kRollbackInputBytes] = {};
        int32_t flags = 0;
        backend->FetchInputs(inputs, m_inputSize * m_players, &flags);
        for (int32_t i = 0; i < m_inputSize * m_players; ++i) value = value * 31 + inputs[i] + uint32_t(i);
        if (plantFrom >= 0 && frame >= plantFrom) value ^= 0x100;
        history[frame] = value;
        // A room change asks the session first; refused, the frame is not
        // ended, as the runner does it.
        if (frame == roomChangeAt && backend->MarkSyncFrame(true) != kSessionOk) {
            ++syncRefusals;
            return;
        }
        ++frame;
        backend->EndFrame();
    }

    std::unique_ptr<Backend> backend;
    int32_t local = 0;
    int32_t frame = 0;
    uint32_t value = 1;
    int32_t loads = 0;
    int32_t pushes = 0;
    int32_t plantFrom = -1;  // from this frame on the game drifts
    int32_t roomChangeAt = -1;  // the frame whose step changes rooms
    int32_t syncRefusals = 0;
    bool running = false;
    std::vector<int32_t> events;
    std::map<int32_t, uint32_t> history;  // value after each frame's step
    std::map<int32_t, std::vector<uint8_t>> prefs;  // reported preferences by player
    std::vector<int32_t> waits;  // frames of each time-sync wait
    struct Chat {
        int32_t from;
        int32_t to;
        std::string text;
        bool operator==(const Chat& o) const { return from == o.from && to == o.to && text == o.text; }
    };
    std::vector<Chat> chats;
    struct Disconnect {
        int32_t player;
        int32_t frame;  // the frame being simulated when it was reported
    };
    std::vector<Disconnect> disconnects;

private:
    int32_t m_players;
    int32_t m_inputSize;
};

}  // namespace rbtest
