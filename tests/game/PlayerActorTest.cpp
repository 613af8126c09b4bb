// The player-side actors run in the runner frame by frame on the stand-in
// package: the tag-team trigger, the two-player camera target, the player's
// contacts with button-prompt triggers, file-select pads and stage entries,
// the enemy projectile parent, the player projectiles, and the tutorial
// turtle and ghost.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"

// Places player-side actors on the stage, advances whole frames, and checks the fields and globals
// the actors leave behind. Where an actor hands work to a script, a test swaps that script for a
// recorder, which appends to the shared list g_calls instead of doing the work; CallsOf then picks
// out the calls by name. A swap has to be installed before the step whose calls it should catch,
// and it lasts until the fixture's TearDown. PlayerActor holds the swaps and the placing helpers,
// and the fixtures derived from it add the globals and actors of their own area. Table-driven
// tests destroy their instances after each row, so one row's actors do not touch the next row's.
KWL_BUILTIN(instance_find);

namespace {

// Calls of the scripts the actors hand their work to, by name, each with its
// arguments as numbers (asset references as their index, undefined as NaN)
// and the id of the instance that made the call.
struct Call {
    std::string script;
    std::vector<double> args;
    double self;
};
std::vector<Call> g_calls;

// Trailing NaN entries are dropped, so a call that passes undefined for its last arguments
// compares equal to the short list a test writes. A NaN between real numbers stays, and because
// NaN equals nothing, comparing such a list as a whole fails; check its entries one by one
// instead.
void Record(const char* script, kwl::Frame& f, int argc, RValue** argv) {
    Call call{script, {}, ToReal(f.self[id])};
    for (int n = 0; n < argc; ++n) {
        Val v(argv[n]);
        // Strings become NaN as well, so a test can see that an argument was there, if a number
        // follows it, but not what its text was.
        call.args.push_back(IsUndefined(v) || IsString(v) ? std::nan("") : ToReal(v));
    }
    while (!call.args.empty() && std::isnan(call.args.back())) call.args.pop_back();
    g_calls.push_back(call);
}
// Returns copies in the order the calls were made, so clearing g_calls later leaves the result
// intact. A script that was not called, or not swapped for its recorder, gives an empty list.
std::vector<Call> CallsOf(const std::string& script) {
    std::vector<Call> found;
    for (const Call& c : g_calls) {
        if (c.script == script) found.push_back(c);
    }
    return found;
}

}  // namespace

