// The player-side actors run in the runner frame by frame on the stand-in
// package: the tag-team trigger, the two-player camera target, the player's
// contacts with button-prompt triggers, file-select pads and stage entries,
// the enemy projectile parent, the player projectiles, and the tutorial
// turtle and ghost.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"

KWL_BUILTIN(instance_find);
KWL_BUILTIN(layer_create);

namespace {

// Calls of the scripts the actors hand their work to, by name, each with its
// arguments as numbers (asset references as their index, undefined as NaN)
// and the id of the instance that made the call.
struct Call {
    // Holds the bare name from ACTOR_RECORDER, such as "sfx_Play", not the actortest_ name of the
    // routine; CallsOf compares against this text.
    std::string script;
    // Trailing arguments that are undefined or text are cut off, so the size counts up to the last
    // numeric one. A gap in the middle stays as NaN, and since NaN never equals itself such a list
    // must be checked element by element, not with == on the vector.
    std::vector<double> args;
    double self;
};
// Filled by every installed recorder and read through CallsOf. It lives at file level because the
// recorder routines have no access to the test object, so it outlives a test and has to be cleared
// by hand.
std::vector<Call> g_calls;

// Runs inside the recorder's own frame, whose self is still the instance that called the script;
// that is how a test can tell which of several actors made the call.
void Record(const char* script, kwl::Frame& f, int argc, RValue** argv) {
    Call call{script, {}, ToReal(f.self[id])};
    for (int n = 0; n < argc; ++n) {
        Val v(argv[n]);
        // Text becomes NaN just like undefined. Arguments (0, undefined, 2, undefined) are
        // therefore kept as {0, NaN, 2}, because the loop below strips NaN from the end alone.
        call.args.push_back(IsUndefined(v) || IsString(v) ? std::nan("") : ToReal(v));
    }
    while (!call.args.empty() && std::isnan(call.args.back())) call.args.pop_back();
    g_calls.push_back(call);
}
// Returns copies in call order, so a result stays valid after g_calls is cleared or grows.
std::vector<Call> CallsOf(const std::string& script) {
    std::vector<Call> found;
    for (const Call& c : g_calls) {
        if (c.script == script) found.push_back(c);
    }
    return found;
}

}  // namespace

// Makes a routine that notes the call under the plain script name and answers -1. While it stands
// in for a script none of the script's own effects happen, so a state change seen by a test comes
// from the actor's code itself.
#define ACTOR_RECORDER(name)                                                  \
    KWL_ROUTINE_NAMED(actortest_##name, "actortest_" #name, 9) {              \
        Record(#name, *this, m_argumentCount, m_arguments);                   \
        Return(-1);                                                           \
    }
// Defining a recorder changes nothing yet. Each takes effect once a test passes it to
// PlayerActor::Record together with the script it replaces, and until then the game's own script
// runs.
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
ACTOR_RECORDER(collision_Actor)
// Draws nothing and records nothing: the card timers are not looked at here.
KWL_ROUTINE_NAMED(actortest_draw_Timer, "actortest_draw_Timer", 9) { Return(-1); }

namespace {

// Object index of the second player's character, which SecondPlayer places.
constexpr int32_t kPlayerTwo = 698;

// Base of all the groups below. It adds to the stage the recorder swaps, neutral pause flags and
// helpers for placing actors; each derived class calls this SetUp first and then writes the
// globals its own actors read.
class PlayerActor : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // Drops what the test before recorded, since the list is not part of the test object.
        g_calls.clear();
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        // TutorialGhost::Start raises this flag for a single step; every other test wants a room
        // that is already running.
        global[g::room_JustStarted] = 0;
    }
    void TearDown() override {
        // Destroying the swaps gives the scripts their own routines back. This happens while the
        // stage still exists, before the base class takes it down.
        m_swaps.clear();
        Stage::TearDown();
    }
    // Hides the free function of the same name inside the class: this one installs a recorder, the
    // free one is what the recorder calls.
    void Record(kwl::Script& script, KwlRoutine recorder) {
        // Held through a pointer so that a growing vector moves the pointers and not the swaps
        // themselves, which stay at one address until they are cleared.
        m_swaps.push_back(std::make_unique<Swap>(script, recorder));
    }
    // A placed instance with a 16 x 16 collision box, which its create
    // events already see.
    Val Placed(double x, double y, int32_t object) {
        Val box = frame->Struct();
        box[sprite_index] = Spr(kBox);
        // Every placed instance starts at depth 0; a test that looks at depth writes its own value
        // afterwards.
        return frame->Call(fn::instance_create_depth, x, y, 0, Obj(object), box);
    }
    // The second player's character, with what the first one gets.
    Val SecondPlayer(double x, double y) {
        // A temporary ordinary player serves as a model: the listed variables are copied from it
        // to the actor of the second character's object, and the model is destroyed. Variables
        // outside the list, such as warpDelay or last_GroundY, are not carried over, so tests that
        // need them set them, as CameraTarget::Ready does.
        Val inst = Player(x, y, 1);
        Val second = Actor(x, y, kPlayerTwo);
        for (kwl::Var* v : {&player, &isPlayer, &isDying, &state, &baseState, &hasControl, &hasCompanion,
                            &isCompanion, &camera_TravelDistance, &last_PosX, &last_PosY, &otherPlayer}) {
            Of(second)[*v] = Of(inst)[*v];
        }
        // Left alive, the model would stand on the same spot as one more player and be met by
        // every search over the players.
        frame->Call(fn::instance_destroy, inst);
        return second;
    }
    // A number gives "<not text>" and so can never pass for an empty string; the tests rely on
    // this to tell a cleared menu from a numeric one.
    std::string Text(const Val& v) { return IsString(v) ? Value_GetText(v.get()) : "<not text>"; }
    // The instance of an object that a `with` over it visits first and last.
    Val FirstOf(int32_t object) {
        // Returning from inside the loop stops at the first instance visited; with no instance the
        // loop body never runs and -4 is returned.
        for (auto each : frame->With(Obj(object))) return frame->self[id];
        return -4;
    }
    // Overwrites the result on each visit, so the last one remains, or -4 when there is none.
    // Tests ask for first and last this way instead of assuming that visits follow the order of
    // creation.
    Val LastOf(int32_t object) {
        Val last = -4;
        for (auto each : frame->With(Obj(object))) last = frame->self[id];
        return last;
    }
    std::vector<std::unique_ptr<Swap>> m_swaps;
};

// ---- tag-team trigger ----

TEST_F(PlayerActor, TheTagTeamTriggerFiresOnceTheStepAfterATouch) {
    // With both scripts replaced, the new state and ground height checked below can only come from
    // the trigger's own code.
    Record(reset_Actions, actortest_reset_Actions);
    Record(action_TagTeam, actortest_action_TagTeam);
    Val trigger = Placed(100, 100, a::oTagTeam);
    Val leader = Player(100, 100, 0);
    Of(leader)[hasCompanion] = 1;
    // Stands 200 pixels from the trigger and never touches it, which shows that one touch changes
    // every player.
    Val alone = Player(300, 100, 0);
    // Held players arm nothing.
    global[g::pause_Player] = 1;
    // Two steps would be enough for a touch and its alarm, so the surviving trigger proves that
    // the pause kept the alarm from being armed.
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
    // Both players end with 80, 20 above the height of 100 at which they were placed.
    EXPECT_EQ(V(leader, last_GroundY), 80);
    EXPECT_EQ(V(alone, last_GroundY), 80);
    const double leaderId = V(leader, id);
    for (const char* script : {"reset_Actions", "action_TagTeam"}) {
        auto calls = CallsOf(script);
        ASSERT_EQ(calls.size(), 1u) << script;
        // Both players got the new state, but each script ran once and for the player with a
        // companion; the one alone caused no call.
        EXPECT_EQ(calls[0].self, leaderId) << script;
    }
    // The trigger is gone by now, so further steps with the leader on the same spot must not add a
    // call.
    Step(2);
    EXPECT_EQ(CallsOf("action_TagTeam").size(), 1u);
}

// ---- button-prompt triggers ----

class ButtonPrompt : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        Record(sfx_Play, actortest_sfx_Play);
        // Presentation mode changes the last argument of the trigger's sound, so the tests start
        // with it off.
        global[g::option_Debug_Presentation] = 0;
    }
    // An unlocked trigger without a condition that has to be touched for the given number of
    // counted frames. The window is stored in collisionClear and counts down; isActive stays 0
    // until a contact finds the count at zero.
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
    // Placed right on the trigger and marked as grounded, because a contact in the air does not
    // count in most states.
    Val Standing() {
        Val p = Player(100, 100, 0);
        Of(p)[onGround] = 1;
        return p;
    }
};

// With a window of 2 the steps go 2 to 1, 1 to 0, and only the third contact finds 0 and
// activates. Reaching zero and activating are therefore one step apart.
TEST_F(ButtonPrompt, CountedFramesActivateTheTriggerWithItsSound) {
    Val t = Trigger(2);
    Val p = Standing();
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

// Each row runs one step against a fresh window of 5: a frame that counts leaves 4, one that does
// not leaves 5. A single step can never bring the window to zero, so activation plays no part
// here.
TEST_F(ButtonPrompt, OnlyFramesMeetingTheConditionAndFootingCount) {
    struct Case {
        const char* what;
        double condition;  // an object index as a reference when above 100
        double isDuck, state, baseState, onGround, mount, isPlayer, pauseAll;
        bool counts;
    };
    // Condition -1 takes anyone with a footing. Condition 7 wants state 7 and a duck, 476 wants
    // that object as the mount, and 495 wants an instance of that object to exist. Being off the
    // ground is forgiven in base states 34 and 10 and on mount 1099.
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
        Val t = Trigger(5);
        if (c.condition > 100) Of(t)[condition] = Obj(int32_t(c.condition));
        else Of(t)[condition] = c.condition;
        Val p = Standing();
        Of(p)[isDuck] = c.isDuck;
        Of(p)[state] = c.state;
        Of(p)[baseState] = c.baseState;
        Of(p)[onGround] = c.onGround;
        // A positive number is turned into an object reference like the one a mounted player
        // holds, while -4 stays a plain number meaning no mount.
        Of(p)[state_MOUNT_ID] = c.mount > 0 ? Obj(int32_t(c.mount)) : Val(-4);
        Of(p)[isPlayer] = c.isPlayer;
        global[g::pause_All] = c.pauseAll;
        Step();
        EXPECT_EQ(V(t, collisionClear), c.counts ? 4 : 5) << c.what;
        // The pause and both instances are cleared before the next row, otherwise an old trigger
        // or player on the same spot would take part in its contact.
        global[g::pause_All] = 0;
        frame->Call(fn::instance_destroy, t);
        frame->Call(fn::instance_destroy, p);
    }
}

