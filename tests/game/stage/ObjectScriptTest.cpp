// The actor scripts of script_objects run in the runner on the stand-in
// package after the boot script: the actor variable set and its start
// snapshot, despawning and respawning, the pause flags and impact pauses,
// warps into a room and back, squash and stretch, drawn-position rounding,
// bounds and the cutscene flags, action sounds and the sprite choice.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/BootedGame.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
namespace a = game::assets;
using gametest::ScriptSwap;

KWL_BUILTIN(layer_create);
KWL_BUILTIN(instance_find);

namespace {

// What the recorders saw.
struct Seen {
    std::vector<double> stoppedSounds;  // sfx_Play's fifth argument
    int setStateCalls = 0;
    bool stateLinksSetFirst = false;    // every link at -4 when set_State ran
    bool snapshotAfterState = false;    // the snapshot not yet taken then
    int vibrations = 0;
};
Seen* g_seen = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(objtest_SfxPlay, "objtest_SfxPlay", 9) {
    g_seen->stoppedSounds.push_back(ToReal(arg(4)));
    Return(-1);
}
KWL_ROUTINE_NAMED(objtest_SetState, "objtest_SetState", 1) {
    ++g_seen->setStateCalls;
    bool links = true;
    for (const kwl::Var* link : {&state_MOUNT_ID, &state_GRABBED_ID, &state_CANNON_ID, &state_SWIM_ID, &state_BUCKET_ID}) {
        links = links && Eq(self[*link], -4);
    }
    g_seen->stateLinksSetFirst = links && Eq(self[baseState], 0) && Eq(self[lastState], 0);
    g_seen->snapshotAfterState = !Has(self, origin_X) && !Has(self, roundX);
}
KWL_ROUTINE_NAMED(objtest_Vibrate, "objtest_Vibrate", 4) { ++g_seen->vibrations; }

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// A 16 x 16 sprite with a full mask; another for a separate mask.
constexpr int32_t kBox = 1;
constexpr int32_t kOtherBox = 2;
// A plain object with no events of its own; the player object's child.
constexpr int32_t kPlain = 1201;
constexpr int32_t kPlayerChild = 697;

class ObjectScripts : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        m_dataHome = std::make_unique<gametest::TempDataHome>("kw_objscripts");
        ASSERT_TRUE(m_dataHome->ok());
        static const std::vector<uint8_t> package = BuildPackage(gametest::BarePlayers());
        m_package = package;
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("objtest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        g_seen = &seen;
        gametest::BootWithoutInputAndSettings(*frame);
        // A stage room of its own, the view at its top-left corner.
        Room_End(false);
        Room_Start(a::s14, false);
        Room_Current = a::s14;
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        global[g::frameCount_Room] = 0;
        global[g::room_JustStarted] = 0;
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        frame.reset();
        g_seen = nullptr;
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        m_dataHome.reset();
    }

    void SetView(double x, double y) {
        global[g::view_X] = x;
        global[g::view_Y] = y;
        global[g::view_X2] = x + 320;
        global[g::view_Y2] = y + 180;
    }
    // An instance with a 16 x 16 box and the actor variable set.
    Val Actor(double x, double y, int32_t object = kPlain, double xscale = 1) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, Obj(object));
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[image_xscale] = xscale;
        On(inst, object_Variables);
        return inst;
    }
    // An actor that takes part in despawning.
    Val Despawning(double x, double y) {
        Val inst = Actor(x, y);
        On(inst, object_GloballyLoad, 0, 1, 1);
        return inst;
    }
    template <class... A>
    Val On(const Val& inst, kwl::Script& script, A&&... args) {
        Val result;
        for (auto each : frame->With(inst)) result = frame->Call(script, static_cast<A&&>(args)...);
        return result;
    }
    kwl::Target Of(const Val& inst) { return frame->Of(inst); }
    double V(const Val& inst, const kwl::VarAt& name) { return ToReal(Of(inst)[name]); }
    double G(const kwl::GlobalAt& name) { return ToReal(global[name]); }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    int Errors() const { return Error_ReportCount() - m_errors; }
    // The pending room change carried out, as after a frame.
    void ChangeRoom() { MainLoop_HandleRoomChange(); }

    kwl::GlobalScope global;
    ConsoleCapture console;
    Seen seen;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    int m_errors = 0;
    std::unique_ptr<gametest::TempDataHome> m_dataHome;
};

// ---- the actor variable set ----

