// The player objects on the stand-in package: the player parent's contacts
// with collectibles, pillars, weather, hazards, enemies, water and cannons,
// the hurt actor with its knocked-out body, and the mount parent. Contacts
// run through the runner's event dispatch with the player as self and the
// touched instance as other; the scripts they hand over to are recorded.
#include <stdio.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/StageFixture.h"

namespace {

// Every recorded call, as name(arguments) with "u" for undefined, and the
// id of the instance it ran on.
std::vector<std::string> g_pcCalls;
std::vector<double> g_pcSelves;
// What a recorder answers, by script name (nothing when absent).
std::map<std::string, Val> g_pcReturns;

std::string Describe(const char* name, kwl::Frame& f) {
    std::string call = std::string(name) + "(";
    for (int i = 0; i < f.argc(); ++i) {
        if (i > 0) call += ",";
        Val a = f.arg(i);
        if (IsUndefined(a)) {
            call += "u";
        } else {
            char text[32];
            snprintf(text, sizeof text, "%g", ToReal(a));
            call += text;
        }
    }
    return call + ")";
}

void Note(const char* name, kwl::Frame& f) {
    g_pcCalls.push_back(Describe(name, f));
    g_pcSelves.push_back(ToReal(f.self[id]));
    auto answer = g_pcReturns.find(name);
    if (answer != g_pcReturns.end()) f.Return(answer->second);
}

}  // namespace

#define PC_RECORDER(name) \
    KWL_ROUTINE_NAMED(pctest_##name, "pctest_" #name, 0) { Note(#name, *this); }

PC_RECORDER(collision_Collectible)
PC_RECORDER(object_Attackable)
PC_RECORDER(sfx_Play)
PC_RECORDER(player_Damage)
PC_RECORDER(player_DamageToKill)
PC_RECORDER(collision_Enemy)
PC_RECORDER(reset_Glide)
PC_RECORDER(check_State_BUCKET)
PC_RECORDER(canNoLonger)
PC_RECORDER(reset_Walk)
PC_RECORDER(reset_Actions)
PC_RECORDER(reset_PlayerState)
PC_RECORDER(reset_Piggyback)
PC_RECORDER(reset_MountState)
PC_RECORDER(tradeControl)
PC_RECORDER(set_LastGroundY)
PC_RECORDER(camera_SnapToPlayer)
PC_RECORDER(player_ClearSounds)
PC_RECORDER(gamepad_Vibrate)
PC_RECORDER(screenshake_Impact)
PC_RECORDER(player_ButtonPrompt)
PC_RECORDER(player_Dismount)
PC_RECORDER(sound_Damage)
PC_RECORDER(set_Mount)
PC_RECORDER(player_TagTeam)
PC_RECORDER(pause_Target)
PC_RECORDER(game_Save)
PC_RECORDER(player_InheritStats)
PC_RECORDER(action_Jump)
PC_RECORDER(action_Attack)
PC_RECORDER(reset_DropDash)
PC_RECORDER(reset_GroundPound)
PC_RECORDER(reset_Climb)
PC_RECORDER(cutscene)
PC_RECORDER(pauseSet)
PC_RECORDER(player_Mount)
PC_RECORDER(achievement_Update)
PC_RECORDER(weather_Activate)

// set_State: noted, and the state taken as both state and base state, as the
// player update would settle it.
KWL_ROUTINE_NAMED(pctest_set_State, "pctest_set_State", 1) {
    Note("set_State", *this);
    self[state] = arg(0);
    self[baseState] = arg(0);
}

// collision_Actor: noted; moves self by its speed on the pass asked for and
// answers the hit the test set.
KWL_ROUTINE_NAMED(pctest_collision_Actor, "pctest_collision_Actor", 8) {
    Note("collision_Actor", *this);
    Val pass = arg(0, -1);
    if (!Eq(pass, 0)) self[x] += self[speed_H];
    if (!Eq(pass, 1)) self[y] += self[speed_V];
    auto answer = g_pcReturns.find("collision_Actor");
    Return(answer != g_pcReturns.end() ? answer->second : Val(0));
}

namespace {

#define RECORD(name) Record(name, pctest_##name)

class PlayerContact : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_pcCalls.clear();
        g_pcSelves.clear();
        g_pcReturns.clear();
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 10;
        global[g::cutscene] = 0;
        global[g::pause_Player] = 0;
        global[g::pause_All] = 0;
        global[g::player_Warping] = 0;
        global[g::option_Debug_NoPlayer] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::water_Speed_V] = 0;
        global[g::mode_Minigame] = 0;
        global[g::mothMode][0] = 0;
        for (int i = 0; i < 2; ++i) {
            global[g::player_isDead][i] = 0;
            global[g::player_PauseFrames][i] = 0;
        }
    }
    void TearDown() override {
        m_swaps.clear();
        g_pcReturns.clear();
        Stage::TearDown();
    }
    void Record(kwl::Script& script, KwlRoutine recorder) { m_swaps.push_back(std::make_unique<Swap>(script, recorder)); }
    // The script's own routine back in place of its recorder.
    void Unrecord(kwl::Script& script) {
        std::erase_if(m_swaps, [&](const std::unique_ptr<Swap>& swap) { return &swap->m_script == &script; });
    }
    // A live controlled player, not invincible.
    Val Body(double x, double y, int32_t number = 0) {
        Val p = Player(x, y, number);
        Of(p)[invincibility] = 0;
        Of(p)[isDead] = 0;
        return p;
    }
    void Link(const Val& a, const Val& b) {
        Of(a)[otherPlayer] = b;
        Of(b)[otherPlayer] = a;
    }
    // A touched instance with a 16 x 16 box.
    Val Placed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    // The player's contact event with the touched instance, run as the
    // collision pass runs it (object: the object the event names).
    void Touch(const Val& player, const Val& touched, int32_t object) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(player)), Instance_FindById(ToInt(touched)), 4,
                                            object));
    }
    // Runs one of the instance's own events.
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    std::vector<std::string> Calls() { return g_pcCalls; }
    bool Called(const std::string& call) {
        for (const std::string& c : g_pcCalls) {
            if (c == call) return true;
        }
        return false;
    }
    int CallsOf(const std::string& prefix) {
        int n = 0;
        for (const std::string& c : g_pcCalls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void Forget() {
        g_pcCalls.clear();
        g_pcSelves.clear();
    }
    int Count(int32_t object) { return ToInt(frame->Call(instance_number, Obj(object))); }

    std::vector<std::unique_ptr<Swap>> m_swaps;
};

using List = std::vector<std::string>;

// ---- collectibles, pillars, weather, enemies ----

TEST_F(PlayerContact, ACollectibleGoesToThePickupOnlyUntilItsSoundHasPlayed) {
    RECORD(collision_Collectible);
    Val p = Body(100, 100);
    Val item = Placed(100, 100, a::pCollectible);
    Of(item)[soundPlayed] = 0;
    Touch(p, item, a::pCollectible);
    EXPECT_EQ(Calls(), List{"collision_Collectible(" + std::to_string(ToInt(p)) + ",u)"});
    EXPECT_EQ(g_pcSelves[0], Real(item));
    // Collected: only its own alarm is kept waiting, every step of contact.
    Forget();
    Of(item)[soundPlayed] = 1;
    Of(item)[names::alarm][0] = 9;
    Touch(p, item, a::pCollectible);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Real(Of(item)[names::alarm][0]), 1);
    // A moth hunt and the no-player debug option switch pickups off.
    Of(item)[soundPlayed] = 0;
    global[g::mothMode][0] = 1;
    Touch(p, item, a::pCollectible);
    global[g::mothMode][0] = 0;
    global[g::option_Debug_NoPlayer] = 1;
    Touch(p, item, a::pCollectible);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayerContact, APillarIsStruckFromItsSideOrFromAboveInTheStrikeDownState) {
    RECORD(object_Attackable);
    RECORD(sfx_Play);
    Val p = Body(100, 100);
    const double bottom = V(p, bbox_bottom);
    // How far the player's bottom edge is below the pillar's top, the
    // player's state, and whether the pillar is struck.
    struct Case {
        double below;
        double state;
        bool struck;
    };
    const Case cases[] = {{2, 0, false}, {3, 0, true}, {1, 17, true}, {0, 17, false}, {2, 17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.below) + " below, state " + std::to_string(c.state));
        Forget();
        g_pcReturns["object_Attackable"] = 1;
        Val pillar = Placed(100, bottom - c.below, a::pPlatform_AttackPillar);
        Of(pillar)[collisionPause] = 0;
        Of(pillar)[mSpeed] = 0.2;
        Of(pillar)[mSpeed_Set] = 3;
        Of(pillar)[isMoving_Set] = 1;
        Of(pillar)[dingTime] = 40;
        Of(p)[state] = c.state;
        Touch(p, pillar, a::pPlatform_AttackPillar);
        EXPECT_EQ(V(pillar, collisionPause), c.struck ? 60 : 0);
        EXPECT_EQ(V(pillar, mSpeed), c.struck ? 0.5 : 0.2);
        if (c.struck) {
            EXPECT_EQ(Calls(), (List{"object_Attackable(u,u," + std::to_string(ToInt(p)) + ",u)", "sfx_Play(82,80,0)"}));
            EXPECT_EQ(V(pillar, mSpeed_Target), 3);
            EXPECT_EQ(V(pillar, isMoving), 1);
            EXPECT_EQ(V(pillar, dingTime), 0);
        } else {
            EXPECT_TRUE(Calls().empty());
        }
        frame->Call(fn::instance_destroy, pillar);
    }
    // A contact that does not count as a hit leaves the pillar alone; a fast
    // pillar keeps its speed.
    Forget();
    g_pcReturns["object_Attackable"] = 0;
    Of(p)[state] = 0;
    Val pillar = Placed(100, bottom - 5, a::pPlatform_AttackPillar);
    Of(pillar)[collisionPause] = 7;
    Touch(p, pillar, a::pPlatform_AttackPillar);
    EXPECT_EQ(V(pillar, collisionPause), 7);
    EXPECT_EQ(CallsOf("sfx_Play"), 0);
    g_pcReturns["object_Attackable"] = 1;
    Of(pillar)[mSpeed] = 2;
    Of(pillar)[mSpeed_Set] = 1;
    Of(pillar)[isMoving_Set] = 1;
    Touch(p, pillar, a::pPlatform_AttackPillar);
    EXPECT_EQ(V(pillar, mSpeed), 2);
    // No strike at all while the players are paused or a cinematic runs.
    Forget();
    for (auto flag : {&g::pause_Player, &g::cutscene_Cinematic}) {
        global[*flag] = 1;
        Touch(p, pillar, a::pPlatform_AttackPillar);
        global[*flag] = 0;
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayerContact, OnlyTheLivingControlledPlayerActivatesWeatherAfterTheFirstFrame) {
    Val p = Body(100, 100);
    Val zone = Placed(100, 100, a::oWeather);
    Of(zone)[ignoreMoth] = 0;
    for (auto each : frame->With(zone)) frame->self[weather_Activate] = frame->Method(pctest_weather_Activate);
    Touch(p, zone, a::oWeather);
    ASSERT_EQ(Calls(), List{"weather_Activate()"});
    EXPECT_EQ(g_pcSelves[0], Real(zone));
    // A moth hunt still changes the weather, unless the zone ignores it.
    global[g::mothMode][0] = 1;
    Touch(p, zone, a::oWeather);
    EXPECT_EQ(CallsOf("weather_Activate"), 2);
    Of(zone)[ignoreMoth] = 1;
    Touch(p, zone, a::oWeather);
    global[g::mothMode][0] = 0;
    EXPECT_EQ(CallsOf("weather_Activate"), 2);
    // The room's first frame, a dead player and the companion change nothing.
    Forget();
    global[g::frameCount_Room] = 0;
    Touch(p, zone, a::oWeather);
    global[g::frameCount_Room] = 10;
    global[g::player_isDead][0] = 1;
    Touch(p, zone, a::oWeather);
    global[g::player_isDead][0] = 0;
    Of(p)[isPlayer] = 0;
    Touch(p, zone, a::oWeather);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayerContact, AnEnemyContactIsHandedOverOutsideCutscenesAndTheRoomsFirstFrames) {
    RECORD(collision_Enemy);
    Val p = Body(100, 100);
    Val enemy = Placed(100, 100, a::pEnemy_1_Collision);
    Of(enemy)[phasedOut] = 0;
    Touch(p, enemy, a::pEnemy_1_Collision);
    ASSERT_EQ(Calls(), List{"collision_Enemy(" + std::to_string(ToInt(p)) + ")"});
    EXPECT_EQ(g_pcSelves[0], Real(enemy));
    Forget();
    for (auto flag : {&g::room_JustStarted, &g::option_Debug_NoPlayer, &g::cutscene}) {
        global[*flag] = 1;
        Touch(p, enemy, a::pEnemy_1_Collision);
        global[*flag] = 0;
    }
    Of(enemy)[phasedOut] = 1;
    Touch(p, enemy, a::pEnemy_1_Collision);
    // Object 430 is never handled here.
    Val other = Placed(100, 100, 430);
    Of(other)[phasedOut] = 0;
    Touch(p, other, a::pEnemy_1_Collision);
    EXPECT_TRUE(Calls().empty());
}