// Two switches disagree and the one visited last decides. While it is off the frame counts, 5 to
// 4; once it is on the window stays at 4, even though the first switch is now off.
TEST_F(ButtonPrompt, TheSwitchConditionFollowsTheLastSwitchVisited) {
    Val t = Trigger(5);
    Of(t)[condition] = Obj(495);
    Standing();
    // The switches stand far from the trigger and the player, so it is their state and not their
    // place that matters.
    Create(500, 500, 495);
    Create(500, 500, 495);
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

// The window belongs to the trigger and not to a player: two players touching it take a window of
// 2 to 0 in one step, and the step after that activates it.
TEST_F(ButtonPrompt, TwoPlayersCountTogetherAndTheSoundFollowsTheSettings) {
    struct Case {
        const char* what;
        double mute, presentation;
        int32_t present;  // an object whose instance silences the trigger, or 0
        // The expected arguments of the single sound call; an empty list means that no sound may
        // be played.
        std::vector<double> sound;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, {381, 70, 0, 0.5}},
        {"presentation", 0, 1, 0, {381, 70, 0, 0}},
        {"muted", 1, 0, 0, {}},
        {"menu open", 0, 0, 511, {}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Val t = Trigger(2);
        Of(t)[mute] = c.mute;
        global[g::option_Debug_Presentation] = c.presentation;
        // Created far outside the play area, so it can act by being present but not by contact.
        Val blocker = c.present != 0 ? Create(-500, -500, c.present) : Val(-4);
        if (c.present == a::oMenu) {
            // The menu pauses the world as it opens; here only its presence counts.
            for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::pause_Enemies}) global[*flag] = 0;
        }
        Val one = Standing();
        Val two = Standing();
        // Two counted frames in one step; the next contact activates for
        // its player.
        Step();
        EXPECT_EQ(V(t, collisionClear), 0) << c.what;
        Step();
        EXPECT_EQ(V(t, isActive), 1) << c.what;
        // Either player is accepted, since the test does not fix whose contact is handled first.
        EXPECT_TRUE(Eq(Of(t)[collisionTarget], Of(one)[id]) || Eq(Of(t)[collisionTarget], Of(two)[id])) << c.what;
        auto sounds = CallsOf("sfx_Play");
        // The menu's own opening sound (in a stage room) is not the trigger's.
        sounds.erase(std::remove_if(sounds.begin(), sounds.end(),
                                    [](const auto& s) { return !s.args.empty() && s.args[0] == a::kSoundMenuOpen; }),
                     sounds.end());
        if (c.sound.empty()) {
            EXPECT_TRUE(sounds.empty()) << c.what;
        } else {
            ASSERT_EQ(sounds.size(), 1u) << c.what;
            EXPECT_EQ(sounds[0].args, c.sound) << c.what;
        }
        // The blocker goes as well, or the menu would silence the sound of any row added after it.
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
        // The object batcher lays out the visible cards each end step; the
        // play time it draws needs the timers the card's own step reads.
        Record(draw_Timer, actortest_draw_Timer);
        // The music controller applies its fade every frame: it leaves, so
        // that the fades recorded are the pads' own.
        frame->Call(fn::instance_destroy, Obj(a::oMusic));
        // Warping decides whether touching a pad also switches the slot's mode on and fades the
        // music, so each test sets it on purpose.
        global[g::player_Warping] = 0;
        // The tests use slots 1 and 2, so a value of 0 later means that no pad was chosen.
        global[g::saveFile] = 0;
        global[g::mode_Chaos] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::fileSeed] = 0;
        // Every slot starts with a save and some play time, so a randomizer slot does not count as
        // new unless a test takes one of the two away.
        for (int slot = 0; slot < 3; ++slot) {
            global[g::preload_SaveFile][slot] = 1;
            global[g::preload_GameTime][slot] = 500;
        }
    }
    // A front pad for a slot with its back twin.
    Val Pad(double slot, double slotMode) {
        // The twin stands 200 pixels below the front pad, so a player at one of them does not
        // touch the other.
        Val back = Placed(100, 300, a::oFileSelect);
        Of(back)[isFront] = 0;
        Val pad = Placed(100, 100, a::oFileSelect);
        for (const Val& each : {pad, back}) {
            Of(each)[file] = slot;
            Of(each)[mode] = slotMode;
            Of(each)[hardMode] = 0;
            Of(each)[fileSelected] = 0;
            Of(each)[squish_XScale] = 1;
            // The slot's statistics, which the pad's own step works out once,
            // are not what these tests look at.
            Of(each)[timeFormat] = 1;
            for (kwl::Var* v : {&clears_Wheel, &coins_Cloud, &coins_Comet, &coins_Moon}) Of(each)[*v] = 0;
            Of(each)[p1] = 0;
            Of(each)[p2] = 1;
        }
        Of(pad)[isFront] = 1;
        // The link runs from the front pad to its twin. Tests reach the twin through it, so it has
        // to be read before the front pad is destroyed.
        Of(pad)[hasBack] = back;
        return pad;
    }
    int Menus() { return int(Real(frame->Call(instance_number, Obj(511)))); }
};

// Touching a pad without a warp picks the slot and makes both faces bounce, but leaves the mode
// and the music alone, although this slot's own mode is 1.
TEST_F(FileSelect, ALandingPlayerChoosesTheSlotWithoutSwitchingItsMode) {
    Val pad = Pad(2, 1);
    Val p = Player(100, 100, 0);
    Of(p)[baseState] = 7;
    Step();
    EXPECT_EQ(G(g::saveFile), 2);
    // The value a slot gets when no new seed is drawn; drawn seeds lie between 1 and 9999, so it
    // cannot be mistaken for one.
    EXPECT_EQ(G(g::fileSeed), 10000);
    EXPECT_EQ(G(g::mode_Chaos), 0);
    EXPECT_EQ(V(pad, fileSelected), 1);
    Val back = Of(pad)[hasBack];
    for (const Val& each : {pad, back}) {
        // The batcher's end step, after the landing, already eases the
        // front face's numbers back by half a pixel.
        const double eased = Eq(each, pad) ? 0.5 : 0;
        // The front face reads 2 - 0.5 = 1.5 across and 2.5 - 0.5 = 2 down, while the back keeps 2
        // and 2.5. The squish values are the same on both faces, as the easing has not touched
        // them.
        EXPECT_EQ(V(each, numbers_BounceX), 2 - eased);
        EXPECT_EQ(V(each, numbers_BounceY), 2.5 - eased);
        EXPECT_EQ(V(each, squish_XScale), 0.9);
        EXPECT_EQ(V(each, squish_YScale), 1.2);
    }
    EXPECT_TRUE(CallsOf("music_Fade").empty());
    EXPECT_EQ(CallsOf("gamepad_Vibrate_Stop").size(), 1u);
    // Latched: a warp that starts later switches no mode on.
    global[g::player_Warping] = 1;
    // fileSelected is already 1, so this contact does not choose again and the late warp has no
    // effect on the mode. Stopping the rumble is outside that latch and happens on each step of
    // contact, hence a count of 2.
    Step();
    EXPECT_EQ(G(g::mode_Chaos), 0);
    EXPECT_TRUE(CallsOf("music_Fade").empty());
    EXPECT_EQ(CallsOf("gamepad_Vibrate_Stop").size(), 2u);
}

// A warping player makes the slot's mode current. A randomizer slot counts as new when it has no
// save or when its play time is 0; either one alone is enough to draw a seed and open the options
// menu.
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
    global[g::player_Warping] = 1;
    for (const Case& c : cases) {
        g_calls.clear();
        // Written before the pad exists, so the pad never sees the values of the row before.
        global[g::preload_SaveFile][1] = c.saved;
        global[g::preload_GameTime][1] = c.time;
        Val pad = Pad(1, c.mode);
        Val p = Player(100, 100, 0);
        Step();
        EXPECT_EQ(G(g::saveFile), 1) << c.what;
        EXPECT_EQ(G(g::mode_Chaos), c.chaos) << c.what;
        EXPECT_EQ(G(g::mode_Randomizer), c.randomizer) << c.what;
        auto fades = CallsOf("music_Fade");
        ASSERT_EQ(fades.size(), 1u) << c.what;
        // The fade is asked for in every row, whatever the mode, and exactly once.
        EXPECT_EQ(fades[0].args, (std::vector<double>{0, 1000, 1})) << c.what;
        if (c.newSeed) {
            // The seed is drawn at random, so its range is checked and not its value.
            EXPECT_GE(G(g::fileSeed), 1) << c.what;
            EXPECT_LE(G(g::fileSeed), 9999) << c.what;
            EXPECT_EQ(G(g::option_Randomizer_Order_Stages), 1) << c.what;
            // Stops the test here if the menu is missing, since the lines below read from the
            // instance found.
            ASSERT_EQ(Menus(), 1) << c.what;
            Val menu = frame->Call(instance_find, Obj(511), 0);
            EXPECT_EQ(V(menu, menuType), 6) << c.what;
            EXPECT_EQ(V(menu, menuController), 1224) << c.what;
            // Removed so that the next row starts its menu count from zero.
            frame->Call(fn::instance_destroy, menu);
        } else {
            EXPECT_EQ(G(g::fileSeed), 10000) << c.what;
            EXPECT_EQ(Menus(), 0) << c.what;
        }
        // The twin goes first because it is found through the pad.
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
    // One player stands at the back twin and a companion at the front pad, so one step covers both
    // ways of being ignored.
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
    // The title scenes only hold the erase flag: their set-up leaves the
    // players' gamepads alone (flag 2), and they start in the file select,
    // so no player is lifted.
    for (auto each : frame->With(Obj(a::pPlayer))) frame->self[flag_GamepadInput] = 2;
    Create(-500, -500, a::oCutscene_Title);
    Create(-500, -500, a::oCutscene_Title);
    for (auto each : frame->With(Obj(a::oCutscene_Title))) frame->self[cameraLock] = 2;
    // The names describe what each does to the outcome, not its flag at this point: the one
    // visited first is set to erase while the one visited last is not, and the pad must still
    // refuse.
    Val eraserOff = FirstOf(a::oCutscene_Title);
    Val eraserOn = LastOf(a::oCutscene_Title);
    Of(eraserOff)[erase] = 1;
    Of(eraserOn)[erase] = 0;
    Step();
    EXPECT_EQ(G(g::saveFile), 0);
    // With the flags exchanged the last visited one says erase, and the same contact now chooses
    // slot 2.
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
        // A running moth hunt keeps an entry from activating, as the "moth hunt" row of the next
        // test shows, so it is off by default.
        global[g::mothMode][0] = 0;
        global[g::stageType] = 0;
        global[g::HUD_StageNumber] = -1;
    }
    // Makes an inactive entry. Menu 420 at position 3 are marker values that the tests look for
    // again in the two fields of HUD_MenuType, so a copied, replaced or untouched menu can be told
    // apart.
    Val Entry(double entryType, double entryStage) {
        Val e = Placed(100, 100, a::oStageType);
        Of(e)[isActive] = 0;
        Of(e)[type] = entryType;
        Of(e)[stage] = entryStage;
        Of(e)[menuType] = 420;
        Of(e)[menuPos] = 3;
        return e;
    }
    // Ends the current room before it starts the other, then puts the view back at the origin,
    // near which the tests place their actors. Call it before placing anything.
    void EnterRoom(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        SetView(0, 0);
    }
};

// The entry's centring reaches the player on every contact, even for a companion, during a pause
// or in a moth hunt, where nothing activates. The exception is free roam with both players alive,
// where it becomes 0; with one of them dead the entry's value 2 applies again.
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
        Of(e)[center] = 2;
        Val p = Player(100, 100, 0);
        // Starts at 0 so that a 2 afterwards can only have come from the entry.
        Of(p)[camera_Centering] = 0;
        Of(p)[isMultiplayer_FreeRoam] = c.freeRoam;
        Of(p)[isPlayer] = c.isPlayer;
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = c.deadTwo;
        global[g::mothMode][0] = c.mothMode;
        global[g::pause_All] = c.pauseAll;
        // Reset in each row, so that reading 6 proves an activation in this row and not in an
        // earlier one.
        global[g::stageType] = 0;
        Step();
        EXPECT_EQ(V(p, camera_Centering), c.centering) << c.what;
        // An active entry holds the id of the player who activated it, not just 1.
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
    // Stage and type are treated differently when they are -1: the type is skipped and the global
    // keeps its 4, while the stage number is written and replaces 9 with -1.
    Val e = Entry(-1, -1);
    Val p = Player(100, 100, 0);
    global[g::stageType] = 4;
    global[g::HUD_StageNumber] = 9;
    Step();
    EXPECT_EQ(V(e, isActive), V(p, id));
    EXPECT_EQ(G(g::stageType), 4);  // no type: kept
    EXPECT_EQ(G(g::HUD_StageNumber), -1);
    EXPECT_EQ(Real(global[g::HUD_MenuType][0]), 420);
    EXPECT_EQ(Real(global[g::HUD_MenuType][1]), 3);
    // The value that marks the menu check as finished; the arcade and moth hut tests set it to 0
    // to make the entry look again.
    EXPECT_EQ(V(e, arcadeCheck), 9999);
    // Presenting: the panel's menu is left alone.
    Of(e)[isActive] = 0;
    Of(e)[stage] = 5;
    Of(e)[menuType] = 77;
    global[g::option_Debug_Presentation] = 1;
    Step();
    // The stage number still follows the entry, 5, but the menu keeps 420 from the first
    // activation and does not become 77.
    EXPECT_EQ(G(g::HUD_StageNumber), 5);
    EXPECT_EQ(Real(global[g::HUD_MenuType][0]), 420);
    // Locked: never activates.
    Of(e)[isActive] = 0;
    Of(e)[isUnlocked] = 0;
    Step();
    EXPECT_EQ(V(e, isActive), 0);
}

