// The enemy set-up scripts of script_objects and the marker pass run in the
// runner on the stand-in package after the boot script: enemy defaults and
// vulnerabilities, movement settings and their saved copies, spawn-in
// restoring, turning and alteration, and markers configuring enemies.
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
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
#include "tests/game/BootedRoom.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"

using namespace game;
namespace a = game::assets;

KWL_BUILTIN(ds_list_size);
KWL_BUILTIN(ds_list_find_value);

namespace {

// What the recorders saw of the player scripts a marker calls.
struct PlayerCalls {
    std::vector<double> jumps;
    std::vector<double> sounds;
    int resets = 0;
};
PlayerCalls g_calls;

}  // namespace

KWL_ROUTINE_NAMED(enemytest_Jump, "enemytest_Jump", 2) { g_calls.jumps.push_back(ToReal(arg(0))); }
KWL_ROUTINE_NAMED(enemytest_Sound, "enemytest_Sound", 9) {
    g_calls.sounds.push_back(ToReal(Call(fn::real, arg(0))));
    Return(-1);
}
KWL_ROUTINE_NAMED(enemytest_Reset, "enemytest_Reset", 10) { ++g_calls.resets; }
KWL_ROUTINE_NAMED(enemytest_Nothing, "enemytest_Nothing", 3) {}

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// A 16 x 16 sprite with a full mask.
constexpr int32_t kBox = 1;
// A plain object with no events of its own; the actor family.
constexpr int32_t kPlain = 1201;
constexpr int32_t kActor = 1170;
// A flying enemy kind (movement parent 1188) and a shooting one (1191).
constexpr int32_t kFlyer = 406;
constexpr int32_t kCork = 648;

class EnemyScripts : public gametest::BootedRoom {
protected:
    void SetUp() override {
        Start("enemytest", "kw_enemyscripts", a::s14);
        if (HasFatalFailure()) return;
        global[g::frameCount_Room] = 20;
        m_errors = Error_ReportCount();
    }

    // An instance with a 16 x 16 box and the actor variable set.
    Val Actor(double px, double py, int32_t object = kPlain) {
        Val inst = frame->Call(fn::instance_create_depth, px, py, 0, Obj(object));
        Of(inst)[sprite_index] = Spr(kBox);
        On(inst, object_Variables);
        return inst;
    }
    // An enemy of the actor family that uses the base object given.
    Val Enemy(double px, double py, int32_t base, int32_t object = kActor) {
        Val inst = Actor(px, py, object);
        Of(inst)[baseObject] = Obj(base);
        On(inst, enemy_Variables);
        Of(inst)[accessoryVariants] = -1;
        for (int slot = 5; slot >= 0; --slot) Of(inst)[accessoryVariants][slot] = 0;
        for (const kwl::Var* saved : {&saved_offset_X, &saved_offset_Y, &saved_Rotation_Offset, &saved_IgnoresWater}) {
            Of(inst)[*saved] = 0;
        }
        Of(inst)[isTurning_Window] = 8;
        Of(inst)[isTurning_Window_Half] = 4;
        Of(inst)[canTurn] = 1;
        On(inst, enemy_Vulnerabilities);
        On(inst, enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, undefined);
        return inst;
    }
    // A marker of the object given, its box scaled and turned.
    Val Marker(int32_t object, double px, double py, double sx = 1, double sy = 1, double angle = 0) {
        Val inst = frame->Call(fn::instance_create_depth, px, py, 0, Obj(object));
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[image_xscale] = sx;
        Of(inst)[image_yscale] = sy;
        Of(inst)[image_angle] = angle;
        Of(inst)[destroyDelay] = 0;
        Of(inst)[dontDestroy] = 0;
        Of(inst)[ignore] = -1;
        return inst;
    }
    // One frame of the marker pass, run by the enemy batcher.
    void Pass(const Val& wave = Val()) {
        if (!IsTrue(frame->Call(fn::instance_exists, m_batcher))) {
            m_batcher = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(kPlain));
        }
        On(m_batcher, object_Attributes, wave);
    }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    std::vector<double> Applied(const Val& inst) {
        std::vector<double> objects;
        Val list = Of(inst)[list_attributes];
        int n = static_cast<int>(ToReal(frame->Call(fn::ds_list_size, list)));
        for (int i = 0; i < n; ++i) objects.push_back(ToReal(frame->Call(fn::ds_list_find_value, list, i)));
        return objects;
    }

    Val m_batcher;
};

// ---- enemy defaults and vulnerabilities ----

