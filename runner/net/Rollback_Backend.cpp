// The local session backends: single player and the sync test. The sync
// test keeps its saved frames in the frame synchroniser (FrameSync): a ring
// of the last states with their Fletcher-32 checksums, saved and loaded
// through the listener.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "runner/base/DebuggerBreak.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_FrameSync.h"

namespace {

// Frames the sync test keeps states for.
constexpr int32_t kSyncTestFrames = 8;

// What both local backends share: the start and the preferences.
class LocalBackend : public Backend {
public:
    LocalBackend(SessionListener* listener, bool manualStart, bool usePrefs)
        : m_listener(listener), m_manualStart(manualStart), m_usePrefs(usePrefs) {}

    // Raises the running event once. Without manual start and preferences the first call does it;
    // with either one it waits for RequestStart, so preferences alone also hold the start back.
    // m_running is set after OnEvent returns, so inputs pushed from inside that event are still
    // answered with kSessionNotRunning.
    int32_t Idle() override {
        if (!m_running && ((!m_manualStart && !m_usePrefs) || m_started)) {
            SessionEvent event;
            event.code = kEventRunning;
            m_listener->OnEvent(event);
            m_running = true;
        }
        return kSessionOk;
    }
    int32_t RequestStart() override {
        if (m_usePrefs && !m_prefsSet) return kSessionInvalid;
        m_started = true;
        return kSessionOk;
    }
    int32_t SendChat(const char* text, int32_t recipient) override {
        SessionEvent event;
        event.code = kEventChat;
        event.player = 0;
        event.a = recipient;
        // A null text is sent as an empty one, and a longer text is cut to 127 bytes plus the
        // terminator.
        snprintf(event.text, sizeof event.text, "%s", text != nullptr ? text : "");
        m_listener->OnEvent(event);
        return kSessionOk;
    }

protected:
    // Hands one player's preferences to the listener as an event; nothing is kept here but
    // m_prefsSet. That flag is shared by the players, so one accepted block is enough for
    // RequestStart to succeed. Once the session runs, further preferences are refused.
    int32_t SendPrefs(const uint8_t* bytes, int32_t size, int32_t player) {
        if (!m_usePrefs || m_running) return kSessionInvalid;
        // Must come before the memcpy: event.prefs is a fixed array of kRollbackPrefsBytes.
        if (size < 0 || size > kRollbackPrefsBytes) return kSessionTooLarge;
        SessionEvent event;
        event.code = kEventPrefs;
        event.player = player;
        event.prefsSize = uint32_t(size);
        if (size > 0) memcpy(event.prefs, bytes, size_t(size));
        m_listener->OnEvent(event);
        m_prefsSet = true;
        return kSessionOk;
    }

    SessionListener* m_listener;
    bool m_running = false;
    bool m_manualStart;
    bool m_usePrefs;
    bool m_started = false;
    bool m_prefsSet = false;
};

class SinglePlayerBackend final : public LocalBackend {
public:
    using LocalBackend::LocalBackend;

    int32_t RegisterPlayer(int32_t, int32_t number, int32_t* handle) override {
        if (number != 1) return kSessionPlayerOutOfRange;
        *handle = 0;
        return kSessionOk;
    }
    int32_t PushLocalInput(int32_t, const uint8_t* bytes, int32_t size) override {
        if (!m_running) return kSessionNotRunning;
        // Inputs are merged with OR, so several pushes in one frame add up (0x01 then 0x04 gives
        // 0x05) until EndFrame clears them. A negative size copies nothing.
        for (int32_t i = 0; i < std::min(size, kRollbackInputBytes); ++i) m_input[i] |= bytes[i];
        return kSessionOk;
    }
    int32_t FetchInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override {
        memcpy(out, m_input, size_t(std::clamp(size, 0, kRollbackInputBytes)));
        *disconnectFlags = 0;
        return kSessionOk;
    }
    int32_t EndFrame() override {
        // Starts at -1, so the first finished frame is 0 and GetConfirmedFrame gives the last
        // finished frame.
        ++m_frame;
        memset(m_input, 0, sizeof m_input);
        return kSessionOk;
    }
    // There is no replay to hold back here; answering kSessionOk lets rollback_sync_on_frame
    // return true in single player too.
    int32_t MarkSyncFrame(bool) override { return kSessionOk; }
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t size) override { return SendPrefs(bytes, size, 0); }
    int32_t GetConfirmedFrame() override { return m_frame; }

private:
    int32_t m_frame = -1;
    uint8_t m_input[kRollbackInputBytes] = {};
};