// The macro's argument is used both for the routine's name and, as text, for the entry in g_calls:
// ACTOR_RECORDER(sfx_Play) defines actortest_sfx_Play, whose calls CallsOf("sfx_Play") finds.
// Defining a recorder changes nothing until a fixture's Record installs it. Callers get -1 as the
// result.
#define ACTOR_RECORDER(name)                                                  \
    KWL_ROUTINE_NAMED(actortest_##name, "actortest_" #name, 9) {              \
        Record(#name, *this, m_argumentCount, m_arguments);                   \
        Return(-1);                                                           \
    }
ACTOR_RECORDER(sfx_Play)
ACTOR_RECORDER(reset_Actions)
ACTOR_RECORDER(action_TagTeam)
ACTOR_RECORDER(music_Fade)
ACTOR_RECORDER(gamepad_Vibrate_Stop)
ACTOR_RECORDER(enemy_Damage)
ACTOR_RECORDER(collision_Destructible)
ACTOR_RECORDER(collision_Projectile_Player)
ACTOR_RECORDER(action_Attack_Success)
ACTOR_RECORDER(action_Jump)
ACTOR_RECORDER(player_Heal)
ACTOR_RECORDER(tutorial_Outcome)

namespace {

constexpr int32_t kPlayerTwo = 698;

class PlayerActor : public Stage {
protected:
    // g_calls is shared by the whole program and would otherwise still hold the calls of the test
    // before. The pause globals start at 0 because a held player or a paused game stops the
    // contacts tested below; tests of pausing set them again.
    void SetUp() override {
        Stage::SetUp();
        g_calls.clear();
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::room_JustStarted] = 0;
    }
    // The swaps are destroyed here, before the base fixture tears down. Left to the member's own
    // destruction, they would outlive Stage::TearDown.
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // Inside the fixtures this name hides the free function Record, which the recorder routines
    // call. The swap is kept in m_swaps because it must live past this call; a local one would end
    // before the first step.
    void Record(kwl::Script& script, KwlRoutine recorder) {
        m_swaps.push_back(std::make_unique<Swap>(script, recorder));
    }
    // A placed instance with a 16 x 16 collision box, which its create
    // events already see.
    Val Placed(double x, double y, int32_t object) {
        Val box = frame->Struct();
        box[sprite_index] = Spr(kBox);
        return frame->Call(fn::instance_create_depth, x, y, 0, Obj(object), box);
    }
    // The second player's character, with what the first one gets.
    Val SecondPlayer(double x, double y) {
        // An ordinary player is made only as a source of values: the listed fields are copied from
        // it, then it is destroyed so that it does not take part as a third character. A field
        // outside the list keeps what the object's own creation gave it, so a test that depends on
        // one must set it, as Ready does for the camera tests.
        Val inst = Player(x, y, 1);
        Val second = Actor(x, y, kPlayerTwo);
        for (kwl::Var* v : {&player, &isPlayer, &isDying, &state, &baseState, &hasControl, &hasCompanion,
                            &isCompanion, &camera_TravelDistance, &last_PosX, &last_PosY, &otherPlayer}) {
            Of(second)[*v] = Of(inst)[*v];
        }
        frame->Call(fn::instance_destroy, inst);
        return second;
    }
    // A value that is not a string yields a fixed marker, so a comparison with expected text fails
    // plainly when a number is found.
    std::string Text(const Val& v) { return IsString(v) ? Value_GetText(v.get()) : "<not text>"; }
    // The instance of an object that a `with` over it visits first and last.
    Val FirstOf(int32_t object) {
        // The visiting order belongs to the runner, so tests ask for the first and last instance
        // instead of assuming it follows the order of creation. With no instance the loop body
        // does not run and the result is -4.
        for (auto each : frame->With(Obj(object))) return frame->self[id];
        return -4;
    }
    Val LastOf(int32_t object) {
        // Overwritten on each visit, so the final one remains; -4 survives only when the object
        // has no instance.
        Val last = -4;
        for (auto each : frame->With(Obj(object))) last = frame->self[id];
        return last;
    }
    std::vector<std::unique_ptr<Swap>> m_swaps;
};

// ---- tag-team trigger ----

TEST_F(PlayerActor, TheTagTeamTriggerFiresOnceTheStepAfterATouch) {
    Record(reset_Actions, actortest_reset_Actions);
    Record(action_TagTeam, actortest_action_TagTeam);
    Val trigger = Placed(100, 100, a::oTagTeam);
    Val leader = Player(100, 100, 0);
    Of(leader)[hasCompanion] = 1;
    Val alone = Player(300, 100, 0);
    // Held players arm nothing.
    global[g::pause_Player] = 1;
    // Two steps, because a touch takes one step to arm and another to fire. A trigger armed
    // despite the hold would show itself by the second.
    Step(2);
    EXPECT_TRUE(Active(trigger));
    EXPECT_TRUE(g_calls.empty());
    // The touch arms the alarm; the next step runs it once for every player.
    global[g::pause_Player] = 0;
    Step();
    EXPECT_TRUE(Active(trigger));
    Step();
    EXPECT_FALSE(Active(trigger));
    EXPECT_EQ(V(leader, state), 24);
    EXPECT_EQ(V(alone, state), 24);
    EXPECT_EQ(V(leader, last_GroundY), 80);
    EXPECT_EQ(V(alone, last_GroundY), 80);
    const double leaderId = V(leader, id);
    // Both players are put in state 24, even the one 200 pixels from the trigger, but the scripts
    // are called once and only for the player with hasCompanion set.
    for (const char* script : {"reset_Actions", "action_TagTeam"}) {
        auto calls = CallsOf(script);
        ASSERT_EQ(calls.size(), 1u) << script;
        EXPECT_EQ(calls[0].self, leaderId) << script;
    }
    Step(2);
    EXPECT_EQ(CallsOf("action_TagTeam").size(), 1u);
}

// ---- button-prompt triggers ----

class ButtonPrompt : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        Record(sfx_Play, actortest_sfx_Play);
        global[g::option_Debug_Presentation] = 0;
    }
    // The window is the number of counted contact frames before the trigger may activate, kept in
    // collisionClear and run down to 0. Condition -1 accepts any player, and -4 as collisionTarget
    // means none yet. A test that needs another condition sets it afterwards.
    Val Trigger(double window) {
        Val t = Placed(100, 100, a::oButtonPrompt);
        Of(t)[isUnlocked] = 1;
        Of(t)[isActive] = 0;
        Of(t)[condition] = -1;
        Of(t)[collisionClear] = window;
        Of(t)[mute] = 0;
        Of(t)[collisionTarget] = -4;
        return t;
    }
    // Puts the player right on the trigger. onGround has to be set, since contact in the air
    // counts only in the special cases listed in the condition table.
    Val Standing() {
        Val p = Player(100, 100, 0);
        Of(p)[onGround] = 1;
        return p;
    }
};

TEST_F(ButtonPrompt, CountedFramesActivateTheTriggerWithItsSound) {
    Val t = Trigger(2);
    Val p = Standing();
    // With a window of 2 the first two steps count 2 to 1 to 0 and activate nothing; it takes a
    // third contact, finding the count at 0, to switch the trigger on.
    Step(2);
    EXPECT_EQ(V(t, collisionClear), 0);
    EXPECT_EQ(V(t, isActive), 0);
    Step();
    EXPECT_EQ(V(t, isActive), 1);
    EXPECT_EQ(V(t, collisionTarget), V(p, id));
    auto sounds = CallsOf("sfx_Play");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (std::vector<double>{381, 70, 0, 0.5}));
    // Active, the contact does nothing more.
    Step(2);
    EXPECT_EQ(CallsOf("sfx_Play").size(), 1u);
}