TEST_F(ObjectScripts, AnActorGetsTheDefaultSetAndItsStartSnapshot) {
    ScriptSwap state(set_State, objtest_SetState);
    Val inst = frame->Call(fn::instance_create_depth, 100, 40, 0, Obj(kPlain));
    Of(inst)[sprite_index] = Spr(kBox);
    Of(inst)[mask_index] = Spr(kOtherBox);
    Of(inst)[image_xscale] = -2;
    On(inst, object_Variables);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    // set_State(0) runs once, after every link holds -4 and before the snapshot.
    EXPECT_EQ(seen.setStateCalls, 1);
    EXPECT_TRUE(seen.stateLinksSetFirst);
    EXPECT_TRUE(seen.snapshotAfterState);
    struct Default {
        const kwl::Var& name;
        double value;
    };
    const Default defaults[] = {
        {actorType, 4},        {accel_Attack_Max, 0.4},  {buffer_Jump_Window, 15},     {buffer_LedgePush, 4},
        {canRandomize, 1},     {chaos_VISIBILITY, 1},    {collisionSuccess, -1},       {collisionPause_Window, 6},
        {cooldown_Waterline, -1}, {countdown_Bubble, 60}, {effect_Honey_V_Direction, -9999}, {isInView, 1},
        {isSpawnLinked, -4},   {isSpawned, 0},           {isSpawnedCooldown, 5},       {onMovingPlatform, -4},
        {direction_V, 1},      {maxSpeed_Fall, 4},       {maxSpeed_H, 2.35},           {statue, -4},
        {state_MOUNT_ID, -4},  {speed_Glide, 0.81},      {speed_Swim, 1.08},           {speed_Jump, -0.5},
        {onGround, 1},         {object_Hitbox, 35},      {object_Sprite, 35},          {pause_Action_Window, 30},
        {sfx_Action, -1},      {sfx_Action2, -1},        {sfx_AltPitch, 0.1},          {despawnTimer_Max, 300},
        {squish_XScale, 1},    {squish_YScale, 1},       {tracker_WaterSpout, -4},     {hover_Timer, 60},
        {gravity_Strength, 0.27}, {gravity_Direction, 1}, {object_Direction, -1},     {origin_Direction, -2},
        {origin_X, 100},       {origin_Y, 40},           {roundX, 100},                {roundY, 40},
    };
    for (const Default& d : defaults) EXPECT_DOUBLE_EQ(V(inst, d.name), d.value) << d.name.text;
    // The size is the box's at creation; the start mask is the start sprite,
    // not the separate mask.
    EXPECT_EQ(V(inst, object_Width), V(inst, bbox_right) - V(inst, bbox_left));
    EXPECT_EQ(V(inst, object_Height), V(inst, bbox_bottom) - V(inst, bbox_top));
    EXPECT_GT(V(inst, object_Width), 16);
    EXPECT_TRUE(Eq(Of(inst)[origin_Sprite], Spr(kBox)));
    EXPECT_TRUE(Eq(Of(inst)[origin_Mask], Spr(kBox)));

    // A second call resets the set and takes the snapshot where it stands now.
    Of(inst)[speed_H] = 3;
    Of(inst)[x] = 40;
    Of(inst)[y] = 100;
    Of(inst)[image_xscale] = 0;
    On(inst, object_Variables);
    EXPECT_EQ(V(inst, speed_H), 0);
    EXPECT_EQ(V(inst, origin_X), 40);
    EXPECT_EQ(V(inst, hover_Timer), 60);
    EXPECT_EQ(V(inst, object_Direction), 0);

    // In a bonus room actors wait far longer before they despawn.
    global[g::isBonus] = 1;
    On(inst, object_Variables);
    EXPECT_EQ(V(inst, despawnTimer_Max), 10299);
}

// ---- despawn and respawn ----

TEST_F(ObjectScripts, AnActorDespawnsToItsStartAndSpawnsBackIn) {
    ScriptSwap sounds(sfx_Play, objtest_SfxPlay);
    Val actor = Despawning(1000, 500);
    Of(actor)[origin_X] = 900;
    Of(actor)[customSettings] = 1;
    Of(actor)[sfx_Action] = 42;
    Of(actor)[x] = 1200;
    Of(actor)[image_xscale] = -1;
    Of(actor)[sprite_index] = Spr(kOtherBox);
    Of(actor)[image_speed] = 1;
    Of(actor)[speed_H] = 2;
    On(actor, spawn_out);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(V(actor, isSpawned), 0);
    EXPECT_EQ(V(actor, x), 900);
    EXPECT_EQ(V(actor, y), 500);
    EXPECT_EQ(V(actor, image_xscale), 1);
    EXPECT_EQ(V(actor, object_Direction), 1);
    EXPECT_TRUE(Eq(Of(actor)[sprite_index], Spr(kBox)));
    EXPECT_EQ(V(actor, image_speed), 0);
    EXPECT_EQ(V(actor, visible), 0);
    EXPECT_EQ(V(actor, respawnTimer), 5);
    EXPECT_EQ(V(actor, despawnTimer), 300);
    EXPECT_EQ(V(actor, sfx_Action), -1);
    EXPECT_EQ(seen.stoppedSounds, (std::vector<double>{42}));

    // Spawning in resets the whole set of a plain actor but its own settings flag.
    global[g::room_JustStarted] = 1;
    On(actor, spawn_in);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(V(actor, isSpawned), 1);
    EXPECT_EQ(V(actor, visible), 1);
    EXPECT_EQ(V(actor, image_alpha), 1);
    EXPECT_EQ(V(actor, image_speed), 1);
    EXPECT_EQ(V(actor, customSettings), 1);
    EXPECT_EQ(V(actor, speed_H), 0);
    EXPECT_EQ(V(actor, cooldown_LedgeChecks), 15);
    EXPECT_EQ(V(actor, despawnTimer), 9999);  // the room's first frames
    EXPECT_EQ(V(actor, origin_X), 900);
    EXPECT_EQ(V(actor, x), 900);
    global[g::room_JustStarted] = 0;
    On(actor, spawn_in);
    EXPECT_EQ(V(actor, despawnTimer), 0);
}

