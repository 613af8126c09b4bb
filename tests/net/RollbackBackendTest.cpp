// The session backends on a listener that records what they report, and
// the runner's listener turning session events into rollback events.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "runner/code/Code_Object.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_State.h"
#include "runner/sprite/Sprite.h"
#include "tests/net/RollbackFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

// Records events; states are a counter the backend cannot tell from a game.
class Recorder final : public SessionListener {
public:
    // The saved state is two bytes, the frame and then the drift, both cut to 8 bits. A replay
    // that lands on the same frame with another drift therefore gives different bytes, which is
    // how a desync is planted.
    bool SaveState(std::vector<uint8_t>* state, std::vector<int32_t>* ids) override {
        state->assign({uint8_t(frame), uint8_t(drift)});
        ids->clear();
        return true;
    }
    // Restores the frame and leaves the drift as it is. A drift that AdvanceFrame adds during a
    // replay thus survives into the state saved after it and shows as a difference.
    bool LoadState(const uint8_t* data, size_t, const std::vector<int32_t>*) override {
        frame = data[0];
        ++loads;
        return true;
    }
    void LogState(const char* label, const uint8_t*, size_t) override { logs.push_back(label); }
    void CompareStates(const uint8_t*, size_t, const uint8_t*, size_t) override { ++compares; }
    // Called by the backend to run a frame again. It keeps the order of the tests' own loops:
    // fetch the inputs, step the counter, end the frame. The buffer has room for three players, so
    // players must not exceed 3, and inputSize and players must match what the backend was made
    // with.
    bool AdvanceFrame() override {
        uint8_t inputs[3 * kRollbackInputBytes];
        int32_t flags = 0;
        backend->FetchInputs(inputs, inputSize * players, &flags);
        replayed.assign(inputs, inputs + inputSize * players);
        ++frame;
        // The drift grows here and not in the frames a test steps by hand, so a first run and its
        // replay end in different states.
        if (planted) ++drift;
        backend->EndFrame();
        return true;
    }
    // The sizes and players of preference events go into two lists in step with each other, so
    // entry i of both belongs to the same event.
    bool OnEvent(const SessionEvent& e) override {
        events.push_back(e.code);
        if (e.code == kEventPrefs) {
            prefsSizes.push_back(int32_t(e.prefsSize));
            prefsPlayers.push_back(e.player);
        }
        return true;
    }

    // AdvanceFrame calls through this, so a test whose backend replays frames sets it before the
    // first frame.
    Backend* backend = nullptr;
    int32_t inputSize = 1;
    int32_t players = 1;
    int32_t frame = 0;
    int32_t drift = 0;
    bool planted = false;
    int32_t loads = 0;
    int32_t compares = 0;
    std::vector<int32_t> events;
    std::vector<int32_t> prefsSizes;
    std::vector<int32_t> prefsPlayers;
    // These are the pointers as passed, not copies, so a label has to outlive the checks made on
    // it.
    std::vector<const char*> logs;
    // The inputs of the latest replay, all players in a row; a test clears it first to see whether
    // a replay took place.
    std::vector<uint8_t> replayed;
};

// Players are registered by a number counted from 1 and get a handle counted from 0: number 1
// becomes handle 0, and number 2 is out of range in a session of one.
TEST(RollbackBackend, SinglePlayerRunsAtItsFirstIdleAndCombinesPushes) {
    Recorder r;
    Backend* b = Backend_NewSinglePlayer(&r, false, false);
    const uint8_t one = 0x01, two = 0x02;
    EXPECT_EQ(b->PushLocalInput(0, &one, 1), kSessionNotRunning);
    int32_t handle = -1;
    EXPECT_EQ(b->RegisterPlayer(0, 2, &handle), kSessionPlayerOutOfRange);
    EXPECT_EQ(b->RegisterPlayer(0, 1, &handle), kSessionOk);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(b->Idle(), kSessionOk);
    EXPECT_EQ(r.events, std::vector<int32_t>{kEventRunning});
    // A second idle must add no event, since running is reported once.
    b->Idle();
    EXPECT_EQ(r.events.size(), 1u);
    // Two pushes within one frame are merged instead of the later one replacing the earlier: 0x01
    // and 0x02 are fetched as 0x03.
    EXPECT_EQ(b->PushLocalInput(0, &one, 1), kSessionOk);
    EXPECT_EQ(b->PushLocalInput(0, &two, 1), kSessionOk);
    uint8_t got = 0;
    int32_t flags = -1;
    EXPECT_EQ(b->FetchInputs(&got, 1, &flags), kSessionOk);
    EXPECT_EQ(got, 0x03);
    EXPECT_EQ(flags, 0);
    // No frame is confirmed until the first has ended, hence -1 here and 0 after EndFrame.
    EXPECT_EQ(b->GetConfirmedFrame(), -1);
    b->EndFrame();
    // The pushed input belongs to the frame that ended; with no new push the next frame reads 0.
    b->FetchInputs(&got, 1, &flags);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(b->GetConfirmedFrame(), 0);
    EXPECT_EQ(b->SetRandomInputs(true), kSessionUnsupported);
    delete b;
}