TEST_F(ButtonPrompt, OnlyFramesMeetingTheConditionAndFootingCount) {
    struct Case {
        const char* what;
        // Small values such as 7 are given as plain numbers, while 476 and 495 are turned into
        // object references below, because the trigger tells the two kinds apart.
        double condition;  // an object index as a reference when above 100
        double isDuck, state, baseState, onGround, mount, isPlayer, pauseAll;
        bool counts;
    };
    // Rows come in near pairs, so a failure points at one rule. Duck and turtle in state 7 differ
    // only in isDuck, duck in state 7 and in state 0 only in state, and the three rows for 476
    // only in the mount. The row for 495 has no instance of that object in the room, so its
    // condition does not hold.
    const Case cases[] = {
        {"anyone", -1, 0, 0, 0, 1, -4, 1, 0, true},
        {"paused", -1, 0, 0, 0, 1, -4, 1, 1, false},
        {"companion", -1, 0, 0, 0, 1, -4, 0, 0, false},
        {"state 25", -1, 0, 25, 0, 1, -4, 1, 0, false},
        {"in the air", -1, 0, 0, 0, 0, -4, 1, 0, false},
        {"in the air in base state 34", -1, 0, 0, 34, 0, -4, 1, 0, true},
        {"in the air in base state 10", -1, 0, 0, 10, 0, -4, 1, 0, true},
        {"in the air on mount 1099", -1, 0, 0, 0, 0, 1099, 1, 0, true},
        {"duck in state 7", 7, 1, 7, 0, 1, -4, 1, 0, true},
        {"turtle in state 7", 7, 0, 7, 0, 1, -4, 1, 0, false},
        {"duck in state 0", 7, 1, 0, 0, 1, -4, 1, 0, false},
        {"riding the mount", 476, 0, 0, 0, 1, 476, 1, 0, true},
        {"riding another mount", 476, 0, 0, 0, 1, 547, 1, 0, false},
        {"on foot at a mount trigger", 476, 0, 0, 0, 1, -4, 1, 0, false},
        {"switch object missing", 495, 0, 0, 0, 1, -4, 1, 0, false},
    };
    for (const Case& c : cases) {
        // One step on a window of 5 leaves 4 if the frame counted and 5 if it did not, and is too
        // short to activate the trigger.
        Val t = Trigger(5);
        if (c.condition > 100) Of(t)[condition] = Obj(int32_t(c.condition));
        else Of(t)[condition] = c.condition;
        Val p = Standing();
        Of(p)[isDuck] = c.isDuck;
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.baseState;
        Of(p)[onGround] = c.onGround;
        Of(p)[state_MOUNT_ID] = c.mount > 0 ? Obj(int32_t(c.mount)) : Val(-4);
        Of(p)[isPlayer] = c.isPlayer;
        global[g::pause_All] = c.pauseAll;
        Step();
        EXPECT_EQ(V(t, collisionClear), c.counts ? 4 : 5) << c.what;
        // The pause is lifted and both instances destroyed before the next row; a leftover player
        // on the same spot would count frames too.
        global[g::pause_All] = 0;
        frame->Call(fn::instance_destroy, t);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(ButtonPrompt, TheSwitchConditionFollowsTheLastSwitchVisited) {
    Val t = Trigger(5);
    Of(t)[condition] = Obj(495);
    Standing();
    Create(500, 500, 495);
    Create(500, 500, 495);
    // The two switches hold opposite values, so the result shows which one is read. With the last
    // visited at 0 the frame counts, 5 to 4; with the values exchanged the count stays at 4,
    // although the first switch is now the one at 0.
    Val first = FirstOf(495);
    Val last = LastOf(495);
    Of(first)[isActive] = 1;
    Of(last)[isActive] = 0;
    Step();
    EXPECT_EQ(V(t, collisionClear), 4);
    Of(last)[isActive] = 1;
    Of(first)[isActive] = 0;
    Step();
    EXPECT_EQ(V(t, collisionClear), 4);
}

TEST_F(ButtonPrompt, TwoPlayersCountTogetherAndTheSoundFollowsTheSettings) {
    struct Case {
        const char* what;
        double mute, presentation;
        // The object is created far off at (-500, -500): its presence alone silences the sound,
        // without any contact, and the trigger still activates.
        int32_t present;  // an object whose instance silences the trigger, or 0
        std::vector<double> sound;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, {381, 70, 0, 0.5}},
        {"presentation", 0, 1, 0, {381, 70, 0, 0}},
        {"muted", 1, 0, 0, {}},
        {"menu open", 0, 0, 511, {}},
    };
    for (const Case& c : cases) {
        // Cleared per row so that the count of one sound belongs to this row alone.
        g_calls.clear();
        Val t = Trigger(2);
        Of(t)[mute] = c.mute;
        global[g::option_Debug_Presentation] = c.presentation;
        Val blocker = c.present != 0 ? Create(-500, -500, c.present) : Val(-4);
        Val one = Standing();
        Val two = Standing();
        // Two counted frames in one step; the next contact activates for
        // its player.
        Step();
        EXPECT_EQ(V(t, collisionClear), 0) << c.what;
        Step();
        EXPECT_EQ(V(t, isActive), 1) << c.what;
        // Which player's contact comes first in the step is left open, so either id is accepted.
        // The other contact finds the trigger active and must not add a second sound.
        EXPECT_TRUE(Eq(Of(t)[collisionTarget], Of(one)[id]) || Eq(Of(t)[collisionTarget], Of(two)[id])) << c.what;
        auto sounds = CallsOf("sfx_Play");
        if (c.sound.empty()) {
            EXPECT_TRUE(sounds.empty()) << c.what;
        } else {
            ASSERT_EQ(sounds.size(), 1u) << c.what;
            EXPECT_EQ(sounds[0].args, c.sound) << c.what;
        }
        for (const Val& inst : {t, one, two}) frame->Call(fn::instance_destroy, inst);
        if (c.present != 0) frame->Call(fn::instance_destroy, blocker);
    }
}

// ---- file-select pads ----

class FileSelect : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        Record(music_Fade, actortest_music_Fade);
        Record(gamepad_Vibrate_Stop, actortest_gamepad_Vibrate_Stop);
        global[g::player_Warping] = 0;
        global[g::saveFile] = 0;
        global[g::mode_Chaos] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::fileSeed] = 0;
        // All three slots start out with a save and some play time, so a randomizer slot counts as
        // new only when a test takes one of these away.
        for (int slot = 0; slot < 3; ++slot) {
            global[g::preload_SaveFile][slot] = 1;
            global[g::preload_GameTime][slot] = 500;
        }
    }
    // A front pad for a slot with its back twin.
    Val Pad(double slot, double slotMode) {
        // The back twin lies 200 pixels below the front pad, well clear of the 16-pixel boxes, so
        // a player at one does not touch the other. The front pad reaches its twin through
        // hasBack, and a test that removes the pair must destroy both.
        Val back = Placed(100, 300, a::oFileSelect);
        Of(back)[isFront] = 0;
        Val pad = Placed(100, 100, a::oFileSelect);
        for (const Val& each : {pad, back}) {
            Of(each)[file] = slot;
            Of(each)[mode] = slotMode;
            Of(each)[hardMode] = 0;
            Of(each)[fileSelected] = 0;
            Of(each)[squish_XScale] = 1;
        }
        Of(pad)[isFront] = 1;
        Of(pad)[hasBack] = back;
        return pad;
    }
    int Menus() { return int(Real(frame->Call(instance_number, Obj(511)))); }
};

