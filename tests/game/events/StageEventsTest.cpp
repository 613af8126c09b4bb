// The smaller stage events on the stand-in package: the hazard modifiers at
// room start, the overworld hide-player zone, the ship story cutscenes, the
// five minigame intros from their first step to their removal, and the
// arcade hub's figure spot, ceiling secret and hint shop. Scripts whose
// effects lie elsewhere are recorded (StageEventsFixture.h).
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/events/StageEventsFixture.h"

namespace evtest {

// Note appends to calls and callers together, so index i in one belongs to index i in the other.
// Whoever clears one must clear the other, or CallsBy pairs calls with the wrong objects.
std::vector<std::string> calls;
std::vector<int> callers;
// An answer set here stays in force for every later call of that script until the test changes it.
// Install leaves the map alone; the fixture empties it in TearDown.
std::map<std::string, Val> answers;

// The match is plain text at the start of the record, so a short prefix takes in longer script
// names: "effect" also finds effect_Crate_Explode(...), while "effect(" keeps to the one script.
// An empty result means nothing matched.
std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& c : calls) {
        if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
    }
    return found;
}

// Both conditions must hold for the same index. A prefix such as "music_" gathers several scripts
// at once and keeps the order in which they were called, which the intro tests compare.
std::vector<std::string> CallsBy(int object, const std::string& prefix) {
    std::vector<std::string> found;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (callers[i] == object && calls[i].compare(0, prefix.size(), prefix) == 0) found.push_back(calls[i]);
    }
    return found;
}

namespace {

// A sound's handle when a test gives none: no sound.
constexpr double kNoSound = -1;

// Every recorder ends up here. The call is described before anything else happens, so the record
// shows the arguments as they arrived.
void Note(const char* name, kwl::Frame& f) {
    calls.push_back(gametest::DescribeCall(name, f));
    // Scripts run from a struct (a room's set-up) have no object.
    callers.push_back(f.Has(f.self, object_index) ? ToInt(f.self[object_index]) : -1);
    // A test's own answer comes first, even for sfx_Play. A script with neither an answer nor the
    // sound default gets no return value set here.
    auto answer = answers.find(name);
    if (answer != answers.end()) {
        f.Return(answer->second);
    } else if (std::string(name) == "sfx_Play") {
        f.Return(kNoSound);
    }
}

}  // namespace
}  // namespace evtest