TEST_F(StageEntry, ArcadeCabinetsChooseTheMenuByProgress) {
    EnterRoom(a::m0);
    // Only the cabinet placed below stands over the entry: the room's own
    // go first, and its leaves, which want the stage's leaf layer.
    for (int32_t object : {a::oScenery_Arcade_Cabinet, a::oLeaves_Green}) {
        // Without an argument this destroys the instance that the loop is visiting.
        for (auto each : frame->With(Obj(object))) frame->Call(fn::instance_destroy);
    }
    // Each pair is the recorded state and the menu expected for it: 2 gives 341, 3 and 5 give 344,
    // and values outside these, here 0 and 7, fall to 402.
    const std::pair<double, double> progress[] = {{2, 341}, {3, 344}, {5, 344}, {0, 402}, {7, 402}};
    for (const auto& [p, menu] : progress) {
        // The minigame's record is (state, best score), as the game holds it.
        global[g::array_Minigame][1][0] = p;
        global[g::array_Minigame][1][1] = 120;
        Val e = Entry(6, 1);
        Of(e)[arcadeCheck] = 0;
        Val cabinet = Placed(100, 100, 714);
        Of(cabinet)[minigame] = 2;
        Val pl = Player(100, 100, 0);
        Step();
        EXPECT_EQ(V(e, menuType), menu) << p;
        EXPECT_EQ(V(e, arcadeCheck), 9999) << p;
        // The replaced menu must reach the panel in the same step, so it has to be chosen before
        // the panel is filled.
        EXPECT_EQ(Real(global[g::HUD_MenuType][0]), menu) << p;
        for (const Val& inst : {e, cabinet, pl}) frame->Call(fn::instance_destroy, inst);
    }
    // No cabinet over the entry: the check waits for one.
    Val e = Entry(6, 1);
    Of(e)[arcadeCheck] = 0;
    // This cabinet is 300 pixels away from the entry and does not overlap it.
    Placed(400, 100, 714);
    Player(100, 100, 0);
    Step(2);
    // Still 0 after two steps, so the entry keeps looking and goes on offering its own menu
    // meanwhile.
    EXPECT_EQ(V(e, arcadeCheck), 0);
    EXPECT_EQ(V(e, menuType), 420);
}

TEST_F(StageEntry, AMothHutOffersNoMenuOnceComplete) {
    EnterRoom(38);  // moth hut 2
    struct Case {
        const char* what;
        double coins, randomizer, explorer;
        // A menu of -1 stands for the empty text that the entry is expected to hold when it offers
        // nothing.
        double check, menu;
    };
    const Case cases[] = {
        {"incomplete", 3, 0, 0, 1, 420},
        {"complete", 5, 0, 0, 9999, -1},
        {"randomizer explorer", 3, 1, 1, 9999, -1},
        {"randomizer without its options", 3, 1, 0, 1, 420},
    };
    for (const Case& c : cases) {
        // The record holds the coins found and the number there are: 3 of 5 keeps the menu, 5 of 5
        // removes it. In the randomizer the explorer option removes it even at 3 of 5.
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
        if (c.menu < 0) {
            // Read as text, because a menu that is still the number 420 would come out as "<not
            // text>" and fail.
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

// A climbing player who holds up or down builds up climbDuration, and once that has reached 22 the
// next held step switches the type, here from 7 to 8 for down. Both directions feed the same
// count.
TEST_F(StageEntry, HoldingADirectionPicksTheVariantOfATwoWayEntry) {
    Val e = Entry(7, 3);
    Val p = Player(100, 100, 0);
    // The state in which the entry counts held directions; leaving it at the end of the test ends
    // the override.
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
    // The switching step itself does not count further, so the value stays at 22.
    EXPECT_EQ(V(e, climbDuration), 22);
    // Neither held: the count runs down.
    Of(p)[act_Down] = 0;
    Step(3);
    // Letting go does not reset the count but takes off one per step: 22 - 3 = 19.
    EXPECT_EQ(V(e, climbDuration), 19);
    // Leaving the climb gives the entry's own type back.
    Of(p)[state] = 0;
    Step();
    EXPECT_EQ(G(g::stageType), 7);
    EXPECT_EQ(V(e, override), 0);
}

// Down is read after up and overrides it, so holding both gives 5 like down alone. With neither
// held the entry's own type 6 applies.
TEST_F(StageEntry, MinigameModeThreeReadsUpThenDown) {
    global[g::mode_Minigame] = 3;
    const struct {
        double up, down, type;
    } cases[] = {{1, 0, 10}, {0, 1, 5}, {1, 1, 5}, {0, 0, 6}};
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
        // Chooses the path for two players; the last test of this group turns it off to get the
        // copy of player one.
        global[g::option_Controls_Multiplayer] = 1;
        global[g::option_Debug_Hitboxes] = 0;
        global[g::water_Speed_H] = 0;
    }
    // Gives a player the values the camera target reads: a ground height, no warp, no bucket, no
    // steering and no throw. It hands the same instance back, so it can wrap the call that creates
    // the player.
    Val Ready(const Val& p, double ground) {
        Of(p)[last_GroundY] = ground;
        Of(p)[warpDelay] = 0;
        Of(p)[state_BUCKET_ID] = -4;
        Of(p)[move_Direction_H] = 0;
        Of(p)[substate_THROW_PLAYER] = 0;
        return p;
    }
};

// The target aims at the middle between the players. From 190 it moves to (100 + 300) / 2 = 200,
// which is a travel of 10 to the right, and distance_H is half the gap of 200.
TEST_F(CameraTarget, TwoPlayersPlaceItBetweenThemAtTheirGroundHeights) {
    Val marker = Create(190, 100, a::oPlayer_Multi);
    EXPECT_EQ(V(marker, last_PosX), 190);
    EXPECT_EQ(V(marker, object_Direction), 1);
    EXPECT_EQ(V(marker, state_MOUNT_ID), -4);
    Val one = Ready(Player(100, 100, 0), 100);
    // Player two stands at 60 over a ground of 100, so it is 40 above it.
    Val two = Ready(SecondPlayer(300, 60), 100);
    Of(one)[otherPlayer] = Of(two)[id];
    Of(two)[otherPlayer] = Of(one)[id];
    Of(two)[hasControl] = 0;
    Step();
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
    // Only sideways movement counts as travel: the height changed in this step, yet the result is
    // 0.
    EXPECT_EQ(V(marker, camera_TravelDistance), 0);
    // Standing still, it reports a player's travel.
    Of(two)[camera_TravelDistance] = 3;
    Step();
    EXPECT_EQ(V(marker, camera_TravelDistance), 3);
    // A player landing makes its state 7 for that step only.
    Of(one)[baseState] = 7;
    Step();
    // The state is derived anew on each step, so it falls back to 0 as soon as no player has base
    // state 7.
    EXPECT_EQ(V(marker, state), 7);
    Of(one)[baseState] = 0;
    Step();
    EXPECT_EQ(V(marker, state), 0);
}

// A warping player is left out and the target creeps towards the other one, while a bucket ties it
// to a player at once.
TEST_F(CameraTarget, WarpsAndBucketsPinOrCreep) {
    struct Case {
        const char* what;
        double warp1, warp2, bucket1, bucket2, water;
        double start, x;
    };
    // From 290 towards 300 one step covers 1.45, and from 110 towards 100 the same distance to the
    // left; from 299 it lands on 300 without passing it. Two buckets give player one's place, 100.
    // A single bucket matters on flowing water alone; on still water the middle, 200, is used.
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
            // Being in a bucket is set up as two values that go together, the bucket's id and base
            // state 5.
            Of(one)[state_BUCKET_ID] = 1;
            Of(one)[baseState] = 5;
        }
        if (c.bucket2 != 0) {
            Of(two)[state_BUCKET_ID] = 1;
            Of(two)[baseState] = 5;
        }
        Step();
        // Compared with a tolerance because the creeping steps are fractions.
        EXPECT_NEAR(V(marker, x), c.x, 1e-4) << c.what;
        for (const Val& inst : {marker, one, two}) frame->Call(fn::instance_destroy, inst);
    }
}

// When the target is pinned to the player in a bucket, the camera is drawn towards it if it is
// more than 20 pixels away: at 21 it moves from 79 to 80.525, at exactly 20 it stays. A steering
// player stops the pull at any distance.
TEST_F(CameraTarget, APinnedTargetOnFlowingWaterPullsTheCamera) {
    global[g::water_Speed_H] = 1;
    struct Case {
        const char* what;
        double cameraX, steer;
        double after;
    };
    const Case cases[] = {
        {"21 pixels away", 79, 0, 80.525},
        {"20 pixels away", 80, 0, 80},
        {"a player steering", 50, 1, 50},
    };
    for (const Case& c : cases) {
        // The camera is a separate actor, and here it is the camera's position that is checked,
        // not the target's.
        Val camera = Create(c.cameraX, 100, 227);
        Val marker = Create(100, 100, a::oPlayer_Multi);
        Val one = Ready(Player(100, 100, 0), 100);
        Val two = Ready(SecondPlayer(300, 100), 100);
        // Player one stands at 100 where the target already is, so the target itself has no reason
        // to move.
        Of(one)[state_BUCKET_ID] = 1;
        Of(two)[move_Direction_H] = c.steer;
        Step();
        EXPECT_NEAR(V(camera, x), c.after, 1e-4) << c.what;
        for (const Val& inst : {camera, marker, one, two}) frame->Call(fn::instance_destroy, inst);
    }
    // Still water pulls nothing.
    global[g::water_Speed_H] = 0;
    // At 50 pixels the camera is well past the limit of 20, so the missing pull is due to the
    // still water.
    Val camera = Create(50, 100, 227);
    Create(100, 100, a::oPlayer_Multi);
    Val one = Ready(Player(100, 100, 0), 100);
    Ready(SecondPlayer(300, 100), 100);
    Of(one)[state_BUCKET_ID] = 1;
    Step();
    EXPECT_EQ(V(camera, x), 50);
}

// With the two-player controls off the target takes over player one's position, last position and
// travel. Player two is present with a different travel, 9, to show that it is not read.
TEST_F(CameraTarget, AlonePlayerOneIsCopied) {
    global[g::option_Controls_Multiplayer] = 0;
    global[g::option_Debug_Hitboxes] = 1;
    global[g::layer_Screen] = -900;
    Val marker = Create(0, 0, a::oPlayer_Multi);
    Val one = Player(120, 80, 0);
    Of(one)[last_PosX] = 117;
    Of(one)[last_PosY] = 81;
    Of(one)[camera_TravelDistance] = 3;
    Val two = SecondPlayer(500, 500);
    Of(two)[camera_TravelDistance] = 9;
    Step();
    EXPECT_EQ(V(marker, x), 120);
    EXPECT_EQ(V(marker, y), 80);
    EXPECT_EQ(V(marker, last_PosX), 117);
    EXPECT_EQ(V(marker, last_PosY), 81);
    EXPECT_EQ(V(marker, camera_TravelDistance), 3);
    // With hitboxes shown, the marker is expected on the screen layer's depth.
    EXPECT_EQ(V(marker, depth), -900);
}

// ---- enemy projectile parent ----

TEST_F(PlayerActor, AnEnemyShotIsAMinimalEnemyOutsideTheEnemyCount) {
    global[g::Bonus_Enemies] = 4;
    Val shot = Placed(100, 100, a::pProjectile);
    // The enemy parent's create counted it among the room's enemies and the
    // shot's own took it back out; it has the enemy's behaviour methods.
    EXPECT_EQ(G(g::Bonus_Enemies), 4);
    EXPECT_TRUE(frame->Has(shot, enemyController));
    EXPECT_EQ(V(shot, canBeTurtled), 1);
    EXPECT_EQ(V(shot, canBeJumped), 0);
    EXPECT_EQ(V(shot, isSpawned), 1);
    EXPECT_EQ(V(shot, destroyOnDespawn), 1);
    EXPECT_EQ(V(shot, despawnTimer_Max), 30);
    EXPECT_EQ(V(shot, pointsAwarded), 1);
    EXPECT_EQ(V(shot, tracker), -4);
    EXPECT_EQ(V(shot, dealsDamage), 1);
    // The alarm is set to run out in the next step, and its effect is to switch canHover back on.
    Of(shot)[names::alarm][0] = 1;
    Of(shot)[canHover] = 0;
    Step();
    EXPECT_EQ(V(shot, canHover), 1);
}