TEST_F(FileSelect, ALandingPlayerChoosesTheSlotWithoutSwitchingItsMode) {
    Val pad = Pad(2, 1);
    Val p = Player(100, 100, 0);
    // baseState 7 is what makes this contact a choice while no warp is running. The slot's mode is
    // 1, so mode_Chaos staying 0 shows that landing picks the file but leaves the mode alone.
    Of(p)[baseState] = 7;
    Step();
    EXPECT_EQ(G(g::saveFile), 2);
    EXPECT_EQ(G(g::fileSeed), 10000);
    EXPECT_EQ(G(g::mode_Chaos), 0);
    EXPECT_EQ(V(pad, fileSelected), 1);
    Val back = Of(pad)[hasBack];
    // Only the front pad was touched, yet its twin must show the same bounce and squish.
    for (const Val& each : {pad, back}) {
        EXPECT_EQ(V(each, numbers_BounceX), 2);
        EXPECT_EQ(V(each, numbers_BounceY), 2.5);
        EXPECT_EQ(V(each, squish_XScale), 0.9);
        EXPECT_EQ(V(each, squish_YScale), 1.2);
    }
    EXPECT_TRUE(CallsOf("music_Fade").empty());
    EXPECT_EQ(CallsOf("gamepad_Vibrate_Stop").size(), 1u);
    // Latched: a warp that starts later switches no mode on.
    global[g::player_Warping] = 1;
    Step();
    EXPECT_EQ(G(g::mode_Chaos), 0);
    EXPECT_TRUE(CallsOf("music_Fade").empty());
    // The rumble stop is outside the latch: it is called on each step of contact, one call after
    // the first and two after the second, while the choice itself is made once.
    EXPECT_EQ(CallsOf("gamepad_Vibrate_Stop").size(), 2u);
}

TEST_F(FileSelect, AWarpSwitchesTheSlotsModeOnAndANewRandomizerSlotOpensItsOptions) {
    struct Case {
        const char* what;
        double mode, saved, time;
        double chaos, randomizer;
        bool newSeed;
    };
    const Case cases[] = {
        {"normal", 0, 1, 500, 0, 0, false},
        {"chaos", 1, 1, 500, 1, 0, false},
        {"randomizer with a save", 2, 1, 500, 0, 1, false},
        {"randomizer without a save", 2, 0, 500, 0, 1, true},
        {"randomizer never played", 2, 1, 0, 0, 1, true},
    };
    // The warp takes the place of the landing: these players have no baseState set and still
    // choose the slot.
    global[g::player_Warping] = 1;
    for (const Case& c : cases) {
        g_calls.clear();
        global[g::preload_SaveFile][1] = c.saved;
        global[g::preload_GameTime][1] = c.time;
        Val pad = Pad(1, c.mode);
        Val p = Player(100, 100, 0);
        Step();
        EXPECT_EQ(G(g::saveFile), 1) << c.what;
        // Neither mode is reset between rows, so this also checks that choosing a slot turns the
        // other mode off: the chaos row leaves mode_Chaos at 1, and the randomizer row after it
        // must find 0.
        EXPECT_EQ(G(g::mode_Chaos), c.chaos) << c.what;
        EXPECT_EQ(G(g::mode_Randomizer), c.randomizer) << c.what;
        auto fades = CallsOf("music_Fade");
        ASSERT_EQ(fades.size(), 1u) << c.what;
        EXPECT_EQ(fades[0].args, (std::vector<double>{0, 1000, 1})) << c.what;
        // A randomizer slot is new if it has no save or its play time is 0. Its seed varies from
        // run to run, so only the range 1 to 9999 is checked; the remaining rows get 10000, which
        // lies outside that range and cannot be mistaken for a drawn seed.
        if (c.newSeed) {
            EXPECT_GE(G(g::fileSeed), 1) << c.what;
            EXPECT_LE(G(g::fileSeed), 9999) << c.what;
            EXPECT_EQ(G(g::option_Randomizer_Order_Stages), 1) << c.what;
            ASSERT_EQ(Menus(), 1) << c.what;
            Val menu = frame->Call(instance_find, Obj(511), 0);
            EXPECT_EQ(V(menu, menuType), 6) << c.what;
            EXPECT_EQ(V(menu, menuController), 1224) << c.what;
            frame->Call(fn::instance_destroy, menu);
        } else {
            EXPECT_EQ(G(g::fileSeed), 10000) << c.what;
            EXPECT_EQ(Menus(), 0) << c.what;
        }
        // The twin goes first because it is reached through a field of the pad.
        frame->Call(fn::instance_destroy, Of(pad)[hasBack]);
        frame->Call(fn::instance_destroy, pad);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(FileSelect, BackTwinsCompanionsAndHardPadsAreIgnored) {
    global[g::player_Warping] = 1;
    // A back twin, or a companion at a front pad: not even the rumble stops.
    Val pad = Pad(2, 0);
    Val back = Of(pad)[hasBack];
    Val atBack = Player(100, 300, 0);
    Val companion = Player(100, 100, 0);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(G(g::saveFile), 0);
    EXPECT_EQ(V(back, fileSelected), 0);
    EXPECT_TRUE(g_calls.empty());
    frame->Call(fn::instance_destroy, atBack);
    frame->Call(fn::instance_destroy, companion);
    // A hard pad: chosen only in erase mode, which the last eraser decides.
    Of(pad)[hardMode] = 6;
    Val p = Player(100, 100, 0);
    Step();
    EXPECT_EQ(G(g::saveFile), 0);
    EXPECT_EQ(CallsOf("gamepad_Vibrate_Stop").size(), 1u);
    Create(-500, -500, a::oCutscene_Title);
    Create(-500, -500, a::oCutscene_Title);
    Val eraserOff = FirstOf(a::oCutscene_Title);
    Val eraserOn = LastOf(a::oCutscene_Title);
    // Again opposite values on two instances: with erase set only on the first visited the slot
    // stays unchosen, and with it set only on the last, slot 2 is taken.
    Of(eraserOff)[erase] = 1;
    Of(eraserOn)[erase] = 0;
    Step();
    EXPECT_EQ(G(g::saveFile), 0);
    Of(eraserOn)[erase] = 1;
    Of(eraserOff)[erase] = 0;
    Step();
    EXPECT_EQ(G(g::saveFile), 2);
    (void)p;
}

// ---- stage entries ----

class StageEntry : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        global[g::option_Debug_Presentation] = 0;
        global[g::mode_Minigame] = 0;
        global[g::mothMode][0] = 0;
        global[g::stageType] = 0;
        global[g::HUD_StageNumber] = -1;
    }
    // Menu 420 and position 3 are marks to look for in HUD_MenuType entries 0 and 1. The entry
    // starts inactive; once activated, its isActive holds the id of the player who touched it, not
    // just 1.
    Val Entry(double entryType, double entryStage) {
        Val e = Placed(100, 100, a::oStageType);
        Of(e)[isActive] = 0;
        Of(e)[type] = entryType;
        Of(e)[stage] = entryStage;
        Of(e)[menuType] = 420;
        Of(e)[menuPos] = 3;
        return e;
    }
    // Call it before placing actors, since it ends the current room. The view is set to the origin
    // again after the new room has started.
    void EnterRoom(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        SetView(0, 0);
    }
};