TEST_F(EnemyScripts, EnemyDefaultsKeepTheFirstSetUpOnLaterCalls) {
    Val enemy = Actor(50, 50);
    Of(enemy)[speed_Jump] = 3;
    On(enemy, enemy_Variables);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(V(enemy, actorType), 2);
    EXPECT_EQ(V(enemy, isEnemy), 1);
    EXPECT_DOUBLE_EQ(V(enemy, speed_Jump), -5.6);
    EXPECT_EQ(V(enemy, last_speed_V), 4);
    EXPECT_EQ(V(enemy, waitUntilInView), 1);
    EXPECT_EQ(V(enemy, bowlCount), -1);
    EXPECT_EQ(V(enemy, enemySurface), -1);
    EXPECT_EQ(V(enemy, w), 32);  // twice the 16-pixel sprite
    EXPECT_TRUE(Eq(Of(enemy)[baseObject], Obj(kPlain)));
    EXPECT_TRUE(Eq(Of(enemy)[subSprite1], Spr(1381)));

    // A second call keeps the first set-up even after the sprite changed,
    // and keeps the surface unless asked or in the room's first frames.
    Of(enemy)[sprite_index] = Spr(2);
    Of(enemy)[nerf_Speed_H] = 0.5;
    Of(enemy)[multiplayerBuff] = 1;
    Of(enemy)[enemySurface] = 7;
    On(enemy, enemy_Variables, 0);
    EXPECT_TRUE(Eq(Of(enemy)[baseSprite], Spr(kBox)));
    EXPECT_EQ(V(enemy, nerf_Speed_H), 0.5);
    EXPECT_EQ(V(enemy, multiplayerBuff), 1);
    EXPECT_EQ(V(enemy, enemySurface), 7);
    global[g::room_JustStarted] = 1;
    On(enemy, enemy_Variables, 0);
    EXPECT_EQ(V(enemy, enemySurface), -1);

    // The one kind drawn without a second sprite.
    Val petalled = Actor(80, 50);
    Of(petalled)[baseObject] = Obj(315);
    On(petalled, enemy_Variables);
    EXPECT_EQ(V(petalled, subSprite1), 0);
}