// With preferences in use the order is fixed: set them, ask for the start, then idle until
// running. A start asked for too early is invalid, and so are preferences set once the session
// runs. The size limit is 800 bytes, tested on both sides with 800 and 801.
TEST(RollbackBackend, PreferencesComeBeforeTheStart) {
    Recorder r;
    Backend* b = Backend_NewSinglePlayer(&r, false, true);
    std::vector<uint8_t> prefs(801, 7);
    EXPECT_EQ(b->RequestStart(), kSessionInvalid);
    EXPECT_EQ(b->SetPlayerPrefs(prefs.data(), 801), kSessionTooLarge);
    EXPECT_EQ(b->SetPlayerPrefs(prefs.data(), 800), kSessionOk);
    EXPECT_EQ(r.prefsSizes, std::vector<int32_t>{800});
    b->Idle();
    EXPECT_TRUE(r.events.size() == 1);  // not running before the start is asked for
    EXPECT_EQ(b->RequestStart(), kSessionOk);
    b->Idle();
    EXPECT_EQ(r.events.back(), kEventRunning);
    EXPECT_EQ(b->SetPlayerPrefs(prefs.data(), 8), kSessionInvalid);
    delete b;
}

// A sync test takes the local player's preferences as player 0's and the
// defaults of every local player as that player's; a single-player session
// has only the one player and no per-player form.
TEST(RollbackBackend, PreferencesGoToThePlayerTheyAreFor) {
    const uint8_t prefs[4] = {1, 2, 3, 4};
    Recorder sync;
    Backend* b = Backend_NewSyncTest(&sync, 3, 1, false, true);
    EXPECT_EQ(b->SetPlayerPrefsFor(prefs, 4, 2), kSessionOk);
    EXPECT_EQ(b->SetPlayerPrefs(prefs, 3), kSessionOk);
    // The events come in the order of the calls: four bytes for player 2, then the local player's
    // three bytes for player 0.
    EXPECT_EQ(sync.prefsPlayers, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(sync.prefsSizes, (std::vector<int32_t>{4, 3}));
    delete b;
    Recorder single;
    b = Backend_NewSinglePlayer(&single, false, true);
    EXPECT_EQ(b->SetPlayerPrefsFor(prefs, 4, 0), kSessionUnsupported);
    EXPECT_EQ(b->SetPlayerPrefs(prefs, 4), kSessionOk);
    // The list holds one entry, so the unsupported per-player call reported nothing.
    EXPECT_EQ(single.prefsPlayers, std::vector<int32_t>{0});
    delete b;
}

// Runs a sync test whose second frame comes out differently when replayed.
void RunADesynchronisedFrame() {
    // The first frame ends without drift. The second is stepped by hand to state {2, 0}; its
    // replay starts again from frame 1 and adds one to the drift, giving {2, 1}, and the two do
    // not match.
    Recorder r;
    Backend* b = Backend_NewSyncTest(&r, 1, 1, false, false);
    r.backend = b;
    b->Idle();
    uint8_t input = 0;
    int32_t flags = 0;
    for (int frame = 0; frame < 2; ++frame) {
        r.planted = frame == 1;
        b->FetchInputs(&input, 1, &flags);
        ++r.frame;
        b->EndFrame();
    }
    delete b;
}

// The traced process of the case below: a process of its own, which asks this
// program to trace it and stops until it does.
int DesyncUnderATracer() {
    // The parent becomes the tracer. Exit code 3 tells a failed request apart from a run that
    // ended normally with 0.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 3;
    // Stops at a known point before the desync, so the parent sees this stop first and can tell it
    // from the trap.
    raise(SIGSTOP);
    RunADesynchronisedFrame();
    return 0;
}
const bool kDesyncUnderATracerRegistered = testchild::Register("desync-under-a-tracer", DesyncUnderATracer);

// A desynchronised frame stops in an attached debugger: run under a tracer
// (this test, through ptrace), the report raises SIGTRAP, and the frame is
// counted as checked once the tracer lets the program go on.
TEST(RollbackBackend, ADesyncStopsInAnAttachedDebugger) {
    // The name must be the one registered above; the child then runs DesyncUnderATracer.
    const pid_t child = testchild::Spawn("desync-under-a-tracer", {});
    ASSERT_GE(child, 0);
    int status = 0;
    // Each wait is bounded; a child that outlives one is killed and named.
    auto next = [&](const char* step) {
        // A result of 0 means that nothing changed in 30 s. The outcome is returned as a bool
        // because gtest's ASSERT macros work only in functions returning void; the caller asserts
        // on it.
        const pid_t changed = testchild::WaitFor(child, &status, 30);
        if (changed == 0) testchild::Kill(child);
        EXPECT_EQ(changed, child) << "the traced child did not get past this within 30 s: " << step;
        return changed == child;
    };
    ASSERT_TRUE(next("its first stop"));
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    ASSERT_EQ(WSTOPSIG(status), SIGSTOP);
    // A null last argument lets the child go on without delivering the SIGSTOP, so it does not
    // stop a second time.
    ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);
    ASSERT_TRUE(next("the desynchronised frame's trap"));
    // Kept in a variable because the next wait overwrites status. If the child has ended instead,
    // there is no stop to continue from, and status already holds its end.
    const bool trapped = WIFSTOPPED(status) && WSTOPSIG(status) == SIGTRAP;
    EXPECT_TRUE(trapped) << "the child ended without stopping, status " << status;
    if (trapped) {
        // Delivering SIGTRAP would end the child by the signal's default action, and it could not
        // reach its normal exit.
        ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);  // the trap is not delivered
        ASSERT_TRUE(next("its end"));
    }
    testchild::ForgetSteps(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Untraced, the same report goes on without stopping.
    RunADesynchronisedFrame();
}