// The direction handed on is the opposite sign of the shot's speed: -2 gives 1, 0 gives 0 and 3
// gives -1. Breaking the solid needs both base object 233 and an overlapping spot; either one
// alone is not enough.
TEST_F(PlayerActor, AnEnemyShotOnASolidGoesToTheDamageRoutine) {
    Record(enemy_Damage, actortest_enemy_Damage);
    Record(collision_Destructible, actortest_collision_Destructible);
    struct Case {
        const char* what;
        double base, speed;
        bool spot, breaks;
        double direction;
    };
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
            // The spot gets the box sprite and the shot's position so that the two overlap;
            // without them there would be nothing to meet.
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
        // At least four and not exactly four, because the recorder cuts trailing arguments that
        // are undefined, and the later ones do not matter here.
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

// ---- player projectiles ----

constexpr int32_t kLob = 243;
constexpr int32_t kHead = 550;
constexpr int32_t kTongue = 478;
constexpr int32_t kFloater = 1157;
constexpr int32_t kSpoutFloater = 1164;
constexpr int32_t kEnemy = 1184;
// Object of the puffs and sparks; Effects counts its instances.
constexpr int32_t kEffect = 304;

// Replaces the damage, breaking and reaction scripts, so a hit shows up as recorded calls and the
// enemy itself stays unchanged.
class Projectile : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        Record(sfx_Play, actortest_sfx_Play);
        Record(enemy_Damage, actortest_enemy_Damage);
        Record(collision_Destructible, actortest_collision_Destructible);
        Record(collision_Projectile_Player, actortest_collision_Projectile_Player);
    }
    // Places a shot and overrides the speeds its creation gave it. A tongue also needs a living
    // thrower to read its direction from; the other kinds keep tracker -4 unless a test sets one.
    Val Shot(int32_t kind, double x, double y, double speedH = 0, double speedV = 0) {
        Val shot = Placed(x, y, kind);
        Of(shot)[speed_H] = speedH;
        Of(shot)[speed_V] = speedV;
        // A tongue faces as its thrower does: give it one, far from the shots.
        if (kind == kTongue) {
            Val thrower = frame->Call(fn::instance_create_depth, -1000, -1000, 0, Obj(a::pActor));
            Of(thrower)[object_Direction] = 1;
            Of(shot)[tracker] = thrower;
        }
        return shot;
    }
    // Everything that decides whether an enemy can be hit is set to allow it, so a test can switch
    // off one condition at a time.
    Val Enemy(double x, double y, int32_t object = kEnemy) {
        Val e = Placed(x, y, object);
        Of(e)[isSpawned] = 1;
        Of(e)[regenerating] = 0;
        Of(e)[canDie] = 1;
        Of(e)[canBeAttacked_Front] = 1;
        Of(e)[canBeAttacked_Back] = 1;
        return e;
    }
    int Effects() { return int(Real(frame->Call(instance_number, Obj(kEffect)))); }
};

// Uses Placed and not Shot, because Shot would overwrite the tongue's tracker and hide its start
// value of -4.
TEST_F(Projectile, CreateGivesEveryShotItsStartValues) {
    for (int32_t kind : {kLob, kHead, kTongue, kFloater, kSpoutFloater}) {
        Val shot = Placed(100, 100, kind);
        EXPECT_EQ(V(shot, isInView), 1) << kind;
        EXPECT_EQ(V(shot, trailTimer), 8) << kind;
        EXPECT_EQ(V(shot, dealsDamage), 1) << kind;
        EXPECT_EQ(V(shot, tracker), -4) << kind;
        EXPECT_EQ(V(shot, dontDestroy), kind == kTongue ? 1 : 0) << kind;  // the tongue's own create keeps it
        EXPECT_EQ(V(shot, direction_V), 0) << kind;
        EXPECT_EQ(V(shot, pEmitter), 1) << kind;
        EXPECT_TRUE(frame->Has(shot, list_collisions)) << kind;
        // Taken out of view before it is destroyed, since a shot destroyed in view also leaves its
        // sound and effects.
        Of(shot)[isInView] = 0;
        frame->Call(fn::instance_destroy, shot);
    }
}

// The second shot is already far outside the room, so its survival over three paused steps shows
// that the removal waits too; it goes on the first step after the pause.
TEST_F(Projectile, APausedShotNeitherMovesNorLeaves) {
    global[g::pause_All] = 1;
    Val lob = Shot(kLob, 100, 100, 2, 0);
    Val outside = Shot(kHead, -100, 100);
    Step(3);
    EXPECT_EQ(V(lob, x), 100);
    EXPECT_EQ(V(lob, speed_V), 0);
    EXPECT_TRUE(Active(outside));
    global[g::pause_All] = 0;
    Step();
    EXPECT_FALSE(Active(outside));
}

// Position changes by twice the speed, so a speed of 2 moves the lob from 100 to 104. The height
// grows by 2 * g and not by 0, which shows that gravity is added before the move.
TEST_F(Projectile, ALobMovesTwiceItsSpeedAndFallsToItsLimit) {
    Val lob = Shot(kLob, 100, 100, 2, 0);
    // Starts mirrored, so the 1 checked below proves that the facing follows the movement.
    Of(lob)[image_xscale] = -1;
    Step();
    const double g = G(g::gravity) * 0.35;
    EXPECT_NEAR(V(lob, speed_V), g, 1e-9);
    EXPECT_NEAR(V(lob, x), 104, 1e-4);
    EXPECT_NEAR(V(lob, y), 100 + 2 * g, 1e-4);
    EXPECT_EQ(V(lob, object_Direction), 1);
    EXPECT_EQ(V(lob, image_xscale), 1);
    // Its collision runs only the water-surface part; a swimming lob falls slower.
    Record(collision_Actor, actortest_collision_Actor);
    // The fall is limited to 4, or to 2 in base state 34. A speed of 5 comes out as the limit,
    // while 3.9 and 1.5 are still below it and gain one portion of g.
    const struct {
        double baseState, speedV, limited;
    } cases[] = {{0, 5, 4}, {0, 3.9, 3.9 + g}, {34, 5, 2}, {34, 1.5, 1.5 + g}};
    for (const auto& c : cases) {
        g_calls.clear();
        Val fall = Shot(kLob, 600, 100, 0, c.speedV);
        Of(fall)[baseState] = c.baseState;
        Step();
        EXPECT_NEAR(V(fall, speed_V), c.limited, 1e-9) << c.baseState << " " << c.speedV;
        std::vector<Call> collisions;
        for (const Call& call : CallsOf("collision_Actor")) {
            // The first lob is still in the room and makes the same call each step, so the calls
            // are told apart by the instance.
            if (call.self == V(fall, id)) collisions.push_back(call);
        }
        ASSERT_EQ(collisions.size(), 1u);
        ASSERT_EQ(collisions[0].args.size(), 4u);
        EXPECT_EQ(collisions[0].args[3], 1);
        frame->Call(fn::instance_destroy, fall);
    }
}

TEST_F(Projectile, ALobInItsHitPauseTurnsGreyAndHitsNothing) {
    Val lob = Shot(kLob, 100, 100);
    Of(lob)[collisionPause] = 3;
    Val enemy = Enemy(100, 100);
    Step(2);
    // Unlike the tongue, whose pause counts down, a lob keeps its value: 3 is still 3 after two
    // steps.
    EXPECT_EQ(V(lob, collisionPause), 3);
    // A colour holds red in the lowest byte, then green, then blue; 125 in all three is an even
    // grey.
    EXPECT_EQ(V(lob, image_blend), 125 + 125 * 256 + 125 * 65536);
    EXPECT_NEAR(V(lob, image_speed), 1.5 * G(g::ImageGameSpeedMultiplier), 1e-6);
    EXPECT_TRUE(CallsOf("enemy_Damage").empty());
    (void)enemy;
}

// The trail count starts at 8 and drops by one a step: seven steps give nothing, the eighth gives
// a puff and sets it back to 8.
TEST_F(Projectile, AFloaterDriftsAndPuffsEveryEighthStep) {
    Val floater = Shot(kFloater, 100, 100, 1, 0);
    Of(floater)[direction_V] = 1;
    Step(7);
    EXPECT_EQ(Effects(), 0);
    // Seven steps bring it to 0.35, which is 0.05 a step.
    EXPECT_NEAR(V(floater, speed_V), 0.35, 1e-9);
    Step();
    EXPECT_EQ(Effects(), 1);
    EXPECT_EQ(V(floater, trailTimer), 8);
    Val puff = frame->Call(instance_find, Obj(kEffect), 0);
    EXPECT_EQ(V(puff, image_xscale), 1);
    const double h = V(puff, speed_H);
    // A puff gets one of two speeds at random, so both are accepted.
    EXPECT_TRUE(std::abs(h - 0.65) < 1e-9 || std::abs(h - 0.85) < 1e-9) << h;
    Step(30);
    // After 38 steps a steady 0.05 would have given 1.9; the 1.325 shows that the pull weakens as
    // the floater gets faster.
    EXPECT_NEAR(V(floater, speed_V), 1.325, 1e-9);
    // In 38 steps the count runs out at 8, 16, 24 and 32.
    EXPECT_EQ(Effects(), 4);
    // A floater without a trail count never puffs.
    Val quiet = Shot(kFloater, 300, 100, 1, 0);
    Of(quiet)[trailTimer] = 0;
    // Destroying a floater in view makes a puff of its own, so the number to compare with is taken
    // after this line.
    frame->Call(fn::instance_destroy, floater);
    const int before = Effects();
    Step(20);
    EXPECT_EQ(Effects(), before);
}

TEST_F(Projectile, AFloaterInsideASolidStepsBackOrPops) {
    Val wall = Placed(100, 100, a::pCollision_Solid);
    // Sinking into the wall from above: it steps back out and stops.
    Val floater = Shot(kFloater, 100, 86, 0, 4);
    Of(floater)[trailTimer] = 0;
    Step();
    EXPECT_TRUE(Active(floater));
    EXPECT_EQ(V(floater, speed_V), 0);
    EXPECT_NEAR(V(floater, y), 82, 1e-4);
    frame->Call(fn::instance_destroy, floater);
    // Deep inside, a spout floater gives its thrower a short shot pause and pops.
    Val thrower = Player(400, 400, 0);
    Of(thrower)[wasGliding] = 30;
    Of(thrower)[tracker_WaterSpout] = 1;
    Of(thrower)[waterSpouts][0] = 0;
    Of(thrower)[waterSpouts][1] = 0;
    // Stepping back by 1 still leaves this one inside the wall, so it is destroyed instead of
    // stopped.
    Val stuck = Shot(kSpoutFloater, 100, 100, 0, 1);
    Of(stuck)[tracker] = Of(thrower)[id];
    Of(stuck)[isInView] = 0;  // no spout
    Step();
    EXPECT_FALSE(Active(stuck));
    // Cut from 30 to 6, the short pause before the thrower may shoot again.
    EXPECT_EQ(V(thrower, wasGliding), 6);
    EXPECT_EQ(V(thrower, tracker_WaterSpout), -4);
    (void)wall;
}

TEST_F(Projectile, AShotLeavesOnlyBeyondTheRoomsMargin) {
    Val probe = Shot(kHead, 100, 100);
    // The width is read from an instance in the running room, so the cases hold whatever size the
    // room has.
    const double w = V(probe, room_width);
    frame->Call(fn::instance_destroy, probe);
    const struct {
        double x, y;
        bool stays;
    } cases[] = {{-20, 100, true}, {-21, 100, false}, {w + 20, 100, true}, {w + 21, 100, false},
                 {100, -20, true}, {100, -21, false}};
    for (const auto& c : cases) {
        Val shot = Shot(kHead, c.x, c.y);
        Val kept = Shot(kHead, c.x, c.y);
        // The twin on the same spot differs in this flag alone, which keeps a shot alive beyond
        // the margin.
        Of(kept)[dontDestroy] = 1;
        Step();
        EXPECT_EQ(Active(shot), c.stays) << c.x << "," << c.y;
        EXPECT_TRUE(Active(kept)) << c.x << "," << c.y;
        frame->Call(fn::instance_destroy, shot);
        frame->Call(fn::instance_destroy, kept);
    }
    // Out of the activation region: removed at its next step.
    Val shot = Shot(kHead, 100, 100);
    Of(shot)[isInView] = 0;
    Step();
    EXPECT_FALSE(Active(shot));
}

