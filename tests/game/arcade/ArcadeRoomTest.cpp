// The arcade hub's furniture on the stand-in package: the door out to the
// moth hut room, the stools, the jukebox and the achievements poster with
// the menu they open, the poster parent, the figure shelf and the action
// figures, the sign's light show and the lights the lamp creature switches.
// Scripts whose effects lie elsewhere (sounds, the transition, the menu, the
// attack test) are swapped for recorders.
#include <cmath>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(part_particles_count);

namespace arcadetest {

std::vector<std::string> calls;
// The handle the next recorded sound gets.
int nextSound = 1;
// What the attack test answers.
double attackAnswer = 0;
// Of the last menu the recorder opened: the object of the caller's other
// instance, and the first input-hold element the menu's creation gave.
double menuOpenerOther = -1;
double menuHoldAtCreation = 0;

std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& c : calls) {
        if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
    }
    return found;
}

}  // namespace arcadetest

KWL_ROUTINE_NAMED(arcadetest_sfx_Play, "arcadetest_sfx_Play", 5) {
    arcadetest::calls.push_back(gametest::DescribeCall("sfx_Play", *this));
    // A stop (sound -1) answers no sound, a start a fresh handle; a looping
    // start really plays, so that the caller can ask whether it still does.
    if (ToReal(arg(0)) < 0) return Return(-1);
    if (IsTrue(arg(2))) return Return(Call(fn::audio_play_sound, arg(0), 0, true));
    Return(1000 + arcadetest::nextSound++);
}
KWL_ROUTINE_NAMED(arcadetest_set_State, "arcadetest_set_State", 1) {
    arcadetest::calls.push_back(gametest::DescribeCall("set_State", *this));
    self[state] = arg(0);
}
// A plain instance far off the room stands for the transition.
KWL_ROUTINE_NAMED(arcadetest_screenTransition, "arcadetest_screenTransition", 16) {
    arcadetest::calls.push_back("screenTransition");
    Return(Call(fn::instance_create_depth, -5000, -5000, 0, AssetRef(REF_OBJECT, game::assets::kTrophyBackground)));
}
// A menu instance as the menu object makes it, with the selection and the
// input hold maximum it reads.
KWL_ROUTINE_NAMED(arcadetest_menu_Open, "arcadetest_menu_Open", 1) {
    arcadetest::calls.push_back(gametest::DescribeCall("menu_Open", *this));
    arcadetest::menuOpenerOther = ToReal(other[object_index]);
    Val made = Call(fn::instance_create_depth, -9999, -9999, 0, AssetRef(REF_OBJECT, game::assets::oMenu));
    arcadetest::menuHoldAtCreation = ToReal(Of(made)[menuInputHold][0]);
    Of(made)[menu] = 7;
    Of(made)[menuInputHold_Max] = 30;
    Return(made);
}
KWL_ROUTINE_NAMED(arcadetest_object_Attackable, "arcadetest_object_Attackable", 4) {
    arcadetest::calls.push_back(gametest::DescribeCall("object_Attackable", *this));
    Return(arcadetest::attackAnswer);
}
KWL_ROUTINE_NAMED(arcadetest_emitter, "arcadetest_emitter", 0) {}