// ---- hazards ----

class PlayerHazard : public PlayerContact {
protected:
    void SetUp() override {
        PlayerContact::SetUp();
        RECORD(sfx_Play);
        RECORD(player_Damage);
        RECORD(player_DamageToKill);
        g_pcReturns["player_DamageToKill"] = 1;
        hazard = Placed(100, 100, a::pHazard);
        for (kwl::Var* v : {&ignorePlayer, &isBonz, &deflectsTurtle}) Of(hazard)[*v] = 0;
        Of(hazard)[isActive] = 1;
        Of(hazard)[hazardSFX] = Snd(12);
    }
    Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
    Val hazard;
};

TEST_F(PlayerHazard, AControlledPlayerIsHurtUnlessShieldedOrSpared) {
    Val p = Body(100, 100);
    const List hurt{"sfx_Play(12,100,0,0.5,u,u,u,u,u)", "player_DamageToKill()", "player_Damage(1,u)"};
    Touch(p, hazard, a::pHazard);
    EXPECT_EQ(Calls(), hurt);
    EXPECT_EQ(g_pcSelves[2], Real(p));
    // Shields and spares: base state 40; the charging mount attacking; the
    // swimmer's attack substates against a hazard that spares it.
    struct Case {
        const char* what;
        double base, mount, attack, bonz;
        bool hurts;
    };
    const Case cases[] = {
        {"base state 40", 40, -4, 0, 0, false},
        {"charging mount attacking", 0, 476, 1, 0, false},
        {"charging mount at rest", 0, 476, 0, 0, true},
        {"swimmer attacking a sparing hazard", 0, 199, 35, 1, false},
        {"swimmer in substate 36", 0, 199, 36, 1, false},
        {"swimmer in substate 34", 0, 199, 34, 1, true},
        {"swimmer attacking another hazard", 0, 199, 35, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        Of(p)[baseState] = c.base;
        Of(p)[state_MOUNT_ID] = c.mount < 0 ? Val(-4) : Obj(int32_t(c.mount));
        Of(p)[substate_ATTACK] = c.attack;
        Of(hazard)[isBonz] = c.bonz;
        Touch(p, hazard, a::pHazard);
        EXPECT_EQ(Calls(), c.hurts ? hurt : List{});
    }
    // Not live, ignored, in a cutscene or a moth hunt: nothing.
    Of(p)[baseState] = 0;
    Of(p)[state_MOUNT_ID] = -4;
    Of(hazard)[isBonz] = 0;
    Forget();
    Of(hazard)[isActive] = 0;
    Touch(p, hazard, a::pHazard);
    Of(hazard)[isActive] = 1;
    Of(hazard)[ignorePlayer] = 1;
    Touch(p, hazard, a::pHazard);
    Of(hazard)[ignorePlayer] = 0;
    for (auto flag : {&g::cutscene}) {
        global[*flag] = 1;
        Touch(p, hazard, a::pHazard);
        global[*flag] = 0;
    }
    global[g::mothMode][0] = 1;
    Touch(p, hazard, a::pHazard);
    global[g::mothMode][0] = 0;
    // An invincible, dead or uncontrolled player is not hurt.
    for (kwl::Var* v : {&invincibility, &isDead}) {
        Of(p)[*v] = 5;
        Touch(p, hazard, a::pHazard);
        Of(p)[*v] = 0;
    }
    Of(p)[isPlayer] = 0;
    Touch(p, hazard, a::pHazard);
    EXPECT_TRUE(Calls().empty());
}

// The runner's collision pass runs the contact for masks that overlap.
TEST_F(PlayerHazard, TheCollisionPassRunsTheContactOfOverlappingMasks) {
    Val p = Body(100, 100);
    Val away = Placed(300, 300, a::pHazard);
    Of(away)[isActive] = 1;
    Of(away)[hazardSFX] = Snd(13);
    for (kwl::Var* v : {&ignorePlayer, &isBonz, &deflectsTurtle}) Of(away)[*v] = 0;
    Step();
    EXPECT_EQ(CallsOf("player_Damage("), 1);
    EXPECT_TRUE(Called("sfx_Play(12,100,0,0.5,u,u,u,u,u)"));
    EXPECT_FALSE(Called("sfx_Play(13,100,0,0.5,u,u,u,u,u)"));
}

TEST_F(PlayerHazard, ACurledUpCompanionBouncesOffADeflectingHazard) {
    Of(hazard)[deflectsTurtle] = 1;
    Val c = Body(100, 100, 1);
    Of(c)[isPlayer] = 0;
    Of(c)[isCompanion] = 1;
    Of(c)[object_Sprite] = 54;
    Of(c)[collisionPause] = 0;
    Of(c)[collisionPause_Window] = 6;
    Of(c)[baseState] = 40;  // not a shield for an uncontrolled character
    // Hazard straight above or below: moving toward it (signs 0 and 0).
    Of(c)[speed_H] = 0;
    Of(c)[speed_V] = 2;
    Touch(c, hazard, a::pHazard);
    EXPECT_EQ(Calls(), List{"sfx_Play(175,100,0,0.9,u,u,u,u,u)"});
    EXPECT_EQ(V(c, speed_H), 0);
    EXPECT_EQ(V(c, speed_V), 2);
    EXPECT_EQ(V(c, throwTrail), -10);
    EXPECT_EQ(V(c, collisionPause), 12);
    // No second bounce while the pause lasts.
    Forget();
    Touch(c, hazard, a::pHazard);
    EXPECT_TRUE(Calls().empty());
    // Hazard to the right, moving left: sent up, its speed kept.
    Of(c)[collisionPause] = 0;
    Of(hazard)[x] = 130;
    Of(c)[speed_H] = -1.5;
    Touch(c, hazard, a::pHazard);
    EXPECT_EQ(V(c, speed_H), -1.5);
    EXPECT_EQ(V(c, speed_V), -1);
    // Moving right into it: turned back.
    Of(c)[collisionPause] = 0;
    Of(c)[speed_H] = 1.5;
    Touch(c, hazard, a::pHazard);
    EXPECT_EQ(V(c, speed_H), -1.5);
    // Another pose, a player that is not the companion, a plain hazard: no bounce.
    Forget();
    struct Case {
        double pose, companion, deflects;
    };
    for (const Case& k : {Case{53, 1, 1}, Case{54, 0, 1}, Case{54, 1, 0}}) {
        Of(c)[collisionPause] = 0;
        Of(c)[object_Sprite] = k.pose;
        Of(c)[isCompanion] = k.companion;
        Of(hazard)[deflectsTurtle] = k.deflects;
        Touch(c, hazard, a::pHazard);
        EXPECT_EQ(V(c, collisionPause), 0);
    }
    EXPECT_TRUE(Calls().empty());
    // A controlled player in base state 40 skips the bounce as well.
    Of(c)[isPlayer] = 1;
    Of(c)[isCompanion] = 1;
    Of(c)[object_Sprite] = 54;
    Of(hazard)[deflectsTurtle] = 1;
    Touch(c, hazard, a::pHazard);
    EXPECT_EQ(V(c, collisionPause), 0);
    EXPECT_TRUE(Calls().empty());
}

// ---- water ----

class PlayerWater : public PlayerContact {
protected:
    void SetUp() override {
        PlayerContact::SetUp();
        RECORD(reset_Glide);
        RECORD(player_Damage);
        RECORD(player_DamageToKill);
        RECORD(check_State_BUCKET);
        RECORD(canNoLonger);
        RECORD(reset_Walk);
        RECORD(set_State);
        g_pcReturns["player_DamageToKill"] = 0;
        g_pcReturns["check_State_BUCKET"] = 0;
        p = Body(100, 100);
        for (kwl::Var* v : {&wasGroundPounding, &isAnimating, &isDying}) Of(p)[*v] = 0;
        Of(p)[state_BUCKET_ID] = -4;
    }
    // A body of water of the object, kind and current, its counter at start.
    Val Water(int32_t object, double type, double current = 0, double start = 0) {
        Val body = Placed(96, 96, object);
        Of(body)[waterType] = type;
        Of(body)[speed_H] = current;
        Of(body)[inWaterDuration] = start;
        return body;
    }
    double Exposure(const Val& body) { return V(body, inWaterDuration); }
    Val p;
};

TEST_F(PlayerWater, OnlyFlowingOrHarmfulWaterEndsAGlide) {
    struct Case {
        const char* what;
        int32_t object;
        double type, current, minigame;
        bool glideReset;
    };
    const Case cases[] = {
        {"still plain water", 1156, 0, 0, 0, false},
        {"flowing plain water", 1156, 0, 1.5, 0, true},
        {"an unknown kind", 1156, 5, 0, 0, true},
        {"the second harmful kind in minigame 4", 1156, 2, 0, 4, true},
        {"a flowing fountain", 1162, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::mode_Minigame] = c.minigame;
        Val body = Water(c.object, c.type, c.current);
        Forget();  // what the body's own create called
        Touch(p, body, a::oWater);
        EXPECT_EQ(Calls(), c.glideReset ? List{"reset_Glide(0)"} : List{});
        EXPECT_EQ(Exposure(body), 0);
        frame->Call(fn::instance_destroy, body);
    }
    // Paused, warping, or a waterfall while the water level moves: nothing.
    global[g::mode_Minigame] = 0;
    Val body = Water(1156, 1);
    global[g::water_Speed_V] = 1;
    Val fall = Water(1159, 1);
    Forget();  // what the bodies' own creates called
    for (auto flag : {&g::pause_All, &g::player_Warping}) {
        global[*flag] = 1;
        Touch(p, body, a::oWater);
        global[*flag] = 0;
    }
    Touch(p, fall, a::oWater);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Exposure(body), 0);
    EXPECT_EQ(Exposure(fall), 0);
}