// Both enemies overlap the shot, yet one damage call and one reaction follow, for the enemy that
// the search visits first. The damage script runs as the enemy, the reaction as the shot.
TEST_F(Projectile, OneEnemyIsHitPerStep) {
    Val shot = Shot(kTongue, 100, 100);
    Of(shot)[speed_H] = 0;
    Enemy(100, 100);
    Enemy(104, 100);
    // Looked up before the step, while both enemies are certain to be there in their visiting
    // order.
    const double first = Real(FirstOf(kEnemy));
    Step();
    auto damage = CallsOf("enemy_Damage");
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].self, first);
    ASSERT_EQ(damage[0].args.size(), 4u);
    // The direction is the sign of the shot's speed, and this one stands still.
    EXPECT_EQ(damage[0].args[3], 0);
    auto reactions = CallsOf("collision_Projectile_Player");
    ASSERT_EQ(reactions.size(), 1u);
    EXPECT_EQ(reactions[0].self, V(shot, id));
    EXPECT_TRUE(reactions[0].args.empty());
}

TEST_F(Projectile, TheHeadSparesAnEnemyItCannotHarmAndOthersTakeTheirRules) {
    struct Case {
        const char* what;
        int32_t kind;
        double canDie, front, back, spawned, regenerating, pause;
        size_t damage, reactions;
        double amount;  // the second argument of the damage call, NaN: left out
    };
    const double none = std::nan("");
    // The head passes over an enemy that is guarded in front without any call, while the tongue
    // hits it all the same. An enemy that cannot die is still reported, but with damage 0 and
    // direction 0, and the shot reacts as for any other hit.
    const Case cases[] = {
        {"head, attackable", kHead, 1, 1, 1, 1, 0, 0, 1, 1, none},
        {"head, guarded front", kHead, 1, 0, 1, 1, 0, 0, 0, 0, none},
        {"tongue, guarded front", kTongue, 1, 0, 1, 1, 0, 0, 1, 1, none},
        {"cannot die", kTongue, 0, 1, 1, 1, 0, 0, 1, 1, 0},
        {"not spawned", kTongue, 1, 1, 1, 0, 0, 0, 0, 0, none},
        {"regenerating", kTongue, 1, 1, 1, 1, 1, 0, 0, 0, none},
        {"in its hit pause", kTongue, 1, 1, 1, 1, 0, 2, 0, 0, none},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Val shot = Shot(c.kind, 100, 100, 2, 0);
        Of(shot)[x] = 98;  // one step forward puts it on the enemy
        Of(shot)[collisionPause] = c.pause;
        Val e = Enemy(100, 100);
        Of(e)[canDie] = c.canDie;
        Of(e)[canBeAttacked_Front] = c.front;
        Of(e)[canBeAttacked_Back] = c.back;
        Of(e)[isSpawned] = c.spawned;
        Of(e)[regenerating] = c.regenerating;
        Step();
        auto damage = CallsOf("enemy_Damage");
        ASSERT_EQ(damage.size(), c.damage) << c.what;
        EXPECT_EQ(CallsOf("collision_Projectile_Player").size(), c.reactions) << c.what;
        if (c.damage > 0) {
            ASSERT_EQ(damage[0].args.size(), 4u) << c.what;
            if (std::isnan(c.amount)) {
                // The amount was left out in the middle of the list, which the recorder keeps as
                // NaN; later arguments exist, so it is not cut off.
                EXPECT_TRUE(std::isnan(damage[0].args[1])) << c.what;
                EXPECT_EQ(damage[0].args[3], 1) << c.what;
            } else {
                EXPECT_EQ(damage[0].args[1], 0) << c.what;
                EXPECT_EQ(damage[0].args[3], 0) << c.what;
            }
        }
        // The hit pause counts down by one per step even though the shot overlaps an enemy, 2 to
        // 1.
        if (c.pause > 0) EXPECT_EQ(V(shot, collisionPause), c.pause - 1) << c.what;
        frame->Call(fn::instance_destroy, shot);
        frame->Call(fn::instance_destroy, e);
    }
}

// A floater has no use for a pause after a hit: any value above zero ends it on the next step,
// where a lob would live on in grey.
TEST_F(Projectile, AFloaterInItsHitPauseIsRemovedAtItsNextStep) {
    Val floater = Shot(kFloater, 100, 100);
    Of(floater)[trailTimer] = 0;
    Of(floater)[collisionPause] = 3;
    Step();
    EXPECT_FALSE(Active(floater));
    // Destroyed in view: its pop sound and puff.
    auto sounds = CallsOf("sfx_Play");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (std::vector<double>{268, 100, 0}));
    EXPECT_EQ(Effects(), 1);
}

TEST_F(Projectile, TouchingTheWakingObjectWakesItAndCountsAsAHit) {
    global[g::layer_Player] = -100;
    Val sleeper = Placed(100, 100, 1238);
    Of(sleeper)[isActive] = 0;
    Val shot = Shot(kHead, 100, 100);
    Step();
    EXPECT_EQ(V(sleeper, isActive), 1);
    // Placed 50 in front of the player layer: -100 - 50 = -150.
    EXPECT_EQ(V(sleeper, depth), -150);
    EXPECT_EQ(V(sleeper, mask_index), 2195);
    auto reactions = CallsOf("collision_Projectile_Player");
    ASSERT_EQ(reactions.size(), 1u);
    EXPECT_EQ(reactions[0].self, V(shot, id));
    // The reaction gets arguments here, while a hit on an enemy calls it with none.
    ASSERT_EQ(reactions[0].args.size(), 4u);
    EXPECT_EQ(reactions[0].args[0], 0);
    EXPECT_EQ(reactions[0].args[3], 1);
}

// The spout comes from the destruction of the shot, so no step is needed. The thrower's first
// spout slot and the spout's tracker then point at each other.
TEST_F(Projectile, ASpoutFloaterLeavesASpoutForItsThrower) {
    frame->Call(layer_create, 0, "Objects"_s);
    Val thrower = Player(400, 400, 0);
    Of(thrower)[tracker_WaterSpout] = 1;
    Of(thrower)[waterSpouts][0] = 0;
    Of(thrower)[waterSpouts][1] = 0;
    Val spout = Shot(kSpoutFloater, 100, 100);
    Of(spout)[tracker] = Of(thrower)[id];
    Of(spout)[depth] = 0;
    frame->Call(fn::instance_destroy, spout);
    EXPECT_EQ(V(thrower, tracker_WaterSpout), -4);
    auto sounds = CallsOf("sfx_Play");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (std::vector<double>{288, 100, 0, 0.6}));
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(1165))), 1);
    Val made = frame->Call(instance_find, Obj(1165), 0);
    EXPECT_TRUE(Eq(Of(thrower)[waterSpouts][0], Of(made)[id]));
    EXPECT_TRUE(Eq(Of(made)[tracker], Of(thrower)[id]));
    // Out of view: the thrower forgets it, nothing else.
    Val unseen = Shot(kSpoutFloater, 100, 100);
    Of(unseen)[tracker] = Of(thrower)[id];
    Of(thrower)[tracker_WaterSpout] = 1;
    // Out of view the destruction still clears the thrower's tracker, otherwise the thrower would
    // go on waiting for a shot that is gone, but it makes no second spout.
    Of(unseen)[isInView] = 0;
    frame->Call(fn::instance_destroy, unseen);
    EXPECT_EQ(V(thrower, tracker_WaterSpout), -4);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(1165))), 1);
}

TEST_F(Projectile, CratesWallsAndHazardsReactByKind) {
    struct Case {
        const char* what;
        int32_t target, kind;
        double shotY, pause;
        bool hits;
    };
    // Crates react to the lob and the tongue but not to the spout floater, walls to the head but
    // not to the tongue. At 88 the tongue's box ends at 104 and dips only 4 pixels into a crate
    // that begins at 100, which counts as lying on its top.
    const Case cases[] = {
        {"lob on a crate", a::pCrate, kLob, 100, 0, true},
        {"tongue below a crate's top", a::pCrate, kTongue, 100, 0, true},
        {"tongue on a crate's top", a::pCrate, kTongue, 88, 0, false},
        {"spout floater on a crate", a::pCrate, kSpoutFloater, 100, 0, false},
        {"head on a crate in its pause", a::pCrate, kHead, 100, 2, false},
        {"head on a wall", a::pBreakableWall, kHead, 100, 0, true},
        {"tongue on a wall", a::pBreakableWall, kTongue, 100, 0, false},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Val target = Placed(100, 100, c.target);
        Val shot = Shot(c.kind, 100, c.shotY);
        Of(shot)[collisionPause] = c.pause;
        Of(shot)[trailTimer] = 0;
        // Neither a shot without damage nor one that may not be destroyed is spared the reaction;
        // both values stay the same for all rows.
        Of(shot)[dealsDamage] = 0;
        Of(shot)[dontDestroy] = 1;
        Step();
        auto reactions = CallsOf("collision_Projectile_Player");
        auto breaks = CallsOf("collision_Destructible");
        ASSERT_EQ(reactions.size(), c.hits ? 1u : 0u) << c.what;
        ASSERT_EQ(breaks.size(), c.hits ? 1u : 0u) << c.what;
        if (c.hits) {
            EXPECT_EQ(reactions[0].args, (std::vector<double>{0.66})) << c.what;
            EXPECT_EQ(breaks[0].args, (std::vector<double>{V(target, id), 1})) << c.what;
        }
        frame->Call(fn::instance_destroy, target);
        // Keeps the destruction quiet, so no pop sound or effect carries over to the next row.
        Of(shot)[isInView] = 0;
        frame->Call(fn::instance_destroy, shot);
    }
    // Hazards pop only the floater.
    Val hazard = Placed(300, 100, 451);
    Val floater = Shot(kFloater, 300, 100);
    Of(floater)[trailTimer] = 0;
    Val head = Shot(kHead, 300, 100);
    Step();
    EXPECT_FALSE(Active(floater));
    EXPECT_TRUE(Active(head));
    (void)hazard;
}

TEST_F(Projectile, AnAttackPillarStartsOnlyWhenStruckFromBelowWithinItsSides) {
    struct Case {
        const char* what;
        double shotX, shotY, deals, pause;
        bool counts;
    };
    // Scaled by 4 the pillar is 64 pixels wide, from 100 to 164. A shot at 120 is well inside, one
    // at 110 overlaps but is too near the side, and one at 89 lies on the top. A shot without
    // damage starts the pause but not the pillar.
    const Case cases[] = {
        {"from below, inside", 120, 100, 1, 0, true},
        {"without damage", 120, 100, 0, 0, true},
        {"too near the left side", 110, 100, 1, 0, false},
        {"on the top", 120, 89, 1, 0, false},
        {"pillar in its pause", 120, 100, 1, 5, false},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Val pillar = Placed(100, 100, a::pPlatform_AttackPillar);
        Of(pillar)[image_xscale] = 4;
        Of(pillar)[collisionPause] = c.pause;
        // Each current value differs from its _Set partner, so the checks can see whether the
        // strike copied the prepared speed and movement over.
        Of(pillar)[mSpeed] = 0.2;
        Of(pillar)[mSpeed_Set] = 2;
        Of(pillar)[mSpeed_Target] = 0;
        Of(pillar)[isMoving] = 0;
        Of(pillar)[isMoving_Set] = 1;
        Of(pillar)[dingTime] = 40;
        Of(pillar)[collisionSuccess] = -4;
        Val shot = Shot(kHead, c.shotX, c.shotY);
        Of(shot)[dealsDamage] = c.deals;
        Step();
        // The object batcher's begin step runs before the collision: the
        // moving-platform pass and the pillar pass each count the pause down
        // by one, and the ringing pillar's dingTime drops by one.
        EXPECT_EQ(V(pillar, collisionPause), c.counts ? 60 : std::max(c.pause - 2, 0.0)) << c.what;
        EXPECT_EQ(Eq(Of(pillar)[collisionSuccess], Of(shot)[id]), c.counts) << c.what;
        // Counting as a contact and striking are separate: without damage the pillar notes the
        // shot and its pause but does not move, ring or make the shot react.
        const bool strikes = c.counts && c.deals != 0;
        EXPECT_EQ(V(pillar, mSpeed), strikes ? 0.5 : 0.2) << c.what;
        EXPECT_EQ(V(pillar, mSpeed_Target), strikes ? 2 : 0) << c.what;
        EXPECT_EQ(V(pillar, isMoving), strikes ? 1 : 0) << c.what;
        EXPECT_EQ(V(pillar, dingTime), strikes ? 0 : 39) << c.what;
        auto sounds = CallsOf("sfx_Play");
        ASSERT_EQ(sounds.size(), strikes ? 1u : 0u) << c.what;
        if (strikes) EXPECT_EQ(sounds[0].args, (std::vector<double>{82, 80, 0})) << c.what;
        EXPECT_EQ(CallsOf("collision_Projectile_Player").size(), strikes ? 1u : 0u) << c.what;
        frame->Call(fn::instance_destroy, pillar);
        frame->Call(fn::instance_destroy, shot);
    }
}