namespace {

constexpr int kStepEvent = 3;
constexpr int kCollisionEvent = 4;
constexpr int kOtherEvent = 7;
constexpr int kAnimationEnd = 7;
// A plain player character object of the stand-in.
constexpr int kPlayerObject = 697;

using arcadetest::CallsOf;

class ArcadeRoom : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        arcadetest::calls.clear();
        arcadetest::nextSound = 1;
        arcadetest::attackAnswer = 0;
        arcadetest::menuOpenerOther = -1;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sfx_Play, arcadetest_sfx_Play));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(set_State, arcadetest_set_State));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(screenTransition, arcadetest_screenTransition));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(menu_Open, arcadetest_menu_Open));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(object_Attackable, arcadetest_object_Attackable));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(emitter_Create, arcadetest_emitter));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(emitter_Clear, arcadetest_emitter));
        PlainPlayerFrame();
        global[g::option_Gameplay_Flashes] = 1;
        global[g::option_Gameplay_Particles] = 1;
    }
    void TearDown() override {
        swaps.clear();
        Stage::TearDown();
    }
    void Fire(const Val& inst, const Val& with, int type, int subtype) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(inst)), Instance_FindById(ToInt(with)), type,
                                            subtype));
    }
    // A player standing on the ground, able to use doors, not holding up.
    Val DoorPlayer(double px, double py, int number) {
        Val p = Player(px, py, number);
        Of(p)[isDead] = 0;
        Of(p)[onGround] = 1;
        Of(p)[act_Up] = 0;
        Of(p)[action_Cutscene] = 0;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[object_Direction] = 1;
        return p;
    }
    // A prop of object at (px, py) with a 16 x 16 mask, made with the room.
    Val Prop(double px, double py, int32_t object) {
        Val inst = Create(px, py, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

// ---- door ----

TEST_F(ArcadeRoom, DoorOpensOnAFreshPressAndSendsThePlayersToTheMothHut) {
    Val door = Prop(100, 100, a::oScenery_Arcade_Door);
    EXPECT_EQ(V(door, visible), 0);
    EXPECT_EQ(V(door, hide), 1);
    EXPECT_EQ(V(door, holdLock), 1);
    EXPECT_EQ(V(door, transition), -4);
    global[g::mothHut] = Rm(a::m0);
    Val p1 = DoorPlayer(100, 100, 1);
    Val p2 = DoorPlayer(102, 100, 2);
    // Arriving with up held, and up in the air, open nothing.
    Of(p1)[act_Up] = 1;
    Of(p2)[act_Up] = 1;
    Of(p2)[onGround] = 0;
    Step(2);
    EXPECT_TRUE(CallsOf("screenTransition").empty());
    EXPECT_EQ(V(door, holdLock), 1);
    // Up let go once at the door, then pressed: both players press at once,
    // one transition starts.
    Of(p1)[act_Up] = 0;
    Step();
    EXPECT_EQ(V(door, holdLock), 0);
    Of(p1)[act_Up] = 1;
    Of(p2)[onGround] = 1;
    Step();
    EXPECT_EQ(CallsOf("screenTransition").size(), 1u);
    EXPECT_EQ(V(door, isActive), 1);
    EXPECT_EQ(V(p1, state), 25);
    EXPECT_EQ(V(p2, state), 25);
    Val started = Of(door)[transition];
    // The next step hands the destination over, once.
    Step();
    EXPECT_EQ(V(door, isActive), 2);
    EXPECT_EQ(V(started, warp), Real(Rm(a::m0)));
    EXPECT_EQ(Real(global[g::player_Door][0]), Real(Rm(a::m0)));
    EXPECT_EQ(Real(global[g::player_Door][1]), 75);
    EXPECT_EQ(Real(global[g::player_Door][2]), 330);
    Step(3);
    EXPECT_EQ(CallsOf("screenTransition").size(), 1u);
    EXPECT_EQ(V(door, isActive), 2);
}

TEST_F(ArcadeRoom, DoorIgnoresAPressWhilePausedOrDying) {
    Val door = Prop(100, 100, a::oScenery_Arcade_Door);
    Val p = DoorPlayer(100, 100, 1);
    Fire(door, p, kCollisionEvent, a::pPlayer);
    ASSERT_EQ(V(door, holdLock), 0);
    Of(p)[act_Up] = 1;
    global[g::pause_All] = 1;
    Fire(door, p, kCollisionEvent, a::pPlayer);
    global[g::pause_All] = 0;
    Of(p)[isDying] = 1;
    Fire(door, p, kCollisionEvent, a::pPlayer);
    EXPECT_TRUE(CallsOf("screenTransition").empty());
    EXPECT_EQ(V(door, isActive), 0);
}

// ---- stool ----

TEST_F(ArcadeRoom, StoolHitSpinsFivePassesInTheAttackersFacing) {
    Val stool = Prop(100, 100, a::oScenery_Arcade_Stool);
    Of(stool)[sprite_index] = Spr(a::sSummoner_Call);  // five frames
    Of(stool)[image_speed] = 1;
    EXPECT_EQ(V(stool, spinsRemaining), 0);
    Val p = DoorPlayer(100, 100, 1);
    // Touching without an attack does not spin it; resting holds frame 0.
    Step(3);
    EXPECT_EQ(V(stool, isActive), 0);
    EXPECT_EQ(V(stool, image_index), 0);
    ASSERT_FALSE(CallsOf("object_Attackable").empty());
    EXPECT_EQ(CallsOf("object_Attackable")[0], "object_Attackable(u,u," + std::to_string(ToInt(p)) + ")");
    Of(p)[object_Direction] = -1;
    arcadetest::attackAnswer = 1;
    Step();
    arcadetest::attackAnswer = 0;
    frame->Call(fn::instance_destroy, p);
    EXPECT_EQ(V(stool, isActive), 1);
    EXPECT_EQ(V(stool, spinsRemaining), 4);
    EXPECT_EQ(V(stool, image_xscale), -1);
    // Count the restarts on the second frame until it rests.
    std::vector<double> frames;
    for (int n = 0; n < 60 && V(stool, isActive) == 1; ++n) {
        Step();
        frames.push_back(V(stool, image_index));
    }
    ASSERT_EQ(V(stool, isActive), 0);
    int restarts = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] < frames[i - 1] && frames[i] >= 1) restarts += 1;
    }
    EXPECT_EQ(restarts, 4);
    Step();
    EXPECT_EQ(V(stool, image_index), 0);
}