TEST_F(PlayerWater, TheFirstHarmfulKindHurtsPastEighteenUnlessProtectedOrPounding) {
    Val body = Water(1156, 1, 0, 16);
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 18);  // 18 itself does not hurt
    EXPECT_EQ(CallsOf("player_Damage("), 0);
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 20);
    EXPECT_TRUE(Called("player_Damage(0,u)"));
    // Invincibility up to 3 protects here; more does not.
    for (double protection : {2.0, 3.0}) {
        Of(body)[inWaterDuration] = 0;
        Of(p)[invincibility] = protection;
        Touch(p, body, a::oWater);
        EXPECT_EQ(Exposure(body), 0) << protection;
    }
    Of(p)[invincibility] = 10;
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 2);
    // A ground pound clears the counter after the frame's increments.
    Of(p)[invincibility] = 0;
    Of(body)[inWaterDuration] = 30;
    Of(p)[baseState] = 21;
    Forget();
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 0);
    EXPECT_EQ(CallsOf("player_Damage("), 0);
    Of(p)[baseState] = 0;
    Of(p)[wasGroundPounding] = 1;
    Of(body)[inWaterDuration] = 30;
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 0);
    // The companion neither raises the counter nor is hurt.
    Of(p)[wasGroundPounding] = 0;
    Of(p)[isPlayer] = 0;
    Of(body)[inWaterDuration] = 30;
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 30);
    EXPECT_EQ(CallsOf("player_Damage("), 0);
}

TEST_F(PlayerWater, ABucketRiderIsExposedOnlyWithItsHeadUnderTheSurface) {
    g_pcReturns["check_State_BUCKET"] = 1;
    Val bucket = Placed(100, 120, a::oBucket);
    Of(p)[state_BUCKET_ID] = bucket;
    struct Case {
        const char* what;
        int32_t object;
        double bodyY, bucketSpeed, gain;
    };
    const Case cases[] = {
        {"under the surface", 1156, 96, 0, 5},
        {"rising slowly", 1156, 96, -0.2, 5},
        {"rising fast", 1156, 96, -0.5, 0},
        {"head above the surface", 1156, 100, 0, 0},
        {"in a waterfall", 1159, 96, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val body = Water(c.object, 1);
        Of(body)[y] = c.bodyY;
        Of(bucket)[speed_V] = c.bucketSpeed;
        Touch(p, body, a::oWater);
        EXPECT_EQ(Exposure(body), c.gain);
        frame->Call(fn::instance_destroy, body);
    }
}

TEST_F(PlayerWater, TheSecondHarmfulKindKillsAndKnocksAThrownPartnerOut) {
    Val partner = Body(140, 100, 1);
    Link(p, partner);
    Of(partner)[substate_THROW_PLAYER] = 0;
    Val body = Water(1156, 2, 0, 16);
    Forget();
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 19);
    EXPECT_EQ(Calls(), (List{"reset_Glide(0)", "check_State_BUCKET()", "canNoLonger()", "player_Damage(1,u)"}));
    // A paused player is not exposed; the companion only when thrown in.
    Of(body)[inWaterDuration] = 0;
    global[g::player_PauseFrames][0] = 3;
    Touch(p, body, a::oWater);
    global[g::player_PauseFrames][0] = 0;
    EXPECT_EQ(Exposure(body), 0);
    Of(p)[isPlayer] = 0;
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 0);
    Forget();
    Of(partner)[substate_THROW_PLAYER] = 1;
    Of(body)[inWaterDuration] = 16;
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 0);  // past 18: knocked out of the throw, the counter cleared
    EXPECT_TRUE(Called("set_State(40)"));
    EXPECT_EQ(CallsOf("player_Damage("), 0);
    // A dying character sinks at 4 pixels a frame.
    Of(partner)[substate_THROW_PLAYER] = 0;
    Of(p)[isDying] = 1;
    Of(p)[speed_V] = 1;
    Of(p)[speed_H] = 2;
    Of(body)[inWaterDuration] = 5;
    Touch(p, body, a::oWater);
    EXPECT_EQ(V(p, speed_V), 4);
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_TRUE(Called("reset_Walk()"));
}

TEST_F(PlayerWater, TheFountainHurtsAsOrdinaryDamageAndSparesTheBucketsRim) {
    Val body = Water(1162, 2, 0, 12);
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 20);  // 3, and 5 more in the fountain
    EXPECT_TRUE(Called("player_Damage(0,u)"));
    EXPECT_EQ(CallsOf("reset_Glide"), 0);
    // Standing above the rim of its bucket, where the fountain meets the bucket.
    Val bucket = Placed(96, 100, a::oBucket);
    Of(bucket)[paused] = 0;
    Of(p)[y] = 80;
    Of(p)[state_BUCKET_ID] = bucket;
    Of(body)[inWaterDuration] = 10;
    Forget();
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 0);
    EXPECT_EQ(CallsOf("canNoLonger"), 0);
}

TEST_F(PlayerWater, StandingOnTheGroundProbeInAFallingBodyKills) {
    Val body = Water(1159, 2, 0, 10);
    Touch(p, body, a::oWater);
    EXPECT_EQ(Exposure(body), 7);  // 10 + 3, then 6 off away from the probe
    EXPECT_EQ(CallsOf("player_Damage("), 0);
    Placed(100, V(p, bbox_bottom), 1215);
    Val level = Water(1161, 2, 0, 0);
    Touch(p, level, a::oWater);
    EXPECT_EQ(Exposure(level), 24);
    EXPECT_TRUE(Called("player_Damage(1,u)"));
}

// ---- cannons ----