// Three players with two input bytes give records of six bytes. Player number 3 becomes handle 2,
// and number 4 is out of range.
TEST(RollbackBackend, SyncTestReplaysEachFrameWithTheSameInputs) {
    Recorder r;
    r.players = 3;
    r.inputSize = 2;
    Backend* b = Backend_NewSyncTest(&r, 3, 2, false, false);
    r.backend = b;
    int32_t handle = -1;
    EXPECT_EQ(b->RegisterPlayer(1, 3, &handle), kSessionOk);
    EXPECT_EQ(handle, 2);
    EXPECT_EQ(b->RegisterPlayer(1, 4, &handle), kSessionPlayerOutOfRange);
    b->Idle();
    EXPECT_EQ(b->GetConfirmedFrame(), 0);
    for (int frame = 0; frame < 6; ++frame) {
        // The second byte is the frame number, so a replay fed with another frame's inputs would
        // be noticed.
        const uint8_t mine[2] = {0x5A, uint8_t(frame)};
        ASSERT_EQ(b->PushLocalInput(0, mine, 2), kSessionOk);
        uint8_t inputs[6];
        int32_t flags = 0;
        b->FetchInputs(inputs, 6, &flags);
        EXPECT_EQ(inputs[0], 0x5A);
        EXPECT_EQ(inputs[1], frame);
        ++r.frame;
        // Cleared before EndFrame, so whatever it holds afterwards comes from the replay made
        // inside that call.
        r.replayed.clear();
        b->EndFrame();
        // From the second frame on, the frame is run again with what it was given.
        if (frame >= 1) EXPECT_EQ(r.replayed, std::vector<uint8_t>(inputs, inputs + 6)) << frame;
    }
    // Six frames were run and the first is not replayed, which leaves five loads. Equal states are
    // not reported, so there are no comparisons, and the last confirmed frame is 5, counted from
    // 0.
    EXPECT_EQ(r.loads, 5);
    EXPECT_EQ(r.compares, 0);
    EXPECT_EQ(b->GetConfirmedFrame(), 5);

    // A state that comes out differently the second time is logged and compared.
    r.planted = true;
    uint8_t inputs[6];
    int32_t flags = 0;
    b->FetchInputs(inputs, 6, &flags);
    ++r.frame;
    // The hand-made step gives {7, 0} and the replay {7, 1}. The log of the first run comes before
    // that of the replay.
    b->EndFrame();
    EXPECT_EQ(r.compares, 1);
    ASSERT_EQ(r.logs.size(), 2u);
    EXPECT_STREQ(r.logs[0], "state-original.log");
    EXPECT_STREQ(r.logs[1], "state-rollback.log");
    delete b;
}