// The player projectiles against enemies with the game's own damage and
// hit-reaction scripts. The still enemy (1126) sits under the walking enemy
// parent, as the pushed one it turns into does, so that the projectile's
// search over the enemy family meets it.
class ProjectileOnEnemies : public Projectile {
protected:
    std::vector<uint8_t> Package() override {
        // Built on first use and then shared by all tests of this class, as the changed package is
        // the same for each of them.
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            // Changed in a copy of the table, so the other fixtures keep the normal parent.
            table.Object(a::kStillEnemy).parent = a::pEnemy_3_Walking;
            table.Bind();
            return table.Package(gametest::BarePlayers());
        }();
        return package;
    }
    void SetUp() override {
        // Has to come before the base SetUp, since the package with the changed parent is loaded
        // there. The former check is kept and put back in TearDown.
        m_check = Runner_SetPackageCheck(nullptr);
        Projectile::SetUp();
        // Projectile::SetUp has just put recorders in place of the damage and reaction scripts.
        // Clearing the swaps brings the real ones back, and then the sound alone is recorded
        // again.
        m_swaps.clear();
        Record(sfx_Play, actortest_sfx_Play);
    }
    void TearDown() override {
        Projectile::TearDown();
        Runner_SetPackageCheck(m_check);
    }
    // The hit reaction's pause: half the projectile's collision window.
    double ReactionPause(const Val& shot) { return V(shot, collisionPause_Window) * 0.5; }
    Runner_PackageCheck m_check = nullptr;
};

TEST_F(ProjectileOnEnemies, AnEnemysShotTakesNoDamageButTheProjectileStillReacts) {
    for (int32_t kind : {kLob, kFloater, kHead, kTongue}) {
        SCOPED_TRACE(kind);
        // A shooting enemy far off fires a shot that sits where the player's
        // projectile arrives.
        Val shooter = Enemy(600, 100);
        // Runs the shooting script as the enemy, so the shot gets the values a real one has, which
        // a merely placed instance would lack.
        Val enemyShot = On(shooter, action_Shoot, Obj(a::pProjectile), 1, 0, 100, 100, 0);
        ASSERT_EQ(V(enemyShot, isProjectile), 1);
        ASSERT_EQ(V(enemyShot, canDie), 1);
        EXPECT_EQ(V(enemyShot, canBeAttacked_Front), 0);  // the head could not harm it anyway
        const double hp0 = V(enemyShot, hp);
        // Two pixels short of the enemy's shot and moving towards it, so the two meet within the
        // one step.
        Val shot = Shot(kind, 98, 100, 2, 0);
        Of(shot)[trailTimer] = 0;
        global[g::Bonus_Enemies] = 5;
        Step();
        EXPECT_EQ(V(enemyShot, hp), hp0);
        EXPECT_NE(V(enemyShot, destroy), 9999);
        EXPECT_EQ(V(enemyShot, collisionPause), 0);
        // Neither health nor the count of enemies may drop, though the player's projectile goes
        // into its pause as after any hit.
        EXPECT_EQ(G(g::Bonus_Enemies), 5);
        EXPECT_TRUE(Active(enemyShot));
        EXPECT_EQ(V(shot, collisionPause), ReactionPause(shot));
        for (const Val& inst : {shooter, enemyShot, shot}) {
            // Some kinds may already have destroyed themselves, so each instance is checked before
            // it is removed.
            if (Active(inst)) frame->Call(fn::instance_destroy, inst);
        }
    }
}