TEST_F(EnemyScripts, VulnerabilitiesSetAllNineFlagsOrOnlyWhetherItDies) {
    Val enemy = Actor(50, 50);
    const kwl::Var* hurt[] = {&canBeAttacked_Front, &canBeAttacked_Back, &canBeGroundPounded, &canBeJumped,
                              &canBeTurtled};
    const kwl::Var* deflect[] = {&deflectsAttacks, &deflectsIdle, &deflectsJumps, &deflectsTurtle};
    struct Case {
        Val vulnerability, mayDie;
        double hurtAfter, deflectAfter, dieAfter;
    };
    // Each case runs on the state the one before left, deflection set to 1.
    const Case cases[] = {
        {undefined, undefined, 0, 0, 1},
        {1, 0, 1, 0, 0},
        {-1, 1, 1, 1, 1},  // flags untouched: the deflection set just before stays
    };
    for (const Case& c : cases) {
        for (const kwl::Var* d : deflect) Of(enemy)[*d] = 1;
        On(enemy, enemy_Vulnerabilities, c.vulnerability, c.mayDie);
        for (const kwl::Var* f : hurt) EXPECT_EQ(V(enemy, *f), c.hurtAfter) << f->text;
        for (const kwl::Var* d : deflect) EXPECT_EQ(V(enemy, *d), c.deflectAfter) << d->text;
        EXPECT_EQ(V(enemy, canDie), c.dieAfter);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- movement settings ----

TEST_F(EnemyScripts, MovementTakesCapabilitiesFromThePatternParent) {
    Val flyer = Enemy(50, 50, kFlyer, kFlyer);
    On(flyer, enemy_Movement, 0, 0, 12, 1, 1, 2, 40, 3, 6, 1.5, 1, undefined);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    struct Expect {
        const kwl::Var& name;
        double value;
    };
    const Expect flying[] = {
        {saved_canFly, 1},      {canFly, 1},         {saved_canCollide, 0}, {canCollide, 0},
        {saved_canJump, 0},     {saved_power_Jump, 0}, {power_Jump, 0},     {saved_onLanding_Invert_H, 0},
        {canHover, 1},          {move_Direction, 2}, {move_Distance, 40},   {move_Pattern, 3},
        {move_Speed, 1.5},      {waitUntilInView, 5}, {pause_Action_Window, 12}, {globallyLoaded, 1},
        {isSpawned, 1},         {sound_Timer, 0},
    };
    for (const Expect& e : flying) EXPECT_DOUBLE_EQ(V(flyer, e.name), e.value) << e.name.text;
    double t = V(flyer, sound_Time);
    EXPECT_TRUE(t >= 0 && t <= 30 && t == static_cast<int>(t)) << t;

    // The empty string keeps the saved action window; not loaded globally.
    On(flyer, enemy_Movement, 0, 1, ""_s, 0, 0, 0, 0, 0, 0, 0, 1, 9);
    EXPECT_EQ(V(flyer, pause_Action_Window), 12);
    EXPECT_EQ(V(flyer, globallyLoaded), 0);
    EXPECT_EQ(V(flyer, isSpawned), 0);
    EXPECT_EQ(V(flyer, waitUntilInView), 9);

    // An object without a pattern parent gets no capability.
    Val plain = Actor(90, 50);
    Of(plain)[baseObject] = Obj(kPlain);
    On(plain, enemy_Movement, 0, 0, 0, 1, 0, 0, 0, 0, 6, 0, 1, undefined);
    EXPECT_EQ(V(plain, saved_canCollide), 1);
    EXPECT_EQ(V(plain, saved_power_Jump), 0);
    EXPECT_EQ(V(plain, saved_onLanding_Invert_H), 0);

    // A shooting kind facing left takes its bullet and mirrored offset.
    Val cork = Actor(130, 50, kCork);
    Of(cork)[baseObject] = Obj(kCork);
    Of(cork)[object_Direction] = -1;
    On(cork, enemy_Movement, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, undefined);
    EXPECT_EQ(V(cork, canShoot), 1);
    EXPECT_EQ(V(cork, shoot_Direction), -1);
    EXPECT_TRUE(Eq(Of(cork)[shoot_BulletType], Obj(269)));
    EXPECT_EQ(V(cork, shoot_OffsetX), -20);
    EXPECT_EQ(V(cork, shoot_OffsetY), -10);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(EnemyScripts, SpawningInRestoresSavedSettingsAndKindAdjustments) {
    Val enemy = Enemy(50, 50, 402);
    Of(enemy)[saved_move_Speed] = 1.75;
    Of(enemy)[move_Speed] = 0;
    Of(enemy)[saved_offset_X] = 3;
    Of(enemy)[saved_Rotation_Offset] = 0.5;
    Of(enemy)[saved_move_Rotation] = 0;
    On(enemy, spawn_EnemyAttributes);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_EQ(V(enemy, move_Speed), 1.75);
    EXPECT_EQ(V(enemy, x), 53);
    EXPECT_EQ(V(enemy, saved_move_Rotation), 0);
    EXPECT_EQ(V(enemy, accessories), 6);
    // Row B hands on to C and D: -1 from B turns to 0 in D.
    EXPECT_EQ(V(enemy, facesPlayer), 0);
    EXPECT_EQ(V(enemy, visualHover), -1);
    EXPECT_EQ(V(enemy, soundLoops), 1);

    // The helper kind runs rows A to D.
    Val helper = Enemy(90, 50, 430);
    On(helper, spawn_EnemyAttributes);
    EXPECT_EQ(V(helper, actorType), 3);
    EXPECT_EQ(V(helper, isEnemy), 0);
    EXPECT_EQ(V(helper, isHelper), 1);
    EXPECT_EQ(V(helper, facesPlayer), 1);

    // A rotation offset above 0.5 replaces the saved rotation; no accessory array counts 0.
    Val turning = Enemy(130, 50, kPlain);
    Of(turning)[saved_Rotation_Offset] = 0.6;
    Of(turning)[accessoryVariants] = 0;
    Of(turning)[saved_DealsDamage] = 0;
    On(turning, spawn_EnemyAttributes);
    EXPECT_DOUBLE_EQ(V(turning, saved_move_Rotation), 0.6);
    EXPECT_EQ(V(turning, accessories), 0);
    EXPECT_EQ(V(turning, dealsDamage), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- turning and alteration ----

TEST_F(EnemyScripts, TurningStartsOnEarlyFramesAndFacesAtTheHalfway) {
    Val enemy = Enemy(50, 50, kPlain);
    On(enemy, set_Direction, 1);
    // Same direction: nothing.
    On(enemy, enemy_Turn, 1);
    EXPECT_EQ(V(enemy, isTurning), 0);
    // A late frame needs the force flag.
    Of(enemy)[image_index] = 2;
    On(enemy, enemy_Turn, -1);
    EXPECT_EQ(V(enemy, isTurning), 0);
    On(enemy, enemy_Turn, -1, 1);
    EXPECT_EQ(V(enemy, isTurning), 8);
    // Only the halfway value turns the enemy.
    Of(enemy)[isTurning] = 5;
    On(enemy, enemy_Turn, -1);
    EXPECT_EQ(V(enemy, object_Direction), 1);
    Of(enemy)[isTurning] = 4;
    On(enemy, enemy_Turn, -1);
    EXPECT_EQ(V(enemy, object_Direction), -1);
    // A kind that cannot turn never starts.
    Of(enemy)[isTurning] = 0;
    Of(enemy)[canTurn] = 0;
    On(enemy, enemy_Turn, 1, 1);
    EXPECT_EQ(V(enemy, isTurning), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(EnemyScripts, AlterObjectsMoveAndSetSpeedsThenGoUnlessKept) {
    struct Case {
        const kwl::Str* action;
        double alterSpeed, before, after;
    };
    const Case cases[] = {
        {&"DIRECTION"_s, -1, 2, -2}, {&"DIRECTION"_s, -1, -2, -2}, {&"DIRECTION"_s, 0, 2, 2},
        {&"SET"_s, 0, 2, 0},         {&"INVERT"_s, 0.5, 2, 2},     {&"INVERT"_s, 1, 2, -2},
        {&""_s, 3, 2, 2},
    };
    Val enemy = Enemy(50, 50, kPlain);
    for (const Case& c : cases) {
        Val alter = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(kPlain));
        Of(alter)[action] = *c.action;
        Of(alter)[xx] = 70;
        Of(alter)[yy] = undefined;
        Of(alter)[move_Speed] = c.alterSpeed;
        Of(alter)[noSnap] = undefined;
        Of(alter)[dontDestroy] = 0;
        Of(enemy)[move_Speed] = c.before;
        for (auto each : frame->With(alter)) {
            for (auto e : frame->With(enemy)) frame->Call(enemy_Alter);
        }
        EXPECT_DOUBLE_EQ(V(enemy, move_Speed), c.after) << c.action->text() << " " << c.alterSpeed;
        EXPECT_FALSE(Exists(alter));
    }
    EXPECT_EQ(V(enemy, x), 70);
    EXPECT_EQ(V(enemy, origin_X), 70);
    EXPECT_EQ(V(enemy, y), 50);
    EXPECT_EQ(V(enemy, origin_Y), 50);

    Val kept = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(kPlain));
    Of(kept)[action] = "SET"_s;
    Of(kept)[xx] = undefined;
    Of(kept)[yy] = 20;
    Of(kept)[move_Speed] = 4;
    Of(kept)[noSnap] = 1;
    Of(kept)[dontDestroy] = 1;
    for (int twice = 0; twice < 2; ++twice) {
        for (auto each : frame->With(kept)) {
            for (auto e : frame->With(enemy)) frame->Call(enemy_Alter);
        }
    }
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(V(enemy, y), 20);
    EXPECT_EQ(V(enemy, noSnap), 1);
    EXPECT_EQ(V(enemy, move_Speed), 4);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- markers on enemies ----

TEST_F(EnemyScripts, AMarkerConfiguresTheFirstOverlappingEnemyAndGoes) {
    Val far = Enemy(300, 50, kFlyer);
    Val first = Enemy(50, 50, kFlyer);
    Val second = Enemy(52, 50, kFlyer);
    Val marker = Marker(535, 60, 50, -2, 1);  // its box reaches left from x
    Pass();
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_FALSE(Exists(marker));
    // Exactly one of the two overlapping enemies took it.
    int taken = 0;
    for (const Val& e : {first, second}) {
        if (!Eq(Of(e)[saved_move_Direction], 1)) continue;
        ++taken;
        EXPECT_DOUBLE_EQ(V(e, move_Speed), -1.25);
        EXPECT_EQ(V(e, origin_Direction), -1);
        EXPECT_EQ(V(e, move_Distance), 20);
        EXPECT_EQ(Applied(e), std::vector<double>{535});
    }
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(V(far, saved_move_Direction), 0);

    // A kept marker stays and acts on each enemy once: the one it configured
    // passes it over, the other one takes it next.
    Val keep = Marker(532, 50, 50, 2, 3);
    Of(keep)[dontDestroy] = 1;
    Pass();
    Pass();
    EXPECT_TRUE(Exists(keep));
    for (const Val& e : {first, second}) {
        EXPECT_DOUBLE_EQ(V(e, move_Speed), -10);
        EXPECT_DOUBLE_EQ(V(e, move_Distance), 1);
        EXPECT_EQ(V(e, move_Pattern), 1);
        EXPECT_EQ(V(e, saved_Rotation_Offset), 360);
    }
    Of(first)[move_Speed] = 5;
    Pass();
    EXPECT_EQ(V(first, move_Speed), 5);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(EnemyScripts, MarkersSkipWhatTheyMayNotTouchAndWaitForTheirAlarm) {
    // A non-enemy actor, an ignored object and an enemy ignoring triggers.
    Val other_ = Actor(50, 50, kActor);
    Of(other_)[baseObject] = Obj(kFlyer);
    Val ignored = Enemy(50, 50, kFlyer);
    Of(ignored)[ignoreTriggers] = 1;
    Val marker = Marker(535, 50, 50);
    Pass();
    EXPECT_TRUE(Exists(marker));  // nothing took it: tried again later

    // A marker turned half a turn is flipped and then counts its old sign.
    Val enemy = Enemy(50, 50, kFlyer);
    Val turned = Marker(542, 60, 60, 1, 2, 180);  // its box reaches up-left
    Of(turned)[destroyDelay] = 4;
    Pass();
    EXPECT_EQ(V(turned, image_yscale), -2);
    EXPECT_EQ(V(turned, destroyDelay), 9999);
    EXPECT_EQ(ToReal(Of(turned)[names::alarm][0]), 4);
    EXPECT_TRUE(Exists(turned));
    // The first marker took the enemy too.
    EXPECT_FALSE(Exists(marker));
    std::vector<double> both = Applied(enemy);
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<double>{535, 542}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();

    // The attribute list goes with clear_AttributeList, once.
    On(enemy, clear_AttributeList);
    EXPECT_EQ(V(enemy, list_attributes), -1);
    On(enemy, clear_AttributeList);
    On(other_, clear_AttributeList);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace

// ---- markers on stage objects ----

namespace {

constexpr int32_t kObjectFamily = 1214;
constexpr int32_t kPlatformFamily = 1211;

}  // namespace

TEST_F(EnemyScripts, MarkersSetUpCannonsAsTabled) {
    struct Case {
        int32_t marker;
        double sx, angle;
        const kwl::Var& name;
        double value;
    };
    const Case cases[] = {
        {530, 1, 0, angle_Start, 360},            // angle 0 counts as a whole turn
        {530, 1, 0, angle_Direction, -1},         // 360 against 90 is 270 apart
        {235, 3, 0, fire_Distance, 40},
        {531, 1, 0, angle_Delay_Node_Amount, 10},
        {531, 3, 0, angle_Delay_Node_Amount, 4},
        {535, -2, 0, move_Speed_H, -1.45},
        {535, -2, 0, origin_X, 80},               // moved left by its travel
    };
    for (const Case& c : cases) {
        Val cannon = Actor(100, 50, kObjectFamily);
        Of(cannon)[actorType] = 1;
        Of(cannon)[angle_Finish] = 90;
        Of(cannon)[angle_Delay_Node_Amount] = 0;
        Val marker = Marker(c.marker, c.sx < 0 ? 110 : 100, 50, c.sx, 1, c.angle);
        Pass();
        EXPECT_DOUBLE_EQ(V(cannon, c.name), c.value) << c.marker << " " << c.name.text;
        EXPECT_FALSE(Exists(marker)) << c.marker;
        frame->Call(fn::instance_destroy, cannon);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(EnemyScripts, PlatformMarkersSetTheSavedPathAndOtherObjectsLeaveTheMarker) {
    Val platform = Actor(100, 50, kPlatformFamily);
    for (const kwl::Var* v : {&saved_Direction_H, &saved_Distance_H, &saved_Direction_V, &saved_Distance_V,
                              &saved_onLanding_Invert_H, &saved_isActive, &isActive_TimeOut_Window}) {
        Of(platform)[*v] = 0;
    }
    Marker(535, 110, 50, -2, 1);
    Pass();
    EXPECT_EQ(V(platform, saved_Direction_H), 1);
    EXPECT_EQ(V(platform, direction_H), 1);
    EXPECT_EQ(V(platform, distance_H), 20);
    Marker(542, 100, 60, 1, -1);
    Pass();
    EXPECT_EQ(V(platform, saved_Direction_V), -1);
    EXPECT_EQ(V(platform, saved_Distance_V), 10);

    // A plain member of the object family takes nothing; the marker stays.
    Val plain = Actor(300, 50, kObjectFamily);
    Val marker = Marker(535, 300, 50);
    Pass();
    EXPECT_TRUE(Exists(marker));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the enemy sprite table ----

TEST_F(EnemyScripts, TheSpriteTableFollowsTheBaseObjectsEntry) {
    auto cell = [&](const Val& e, int v, int l, int p) { return Of(e)[spriteArray][v][l][p]; };
    Val enemy = Actor(50, 50);
    Of(enemy)[baseObject] = Obj(29);
    On(enemy, enemy_SpriteMatrix);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(Eq(cell(enemy, 0, 0, p), Spr(1419 - p))) << p;
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray])), 1);
    EXPECT_EQ(V(enemy, spriteArray_Max), 4);
    EXPECT_EQ(V(enemy, regionVariant), 0);
    EXPECT_EQ(V(enemy, accessories), 6);
    EXPECT_EQ(V(enemy, deathPose), 0);  // the first call makes the slots
    Of(enemy)[accessoryVariants][2] = 3;
    On(enemy, enemy_SpriteMatrix, 2);
    EXPECT_EQ(V(enemy, regionVariant), 2);
    EXPECT_EQ(V(enemy, deathPose), 1);
    EXPECT_EQ(ToReal(Of(enemy)[accessoryVariants][2]), 3);

    // A box wider than the stored cells leaves -1 behind it.
    Of(enemy)[baseObject] = Obj(187);
    On(enemy, enemy_SpriteMatrix);
    EXPECT_EQ(V(enemy, spriteArray_Max), 5);
    for (int p = 2; p < 5; ++p) EXPECT_EQ(ToReal(cell(enemy, 0, 0, p)), -1);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray][4][0])), 2);
    EXPECT_TRUE(Eq(cell(enemy, 4, 0, 0), Spr(205)));

    // Own death poses; an empty box keeps only stored cells; no entry, no table.
    Of(enemy)[baseObject] = Obj(299);
    On(enemy, enemy_SpriteMatrix);
    EXPECT_EQ(V(enemy, deathPose), 5);
    Of(enemy)[baseObject] = Obj(315);
    On(enemy, enemy_SpriteMatrix);
    EXPECT_TRUE(Eq(cell(enemy, 1, 1, 0), Spr(2134)));
    EXPECT_TRUE(Eq(cell(enemy, 3, 4, 1), Spr(2175)));
    EXPECT_EQ(ToReal(cell(enemy, 0, 4, 7)), -1);
    Of(enemy)[baseObject] = Obj(653);
    On(enemy, enemy_SpriteMatrix);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray])), 4);
    EXPECT_GT(ToReal(frame->Call(fn::real, cell(enemy, 3, 0, 4))), -1);
    Of(enemy)[baseObject] = Obj(kPlain);
    On(enemy, enemy_SpriteMatrix);
    EXPECT_EQ(V(enemy, spriteArray), -1);
    EXPECT_EQ(V(enemy, spriteArray_Max), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(EnemyScripts, SpelledOutEnemyCellsShowTheirOwnSprites) {
    struct Row {
        int32_t base;
        int variant, layer;
        std::vector<int32_t> cells;  // by pose
    };
    const Row rows[] = {
        {29, 0, 0, {1419, 1418, 1417, 1416}},
        {187, 0, 0, {197, 196, -1, -1, -1}},
        {187, 3, 0, {203, 202}},
        {193, 0, 0, {290, 276, 289}},
        {193, 0, 5, {288, 286, 287}},
        {193, 1, 0, {308, 294, 307}},
        {193, 2, 3, {318, 316, 317}},
        {193, 3, 0, {338, 327, 337}},
        {193, 3, 1, {275, 273, 274}},
        {193, 3, 4, {336, 334, 335}},
        {193, 3, 5, {288, 286, 287}},
        {315, 0, 0, {2102, 2095, 2096, 2097, 2098, 2099, 2100, 2101}},
        {315, 2, 1, {2142, 2135, 2136, 2137, 2138, 2139, 2140, 2141}},
        {315, 3, 0, {2150, 2143, 2144, 2145, 2146, 2147, 2148, 2149}},
        {315, 3, 4, {2182, 2175, 2176, 2177, 2178, 2179, 2180, 2181}},
        {430, 0, 0, {1210, 1209, 1211, 1381}},
        {430, 1, 0, {1198, 1197, 1199, 1196}},
        {430, 2, 0, {1201, 1200, 1203, 1202}},
        {430, 3, 0, {1216, 1215, 1217, 1381}},
        {430, 4, 0, {1207, 1206, 1208, 1381}},
        {430, 5, 0, {1213, 1212, 1214, 1381}},
        {430, 2, 1, {1194, 1193, 1381, 1195}},
        {430, 5, 1, {1205, 1204, 1381, 1381}},
    };
    Val enemy = Actor(50, 50);
    for (const Row& r : rows) {
        Of(enemy)[baseObject] = Obj(r.base);
        On(enemy, enemy_SpriteMatrix);
        Val row = Of(enemy)[spriteArray][r.variant][r.layer];
        ASSERT_EQ(ToInt(frame->Call(fn::array_length, row)), static_cast<int>(r.cells.size())) << r.base;
        for (size_t p = 0; p < r.cells.size(); ++p) {
            Val cell = Of(enemy)[spriteArray][r.variant][r.layer][static_cast<double>(p)];
            const bool ok = r.cells[p] < 0 ? Eq(cell, -1) : Eq(cell, Spr(r.cells[p]));
            EXPECT_TRUE(ok) << r.base << " [" << r.variant << "][" << r.layer << "][" << p << "]";
        }
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// Every sprite the asset table names, by index, except the enemy runs' own:
// their first sprites and the cells given a shape of their own.
std::vector<std::pair<int32_t, const char*>> NamedSprites() {
    std::vector<std::pair<int32_t, const char*>> named;
    auto add = [&](const char* name, int32_t index) {
        const std::string n(name);
        if (!n.ends_with("First") && !n.ends_with("OwnCell")) named.emplace_back(index, name);
    };
#define SPRITE(name, index, width, height, frames) add(#name, index);
#define SPRITE_CENTRED(name, index, width, height, frames) add(#name, index);
#define SPRITE_BOTTOM(name, index, width, height, frames) add(#name, index);
#define SPRITE_ORIGIN(name, index, width, height, frames, originX, originY) add(#name, index);
#define SPRITE_PACED(name, index, width, height, frames, speed) add(#name, index);
#define SPRITE_PACED_ORIGIN(name, index, width, height, frames, speed, originX, originY) add(#name, index);
#define SPRITE_ROLE(name, index) add(#name, index);
#define SOUND(name, index)
#define SOUND_ROLE(name, index)
#define SPRITE_COUNT(count)
#define SOUND_COUNT(count)
#include "game/assets/Media.def"
#undef SPRITE
#undef SPRITE_CENTRED
#undef SPRITE_BOTTOM
#undef SPRITE_ORIGIN
#undef SPRITE_PACED
#undef SPRITE_PACED_ORIGIN
#undef SPRITE_ROLE
#undef SOUND
#undef SOUND_ROLE
#undef SPRITE_COUNT
#undef SOUND_COUNT
    return named;
}

TEST_F(EnemyScripts, EnemySpritesNotSpelledOutTakeSpritesOfTheirOwn) {
    // The 54 base objects of the table; the first six have their cells spelled
    // out and may share sprites (the blank one) with the rest of the game.
    const int32_t spelledOut[] = {29, 187, 193, 299, 315, 430};
    const int32_t others[] = {195, 198, 244, 233, 269, 296, 297, 298, 301, 400, 401, 402, 405, 406,
                              470, 475, 480, 504, 507, 510, 515, 524, 551, 552, 647, 648, 653, 656,
                              657, 673, 674, 676, 677, 699, 700, 675, 680, 709, 1100, 1101, 1125, 1126,
                              1136, 1137, 1140, 1141, 1142, 1168};
    const auto named = NamedSprites();
    Val enemy = Actor(50, 50);
    auto check = [&](int32_t base, bool own) {
        Of(enemy)[baseObject] = Obj(base);
        On(enemy, enemy_SpriteMatrix);
        Val table = Of(enemy)[spriteArray];
        ASSERT_TRUE(IsTrue(frame->Call(fn::is_array, table))) << base;
        int cells = 0;
        for (int v = 0; v < ToInt(frame->Call(fn::array_length, table)); ++v) {
            for (int l = 0; l < ToInt(frame->Call(fn::array_length, table[v])); ++l) {
                for (int p = 0; p < ToInt(frame->Call(fn::array_length, table[v][l])); ++p) {
                    Val cell = Of(enemy)[spriteArray][v][l][p];
                    if (Eq(cell, -1)) continue;
                    ++cells;
                    const std::string where = "base " + std::to_string(base) + " cell [" + std::to_string(v) + "][" +
                                              std::to_string(l) + "][" + std::to_string(p) + "]";
                    EXPECT_TRUE(IsTrue(frame->Call(fn::sprite_exists, cell))) << where;
                    // The game gives the dropper's first overlay row the blank sprite;
                    // the hopper's hop and the slow dropper's climbs are the sprites its
                    // frame sounds name, which other tables show too; the bubble
                    // blower's hovering look shows the blowing sprite its bubbles
                    // come out of.
                    if (!own || (base == a::kChosenDropperA && v == 0 && l == 1)) continue;
                    const bool sounded = (base == a::kHopper && v == 0 && l == 0 && p == 0) ||
                                         (base == a::kChosenDropperA && l == 0 && p == 3) ||
                                         (base == a::kRegionEnemyA && v == 1 && l == 0 && p == 0);
                    if (sounded) continue;
                    const int32_t index = ToInt(frame->Call(fn::real, cell));
                    for (const auto& [at, name] : named) {
                        EXPECT_NE(index, at) << where << " shows " << name;
                    }
                }
            }
        }
        EXPECT_GT(cells, 0) << base;
    };
    for (int32_t base : spelledOut) check(base, false);
    for (int32_t base : others) check(base, true);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(EnemyScripts, CreateMatrixFillsItsBoxAndKeepsTheRest) {
    Val enemy = Actor(50, 50);
    Of(enemy)[spriteArray] = -1;
    On(enemy, enemy_CreateMatrix);
    Val table = Of(enemy)[spriteArray];
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, table)), 4);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray][3])), 6);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray][3][5])), 10);
    EXPECT_EQ(ToReal(Of(enemy)[spriteArray][3][5][9]), -1);

    Of(enemy)[spriteArray] = -1;
    On(enemy, enemy_CreateMatrix, 2.9, 1, 1);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray])), 2);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, Of(enemy)[spriteArray][1][0])), 1);

    for (int p = 0; p < 5; ++p) Of(enemy)[spriteArray][0][0][p] = 7;
    On(enemy, enemy_CreateMatrix, 1, 1, 2);
    const double row[] = {-1, -1, 7, 7, 7};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(ToReal(Of(enemy)[spriteArray][0][0][p]), row[p]) << p;
    // A count of 0 or less writes nothing.
    On(enemy, enemy_CreateMatrix, 0, 1, 1);
    On(enemy, enemy_CreateMatrix, 1, -3, 1);
    EXPECT_EQ(ToReal(Of(enemy)[spriteArray][0][0][2]), 7);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- markers on players ----