TEST_F(ObjectScripts, SpawningLeavesAloneWhatMayNotDespawnOrIsNearTheView) {
    // despawns false: neither script changes anything; the wait is still set.
    Val fixed = Actor(1000, 500);
    On(fixed, object_GloballyLoad, 0, 0, 0);
    Of(fixed)[x] = 1200;
    On(fixed, spawn_out, 1);
    On(fixed, spawn_in);
    EXPECT_EQ(V(fixed, x), 1200);
    EXPECT_EQ(V(fixed, isSpawned), 0);
    On(fixed, spawn_TimeIn);
    EXPECT_EQ(V(fixed, respawnTimer), 5);
    On(fixed, spawn_TimeIn, 0);
    EXPECT_EQ(V(fixed, respawnTimer), 0);

    // A start point within 50 pixels of the view keeps the actor in play
    // unless forced.
    Val near = Despawning(360, 100);
    Of(near)[x] = 3000;
    On(near, spawn_out);
    EXPECT_EQ(V(near, x), 3000);
    On(near, spawn_out, 1);
    EXPECT_EQ(V(near, x), 360);

    // With the collision debug option a despawned actor shows at half opacity.
    global[g::option_Debug_Collision] = 1;
    Val shown = Despawning(2000, 100);
    On(shown, spawn_out);
    EXPECT_EQ(V(shown, visible), 1);
    EXPECT_EQ(V(shown, image_alpha), 0.5);

    // A hidden enemy comes back hidden unless asked to keep its visibility;
    // a spawn-linked one restarts its animation.
    for (auto each : frame->With(shown)) {
        // What the enemy parent's create event gives every enemy.
        frame->Call(enemy_Variables);
        frame->Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, undefined);
    }
    for (const kwl::Var* saved : {&saved_offset_X, &saved_offset_Y, &saved_Rotation_Offset, &saved_IgnoresWater}) {
        Of(shown)[*saved] = 0;
    }
    Of(shown)[hide] = 1;
    On(shown, spawn_in, 1);
    EXPECT_EQ(V(shown, visible), 1);
    EXPECT_EQ(V(shown, image_alpha), 1);
    Of(shown)[isSpawnLinked] = Of(near)[id];
    Of(shown)[image_index] = 0.5;
    On(shown, spawn_in);
    EXPECT_EQ(V(shown, visible), 0);
    EXPECT_EQ(V(shown, image_index), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, EnemiesTakeTheirLinkOrLeaveAReplacement) {
    frame->Call(layer_create, 0, "Enemies"_s);
    // An enemy with a linked instance takes it along and keeps its launch.
    Val linked = Despawning(2000, 100);
    Val enemy = Despawning(2100, 100);
    Of(enemy)[actorType] = 2;
    Of(enemy)[cork] = Of(linked)[id];
    Of(enemy)[fire_Distance] = 4;
    Of(enemy)[destroyOnDespawn] = 1;
    Of(linked)[x] = 3000;
    On(enemy, spawn_out, 1);
    EXPECT_EQ(V(linked, x), 2000);
    EXPECT_EQ(V(linked, isSpawned), 0);
    EXPECT_EQ(V(enemy, fire_Distance), 4);
    EXPECT_TRUE(Exists(enemy));

    // Object 1125 marked for destruction leaves a fresh 1126 at its start.
    Val marked = frame->Call(fn::instance_create_depth, 2200, 120, 7, Obj(1125));
    Of(marked)[sprite_index] = Spr(kBox);
    On(marked, object_Variables);
    On(marked, object_GloballyLoad, 0, 1, 1);
    Of(marked)[actorType] = 2;
    Of(marked)[cork] = -1;
    Of(marked)[destroyOnDespawn] = 1;
    Of(marked)[x] = 2500;
    On(marked, spawn_out, 1);
    EXPECT_FALSE(Exists(marked));
    ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, Obj(1126))));
    Val fresh = frame->Call(instance_find, Obj(1126), 0);
    EXPECT_EQ(V(fresh, x), 2200);
    EXPECT_EQ(V(fresh, y), 120);
    EXPECT_EQ(V(fresh, depth), 7);
    EXPECT_EQ(V(fresh, origin_X), 2200);
    EXPECT_EQ(V(fresh, isSpawned), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, APlatformOfObject1098ChangesItsCollisionKindWhileAway) {
    Val platform = frame->Call(fn::instance_create_depth, 2000, 100, 0, Obj(1098));
    Of(platform)[sprite_index] = Spr(kBox);
    On(platform, object_Variables);
    On(platform, movingPlatform_ObjectVariables);
    On(platform, object_GloballyLoad, 0, 1, 1);
    Of(platform)[collisionType] = 3;
    On(platform, spawn_out, 1);
    EXPECT_EQ(V(platform, collisionType), -9999);
    Of(platform)[image_index] = 0.5;
    On(platform, spawn_in);
    EXPECT_EQ(V(platform, collisionType), 0);
    EXPECT_EQ(V(platform, image_index), 0.5);  // a platform keeps its frame
    EXPECT_EQ(V(platform, actorType), 6);
    EXPECT_EQ(V(platform, isActiveFrame), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- pauses ----

TEST_F(ObjectScripts, PauseSetWritesTheFlagsAndTheToggle) {
    struct Step {
        double mode, target;
        double all, player, enemies, toggle;
    };
    // From the boot state: two toggles, a pause of the enemies alone, a
    // toggle after it, an unknown mode and an unknown target.
    const Step steps[] = {
        {2, 0, 1, 1, 1, 1},    {2, 0, -1, -1, -1, -1}, {1, 2, -1, -1, 1, 1},
        {2, 0, -1, -1, -1, -1}, {7, 0, 0, 0, 0, -1},   {1, 3, 0, 0, 0, 1},
    };
    for (const Step& s : steps) {
        frame->Call(pauseSet, s.mode, s.target);
        EXPECT_EQ(G(g::pause_All), s.all) << s.mode << " " << s.target;
        EXPECT_EQ(G(g::pause_Player), s.player) << s.mode << " " << s.target;
        EXPECT_EQ(G(g::pause_Enemies), s.enemies) << s.mode << " " << s.target;
        EXPECT_EQ(G(g::pause_Toggle), s.toggle) << s.mode << " " << s.target;
    }
    // A cinematic holds everything as it is.
    global[g::cutscene_Cinematic] = 1;
    frame->Call(pauseSet, 1, 0);
    EXPECT_EQ(G(g::pause_All), 0);
    EXPECT_EQ(G(g::pause_Toggle), 1);
}

TEST_F(ObjectScripts, AnImpactPauseHoldsTheGameForItsFramesThenEndsForEveryone) {
    Val p1 = Actor(100, 100, kPlayerChild);
    Of(p1)[pause_Impact] = 3;
    Val hitter = Actor(200, 100);
    // The hasty option takes a frame off an odd count.
    for (double hasty : {0.0, 1.0}) {
        global[g::frameCount_Room] = 10 + hasty;  // a frame after the last end
        global[g::option_Gameplay_Hasty] = hasty;
        Of(hitter)[pause_Impact] = 0;
        On(hitter, pause_Target, 1, 0, 0, 5);
        EXPECT_EQ(V(hitter, pause_Impact), 5 - hasty);
        On(hitter, pause_Target, 0, 0, 0);
    }
    global[g::option_Gameplay_Hasty] = 0;
    global[g::frameCount_Room] = 1;
    Of(hitter)[pause_Impact] = 0;
    On(hitter, pause_Target, 1, 0, 1, 2);
    EXPECT_EQ(G(g::pause_All), 1);
    EXPECT_EQ(G(g::cutscene_Animation), 1);
    EXPECT_EQ(G(g::cutscene), 1);
    EXPECT_EQ(V(hitter, invincibility), 1);
    // A second start while the first runs changes nothing.
    Of(hitter)[invincibility] = 0;
    On(hitter, pause_Target, 1, 0, 1, 9);
    EXPECT_EQ(V(hitter, pause_Impact), 2);
    EXPECT_EQ(V(hitter, invincibility), 0);
    // The handler counts down; the last frame ends the pause for everyone.
    On(hitter, pause_ImpactHandler);
    EXPECT_EQ(G(g::pause_All), 1);
    On(hitter, pause_ImpactHandler);
    EXPECT_EQ(V(hitter, pause_Impact), 0);
    EXPECT_EQ(V(p1, pause_Impact), 0);
    EXPECT_EQ(G(g::pause_All), 0);
    EXPECT_EQ(G(g::pause_Toggle), -1);
    EXPECT_EQ(G(g::cutscene), 0);
    EXPECT_EQ(V(hitter, pauseFrame), 1);
    // Not again in the frame it ended one; in the next it can.
    On(hitter, pause_Target, 1, 0, 0, 4);
    EXPECT_EQ(V(hitter, pause_Impact), 0);
    global[g::frameCount_Room] = 2;
    On(hitter, pause_Target, 1, 0, 0, 4);
    EXPECT_EQ(V(hitter, pause_Impact), 4);

    // During a cinematic the flags stay, the hold and the count still start.
    On(hitter, pause_Target, 0, 0, 0);
    global[g::frameCount_Room] = 3;
    global[g::cutscene_Cinematic] = 1;
    Of(hitter)[pause_Impact] = 0;
    On(hitter, pause_Target, 1, 0, 1, 3);
    EXPECT_EQ(G(g::pause_All), 0);
    EXPECT_EQ(G(g::cutscene_Animation), 1);
    EXPECT_EQ(V(hitter, pause_Impact), 3);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, PausesCausedByPlayersAndPausedSprites) {
    EXPECT_EQ(ToReal(frame->Call(pause_CausedByPlayer)), 0);
    global[g::pause_All] = 1;
    EXPECT_EQ(ToReal(frame->Call(pause_CausedByPlayer)), 0);  // no player
    Val p2 = Actor(100, 100, kPlayerChild);
    Of(p2)[player] = 1;
    EXPECT_EQ(ToReal(frame->Call(pause_CausedByPlayer)), 1);
    global[g::pause_All] = 0;
    EXPECT_EQ(ToReal(frame->Call(pause_CausedByPlayer)), 0);
    Val platform = Actor(100, 120);
    Of(p2)[onMovingPlatform] = Of(platform)[id];
    global[g::player_PauseFrames][1] = 0.75;
    EXPECT_EQ(ToReal(frame->Call(pause_CausedByPlayer)), 1);

    struct Case {
        double paused, speed, cutscene, after;
    };
    const Case cases[] = {{0, 0.25, 0, 1}, {0, 0.75, 0, 0.75}, {1, 0.75, 0, 0}, {1, 0.75, 1, 0.75}};
    for (const Case& c : cases) {
        global[g::cutscene] = c.cutscene;
        Of(platform)[image_speed] = c.speed;
        On(platform, pause_Sprite, c.paused);
        EXPECT_DOUBLE_EQ(V(platform, image_speed), c.after) << c.paused << " " << c.speed << " " << c.cutscene;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- warps ----

TEST_F(ObjectScripts, WarpToABonusRoomAndBackToTheReturnPoint) {
    Val p1 = Actor(100, 100, kPlayerChild);
    Of(p1)[player] = 0;
    global[g::player_Door][0] = 5;  // a door is recorded
    console.text.clear();
    On(p1, WarpTo, Rm(a::s14b3), 300, 200, 1);
    EXPECT_EQ(V(p1, invincibility), 1);
    EXPECT_EQ(G(g::isBonus), 1);
    EXPECT_EQ(G(g::player_Return_X), 300);
    EXPECT_EQ(G(g::player_Return_Y), 200);
    EXPECT_TRUE(Eq(global[g::player_Return_Room], Rm(a::s14)));
    EXPECT_EQ(console.text.find("Flushed all textures"), std::string::npos);  // a bonus room keeps them
    ChangeRoom();
    ASSERT_EQ(Room_Current, a::s14b3);

    // The bonus room ends: back behind a transition, players held.
    Val caller = Actor(10, 10);
    On(caller, WarpBack);
    EXPECT_EQ(G(g::isBonus_Countdown), 2);
    EXPECT_EQ(G(g::isBonus), 0);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 60);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][1]), 60);
    EXPECT_NE(console.text.find("Flushed all textures"), std::string::npos);
    Val made = Of(caller)[transition];
    EXPECT_EQ(V(made, transitionPause), 15);
    ChangeRoom();
    ASSERT_EQ(Room_Current, a::s14);

    // On the stage room's first frame the players go to the return point.
    global[g::stageType_OnEntry] = 4;
    global[g::player_EnteredStage] = 0;
    global[g::isPacifist] = 1;
    global[g::player_PauseFrames][0] = 0;
    Val back = Actor(50, 50, kPlayerChild);
    Of(back)[player] = 0;
    Val camera = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(227));
    frame->Call(WarpBack_Clear);
    EXPECT_EQ(V(back, x), 300);
    EXPECT_EQ(V(back, y), 200);
    EXPECT_EQ(V(camera, x), 300);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 60);
    EXPECT_EQ(V(back, substate_GROUNDPOUND_LANDING), 5);
    EXPECT_EQ(V(back, checkpointLockout), 1);
    EXPECT_EQ(V(back, canRandomize), 0);
    EXPECT_TRUE(IsTrue(frame->Call(fn::instance_exists, Obj(204))));
    EXPECT_EQ(G(g::player_Return_X), 0);
    EXPECT_EQ(G(g::player_Return_Room), 0);
    EXPECT_EQ(G(g::player_EnteredStage), 1);
    EXPECT_EQ(G(g::isPacifist), 2);
    // Once cleared, a second call places nobody.
    Of(back)[x] = 10;
    frame->Call(WarpBack_Clear);
    EXPECT_EQ(V(back, x), 10);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, AWarpWithNoPositionOrDoorGoesThroughTheEmptyRoom) {
    Val caller = Actor(10, 10);
    global[g::player_Door][0] = -1;
    global[g::player_Return_X] = 7;
    global[g::overworldMode][6] = -4;
    // From object 203 the overworld of the stage is noted, randomizer or not.
    Val marker = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(203));
    On(marker, WarpTo, Rm(a::s1), 5, -5, 0);
    EXPECT_TRUE(Eq(global[g::player_Return_Room], Rm(a::s1)));
    EXPECT_EQ(G(g::player_Return_X), 7);  // untouched on this path
    EXPECT_TRUE(Eq(global[g::overworldMode][6], global[g::overworldMode][1]));
    ChangeRoom();
    EXPECT_EQ(Room_Current, a::sEmpty);
    // The empty room warps on to the noted room.
    Val empty = Actor(10, 10);
    On(empty, WarpBack);
    ChangeRoom();
    EXPECT_EQ(Room_Current, a::s1);

    // In randomizer mode a bonus warp with no position never goes that way.
    global[g::mode_Randomizer] = 1;
    Val again = Actor(10, 10);
    On(again, WarpTo, Rm(a::s14b3), 0, 0, 1);
    ChangeRoom();
    EXPECT_EQ(Room_Current, a::s14b3);
    // A restart runs the current room again and keeps the bonus flag.
    Val restarter = Actor(10, 10);
    On(restarter, WarpBack, 1);
    EXPECT_EQ(G(g::isBonus), 1);
    ChangeRoom();
    EXPECT_EQ(Room_Current, a::s14b3);
    (void)caller;
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, WarpBackReusesARunningTransitionAndRoom53HoldsNobody) {
    Val first = Actor(10, 10);
    On(first, WarpBack, 1);
    Val made = Of(first)[transition];
    Val second = Actor(10, 10);
    On(second, WarpBack, 1);
    EXPECT_TRUE(Eq(Of(second)[transition], made));
    EXPECT_EQ(V(made, transitionPause), 6);
    EXPECT_EQ(ToReal(frame->Call(fn::instance_number, Obj(442))), 1);

    // Room 53 places the players at the return point but holds nobody.
    Room_End(false);
    Room_Start(a::m0, false);
    Room_Current = a::m0;
    global[g::isBonus] = 0;
    global[g::stageType_OnEntry] = 4;
    global[g::player_EnteredStage] = 1;
    global[g::isPacifist] = 1;
    global[g::player_Return_X] = 300;
    global[g::player_Return_Y] = 0.25;
    global[g::player_PauseFrames][0] = 9;
    Val p = Actor(50, 50, kPlayerChild);
    Of(p)[player] = 0;
    On(p, WarpBack_Clear);
    EXPECT_EQ(V(p, x), 300);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 0);
    EXPECT_EQ(V(p, substate_GROUNDPOUND_LANDING), 0);
    EXPECT_EQ(V(p, checkpointLockout), 0);
    EXPECT_FALSE(IsTrue(frame->Call(fn::instance_exists, Obj(204))));
    EXPECT_EQ(G(g::isPacifist), 1);  // the stage was entered before
    // In a bonus room nothing moves and the point is kept.
    global[g::player_Return_X] = 300;
    global[g::isBonus] = 1;
    Of(p)[x] = 10;
    On(p, WarpBack_Clear);
    EXPECT_EQ(V(p, x), 10);
    EXPECT_EQ(G(g::player_Return_X), 300);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, RandomizedRoomsComeFromTheShuffledLists) {
    auto pair = [&](int32_t room, double condition) {
        Val entry;
        entry[0] = Rm(room);
        entry[1] = condition;
        return entry;
    };
    Val stages;
    stages[0] = pair(a::s1, 1);
    stages[1] = pair(a::s2, 2);
    Val shuffled;
    shuffled[0] = pair(a::s2, 8);
    shuffled[1] = pair(a::s1, 9);
    global[g::array_StageID] = stages;
    global[g::array_StageID_Shuffled] = shuffled;
    Val warp = Actor(0, 0);
    Of(warp)[condition] = -1;
    // Randomizer off: unchanged, nothing written.
    global[g::mode_Randomizer] = 0;
    EXPECT_TRUE(Eq(On(warp, randomizer_RoomSwitch, Rm(a::s1), 1), Rm(a::s1)));
    EXPECT_EQ(V(warp, condition), -1);
    global[g::mode_Randomizer] = 1;
    global[g::option_Randomizer_Explorer] = 0;
    global[g::option_Randomizer_Order_Stages] = 1;
    EXPECT_TRUE(Eq(On(warp, randomizer_RoomSwitch, Rm(a::s2), 1), Rm(a::s1)));
    EXPECT_EQ(V(warp, condition), 9);
    // A room in no list goes through; a bonus room without the bonus option too.
    global[g::option_Randomizer_Order_Bonuses] = 0;
    EXPECT_TRUE(Eq(On(warp, randomizer_RoomSwitch, Rm(a::s14b3), 0), Rm(a::s14b3)));
    EXPECT_TRUE(Eq(On(warp, roomLookup, 5, shuffled, Rm(a::s14)), Rm(a::s14)));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- sprite and hitbox choice ----

TEST_F(ObjectScripts, AWalkingPlayerShowsItsPoseAndKeepsItsFrame) {
    Val p = Actor(100, 100, kPlayerChild);
    Of(p)[isPlayer] = 1;
    Of(p)[animation_Heal] = 0;
    On(p, player_CreateMatrix);
    Val table = Of(p)[spriteArray];
    On(p, setSprite, 35);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], table[0][0][35]));
    Of(p)[image_index] = 0.5;
    Of(p)[mask_index] = Spr(kOtherBox);
    On(p, setSprite, 35);
    EXPECT_EQ(V(p, image_index), 0.5);  // the same sprite keeps its frame
    EXPECT_TRUE(Eq(Of(p)[mask_index], Spr(kOtherBox)));  // no mask update asked
    On(p, setSprite, 1, 1);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], table[0][0][1]));
    EXPECT_EQ(V(p, image_index), 0);
    EXPECT_TRUE(Eq(Of(p)[mask_index], table[0][0][35]));  // the hitbox pose's sprite
    // The turtle shows its own variant, sprite and mask.
    Of(p)[isTurtle] = 1;
    On(p, setSprite, 35, 1);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], table[0][1][35]));
    EXPECT_TRUE(Eq(Of(p)[mask_index], table[0][1][35]));
    // A pose without a sprite falls back to the default pose.
    Of(p)[isTurtle] = 0;
    On(p, setSprite, 49);
    EXPECT_EQ(V(p, object_Sprite), 0);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], table[0][0][35]));
    // Running: the animation follows the speed.
    Of(p)[speed_H] = 2.35;
    Of(p)[baseState] = 1;
    On(p, setSprite, 1);
    EXPECT_NEAR(V(p, image_speed), 1.7, 1e-6);  // held in single precision
    // A pose past the table after one rebuild changes nothing.
    On(p, setSprite, 500);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], table[0][0][1]));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, ARiderShowsFiveLayersAndTakesItsMaskFromTheMount) {
    // A table of five layers, two variants and the poses 35 and 49.
    Val table;
    for (int layer = 4; layer >= 0; --layer) {
        for (int variant = 1; variant >= 0; --variant) {
            table[layer][variant][49] = Spr(100 + 10 * layer + 2 * variant + 1);
            table[layer][variant][35] = Spr(100 + 10 * layer + 2 * variant);
        }
    }
    auto sprite = [](int layer, int variant, int pose) { return Spr(100 + 10 * layer + 2 * variant + (pose == 49)); };
    Val p = Actor(100, 100, kPlayerChild);
    Of(p)[isPlayer] = 1;
    Of(p)[animation_Heal] = 0;
    Of(p)[spriteArray] = table;
    Of(p)[spriteArray_Max] = 49;
    Of(p)[mountLayer] = -1;
    Of(p)[mountTransformation] = 0;
    Of(p)[isHasty] = 0;
    Of(p)[state_MOUNT_ID] = Obj(476);
    On(p, setSprite, 49, 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    Val layers = Of(p)[mountLayer];
    EXPECT_TRUE(Eq(layers[0][0], sprite(0, 0, 49)));
    EXPECT_TRUE(Eq(layers[0][1], sprite(0, 1, 35)));  // the partner's pose 35 on this mount
    EXPECT_TRUE(Eq(layers[1][1], sprite(1, 0, 49)));
    EXPECT_TRUE(Eq(layers[4][1], sprite(4, 1, 35)));
    EXPECT_TRUE(Eq(Of(p)[sprite_index], sprite(3, 0, 49)));
    EXPECT_TRUE(Eq(Of(p)[mask_index], sprite(3, 0, 35)));
    // Mount 199 keeps the partner's pose, and its coyote time speeds the animation.
    Of(p)[state_MOUNT_ID] = Obj(199);
    Of(p)[substate_COYOTETIME] = 15;
    Of(p)[isTurtle] = 1;
    Of(p)[mountTransformation] = 1;
    On(p, setSprite, 49, 1);
    layers = Of(p)[mountLayer];
    EXPECT_TRUE(Eq(layers[0][0], sprite(0, 1, 49)));
    EXPECT_TRUE(Eq(layers[0][1], sprite(0, 0, 49)));
    EXPECT_NEAR(V(p, image_speed), 1 + 15.0 / 45 * 2, 1e-6);
    EXPECT_TRUE(Eq(Of(p)[mask_index], sprite(1, 0, 35)));  // transformed: layer 1, variant 0
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, AFreeRoamingCompanionLeftOfTheViewIsPushedBack) {
    Val p = Actor(100, 100, kPlayerChild);
    Of(p)[isCompanion] = 1;
    Of(p)[animation_Heal] = 0;
    On(p, player_CreateMatrix);
    On(p, setSprite, 35);
    Val before = Of(p)[sprite_index];
    Of(p)[image_speed] = 0.3;
    SetView(200, 0);
    Of(p)[isMultiplayer_FreeRoam] = 1;
    Of(p)[throw_Timer] = 0;
    Of(p)[throw_Timer_Window] = 30;
    Of(p)[otherPlayer] = -4;
    On(p, setSprite, 54);
    EXPECT_EQ(V(p, speed_H), 4.35);
    EXPECT_EQ(V(p, throw_Timer), 0);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], before));
    // In view, a companion that is not being thrown keeps its own speed.
    SetView(0, 0);
    Of(p)[speed_H] = 0;
    On(p, setSprite, 54);
    EXPECT_TRUE(Eq(Of(p)[sprite_index], Of(p)[spriteArray][0][0][56]));
    EXPECT_NEAR(V(p, image_speed), 0.3, 1e-6);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- squash and stretch ----