TEST_F(ProjectileOnEnemies, EnemiesThatCannotDieArePushedOrReplacedAndTheProjectileReacts) {
    frame->Call(layer_create, 0, "Enemies"_s);
    struct Case {
        const char* what;
        int32_t enemy;
        double shotSpeed, savedSpeed, moveSpeed;
        double pushed;  // the enemy's speed_H after the hit
        bool replaced;
    };
    // The push is 0.8 of the enemy's saved speed in the direction of the shot: 2 gives -1.6 for a
    // shot to the left, while 0.5 would give 0.4 and is raised to 1. A still enemy is exchanged
    // for the pushed kind if it is standing, and left alone if it has a speed of its own.
    const Case cases[] = {
        {"pushed, slow: at least a pixel", a::kPushedEnemy, 2, 0.5, 0, 1, false},
        {"pushed leftwards by its own speed", a::kPushedEnemy, -2, 2, 0, -1.6, false},
        {"still and standing: replaced", a::kStillEnemy, 2, 0, 0, 0, true},
        {"still but moving: unchanged", a::kStillEnemy, 2, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val e = Enemy(100, 100, c.enemy);
        Of(e)[canDie] = 0;
        Of(e)[speed_H] = 0;
        Of(e)[saved_move_Speed] = c.savedSpeed;
        Of(e)[move_Speed] = c.moveSpeed;
        Of(e)[origin_X] = 90;
        Of(e)[depth] = 7;
        // Starts one step away on the side it comes from: 98 for a speed of 2, 102 for -2.
        Val shot = Shot(kHead, 100 - c.shotSpeed, 100, c.shotSpeed, 0);
        Step();
        EXPECT_EQ(V(shot, collisionPause), ReactionPause(shot));
        const double pushedOnes = Real(frame->Call(instance_number, Obj(a::kPushedEnemy)));
        if (c.replaced) {
            EXPECT_FALSE(Active(e));
            ASSERT_EQ(pushedOnes, 1);
            Val fresh = frame->Call(instance_find, Obj(a::kPushedEnemy), 0);
            // The new enemy takes over the place, origin and depth of the old one; 90 and 7 were
            // chosen above to differ from its position and from the usual depth 0.
            EXPECT_EQ(V(fresh, x), 100);
            EXPECT_EQ(V(fresh, origin_X), 90);
            EXPECT_EQ(V(fresh, depth), 7);
            EXPECT_EQ(V(fresh, isSpawned), 1);
            EXPECT_EQ(V(fresh, destroyOnDespawn), 1);
            // Removed so that the next row counts from zero pushed enemies.
            frame->Call(fn::instance_destroy, fresh);
        } else {
            ASSERT_TRUE(Active(e));
            EXPECT_NEAR(V(e, speed_H), c.pushed, 1e-9);
            EXPECT_EQ(pushedOnes, c.enemy == a::kPushedEnemy ? 1 : 0);
            frame->Call(fn::instance_destroy, e);
        }
        frame->Call(fn::instance_destroy, shot);
    }
}

// ---- tutorial turtle ----

class TutorialTurtle : public PlayerActor {
protected:
    void SetUp() override {
        PlayerActor::SetUp();
        global[g::array_Events][0] = 0;
        global[g::mode_Randomizer] = 0;
        // The level and the fade time start at values that the turtle would not write, so each
        // change can be seen.
        global[g::music_Fade] = 0.9;
        global[g::music_FadeTime] = 500;
    }
};

TEST_F(TutorialTurtle, ItExistsOnlyUntilTheTutorialIsDone) {
    Val turtle = Placed(400, 100, a::oTutorial_Turtle);
    ASSERT_TRUE(Active(turtle));
    EXPECT_EQ(V(turtle, isInView), 0);
    EXPECT_NEAR(V(turtle, image_speed), 0.7 * G(g::ImageGameSpeedMultiplier), 1e-6);
    global[g::mode_Randomizer] = 1;
    // Already gone when the creation call returns, so the create code itself makes this decision.
    EXPECT_FALSE(Active(Placed(400, 100, a::oTutorial_Turtle)));
    global[g::mode_Randomizer] = 0;
    global[g::array_Events][0] = 2;
    EXPECT_FALSE(Active(Placed(400, 100, a::oTutorial_Turtle)));
    // The turtle placed before the event was finished has to notice it in its own step. The player
    // stands 400 pixels off, out of reach of its music and its touch.
    Player(800, 100, 0);
    Step();
    EXPECT_FALSE(Active(turtle));
}

// The level is the distance divided by 200: 100 gives 0.5 and 60 gives 0.3. Below 50 it drops to
// 0, on either side of the turtle. The player is also 200 lower, which has no influence.
TEST_F(TutorialTurtle, TheMusicFadesWithThePlayersHorizontalDistance) {
    Val turtle = Placed(400, 100, a::oTutorial_Turtle);
    Val p = Player(500, 300, 0);
    const std::pair<double, double> cases[] = {{100, 0.5}, {60, 0.3}, {50, 0.25}, {49, 0}, {-30, 0}};
    for (const auto& [distance, level] : cases) {
        Of(p)[x] = 400 + distance;
        // Raised again in each row, as the turtle is expected to set it to 0 every time it writes
        // a level.
        global[g::music_FadeTime] = 500;
        Step();
        EXPECT_NEAR(G(g::music_Fade), level, 1e-9) << distance;
        EXPECT_EQ(G(g::music_FadeTime), 0) << distance;
    }
    // At 200 pixels or more the level is left as it was.
    Of(p)[x] = 600;
    Step();
    // The 0 is left over from the row at -30; the value that 200 / 200 would give, 1, is not
    // written.
    EXPECT_EQ(G(g::music_Fade), 0);
    // Outside the region it neither falls nor collides; inside it falls.
    EXPECT_EQ(V(turtle, speed_V), 0);
    Of(turtle)[isInView] = 1;
    Step();
    EXPECT_NEAR(V(turtle, speed_V), G(g::gravity) * V(turtle, gravity_Direction), 1e-9);
}

// Base state 1 and state 18 are looked at independently: the first adds the attack call, the
// second the jump, and a player in both gets both. Healing and the outcome follow any touch by a
// living player, and a dying one causes nothing.
TEST_F(TutorialTurtle, ALivingPlayersTouchHealsItAndRunsTheOutcome) {
    Record(action_Attack_Success, actortest_action_Attack_Success);
    Record(action_Jump, actortest_action_Jump);
    Record(player_Heal, actortest_player_Heal);
    Record(tutorial_Outcome, actortest_tutorial_Outcome);
    struct Case {
        const char* what;
        double dying, baseState, state;
        size_t attacks, jumps, heals;
    };
    const Case cases[] = {
        {"standing", 0, 0, 0, 0, 0, 1},
        {"attacking", 0, 1, 0, 1, 0, 1},
        {"bouncing", 0, 0, 18, 0, 1, 1},
        {"both", 0, 1, 18, 1, 1, 1},
        {"dying", 1, 1, 18, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        global[g::music_Fade] = 0.9;
        Val turtle = Placed(400, 100, a::oTutorial_Turtle);
        Val p = Player(400, 100, 0);
        Of(p)[isDying] = c.dying;
        Of(p)[baseState] = c.baseState;
        Of(p)[state] = c.state;
        Step();
        EXPECT_EQ(CallsOf("action_Attack_Success").size(), c.attacks) << c.what;
        EXPECT_EQ(CallsOf("action_Jump").size(), c.jumps) << c.what;
        auto heals = CallsOf("player_Heal");
        ASSERT_EQ(heals.size(), c.heals) << c.what;
        EXPECT_EQ(CallsOf("tutorial_Outcome").size(), c.heals) << c.what;
        if (c.heals > 0) {
            // The healing runs as the turtle, whereas the jump below runs as the player.
            EXPECT_EQ(heals[0].self, V(turtle, id)) << c.what;
            ASSERT_EQ(heals[0].args.size(), 4u) << c.what;
            EXPECT_EQ(heals[0].args[0], 697) << c.what;
            EXPECT_EQ(heals[0].args[3], 0) << c.what;
            EXPECT_EQ(V(turtle, sprite_index), 1381) << c.what;
            EXPECT_EQ(V(turtle, origin_Sprite), 1381) << c.what;
            // The player stands on the turtle, so the distance of 0 has also silenced the music.
            EXPECT_EQ(G(g::music_Fade), 0) << c.what;
            auto jumps = CallsOf("action_Jump");
            if (!jumps.empty()) {
                EXPECT_EQ(jumps[0].args, (std::vector<double>{1.25})) << c.what;
                EXPECT_EQ(jumps[0].self, V(p, id)) << c.what;
            }
            auto attacks = CallsOf("action_Attack_Success");
            if (!attacks.empty()) EXPECT_EQ(attacks[0].args, (std::vector<double>{0, 1})) << c.what;
        } else {
            EXPECT_NE(V(turtle, sprite_index), 1381) << c.what;
        }
        frame->Call(fn::instance_destroy, turtle);
        frame->Call(fn::instance_destroy, p);
    }
}

// The jiggle is added to the position, 400 + 3 and 100 - 2, and the size multiplies the scale, -1
// * 2 = -2, so a mirrored turtle stays mirrored.
TEST_F(TutorialTurtle, TheEndStepPlacesTheDrawWithTheChaosJiggleAndSize) {
    Val turtle = Placed(400, 100, a::oTutorial_Turtle);
    Player(800, 100, 0);
    Of(turtle)[chaos_JIGGLING_X] = 3;
    Of(turtle)[chaos_JIGGLING_Y] = -2;
    Of(turtle)[image_xscale] = -1;
    global[g::modifier_Chaos_SIZE_X] = 2;
    global[g::modifier_Chaos_SIZE_Y] = 0.5;
    Step();
    EXPECT_EQ(V(turtle, drawOffset_X), 403);
    EXPECT_EQ(V(turtle, drawOffset_Y), 98);
    EXPECT_EQ(V(turtle, drawSquish_X), -2);
    EXPECT_EQ(V(turtle, drawSquish_Y), 0.5);
    // The modifiers are globals that reach beyond the turtle, so they are put back to 1.
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
}

// ---- tutorial ghost ----

class TutorialGhost : public PlayerActor {
protected:
    // The prompt object is a plain holder of its queue, so the tests read
    // the requests the ghosts queue before anything lays them out.
    game::PackageOptions Options() override {
        game::PackageOptions options = PlayerActor::Options();
        for (const char* routine :
             {"kwl_Object_oGUI_ButtonPrompt_Create_0", "kwl_Object_oGUI_ButtonPrompt_Step_2",
              "kwl_Object_oGUI_ButtonPrompt_Other_4", "kwl_Object_oGUI_ButtonPrompt_Other_5",
              "kwl_Object_oGUI_ButtonPrompt_Draw_0", "kwl_Object_oGUI_ButtonPrompt_Draw_64"}) {
            options.standIns[routine] = "";
        }
        return options;
    }
    void SetUp() override {
        PlayerActor::SetUp();
        // The stage room's own ghosts leave: each test places the ghosts it
        // watches.
        frame->Call(fn::instance_destroy, Obj(a::oTutorial_Ghost));
        global[g::mode_Randomizer] = 0;
        global[g::option_Debug_Presentation] = 0;
        global[g::controls_LastDevice] = 1;
        for (int i = 0; i < 4; ++i) {
            // Every binding gets its own number, so a prompt of 102 can be read as the jump
            // binding at index 2 and 202 as the attack binding at index 2.
            global[g::binding_Jump][i] = 100 + i;
            global[g::binding_Attack][i] = 200 + i;
        }
        // The ghosts react to the camera, not to a player: one at the default place is 20 pixels
        // from it, well within the trigger distance of 80.
        camera = Placed(100, 100, 227);
        prompts = Placed(-500, -500, a::oGUI_ButtonPrompt);
        // The prompt object's own create code is replaced by an empty one here, so the queue it
        // would hold has to be made by hand.
        Of(prompts)[queue_ButtonPrompts] = frame->Call(fn::ds_queue_create);
    }
    // A ghost at (100, 120) whose creation code wrote the records.
    Val Ghost(std::initializer_list<std::vector<Val>> records, double x = 100, double y = 120) {
        // The records go in after creation, because the queue is made by the ghost's create code.
        // From the tests below, the nine values begin with character, pose and facing; the sixth
        // is the speed, the seventh holds the ghost level when it is 9999, the eighth is the
        // prompt or -1 and the ninth is the length in frames.
        Val ghost = Placed(x, y, a::oTutorial_Ghost);
        for (const std::vector<Val>& r : records) {
            frame->Call(fn::ds_queue_enqueue, Of(ghost)[queue_Action], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7],
                        r[8]);
        }
        return ghost;
    }
    // The room's first frame, which keeps the recordings; the ghosts show
    // themselves in the next one.
    void Start() {
        // Must run after all ghosts of a test are placed, since this one step copies the
        // recordings they will later start over from.
        global[g::room_JustStarted] = 1;
        Step();
        global[g::room_JustStarted] = 0;
    }
    // Empties the queue as it reads, so each call returns just what was posted since the one
    // before. A prompt takes three values: the binding, the position across and the height rounded
    // down.
    std::vector<double> Prompts() {
        std::vector<double> values;
        Val q = Of(prompts)[queue_ButtonPrompts];
        while (Not(frame->Call(fn::ds_queue_empty, q))) values.push_back(Real(frame->Call(fn::ds_queue_dequeue, q)));
        return values;
    }
    // Looks the sprite up in the duck's row of the ghost's own table; row 1 of the same table is
    // the turtle's.
    double Pose(const Val& ghost, int pose) { return Real(Of(ghost)[spriteArray][0][0][pose]); }
    Val camera, prompts;
};

TEST_F(TutorialGhost, CreateGivesTheGhostItsStartValues) {
    Val ghost = Ghost({});
    EXPECT_EQ(V(ghost, triggerDistance), 80);
    EXPECT_EQ(V(ghost, isGhost), 1);
    EXPECT_EQ(V(ghost, isActive), 0);
    EXPECT_EQ(V(ghost, replayDelay), 1.25);
    EXPECT_EQ(V(ghost, startX), 100);
    EXPECT_EQ(V(ghost, startY), 120);
    EXPECT_EQ(V(ghost, buttonX), -9999);
    EXPECT_EQ(V(ghost, promptDirection), 2);
    EXPECT_EQ(V(ghost, promptPosition), 10);
    EXPECT_EQ(Text(Of(ghost)[sprite_Character]), "Duck");
    EXPECT_EQ(Text(Of(ghost)[sprite_Pose]), "");
    EXPECT_EQ(V(ghost, draw_Button), -1);
    EXPECT_EQ(V(ghost, linkedWith), -4);
    EXPECT_EQ(V(ghost, image_alpha), 0);
    EXPECT_EQ(V(ghost, sprite_index), 1382);
    EXPECT_EQ(V(ghost, mask_index), 2380);
    EXPECT_EQ(V(ghost, collisionPause), 0);
    EXPECT_TRUE(frame->Has(ghost, spriteArray));
    // The queue being played and the saved copy must be two separate queues, or playing a
    // recording would use up the copy as well.
    EXPECT_NE(V(ghost, queue_Action), V(ghost, queue_Saved));
}

TEST_F(TutorialGhost, ItShowsItselfNearTheCameraAndReplaysItsRecords) {
    // Three frames facing left while moving right at 1.5, with a jump prompt, then five frames of
    // the attack at 0.5 without one.
    Val ghost = Ghost({{"Duck"_s, ""_s, -1, 1, 1, 1.5, 9999, "JUMP"_s, 3}, {"Duck"_s, "Attack"_s, 1, 1, 1, 0.5, 9999, -1, 5}});
    Start();
    EXPECT_EQ(V(ghost, isActive), 0);  // not in the room's first frames
    Step();
    EXPECT_EQ(V(ghost, isActive), 1);
    EXPECT_EQ(V(ghost, visible), 1);
    // Showing itself takes one frame of its own before the first record is read.
    EXPECT_EQ(V(ghost, timer_Max), 1);
    EXPECT_EQ(Real(Of(ghost)[names::alarm][0]), 1);  // the puff comes in the next frame
    // It acts from the frame it shows itself in: gravity has begun to pull.
    const double y0 = V(ghost, y);
    EXPECT_GT(y0, 120);
    // The first record: running left, held vertically, the jump prompt under the ghost.
    Step();
    EXPECT_EQ(V(ghost, timer_Max), 3);
    EXPECT_EQ(V(ghost, speed_H), 1.5);
    EXPECT_EQ(V(ghost, image_xscale), -1);
    EXPECT_EQ(V(ghost, buttonX), 100);
    EXPECT_NEAR(V(ghost, buttonY), y0 + 10, 1e-4);
    EXPECT_EQ(V(ghost, draw_Button), 102);
    EXPECT_NEAR(V(ghost, x), 101.5, 1e-4);
    EXPECT_EQ(V(ghost, y), y0);
    // The prompt goes out in the same step that reads the record, with the height rounded down.
    EXPECT_EQ(Prompts(), (std::vector<double>{102, 100, std::floor(y0 + 10)}));
    Step();
    // The sprite follows one step after the record was taken, so it is checked here and not above.
    EXPECT_EQ(V(ghost, sprite_index), Pose(ghost, 51));
    EXPECT_EQ(V(ghost, mask_index), Pose(ghost, 35));
    Step();
    // Three frames at 1.5 from 100 make 104.5, and the height has not moved since the record
    // began.
    EXPECT_NEAR(V(ghost, x), 104.5, 1e-4);
    EXPECT_EQ(V(ghost, y), y0);
    // Throws away the prompts of the running record, so the emptiness check below looks at the
    // attack record alone.
    Prompts();
    // The attack record: the prompt is cleared, the pose is the attack's.
    Step();
    EXPECT_EQ(V(ghost, draw_Button), -1);
    EXPECT_EQ(V(ghost, buttonX), -9999);
    EXPECT_EQ(V(ghost, sprite_index), Pose(ghost, 1));
    EXPECT_TRUE(Prompts().empty());
    // It flickers between two opacities on alternate frames.
    global[g::frameCount_Room] = 10;
    Step();
    EXPECT_EQ(V(ghost, image_alpha), 0.75);
    global[g::frameCount_Room] = 11;
    Step();
    EXPECT_EQ(V(ghost, image_alpha), 0.25);
}

TEST_F(TutorialGhost, WithoutNoResetItFadesReturnsAndWaitsBeforeReplaying) {
    Val ghost = Ghost({{"Duck"_s, ""_s, 1, 1, 1, 1, 9999, -1, 2}});
    Start();
    // One step to show itself and one to read the record, which already moves it by 1.
    Step(2);  // shows itself, takes the record
    EXPECT_NEAR(V(ghost, x), 101, 1e-4);
    Step(2);  // the record runs out
    EXPECT_EQ(V(ghost, isActive), 2);
    EXPECT_EQ(V(ghost, image_alpha), 0);
    EXPECT_EQ(V(ghost, x), 100);
    // The wait is 60 times the replayDelay of 1.25.
    EXPECT_EQ(V(ghost, timer_Max), 75);
    // After 74 of the 75 steps it must still be waiting; the next one ends the wait, and one more
    // frame passes before the record is read again.
    Step(74);
    EXPECT_EQ(V(ghost, isActive), 2);
    Step();
    EXPECT_EQ(V(ghost, isActive), 1);
    EXPECT_EQ(V(ghost, timer_Max), 1);
    Step();
    EXPECT_EQ(V(ghost, timer_Max), 2);
    EXPECT_NEAR(V(ghost, x), 101, 1e-4);
}

// A LOOP record moves the starting point to where the ghost is, and noReset lets the recording
// start over from there without a fade or a wait.
TEST_F(TutorialGhost, ALoopMarkerKeepsTheLoopPointAndNoResetStartsOverAtOnce) {
    Val ghost = Ghost({{"Duck"_s, ""_s, 1, 1, 1, 2, 9999, -1, 2}, {"LOOP"_s, ""_s, 1, 1, 1, 0, 9999, -1, 1}});
    Of(ghost)[noReset] = 1;
    Start();
    Step(4);  // shows itself, two frames of running, the marker
    EXPECT_EQ(V(ghost, hasLooped), 1);
    const double loopX = V(ghost, x);
    // Two frames at 2 from 100.
    EXPECT_NEAR(loopX, 104, 1e-4);
    EXPECT_EQ(V(ghost, startX), loopX);
    EXPECT_EQ(V(ghost, image_alpha), 0.5);
    // The recording starts over where the ghost stands, without fading.
    Step(2);
    EXPECT_EQ(V(ghost, isActive), 1);
    EXPECT_NEAR(V(ghost, x), loopX + 2, 1e-4);
    Step(2);
    // The next marker snaps it back to the loop point.
    EXPECT_NEAR(V(ghost, x), loopX, 1e-4);
}

TEST_F(TutorialGhost, LeavingTheRegionHidesAndResetsItAndItsLinkedGhost) {
    Val ghost = Ghost({{"Duck"_s, ""_s, 1, 1, 1, 1, 9999, -1, 50}});
    // Stands 200 pixels from the camera, beyond its own trigger distance, so it can only be
    // started through the link.
    Val linked = Ghost({{"Duck"_s, ""_s, 1, 1, 1, -1, 9999, -1, 50}}, 300, 120);
    Of(ghost)[linkedWith] = Of(linked)[id];
    Start();
    Step(5);
    EXPECT_EQ(V(linked, isActive), 1);  // switched on with its leader, though far from the camera
    EXPECT_NE(V(ghost, x), 100);
    EXPECT_NE(V(linked, x), 300);
    // Taken out of the region for the leader alone; the linked ghost has to follow although its
    // own flag is unchanged.
    Of(ghost)[isInView] = 0;
    Step();
    for (const Val& g : {ghost, linked}) {
        EXPECT_EQ(V(g, isActive), 0);
        EXPECT_EQ(V(g, visible), 0);
        EXPECT_EQ(V(g, speed_H), 0);
        // What was left of the recording is dropped, and the next start fills the queue from the
        // saved copy again.
        EXPECT_TRUE(IsTrue(frame->Call(fn::ds_queue_empty, Of(g)[queue_Action])));
    }
    EXPECT_EQ(V(ghost, x), 100);
    EXPECT_EQ(V(linked, x), 300);
    // Back in the region, it starts from its first record.
    Of(ghost)[isInView] = 1;
    Step(2);
    EXPECT_EQ(V(ghost, isActive), 1);
    // A timer of 50 is the length of the first record, so the replay began at its start and not
    // where it broke off.
    EXPECT_EQ(V(ghost, timer_Max), 50);
}

// A pause stops the movement and the record's timer but not the prompt, which has to be posted
// anew on every frame to stay on the screen: three paused steps give three equal triples.
TEST_F(TutorialGhost, WhilePausedItStillShowsItselfAndPostsItsPrompt) {
    Val ghost = Ghost({{"Duck"_s, ""_s, 1, 1, 1, 1, 9999, "ATTACK"_s, 50}});
    Start();
    Step(3);
    // Drops the prompts posted before the pause.
    Prompts();
    const double x0 = V(ghost, x);
    const double y0 = std::floor(V(ghost, buttonY));
    global[g::pause_All] = 1;
    Step(3);
    EXPECT_EQ(V(ghost, x), x0);
    EXPECT_EQ(V(ghost, timer), 1);
    EXPECT_EQ(Prompts(), (std::vector<double>{202, 100, y0, 202, 100, y0, 202, 100, y0}));
    // A ghost that comes near while paused still shows itself.
    Val late = Ghost({{"Duck"_s, ""_s, 1, 1, 1, 1, 9999, -1, 50}}, 100, 140);
    // Cleared so that the ghost has not yet been triggered and must react to the camera during the
    // pause.
    Of(late)[spawnTriggered] = 0;
    Step();
    EXPECT_EQ(V(late, isActive), 1);
    global[g::pause_All] = 0;
}

TEST_F(TutorialGhost, TouchingALivingPlayerFadesIt) {
    Val ghost = Ghost({{"Duck"_s, ""_s, 1, 1, 1, 0, 9999, -1, 50}});
    Start();
    Step(2);
    // Placed after the ghost has appeared, so the fading below is due to the touch.
    Val p = Player(100, 120, 0);
    Of(p)[isDead] = 0;
    Step();
    EXPECT_EQ(V(ghost, alphaDrop), 0.4);
    Step();
    const double a = V(ghost, image_alpha);
    // The flicker gives 0.75 or 0.25 depending on the frame, less the drop of 0.4: 0.35 or -0.15.
    // The test does not fix the frame count, so both are accepted.
    EXPECT_TRUE(std::abs(a - 0.35) < 1e-6 || std::abs(a + 0.15) < 1e-6) << a;
    // Gone from the ghost: the drop goes with it. A dead player changes nothing.
    Of(p)[x] = 500;
    Step();
    EXPECT_EQ(V(ghost, alphaDrop), 0);
    Of(p)[x] = 100;
    // Back on the ghost but dead, so the overlap alone is not enough to fade it.
    Of(p)[isDead] = 1;
    Step(2);
    EXPECT_EQ(V(ghost, alphaDrop), 0);
}

TEST_F(TutorialGhost, AnAttackingGhostSparksOnAnEnemyAtMostOncePerPause) {
    Val ghost = Ghost({{"Duck"_s, "Attack"_s, 1, 1, 1, 0, 9999, -1, 200}});
    Start();
    Step(2);
    // Placed once the attack pose is in effect, so the very next step must produce the spark.
    Val enemy = Placed(100, 120, a::pEnemy_1_Collision);
    const double before = Real(frame->Call(instance_number, Obj(304)));
    Step();
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(304))), before + 1);
    EXPECT_EQ(V(ghost, collisionPause), 60);
    // The enemy stays in contact for ten more steps, while the pause falls from 60 to 50 and holds
    // back further sparks.
    Step(10);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(304))), before + 1);
    EXPECT_EQ(V(ghost, collisionPause), 50);
    // Without the attack pose, no spark.
    Of(ghost)[collisionPause] = 0;
    Of(ghost)[sprite_Pose] = "Idle"_s;
    Of(ghost)[timer_Max] = 0;
    frame->Call(fn::instance_destroy, enemy);
    // A second ghost without any record has no attack pose, and its pause staying 0 shows that it
    // did not spark.
    Val idle = Ghost({}, 400, 120);
    Placed(400, 120, a::pEnemy_1_Collision);
    Step();
    EXPECT_EQ(V(idle, collisionPause), 0);
}