class PlayerCannon : public PlayerContact {
protected:
    void SetUp() override {
        PlayerContact::SetUp();
        for (auto [script, recorder] : std::initializer_list<std::pair<kwl::Script*, KwlRoutine>>{
                 {&set_State, pctest_set_State},
                 {&reset_PlayerState, pctest_reset_PlayerState},
                 {&reset_Piggyback, pctest_reset_Piggyback},
                 {&reset_MountState, pctest_reset_MountState},
                 {&reset_Walk, pctest_reset_Walk},
                 {&reset_Actions, pctest_reset_Actions},
                 {&tradeControl, pctest_tradeControl},
                 {&set_LastGroundY, pctest_set_LastGroundY},
                 {&camera_SnapToPlayer, pctest_camera_SnapToPlayer},
                 {&player_ClearSounds, pctest_player_ClearSounds},
                 {&gamepad_Vibrate, pctest_gamepad_Vibrate},
                 {&sfx_Play, pctest_sfx_Play},
                 {&screenshake_Impact, pctest_screenshake_Impact},
                 {&player_ButtonPrompt, pctest_player_ButtonPrompt},
                 {&player_Dismount, pctest_player_Dismount}}) {
            Record(*script, recorder);
        }
        global[g::stageType] = 2;
        global[g::stageType_OnEntry] = 2;
        global[g::stageNumber] = 9;
        global[g::layer_Player] = 50;
        global[g::option_Gameplay_Particles] = 1;
        one = Seated(300, 100, 0);
        two = Seated(100, 100, 1);
        Link(one, two);
        Of(two)[isPlayer] = 0;
        Of(two)[isCompanion] = 1;
        cannon = Placed(200, 100, a::pCannon);
        Forget();
    }
    Val Seated(double x, double y, int32_t number) {
        Val inst = Body(x, y, number);
        for (kwl::Var* v : {&buffer_TagTeam, &hold_TagTeam_Lock, &isTurtle, &substate_THROW_PLAYER, &depth}) {
            Of(inst)[*v] = 0;
        }
        return inst;
    }
    // Frames of contact between the player and the cannon, counting its
    // timers down as the stage-object batcher does.
    void Contact(const Val& player, int frames = 1) {
        for (int n = 0; n < frames; ++n) {
            Touch(player, cannon, a::pCannon);
            for (kwl::Var* v : {&reFireDelay, &isFiring, &fire_Lock, &angle_Delay}) {
                Of(cannon)[*v] = frame->Call(fn::clamp, Of(cannon)[*v] - 1, 0, 9999);
            }
        }
    }
    Val one, two, cannon;
};