TEST_F(ArcadeRoom, StoolSecondHitRefillsWithoutRestartingAndPausesHoldIt) {
    Val stool = Prop(100, 100, a::oScenery_Arcade_Stool);
    Val p = DoorPlayer(100, 100, 1);
    arcadetest::attackAnswer = 1;
    Fire(stool, p, kCollisionEvent, a::pPlayer);
    Fire(stool, p, kOtherEvent, kAnimationEnd);
    Fire(stool, p, kOtherEvent, kAnimationEnd);
    ASSERT_EQ(V(stool, spinsRemaining), 2);
    Of(stool)[image_index] = 3;
    Of(p)[object_Direction] = 1;
    Fire(stool, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(V(stool, spinsRemaining), 4);
    EXPECT_EQ(V(stool, image_index), 3);
    EXPECT_EQ(V(stool, image_xscale), 1);
    // Hits are ignored while the players are paused.
    Of(stool)[spinsRemaining] = 0;
    global[g::pause_Player] = 1;
    Fire(stool, p, kCollisionEvent, a::pPlayer);
    EXPECT_EQ(V(stool, spinsRemaining), 0);
    global[g::pause_Player] = 0;
    // The cool-down counts only unpaused steps.
    Of(stool)[collisionPause] = 10;
    global[g::pause_All] = 1;
    Fire(stool, p, kStepEvent, 0);
    EXPECT_EQ(V(stool, collisionPause), 10);
    global[g::pause_All] = 0;
    Fire(stool, p, kStepEvent, 0);
    EXPECT_EQ(V(stool, collisionPause), 9);
}

// ---- jukebox and posters ----

TEST_F(ArcadeRoom, JukeboxOpensItsPageOnAFreshHoldAndAgainOnlyAfterTheMenuCloses) {
    Val box = Prop(100, 100, a::oScenery_Arcade_Jukebox);
    Of(box)[image_speed] = 0;
    EXPECT_EQ(V(box, holdLock), 1);
    EXPECT_EQ(V(box, menu), -1);
    Val p1 = DoorPlayer(100, 100, 1);
    Val p2 = DoorPlayer(104, 100, 2);
    Of(p1)[act_Up] = 1;
    Of(p2)[act_Up] = 1;
    Of(p2)[onGround] = 0;
    Of(p1)[act_Menu_Left] = 1;
    Of(p1)[act_Menu_Right] = 1;
    Of(p1)[act_Menu_Down] = 1;
    Step();
    EXPECT_TRUE(CallsOf("menu_Open").empty());
    Of(p1)[act_Up] = 0;
    Step();
    Of(p1)[act_Up] = 1;
    Of(p2)[onGround] = 1;
    Step();
    ASSERT_EQ(CallsOf("menu_Open"), std::vector<std::string>{"menu_Open(u)"});
    // Opened in the jukebox's scope with the player as other.
    EXPECT_EQ(arcadetest::menuOpenerOther, kPlayerObject);
    Val m = Of(box)[menu];
    ASSERT_TRUE(Active(m));
    EXPECT_EQ(V(m, menuType), 3);
    EXPECT_EQ(V(m, currentSelection), 7);
    EXPECT_EQ(V(m, menuHorizontal), -1);
    EXPECT_EQ(Real(Of(m)[menuInputHold][0]), 0);
    EXPECT_EQ(Real(Of(m)[menuInputHold][1]), 29);
    EXPECT_EQ(Real(Of(m)[menuInputHold][2]), 29);
    EXPECT_EQ(V(m, lastInputH), 1100);
    EXPECT_EQ(V(m, lastInputV), 1);
    EXPECT_EQ(V(m, menuActive), 6);
    // While it is open neither player opens another.
    Step(2);
    EXPECT_EQ(CallsOf("menu_Open").size(), 1u);
    // Closed with the player still holding up: noticed, and no reopening
    // until up is let go and held again.
    // (The menu's own closing lifts the pause it holds.)
    frame->Call(fn::instance_destroy, m);
    global[g::pause_All] = 0;
    Of(p1)[act_Up] = 1;
    Of(p2)[act_Up] = 1;
    Step();
    EXPECT_EQ(V(box, menu), -1);
    EXPECT_EQ(V(box, holdLock), 1);
    Step(2);
    EXPECT_EQ(CallsOf("menu_Open").size(), 1u);
    Of(p1)[act_Up] = 0;
    Of(p2)[act_Up] = 0;
    Step();
    Of(p1)[act_Up] = 1;
    Step();
    EXPECT_EQ(CallsOf("menu_Open").size(), 2u);
}

TEST_F(ArcadeRoom, JukeboxBouncesOnItsBeatFramesAndReleasesNotesOnlyWithParticlesOn) {
    // A particle controller with a system and three note types.
    // (The room may keep one already: every instance gets them.)
    Create(0, 0, a::kParticleHolder);
    Val system = frame->Call(fn::part_system_create);
    Val types[3] = {frame->Call(fn::part_type_create), frame->Call(fn::part_type_create),
                    frame->Call(fn::part_type_create)};
    for (auto holder : frame->With(Obj(a::kParticleHolder))) {
        frame->self[particle_System] = system;
        frame->self[particle_MusicNote_1] = types[0];
        frame->self[particle_MusicNote_2] = types[1];
        frame->self[particle_MusicNote_3] = types[2];
    }
    Val box = Create(100, 100, a::oScenery_Arcade_Jukebox);
    // The note band, from the box the jukebox had at creation: moved 5
    // left, 10 to 5 above its top.
    EXPECT_EQ(V(box, bbox_left1), V(box, bbox_left) - 5);
    EXPECT_EQ(V(box, bbox_right1), V(box, bbox_right) - 5);
    EXPECT_EQ(V(box, bbox_mid), (V(box, bbox_left1) + V(box, bbox_right1)) / 2);
    EXPECT_EQ(V(box, bbox_top1), V(box, bbox_top) - 10);
    EXPECT_EQ(V(box, bbox_top2), V(box, bbox_top) - 5);
    Of(box)[sprite_index] = Spr(kBox);
    Of(box)[image_speed] = 0;
    // Counted in the system the controller holds when the note is made.
    auto notes = [&] { return Real(frame->Call(part_particles_count, Of(Obj(a::kParticleHolder))[particle_System])); };
    // Starting on frame 0 does not bounce: the squash relaxes at 1.
    Of(box)[image_index] = 0;
    Step();
    EXPECT_DOUBLE_EQ(V(box, squish_XScale), 1);
    EXPECT_EQ(notes(), 0);
    // A change into another frame neither bounces nor relaxes.
    Of(box)[squish_XScale] = 1.1;
    Of(box)[image_index] = 3;
    Step();
    EXPECT_DOUBLE_EQ(V(box, squish_XScale), 1.1);
    Step();
    EXPECT_NEAR(V(box, squish_XScale), 1.05, 1e-9);
    // Frame 6 bounces 1.3 by 0.8 with one note, frame 0 1.2 by 0.9 with one.
    Of(box)[image_index] = 6;
    Step();
    EXPECT_DOUBLE_EQ(V(box, squish_XScale), 1.3);
    EXPECT_DOUBLE_EQ(V(box, squish_YScale), 0.8);
    EXPECT_EQ(notes(), 1);
    Step();
    EXPECT_NEAR(V(box, squish_XScale), 1.25, 1e-9);
    EXPECT_NEAR(V(box, squish_YScale), 0.85, 1e-9);
    EXPECT_EQ(notes(), 1);
    Of(box)[image_index] = 0;
    Step();
    EXPECT_DOUBLE_EQ(V(box, squish_XScale), 1.2);
    EXPECT_DOUBLE_EQ(V(box, squish_YScale), 0.9);
    EXPECT_EQ(notes(), 2);
    // Particles off: it still bounces, with no note.
    global[g::option_Gameplay_Particles] = 0;
    Of(box)[image_index] = 6;
    Step();
    EXPECT_DOUBLE_EQ(V(box, squish_XScale), 1.3);
    EXPECT_EQ(notes(), 2);
    frame->Call(fn::part_system_destroy, system);
}

TEST_F(ArcadeRoom, AchievementsPosterOpensTheScoreboardKeepingItsLookAndTheMenusFirstHold) {
    Val plain = Create(100, 100, a::pScenery_Arcade_Poster);
    EXPECT_EQ(V(plain, image_blend), 125 + 125 * 256 + 125 * 65536);
    EXPECT_EQ(V(plain, depth), -50);
    Val poster = Prop(100, 100, a::oScenery_Arcade_Poster_Achievements);
    EXPECT_EQ(V(poster, image_blend), 16777215);
    EXPECT_EQ(V(poster, depth), 0);
    EXPECT_EQ(V(poster, menu), -1);
    EXPECT_EQ(V(poster, holdLock), 1);
    Val p = DoorPlayer(100, 100, 1);
    Of(p)[act_Up] = 1;
    Of(p)[act_Menu_Up] = 1;
    Step();
    EXPECT_TRUE(CallsOf("menu_Open").empty());
    Of(p)[act_Up] = 0;
    Step();
    Of(p)[act_Up] = 1;
    Step();
    ASSERT_EQ(CallsOf("menu_Open").size(), 1u);
    Val m = Of(poster)[menu];
    EXPECT_EQ(V(m, menuType), 5);
    // Entry 0 keeps the -1 the menu's creation gave it: the poster leaves the
    // array alone where the jukebox makes a new one.
    EXPECT_EQ(arcadetest::menuHoldAtCreation, -1);
    EXPECT_EQ(Real(Of(m)[menuInputHold][0]), -1);
    EXPECT_EQ(Real(Of(m)[menuInputHold][1]), 29);
    EXPECT_EQ(Real(Of(m)[menuInputHold][2]), 29);
    EXPECT_EQ(V(m, lastInputV), 10);
    frame->Call(fn::instance_destroy, m);
    global[g::pause_All] = 0;
    Step();
    EXPECT_EQ(V(poster, menu), -1);
    EXPECT_EQ(V(poster, holdLock), 1);
    Step();
    EXPECT_EQ(CallsOf("menu_Open").size(), 1u);
}

// ---- shelf and action figures ----

TEST_F(ArcadeRoom, ShelfShowsTheCompletedHuts) {
    struct Case {
        std::vector<double> paid;
        double frame;
    };
    // Huts need 5, 10, 15, 20 and 25 coins; more than needed counts.
    const Case cases[] = {{{0, 0, 0, 0, 0}, 0},    {{5, 0, 0, 0, 0}, 0},     {{4, 9, 0, 0, 0}, 0},
                          {{6, 10, 0, 0, 0}, 1},   {{5, 10, 15, 0, 30}, 3}, {{5, 10, 15, 20, 25}, 4}};
    for (const Case& c : cases) {
        for (int h = 0; h < 5; ++h) global[g::array_MothHut][h][0] = c.paid[h];
        Val shelf = Create(0, 0, a::oScenery_Arcade_Shelf);
        EXPECT_EQ(V(shelf, image_index), c.frame) << c.paid[0] << "," << c.paid[1] << "," << c.paid[4];
        EXPECT_NEAR(V(shelf, image_alpha), 0.8, 1e-6);
        frame->Call(fn::instance_destroy, shelf);
    }
}

TEST_F(ArcadeRoom, ActionFigureIsKnockedOffThenVanishesPastTheContact) {
    global[g::layer_Player] = 100;
    global[g::layer_Objects] = 200;
    global[g::gravity] = 0.5;
    Val lamp1 = Create(300, 300, a::oVaduv);
    Val lamp2 = Create(320, 300, a::oVaduv);
    Val figure = Prop(100, 100, a::oActionFigure);
    Of(figure)[isActive] = 1;
    Of(figure)[speed_H] = 0;
    Of(figure)[speed_V] = 3;
    // No contact: it falls behind the player layer, capped at 3.2.
    Fire(figure, figure, kStepEvent, 0);
    EXPECT_EQ(V(figure, depth), 110);
    EXPECT_DOUBLE_EQ(V(figure, speed_V), 3.2);
    EXPECT_NEAR(V(figure, y), 103.2, 1e-4);
    // A contact overlapping it, its bottom below the figure's: knocked, and
    // the hop already moves it this step.
    Val contact = Prop(100, 110, a::kFigureContact);
    Of(contact)[speed_V] = 0;
    Fire(figure, figure, kStepEvent, 0);
    EXPECT_EQ(V(figure, isActive), 2);
    EXPECT_EQ(V(figure, depth), 200);
    EXPECT_DOUBLE_EQ(V(figure, speed_V), -3.5);
    EXPECT_NEAR(V(figure, y), 103.2 - 3.5, 1e-4);
    double drift = V(figure, speed_H);
    EXPECT_TRUE(std::abs(drift - 0.495) < 1e-9 || std::abs(drift + 0.495) < 1e-9) << drift;
    EXPECT_DOUBLE_EQ(V(lamp1, squish_XScale), 1.3);
    EXPECT_DOUBLE_EQ(V(lamp2, squish_YScale), 0.8);
    EXPECT_EQ(CallsOf("sfx_Play(371"), (std::vector<std::string>{"sfx_Play(371,100,0,1)", "sfx_Play(371,100,0,1)"}));
    // It rises and falls; once the contact's bottom is above its own it is
    // gone and each lamp creature is happy.
    for (int n = 0; n < 40 && Active(figure); ++n) {
        Fire(figure, figure, kStepEvent, 0);
        if (Active(figure)) EXPECT_GT(V(figure, speed_H) * drift, 0);
    }
    EXPECT_FALSE(Active(figure));
    EXPECT_EQ(CallsOf("sfx_Play(370").size(), 2u);
    EXPECT_EQ(V(lamp1, isHappy), 1);
    EXPECT_EQ(V(lamp2, sprite_index), Real(Spr(a::kSpriteVaduvHappy)));
}

TEST_F(ArcadeRoom, ActionFigureVanishTestsEveryContact) {
    global[g::gravity] = 0.5;
    Val lamp = Create(300, 300, a::oVaduv);
    Val figure = Prop(100, 100, a::oActionFigure);
    Of(figure)[isActive] = 2;
    Of(figure)[speed_H] = 0;
    Of(figure)[speed_V] = 0;
    // Two contacts far from it with their bottom edge above its own, one
    // below it between them: the figure is gone after the first, and the
    // second still sounds the lamp creature's vanish; the low one does not.
    Of(Prop(400, 0, a::kFigureContact))[speed_V] = 0;
    Of(Prop(420, 300, a::kFigureContact))[speed_V] = 0;
    Of(Prop(450, 0, a::kFigureContact))[speed_V] = 0;
    Fire(figure, figure, kStepEvent, 0);
    EXPECT_FALSE(Active(figure));
    EXPECT_EQ(CallsOf("sfx_Play(370"), (std::vector<std::string>{"sfx_Play(370,100,0,1)", "sfx_Play(370,100,0,1)"}));
    EXPECT_EQ(V(lamp, isHappy), 1);
}

// ---- sign ----

TEST_F(ArcadeRoom, SignRunsItsCycleOfPicturesLightsAndSounds) {
    Val sign = Create(200, 200, a::oScenery_Arcade_Sign);
    ASSERT_EQ(Length(Of(sign)[lights]), 6);
    const double places[6][2] = {{155, 210}, {200, 190}, {230, 175}, {205, 220}, {235, 210}, {245, 205}};
    std::vector<Val> lights;
    for (int j = 0; j < 6; ++j) {
        lights.push_back(Of(sign)[::lights][j]);
        EXPECT_EQ(V(lights[j], x), places[j][0]);
        EXPECT_EQ(V(lights[j], y), places[j][1]);
        EXPECT_EQ(V(lights[j], isActive), 0);
    }
    auto lit = [&] {
        std::string s;
        for (const Val& l : lights) s += V(l, isActive) == 1 ? '1' : '0';
        return s;
    };
    // Step 1: every light, both loops.
    Step();
    EXPECT_EQ(V(sign, sprite_index), Real(Spr(a::kSpriteSignAll)));
    EXPECT_EQ(lit(), "111111");
    EXPECT_EQ(CallsOf("sfx_Play"), (std::vector<std::string>{"sfx_Play(314,50,1,1,-1)", "sfx_Play(315,50,1,1,-1)"}));
    // A paused step changes nothing.
    global[g::pause_All] = 1;
    double left = V(sign, countdown);
    Step(5);
    EXPECT_EQ(V(sign, countdown), left);
    global[g::pause_All] = 0;
    // The pictures of the cycle, by step: 271 dark, 391 first half, 451
    // dark, 511 second half, 571 dark, 631 all again.
    struct Mark {
        int step;
        int32_t sprite;
        const char* lights;
        size_t sounds;
    };
    const Mark marks[] = {{271, a::kSpriteSignDark, "000000", 0},       {391, a::kSpriteSignFirstHalf, "111000", 1},
                          {451, a::kSpriteSignDark, "000000", 0},       {511, a::kSpriteSignSecondHalf, "000111", 1},
                          {571, a::kSpriteSignDark, "000000", 0},       {631, a::kSpriteSignAll, "111111", 2}};
    int at = 1;
    for (const Mark& m : marks) {
        Step(m.step - 1 - at);
        EXPECT_NE(V(sign, sprite_index), Real(Spr(m.sprite))) << m.step;
        arcadetest::calls.clear();
        Step();
        at = m.step;
        EXPECT_EQ(V(sign, sprite_index), Real(Spr(m.sprite))) << m.step;
        EXPECT_EQ(lit(), m.lights) << m.step;
        size_t started = 0;
        for (const std::string& c : CallsOf("sfx_Play(31")) started += 1;
        EXPECT_EQ(started, m.sounds) << m.step;
    }
    // Flashing off holds the first frame on every step.
    global[g::option_Gameplay_Flashes] = 0;
    Of(sign)[image_index] = 2;
    Step();
    EXPECT_EQ(V(sign, image_index), 0);
}

TEST_F(ArcadeRoom, SignLeavesAPlayingLoopAloneAndRestartsAStoppedOne) {
    Val sign = Create(200, 200, a::oScenery_Arcade_Sign);
    Step();
    ASSERT_EQ(CallsOf("sfx_Play").size(), 2u);
    Val first = Of(sign)[sfx1];
    ASSERT_TRUE(IsTrue(frame->Call(fn::audio_is_playing, first)));
    // The boundary into the next all-lit phase, step 46: both still play.
    arcadetest::calls.clear();
    Step(45);
    EXPECT_TRUE(CallsOf("sfx_Play").empty());
    EXPECT_TRUE(Eq(Of(sign)[sfx1], first));
    // Stopped by other code: started again at the next boundary only.
    frame->Call(fn::audio_stop_sound, first);
    Step(44);
    EXPECT_TRUE(CallsOf("sfx_Play").empty());
    Step();
    EXPECT_EQ(CallsOf("sfx_Play"), std::vector<std::string>{"sfx_Play(314,50,1,1," + std::to_string(ToInt(first)) + ")"});
    frame->Call(fn::audio_stop_sound, Of(sign)[sfx1]);
    frame->Call(fn::audio_stop_sound, Of(sign)[sfx2]);
}

// ---- lights ----

TEST_F(ArcadeRoom, CeilingLightPlaysOneLitCycleAndHoldsItsIdleFrameWithFlashingOff) {
    global[g::option_Gameplay_Flashes] = 0;
    Val lamp = Create(500, 500, a::oVaduv);
    Val light = Create(100, 100, a::oScenery_Arcade_CeilingLight_1);
    Of(light)[sprite_index] = Spr(a::sArcade_CeilingLight_1_Idle);
    Of(light)[image_speed] = 1;
    Step(2);
    EXPECT_EQ(V(light, image_index), 0);
    Fire(light, lamp, kCollisionEvent, a::oVaduv);
    EXPECT_EQ(V(light, isActive), 1);
    Step();
    EXPECT_EQ(V(light, sprite_index), Real(Spr(a::sArcade_CeilingLight_1_Lit)));
    EXPECT_EQ(V(light, isActive), 2);
    // A second touch mid-cycle does not restart it.
    Step();
    double shown = V(light, image_index);
    EXPECT_GT(shown, 0);
    Fire(light, lamp, kCollisionEvent, a::oVaduv);
    EXPECT_EQ(V(light, isActive), 2);
    Step();
    EXPECT_GT(V(light, image_index), shown);
    for (int n = 0; n < 10 && V(light, isActive) != 0; ++n) Step();
    EXPECT_EQ(V(light, isActive), 0);
    EXPECT_EQ(V(light, sprite_index), Real(Spr(a::sArcade_CeilingLight_1_Idle)));
}

TEST_F(ArcadeRoom, SeerPlaysPerTouchLampsStayLitAndTheBulbHoldsItsFrame) {
    Val lamp = Create(500, 500, a::oVaduv);
    Val seer = Create(100, 100, a::oScenery_Arcade_Counter_Seer);
    Of(seer)[sprite_index] = Spr(a::sSummoner_Call);
    Of(seer)[image_speed] = 1;
    Step(2);
    EXPECT_EQ(V(seer, image_index), 0);
    Fire(seer, lamp, kCollisionEvent, a::oVaduv);
    Step();
    EXPECT_GT(V(seer, image_index), 0);
    for (int n = 0; n < 10 && V(seer, isActive) != 0; ++n) Step();
    EXPECT_EQ(V(seer, isActive), 0);
    Step();
    EXPECT_EQ(V(seer, image_index), 0);
    for (int32_t object : {a::oScenery_Arcade_FairyLight_1, a::oScenery_Arcade_FairyLight_2, a::oScenery_Arcade_Lamp_1,
                           a::oScenery_Arcade_Lamp_2, a::oScenery_Arcade_Lamp_3, a::oScenery_Arcade_Lamp_4,
                           a::oScenery_Arcade_CeilingLight_2}) {
        Val l = Create(100, 100, object);
        Fire(l, lamp, kCollisionEvent, a::oVaduv);
        Step(3);
        EXPECT_NE(V(l, isActive), 0) << object;
    }
    Val bulb = Create(100, 100, a::oScenery_Arcade_Bulb);
    EXPECT_EQ(V(bulb, hide), 0);
    Of(bulb)[sprite_index] = Spr(a::sSummoner_Call);
    Of(bulb)[image_speed] = 1;
    Step();
    EXPECT_EQ(V(bulb, image_speed), 0);
    // Set going from outside, it loops from its second frame.
    Of(bulb)[isActive] = 1;
    Of(bulb)[image_speed] = 1;
    std::vector<double> seen;
    for (int n = 0; n < 15; ++n) {
        Step();
        seen.push_back(V(bulb, image_index));
    }
    for (size_t i = 5; i < seen.size(); ++i) EXPECT_GE(seen[i], 1) << i;
}

}  // namespace