TEST_F(ObjectScripts, SquishEasesBackByFixedSteps) {
    struct Case {
        double start, target;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {1.2, 0, {1.15, 1.1, 1.05, 1, 1}},
        {1.33, 0, {1.28, 1.23, 1.18, 1.13, 1.08, 1.03, 0.98, 1.03}},
        {1.33, 1, {1.28, 1.23, 1.18, 1.13, 1.08, 1, 1}},
        {0, 0, {0, 0}},
        {1.000005, 0, {1.000005}},
    };
    Val actor = Actor(0, 0);
    for (const Case& c : cases) {
        On(actor, squish_Set, c.start, 0.6);
        for (double want : c.steps) {
            On(actor, squish_Return, c.target, undefined);
            EXPECT_NEAR(V(actor, squish_XScale), want, 1e-9) << c.start << " " << c.target;
        }
    }
    On(actor, squish_Set, 1.5, 0.6);
    for (int n = 0; n < 8; ++n) On(actor, squish_Return);
    EXPECT_NEAR(V(actor, squish_YScale), 1, 1e-9);
    On(actor, setSquish, 1, 2, 3);
    EXPECT_NEAR(V(actor, squish_YScale), 1, 1e-9);
}

// ---- rounding ----

TEST_F(ObjectScripts, TheDrawnPositionSnapsOnlyWhereItCannotShiver) {
    struct Case {
        double kind, state, facing, x, offset, speedV, directionV, y;
        double roundX, roundY;
    };
    const Case cases[] = {
        {4, 0, -1, 10.4, 0.3, 0, 1, 5.5, 10, 5},     // facing left: floor
        {4, 0, 1, 10.4, 0.3, 0, 1, 5.5, 11, 5},      // facing right: round
        {4, 0, 1, 10.5, 0, 0.4, -1, 5.5, 10, 6},     // halves to even; rising slowly: ceiling
        {4, 0, -1, 10.5, 0, 3, 1, 5.5, 10, 6},       // falling fast: round
        {5, 19, 1, 10.4, 0, 0, 1, 5.5, 10.4, 5.5},   // a leading player in state 19: never
        {5, 12, 1, 10.4, 0, 0, 1, 5.5, 10.4, 5},     // state 12: vertically only
        {5, 5, 1, 10.4, 0, 0, 1, 5.5, 10, 5.5},      // state 5: horizontally only
    };
    for (const Case& c : cases) {
        Val actor = Actor(c.x, c.y);
        Of(actor)[actorType] = c.kind;
        Of(actor)[state] = c.state;
        Of(actor)[object_Direction] = c.facing;
        Of(actor)[visualOffset_X] = c.offset;
        Of(actor)[speed_V] = c.speedV;
        Of(actor)[direction_V] = c.directionV;
        Of(actor)[last_X] = c.x;  // standing since the last frame
        On(actor, set_Rounding);
        // Positions are held in single precision.
        EXPECT_NEAR(V(actor, roundX), c.roundX, 1e-5) << c.kind << " " << c.state << " " << c.x;
        EXPECT_NEAR(V(actor, roundY), c.roundY, 1e-5) << c.kind << " " << c.state << " " << c.x;
    }
    // A walker is drawn where it is until one frame after it stops.
    Val walker = Actor(10, 0);
    Of(walker)[speed_H] = 1.5;
    Of(walker)[x] = 11.5;
    On(walker, set_Rounding);
    EXPECT_DOUBLE_EQ(V(walker, roundX), 11.5);
    Of(walker)[speed_H] = 0;
    On(walker, set_Rounding);
    EXPECT_DOUBLE_EQ(V(walker, roundX), 12);
    // A flying enemy is never snapped.
    Val flyer = Actor(10.4, 5.5);
    Of(flyer)[actorType] = 2;
    Of(flyer)[isTethered] = 0;
    Of(flyer)[canFly] = 1;
    Of(flyer)[last_X] = 10.4;
    On(flyer, set_Rounding);
    EXPECT_NEAR(V(flyer, roundX), 10.4, 1e-5);
    EXPECT_NEAR(V(flyer, roundY), 5.5, 1e-5);

    // The view snaps on an axis that has come to rest.
    Val camera = Actor(0, 0);
    Of(camera)[last_VX] = 100;
    Of(camera)[cW_Position] = 160;
    Of(camera)[cW_Position_Final] = 0;
    global[g::view_X] = 100.3;
    On(camera, set_Rounding_View, -1, 3);
    EXPECT_DOUBLE_EQ(G(g::view_X), 100.3);
    On(camera, set_Rounding_View, -1, 1);
    EXPECT_DOUBLE_EQ(G(g::view_X), 100);
    EXPECT_EQ(V(camera, cW_Position_Final), 160);
    global[g::view_X] = 100.6;
    On(camera, set_Rounding_View, -1, 1);
    EXPECT_DOUBLE_EQ(G(g::view_X), 100.6);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- bounds and the cutscene flags ----

TEST_F(ObjectScripts, LeavingTheRoomSidewaysTheWayItFacesStopsTheFall) {
    Val probe = Actor(0, 0);
    const double width = V(probe, room_width);
    struct Case {
        double x, y, facing, wrap, vertical, bonus;
        double out;
        bool stopped;
    };
    const Case cases[] = {
        {-6, 0, -1, 0, 0, 0, 1, true},          {-6, 0, 1, 0, 0, 0, 1, false},
        {width + 6, 0, 1, 0, 0, 0, 1, true},    {width + 6, 0, -1, 0, 0, 0, 1, false},
        {-5, 0, -1, 0, 0, 0, 0, false},         {width + 5, 0, 1, 0, 0, 0, 0, false},
        {10, -6, 1, 0, 0, 0, 0, false},         {10, -6, 1, 0, 1, 0, 1, false},
        {-6, 0, -1, 1, 0, 0, 1, false},         {-6, 0, -1, 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        global[g::isBonus] = c.bonus;
        Val actor = Actor(c.x, c.y);
        Of(actor)[object_Direction] = c.facing;
        Of(actor)[speed_V] = 2;
        EXPECT_EQ(ToReal(On(actor, outOfBounds, c.wrap, c.vertical)), c.out) << c.x << " " << c.facing;
        EXPECT_EQ(V(actor, speed_V) == 0, c.stopped) << c.x << " " << c.facing;
        EXPECT_EQ(V(actor, gravity_Strength) == 0, c.stopped) << c.x << " " << c.facing;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, TheCutsceneFlagFollowsBothHolds) {
    ScriptSwap vibrate(gamepad_Vibrate, objtest_Vibrate);
    Actor(0, 0, kPlayerChild);
    Actor(0, 0, kPlayerChild);
    global[g::option_Assist_GameSpeedMultiplier] = 0.5;
    global[g::ImageGameSpeedMultiplier] = 0.5;
    frame->Call(cutscene, 1, 1);
    EXPECT_EQ(G(g::cutscene), 1);
    EXPECT_EQ(G(g::ImageGameSpeedMultiplier), 1);
    EXPECT_EQ(seen.vibrations, 2);
    frame->Call(cutscene, 0, 1);
    frame->Call(cutscene, 0, 0);
    EXPECT_EQ(G(g::cutscene), 1);  // the cinematic still runs
    EXPECT_EQ(G(g::ImageGameSpeedMultiplier), 1);
    frame->Call(cutscene, 1, 0);
    EXPECT_EQ(G(g::cutscene), 0);
    EXPECT_EQ(G(g::ImageGameSpeedMultiplier), 0.5);
    frame->Call(cutscene, 0, 1);
    frame->Call(cutscene, 5, 0);  // no flag changes, the global is kept in step
    EXPECT_EQ(G(g::cutscene), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts, RegionsAndImportantObjectsWakeUp) {
    Val actor = Actor(500, 100);
    Val touching = Actor(530, 100);
    Val away = Actor(600, 100);
    Val goal = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(428));
    Val p = Actor(0, 0, kPlayerChild);
    for (const Val* inst : {&touching, &away, &goal, &p}) frame->Call(fn::instance_deactivate_object, *inst);
    // The box grown by 20 pixels on each side reaches the neighbour only.
    On(actor, activate_ActorRegion);
    EXPECT_TRUE(Exists(touching));
    EXPECT_FALSE(Exists(away));
    // The players wake always, the goal only during a cutscene.
    global[g::cutscene] = 0;
    frame->Call(activate_ImportantStuff);
    EXPECT_TRUE(Exists(p));
    EXPECT_FALSE(Exists(goal));
    global[g::cutscene] = 1;
    frame->Call(activate_ImportantStuff);
    EXPECT_TRUE(Exists(goal));

    // The camera's vertical lock by stage type.
    struct Case {
        double stageType;
        bool flag;
        double lock;
    };
    const Case cases[] = {{7, false, 3}, {7, true, 2}, {8, false, 1}, {8, true, 2}, {4, false, 2}, {4, true, 2}};
    for (const Case& c : cases) {
        global[g::stageType] = c.stageType;
        if (c.flag) {
            On(actor, camera_Settings, 1);
        } else {
            On(actor, camera_Settings);
        }
        EXPECT_EQ(V(actor, cY_Lock), c.lock) << c.stageType << " " << c.flag;
    }
    On(actor, setAlpha, 0.25);
    EXPECT_EQ(V(actor, image_alpha), 0.25);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- action sounds ----

TEST_F(ObjectScripts, ActionSoundsStopOnceAndTheVolumeScales) {
    ScriptSwap sounds(sfx_Play, objtest_SfxPlay);
    Val actor = Actor(0, 0);
    On(actor, sfxAction_Stop);
    EXPECT_TRUE(seen.stoppedSounds.empty());
    Of(actor)[sfx_Action] = 12;
    Of(actor)[sfx_Action2] = 13;
    On(actor, sfxAction_Stop);
    On(actor, sfxAction_Stop);
    EXPECT_EQ(seen.stoppedSounds, (std::vector<double>{12}));
    EXPECT_EQ(V(actor, sfx_Action), -1);
    EXPECT_EQ(V(actor, sfx_Action2), 13);
    On(actor, sfxAction2_Stop);
    EXPECT_EQ(seen.stoppedSounds, (std::vector<double>{12, 13}));
    global[g::option_Audio_Sound] = 5;
    global[g::option_Audio_Master] = 8;
    EXPECT_NEAR(ToReal(frame->Call(sfxMasterVolume)), 0.4, 1e-12);
}

}  // namespace