TEST_F(TutorialGhost, ANonLoopingPoseHoldsItsLastFrame) {
    Val ghost = Ghost({});
    Of(ghost)[sprite_Loop] = 0;
    Of(ghost)[image_speed] = 1;
    // Event 7, 7 is the runner's end of animation, called directly here so that the test need not
    // wait for the sprite to play through.
    for (auto each : frame->With(ghost)) frame->Call(fn::event_perform, 7, 7);
    EXPECT_EQ(V(ghost, image_speed), 0);
    // Frames count from 0, so the last one is one less than their number.
    EXPECT_EQ(V(ghost, image_index), V(ghost, image_number) - 1);
}

// Every record lasts two frames and its sprite appears in the second, so each Step(2) below moves
// on by exactly one record.
TEST_F(TutorialGhost, RecordsPickCharacterPoseSmearAndOffset) {
    Val ghost = Ghost({{"Turtle"_s, "Shell"_s, 1, 1, 1, 0, 9999, -1, 2},
                       {"Duck"_s, "ChargeAttack"_s, 1, 1, 1, 0, 9999, -1, 2},
                       {"Duck"_s, "Idle_Carried"_s, 1, 1, 1, 0, 9999, -1, 2},
                       {"Duck"_s, ""_s, 1, 1, 1, 0, 9999, -1, 2},
                       {""_s, ""_s, 1, 1, 1, 0, 9999, -1, 2}});
    Start();
    Step();  // shows itself
    const double x0 = V(ghost, x), y0 = V(ghost, y);
    // Takes the character's row as well, 0 for the duck and 1 for the turtle, which Pose cannot
    // do.
    auto Sprite = [&](int character, int pose) { return Real(Of(ghost)[spriteArray][0][character][pose]); };
    Step(2);
    EXPECT_EQ(V(ghost, isTurtle), 1);
    EXPECT_EQ(V(ghost, sprite_index), Sprite(1, 54));
    EXPECT_EQ(V(ghost, mask_index), Sprite(1, 35));
    Step(2);
    EXPECT_EQ(V(ghost, isTurtle), 0);
    // The charged attack uses the ordinary attack's sprite and is told apart by the smear flag
    // alone.
    EXPECT_EQ(V(ghost, sprite_Smear), 1);
    EXPECT_EQ(V(ghost, sprite_index), Sprite(0, 1));
    Step(2);
    EXPECT_EQ(V(ghost, sprite_Smear), 0);
    EXPECT_EQ(V(ghost, sprite_index), Sprite(0, 37));
    EXPECT_EQ(V(ghost, offset_X), -5);
    // While carried, the offset shifts only the drawn place; the ghost's own position is still the
    // old one.
    EXPECT_EQ(V(ghost, roundX), x0 - 5);
    EXPECT_EQ(V(ghost, sprite_Loop), 0);
    // Leaving the carried pose moves the ghost by its offset for good.
    Step(2);
    // On leaving the pose the offset is added to the position and set back to 0, so the ghost does
    // not jump on the screen.
    EXPECT_EQ(V(ghost, x), x0 - 5);
    EXPECT_EQ(V(ghost, y), y0 - 5);
    EXPECT_EQ(V(ghost, offset_X), 0);
    EXPECT_EQ(V(ghost, sprite_index), Sprite(0, 35));
    // No character: the plain ghost sprite.
    Step(2);
    EXPECT_EQ(V(ghost, sprite_index), 1381);
}

// The seventh value of these records is 0, so gravity acts on the ghosts, unlike the 9999 used
// above. They stand at most 40 pixels from the camera across, so all three start together.
TEST_F(TutorialGhost, AirPosesGlidePoundAndDash) {
    const double g = G(g::gravity);
    // A glide caps the fall at the glide speed; gravity then adds one step.
    Val glider = Ghost({{"Duck"_s, "Glide"_s, 1, 1, 1, 0, 0, -1, 60}});
    // A pound on a one-frame sprite has played out at once: it drops.
    Val pounder = Ghost({{"Duck"_s, "GroundPound"_s, 1, 1, 1, 0, 0, -1, 60}}, 140, 120);
    // A dash keeps the ghost level in its dash state.
    Val dasher = Ghost({{"Duck"_s, "DropDash"_s, 1, 1, 1, 2, 0, -1, 60}}, 60, 120);
    Start();
    // Long enough for the glider to reach its limit, which is what the next line measures.
    Step(12);
    // The limit is applied before gravity, so the speed seen after a step is always one g above
    // it.
    EXPECT_NEAR(V(glider, speed_V), V(glider, speed_Glide) + g, 1e-6);
    EXPECT_EQ(V(glider, sprite_index), Pose(glider, 30));
    EXPECT_EQ(V(pounder, speed_V), 5);
    EXPECT_EQ(V(pounder, sprite_index), Pose(pounder, 32));
    EXPECT_EQ(V(dasher, state), 17);
    // Gravity would have built up a fall over these steps; the dash state keeps it at 0.
    EXPECT_EQ(V(dasher, speed_V), 0);
    EXPECT_EQ(V(dasher, sprite_index), Pose(dasher, 22));
    EXPECT_NEAR(V(dasher, image_speed), 2 * G(g::ImageGameSpeedMultiplier), 1e-6);
}

}  // namespace
