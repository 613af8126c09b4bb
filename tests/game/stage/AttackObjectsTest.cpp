// The struck and breakable stage objects on the stand-in package: cannons
// (aim, alarms, a player taken in and fired), crates (taking a collectible,
// breaking), breakable walls, attack wheels, attack pillars and propeller
// platforms. Events run through the runner's dispatch; the scripts they hand
// over to are recorded where their effects lie elsewhere.
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(layer_create);

namespace {

// Every recorded call, and what a recorder answers by script name.
std::vector<std::string> g_atCalls;
std::map<std::string, Val> g_atReturns;

void Note(const char* name, kwl::Frame& f) {
    g_atCalls.push_back(gametest::DescribeCall(name, f));
    auto answer = g_atReturns.find(name);
    if (answer != g_atReturns.end()) f.Return(answer->second);
}

}  // namespace

#define AT_RECORDER(name) \
    KWL_ROUTINE_NAMED(attacktest_##name, "attacktest_" #name, 0) { Note(#name, *this); }

AT_RECORDER(reset_PlayerState)
AT_RECORDER(reset_Piggyback)
AT_RECORDER(reset_MountState)
AT_RECORDER(reset_Walk)
AT_RECORDER(reset_Actions)
AT_RECORDER(tradeControl)
AT_RECORDER(set_LastGroundY)
AT_RECORDER(camera_SnapToPlayer)
AT_RECORDER(player_ClearSounds)
AT_RECORDER(gamepad_Vibrate)
AT_RECORDER(sfx_Play)
AT_RECORDER(screenshake_Impact)
AT_RECORDER(player_ButtonPrompt)
AT_RECORDER(player_Dismount)
AT_RECORDER(object_Attackable)
AT_RECORDER(pause_Target)
AT_RECORDER(action_Attack_Success)
AT_RECORDER(effect)
AT_RECORDER(effect_Impact_Attack)
AT_RECORDER(collision_Projectile_Player)

// set_State: noted, and the state taken.
KWL_ROUTINE_NAMED(attacktest_set_State, "attacktest_set_State", 1) {
    Note("set_State", *this);
    self[state] = arg(0);
    self[baseState] = arg(0);
}

namespace {

#define AT_SWAP(name) {&name, attacktest_##name}

// Event kinds of the runner's dispatch.
constexpr int kCreateEvent = 0;
constexpr int kAlarmEvent = 2;
constexpr int kStepEvent = 3;
constexpr int kCollisionEvent = 4;
constexpr int kOtherEvent = 7;
constexpr int kDrawEvent = 8;
constexpr int kEndStep = 2;
constexpr int kAnimationEnd = 7;

class AttackObjects : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_atCalls.clear();
        g_atReturns.clear();
        for (auto [script, recorder] : std::initializer_list<std::pair<kwl::Script*, KwlRoutine>>{
                 AT_SWAP(set_State), AT_SWAP(reset_PlayerState), AT_SWAP(reset_Piggyback),
                 AT_SWAP(reset_MountState), AT_SWAP(reset_Walk), AT_SWAP(reset_Actions), AT_SWAP(tradeControl),
                 AT_SWAP(set_LastGroundY), AT_SWAP(camera_SnapToPlayer), AT_SWAP(player_ClearSounds),
                 AT_SWAP(gamepad_Vibrate), AT_SWAP(sfx_Play), AT_SWAP(screenshake_Impact),
                 AT_SWAP(player_ButtonPrompt), AT_SWAP(player_Dismount), AT_SWAP(object_Attackable),
                 AT_SWAP(pause_Target), AT_SWAP(action_Attack_Success), AT_SWAP(effect),
                 AT_SWAP(effect_Impact_Attack), AT_SWAP(collision_Projectile_Player)}) {
            m_swaps.push_back(std::make_unique<Swap>(*script, recorder));
        }
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 10;
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::cutscene, &g::player_Warping}) {
            global[*flag] = 0;
        }
        global[g::mothMode][0] = 0;
        global[g::stageType] = 2;
        global[g::stageType_OnEntry] = 2;
        global[g::stageNumber] = 9;
        global[g::layer_Player] = 50;
        global[g::option_Gameplay_Particles] = 1;
        global[g::option_Gameplay_Flashes] = 1;
        // The layer cannons and pillars make their parts on.
        frame->Call(layer_create, 0, "Objects"_s);
    }
    void TearDown() override {
        m_swaps.clear();
        g_atReturns.clear();
        Stage::TearDown();
    }
    // An instance with a 16 x 16 box.
    Val Boxed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    // One of the instance's own events.
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // The collision event of self with other, as the collision pass runs it
    // (object: the object the event names).
    void Touch(const Val& self, const Val& other, int32_t object) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(self)), Instance_FindById(ToInt(other)),
                                            kCollisionEvent, object));
    }
    bool Called(const std::string& call) {
        for (const std::string& c : g_atCalls) {
            if (c == call) return true;
        }
        return false;
    }
    int CallsOf(const std::string& prefix) {
        int n = 0;
        for (const std::string& c : g_atCalls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    double V(const Val& inst, kwl::Var& v) { return Real(Of(inst)[v]); }
    int Count(int32_t object) { return ToInt(frame->Call(instance_number, Obj(object))); }

    std::vector<std::unique_ptr<Swap>> m_swaps;
};

// ---- cannons ----

class Cannon : public AttackObjects {
protected:
    // A cannon placed turned to the given angle: its create event runs with
    // the placed angle, as a room's instance does.
    Val Placed(double x, double y, double angle) {
        Val cannon = Boxed(x, y, a::pCannon);
        Of(cannon)[image_angle] = angle;
        Of(cannon)[depth] = 0;
        Perform(cannon, kCreateEvent, 0);
        return cannon;
    }
    // A live player under control, at rest.
    Val Body(double x, double y, int32_t number) {
        Val p = Player(x, y, number);
        for (kwl::Var* v : {&invincibility, &isDead, &buffer_TagTeam, &hold_TagTeam_Lock, &isTurtle,
                            &substate_THROW_PLAYER, &depth}) {
            Of(p)[*v] = 0;
        }
        return p;
    }
    // Frames of contact, the cannon's timers counted down as the object
    // batcher does.
    void Contact(const Val& player, const Val& cannon, int frames = 1) {
        for (int n = 0; n < frames; ++n) {
            Touch(player, cannon, a::pCannon);
            for (kwl::Var* v : {&reFireDelay, &isFiring, &fire_Lock, &angle_Delay}) {
                Of(cannon)[*v] = frame->Call(fn::clamp, Of(cannon)[*v] - 1, 0, 9999);
            }
        }
    }
};

TEST_F(Cannon, AimsByItsPlacedAngleInSixteenFrames) {
    struct Case {
        double placed, aim, h, v, frame;
    };
    const Case cases[] = {
        {0, 360, 0, -1, 16},      {45, 45, -1, -1, 2},      {90, 90, -1, 0, 4},   {135, 135, -1, 1, 6},
        {180, 180, 0, 1, 8},      {225, 225, 1, 1, 10},     {270, 270, 1, 0, 12}, {337.5, 337.5, 1, -1, 15},
        {-22.5, 337.5, 1, -1, 15}, {382.5, 22.5, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed);
        Val cannon = Placed(100, 100, c.placed);
        EXPECT_EQ(V(cannon, angle_Current), c.aim);
        EXPECT_EQ(V(cannon, angle_Start), c.aim);
        EXPECT_EQ(V(cannon, angle_Finish), c.aim);
        EXPECT_EQ(V(cannon, fire_Direction_H), c.h);
        EXPECT_EQ(V(cannon, fire_Direction_V), c.v);
        EXPECT_EQ(V(cannon, image_index), c.frame);
        // The aim shows in the frame, never in a turned sprite.
        EXPECT_EQ(V(cannon, image_angle), 0);
        EXPECT_EQ(V(cannon, image_speed), 0);
        frame->Call(fn::instance_destroy, cannon);
    }
}

TEST_F(Cannon, StartsUnloadedAndItsAlarmsResetTheAimMakeOneBackImageAndEndTheOpening) {
    Val cannon = Placed(100, 100, 90);
    struct Setting {
        kwl::Var* var;
        double value;
    };
    for (const Setting& s : {Setting{&isActive, 0}, Setting{&fire_Countdown_Window, 24},
                             Setting{&angle_Destination, 1}, Setting{&angle_Delay_Amount, 1},
                             Setting{&angle_Delay_Node_Amount, 10}, Setting{&angle_ResetRoom_Delay, 0},
                             Setting{&angle_Speed, 1.2}, Setting{&angle_MoveDelay_Speed, 2}, Setting{&actorType, 1},
                             Setting{&isFiring_Window, 30}, Setting{&backImage, -4}, Setting{&move_Speed_Multiplier, 1},
                             Setting{&origin_X, 100}, Setting{&origin_Y, 100}, Setting{&depth, 20}}) {
        EXPECT_EQ(V(cannon, *s.var), s.value) << s.var->text;
    }
    EXPECT_NEAR(V(cannon, fire_Distance), 50.0 / 3, 1e-12);
    EXPECT_EQ(Real(Of(cannon)[names::alarm][1]), 1);
    EXPECT_EQ(Real(Of(cannon)[names::alarm][10]), 3);
    EXPECT_EQ(Real(Of(cannon)[names::alarm][11]), 60);

    // Alarm 1 takes the aim back to where the cannon rests.
    Of(cannon)[angle_Current] = 135;
    Perform(cannon, kAlarmEvent, 1);
    EXPECT_EQ(V(cannon, angle_Current), 90);
    // Alarm 10 makes the back image once, where the cannon stands.
    int before = Count(a::kSquishedProp);
    Perform(cannon, kAlarmEvent, 10);
    Val back = Of(cannon)[backImage];
    ASSERT_TRUE(Active(back));
    EXPECT_TRUE(Eq(Of(back)[object_index], Obj(a::kSquishedProp)));
    EXPECT_EQ(V(back, x), 100);
    Perform(cannon, kAlarmEvent, 10);
    EXPECT_TRUE(Eq(Of(cannon)[backImage], back));
    EXPECT_EQ(Count(a::kSquishedProp), before + 1);
    // Alarm 11 ends the opening in which the rotation waits are cancelled.
    Perform(cannon, kAlarmEvent, 11);
    EXPECT_EQ(V(cannon, angle_ResetRoom_Delay), 1);
}

TEST_F(Cannon, TakesAPlayerInAndFiresItAlongItsAimThenRefusesPlayersForAWhile) {
    Val cannon = Placed(200, 100, 45);
    Val one = Body(220, 100, 0);
    Val two = Body(400, 100, 1);
    Of(one)[otherPlayer] = two;
    Of(two)[otherPlayer] = one;
    // Taken in: held in the cannon, which is loaded and locked for a moment.
    Touch(one, cannon, a::pCannon);
    EXPECT_EQ(V(one, state), 7);
    EXPECT_TRUE(Eq(Of(one)[state_CANNON_ID], cannon));
    EXPECT_EQ(V(cannon, isActive), 1);
    EXPECT_EQ(V(cannon, lock_Cannon), 1);
    // The jump is let go, then pressed afresh at the cannon's resting aim.
    Contact(one, cannon, 6);
    EXPECT_EQ(V(cannon, lock_Cannon), 0);
    Of(one)[act_Jump] = 1;
    Contact(one, cannon);
    EXPECT_EQ(V(cannon, fire_Countdown), 1);
    // The next contact fires it up and to the left, the cannon's own aim.
    Touch(one, cannon, a::pCannon);
    EXPECT_EQ(V(one, state), 8);
    EXPECT_EQ(V(one, fire_Direction_H), -1);
    EXPECT_EQ(V(one, fire_Direction_V), -1);
    EXPECT_NEAR(V(one, fire_Distance_Max), 50.0 / 3, 1e-9);
    EXPECT_EQ(V(cannon, isActive), 0);
    EXPECT_EQ(V(cannon, reFireDelay), 30);
    EXPECT_EQ(V(cannon, isFiring), 30);
    // During the refire delay a player touching it is not taken in.
    Of(two)[state] = 0;
    Of(two)[baseState] = 0;
    Of(two)[state_CANNON_ID] = -4;
    Touch(two, cannon, a::pCannon);
    EXPECT_EQ(V(two, state), 0);
    EXPECT_EQ(V(two, state_CANNON_ID), -4);
    EXPECT_EQ(V(cannon, isActive), 0);
}

// ---- crates ----

class Crate : public AttackObjects {
protected:
    void SetUp() override {
        AttackObjects::SetUp();
        global[g::room_JustStarted] = 1;
    }
    Val MakeCrate(double x, double y) {
        Val crate = Boxed(x, y, a::pCrate);
        Of(crate)[image_index] = 0;
        return crate;
    }
    Val Collectible(double x, double y, int32_t object) { return Boxed(x, y, object); }
};

TEST_F(Crate, TakesTheCollectibleItSitsOverAndShowsItsKind) {
    struct Case {
        int32_t object;
        double frame;
    };
    // A collectible outside the table is still hidden and carried, with the
    // crate's placed frame kept.
    const Case cases[] = {{a::oCoin, 1},      {a::oCoin_Cluster, 1},       {a::oCloudCoin, 2}, {a::oMoonCoin, 3},
                          {a::oBonus_Collectible, 3}, {a::oCometCoin, 4}, {a::oCometShard, 5}, {a::oCartridge, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Val crate = MakeCrate(100, 100);
        EXPECT_EQ(V(crate, isDestructible), 1);
        EXPECT_EQ(V(crate, falls), 1);
        Val inside = Collectible(97, 94, c.object);
        Touch(crate, inside, a::pCollectible);
        EXPECT_TRUE(Eq(Of(crate)[contents], Obj(c.object)));
        EXPECT_TRUE(Eq(Of(crate)[tracker], inside));
        EXPECT_EQ(V(crate, trackerOffsetX), 3);
        EXPECT_EQ(V(crate, trackerOffsetY), 6);
        EXPECT_EQ(V(crate, image_index), c.frame);
        EXPECT_EQ(V(inside, visible), 0);
        EXPECT_EQ(V(inside, hide), 1);
        EXPECT_EQ(V(inside, canRandomize), 0);
        EXPECT_TRUE(Eq(Of(inside)[mask_index], Spr(a::kSpriteNoCollision)));
        frame->Call(fn::instance_destroy, crate);
        frame->Call(fn::instance_destroy, inside);
    }
}

TEST_F(Crate, TakesOneCollectibleAboveItsBottomInTheRoomsFirstStepOnly) {
    // A second collectible touching a full crate stays where it is.
    Val crate = MakeCrate(100, 100);
    Val first = Collectible(100, 100, a::oCoin);
    Val second = Collectible(100, 100, a::oCometShard);
    Touch(crate, first, a::pCollectible);
    Touch(crate, second, a::pCollectible);
    EXPECT_TRUE(Eq(Of(crate)[tracker], first));
    EXPECT_EQ(V(crate, image_index), 1);
    EXPECT_EQ(V(second, visible), 1);
    // One whose origin is at the crate's bottom is not taken.
    Val low = MakeCrate(200, 100);
    Val under = Collectible(200, V(low, bbox_bottom), a::oCoin);
    Touch(low, under, a::pCollectible);
    EXPECT_EQ(V(low, contents), -4);
    EXPECT_EQ(V(under, visible), 1);
    // After the room's first step a crate takes nothing.
    global[g::room_JustStarted] = 0;
    Val late = MakeCrate(300, 100);
    Val coin = Collectible(300, 100, a::oCoin);
    Touch(late, coin, a::pCollectible);
    EXPECT_EQ(V(late, contents), -4);
}

TEST_F(Crate, TheMothHutsCrateStaysWhereItIsPlaced) {
    Val crate = Boxed(100, 100, a::oCrate_MothHut);
    EXPECT_EQ(V(crate, falls), 0);
    EXPECT_EQ(V(crate, isDestructible), 1);
    EXPECT_EQ(V(crate, contents), -4);
}

TEST_F(Crate, InWaterFallsSlowly) {
    Val dry = MakeCrate(100, 100);
    Val water = Boxed(300, 100, a::oWater);
    Val wet = MakeCrate(300, 100);
    Perform(wet, kCreateEvent, 0);  // as placed, with its box
    EXPECT_EQ(V(wet, gravity_Strength), 0.03375);
    EXPECT_NE(V(dry, gravity_Strength), 0.03375);
    frame->Call(fn::instance_destroy, water);
}

TEST_F(Crate, AnAttackBreaksItAndShowsTheCollectibleInPlace) {
    Val crate = MakeCrate(100, 100);
    Val coin = Collectible(100, 100, a::oCoin);
    Touch(crate, coin, a::pCollectible);
    global[g::room_JustStarted] = 0;
    Val p = Player(100, 104, 0);
    Of(p)[actorType] = 5;
    Of(p)[baseState] = 1;
    Of(p)[state_MOUNT_ID] = -4;
    Of(p)[object_Direction] = 1;
    EXPECT_EQ(Real(On(p, collision_Destructible, crate)), 0);
    EXPECT_EQ(V(crate, drawFlash), 1);
    EXPECT_EQ(V(crate, noFlash), 0);
    EXPECT_EQ(V(coin, visible), 1);
    EXPECT_EQ(V(coin, hide), 0);
    EXPECT_TRUE(Eq(Of(coin)[mask_index], Of(coin)[sprite_index]));
    // Broken once: a second attack finds it already breaking.
    EXPECT_EQ(Real(On(p, collision_Destructible, crate)), 0);
    EXPECT_EQ(CallsOf("sfx_Play"), 1);
}

// ---- breakable walls ----

TEST_F(AttackObjects, AWallBreaksOnceIntoItsBrokenFrameMaskAndDepth) {
    global[g::layer_Objects_Front] = -77;
    // Eight frames: the intact look runs over 0 to 6, the broken one is 7.
    Val wall = Create(100, 100, a::pBreakableWall);
    Of(wall)[sprite_index] = Spr(a::sCheckpoint_Open);
    Perform(wall, kCreateEvent, 0);
    EXPECT_EQ(V(wall, frames), 6);
    EXPECT_EQ(V(wall, isDestructible), 2);
    EXPECT_TRUE(Eq(Of(wall)[breakMask], Spr(a::kSpriteWallBroken)));
    Of(wall)[image_speed] = 0;
    Of(wall)[image_index] = 2;
    // Only the mounted attack of the second kind breaks a wall.
    Val p = Player(100, 104, 0);
    Of(p)[actorType] = 5;
    Of(p)[baseState] = 1;
    Of(p)[state_MOUNT_ID] = -4;
    EXPECT_EQ(Real(On(p, collision_Destructible, wall)), 1);
    EXPECT_EQ(V(wall, drawFlash), 0);
    Of(wall)[drawFlash] = 1;
    Step();
    EXPECT_EQ(V(wall, image_index), 7);
    EXPECT_EQ(V(wall, depth), -77);
    EXPECT_TRUE(Eq(Of(wall)[mask_index], Spr(a::kSpriteWallBroken)));
    // The animation running past its end holds the broken frame.
    Of(wall)[image_index] = 0;
    Perform(wall, kOtherEvent, kAnimationEnd);
    EXPECT_EQ(V(wall, image_index), 7);
}

TEST_F(AttackObjects, WallKindsChooseTheirDebrisAndBrokenMask) {
    struct Case {
        int32_t object;
        double material;
        int32_t mask;
    };
    const Case cases[] = {{a::oBreakableWall_Cavern, 0, a::kSpriteWallBroken},
                          {a::oBreakableWall_Floral, 3, a::kSpriteWallBroken},
                          {a::oBreakableWall_Forest, 1, a::kSpriteWallBroken},
                          {a::oBreakableWall_MothHut, 0, a::kSpriteWallBroken},
                          {a::oBreakableWall_Ruins, 5, a::kSpriteWallBrokenNarrow},
                          {a::oBreakableWall_Shipwreck, 0, a::kSpriteWallBroken},
                          {a::oBreakableWall_Shipwreck2, 0, a::kSpriteWallBrokenNarrow},
                          {a::oBreakableWall_Snow, 3, a::kSpriteWallBroken},
                          {a::oBreakableWall_Woods, 1, a::kSpriteWallBroken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Val wall = Create(100, 100, c.object);
        EXPECT_EQ(V(wall, isDestructible), 2);
        EXPECT_EQ(V(wall, material), c.material);
        EXPECT_TRUE(Eq(Of(wall)[breakMask], Spr(c.mask)));
    }
}

// ---- attack wheels ----

TEST_F(AttackObjects, AWheelSpinsByWhoStrikesItAndItsPause) {
    Val wheel = Boxed(100, 100, a::pAttackWheel);
    EXPECT_EQ(V(wheel, wheelDuration), 90);
    EXPECT_EQ(V(wheel, roundedFrame), -1);
    EXPECT_EQ(V(wheel, bridge_OffsetY), -5);
    EXPECT_EQ(V(wheel, bSpeed), 5);
    Of(wheel)[wheelDuration] = 50;
    Val striker = Boxed(120, 100, a::kSquishedProp);
    struct Case {
        const char* what;
        int32_t object;      // the event's object
        double attackable;   // what object_Attackable answers
        double deals;        // the projectile's dealsDamage
        double active;       // the enemy's isActive
        double pause;        // the wheel's collisionPause before
        double spin, kind, pauseAfter;
    };
    const Case cases[] = {
        {"player", a::pPlayer, 1, 0, 0, 0, 50, 1, 0},
        {"player, pause ignored", a::pPlayer, 1, 0, 0, 20, 50, 1, 20},
        {"player, not attackable", a::pPlayer, 0, 0, 0, 0, 0, 0, 0},
        {"projectile", a::pProjectile_Player, 0, 1, 0, 0, 50, 2, 36},
        {"harmless projectile", a::pProjectile_Player, 0, 0, 0, 0, 0, 0, 36},
        {"projectile in the pause", a::pProjectile_Player, 0, 1, 0, 5, 0, 0, 5},
        {"striking taptap", a::oTaptap, 0, 0, 9999, 0, 90, 3, 36},
        {"idle taptap", a::oTaptap, 0, 0, 9998, 0, 0, 0, 0},
        {"staunchin", a::oStaunchinFollow, 0, 0, 0, 0, 90, 3, 36},
        {"staunchin in the pause", a::oStaunchinFollow, 0, 0, 0, 3, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_atReturns["object_Attackable"] = c.attackable;
        Of(striker)[dealsDamage] = c.deals;
        Of(striker)[isActive] = c.active;
        Of(striker)[object_Direction] = -1;
        Of(wheel)[object_Direction] = 1;
        Of(wheel)[isSpinning] = 0;
        Of(wheel)[isAttacked] = 0;
        Of(wheel)[collisionPause] = c.pause;
        Touch(wheel, striker, c.object);
        EXPECT_EQ(V(wheel, isSpinning), c.spin);
        EXPECT_EQ(V(wheel, isAttacked), c.kind);
        EXPECT_EQ(V(wheel, collisionPause), c.pauseAfter);
        EXPECT_EQ(V(wheel, object_Direction), c.spin > 0 ? -1 : 1);
    }
    // The enemies' strikes sound their own bell; the projectile reacts to its hit.
    EXPECT_TRUE(Called("sfx_Play(341,100,0,0.8)"));
    EXPECT_TRUE(Called("sfx_Play(178,100,0,0.8)"));
    EXPECT_EQ(CallsOf("collision_Projectile_Player"), 1);
    EXPECT_EQ(CallsOf("effect_Impact_Attack"), 2);
}

TEST_F(AttackObjects, AWheelStruckFromTheLeftRollsBackToRestAtFrameZero) {
    Val wheel = Boxed(100, 100, a::pAttackWheel);
    Of(wheel)[names::frame] = 0.5;
    Of(wheel)[object_Direction] = -1;
    for (auto each : frame->With(wheel)) frame->CallMethod(Of(wheel)[frameReset]);
    EXPECT_EQ(V(wheel, names::frame), 0.25);
    for (auto each : frame->With(wheel)) frame->CallMethod(Of(wheel)[frameReset]);
    EXPECT_EQ(V(wheel, names::frame), 0);
    for (auto each : frame->With(wheel)) frame->CallMethod(Of(wheel)[frameReset]);
    EXPECT_EQ(V(wheel, names::frame), 0);
}

// ---- attack pillars ----

TEST_F(AttackObjects, APillarMakesItsPlatformWithTheSettingsItHoldsAStepLater) {
    struct Case {
        double scale, threshold, bellRise;
    };
    // No rise unscaled; a fractional rise is rounded up.
    for (const Case& c : {Case{1, 37, 0}, Case{1.5, 77, 40}, Case{2, 117, 80}, Case{1.55, 81, 44}}) {
        SCOPED_TRACE(c.scale);
        Val column = Boxed(100, 200, a::pAttackPillar);
        EXPECT_EQ(Real(Of(column)[names::alarm][11]), 1);
        EXPECT_TRUE(Eq(Of(column)[target_Object], Obj(a::kPillarPlatformForest)));
        // What a room's creation code may change before the alarm.
        Of(column)[image_yscale] = c.scale;
        Of(column)[dingTime_Max] = 360;
        Of(column)[isMoving_Set] = 60;
        double depthBefore = V(column, depth);
        Perform(column, kAlarmEvent, 11);
        Val made = Of(column)[platform];
        ASSERT_TRUE(Active(made));
        EXPECT_TRUE(Eq(Of(made)[object_index], Obj(a::kPillarPlatformForest)));
        EXPECT_EQ(V(made, x), 100);
        EXPECT_EQ(V(made, y), 198);
        EXPECT_TRUE(Eq(Of(made)[pillar], column));
        EXPECT_EQ(V(made, dingTime_Max), 360);
        EXPECT_EQ(V(made, isMoving_Set), 60);
        EXPECT_EQ(V(made, mSpeed_Set), 2);
        EXPECT_EQ(V(made, moveDistanceThreshold), c.threshold);
        EXPECT_EQ(V(column, bellY), 200 - c.bellRise);
        EXPECT_EQ(V(column, depth), depthBefore + 50);
        frame->Call(fn::instance_destroy, made);
        frame->Call(fn::instance_destroy, column);
    }
}

TEST_F(AttackObjects, APillarPlatformCountsItsGearOnThePlainGear) {
    // A platform made without a pillar keeps its own defaults.
    Val plain = Boxed(100, 100, a::pPlatform_AttackPillar);
    EXPECT_EQ(V(plain, isMoving_Set), 51);
    EXPECT_EQ(V(plain, dingTime_Max), 150);
    EXPECT_EQ(V(plain, moveDistanceThreshold), 100);
    EXPECT_EQ(V(plain, pillar), -1);
    EXPECT_EQ(V(plain, isSpawned), 1);
    EXPECT_NEAR(V(plain, gearFrameRate), 16.0 / 60, 1e-9);
    struct Case {
        int32_t object, gear;
    };
    for (const Case& c : {Case{a::pPlatform_AttackPillar, a::sAttackPillar_Gear},
                          Case{a::oPlatform_AttackPillar_Factory, a::kSpritePillarGearFactory},
                          Case{a::oPlatform_AttackPillar_Snow, a::kSpritePillarGearSnow}}) {
        Val kind = Boxed(100, 100, c.object);
        EXPECT_TRUE(Eq(Of(kind)[gearSprite], Spr(c.gear)));
        EXPECT_EQ(V(kind, gearFrames), 3);
    }
    // End step: drawn while spawned, one step ahead of its motion.
    Of(plain)[speed_V] = -1.5;
    Perform(plain, kStepEvent, kEndStep);
    EXPECT_EQ(V(plain, visible), 1);
    EXPECT_EQ(V(plain, drawOffset_Y), 98.5);
    Of(plain)[isSpawned] = 0;
    Of(plain)[y] = 50;
    Perform(plain, kStepEvent, kEndStep);
    EXPECT_EQ(V(plain, visible), 0);
    EXPECT_EQ(V(plain, drawOffset_Y), 98.5);
}

TEST_F(AttackObjects, APillarsBellFadesOverTwoAnimationLoopsAfterARing) {
    Val column = Boxed(100, 200, a::pAttackPillar);
    Of(column)[image_speed] = 0;
    Of(column)[dingTime] = 2;
    Of(column)[image_index] = 1;
    Perform(column, kOtherEvent, kAnimationEnd);
    EXPECT_EQ(V(column, image_index), 2);
    Perform(column, kOtherEvent, kAnimationEnd);
    EXPECT_EQ(V(column, image_index), 0);
    // Past rest the countdown leaves the frame alone.
    Of(column)[image_index] = 1;
    Perform(column, kOtherEvent, kAnimationEnd);
    EXPECT_EQ(V(column, image_index), 1);
}

// ---- propeller platforms ----

class Propeller : public AttackObjects {
protected:
    Val Placed(double x, double y, int32_t sprite) {
        Val platform = Create(x, y, a::pPlatform_Propeller);
        Of(platform)[sprite_index] = Spr(sprite);
        Perform(platform, kCreateEvent, 0);
        return platform;
    }
};

TEST_F(Propeller, ChoosesItsPropellerByItsBody) {
    struct Case {
        int32_t body, propeller;
    };
    for (const Case& c : {Case{a::kSpritePropellerBodyA, a::kSpritePropellerA},
                          Case{a::kSpritePropellerBodyB, a::kSpritePropellerB},
                          Case{a::kSpritePropellerBodyC, a::kSpritePropellerC},
                          Case{a::kSpritePropellerBodyD, a::kSpritePropellerD}}) {
        Val platform = Placed(100, 100, c.body);
        EXPECT_TRUE(Eq(Of(platform)[platformSprite], Spr(c.body)));
        EXPECT_TRUE(Eq(Of(platform)[propellerSprite], Spr(c.propeller)));
    }
    // A body that is none of the four chooses no propeller: the one chosen
    // for the record's own body (the first) when the instance was made stays.
    Val other = Placed(100, 100, kBox);
    EXPECT_TRUE(Eq(Of(other)[propellerSprite], Spr(a::kSpritePropellerA)));
    // Such a platform steps and draws without an error (the fixture fails the
    // test on any).
    Of(other)[isSpawned] = 1;
    Of(other)[pausePlatforms] = 0;  // as the object batcher keeps it
    Perform(other, kStepEvent, kEndStep);
    Perform(other, kDrawEvent, 0);
}

TEST_F(Propeller, SoundsOncePerLandingAndShakesAndTrailsAsItFalls) {
    Val platform = Placed(100, 100, a::kSpritePropellerBodyA);
    Of(platform)[isActive] = 1;
    Perform(platform, kAlarmEvent, 11);
    Perform(platform, kAlarmEvent, 11);
    EXPECT_EQ(V(platform, isActive), 2);
    EXPECT_EQ(CallsOf("sfx_Play"), 1);
    EXPECT_TRUE(Called("sfx_Play(324,80,0,0.4)"));
    // Frozen on its landing frame, the two parts shake against each other and
    // the propeller trails a tenth of a pixel per step of fall.
    Of(platform)[isSpawned] = 1;
    Of(platform)[isActiveFrame] = 2;
    Of(platform)[isDelayed] = 1;
    Of(platform)[fallDuration] = 40;
    Of(platform)[speed_V] = 1;
    for (double paused : {0.0, 1.0}) {
        SCOPED_TRACE(paused);
        Of(platform)[pausePlatforms] = paused;
        Perform(platform, kStepEvent, kEndStep);
        EXPECT_EQ(V(platform, visible), 1);
        EXPECT_EQ(V(platform, image_index), 2);
        EXPECT_NEAR(V(platform, drawOffset_X), 100 + std::sin(1.0), 1e-9);
        EXPECT_NEAR(V(platform, drawOffset_X2), 100 - std::sin(1.0), 1e-9);
        EXPECT_EQ(V(platform, drawOffset_Y), 101);
        EXPECT_NEAR(V(platform, drawOffset_Y2), 100 + std::sin(1.0) + (40 - paused) * 0.1, 1e-9);
    }
    // Not drawn in the room's first step; the offsets keep their values.
    global[g::room_JustStarted] = 1;
    Of(platform)[x] = 300;
    Perform(platform, kStepEvent, kEndStep);
    EXPECT_EQ(V(platform, visible), 0);
    EXPECT_NEAR(V(platform, drawOffset_X2), 100 - std::sin(1.0), 1e-9);
}

}  // namespace