TEST_F(StageEntry, CentringIsHandedOverEvenWhenNothingElseHappens) {
    struct Case {
        const char* what;
        double freeRoam, deadTwo, mothMode, pauseAll, isPlayer;
        double centering;
        bool activates;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 1, 2, true},
        {"free roam, both alive", 1, 0, 0, 0, 1, 0, true},
        {"free roam, one dead", 1, 1, 0, 0, 1, 2, true},
        {"moth hunt", 0, 0, 1, 0, 1, 2, false},
        {"paused", 0, 0, 0, 1, 1, 2, false},
        {"companion", 0, 0, 0, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        Val e = Entry(6, 12);
        // The entry's center is 2 and the player's camera_Centering 0, so the value afterwards
        // tells whether it was handed over. Only free roam with both players alive holds it back,
        // and that row still activates; moth hunt, pause and companion are the reverse, centred
        // but not activated.
        Of(e)[center] = 2;
        Val p = Player(100, 100, 0);
        Of(p)[camera_Centering] = 0;
        Of(p)[isMultiplayer_FreeRoam] = c.freeRoam;
        Of(p)[isPlayer] = c.isPlayer;
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = c.deadTwo;
        global[g::mothMode][0] = c.mothMode;
        global[g::pause_All] = c.pauseAll;
        global[g::stageType] = 0;
        Step();
        EXPECT_EQ(V(p, camera_Centering), c.centering) << c.what;
        EXPECT_EQ(Eq(Of(e)[isActive], Of(p)[id]), c.activates) << c.what;
        EXPECT_EQ(G(g::stageType), c.activates ? 6 : 0) << c.what;
        global[g::mothMode][0] = 0;
        global[g::pause_All] = 0;
        global[g::player_isDead][1] = 0;
        frame->Call(fn::instance_destroy, e);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(StageEntry, ActivationFillsTheStagePanelUnlessPresenting) {
    Val e = Entry(-1, -1);
    Val p = Player(100, 100, 0);
    global[g::stageType] = 4;
    global[g::HUD_StageNumber] = 9;
    Step();
    EXPECT_EQ(V(e, isActive), V(p, id));
    EXPECT_EQ(G(g::stageType), 4);  // no type: kept
    // Type and stage treat -1 differently: a type of -1 leaves stageType at 4, while a stage of -1
    // is written through and replaces the 9.
    EXPECT_EQ(G(g::HUD_StageNumber), -1);
    EXPECT_EQ(Real(global[g::HUD_MenuType][0]), 420);
    EXPECT_EQ(Real(global[g::HUD_MenuType][1]), 3);
    EXPECT_EQ(V(e, arcadeCheck), 9999);
    // Presenting: the panel's menu is left alone.
    Of(e)[isActive] = 0;
    Of(e)[stage] = 5;
    Of(e)[menuType] = 77;
    global[g::option_Debug_Presentation] = 1;
    Step();
    EXPECT_EQ(G(g::HUD_StageNumber), 5);
    EXPECT_EQ(Real(global[g::HUD_MenuType][0]), 420);
    // Locked: never activates.
    Of(e)[isActive] = 0;
    Of(e)[isUnlocked] = 0;
    Step();
    EXPECT_EQ(V(e, isActive), 0);
}

TEST_F(StageEntry, ArcadeCabinetsChooseTheMenuByProgress) {
    EnterRoom(53);
    // Progress 2 gives menu 341, 3 and 5 give 344, and the values on either side, 0 and 7, both
    // give 402, so the last menu is not simply the one for high progress.
    const std::pair<double, double> progress[] = {{2, 341}, {3, 344}, {5, 344}, {0, 402}, {7, 402}};
    for (const auto& [p, menu] : progress) {
        global[g::array_Minigame][1] = p;
        Val e = Entry(6, 1);
        // 0 leaves the check pending; 9999 marks it as settled. In the last part the cabinet
        // stands 300 pixels away, so two steps later the check is still 0 and menu 420 is
        // untouched.
        Of(e)[arcadeCheck] = 0;
        Val cabinet = Placed(100, 100, 714);
        Of(cabinet)[minigame] = 2;
        Val pl = Player(100, 100, 0);
        Step();
        EXPECT_EQ(V(e, menuType), menu) << p;
        EXPECT_EQ(V(e, arcadeCheck), 9999) << p;
        EXPECT_EQ(Real(global[g::HUD_MenuType][0]), menu) << p;
        for (const Val& inst : {e, cabinet, pl}) frame->Call(fn::instance_destroy, inst);
    }
    // No cabinet over the entry: the check waits for one.
    Val e = Entry(6, 1);
    Of(e)[arcadeCheck] = 0;
    Placed(400, 100, 714);
    Player(100, 100, 0);
    Step(2);
    EXPECT_EQ(V(e, arcadeCheck), 0);
    EXPECT_EQ(V(e, menuType), 420);
}

TEST_F(StageEntry, AMothHutOffersNoMenuOnceComplete) {
    EnterRoom(38);  // moth hut 2
    struct Case {
        const char* what;
        double coins, randomizer, explorer;
        double check, menu;
    };
    const Case cases[] = {
        {"incomplete", 3, 0, 0, 1, 420},
        {"complete", 5, 0, 0, 9999, -1},
        {"randomizer explorer", 3, 1, 1, 9999, -1},
        {"randomizer without its options", 3, 1, 0, 1, 420},
    };
    for (const Case& c : cases) {
        // Three coins out of 5 keep the menu, 5 out of 5 remove it. With the randomizer on, 3 is
        // enough to remove it only if the explorer option is set too.
        global[g::array_MothHut][1][0] = c.coins;
        global[g::array_MothHut][1][1] = 5;
        global[g::mode_Randomizer] = c.randomizer;
        global[g::option_Randomizer_Explorer] = c.explorer;
        global[g::option_Randomizer_Order_Stages] = 0;
        Val e = Entry(6, 1);
        Of(e)[arcadeCheck] = 0;
        Val p = Player(100, 100, 0);
        Step();
        EXPECT_EQ(V(e, arcadeCheck), c.check) << c.what;
        // A table value of -1 marks the rows where the menu becomes text, which cannot be compared
        // as a number.
        if (c.menu < 0) {
            EXPECT_EQ(Text(Of(e)[menuType]), "") << c.what;
            EXPECT_EQ(Text(global[g::HUD_MenuType][0]), "") << c.what;
        } else {
            EXPECT_EQ(V(e, menuType), c.menu) << c.what;
        }
        frame->Call(fn::instance_destroy, e);
        frame->Call(fn::instance_destroy, p);
    }
    global[g::mode_Randomizer] = 0;
}

TEST_F(StageEntry, HoldingADirectionPicksTheVariantOfATwoWayEntry) {
    Val e = Entry(7, 3);
    Val p = Player(100, 100, 0);
    Of(p)[state] = 12;
    Of(p)[act_Up] = 1;
    Of(p)[act_Down] = 0;
    // 22 frames count, the 23rd switches.
    Step(22);
    EXPECT_EQ(V(e, climbDuration), 22);
    EXPECT_EQ(G(g::stageType), 7);
    Of(p)[act_Up] = 0;
    Of(p)[act_Down] = 1;
    Step();
    EXPECT_EQ(G(g::stageType), 8);
    EXPECT_EQ(V(e, override), 1);
    EXPECT_EQ(V(e, climbDuration), 22);
    // Neither held: the count runs down.
    Of(p)[act_Down] = 0;
    Step(3);
    EXPECT_EQ(V(e, climbDuration), 19);
    // Leaving the climb gives the entry's own type back.
    Of(p)[state] = 0;
    Step();
    EXPECT_EQ(G(g::stageType), 7);
    EXPECT_EQ(V(e, override), 0);
}

TEST_F(StageEntry, MinigameModeThreeReadsUpThenDown) {
    global[g::mode_Minigame] = 3;
    const struct {
        double up, down, type;
    } cases[] = {{1, 0, 10}, {0, 1, 5}, {1, 1, 5}, {0, 0, 6}};
    // With both held the result is 5, the one for down, because down is read after up and
    // overwrites it. With neither held the entry's own type, 6, stands.
    for (const auto& c : cases) {
        Val e = Entry(6, 3);
        Val p = Player(100, 100, 0);
        Of(p)[act_Up] = c.up;
        Of(p)[act_Down] = c.down;
        Step();
        EXPECT_EQ(G(g::stageType), c.type) << c.up << c.down;
        frame->Call(fn::instance_destroy, e);
        frame->Call(fn::instance_destroy, p);
    }
}

// ---- two-player camera target ----

class CameraTarget : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        global[g::option_Controls_Multiplayer] = 1;
        global[g::option_Debug_Hitboxes] = 0;
        global[g::water_Speed_H] = 0;
    }
    // Sets the fields the camera target looks at to a neutral state: no warp, bucket, steering or
    // throw. The ground height is separate from the player's y, so a test can have a player above
    // its ground. Returns the player, so the call can wrap its creation.
    Val Ready(const Val& p, double ground) {
        Of(p)[last_GroundY] = ground;
        Of(p)[warpDelay] = 0;
        Of(p)[state_BUCKET_ID] = -4;
        Of(p)[move_Direction_H] = 0;
        Of(p)[substate_THROW_PLAYER] = 0;
        return p;
    }
};