// Runs each frame normally, then EndFrame loads the frame before it and has the listener run it
// again with the same inputs. Differing checksums mean that the simulation depends on something
// outside the saved state.
class SyncTestBackend final : public LocalBackend {
public:
    SyncTestBackend(SessionListener* listener, int32_t players, int32_t inputSize, bool manualStart, bool usePrefs)
        : LocalBackend(listener, manualStart, usePrefs),
          m_sync(listener, kSyncTestFrames),
          m_players(players),
          m_inputSize(std::clamp(inputSize, 0, kRollbackInputBytes)),
          m_current(size_t(players) * kRollbackInputBytes, 0),
          m_last(size_t(players) * kRollbackInputBytes, 0) {}

    int32_t RegisterPlayer(int32_t, int32_t number, int32_t* handle) override {
        if (number < 1 || number > m_players) return kSessionPlayerOutOfRange;
        *handle = number - 1;
        return kSessionOk;
    }
    int32_t PushLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override {
        if (!m_running) return kSessionNotRunning;
        if (handle < 0 || handle >= m_players) return kSessionPlayerOutOfRange;
        uint8_t* block = &m_current[size_t(handle) * kRollbackInputBytes];
        for (int32_t i = 0; i < std::min(size, kRollbackInputBytes); ++i) block[i] |= bytes[i];
        return kSessionOk;
    }
    int32_t FetchInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override {
        // The replay gets the inputs of the first pass, random bytes included; new ones would make
        // the two states differ for no fault of the game.
        if (m_rollingBack) {
            m_last = m_savedInputs;
        } else {
            // Frame 0 has no EndFrame before it to save a state, so its state is saved here,
            // before it is simulated.
            if (m_sync.FrameCount() == 0) m_sync.SaveCurrentFrame();
            if (m_randomInputs && m_players > 1) {
                // Player 0 keeps the real local input; random bytes overwrite whatever was pushed
                // for the others.
                for (int32_t p = 1; p < m_players; ++p) {
                    for (int32_t i = 0; i < m_inputSize; ++i) {
                        m_current[size_t(p) * kRollbackInputBytes + size_t(i)] = uint8_t(rand() & 0xFF);
                    }
                }
            }
            m_last = m_current;
        }
        // Packs the blocks from a stride of kRollbackInputBytes to one of m_inputSize: with 2-byte
        // inputs, player 2 is read at 60 and written at 4. It stops at the first player who does
        // not fit whole.
        for (int32_t p = 0; p < m_players; ++p) {
            const int32_t at = p * m_inputSize;
            if (at + m_inputSize > size) break;
            memcpy(out + at, &m_last[size_t(p) * kRollbackInputBytes], size_t(m_inputSize));
        }
        *disconnectFlags = 0;
        return kSessionOk;
    }
    // Closes a frame and, outside a replay, verifies it. AdvanceFrame below comes back into
    // FetchInputs and EndFrame while m_rollingBack is set, and the early return keeps that inner
    // call from starting another rollback.
    int32_t EndFrame() override {
        const int32_t previous = m_sync.FrameCount();
        m_sync.IncrementFrame();
        std::fill(m_current.begin(), m_current.end(), 0);
        if (m_rollingBack) return kSessionOk;

        // State, checksum and inputs are copied before the rollback, because afterwards LastSaved
        // gives the replay's state.
        const FrameSync::Saved* last = m_sync.LastSaved();
        m_savedFrame = m_sync.FrameCount();
        m_savedInputs = m_last;
        m_savedState = last->state;
        m_savedChecksum = last->checksum;
        // The marked frame and the one after it are not replayed; moving m_lastVerified on makes
        // the next rollback start behind them. With the initial mark of -1, the step from frame 0
        // to 1 matches the second test, so the first replay is the one from frame 1 to 2.
        if (previous == m_syncMark || previous == m_syncMark + 1) {
            m_lastVerified = m_sync.FrameCount();
            return kSessionOk;
        }
        if (m_sync.FrameCount() <= m_lastVerified) return kSessionOk;

        m_sync.LoadFrame(m_lastVerified);
        m_rollingBack = true;
        m_listener->AdvanceFrame();
        if (m_sync.FrameCount() != m_savedFrame) {
            fprintf(stderr, "Frame number %d does not match saved frame number %d\n", m_sync.FrameCount(), m_savedFrame);
            System_BreakIfDebuggerAttached();
        }
        const FrameSync::Saved* replayed = m_sync.LastSaved();
        // A mismatch is only reported: both states are logged and compared, and the session goes
        // on from the replayed state.
        if (replayed->checksum != m_savedChecksum) {
            m_listener->LogState("state-original.log", m_savedState.data(), m_savedState.size());
            m_listener->LogState("state-rollback.log", replayed->state.data(), replayed->state.size());
            m_listener->CompareStates(m_savedState.data(), m_savedState.size(), replayed->state.data(),
                                      replayed->state.size());
            fprintf(stderr, "Checksum for frame %d does not match saved (%u != %u)\n", m_savedFrame,
                    replayed->checksum, m_savedChecksum);
            System_BreakIfDebuggerAttached();
        }
        m_lastVerified = m_sync.FrameCount();
        m_rollingBack = false;
        return kSessionOk;
    }
    int32_t MarkSyncFrame(bool) override {
        m_syncMark = m_sync.FrameCount();
        return kSessionOk;
    }
    int32_t SetRandomInputs(bool on) override {
        m_randomInputs = on;
        return kSessionOk;
    }
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t size) override { return SendPrefs(bytes, size, 0); }
    int32_t SetPlayerPrefsFor(const uint8_t* bytes, int32_t size, int32_t player) override {
        return SendPrefs(bytes, size, player);
    }
    int32_t GetConfirmedFrame() override {
        // A frame counts as confirmed once it is being replayed: at frame 4 this gives 3 in the
        // first pass and 4 in the replay.
        return std::max(0, m_sync.FrameCount() - (m_rollingBack ? 0 : 1));
    }