TEST_F(EnemyScripts, MarkersPushStopOrLaunchTheFirstPlayerTheyMayTrigger) {
    using gametest::ScriptSwap;
    g_calls = PlayerCalls{};
    ScriptSwap jump(action_Jump, enemytest_Jump);
    ScriptSwap sound(sfx_Play, enemytest_Sound);
    // The state resets stand in only until the swimmer below, which needs
    // the game's own reset.
    auto reset = std::make_unique<ScriptSwap>(reset_PlayerState, enemytest_Reset);
    ScriptSwap walk(reset_Walk, enemytest_Nothing);
    ScriptSwap clear(player_ClearSounds, enemytest_Nothing);
    auto conditional = std::make_unique<ScriptSwap>(set_State_Conditionally, enemytest_Nothing);
    Val player = Actor(100, 50, 697);
    for (const kwl::Var* v : {&isPlayer, &isDead, &checkpointLockout, &isDying, &isMultiplayer_FreeRoam, &isDuck,
                              &hold_Attack_Charge}) {
        Of(player)[*v] = 0;
    }
    Of(player)[isPlayer] = 1;
    Of(player)[state] = 0;
    Of(player)[baseState] = 0;

    // A player in a state that ignores markers walks through.
    Of(player)[state] = 7;
    Val push = Marker(536, 116, 50, -1, 1);
    Pass();
    EXPECT_TRUE(Exists(push));
    Of(player)[state] = 0;

    // A fast push to the left, then consumed.
    Pass();
    EXPECT_FALSE(Exists(push));
    EXPECT_DOUBLE_EQ(V(player, speed_H), -2.35);
    EXPECT_DOUBLE_EQ(V(player, accel_Run), 0.9);
    EXPECT_EQ(V(player, object_Direction), -1);
    EXPECT_EQ(ToReal(global[g::cutscene_Cinematic]), 1);
    EXPECT_EQ(g_calls.resets, 1);

    // A swimmer is pushed at the full speed, not the halved one: the reset
    // the marker runs first ends the swim (base state 34 becomes 0), so the
    // halving for base state 34 after it never applies. This is the path the
    // game takes; it needs the game's own reset and state setter. The
    // halving itself has no caller that reaches it and is left unchecked.
    // The player now faces left, its box mirrored to the left of x.
    reset.reset();
    conditional.reset();
    Of(player)[state] = 34;
    Of(player)[baseState] = 34;
    Marker(536, 110, 50, -2, 1);
    Pass();
    EXPECT_EQ(V(player, baseState), 0);
    EXPECT_DOUBLE_EQ(V(player, speed_H), -2.35);
    EXPECT_DOUBLE_EQ(V(player, accel_Run), 0.9);
    // A stop marker leaves both speeds 0.
    Of(player)[speed_V] = 3;
    Marker(538, 90, 50, 2, 1);
    Pass();
    EXPECT_EQ(V(player, speed_H), 0);
    EXPECT_EQ(V(player, speed_V), 0);

    // A spring jumps by 0.6 of its height, with its sound unless in state 34.
    Marker(542, 90, 50, 2, 2);
    Pass();
    Of(player)[state] = 34;
    Marker(543, 90, 70, 2, -2);
    Pass();
    EXPECT_EQ(g_calls.jumps, (std::vector<double>{1.2, 1.2}));
    EXPECT_EQ(g_calls.sounds, (std::vector<double>{352}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the registry at room start ----

TEST_F(EnemyScripts, AtRoomStartMarkersAreDealtIntoWavesAndSpawnLinksLinkOnce) {
    global[g::room_JustStarted] = 1;
    global[g::frameCount_Room] = 0;
    Val near = Enemy(50, 50, kFlyer);
    Val far = Enemy(300, 50, kFlyer);
    Val loaded = Enemy(52, 50, kFlyer);
    Of(loaded)[globallyLoaded] = 1;
    Val link = Marker(540, 40, 40, 4, 4);
    Of(link)[list_actors] = frame->Call(fn::ds_list_create);
    Of(link)[noEnemyDespawn] = 0;
    Of(link)[totalEnemies] = 0;
    Val one = Marker(535, 50, 50);
    Val two = Marker(535, 300, 50);
    // The first frame builds the registry and works through wave 0 only.
    Pass(0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    EXPECT_TRUE(Eq(Of(near)[isSpawnLinked], link));
    EXPECT_EQ(V(far, isSpawnLinked), -4);
    EXPECT_EQ(V(loaded, isSpawnLinked), -4);
    EXPECT_EQ(V(link, totalEnemies), 1);
    EXPECT_EQ(V(link, noEnemyDespawn), 1);
    EXPECT_TRUE(Exists(link));  // spawn links are never consumed
    EXPECT_EQ(Exists(one) + Exists(two), 1);
    // The next frame keeps the registry and takes wave 1.
    global[g::frameCount_Room] = 1;
    Pass(1);
    EXPECT_FALSE(Exists(one));
    EXPECT_FALSE(Exists(two));
    // The link left the registry: it does not link again.
    Of(far)[x] = 50;
    global[g::frameCount_Room] = 2;
    Pass(0);
    EXPECT_EQ(V(far, isSpawnLinked), -4);
    EXPECT_EQ(V(link, totalEnemies), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- helpers the markers use ----

TEST_F(EnemyScripts, AngleCorrectionBringsAnyAngleIntoOneTurn) {
    struct Case {
        double angle;
        bool zeroAt360;
        double result;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, false, 360},  {-180, false, 180}, {180, false, 180}, {720, false, 360}, {725, false, 5},
        {360, true, 0},   {-1e12, false, 80}, {inf, false, inf},  // no endless turning on infinity
    };
    for (const Case& c : cases) {
        double r = ToReal(frame->Call(angle_Correction, c.angle, c.zeroAt360));
        if (c.result == inf) {
            EXPECT_EQ(r, inf);
        } else {
            EXPECT_NEAR(r, c.result, 1e-6) << c.angle;
        }
    }
    EXPECT_EQ(ToReal(frame->Call(tiles, 3)), 30);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}