TEST_F(CameraTarget, TwoPlayersPlaceItBetweenThemAtTheirGroundHeights) {
    Val marker = Create(190, 100, a::oPlayer_Multi);
    EXPECT_EQ(V(marker, last_PosX), 190);
    EXPECT_EQ(V(marker, object_Direction), 1);
    EXPECT_EQ(V(marker, state_MOUNT_ID), -4);
    Val one = Ready(Player(100, 100, 0), 100);
    Val two = Ready(SecondPlayer(300, 60), 100);
    // Each player must point at the other; SecondPlayer only copied the link of its temporary
    // source.
    Of(one)[otherPlayer] = Of(two)[id];
    Of(two)[otherPlayer] = Of(one)[id];
    Of(two)[hasControl] = 0;
    Step();
    // Players at 100 and 300 put the target at their middle, 200. distance_H is half their gap,
    // 100, and the travel is the move from its starting x, 200 - 190 = 10.
    EXPECT_EQ(V(marker, distance_H), 100);
    EXPECT_EQ(V(marker, x), 200);
    EXPECT_EQ(V(marker, camera_TravelDistance), 10);
    EXPECT_EQ(V(marker, object_Direction), 1);
    // Player two, not in control, rose 40 above its ground: half of it.
    EXPECT_EQ(V(marker, distance_V), -20);
    EXPECT_EQ(V(marker, y), 80);
    EXPECT_EQ(V(marker, speed_V), -20);
    // Thrown by its partner, it counts at its ground; the controlled player's
    // jump never lifts the point.
    Of(one)[substate_THROW_PLAYER] = 1;
    Of(one)[y] = 60;
    Step();
    EXPECT_EQ(V(marker, y), 100);
    EXPECT_EQ(V(marker, camera_TravelDistance), 0);
    // Standing still, it reports a player's travel.
    Of(two)[camera_TravelDistance] = 3;
    Step();
    EXPECT_EQ(V(marker, camera_TravelDistance), 3);
    // A player landing makes its state 7 for that step only.
    Of(one)[baseState] = 7;
    Step();
    EXPECT_EQ(V(marker, state), 7);
    Of(one)[baseState] = 0;
    Step();
    EXPECT_EQ(V(marker, state), 0);
}