private:
    FrameSync m_sync;
    int32_t m_players;
    int32_t m_inputSize;
    // The frame the next rollback loads. It trails the current one by a single frame, which is why
    // one set of saved inputs is enough.
    int32_t m_lastVerified = 0;
    int32_t m_syncMark = -1;
    bool m_rollingBack = false;
    bool m_randomInputs = true;
    std::vector<uint8_t> m_current;  // kRollbackInputBytes per player
    // What the latest FetchInputs gave out; EndFrame clears m_current but saves this for the
    // replay.
    std::vector<uint8_t> m_last;
    int32_t m_savedFrame = -1;
    uint32_t m_savedChecksum = 0;
    std::vector<uint8_t> m_savedState;
    std::vector<uint8_t> m_savedInputs;
};

}  // namespace

// The caller owns the result and deletes it.
Backend* Backend_NewSinglePlayer(SessionListener* listener, bool manualStart, bool usePrefs) {
    return new SinglePlayerBackend(listener, manualStart, usePrefs);
}

Backend* Backend_NewSyncTest(SessionListener* listener, int32_t players, int32_t inputSize, bool manualStart,
                             bool usePrefs) {
    // At least one player, since a negative count would turn into a huge buffer size in the
    // constructor.
    return new SyncTestBackend(listener, std::max(players, 1), inputSize, manualStart, usePrefs);
}