TEST(RollbackBackend, TheTwoFramesAfterASyncMarkAreNotChecked) {
    Recorder r;
    Backend* b = Backend_NewSyncTest(&r, 1, 1, false, false);
    r.backend = b;
    b->Idle();
    uint8_t input = 0;
    int32_t flags = 0;
    auto frame = [&] {
        b->FetchInputs(&input, 1, &flags);
        ++r.frame;
        b->EndFrame();
    };
    frame();
    frame();
    // The baseline after two frames. The mark suspends the checks of the third and fourth frames,
    // so the count stays; the fifth frame adds one load again.
    const int32_t loads = r.loads;
    EXPECT_EQ(b->MarkSyncFrame(true), kSessionOk);
    frame();
    frame();
    EXPECT_EQ(r.loads, loads);
    frame();
    EXPECT_EQ(r.loads, loads + 1);
    delete b;
}

// Drives the runner's own listener directly, with no backend behind it: each case hands it events
// or states and looks at the rollback state and the console.
class Listener : public rbtest::RollbackGame {
protected:
    void SetUp() override {
        RollbackGame::SetUp();
        ASSERT_TRUE(LoadRollback({rbtest::Obj{"oThing"}}));
    }
    // The meaning of a and b depends on the code: for synchronizing they are the step and the
    // total, for player information b is the frame, and for chat a is the recipient.
    SessionEvent Event(int32_t code, int32_t player = 0, int32_t a = 0, int32_t b = 0) {
        SessionEvent e;
        e.code = code;
        e.player = player;
        e.a = a;
        e.b = b;
        return e;
    }
};

TEST_F(Listener, EventsReachGameCodeWithTheirParameters) {
    SessionListener* l = Rollback_GetSessionListener();
    l->OnEvent(Event(kEventSynchronizing, 2, 1, 4));
    EXPECT_TRUE(console.Has("Synchronizing with player 2, progress: 25%\n"));
    EXPECT_EQ(Rollback_State().eventId, kEventSynchronizing);
    ZBObjectBase* param = Rollback_State().eventParam;
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(Value_AsReal(param->FindVarByName("total")), 4);

    // Without this the first progress line would still be found. Step 2 of 4 sets the event but
    // prints no progress.
    console.text.clear();
    l->OnEvent(Event(kEventSynchronizing, 2, 2, 4));
    EXPECT_FALSE(console.Has("progress"));
    EXPECT_EQ(Rollback_State().eventId, kEventSynchronizing);

    SessionEvent chat = Event(kEventChat, 0, -1);
    snprintf(chat.text, sizeof chat.text, "hello");
    l->OnEvent(chat);
    EXPECT_TRUE(console.Has("Received chat message from player 0 to everyone: \"hello\".\n"));
    EXPECT_EQ(Value_AsReal(Rollback_State().eventParam->FindVarByName("to")), -1);

    l->OnEvent(Event(kEventPlayerInfo, 1, 2, 120));
    EXPECT_EQ(Rollback_State().currentFrame, 120);
    EXPECT_TRUE(Rollback_State().lateJoin);
    EXPECT_TRUE(Rollback_State().connected);

    // A full game is not handled on the spot; the listener records that a reset is wanted.
    l->OnEvent(Event(kEventGameFull));
    EXPECT_TRUE(Rollback_State().resetRequested);
}

// The fixture's layer is called "Instances", so this name finds none. The problem is printed, and
// the event is still passed on.
TEST_F(Listener, ThePlayerJoinedEventNeedsALayer) {
    Rollback_State().playerLayerName = "Nowhere";
    Rollback_GetSessionListener()->OnEvent(Event(kEventPlayerJoined, 1));
    EXPECT_TRUE(console.Has("Could not get the layer to create players."));
    EXPECT_EQ(Rollback_State().eventId, kEventPlayerJoined);
}

TEST_F(Listener, LoggedStatesShowTheirSummaryAndBytes) {
    std::vector<uint8_t> state(33, 0);
    state[0] = 3;
    Rollback_GetSessionListener()->LogState("x", state.data(), 33);
    EXPECT_TRUE(console.Has("current frame: 3, current room: 0\n"));
    EXPECT_TRUE(console.Has("number of instances: 0\n"));
    // 32 bytes on the first line, one on the second.
    const size_t first = console.text.find("03 00 00");
    ASSERT_NE(first, std::string::npos);
    const size_t lineEnd = console.text.find('\n', first);
    // Each byte takes three characters, two hex digits and a space, so a full line of 32 bytes is
    // 96 characters long.
    EXPECT_EQ(lineEnd - first, 32u * 3);
    EXPECT_EQ(console.text.substr(lineEnd + 1, 4), "00 \n");
}