TEST_F(CameraTarget, WarpsAndBucketsPinOrCreep) {
    struct Case {
        const char* what;
        double warp1, warp2, bucket1, bucket2, water;
        double start, x;
    };
    // While one player warps, the target creeps towards the other by 1.45 a step: 290 becomes
    // 291.45 on the way to 300, and 110 becomes 108.55 on the way to 100. From 299 less than one
    // such step is left, so it lands on 300 exactly. On flowing water it jumps to the player in
    // the bucket; on still water one bucket changes nothing and the middle, 200, holds. With both
    // in buckets it takes player one's 100.
    const Case cases[] = {
        {"player one warping, far", 1, 0, 0, 0, 0, 290, 291.45},
        {"player one warping, near", 1, 0, 0, 0, 0, 299, 300},
        {"player two warping", 0, 1, 0, 0, 0, 110, 108.55},
        {"both in buckets", 0, 0, 1, 1, 0, 150, 100},
        {"player two in a bucket on flowing water", 0, 0, 0, 1, 1, 150, 300},
        {"player one in a bucket on flowing water", 0, 0, 1, 0, 1, 150, 100},
        {"player two in a bucket on still water", 0, 0, 0, 1, 0, 150, 200},
    };
    for (const Case& c : cases) {
        global[g::water_Speed_H] = c.water;
        Val marker = Create(c.start, 100, a::oPlayer_Multi);
        Val one = Ready(Player(100, 100, 0), 100);
        Val two = Ready(SecondPlayer(300, 100), 100);
        Of(one)[warpDelay] = c.warp1;
        Of(two)[warpDelay] = c.warp2;
        if (c.bucket1 != 0) {
            Of(one)[state_BUCKET_ID] = 1;
            Of(one)[baseState] = 5;
        }
        if (c.bucket2 != 0) {
            Of(two)[state_BUCKET_ID] = 1;
            Of(two)[baseState] = 5;
        }
        Step();
        EXPECT_NEAR(V(marker, x), c.x, 1e-4) << c.what;
        for (const Val& inst : {marker, one, two}) frame->Call(fn::instance_destroy, inst);
    }
}

TEST_F(CameraTarget, APinnedTargetOnFlowingWaterPullsTheCamera) {
    global[g::water_Speed_H] = 1;
    struct Case {
        const char* what;
        double cameraX, steer;
        double after;
    };
    // The target is held at player one's x, 100. A camera at 79 is 21 away and moves by 1.525 to
    // 80.525; at 80 it is exactly 20 away and rests, so the pull begins only beyond 20. Steering
    // by player two, who is not in the bucket, is enough to stop it.
    const Case cases[] = {
        {"21 pixels away", 79, 0, 80.525},
        {"20 pixels away", 80, 0, 80},
        {"a player steering", 50, 1, 50},
    };
    for (const Case& c : cases) {
        Val camera = Create(c.cameraX, 100, 227);
        Val marker = Create(100, 100, a::oPlayer_Multi);
        Val one = Ready(Player(100, 100, 0), 100);
        Val two = Ready(SecondPlayer(300, 100), 100);
        Of(one)[state_BUCKET_ID] = 1;
        Of(two)[move_Direction_H] = c.steer;
        Step();
        EXPECT_NEAR(V(camera, x), c.after, 1e-4) << c.what;
        for (const Val& inst : {camera, marker, one, two}) frame->Call(fn::instance_destroy, inst);
    }
    // Still water pulls nothing.
    global[g::water_Speed_H] = 0;
    Val camera = Create(50, 100, 227);
    Create(100, 100, a::oPlayer_Multi);
    Val one = Ready(Player(100, 100, 0), 100);
    Ready(SecondPlayer(300, 100), 100);
    Of(one)[state_BUCKET_ID] = 1;
    Step();
    EXPECT_EQ(V(camera, x), 50);
}