// Pasting gives each recorder its own routine, such as evtest_effect, while the record is made
// under the bare script name. Tests therefore compare against "effect(...)" and set answers under
// "effect", without the prefix.
#define EV_RECORDER(name) \
    KWL_ROUTINE_NAMED(evtest_##name, "evtest_" #name, 0) { evtest::Note(#name, *this); }

EV_RECORDER(sfx_Play)
EV_RECORDER(sound_Ambience)
EV_RECORDER(sound_SecretFound)
EV_RECORDER(player_ButtonPrompt)
EV_RECORDER(cutscene_HoldToSkip)
EV_RECORDER(effect)
EV_RECORDER(effect_Crate_Explode)
EV_RECORDER(music_setTrack)
EV_RECORDER(music_FocusLayer)
EV_RECORDER(music_Fade)
EV_RECORDER(camera_BringOnScreen)
EV_RECORDER(enemy_Sprite)
EV_RECORDER(stage_Completion)
EV_RECORDER(cutscene)
EV_RECORDER(clear_CheckpointLockout)
EV_RECORDER(emitter_Create)
EV_RECORDER(emitter_Position)

// set_State and set_Direction: noted, and the state or facing taken.
KWL_ROUTINE_NAMED(evtest_set_State, "evtest_set_State", 1) {
    // Noted first and then applied: callers that read the state back, and tests that check it, see
    // the new value although the script itself does not run.
    evtest::Note("set_State", *this);
    self[state] = arg(0);
}
KWL_ROUTINE_NAMED(evtest_set_Direction, "evtest_set_Direction", 2) {
    evtest::Note("set_Direction", *this);
    // The facing is the second argument, so set_Direction(1,1) leaves image_xscale at 1. The whole
    // scale is replaced, not just its sign.
    self[image_xscale] = arg(1);
}
// The transition: noted, and a plain instance far off the room stands for
// the transition instance it makes.
KWL_ROUTINE_NAMED(evtest_screenTransition, "evtest_screenTransition", 16) {
    evtest::Note("screenTransition", *this);
    // The caller must get a real instance back because it goes on to write fields such as warp on
    // it, which the tests then read. At -5000 it lies clear of whatever a test has placed near the
    // origin.
    Return(Call(fn::instance_create_depth, -5000, -5000, 0, AssetRef(REF_OBJECT, game::assets::kShakingScenery)));
}
// The menu: noted, and a menu instance made as the menu script makes it,
// with the selection and input hold the spot reads.
KWL_ROUTINE_NAMED(evtest_menu_Open, "evtest_menu_Open", 1) {
    evtest::Note("menu_Open", *this);
    Val made = Call(fn::instance_create_depth, -9999, -9999, 0, AssetRef(REF_OBJECT, game::assets::oMenu));
    // The figure spot test expects these numbers again: 7 comes back as currentSelection, and the
    // hold limit of 10 gives the 9 it finds in menuInputHold. Changing either value here means
    // changing that test.
    Of(made)[menu] = 7;
    Of(made)[menuInputHold_Max] = 10;
    Return(made);
}

namespace evtest {

// The caller owns the swaps through the vector, and the fixture drops them in TearDown before the
// stage itself is torn down. Both halves of the record are cleared, so calls made during the
// stage's set-up do not count.
void Install(std::vector<std::unique_ptr<gametest::ScriptSwap>>& swaps) {
    calls.clear();
    callers.clear();
    // A script is recorded through its row here; a recorder defined above without a row would
    // never be called, and the script's own routine would run instead.
    const std::pair<kwl::Script*, KwlRoutine> table[] = {
        {&sfx_Play, evtest_sfx_Play},
        {&sound_Ambience, evtest_sound_Ambience},
        {&sound_SecretFound, evtest_sound_SecretFound},
        {&player_ButtonPrompt, evtest_player_ButtonPrompt},
        {&cutscene_HoldToSkip, evtest_cutscene_HoldToSkip},
        {&effect, evtest_effect},
        {&effect_Crate_Explode, evtest_effect_Crate_Explode},
        {&music_setTrack, evtest_music_setTrack},
        {&music_FocusLayer, evtest_music_FocusLayer},
        {&music_Fade, evtest_music_Fade},
        {&camera_BringOnScreen, evtest_camera_BringOnScreen},
        {&enemy_Sprite, evtest_enemy_Sprite},
        {&stage_Completion, evtest_stage_Completion},
        {&cutscene, evtest_cutscene},
        {&clear_CheckpointLockout, evtest_clear_CheckpointLockout},
        {&emitter_Create, evtest_emitter_Create},
        {&emitter_Position, evtest_emitter_Position},
        {&set_State, evtest_set_State},
        {&set_Direction, evtest_set_Direction},
        {&screenTransition, evtest_screenTransition},
        {&menu_Open, evtest_menu_Open},
    };
    for (const auto& [script, recorder] : table) swaps.push_back(std::make_unique<gametest::ScriptSwap>(*script, recorder));
}

}  // namespace evtest

namespace {

using evtest::calls;
using evtest::CallsBy;
using evtest::CallsOf;

// ---- hazard modifiers ----

TEST_F(Events, ShrunkHazardsShrinkOnlyFromNormalSizeAndKeepTheirMirroring) {
    struct Case {
        double xs, ys, wantXs, wantYs;
    };
    // Each axis is judged by itself: {2, 1} keeps its width of 2 and shrinks its height to 0.6.
    // Size 1 counts in either sign, so -1 becomes -0.6, and a value a hair off 1 still counts as
    // normal.
    const Case cases[] = {{1, 1, 0.6, 0.6}, {-1, 1, -0.6, 0.6}, {2, 1, 2, 0.6}, {1.000001, -1, 0.6000006, -0.6}};
    std::vector<Val> hazards;
    for (const Case& c : cases) {
        Val h = Create(100, 100, a::kHazardShrinking);
        Of(h)[image_xscale] = c.xs;
        Of(h)[image_yscale] = c.ys;
        hazards.push_back(h);
    }
    Val event = Create(0, 0, a::oEvent_HazardsAreShrunk);
    // The hazards must exist and have their scales before this, since the event works on what is
    // in the room when it fires. Room start has no second party, so the event stands as its own
    // other.
    Fire(event, event, kOtherEvent, kRoomStart);
    for (size_t i = 0; i < hazards.size(); ++i) {
        EXPECT_NEAR(V(hazards[i], image_xscale), cases[i].wantXs, 1e-6) << i;
        EXPECT_NEAR(V(hazards[i], image_yscale), cases[i].wantYs, 1e-6) << i;
    }
}

TEST_F(Events, SolidHazardsGetTheirFootprintAsASolidAndSitOnIt) {
    struct Case {
        double angle, xs, ys;
        double wantAngle, dx, dy;
    };
    // The expected shift is (-1, -7) at angle 0, flipped by the sign of each scale and then turned
    // with the hazard: at 90 it becomes (-7, 1), at 180 (1, 7). The 45 case is no quarter turn and
    // gets no shift. Full turns are taken off the angle with its sign kept, so 540 becomes 180 but
    // -180 stays.
    const Case cases[] = {
        {0, 1, 1, 0, -1, -7},       {540, 1, 1, 180, 1, 7},  {-180, -1, 1, -180, -1, 7}, {90, 1, 1, 90, -7, 1},
        {-90, 1, -1, -90, -7, -1}, {0, 1, -1, 0, -1, 7},    {45, 1, 1, 45, 0, 0},
    };
    std::vector<Val> hazards;
    for (const Case& c : cases) {
        Val h = Create(200, 300, a::kHazardSolidifying);
        Of(h)[image_angle] = c.angle;
        Of(h)[image_xscale] = c.xs;
        Of(h)[image_yscale] = c.ys;
        hazards.push_back(h);
    }
    // A hazard of another kind is left alone.
    Val other = Create(50, 50, a::kHazard);
    Val event = Create(0, 0, a::oEvent_HazardsAreSolid);
    EXPECT_EQ(V(event, ignoreMount), 9999);
    Fire(event, event, kOtherEvent, kRoomStart);
    // The field must be absent altogether, not just empty, which shows that the event did not
    // touch this hazard.
    EXPECT_FALSE(frame->Has(other, hazardSolid));
    EXPECT_EQ(V(other, image_yscale), 1);
    for (size_t i = 0; i < hazards.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        Val solid = Of(hazards[i])[hazardSolid];
        ASSERT_TRUE(Exists(solid));
        EXPECT_EQ(V(solid, object_index), a::kGoalLedge);
        // The solid takes the place and scale the hazard had before the event. The hazard itself
        // is then enlarged and shifted, so the order matters: a solid made afterwards would be too
        // large and off its place.
        EXPECT_EQ(V(solid, x), 200);
        EXPECT_EQ(V(solid, y), 300);
        EXPECT_EQ(V(solid, image_xscale), c.xs);
        EXPECT_EQ(V(solid, image_yscale), c.ys);
        EXPECT_NEAR(V(solid, image_angle), c.wantAngle, 1e-9);
        EXPECT_EQ(V(solid, ignoreMount), 9999);
        // The factors multiply the old scale, so a mirrored hazard stays mirrored: a height of -1
        // becomes -2.4.
        EXPECT_NEAR(V(hazards[i], image_yscale), 2.4 * c.ys, 1e-6);
        EXPECT_NEAR(V(hazards[i], image_xscale), c.xs * 1.3, 1e-6);
        EXPECT_EQ(V(hazards[i], x), 200 + c.dx);
        EXPECT_EQ(V(hazards[i], y), 300 + c.dy);
    }
}

// ---- overworld hide-player zone ----

TEST_F(Events, HidePlayerZoneFadesThePlayerAndDrawsItAtItsDepth) {
    Val walker = Create(100, 100, a::kStoryShip);
    Val companion = Create(100, 100, a::kMapCompanion);
    // Each touch takes 0.25 off the alpha, so 0.6 goes to 0.35 and then 0.1. The third touch would
    // give -0.15 and is held at 0.
    Of(walker)[image_alpha] = 0.6;
    Of(walker)[depth] = -50;
    Of(companion)[depth] = -40;
    Val fader = Create(100, 100, a::oEvent_Overworld_HidePlayer);
    // The collision's subtype is the object the handler is written for, not the index of the
    // instance passed as other. The zone runs the event and the walker is its other.
    EXPECT_EQ(V(fader, setDepth), -4);
    // A zone without a depth only fades.
    Fire(fader, walker, kCollisionEvent, a::oOverworldPlayer);
    EXPECT_NEAR(V(walker, image_alpha), 0.35, 1e-6);
    EXPECT_EQ(V(walker, depth), -50);
    EXPECT_EQ(V(companion, depth), -40);
    Val hider = Create(100, 100, a::oEvent_Overworld_HidePlayer);
    Of(hider)[setDepth] = 250;
    Fire(hider, walker, kCollisionEvent, a::oOverworldPlayer);
    EXPECT_NEAR(V(walker, image_alpha), 0.1, 1e-6);
    EXPECT_EQ(V(walker, depth), 250);
    // One more than the walker's 250: a larger depth is drawn earlier, so the companion stays
    // behind the walker.
    EXPECT_EQ(V(companion, depth), 251);
    Fire(hider, walker, kCollisionEvent, a::oOverworldPlayer);
    EXPECT_EQ(V(walker, image_alpha), 0);
}

// ---- ship story cutscenes ----

TEST_F(Events, RepairerKnocksAndSquishesTheShipOnlyWhileShown) {
    Val ship = Create(0, 0, a::kStoryShip);
    // Known starting scales, so that the knock can be read as a change from 1: wider to 1.1 and
    // flatter to 0.9.
    Of(ship)[squish_XScale] = 1;
    Of(ship)[squish_YScale] = 1;
    Val fixer = Create(0, 0, a::oCutscene_FixPip);
    // Held on its frame: only the animation ends fired here count.
    Of(fixer)[image_speed] = 0;
    // Visibility is settled in the step from isActive, so a step has to run after each change
    // before the animation end is fired.
    Step();
    EXPECT_FALSE(IsTrue(Of(fixer)[visible]));
    Fire(fixer, fixer, kOtherEvent, kAnimationEnd);
    EXPECT_TRUE(CallsOf("sfx_Play").empty());
    EXPECT_EQ(V(ship, squish_XScale), 1);

    Of(fixer)[isActive] = 1;
    Step();
    EXPECT_TRUE(IsTrue(Of(fixer)[visible]));
    Fire(fixer, fixer, kOtherEvent, kAnimationEnd);
    EXPECT_EQ(CallsOf("sfx_Play"), std::vector<std::string>{"sfx_Play(" + std::to_string(a::kSoundSoftKnock) +
                                                            ",100,0,0.6,u,u,1,u,u)"});
    EXPECT_EQ(CallsOf("emitter_Position"), std::vector<std::string>{"emitter_Position(u,u)"});
    EXPECT_NEAR(V(ship, squish_XScale), 1.1, 1e-6);
    EXPECT_NEAR(V(ship, squish_YScale), 0.9, 1e-6);
}

TEST_F(Events, ShipFlashCountsTowardZeroFromEitherSide) {
    Val ship = Create(0, 0, a::oCutscene_PipShip);
    EXPECT_EQ(V(ship, drawFlash), 0);
    EXPECT_EQ(V(ship, move_Direction), 1);
    Of(ship)[drawFlash] = 2;
    Of(ship)[squish_XScale] = 1.5;
    Step();
    EXPECT_EQ(V(ship, drawFlash), 1);
    EXPECT_LT(V(ship, squish_XScale), 1.5);
    // Two more steps than the flash needs: it must rest at 0 and not run on to -1. The count from
    // -2 below gets a spare step for the same reason.
    Step(3);
    EXPECT_EQ(V(ship, drawFlash), 0);
    Of(ship)[drawFlash] = -2;
    Step(3);
    EXPECT_EQ(V(ship, drawFlash), 0);
    Val still = Create(0, 0, a::oCutscene_FallingPip);
    EXPECT_EQ(V(still, image_index), 2);
    EXPECT_EQ(V(still, image_speed), 0);
}

// ---- minigame intros ----

struct Intro {
    const char* name;
    int32_t object;
    // The instance is gone thirty steps after this: a count of 90 means it disappears on the 120th
    // step after the opening frames.
    int counted;          // frames the count advances, up to the frame it reaches 0
    int jumpFrames;       // frames the jump input is held
    // Creation puts check_LANDING at 9999 on the player and the companion; otherwise both keep
    // their 0.
    bool landingLocked;
    // The player ends 99 to the right of its start. The companion stays where it is in either
    // case.
    bool walksIn;
    bool clearsDespawn;
};

class MinigameIntros : public Events {
protected:
    // Runs the intro from creation with one player (and a companion) until
    // it is gone; the frame count it took, or -1.
    int RunToEnd(const Intro& intro, int limit) {
        // One fixture object serves all the intros in the table, so the tally has to start over
        // for each run.
        jumped = 0;
        for (int n = 1; n <= limit; ++n) {
            Step();
            // Read before the check for removal, so a jump input still held on the very last step
            // is counted too.
            if (IsTrue(Of(player)[action_Cutscene])) ++jumped;
            if (!Exists(cutscene)) return n;
        }
        return -1;
    }
    Val player, companion, cutscene;
    int jumped = 0;
};

TEST_F(MinigameIntros, EachIntroCountsItsCuesAndClosesThirtyStepsAfterTheCount) {
    const Intro intros[] = {
        {"chime runners", a::oCutscene_MINIGAME_CHIME_RUNNERS, 90, 0, true, false, false},
        {"hop prince", a::oCutscene_MINIGAME_HOP_PRINCE, 125, 6, false, false, true},
        {"quick pip runner", a::oCutscene_MINIGAME_QUICK_PIP_RUNNER, 121, 2, false, false, true},
        {"ready aim firanha", a::oCutscene_MINIGAME_READY_AIM_FIRANHA, 155, 5, true, true, true},
        {"vozudi my beloved", a::oCutscene_MINIGAME_VOZUDI_MY_BELOVED, 210, 90, false, false, false},
    };
    for (const Intro& intro : intros) {
        SCOPED_TRACE(intro.name);
        // The intros share one room. Players, zones and finish markers left from the previous
        // round would upset the counts below, which expect a single finish marker.
        for (auto each : frame->With(Obj(a::pPlayer))) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(Obj(a::oForcedDespawn))) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(Obj(a::oMovement_Finish))) frame->Call(fn::instance_destroy);
        evtest::calls.clear();
        evtest::callers.clear();
        player = DoorPlayer(100, 200, 1);
        Of(player)[check_LANDING] = 0;
        companion = DoorPlayer(300, 200, 2);
        Of(companion)[isPlayer] = 0;
        Of(companion)[check_LANDING] = 0;
        // The zone lies right on the player's starting place, which is what lets an intro's
        // clearing reach it.
        Val zone = Create(100, 200, a::oForcedDespawn);
        Of(zone)[sprite_index] = Spr(kBox);
        // Starts stopped, so the 0 checked at the end shows that the intro let the timer go.
        global[g::timer_Stop] = 1;
        // Two opening frames hold the count.
        global[g::room_JustStarted] = 1;
        // Made after the players, because it locks their landing check as it is created and can
        // reach just those already there.
        cutscene = Create(0, 0, intro.object);
        EXPECT_EQ(V(player, check_LANDING), intro.landingLocked ? 9999 : 0);
        EXPECT_EQ(V(companion, check_LANDING), intro.landingLocked ? 9999 : 0);
        const double start = V(cutscene, timeRemaining);
        Step(2);
        EXPECT_EQ(V(cutscene, timeRemaining), start);
        // Only the last intro turns the players, and does so in an opening
        // frame; the opening frames count nothing.
        const bool turns = intro.object == a::oCutscene_MINIGAME_VOZUDI_MY_BELOVED;
        // Two calls, one for the player and one for the companion. The same check after the run
        // shows that the count adds no more.
        EXPECT_EQ(CallsOf("set_Direction").size(), turns ? 2u : 0u);
        global[g::room_JustStarted] = 0;
        // The limit lies well above the longest run, 210 + 30 = 240 steps; an intro that never
        // closes gives -1 and fails here instead of looping on.
        const int frames = RunToEnd(intro, 400);
        EXPECT_EQ(frames, intro.counted + 30);
        EXPECT_EQ(jumped, intro.jumpFrames);
        EXPECT_EQ(V(player, x), 100 + (intro.walksIn ? 99 : 0));
        EXPECT_EQ(V(companion, x), 300);
        EXPECT_EQ(G(g::timer_Stop), 0);
        // Compared as a whole, so the order counts as well as the arguments: the track is set,
        // then the layer focused, then the fade begun.
        EXPECT_EQ(CallsBy(intro.object, "music_"), (std::vector<std::string>{"music_setTrack(1,0)", "music_FocusLayer(0,0)",
                                                               "music_Fade(1,0,1)"}));
        ASSERT_EQ(Count(a::oMovement_Finish), 1);
        Val finish = frame->Call(fn::instance_find, Obj(a::oMovement_Finish), 0);
        EXPECT_EQ(V(finish, x), V(player, x));
        EXPECT_EQ(V(finish, y), 200);
        // The intro that walks the player in is marked as clearing zones, yet this one is expected
        // to remain: the player has gone from 100 to 199 and no longer stands on it.
        EXPECT_EQ(Exists(zone), !intro.clearsDespawn || intro.walksIn);
        EXPECT_EQ(CallsOf("set_Direction").size(), turns ? 2u : 0u);
    }
}