TEST_F(PlayerCannon, EntryPullsEveryPlayerIntoTheSeatAndHoldsThem) {
    Touch(one, cannon, a::pCannon);
    EXPECT_EQ(V(cannon, isActive), 1);
    EXPECT_EQ(V(cannon, lock_Cannon), 1);
    EXPECT_EQ(V(cannon, fire_Lock), 4.5);
    EXPECT_EQ(V(cannon, angle_MoveDelay), 2);
    EXPECT_NEAR(V(cannon, squish_XScale), 1.25, 1e-9);
    // A seventh of the way to the seat (the cannon's x), both players.
    EXPECT_NEAR(V(one, x), 300 - 100.0 / 7, 1e-4);
    EXPECT_NEAR(V(two, x), 100 + 100.0 / 7, 1e-4);
    EXPECT_EQ(V(one, y), 112);  // already within 20 pixels of the seat's height
    for (const Val& p : {one, two}) {
        EXPECT_EQ(V(p, state), 7);
        EXPECT_EQ(V(p, onGround), 1);
        EXPECT_TRUE(Eq(Of(p)[state_CANNON_ID], cannon));
        EXPECT_EQ(V(p, invincibility), 3);  // apart from the partner
        EXPECT_EQ(V(p, buffer_TagTeam), 9999);
    }
    EXPECT_TRUE(Called("sfx_Play(143,90,0,u,u,u,u,u,u)"));
    EXPECT_TRUE(Called("reset_PlayerState(0,u,u,u,u,u,u,0,u,u)"));
    EXPECT_TRUE(Called("gamepad_Vibrate(0.3,0.3,0.2)"));
    EXPECT_EQ(V(one, depth), 50);
    EXPECT_EQ(V(two, depth), 0);  // only the touching player's depth is set
    // Within 20 pixels each snaps onto the seat; held, no second entry sound.
    Forget();
    Contact(one, 12);
    EXPECT_EQ(V(one, x), 201);
    EXPECT_EQ(V(one, y), 112);
    EXPECT_EQ(V(two, x), 201);
    EXPECT_EQ(CallsOf("sfx_Play"), 0);
    // Together on the seat, the tag-team buffer clears.
    EXPECT_EQ(V(one, buffer_TagTeam), 0);
    EXPECT_EQ(V(one, hold_TagTeam_Lock), 0);
    // A second cannon cannot be entered meanwhile.
    Val second = Placed(400, 100, a::pCannon);
    Forget();
    Touch(one, second, a::pCannon);
    EXPECT_EQ(V(second, isActive), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayerCannon, NothingHappensInAMothHuntAPauseOrADisabledCannon) {
    struct Case {
        const char* what;
        kwl::Global* flag;
        kwl::Var* cannonVar;
    };
    const Case cases[] = {{"moth hunt", nullptr, nullptr},
                          {"players paused", &g::pause_Player, nullptr},
                          {"ignores players", nullptr, &ignorePlayer},
                          {"refiring delay", nullptr, &reFireDelay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.flag == nullptr && c.cannonVar == nullptr) global[g::mothMode][0] = 1;
        if (c.flag != nullptr) global[*c.flag] = 1;
        if (c.cannonVar != nullptr) Of(cannon)[*c.cannonVar] = 1;
        Touch(one, cannon, a::pCannon);
        EXPECT_EQ(V(cannon, isActive), 0);
        EXPECT_EQ(V(one, x), 300);
        EXPECT_TRUE(Calls().empty());
        global[g::mothMode][0] = 0;
        if (c.flag != nullptr) global[*c.flag] = 0;
        if (c.cannonVar != nullptr) Of(cannon)[*c.cannonVar] = 0;
    }
    // Only the player in control, or the turtle its partner throws in, gets in.
    Touch(two, cannon, a::pCannon);
    EXPECT_EQ(V(cannon, isActive), 0);
    Of(two)[isTurtle] = 1;
    Of(one)[substate_THROW_PLAYER] = 1;
    Touch(two, cannon, a::pCannon);
    EXPECT_EQ(V(cannon, isActive), 1);
}

TEST_F(PlayerCannon, AManualCannonFiresOnAFreshJumpAtAnEndOfItsSwing) {
    // The jump that ended in the cannon must be let go first.
    Of(one)[act_Jump] = 1;
    Contact(one, 14);
    EXPECT_EQ(V(cannon, fire_Countdown), 0);
    Of(one)[act_Jump] = 0;
    Contact(one);
    EXPECT_EQ(V(cannon, lock_Cannon), 0);
    // Between whole degrees, or between the ends of a fixed swing: no shot.
    Of(one)[act_Jump] = 1;
    Of(cannon)[angle_Current] = 45.5;
    Contact(one);
    EXPECT_EQ(V(cannon, fire_Countdown), 0);
    Of(cannon)[angle_Current] = 46;
    Of(cannon)[angle_Start] = 30;
    Of(cannon)[angle_Finish] = 60;
    Contact(one);
    EXPECT_EQ(V(cannon, fire_Countdown), 0);
    Of(cannon)[angle_Current] = 60;
    Contact(one);
    EXPECT_EQ(V(cannon, fire_Countdown), 1);
    // The next frame of contact fires: everyone launched, the touching
    // player given the cannon's direction and distance.
    Of(cannon)[fire_Direction_H] = 1;
    Of(cannon)[fire_Direction_V] = -1;
    Of(cannon)[groundLock] = 1;
    Forget();
    Touch(one, cannon, a::pCannon);
    EXPECT_EQ(V(one, state), 8);
    EXPECT_EQ(V(two, state), 8);
    EXPECT_EQ(V(one, fire_Direction_H), 1);
    EXPECT_EQ(V(one, fire_Direction_V), -1);
    EXPECT_NEAR(V(one, fire_Distance_Max), 50.0 / 3, 1e-9);
    EXPECT_EQ(V(one, fire_Distance), 0);
    EXPECT_EQ(V(one, substate_CANNON_POUNDLOCK), 9);
    EXPECT_EQ(V(one, substate_CANNON_GROUNDLOCK), 1);
    EXPECT_EQ(V(one, onGround), 0);
    EXPECT_EQ(V(one, state_CANNON_ID), -4);
    EXPECT_EQ(V(one, cannon_TrailTimer), 4);
    EXPECT_EQ(V(two, fire_Distance_Max), 0);  // only the touching player is given the launch
    EXPECT_EQ(V(cannon, reFireDelay), 30);
    EXPECT_EQ(V(cannon, isFiring), 30);
    EXPECT_EQ(V(cannon, isActive), 0);
    EXPECT_EQ(V(cannon, afterFire), 1);
    EXPECT_EQ(V(cannon, angle_ReturnPause), 20);
    EXPECT_NEAR(V(cannon, squish_XScale), 1.35, 1e-9);
    EXPECT_TRUE(Called("screenshake_Impact(-4.5,4.5)"));
    EXPECT_TRUE(Called("gamepad_Vibrate(1,1,0.2)"));
    EXPECT_TRUE(Called("sfx_Play(144,90,0,0.7,u,u,u,u,u)"));
    EXPECT_EQ(Count(304), 2);
    // Locked: the next frames of contact do nothing.
    Forget();
    Touch(one, cannon, a::pCannon);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayerCannon, AnAutomaticCannonCountsDownAtTheEndOfItsSwingAndJumpHurriesIt) {
    Of(cannon)[fire_Auto] = 1;
    Of(cannon)[angle_Start] = 30;
    Of(cannon)[angle_Finish] = 60;
    Of(cannon)[angle_Current] = 30;
    Contact(one, 12);
    // Once the lock ran out the countdown starts, counting only at the finish.
    EXPECT_EQ(V(cannon, isAutofiring), 1);
    EXPECT_EQ(V(cannon, fire_Countdown), 24);
    Contact(one, 3);
    EXPECT_EQ(V(cannon, fire_Countdown), 24);
    Of(cannon)[angle_Current] = 60;
    Contact(one, 3);
    EXPECT_EQ(V(cannon, fire_Countdown), 21);
    // Jump cuts it to 8 at an end of the swing, to 2 elsewhere.
    Of(one)[act_Jump] = 1;
    Contact(one);
    EXPECT_EQ(V(cannon, fire_Countdown), 8);
    Of(cannon)[angle_Current] = 45;
    Contact(one);
    EXPECT_EQ(V(cannon, fire_Countdown), 2);
    // Unless the cannon says jump does not hurry it.
    Of(cannon)[fire_Countdown] = 20;
    Of(cannon)[removeHold] = 1;
    Contact(one);
    EXPECT_EQ(V(cannon, fire_Countdown), 20);
}

TEST_F(PlayerCannon, EarlyStagesPromptForJumpAfterTwoSecondsInAManualCannon) {
    global[g::stageNumber] = 5;
    // Counted from the frame the entry lock has run out.
    Contact(one, 125);
    EXPECT_EQ(CallsOf("player_ButtonPrompt"), 0);
    EXPECT_EQ(V(cannon, timeCollided), 120);
    Contact(one, 2);
    EXPECT_EQ(CallsOf("player_ButtonPrompt"), 2);
    EXPECT_TRUE(Called("player_ButtonPrompt(157,u,-40)"));
}

TEST_F(PlayerCannon, TheMuzzleFlashTurnsWithTheAimAndMutedCannonsStayQuiet) {
    // Aim in sixteenths of a turn: straight or diagonal sprites, quarter turns.
    struct Case {
        double aim;
        int32_t second;
        double turn;
    };
    const Case cases[] = {{67.5, 2072, 0}, {112.5, 2072, 90}, {135, 2070, 90}, {337.5, 2072, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        frame->Call(fn::instance_destroy, Obj(304));
        Of(cannon)[angle_Current] = c.aim;
        Of(cannon)[fire_Countdown] = 1;
        Of(one)[baseState] = 7;
        Of(cannon)[isActive] = 1;
        Touch(one, cannon, a::pCannon);
        ASSERT_EQ(Count(304), 2);
        std::vector<std::pair<double, double>> flashes;
        for (auto each : frame->With(Obj(304))) {
            flashes.push_back({ToReal(frame->Call(fn::real, frame->self[sprite_index])), ToReal(frame->self[image_angle])});
        }
        std::vector<std::pair<double, double>> expected{{2071, c.turn}, {c.second, c.turn}};
        std::sort(flashes.begin(), flashes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(flashes, expected);
        Of(cannon)[reFireDelay] = 0;
        Of(cannon)[isFiring] = 0;
    }
    // Mute 1: the shot's sound and shake, no entry sound; mute 2: neither.
    for (double mute : {1.0, 2.0}) {
        SCOPED_TRACE(mute);
        Forget();
        Of(cannon)[names::mute] = mute;
        Of(one)[baseState] = 0;
        Of(cannon)[isActive] = 0;
        Touch(one, cannon, a::pCannon);
        EXPECT_EQ(CallsOf("sfx_Play(143"), 0);
        Of(cannon)[fire_Countdown] = 1;
        Touch(one, cannon, a::pCannon);
        EXPECT_EQ(CallsOf("sfx_Play(144"), mute < 2 ? 1 : 0);
        EXPECT_EQ(CallsOf("screenshake_Impact"), mute < 2 ? 1 : 0);
        Of(cannon)[reFireDelay] = 0;
        Of(cannon)[isFiring] = 0;
    }
    // In front-end rooms the shot arms the file-select holder's alarm and
    // entry is silent.
    global[g::stageType] = 1;
    // The holder's set-up leaves the players' gamepads alone (flag 2).
    for (auto each : frame->With(Obj(a::pPlayer))) frame->self[flag_GamepadInput] = 2;
    Val holder = Create(0, 0, 290);
    Of(cannon)[names::mute] = 0;
    Of(one)[baseState] = 0;
    Forget();
    Touch(one, cannon, a::pCannon);
    EXPECT_EQ(CallsOf("sfx_Play(143"), 0);
    Of(cannon)[fire_Countdown] = 1;
    Touch(one, cannon, a::pCannon);
    EXPECT_EQ(Real(Of(holder)[names::alarm][0]), 6);
}

// ---- the hurt actor ----

class PlayerHurt : public PlayerContact {
protected:
    void SetUp() override {
        PlayerContact::SetUp();
        for (auto [script, recorder] : std::initializer_list<std::pair<kwl::Script*, KwlRoutine>>{
                 {&sound_Damage, pctest_sound_Damage},
                 {&player_ClearSounds, pctest_player_ClearSounds},
                 {&reset_Piggyback, pctest_reset_Piggyback},
                 {&set_Mount, pctest_set_Mount},
                 {&player_TagTeam, pctest_player_TagTeam},
                 {&pause_Target, pctest_pause_Target},
                 {&game_Save, pctest_game_Save},
                 {&player_InheritStats, pctest_player_InheritStats},
                 {&action_Jump, pctest_action_Jump},
                 {&action_Attack, pctest_action_Attack},
                 {&reset_DropDash, pctest_reset_DropDash},
                 {&reset_GroundPound, pctest_reset_GroundPound},
                 {&reset_Climb, pctest_reset_Climb},
                 {&tradeControl, pctest_tradeControl},
                 {&cutscene, pctest_cutscene},
                 {&pauseSet, pctest_pauseSet},
                 {&sfx_Play, pctest_sfx_Play},
                 {&collision_Actor, pctest_collision_Actor},
                 {&check_State_BUCKET, pctest_check_State_BUCKET}}) {
            Record(*script, recorder);
        }
        g_pcReturns["check_State_BUCKET"] = 0;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::option_Controls_Multiplayer_TagTeam] = 0;
        global[g::player_MountTransformation] = 0;
        global[g::gameplay_Player_BothAlive] = 0;
        global[g::modifier_Chaos_SIZE_X] = 1;
        global[g::modifier_Chaos_SIZE_Y] = 1;
        global[g::gravity] = 0.27;
        struck = Character(100, 100, 0);
        partner = Character(140, 100, 1);
        Link(struck, partner);
        Of(partner)[isPlayer] = 0;
        Of(partner)[isCompanion] = 1;
    }
    Val Character(double x, double y, int32_t number) {
        Val p = Body(x, y, number);
        Of(p)[player_Character] = number;
        Of(p)[isTurtle] = number;
        Of(p)[isDuck] = 1 - number;
        Of(p)[object_Direction] = -1;
        Of(p)[direction_V] = 1;
        Of(p)[invincibility_Window] = 90;
        for (kwl::Var* v : {&isExposed, &isMultiplayer, &onGround, &wasClimbing_H, &wasClimbing_V, &hold_Jump_Lock,
                            &pause_Impact, &cooldown_Waterline, &sfx_Action}) {
            Of(p)[*v] = 0;
        }
        Of(p)[object_Width] = 16;
        Of(p)[object_Height] = 16;
        for (auto each : frame->With(p)) frame->Call(collision_Lists);
        return p;
    }
    // The hurt actor as the damage script makes it for the struck player.
    Val Knock() {
        Val actor = Create(-50, -50, a::oPlayer_Damage);
        Of(actor)[collisionTarget] = struck;
        Of(actor)[otherPlayer] = partner;
        Of(actor)[startX] = V(struck, x);
        Of(actor)[startY] = V(struck, y) - 8;
        return actor;
    }
    void SetUpStep(const Val& actor) { Perform(actor, 2, 0); }
    void EndStep(const Val& actor, int frames = 1) {
        for (int n = 0; n < frames; ++n) Perform(actor, 3, 2);
    }
    std::string Id(const Val& v) { return std::to_string(ToInt(v)); }
    Val struck, partner;
};

TEST_F(PlayerHurt, TheSetUpStandsInForTheStruckPlayerAndHandsItsMountToThePartner) {
    Of(struck)[state_MOUNT_ID] = Obj(476);
    Val actor = Knock();
    EXPECT_EQ(V(actor, init), 0);
    EXPECT_EQ(Real(Of(actor)[names::alarm][0]), 1);
    SetUpStep(actor);
    EXPECT_EQ(V(actor, init), 1);
    EXPECT_EQ(V(actor, x), 100);
    EXPECT_EQ(V(actor, y), 92);
    EXPECT_EQ(V(actor, thisY), 92);
    EXPECT_EQ(V(actor, object_Direction), -1);
    EXPECT_EQ(V(actor, image_xscale), -1);
    EXPECT_EQ(V(actor, speed_V), -1.4);
    EXPECT_EQ(V(actor, isCompanion), 1);
    EXPECT_EQ(V(actor, duration_HitStun), 18);
    // The struck player's sound; its mount to the partner; the characters
    // traded; the partner hidden; the game paused on the hit.
    EXPECT_TRUE(Called("sound_Damage(0)"));
    const List handOver{"set_Mount(476,u,u)", "set_Mount(-4,u,u)", "player_TagTeam()", "pause_Target(1,0,1,u)"};
    List seen;
    for (const std::string& c : g_pcCalls) {
        if (std::find(handOver.begin(), handOver.end(), c) != handOver.end()) seen.push_back(c);
    }
    EXPECT_EQ(seen, handOver);
    EXPECT_EQ(V(partner, image_alpha), 0);
    EXPECT_TRUE(Called("game_Save(u,u,u)"));
    for (const Val& p : {struck, partner}) EXPECT_EQ(V(p, invincibility), 90);
    // The mounts 549 and 1099 stay with the struck player.
    for (int32_t kept : {549, 1099}) {
        Forget();
        Of(struck)[state_MOUNT_ID] = Obj(kept);
        SetUpStep(Knock());
        EXPECT_EQ(CallsOf("set_Mount"), 0) << kept;
        EXPECT_TRUE(Called("player_TagTeam()"));
    }
    // An exposed player is only hidden and stops following.
    Forget();
    Of(struck)[isExposed] = 1;
    Of(struck)[isCompanion] = 1;
    Of(struck)[image_alpha] = 1;
    SetUpStep(Knock());
    EXPECT_EQ(V(struck, image_alpha), 0);
    EXPECT_EQ(V(struck, isCompanion), 0);
    EXPECT_EQ(CallsOf("player_TagTeam"), 0);
    EXPECT_EQ(CallsOf("pause_Target"), 0);
}

TEST_F(PlayerHurt, TheCountSlidesTheStruckPlayerBackAndPutsItBackInPlay) {
    Val actor = Knock();
    SetUpStep(actor);
    Val region = Placed(-200, -200, 1122);
    Of(region)[image_xscale] = 100;
    Of(region)[image_yscale] = 100;
    // The struck player has wandered off meanwhile.
    Of(struck)[x] = 154;
    Of(struck)[y] = 92 + 36;
    Of(struck)[image_alpha] = 0;
    EndStep(actor, 18);
    EXPECT_EQ(V(actor, image_blend), 16777215);
    EndStep(actor);
    EXPECT_EQ(V(actor, image_blend), ToReal(frame->Call(fn::make_colour_hsv, 0, 0, 175)));  // grey from h = 18
    EndStep(actor, 17);
    EXPECT_EQ(V(struck, x), 154);
    EndStep(actor);  // h = 36: the slide starts
    EXPECT_EQ(V(struck, image_alpha), 1);
    EXPECT_EQ(V(struck, object_Sprite), 72);
    EXPECT_NEAR(V(struck, x), 154 - 54.0 / 18, 1e-4);
    EXPECT_NEAR(V(struck, y), 128 - 36.0 / 18, 1e-4);
    EndStep(actor, 9);
    EXPECT_NEAR(V(struck, x), 154 - 10 * 54.0 / 18, 1e-4);
    EXPECT_EQ(CallsOf("action_Jump"), 0);
    // h = 46: the count is over and the finish runs in the same end step.
    Forget();
    EndStep(actor);
    EXPECT_EQ(V(actor, h), 9999);
    EXPECT_EQ(V(struck, x), 100);
    EXPECT_EQ(V(struck, y), 92);
    EXPECT_EQ(V(partner, isCompanion), 0);
    EXPECT_EQ(V(actor, invincibility), 3);
    EXPECT_EQ(Calls(), (List{"collision_Actor(1,u,u,u,u,u,u,u)", "collision_Actor(0,u,u,u,u,u,u,u)",
                             "check_State_BUCKET(u)", "check_State_BUCKET(" + Id(partner) + ")",
                             "action_Jump(0.5,u)", "reset_DropDash(u)", "reset_GroundPound(u)", "reset_Climb(u,u)",
                             "cutscene(0,0)", "pauseSet(0,0)"}));
    // The body lives on while it is in the keeping region, and goes once it has left it.
    EndStep(actor, 3);
    EXPECT_TRUE(Active(actor));
    frame->Call(fn::instance_destroy, region);
    EndStep(actor);
    EXPECT_FALSE(Active(actor));
}

TEST_F(PlayerHurt, TheExitMoveFollowsTheJumpHeldTheAttackMadeOrTheGround) {
    struct Case {
        const char* what;
        double base, jump, ground;
        List move;
    };
    const Case cases[] = {
        {"attacking", 1, 0, 0, {"action_Attack(u)"}},
        {"attacking, jump held", 1, 1, 0, {"action_Jump(1,u)"}},
        {"on the ground", 0, 0, 1, {}},
        {"in a cannon's hands", 8, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Of(struck)[baseState] = c.base;
        Of(struck)[speed_V] = 3;
        Val actor = Knock();
        SetUpStep(actor);
        Of(struck)[act_Jump] = c.jump;
        Of(struck)[onGround] = c.ground;
        Of(actor)[h] = 46;
        Forget();
        EndStep(actor);
        List moves;
        for (const std::string& call : g_pcCalls) {
            if (call.rfind("action_", 0) == 0) moves.push_back(call);
        }
        EXPECT_EQ(moves, c.move);
        if (c.base == 1 && c.jump == 0) EXPECT_EQ(V(struck, speed_V), -1);
        if (c.ground == 1) EXPECT_EQ(V(struck, speed_V), 0);
        EXPECT_EQ(CallsOf("reset_DropDash"), c.base == 8 ? 0 : 1);
        frame->Call(fn::instance_destroy, actor);
    }
}

TEST_F(PlayerHurt, AnUpsideDownPlayerIsNeitherSlidNorPutBack) {
    Of(struck)[direction_V] = 0;
    Val actor = Knock();
    SetUpStep(actor);
    EXPECT_EQ(V(partner, direction_V), 0);
    EXPECT_EQ(V(partner, speed_V), -2.8);
    Of(struck)[x] = 160;
    Of(actor)[h] = 35;
    EndStep(actor, 12);
    EXPECT_EQ(V(actor, h), 9999);
    EXPECT_EQ(V(struck, x), 160);
}

TEST_F(PlayerHurt, TagTeamPlayFreezesEveryoneAndWaitsForThePartnersJump) {
    global[g::option_Controls_Multiplayer] = 1;
    global[g::option_Controls_Multiplayer_TagTeam] = 1;
    Of(struck)[state] = 7;
    Val actor = Knock();
    SetUpStep(actor);
    // Two-player control hands nothing over; a player held in a cannon is inherited.
    EXPECT_TRUE(Called("player_InheritStats(u,u,0)"));
    EXPECT_EQ(CallsOf("player_TagTeam"), 0);
    EXPECT_EQ(CallsOf("set_Mount"), 0);
    EXPECT_TRUE(Called("pause_Target(1,0,1,u)"));
    // From h = 9 the players stand frozen and the count runs twice as fast.
    EndStep(actor, 9);
    EXPECT_EQ(V(actor, h), 9);
    Of(partner)[image_speed] = 1;
    EndStep(actor);
    EXPECT_EQ(V(actor, h), 11);
    EXPECT_EQ(V(partner, image_speed), 0);
    EXPECT_EQ(CallsOf("collision_Actor"), 0);
    // The finish waits for the partner's tag-in.
    Of(partner)[isMultiplayer_Tag] = 1;
    global[g::pause_All] = 1;
    Forget();
    EndStep(actor, 20);
    EXPECT_EQ(V(actor, h), 9999);
    EXPECT_EQ(V(actor, invincibility), -1);
    EXPECT_EQ(CallsOf("action_"), 0);  // two-player control: no exit move
    EndStep(actor, 3);
    EXPECT_EQ(V(actor, invincibility), -1);
    Of(partner)[act_Jump] = 1;
    Of(partner)[sfx_Action] = 5;
    Forget();
    EndStep(actor);
    EXPECT_EQ(V(actor, invincibility), 3);
    EXPECT_EQ(Calls(), (List{"player_InheritStats(" + Id(struck) + ",u,u)", "action_Jump(1,u)",
                             "sfx_Play(356,100,0,0.8,u,u,u,u,u)", "sfx_Play(352,100,0,0.5,5,u,u,u,u)",
                             "cutscene(0,0)", "pauseSet(0,0)"}));
    for (const Val& p : {struck, partner}) EXPECT_EQ(V(p, cooldown_Waterline), 30);
}

// The trade runs on the actor, whose otherPlayer is the partner: the
// partner takes control and the actor's motion, whether or not the struck
// player still held control.
TEST_F(PlayerHurt, InTagTeamPlayTheFinishHandsControlToThePartner) {
    global[g::option_Controls_Multiplayer] = 1;
    global[g::option_Controls_Multiplayer_TagTeam] = 1;
    Unrecord(tradeControl);
    Unrecord(player_InheritStats);
    // What the trade reads of each player besides: its trail and its tag-team buffer.
    for (const Val& p : {struck, partner}) {
        Of(p)[queue_Companion] = frame->Call(fn::ds_queue_create);
        for (kwl::Var* v : {&queue_Companion_Max, &offset_X, &offset_X_Max, &offset_Y}) Of(p)[*v] = 0;
        Of(p)[buffer_TagTeam_Window] = 20;
    }
    for (double struckControl : {1, 0}) {
        SCOPED_TRACE(struckControl);
        // As the damage script leaves them: the struck player is no longer the player.
        Of(struck)[isPlayer] = 0;
        Of(struck)[hasControl] = struckControl;
        Of(struck)[speed_V] = 3;
        Of(partner)[isPlayer] = 0;
        Of(partner)[isCompanion] = 1;
        Of(partner)[hasControl] = 0;
        Of(partner)[isMultiplayer_Tag] = 1;
        Of(partner)[speed_V] = 0;
        Val actor = Knock();
        SetUpStep(actor);
        Of(actor)[h] = 46;
        const int before = Error_ReportCount();
        EndStep(actor);
        EXPECT_EQ(Error_ReportCount(), before) << Error_LastText();
        EXPECT_EQ(V(actor, invincibility), -1);
        EXPECT_EQ(V(partner, hasControl), 1);
        EXPECT_EQ(V(partner, isPlayer), 1);
        EXPECT_EQ(V(partner, isCompanion), 0);
        EXPECT_EQ(V(partner, speed_V), V(actor, speed_V));
        EXPECT_EQ(V(struck, hasControl), struckControl);
        EXPECT_EQ(V(struck, isPlayer), 0);
        EXPECT_EQ(V(struck, speed_V), 3);
        frame->Call(fn::instance_destroy, actor);
    }
}

TEST_F(PlayerHurt, TheSetUpFreesTheStruckPlayerFromSolidsOrLeavesItWhereItWas) {
    // Solids as rows of pixels [top, bottom) across the struck player's
    // column; the player's 16-pixel mask starts at y 100.
    struct Band {
        double top, bottom;
    };
    struct Case {
        const char* what;
        std::vector<Band> solids;
        double y;
    };
    const Case cases[] = {
        {"sunk into the floor: lifted onto it", {{108, 140}}, 92},
        {"a ceiling pressing on its head: pushed down", {{90, 102}}, 102},
        // The floor keeps sending it up into a ceiling too thin to count as
        // solid far above, the ceiling back down onto the floor.
        {"squeezed under a thin ceiling: left where it was", {{98, 103}, {121, 140}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Val> made;
        for (const Band& band : c.solids) {
            Val solid = Create(90, band.top, a::pCollision);
            Of(solid)[sprite_index] = Spr(kBox);
            Of(solid)[collisionType] = 0;
            Of(solid)[ignoreMount] = -1;
            Of(solid)[image_xscale] = 3;
            Of(solid)[image_yscale] = (band.bottom - band.top) / 16;
            made.push_back(solid);
        }
        Of(struck)[y] = 100;
        Val actor = Knock();
        SetUpStep(actor);
        EXPECT_EQ(V(struck, y), c.y);
        frame->Call(fn::instance_destroy, actor);
        for (const Val& solid : made) frame->Call(fn::instance_destroy, solid);
    }
}

TEST_F(PlayerHurt, TheFinishLiftsThePauseOnlyWhenNoPlayerIsAnimating) {
    Val actor = Knock();
    SetUpStep(actor);
    Of(partner)[isAnimating] = 1;
    Of(actor)[h] = 46;
    Forget();
    EndStep(actor);
    EXPECT_EQ(V(actor, invincibility), 3);
    EXPECT_EQ(CallsOf("cutscene"), 0);
    EXPECT_EQ(CallsOf("pauseSet"), 0);
}

// The hit comes during a step: the actor's end step runs in that frame,
// before its alarm has set it up.
TEST_F(PlayerHurt, TheEndStepsBeforeTheSetUpLeaveTheCountAlone) {
    Val actor = Knock();
    const int before = Error_ReportCount();
    EndStep(actor, 2);
    EXPECT_EQ(Error_ReportCount(), before) << Error_LastText();
    EXPECT_EQ(V(actor, init), 0);
    EXPECT_EQ(V(actor, h), 0);
    EXPECT_EQ(Calls(), List{});
    SetUpStep(actor);
    EndStep(actor);
    EXPECT_EQ(V(actor, h), 1);
    EXPECT_EQ(Error_ReportCount(), before) << Error_LastText();
}

// ---- the knocked-out body ----

class KnockedOutBody : public PlayerHurt {
protected:
    void SetUp() override {
        PlayerHurt::SetUp();
        Of(struck)[isExposed] = 1;  // no slide back to mind
        Of(struck)[object_Direction] = 1;
        actor = Knock();
        SetUpStep(actor);
        Of(actor)[h] = 9;
        Forget();
    }
    Val actor;
};

TEST_F(KnockedOutBody, ItHopsThenDriftsInItsFacingAndPosesByItsMotion) {
    // While the hop rises the body does not drift.
    int frames = 0;
    while (V(actor, speed_V) < 0) {
        EndStep(actor);
        EXPECT_EQ(V(actor, speed_H), 0);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EndStep(actor);
    EXPECT_EQ(V(actor, speed_H), 0.5);
    EXPECT_EQ(V(actor, image_xscale), 1);
    // Falling right it takes pose 51 from 1.45 on, on the ground.
    Of(actor)[onGround] = 1;
    EndStep(actor, 2);
    EXPECT_EQ(V(actor, speed_H), 1.5);
    EXPECT_EQ(V(actor, object_Sprite), 51);
    // In the air: rising 42, falling fast 23, both one-shot.
    Of(actor)[onGround] = 0;
    Of(actor)[speed_V] = 2;
    EndStep(actor);
    EXPECT_EQ(V(actor, object_Sprite), 23);
    EXPECT_EQ(V(actor, sprite_Loop), 0);
    EXPECT_EQ(V(actor, object_Hitbox), 35);
    EXPECT_EQ(V(actor, speed_V), 2.27);
    // The fall is capped at 4, the drift at 2.9.
    Of(actor)[speed_V] = 3.9;
    EndStep(actor, 4);
    EXPECT_EQ(V(actor, speed_V), 4);
    EXPECT_EQ(V(actor, speed_H), 2.9);
    // Falling left it never takes pose 51.
    Of(actor)[object_Direction] = -1;
    Of(actor)[speed_H] = -2.9;
    Of(actor)[onGround] = 1;
    EndStep(actor);
    EXPECT_EQ(V(actor, object_Sprite), 72);
    EXPECT_EQ(V(actor, sprite_Loop), 1);
    EXPECT_EQ(V(actor, image_xscale), -1);
}

TEST_F(KnockedOutBody, FiveHitsInARowLiftItOverTheObstacle) {
    g_pcReturns["collision_Actor"] = 1;
    Of(actor)[speed_V] = 0;
    Of(actor)[speed_H] = 1;
    for (int hit = 1; hit <= 4; ++hit) {
        Forget();
        EndStep(actor);
        EXPECT_EQ(V(actor, stuck_Count), hit);
        EXPECT_EQ(CallsOf("collision_Actor(0"), 1);
    }
    const double before = V(actor, y);
    Forget();
    EndStep(actor);
    EXPECT_EQ(V(actor, stuck_Count), 5);
    EXPECT_EQ(CallsOf("collision_Actor(0"), 0);  // no vertical pass
    EXPECT_NEAR(V(actor, y) - before, -1.4 * 3, 1e-4);  // lifted by a bounce's height
    // Hit-free frames bring the count back under five.
    g_pcReturns["collision_Actor"] = 0;
    Forget();
    EndStep(actor);
    EXPECT_EQ(V(actor, stuck_Count), 4);
    EXPECT_EQ(CallsOf("collision_Actor(0"), 1);
}

TEST_F(KnockedOutBody, AnAbsorberWithinReachTakesItInAndItFadesOnIt) {
    const double bodyX = V(actor, x), bodyY = V(actor, y);
    Val far = Placed(bodyX + 150.01, bodyY, a::oHeal);
    EndStep(actor);
    EXPECT_EQ(CallsOf("collision_Actor"), 2);  // still falling
    Of(far)[x] = V(actor, x) + 150;
    Of(far)[y] = V(actor, y);
    Forget();
    const double x0 = V(actor, x);
    EndStep(actor);
    EXPECT_EQ(CallsOf("collision_Actor"), 0);
    EXPECT_NEAR(V(actor, x) - x0, 2.9 * 1.5, 1e-4);  // far: the fast approach
    EXPECT_EQ(V(actor, image_alpha), 1);
    // Close by it eases in, snaps within 1.45 and only then fades, by 0.1 a frame.
    int frames = 0;
    while (V(actor, image_alpha) >= 1 && frames < 200) {
        EndStep(actor);
        ++frames;
    }
    EXPECT_EQ(V(actor, x), V(far, x));
    EXPECT_NEAR(V(actor, image_alpha), 0.9, 1e-6);
    EndStep(actor, 8);
    EXPECT_TRUE(Active(actor));
    EndStep(actor, 2);
    EXPECT_FALSE(Active(actor));
}

TEST_F(KnockedOutBody, APartlyFadedBodyFadesOutAndBothPlayersAliveEndIt) {
    Of(actor)[image_alpha] = 0.9;
    EndStep(actor, 3);
    EXPECT_NEAR(V(actor, image_alpha), 0.15, 1e-6);
    EXPECT_TRUE(Active(actor));
    EndStep(actor);
    EXPECT_FALSE(Active(actor));
    Val again = Knock();
    SetUpStep(again);
    Of(again)[h] = 9;
    global[g::gameplay_Player_BothAlive] = 1;
    EndStep(again);
    EXPECT_FALSE(Active(again));
}

// ---- the mount parent ----

class MountParent : public PlayerContact {
protected:
    void SetUp() override {
        PlayerContact::SetUp();
        RECORD(collision_Actor);
        RECORD(achievement_Update);
        RECORD(player_Mount);
        global[g::timer_Wave_2] = 0;
        global[g::room_KillPlane] = 500;
        global[g::gravity] = 0.27;
        global[g::modifier_Chaos_SIZE_X] = 1;
        global[g::modifier_Chaos_SIZE_Y] = 1;
    }
    // An idle mount of the kind standing at (x, y).
    Val Mount(int32_t kind, double x = 200, double y = 100) {
        Val m = Placed(x, y, kind);
        Of(m)[onGround] = 1;
        Of(m)[onMovingPlatform] = 0;
        Of(m)[pausePlatforms] = 0;
        Of(m)[object_Direction] = 1;
        Of(m)[image_xscale] = 1;
        Of(m)[isTurning] = 0;
        Of(m)[buffer_Rebound] = 0;
        return m;
    }
    // One step of the mount (its step event), with its speed afterwards.
    void StepOf(const Val& m, int frames = 1) {
        for (int n = 0; n < frames; ++n) Perform(m, 3, 0);
    }
    bool SpriteIs(const Val& m, int32_t sprite) { return Eq(Of(m)[sprite_index], Spr(sprite)); }
};

TEST_F(MountParent, AMountIsSetUpWithItsKindAndItsMask) {
    Val m = Create(200, 100, 547);
    const Val sprite = Val(Of(m)[sprite_index]);
    EXPECT_TRUE(Eq(Of(m)[state_MOUNT_ID], Obj(547)));
    EXPECT_TRUE(Eq(Of(m)[mountMask], sprite));
    EXPECT_EQ(V(m, maxSpeed_H), 2.9375);
    EXPECT_EQ(V(m, mountDepth), 15);
    EXPECT_EQ(V(m, actorType), 3);
    EXPECT_EQ(V(m, image_speed), 1);
    EXPECT_EQ(V(m, isRunning), 0);
    global[g::pause_All] = 1;
    Val paused = Create(200, 100, 547);
    EXPECT_EQ(V(paused, image_speed), 0);
}

TEST_F(MountParent, ARunningMountKeepsItsKindsSpeed) {
    struct Case {
        const char* what;
        int32_t kind;
        double speed, facing, turning, inWater;
        double expectSpeed, expectScale;
        int32_t sprite;
    };
    const Case cases[] = {
        {"charger at rest", 476, 0, 1, 0, 0, 0, 1, 581},
        {"charger going left", 476, -1.2, 1, 0, 0, -2.65, -1, 581},
        {"charger turning", 476, 1, 1, 5, 0, 2.65 * 0.8, 1, 554},
        {"flyer from a standstill facing left", 1099, 0, -1, 0, 0, -2, -1, 257},
        {"runner held to the limit", 549, 1, 1, 0, 0, 2.9375, 1, 808},
        {"runner turning, still above the limit", 549, 1, 1, 5, 0, 2.9375, 1, 788},
        {"walker", 547, -0.5, 1, 0, 0, -2, -1, 721},
        {"swimmer on land", 199, 1, 1, 0, 0, 0, 1, 849},
        {"swimmer in water", 199, 1, 1, 0, 1, 2, 1, 849},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val m = Mount(c.kind);
        Of(m)[isRunning] = 1;
        Of(m)[speed_H] = c.speed;
        Of(m)[speed_V] = 0;
        Of(m)[object_Direction] = c.facing;
        Of(m)[image_xscale] = c.facing;
        Of(m)[isTurning] = c.turning;
        Val water;
        if (c.inWater > 0) water = Placed(200, 100, 1156);
        StepOf(m);
        EXPECT_NEAR(V(m, speed_H), c.expectSpeed, 1e-9);
        if (c.turning <= 3) EXPECT_EQ(V(m, image_xscale), c.expectScale);
        EXPECT_TRUE(SpriteIs(m, c.sprite)) << ToReal(frame->Call(fn::real, Of(m)[sprite_index]));
        frame->Call(fn::instance_destroy, m);
        if (c.inWater > 0) frame->Call(fn::instance_destroy, water);
    }
}

TEST_F(MountParent, RunningFlyersFeelNoGravityAndTheSwimmerCannotRiseOutOfWater) {
    Val flyer = Mount(1099);
    Of(flyer)[isRunning] = 1;
    Of(flyer)[speed_V] = -3;
    StepOf(flyer);
    EXPECT_EQ(V(flyer, speed_V), -0.8);  // held within [-2, 2], then the flyer's own limit
    Val swimmer = Mount(199);
    Of(swimmer)[isRunning] = 1;
    Of(swimmer)[speed_V] = -1;
    Of(swimmer)[inherit_Speed_V] = -1;
    StepOf(swimmer);
    EXPECT_EQ(V(swimmer, speed_V), 0);
    EXPECT_EQ(V(swimmer, inherit_Speed_V), 0);
    // Knocked off (2): running from the first step on.
    Val walker = Mount(547);
    Of(walker)[isRunning] = 2;
    Of(walker)[speed_H] = 1;
    Of(walker)[speed_V] = 0;
    StepOf(walker);
    EXPECT_EQ(V(walker, isRunning), 1);
    EXPECT_NEAR(V(walker, speed_V), 0.27, 1e-9);
}

TEST_F(MountParent, ATurnKeepsTheFacingAboveThreeSteps) {
    for (double turning : {4.0, 3.0}) {
        Val m = Mount(476);
        Of(m)[isRunning] = 1;
        Of(m)[speed_H] = -1;
        Of(m)[isTurning] = turning;
        StepOf(m);
        EXPECT_EQ(V(m, image_xscale), turning > 3 ? 1 : -1) << turning;
        EXPECT_EQ(V(m, isTurning), turning - 1);
    }
}

TEST_F(MountParent, AnIdleMountDriftsOnItsHandedSpeedAndStopsAfterTwoGroundedSteps) {
    Val m = Mount(547);
    Of(m)[inherit_Speed_H] = 2;
    StepOf(m);
    EXPECT_EQ(V(m, groundStop), 1);
    EXPECT_NEAR(V(m, speed_H), 2 * 0.95, 1e-9);
    EXPECT_TRUE(SpriteIs(m, 691));
    StepOf(m);
    EXPECT_EQ(V(m, groundStop), 2);
    EXPECT_NEAR(V(m, speed_H), 2 * 0.95 * 0.95, 1e-9);
    StepOf(m);
    EXPECT_EQ(V(m, speed_H), 0);
    EXPECT_EQ(V(m, inherit_Speed_H), 0);
    // Out of water it falls at the run's gravity up to 3.2; in water slowly,
    // the swimmer no faster than the gravity value itself.
    EXPECT_EQ(V(m, maxSpeed_V), 3.2);
    Of(m)[baseState] = 34;
    StepOf(m);
    EXPECT_EQ(V(m, maxSpeed_V), 1.5);
    EXPECT_EQ(V(m, gravity_Strength), 0.03375);
    Val swimmer = Mount(199);
    Of(swimmer)[baseState] = 34;
    StepOf(swimmer);
    EXPECT_EQ(V(swimmer, maxSpeed_V), 0.27);
}

TEST_F(MountParent, AnIdleMountFallingBelowTheKillPlaneIsLost) {
    Val grounded = Mount(476, 200, 501);
    StepOf(grounded);
    EXPECT_TRUE(Active(grounded));
    Val falling = Mount(476, 200, 501);
    Of(falling)[onGround] = 0;
    StepOf(falling);
    EXPECT_FALSE(Active(falling));
    EXPECT_TRUE(Called("achievement_Update(24)"));
    // A running mount is never lost this way.
    Val running = Mount(476, 200, 501);
    Of(running)[onGround] = 0;
    Of(running)[isRunning] = 1;
    StepOf(running);
    EXPECT_TRUE(Active(running));
}

TEST_F(MountParent, APausedStepOnlyKeepsPlayersSafeFromAKnockedOffMount) {
    Val safe = Body(100, 100, 0);
    Val safer = Body(140, 100, 1);
    Of(safe)[invincibility] = 10;
    Of(safer)[invincibility] = 95;
    for (const Val& p : {safe, safer}) Of(p)[invincibility_Window] = 90;
    Val m = Mount(476);
    Of(m)[isRunning] = 1;
    Of(m)[dismounting] = 5;
    global[g::pause_All] = 1;
    StepOf(m);
    EXPECT_EQ(V(safe, invincibility), 10);
    EXPECT_EQ(V(m, dismounting), 5);  // nothing counts down while paused
    Of(m)[isRunning] = 2;
    StepOf(m);
    EXPECT_EQ(V(safe, invincibility), 90);
    EXPECT_EQ(V(safer, invincibility), 95);
    EXPECT_EQ(CallsOf("collision_Actor"), 0);
    // The end step's draw values are kept up while paused.
    Of(m)[image_alpha] = 0.5;
    Of(m)[chaos_VISIBILITY] = 1;
    Perform(m, 3, 2);
    EXPECT_EQ(V(m, drawAlpha), 0.5);
    EXPECT_EQ(V(m, drawSquish_X), V(m, squish_XScale) * V(m, object_Direction));
}

TEST_F(MountParent, APlayerIsOfferedTheMountOnceItsDismountCoolDownHasRunOut) {
    Val p = Body(200, 90, 0);
    Val m = Mount(476);
    Of(m)[dismounting] = 2;
    StepOf(m);
    Touch(m, p, a::pPlayer);
    EXPECT_EQ(CallsOf("player_Mount"), 0);
    StepOf(m);
    Forget();
    Touch(m, p, a::pPlayer);
    EXPECT_EQ(Calls(), List{"player_Mount(" + std::to_string(ToInt(m)) + ",15)"});
    EXPECT_EQ(g_pcSelves[0], Real(p));
    // Not while the game is paused.
    Forget();
    global[g::pause_All] = 1;
    Touch(m, p, a::pPlayer);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