TEST_F(CameraTarget, AlonePlayerOneIsCopied) {
    global[g::option_Controls_Multiplayer] = 0;
    global[g::option_Debug_Hitboxes] = 1;
    global[g::layer_Screen] = -900;
    Val marker = Create(0, 0, a::oPlayer_Multi);
    Val one = Player(120, 80, 0);
    Of(one)[last_PosX] = 117;
    Of(one)[last_PosY] = 81;
    Of(one)[camera_TravelDistance] = 3;
    // Player two is far away and has a travel of 9, so any use of its values would show in the
    // checks on position and travel.
    Val two = SecondPlayer(500, 500);
    Of(two)[camera_TravelDistance] = 9;
    Step();
    EXPECT_EQ(V(marker, x), 120);
    EXPECT_EQ(V(marker, y), 80);
    EXPECT_EQ(V(marker, last_PosX), 117);
    EXPECT_EQ(V(marker, last_PosY), 81);
    EXPECT_EQ(V(marker, camera_TravelDistance), 3);
    EXPECT_EQ(V(marker, depth), -900);
}

// ---- enemy projectile parent ----

TEST_F(PlayerActor, AnEnemyShotIsAMinimalEnemyOutsideTheEnemyCount) {
    // Starting from 4 makes the change visible: creating the shot takes one off, leaving 3.
    global[g::Bonus_Enemies] = 4;
    Val shot = Placed(100, 100, a::pProjectile);
    EXPECT_EQ(G(g::Bonus_Enemies), 3);
    EXPECT_EQ(V(shot, canBeTurtled), 1);
    EXPECT_EQ(V(shot, canBeJumped), 0);
    EXPECT_EQ(V(shot, isSpawned), 1);
    EXPECT_EQ(V(shot, destroyOnDespawn), 1);
    EXPECT_EQ(V(shot, despawnTimer_Max), 30);
    EXPECT_EQ(V(shot, pointsAwarded), 1);
    EXPECT_EQ(V(shot, tracker), -4);
    EXPECT_EQ(V(shot, dealsDamage), 1);
    // An alarm set to 1 runs out in the next step, and its event is what turns canHover back on.
    Of(shot)[names::alarm][0] = 1;
    Of(shot)[canHover] = 0;
    Step();
    EXPECT_EQ(V(shot, canHover), 1);
}

TEST_F(PlayerActor, AnEnemyShotOnASolidGoesToTheDamageRoutine) {
    Record(enemy_Damage, actortest_enemy_Damage);
    Record(collision_Destructible, actortest_collision_Destructible);
    struct Case {
        const char* what;
        double base, speed;
        bool spot, breaks;
        double direction;
    };
    // The direction passed on is the opposite sign of the speed: -2 gives 1, 0 gives 0 and 3 gives
    // -1. collision_Destructible needs both conditions, base 233 and a spot at the place of
    // impact; the last two rows each lack one of them.
    const Case cases[] = {
        {"leftward", 100, -2, false, false, 1},
        {"still", 100, 0, false, false, 0},
        {"breaking kind on a spot", 233, 3, true, true, -1},
        {"other kind on a spot", 100, 3, true, false, -1},
        {"breaking kind, no spot", 233, 3, false, false, -1},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Val solid = Placed(100, 100, a::pCollision_Solid);
        Val spot = c.spot ? Manager() : Val(-4);
        if (c.spot) {
            Of(spot)[sprite_index] = Spr(kBox);
            Of(spot)[x] = 100;
            Of(spot)[y] = 100;
        }
        Val shot = Placed(100, 100, a::pProjectile);
        Of(shot)[baseObject] = Obj(int32_t(c.base));
        Of(shot)[shoot_Speed] = c.speed;
        Step();
        auto damage = CallsOf("enemy_Damage");
        ASSERT_EQ(damage.size(), 1u) << c.what;
        EXPECT_EQ(damage[0].self, V(shot, id)) << c.what;
        // The length is checked first because the entries are read by index, and trailing
        // undefined arguments have been dropped by the recorder. The damage routine itself does
        // not run, so the shot can still be read here and destroyed below.
        ASSERT_GE(damage[0].args.size(), 4u) << c.what;
        EXPECT_EQ(damage[0].args[1], 0) << c.what;
        EXPECT_EQ(damage[0].args[2], 0) << c.what;
        EXPECT_EQ(damage[0].args[3], c.direction) << c.what;
        auto breaks = CallsOf("collision_Destructible");
        ASSERT_EQ(breaks.size(), c.breaks ? 1u : 0u) << c.what;
        if (c.breaks) {
            EXPECT_EQ(breaks[0].self, V(shot, id)) << c.what;
            EXPECT_EQ(breaks[0].args, (std::vector<double>{V(solid, id)})) << c.what;
        }
        frame->Call(fn::instance_destroy, solid);
        frame->Call(fn::instance_destroy, shot);
        if (c.spot) frame->Call(fn::instance_destroy, spot);
    }
}

}  // namespace