TEST_F(MinigameIntros, QuickRunnerSkipsFromSixtyToTheEnd) {
    player = DoorPlayer(100, 200, 1);
    cutscene = Create(0, 0, a::oCutscene_MINIGAME_QUICK_PIP_RUNNER);
    std::vector<double> seen;
    // Existence is tested first because the count cannot be read from an instance that is gone.
    // The loop ends when the count reaches 0, before the thirty closing steps.
    while (Exists(cutscene) && V(cutscene, timeRemaining) > 0) {
        Step();
        seen.push_back(V(cutscene, timeRemaining));
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], 1);  // the cue at 60 left it at 1
    EXPECT_EQ(seen.back(), 0);
    // The step that brings the count to 60 leaves it at 1, so nothing strictly between the two may
    // ever be seen after a step.
    for (double v : seen) EXPECT_FALSE(v > 1 && v < 60) << v;
}

// ---- arcade hub ----

TEST_F(Events, FigureSpotOpensTheGalleryOnceUpIsPressedAfresh) {
    global[g::frameCount_Room] = 5;  // created with the room: the door set-up
    Val spot = Create(100, 100, a::oEvent_Arcade_ActionFigures);
    EXPECT_EQ(V(spot, holdLock), 1);
    EXPECT_EQ(V(spot, menu), -1);
    global[g::frameCount_Room] = 100;
    Val p = DoorPlayer(100, 100, 1);
    Of(p)[act_Up] = 1;
    // These menu directions are already held when the menu opens, so the spot has to fill the
    // menu's input holds for them; otherwise the press that opened it could also move the
    // selection.
    Of(p)[act_Menu_Right] = 1;
    Of(p)[act_Menu_Up] = 1;
    // Held since the room started: nothing opens until up is let go.
    Fire(spot, p, kCollisionEvent, a::pPlayer);
    EXPECT_TRUE(CallsOf("menu_Open").empty());
    Of(p)[act_Up] = 0;
    Fire(spot, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(V(spot, holdLock), 0);
    Of(p)[act_Up] = 1;
    Fire(spot, p, kCollisionEvent, a::pPlayer);
    ASSERT_EQ(CallsOf("menu_Open").size(), 1u);
    Val menuInst = Of(spot)[menu];
    ASSERT_TRUE(Exists(menuInst));
    EXPECT_EQ(V(menuInst, menuType), 4);
    EXPECT_EQ(V(menuInst, currentSelection), 7);
    EXPECT_EQ(V(menuInst, menuHorizontal), -1);
    EXPECT_EQ(Real(Of(menuInst)[menuInputHold][0]), 0);
    EXPECT_EQ(Real(Of(menuInst)[menuInputHold][1]), 9);
    EXPECT_EQ(Real(Of(menuInst)[menuInputHold][2]), 9);
    EXPECT_EQ(V(menuInst, lastInputH), 100);
    EXPECT_EQ(V(menuInst, lastInputV), 10);
    EXPECT_EQ(V(menuInst, menuActive), 6);
    // Open: touches do nothing.
    Fire(spot, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(CallsOf("menu_Open").size(), 1u);
    // Closed: the spot is ready again once up has been let go.
    frame->Call(fn::instance_destroy, menuInst);
    // Up is still held from the opening press. This touch finds the menu gone, clears the
    // reference to -1 and locks the spot again; the next one then opens nothing.
    Fire(spot, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(V(spot, menu), -1);
    EXPECT_EQ(V(spot, holdLock), 1);
    Fire(spot, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(CallsOf("menu_Open").size(), 1u);
}

TEST_F(Events, CeilingSecretWaitsForItsCoverAndReactsOnce) {
    Val secret = Create(100, 100, a::oEvent_Arcade_CeilingSecret);
    Of(secret)[sprite_index] = Spr(kBox);
    Val cover = Create(100, 100, a::kCeilingCover);
    // The secret and its cover need sprites to have an area at all; with the same box at the same
    // place they overlap, and the secret stays hidden.
    Of(cover)[sprite_index] = Spr(kBox);
    Val p = DoorPlayer(100, 100, 1);
    global[g::array_Events][3] = 0;
    Fire(secret, p, kCollisionEvent, a::pPlayer);
    EXPECT_TRUE(Exists(secret));
    frame->Call(fn::instance_destroy, cover);
    // One who cannot interact (a companion) does not find it.
    Val companion = DoorPlayer(100, 100, 2);
    Of(companion)[isPlayer] = 0;
    Fire(secret, companion, kCollisionEvent, a::pPlayer);
    EXPECT_TRUE(Exists(secret));
    EXPECT_EQ(Real(global[g::array_Events][3]), 0);
    Fire(secret, p, kCollisionEvent, a::pPlayer);
    EXPECT_FALSE(Exists(secret));
    EXPECT_EQ(Real(global[g::array_Events][3]), 1);
    EXPECT_EQ(CallsOf("sound_SecretFound"), std::vector<std::string>{"sound_SecretFound()"});
    // The sound is recorded as made by the player, not by the secret, which is gone by the time of
    // this check.
    EXPECT_EQ(evtest::callers.back(), a::kPlayerOne);
}

TEST_F(Events, HintShopSendsTheFiguresOffAndSwitchesToMothHutMode) {
    Manager();
    global[g::frameCount_Room] = 5;
    Val shop = Create(100, 100, a::oEvent_Arcade_HintShop);
    global[g::frameCount_Room] = 100;
    Val p = DoorPlayer(100, 100, 1);
    Val figure = Create(50, 80, a::oVaduv);
    Of(figure)[isActive] = 0;
    Val zoom = Create(0, 0, a::kTransitionZoomPoint);
    // The room the shop is to lead back to: the same w3 is expected as the transition's warp
    // further down.
    global[g::overworldMode][1] = Rm(a::w3);
    global[g::mothMode][0] = 0;
    Of(p)[act_Up] = 1;
    Fire(shop, p, kCollisionEvent, a::pPlayer);  // held since the room started
    EXPECT_EQ(V(shop, isActive), 0);
    Of(p)[act_Up] = 0;
    Fire(shop, p, kCollisionEvent, a::pPlayer);
    Of(p)[act_Up] = 1;
    Fire(shop, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(V(shop, isActive), 1);
    // The touch after the release is the one that counts: within that single event the player
    // takes its door state, the figures and the zoom point are set going, and the cutscene starts.
    EXPECT_EQ(V(p, state), 25);
    EXPECT_EQ(V(figure, isActive), 9999);
    EXPECT_EQ(V(zoom, isActive), 1);
    EXPECT_EQ(CallsOf("cutscene"), std::vector<std::string>{"cutscene(1,1)"});
    EXPECT_EQ(CallsBy(a::kPlayerOne, "sfx_Play"),
              std::vector<std::string>{"sfx_Play(" + std::to_string(a::kSoundShopEnter) + ",100,0)"});
    // In the door state the player cannot enter again.
    Fire(shop, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(CallsOf("cutscene").size(), 1u);

    Step(89);
    // The figures rise by 0.1 a step, so 89 steps take the figure from 80 to 71.1 while its x
    // stays put. The transition waits for the 90th step.
    EXPECT_NEAR(V(figure, y), 80 - 8.9, 1e-3);
    EXPECT_EQ(V(figure, x), 50);
    EXPECT_TRUE(CallsOf("screenTransition").empty());
    Step();  // alarm 0, then the step of the same frame moves the figures right
    EXPECT_EQ(V(shop, isActive), 2);
    EXPECT_NEAR(V(figure, x), 50 + 3.5250000000000004, 1e-4);
    ASSERT_EQ(CallsOf("screenTransition").size(), 1u);
    EXPECT_EQ(CallsOf("screenTransition")[0],
              "screenTransition(45,u,u," + std::to_string(a::kSpriteShopTransitionIn) + "," +
                  std::to_string(a::kSpriteShopTransitionOut) + ",u,1,7,0,u,u,u,2,u,u,u)");
    Val made = Of(shop)[transition];
    EXPECT_EQ(V(made, warp), a::w3);
    // Recorded under the stage object, whereas the entering sound above came from the player, so
    // each has to be looked up by its own caller.
    EXPECT_EQ(CallsBy(a::oStage, "sfx_Play(" + std::to_string(a::kSoundShopLeave)),
              std::vector<std::string>{"sfx_Play(" + std::to_string(a::kSoundShopLeave) + ",100,0)"});
    // Set by the 43rd frame, counting alarm 0's frame as the first.
    Step(41);
    // Alarm 0's frame and these 41 steps make 42 frames, one short, so the mode must still be
    // unset; the next step is the 43rd.
    EXPECT_EQ(Real(global[g::mothMode][0]), 0);
    Step();
    EXPECT_EQ(Real(global[g::mothMode][0]), 1);
}

}  // namespace