TEST_F(Listener, StatesCompressAndDecompressIntoReleasableBlocks) {
    SessionListener* l = Rollback_GetSessionListener();
    // A saved state of the running room, with enough repetition to shrink.
    CInstance* a = Create(0, 10, 20);
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> state;
    std::vector<int32_t> ids;
    ASSERT_TRUE(l->SaveState(&state, &ids));
    // The added zeros compress well, which makes the size comparison below hold whatever the saved
    // state contains.
    state.resize(state.size() + 4096, 0);

    uint8_t* packed = nullptr;
    size_t packedSize = 0;
    ASSERT_TRUE(l->CompressState(state.data(), state.size(), &packed, &packedSize));
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packedSize, state.size());
    uint8_t* unpacked = nullptr;
    size_t unpackedSize = 0;
    ASSERT_TRUE(l->DecompressState(packed, packedSize, &unpacked, &unpackedSize));
    ASSERT_EQ(unpackedSize, state.size());
    EXPECT_EQ(std::vector<uint8_t>(unpacked, unpacked + unpackedSize), state);
    // Both blocks belong to the caller and go back through the listener that made them.
    l->Release(packed);
    l->Release(unpacked);

    // No result: nothing to pack, bytes that are no zlib stream, a stream cut short.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        bool compress;
        const uint8_t* bytes;
        size_t size;
    } cases[] = {
        {"empty compress", true, state.data(), 0},
        {"empty decompress", false, state.data(), 0},
        {"junk", false, junk, sizeof junk},
    };
    for (const Case& c : cases) {
        // The outputs start as a non-null pointer and 99, so null and 0 afterwards prove that the
        // failing call set them itself.
        uint8_t sentinel = 0;
        uint8_t* out = &sentinel;
        size_t outSize = 99;
        const bool made = c.compress ? l->CompressState(c.bytes, c.size, &out, &outSize)
                                     : l->DecompressState(c.bytes, c.size, &out, &outSize);
        EXPECT_FALSE(made) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        EXPECT_EQ(outSize, 0u) << c.what;
    }
    ASSERT_TRUE(l->CompressState(state.data(), state.size(), &packed, &packedSize));
    uint8_t* out = nullptr;
    size_t outSize = 0;
    // Half of a valid stream starts correctly but never reaches its end, so it must yield no
    // block.
    EXPECT_FALSE(l->DecompressState(packed, packedSize / 2, &out, &outSize));
    EXPECT_EQ(out, nullptr);
    l->Release(packed);
}

TEST_F(Listener, AllocatedBlocksAreWritableAndReleased) {
    SessionListener* l = Rollback_GetSessionListener();
    auto* block = static_cast<uint8_t*>(l->Allocate(256));
    ASSERT_NE(block, nullptr);
    memset(block, 0xab, 256);
    EXPECT_EQ(block[255], 0xab);
    l->Release(block);
    // Releasing null is allowed and must do nothing harmful.
    l->Release(nullptr);
}

TEST_F(Listener, PlayersAreReadyOnceEachHasARealAvatarOrTheGameRuns) {
    SessionListener* l = Rollback_GetSessionListener();
    RollbackSessionState& s = Rollback_State();
    // A real avatar is stood for by a 32 x 32 sprite; an untouched empty sprite is 1 x 1 and does
    // not count as one. One such player is enough to hold back the start, in either position.
    const int32_t avatar = Sprite_CreateEmpty();
    Sprite_Get(avatar)->width = Sprite_Get(avatar)->height = 32;
    const int32_t placeholder = Sprite_CreateEmpty();
    ASSERT_EQ(Sprite_Get(placeholder)->width, 1);
    ASSERT_EQ(Sprite_Get(placeholder)->height, 1);

    EXPECT_TRUE(l->PlayersReady());  // nobody to wait for
    s.playerInstances = {{0, -1}, {1, -1}};
    EXPECT_FALSE(l->PlayersReady());  // no player information yet
    struct Case {
        int32_t first, second;
        bool ready;
    } cases[] = {
        {avatar, avatar, true},
        {avatar, -1, false},
        {avatar, placeholder, false},
        {placeholder, avatar, false},
        {avatar, 9999, false},  // no such sprite
    };
    for (const Case& c : cases) {
        s.playerInfos[0].avatarSprite = c.first;
        s.playerInfos[1].avatarSprite = c.second;
        EXPECT_EQ(l->PlayersReady(), c.ready) << c.first << " " << c.second;
    }
    // The last case left the players not ready, so the change to ready comes from this flag alone.
    s.running = true;
    EXPECT_TRUE(l->PlayersReady());
}

}  // namespace
