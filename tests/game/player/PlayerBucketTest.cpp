// The player batcher's bucket passes and its four minigame modes, pass by
// pass on small rooms: the rider found and drawn behind its bucket, the
// float pass's pause, drift, buoyancy and water contact, the final pass's
// depths, sail, tilt, drawing values, wake and removal; and frame by frame
// the charged jump, the auto-runner, the climbing meter and the swimmer. The
// collision step is a stand-in that moves a player by its speeds onto a
// floor, so each frame's numbers are the mode's own.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/player/oPlayerBatcher.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

struct BucketRecord {
    std::vector<std::string> calls;
    std::set<int> modifiers;
    double floor = 1e9;  // the stand-in collision step stops players here
    bool rebound = false;  // and reverses their horizontal speed when set
    double pushPose = 1;
    int nextSound = 100;
};
BucketRecord* g_rec = nullptr;

std::string Num(double v) {
    if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

}  // namespace

KWL_ROUTINE_NAMED(pbuckettest_Collision, "pbuckettest_Collision", 8) {
    if (Eq(self[object_index], Obj(220))) {
        g_rec->calls.push_back("collide bucket " + Num(ToReal(arg(0))) + " " + Num(ToReal(arg(4))));
        return;
    }
    g_rec->calls.push_back("collide");
    if (g_rec->rebound) self[speed_H] = -self[speed_H];
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    if (Ge(self[y], g_rec->floor)) {
        self[y] = g_rec->floor;
        self[speed_V] = 0;
        self[onGround] = 1;
    } else {
        self[onGround] = 0;
    }
}
KWL_ROUTINE_NAMED(pbuckettest_SfxPlay, "pbuckettest_SfxPlay", 9) {
    double sound = ToReal(Call(fn::real, arg(0)));
    g_rec->calls.push_back("sfx " + Num(sound));
    Return(sound > 0 ? g_rec->nextSound++ : -1);
}
KWL_ROUTINE_NAMED(pbuckettest_SetSprite, "pbuckettest_SetSprite", 4) {
    std::string turn = IsUndefined(arg(2)) ? "u" : Num(ToReal(arg(2)));
    std::string restart = IsUndefined(arg(3)) ? "u" : Num(ToReal(arg(3)));
    g_rec->calls.push_back("pose " + Num(ToReal(self[object_Sprite])) + " " + turn + " " + restart);
}
KWL_ROUTINE_NAMED(pbuckettest_ModifierCheck, "pbuckettest_ModifierCheck", 1) {
    Return(g_rec->modifiers.count(ToInt(arg(0))) != 0 ? 1 : -1);
}
KWL_ROUTINE_NAMED(pbuckettest_PushPose, "pbuckettest_PushPose", 1) {
    Return(g_rec->pushPose);
}
KWL_ROUTINE_NAMED(pbuckettest_Damage, "pbuckettest_Damage", 2) {
    g_rec->calls.push_back("damage " + Num(ToReal(arg(0))));
}
KWL_ROUTINE_NAMED(pbuckettest_TurnEffect, "pbuckettest_TurnEffect", 6) {
    g_rec->calls.push_back("turn effect " + Num(ToReal(arg(1))));
}
#define PBUCKET_RECORDER(name, params)                                         \
    KWL_ROUTINE_NAMED(pbuckettest_##name, "pbuckettest_" #name, params) {      \
        g_rec->calls.push_back(#name);                                         \
    }
PBUCKET_RECORDER(pause_ImpactHandler, 0)
PBUCKET_RECORDER(activate_ActorRegion, 0)
PBUCKET_RECORDER(effect_Jump, 5)

namespace {

using gametest::ScriptSwap;

constexpr int32_t kBucket = 220;
constexpr int32_t kPlain = 21;  // an object with no events, for the bucket's parts
constexpr double kGravity = 0.25;

class PlayerBucket : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_rec = &rec;
        swaps.emplace_back(std::make_unique<ScriptSwap>(collision_Actor, pbuckettest_Collision));
        swaps.emplace_back(std::make_unique<ScriptSwap>(sfx_Play, pbuckettest_SfxPlay));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_Minigame_SetSprite, pbuckettest_SetSprite));
        swaps.emplace_back(std::make_unique<ScriptSwap>(modifier_Check, pbuckettest_ModifierCheck));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_PushPose, pbuckettest_PushPose));
        swaps.emplace_back(std::make_unique<ScriptSwap>(player_Damage, pbuckettest_Damage));
        swaps.emplace_back(std::make_unique<ScriptSwap>(effect_DirectionChange, pbuckettest_TurnEffect));
        swaps.emplace_back(std::make_unique<ScriptSwap>(pause_ImpactHandler, pbuckettest_pause_ImpactHandler));
        swaps.emplace_back(std::make_unique<ScriptSwap>(activate_ActorRegion, pbuckettest_activate_ActorRegion));
        swaps.emplace_back(std::make_unique<ScriptSwap>(effect_Jump, pbuckettest_effect_Jump));
        global[g::frameCount_Room] = 100;
        global[g::room_JustStarted] = 0;
        global[g::gravity] = kGravity;
        global[g::room_KillPlane] = 1000;
        global[g::water_Speed_H] = 0;
        global[g::water_Speed_V] = 0;
        global[g::activeBucket] = 0;
        global[g::layer_Player] = 300;
        global[g::layer_Objects] = 200;
        global[g::timer_Wave_2] = 0;
        global[g::modifier_Chaos_SIZE_X] = 1;
        global[g::modifier_Chaos_SIZE_Y] = 1;
        global[g::frameCount_WithoutPauses] = 0;
        global[g::option_Gameplay_Flashes] = 0;
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::player_Warping, &g::cutscene, &g::isBonus,
                                  &g::option_Assist_Infinite_Jump}) {
            global[*flag] = 0;
        }
        for (int i = 1; i >= 0; --i) global[g::player_PauseFrames][i] = 0;
        batcher = Create(0, 0, game::assets::oInstanceBatcher_Player);
        Of(batcher)[g_Room_WrapH] = 0;
    }
    void TearDown() override {
        while (!steps.empty()) steps.pop_back();
        swaps.clear();
        g_rec = nullptr;
        Stage::TearDown();
    }

    ZBObjectBase* Instance(const Val& inst) {
        for (auto each : frame->With(inst)) return frame->selfObject();
        return nullptr;
    }
    // The batcher's step entered with self the given instance (the batcher
    // for the bucket passes, a player for its pass), other the batcher, and
    // the event's locals as the start of the event leaves them.
    PlayerBatcherStep& Enter(const Val& self) {
        steps.push_back(std::make_unique<PlayerBatcherStep>());
        PlayerBatcherStep& s = *steps.back();
        s.EnterEvent("pbuckettest", Instance(self), Instance(batcher));
        s.allPaused = global[g::pause_All];
        s.playerDepth = global[g::layer_Player];
        s.bucketActive = global[g::activeBucket];
        s.groundPoundSeen = 0;
        s.riddenBucket = -4;
        s.bucketRider = -4;
        s.minigameMode = 0;
        s.waterDriftH = global[g::water_Speed_H];
        return s;
    }
    void Leave() { steps.pop_back(); }

    Val Bucket(double x, double y) {
        Val b = Create(x, y, kBucket);
        Of(b)[sprite_index] = Spr(kBox);
        Of(b)[depth] = 50;
        for (kwl::Var* v : {&collisionPause, &destroy, &paused, &speed_H, &speed_V, &baseState, &water_Splash,
                            &waterObject_ArrayLength, &waterType, &returnWaterType, &waterLevel_Y, &move_Accel_H,
                            &chaos_JIGGLING_X, &chaos_JIGGLING_Y, &drawIndex, &drawAlpha, &drawColour,
                            &drawOffset_X2, &drawOffset_X3, &drawOffset_Y2, &drawOffset_Y3}) {
            Of(b)[*v] = 0;
        }
        for (kwl::Var* v : {&state_BUCKET_ID, &inFountain, &backImage, &sailImage}) Of(b)[*v] = -4;
        Of(b)[isInView] = 1;
        Of(b)[startDepth] = 100;
        Of(b)[object_Direction] = 1;
        Of(b)[drawSquish_X2] = 1;
        Of(b)[drawSprite] = -1;
        return b;
    }
    // A player character at rest, on foot, with the variables the passes
    // read of it.
    Val Racer(double x, double y, int number) {
        Val p = Player(x, y, number);
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &action_Cutscene, &check_LANDING,
                            &substate_COYOTETIME, &cooldown_Waterline, &onGround, &hold_Jump_Lock, &hold_Jump_Buffer,
                            &state_DEFLECT_REMAINING, &last_Frame, &invincibility, &isPaused, &image_index,
                            &substate_STICKY_FLOOR, &hold_Attack_Charge, &state_GRABBED_ID, &isAnimating,
                            &flag_Style}) {
            Of(p)[*v] = 0;
        }
        for (kwl::Var* v : {&state_MOUNT_ID, &state_BUCKET_ID, &state_SWIM_ID, &otherPlayer}) Of(p)[*v] = -4;
        Of(p)[object_Direction] = 1;
        Of(p)[image_xscale] = 1;
        Of(p)[direction_V] = 1;
        Of(p)[sfx_Action] = -1;
        Of(p)[sfx_Action2] = -1;
        Of(p)[squish_XScale] = 1;
        Of(p)[squish_YScale] = 1;
        Of(p)[maxSpeed_Fall] = 4;
        Of(p)[depth] = 30;
        return p;
    }
    void Link(const Val& a, const Val& b) {
        Of(a)[otherPlayer] = b;
        Of(b)[otherPlayer] = a;
    }
    void SetState(const Val& p, double s) {
        for (auto each : frame->With(p)) frame->Call(set_State, s);
    }
    // A body of water (or one of its kinds) w x h pixels from (x, y).
    Val Water(int32_t object, double x, double y, double w, double h) {
        Val water = Create(x, y, object);
        Of(water)[sprite_index] = Spr(kBox);
        Of(water)[image_xscale] = w / 16;
        Of(water)[image_yscale] = h / 16;
        Of(water)[speed_V] = 0;
        Of(water)[waterType] = 0;
        return water;
    }
    Val Box(int32_t object, double x, double y) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }

    // One minigame frame of one player: the head's move and footing and the
    // capability table, as the batcher's loop gives them, then the mode.
    bool Play(int mode, const Val& p) {
        PlayerBatcherStep& s = Enter(p);
        s.minigameMode = mode;
        s.pauseAll = global[g::pause_All];
        s.pausePlayer = global[g::pause_Player];
        s.controls_Mirror = 1;
        s.move_H = Of(p)[act_Right] - Of(p)[act_Left];
        for (Val* flag : {&s.allow_Attack, &s.allow_Duck, &s.allow_Attack_GroundPound, &s.allow_Glide,
                          &s.allow_GroundPound, &s.allow_Jump, &s.allow_Move, &s.allow_Piggyback,
                          &s.allow_PartnerCall, &s.allow_TagTeam, &s.allow_PiggybackAttack,
                          &s.allow_WarpToPartner}) {
            *flag = 0;
        }
        s.jump_Footing = IsTrue(Of(p)[onGround]) || IsTrue(Of(p)[substate_COYOTETIME]);
        s.notDiving = 1;
        s.CapabilityGrants();
        bool ended = s.Minigame(mode);
        Leave();
        return ended;
    }
    int Count(const std::string& call) {
        int n = 0;
        for (const std::string& c : rec.calls) n += c == call;
        return n;
    }
    std::string Last(const std::string& prefix) {
        for (auto it = rec.calls.rbegin(); it != rec.calls.rend(); ++it) {
            if (it->rfind(prefix, 0) == 0) return *it;
        }
        return "";
    }
    double Hsv(double value) { return Real(frame->Call(fn::make_colour_hsv, 0, 0, value)); }

    BucketRecord rec;
    Val batcher;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::vector<std::unique_ptr<PlayerBatcherStep>> steps;
};

// ---- the pre-pass ----

// A rider settled in its bucket is drawn just behind it, faces the drift and
// has the camera snap to the water; one who climbed out is drawn on the
// player layer once it stands; a held or animating player is left alone.
TEST_F(PlayerBucket, PrePassDrawsTheRiderWithItsBucket) {
    struct Case {
        double base, ground, pauseFrames, animating;
        double depth, partner;  // the depths after the pass (30 untouched)
    } cases[] = {{5, 0, 0, 0, 51, 53}, {0, 1, 0, 0, 7, 9}, {0, 0, 0, 0, 30, 32}, {5, 0, 2, 0, 30, 30},
                 {5, 0, 0, 1, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " ground " << c.ground << " paused "
                                        << c.pauseFrames << " animating " << c.animating);
        Val camera = Create(0, 0, 227);
        Of(camera)[snapY] = 0;
        Val ridden = Bucket(100, 100);
        Of(ridden)[waterLevel_Y] = 120;
        Val rider = Racer(100, 100, 0);
        Of(rider)[state_BUCKET_ID] = ridden;
        Of(rider)[baseState] = c.base;
        Of(rider)[onGround] = c.ground;
        Of(rider)[isAnimating] = c.animating;
        global[g::player_PauseFrames][0] = c.pauseFrames;
        Val partner = Racer(150, 100, 1);
        Of(partner)[isPlayer] = 0;
        Link(rider, partner);
        PlayerBatcherStep& step = Enter(batcher);
        step.waterDriftH = -0.5;
        step.playerDepth = 7;
        step.BucketPrePass();
        EXPECT_EQ(V(rider, depth), c.depth);
        EXPECT_EQ(V(partner, depth), c.partner);
        bool settled = c.depth == 51;
        EXPECT_EQ(V(rider, object_Direction), settled ? -1 : 1);
        EXPECT_EQ(V(rider, image_xscale), settled ? -1 : 1);
        EXPECT_EQ(V(camera, snapY), settled ? 120 : 0);
        EXPECT_TRUE(Eq(step.riddenBucket, ridden));
        EXPECT_TRUE(Eq(step.bucketRider, Of(rider)[id]));
        Leave();
        for (const Val& inst : {camera, ridden, rider, partner}) frame->Call(fn::instance_destroy, inst);
        global[g::player_PauseFrames][0] = 0;
    }
}

// Every bucket counts its collision pause down and takes the last rider;
// with the water drifting and a bucket active, every other bucket is flagged
// for removal; a ground-pounding player is seen.
TEST_F(PlayerBucket, PrePassHandsTheRiderToEveryBucket) {
    struct Case {
        double drift, active, destroySpare;
    } cases[] = {{-0.5, 1, 1}, {0, 1, 0}, {-0.5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drift " << c.drift << " active " << c.active);
        Val ridden = Bucket(100, 100);
        Of(ridden)[collisionPause] = 3;
        Val spare = Bucket(200, 100);
        Val rider = Racer(100, 100, 0);
        Of(rider)[state_BUCKET_ID] = ridden;
        Val pounder = Racer(300, 100, 1);
        Of(pounder)[baseState] = 21;
        PlayerBatcherStep& step = Enter(batcher);
        step.waterDriftH = c.drift;
        step.bucketActive = c.active;
        step.BucketPrePass();
        EXPECT_EQ(V(ridden, collisionPause), 2);
        EXPECT_EQ(V(spare, collisionPause), 0);
        EXPECT_TRUE(Eq(Of(ridden)[state_BUCKET_ID], Of(rider)[id]));
        EXPECT_TRUE(Eq(Of(spare)[state_BUCKET_ID], Of(rider)[id]));
        EXPECT_EQ(V(ridden, destroy), 0);
        EXPECT_EQ(V(spare, destroy), c.destroySpare);
        EXPECT_EQ(Real(step.groundPoundSeen), 1);
        Leave();
        for (const Val& inst : {ridden, spare, rider, pounder}) frame->Call(fn::instance_destroy, inst);
    }
}

// A room without players still runs the bucket passes: the pre-pass only
// while nothing is paused, so under pause_All the countdown stands and the
// bucket is held.
TEST_F(PlayerBucket, RoomWithoutPlayersStillRunsTheBucketPasses) {
    global[g::mothMode][0] = 0;
    global[g::overworldMode][0] = 0;
    Val b = Bucket(100, 100);
    Of(b)[collisionPause] = 5;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(b, collisionPause), 5);
    EXPECT_EQ(V(b, paused), 1);
    EXPECT_EQ(Count("collide bucket 0 1"), 0);
    global[g::pause_All] = 0;
    Step();
    EXPECT_EQ(V(b, collisionPause), 4);
    EXPECT_EQ(V(b, paused), 0);
    EXPECT_EQ(Count("collide bucket 0 1"), 1);
}

// ---- the float pass ----

// A bucket is held while everything is paused, or while its rider's pair is
// held (its pause frames, its partner's, or pause_Player) unless the bucket
// mode is 2; a ground pound seen this frame keeps every bucket moving.
TEST_F(PlayerBucket, FloatPassHoldsTheBucketWhileItsRiderIsHeld) {
    Val b = Bucket(100, 100);
    Val first = Racer(300, 100, 0);
    Val second = Racer(400, 100, 1);
    Link(first, second);
    struct Case {
        double all, pound, ridden, active, frames0, frames1, player, paused;
    } cases[] = {
        {0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 0, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 0, 0, 1},
        {0, 0, 1, 1, 0, 1, 0, 1}, {0, 0, 1, 2, 1, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 1, 0},
        {0, 1, 1, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "all " << c.all << " pound " << c.pound << " ridden " << c.ridden
                                        << " active " << c.active << " frames " << c.frames0 << "/" << c.frames1
                                        << " pause_Player " << c.player);
        Of(b)[x] = 100;
        global[g::player_PauseFrames][0] = c.frames0;
        global[g::player_PauseFrames][1] = c.frames1;
        global[g::pause_Player] = c.player;
        PlayerBatcherStep& step = Enter(batcher);
        step.allPaused = c.all;
        step.groundPoundSeen = c.pound;
        step.riddenBucket = c.ridden != 0 ? Val(Of(b)[id]) : Val(-4);
        step.bucketActive = c.active;
        step.waterDriftH = 2;
        step.BucketFloatPass();
        EXPECT_EQ(V(b, paused), c.paused);
        EXPECT_EQ(V(b, x), c.paused != 0 ? 100 : 102);  // only a free bucket drifts
        Leave();
    }
}

// Out of view a bucket keeps its sideways speed, loses its vertical one, is
// not collided, and wakes its region on the second frame of the wave.
TEST_F(PlayerBucket, BucketOutOfViewOnlyCoasts) {
    Val b = Bucket(100, 100);
    Of(b)[isInView] = 0;
    for (double wave : {1, 2}) {
        Of(b)[speed_H] = 1.5;
        Of(b)[speed_V] = 3;
        global[g::timer_Wave_2] = wave;
        PlayerBatcherStep& step = Enter(batcher);
        step.waterDriftH = 2;
        step.BucketFloatPass();
        Leave();
    }
    EXPECT_EQ(V(b, x), 103);
    EXPECT_EQ(V(b, speed_V), 0);
    EXPECT_EQ(Count("activate_ActorRegion"), 1);
    EXPECT_EQ(Count("collide bucket 0 1"), 0);
}

// Buoyancy: a sinking bucket (base state 34) slows its fall, any other rises
// to the surface scaled by what the first player holding up or down asks,
// from a fall of 0.5 on; the still water holds it at -0.5 at most and the
// fall is capped at 3.6 times the factor.
TEST_F(PlayerBucket, BuoyancyFollowsTheFirstPlayerHoldingUpOrDown) {
    Val b = Bucket(100, 100);
    Val p = Racer(300, 100, 0);
    struct Case {
        double base, speed, up, down, splash, result;
    } cases[] = {
        {0, 0.5, 0, 0, 1, 0.54},    {0, 0.5, 1, 0, 1, 0.536},   {0, 0.5, 0, 1, 1, 0.56},  {0, 0.49, 0, 1, 1, 0.53},
        {0, 0.5, 1, 1, 1, 0.56},    {0, 4, 0, 0, 1, 3.6},       {0, 4, 0, 1, 1, 4.06},    {0, -1, 0, 0, 1, -0.5},
        {34, 0.5, 0, 0, 0, 0.47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " speed " << c.speed << " up " << c.up << " down "
                                        << c.down);
        Of(b)[baseState] = c.base;
        Of(b)[speed_V] = c.speed;
        Of(b)[water_Splash] = 0;
        Of(p)[act_Up] = c.up;
        Of(p)[act_Down] = c.down;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), c.result, 1e-9);
        EXPECT_EQ(V(b, water_Splash), c.splash);
        Leave();
    }
    EXPECT_EQ(Count("collide bucket 0 1"), 9);
    // The first player in the runner's order who holds either decides; one
    // that is not steered does not count.
    Val q = Racer(400, 100, 1);
    std::vector<Val> order;
    for (auto each : frame->With(Obj(1224))) order.push_back(frame->self[id]);
    Of(order[0])[act_Up] = 1;
    Of(order[0])[act_Down] = 0;
    Of(order[1])[act_Up] = 0;
    Of(order[1])[act_Down] = 1;
    Of(b)[baseState] = 0;
    Of(b)[speed_V] = 1;
    PlayerBatcherStep& step = Enter(batcher);
    step.BucketFloatPass();
    EXPECT_NEAR(V(b, speed_V), 1.036, 1e-9);
    Leave();
    Of(order[0])[isPlayer] = 0;
    Of(b)[speed_V] = 1;
    PlayerBatcherStep& again = Enter(batcher);
    again.BucketFloatPass();
    EXPECT_NEAR(V(b, speed_V), 1.06, 1e-9);
    Leave();
}

// A water body under the bucket gives it its water type and level and, when
// the water moves, its speed and push; a fountain lifts it by three times its
// strength; the waterfall kind is ignored; a surface just below damps a fall,
// once for every body that does not hold the bucket.
TEST_F(PlayerBucket, WaterBodiesCarryAndDampTheBucket) {
    Val b = Bucket(100, 100);
    {
        Val water = Water(1156, 80, 90, 64, 64);
        Of(water)[waterType] = 3;
        Of(b)[speed_V] = 1;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), 1.04, 1e-9);
        EXPECT_EQ(V(b, waterType), 3);
        EXPECT_EQ(V(b, returnWaterType), 3);
        EXPECT_EQ(V(b, waterLevel_Y), V(water, bbox_top));
        EXPECT_EQ(V(b, inFountain), -4);
        Leave();
        // Moving water carries the bucket; rising water pushes it up to its
        // own push.
        Of(water)[speed_V] = -0.8;
        Of(b)[speed_V] = 1;
        PlayerBatcherStep& moving = Enter(batcher);
        moving.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), 0.24, 1e-9);
        Leave();
        Of(b)[speed_V] = -1;
        PlayerBatcherStep& rising = Enter(batcher);
        rising.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), -1.0, 1e-9);  // -1.76 is below the water's push (-0.8 x 1.25): held at it
        Leave();
        frame->Call(fn::instance_destroy, water);
    }
    {
        Val fountain = Water(1162, 80, 90, 64, 64);
        Of(fountain)[move_Speed] = 0.5;
        Of(b)[speed_V] = 1;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), -0.46, 1e-9);
        EXPECT_TRUE(Eq(Of(b)[inFountain], Of(fountain)[id]));
        EXPECT_EQ(V(b, waterType), 3);  // a fountain gives no water type
        Leave();
        Of(b)[speed_V] = -2;
        PlayerBatcherStep& under = Enter(batcher);
        under.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), -1.5, 1e-9);  // held at the fountain's push
        Leave();
        frame->Call(fn::instance_destroy, fountain);
    }
    {
        Val fall = Water(1159, 80, 90, 64, 64);
        Of(fall)[waterType] = 7;
        Of(b)[speed_V] = 1;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_EQ(V(b, waterType), 3);
        EXPECT_NEAR(V(b, speed_V), 1.04, 1e-9);
        Leave();
        frame->Call(fn::instance_destroy, fall);
    }
    // Surfaces 20 pixels below: the fall is damped by each body, harder above
    // 3.2.
    Val below = Water(1156, 80, 120, 64, 16);
    struct Case {
        double speed, bodies, result;
    } cases[] = {{2, 1, 2.04 * 0.8}, {3.3, 1, 3.34 * 0.65}, {2, 2, 2.04 * 0.8 * 0.8}, {0.4, 1, 0.44}};
    Val second;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " bodies " << c.bodies);
        if (c.bodies == 2) second = Water(1156, 80, 122, 64, 16);
        Of(b)[speed_V] = c.speed;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), c.result, 1e-9);
        Leave();
        if (c.bodies == 2) frame->Call(fn::instance_destroy, second);
    }
}

// The bucket's own water objects: falling into one lifts the fall a little
// more; the list's length is taken whole; one that does not touch the bucket
// does nothing.
TEST_F(PlayerBucket, TouchingItsWaterObjectsPushesTheBucket) {
    Val b = Bucket(100, 100);
    Val current = Box(1143, 104, 104);
    Of(b)[waterObject][0] = Obj(1143);
    struct Case {
        double length, currentX, result;
    } cases[] = {{1, 104, 1.12}, {1.5, 104, 1.12}, {0.9, 104, 1.04}, {1, 200, 1.04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " current at " << c.currentX);
        Of(b)[waterObject_ArrayLength] = c.length;
        Of(current)[x] = c.currentX;
        Of(b)[speed_V] = 1;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_NEAR(V(b, speed_V), c.result, 1e-9);
        Leave();
    }
    // Touching it, a surface below does not damp the fall.
    Of(current)[x] = 104;
    Val below = Water(1156, 80, 120, 64, 16);
    Of(b)[waterObject_ArrayLength] = 1;
    Of(b)[speed_V] = 2;
    PlayerBatcherStep& step = Enter(batcher);
    step.BucketFloatPass();
    EXPECT_NEAR(V(b, speed_V), 2.12, 1e-9);
    Leave();
}

// Rising water moves the bucket and every player one pixel out from under a
// ceiling, to the side whose spot two pixels over is free, left first.
TEST_F(PlayerBucket, RisingWaterSlidesTheBucketFromUnderACeiling) {
    struct Case {
        double ceilingX, rising, shift;
    } cases[] = {{115, -1, -1}, {85, -1, 1}, {100, -1, 0}, {115, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ceiling at " << c.ceilingX << " water speed " << c.rising);
        Val b = Bucket(100, 100);
        Of(b)[baseState] = 34;  // sinking slowly: the buoyancy does not move it sideways
        Val ceiling = Box(1241, c.ceilingX, 80);
        Val p = Racer(300, 50, 0);
        global[g::water_Speed_V] = c.rising;
        PlayerBatcherStep& step = Enter(batcher);
        step.BucketFloatPass();
        EXPECT_EQ(V(b, x), 100 + c.shift);
        EXPECT_EQ(V(p, x), 300 + c.shift);
        Leave();
        for (const Val& inst : {b, ceiling, p}) frame->Call(fn::instance_destroy, inst);
    }
}

// ---- the final pass ----

// The depths of the players and the bucket's parts: riders are drawn in
// front of the bucket; with nobody riding, the bucket mode decides; partners
// go one behind.
TEST_F(PlayerBucket, FinalPassLayersPlayersAndParts) {
    struct Case {
        double riding, active, ground, speed, frames, player, parts;
    } cases[] = {
        {1, 0, 0, 0, 0, 70, 90},  {0, 0, 0, 0, 0, 300, 70}, {0, 2, 0, 0, 0, 300, 70}, {0, 1, 1, 0, 0, 120, 110},
        {0, 1, 0, 0, 0, 40, 60},  {0, 1, 0, -3, 0, 60, 70}, {0, 1, 0, 0, 1, 60, 70},  {0, 3, 0, 0, 0, 30, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "riding " << c.riding << " active " << c.active << " ground " << c.ground
                                        << " speed " << c.speed << " frames " << c.frames);
        Val b = Bucket(100, 100);
        Val back = Box(kPlain, 0, 0);
        Val sail = Box(kPlain, 0, 0);
        Of(b)[backImage] = back;
        Of(b)[sailImage] = sail;
        Val p = Racer(100, 100, 0);
        Of(p)[baseState] = c.riding != 0 ? 5 : 0;
        Of(p)[onGround] = c.ground;
        Of(p)[speed_V] = c.speed;
        Val partner = Racer(150, 100, 1);
        Of(partner)[isPlayer] = 0;
        Link(p, partner);
        global[g::activeBucket] = c.active;
        global[g::player_PauseFrames][0] = c.frames;
        global[g::water_Speed_H] = 1;
        PlayerBatcherStep& step = Enter(batcher);
        step.waterDriftH = 1;
        step.FinalBucketPass();
        EXPECT_EQ(V(p, depth), c.player);
        EXPECT_EQ(V(partner, depth), c.player + 1);
        EXPECT_EQ(V(back, depth), c.parts);
        EXPECT_EQ(V(sail, depth), c.parts - 1);
        Leave();
        // In still water the parts stay on the object layer.
        global[g::water_Speed_H] = 0;
        PlayerBatcherStep& still = Enter(batcher);
        still.FinalBucketPass();
        EXPECT_EQ(V(back, depth), 220);
        EXPECT_EQ(V(sail, depth), 219);
        Leave();
        for (const Val& inst : {b, back, sail, p, partner}) frame->Call(fn::instance_destroy, inst);
        global[g::player_PauseFrames][0] = 0;
    }
}

// In still water the bucket leans towards a push of more than 0.45 (frames 4
// to 8 one way with 6 the full lean, 0 to 4 the other with 2) and rocks back
// to upright without one; the back image follows; paused, nothing moves.
TEST_F(PlayerBucket, StillWaterTiltsTheBucketToItsPush) {
    Val b = Bucket(100, 100);
    Val back = Box(kPlain, 0, 0);
    Val sail = Box(kPlain, 0, 0);
    Of(b)[backImage] = back;
    Of(b)[sailImage] = sail;
    Of(sail)[image_alpha] = 1;
    struct Case {
        double push, from, to;
    } cases[] = {
        {0, 3, 3.25},   {0, 3.75, 4}, {0, 4, 0},     {0, 4.5, 0},    {0, 5, 0},    {0, 5.25, 5.5},
        {0, 7.75, 8},   {0, 8, 0},    {0, 1, 0},     {-1, 0, 4},     {-1, 5, 5.25}, {-1, 6.5, 6.5},
        {-1, 7, 6.75},  {1, 0, 0.25}, {1, 3, 2.75},  {1, 2.5, 2.5},  {1, 6, 4},    {0.45, 3, 3.25},
        {-0.46, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "push " << c.push << " from frame " << c.from);
        Of(b)[move_Accel_H] = c.push;
        Of(b)[image_index] = c.from;
        Of(b)[image_speed] = 1;
        PlayerBatcherStep& step = Enter(batcher);
        step.FinalBucketPass();
        EXPECT_EQ(V(b, image_index), c.to);
        EXPECT_EQ(V(back, image_index), c.to);
        EXPECT_EQ(V(b, move_Accel_H), 0);
        EXPECT_EQ(V(b, image_speed), 0);
        EXPECT_EQ(V(sail, image_alpha), 0);
        Leave();
    }
    global[g::pause_All] = 1;
    Of(b)[move_Accel_H] = 1;
    Of(b)[image_index] = 3;
    PlayerBatcherStep& paused = Enter(batcher);
    paused.FinalBucketPass();
    EXPECT_EQ(V(b, image_index), 3);
    Leave();
}

// With the water drifting the sail shows and the bucket and its back follow
// its frame, in their sailing sprites while the sail is set; with no bucket
// active the sail is furled.
TEST_F(PlayerBucket, DriftingWaterSetsTheSail) {
    global[g::water_Speed_H] = 1;
    for (double active : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "active " << active);
        Val b = Bucket(100, 100);
        Val back = Box(kPlain, 0, 0);
        Val sail = Box(kPlain, 0, 0);
        Of(b)[backImage] = back;
        Of(b)[sailImage] = sail;
        // Already sailing: a sprite change would restart the frame.
        Of(sail)[sprite_index] = Spr(463);
        Of(sail)[image_index] = 2;
        Of(b)[sprite_index] = Spr(464);
        Of(back)[sprite_index] = Spr(460);
        Of(sail)[image_alpha] = 0;
        PlayerBatcherStep& step = Enter(batcher);
        step.bucketActive = active;
        step.FinalBucketPass();
        EXPECT_EQ(V(sail, image_alpha), 1);
        double frameIndex = active != 0 ? 2 : 0;
        EXPECT_EQ(V(b, image_index), frameIndex);
        EXPECT_EQ(V(back, image_index), frameIndex);
        if (active != 0) {
            EXPECT_TRUE(Eq(Of(b)[sprite_index], Spr(464)));
            EXPECT_TRUE(Eq(Of(back)[sprite_index], Spr(460)));
        } else {
            EXPECT_TRUE(Eq(Of(sail)[sprite_index], Spr(462)));
        }
        Leave();
        for (const Val& inst : {b, back, sail}) frame->Call(fn::instance_destroy, inst);
    }
}

// The bucket's drawing position and scale take the chaos jiggle and sizes,
// and its parts are placed there; a missing part is skipped; a bucket
// flagged for removal goes with its parts.
TEST_F(PlayerBucket, PartsFollowTheBucketsDrawingValues) {
    Val b = Bucket(100, 80);
    Val back = Box(kPlain, 0, 0);
    Of(b)[backImage] = back;
    Of(b)[chaos_JIGGLING_X] = 2;
    Of(b)[chaos_JIGGLING_Y] = -3;
    Of(b)[image_xscale] = -1;
    global[g::modifier_Chaos_SIZE_X] = 2;
    global[g::modifier_Chaos_SIZE_Y] = 0.5;
    PlayerBatcherStep& step = Enter(batcher);
    step.FinalBucketPass();
    EXPECT_EQ(V(b, drawOffset_X), 102);
    EXPECT_EQ(V(b, drawOffset_Y), 77);
    EXPECT_EQ(V(b, drawSquish_X), -2);
    EXPECT_EQ(V(b, drawSquish_Y), 0.5);
    EXPECT_EQ(V(back, x), 102);
    EXPECT_EQ(V(back, y), 77);
    EXPECT_EQ(V(back, image_xscale), -2);
    EXPECT_EQ(V(back, image_yscale), 0.5);
    Leave();
    // With the water drifting a bucket without its sail is still placed.
    global[g::water_Speed_H] = 1;
    Of(b)[x] = 60;
    PlayerBatcherStep& drifting = Enter(batcher);
    drifting.FinalBucketPass();
    EXPECT_EQ(V(back, x), 62);
    Leave();
    Of(b)[destroy] = 1;
    Of(b)[x] = 50;
    PlayerBatcherStep& last = Enter(batcher);
    last.FinalBucketPass();
    EXPECT_FALSE(Active(b));
    EXPECT_FALSE(Active(back));  // the bucket's destroy takes its parts with it
    Leave();
}

// The rider sets the drift for the rest of the pass while it sits in the
// bucket (or the water drifts) and faces the wake; the wake is the long one
// above a drift of 1, the short one otherwise, the still one on the room's
// first frame, coloured as the bucket's water splashes.
TEST_F(PlayerBucket, TheRiderAndTheDriftChooseTheWake) {
    global[g::waterType_Splash][2] = 12345;
    struct Case {
        double drift, riderSpeed, riding, start, driftAfter;
        int32_t sprite;
        double x3, x2, y3, y2, squish;
    } cases[] = {
        {0, 1.5, 1, 0, 1.5, 2397, 100 - 14 * 3, 104 + 7 * 3, 123, 121, 1},
        {0, 1.5, 0, 0, 0, 2396, 100 - 1.45, -9999, 124, -9999, 1},
        {0.5, 0.75, 0, 0, 0.75, 2396, 100 + 1.45, -9999, 124, -9999, 1},
        {-2, -2, 1, 0, -2, 2397, 100 - 14 * 3, 104 + 7 * 3, 123, 121, -1},
        {0, 0, 1, 1, 0, 1381, 0, 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drift " << c.drift << " rider speed " << c.riderSpeed << " riding "
                                        << c.riding << " start " << c.start);
        Val b = Bucket(100, 100);
        Of(b)[waterType] = 2;
        Of(b)[waterLevel_Y] = 120;
        Of(b)[drawSquish_X2] = 3;
        Of(b)[chaos_JIGGLING_X] = 4;
        Val rider = Racer(100, 100, 0);
        Of(rider)[speed_H] = c.riderSpeed;
        Of(rider)[object_Direction] = -1;
        Of(rider)[baseState] = c.riding != 0 ? 5 : 0;
        Of(b)[state_BUCKET_ID] = rider;
        global[g::room_JustStarted] = c.start;
        PlayerBatcherStep& step = Enter(batcher);
        step.waterDriftH = c.drift;
        step.FinalBucketPass();
        EXPECT_EQ(Real(step.waterDriftH), c.driftAfter);
        EXPECT_TRUE(Eq(Of(b)[drawSprite], Spr(c.sprite)));
        EXPECT_NEAR(V(b, drawOffset_X3), c.x3, 1e-9);
        EXPECT_EQ(V(b, drawOffset_X2), c.x2);
        EXPECT_EQ(V(b, drawOffset_Y3), c.y3);
        EXPECT_EQ(V(b, drawOffset_Y2), c.y2);
        EXPECT_EQ(V(b, drawSquish_X2), c.squish);
        EXPECT_EQ(V(b, drawColour), 12345);
        Leave();
        for (const Val& inst : {b, rider}) frame->Call(fn::instance_destroy, inst);
    }
}

// The wake runs through its frames and starts over at full alpha; the long
// one the quicker the faster the drift; the first-frame one not at all; a
// held bucket's wake stands. Once running it keeps its choice unless an
// instance of object 366 asks for a new one every frame.
TEST_F(PlayerBucket, TheWakeRunsThroughItsFrames) {
    Val b = Bucket(100, 100);
    std::vector<double> seen;
    for (int n = 0; n < 3; ++n) {
        PlayerBatcherStep& step = Enter(batcher);
        step.FinalBucketPass();
        seen.push_back(V(b, drawIndex));
        Leave();
    }
    EXPECT_NEAR(seen[0], 22.0 / 60, 1e-6);
    EXPECT_NEAR(seen[1], 44.0 / 60, 1e-6);
    EXPECT_EQ(seen[2], 0);
    EXPECT_EQ(V(b, drawAlpha), 1);
    // Running, a new drift does not change the wake...
    Of(b)[drawIndex] = 0.5;
    PlayerBatcherStep& fast = Enter(batcher);
    fast.waterDriftH = 2;
    fast.FinalBucketPass();
    EXPECT_TRUE(Eq(Of(b)[drawSprite], Spr(2396)));
    EXPECT_NEAR(V(b, drawIndex), 0.5 + 22.0 / 60, 1e-6);
    Leave();
    // ...unless object 366 is present; the long wake runs by the drift.
    Val refresh = Create(0, 0, 366);
    Of(b)[drawIndex] = 0.1;
    PlayerBatcherStep& forced = Enter(batcher);
    forced.waterDriftH = 2;
    forced.FinalBucketPass();
    EXPECT_TRUE(Eq(Of(b)[drawSprite], Spr(2397)));
    EXPECT_NEAR(V(b, drawIndex), 0.1 + 12.0 / 60 + 8.0 / 60 * 2, 1e-6);
    Leave();
    frame->Call(fn::instance_destroy, refresh);
    Of(b)[paused] = 1;
    PlayerBatcherStep& held = Enter(batcher);
    held.waterDriftH = 2;
    held.FinalBucketPass();
    EXPECT_NEAR(V(b, drawIndex), 0.1 + 12.0 / 60 + 8.0 / 60 * 2, 1e-6);
    Leave();
    Of(b)[paused] = 0;
    Of(b)[drawIndex] = 0;
    global[g::room_JustStarted] = 1;
    PlayerBatcherStep& first = Enter(batcher);
    first.FinalBucketPass();
    EXPECT_TRUE(Eq(Of(b)[drawSprite], Spr(1381)));
    EXPECT_EQ(V(b, drawIndex), 0);
    Leave();
}

// ---- the minigame frame ----

// A player held by the pause handler waits out its impact; with pause_All
// modes 1 and 2 do nothing, mode 3 still closes (bounds, kill plane, pose)
// and mode 4 shows the idle sprite with its pose reset; a character that is
// not steered shows the idle sprite in modes 1 to 3 and is left alone in 4.
TEST_F(PlayerBucket, MinigameFrameGatesEveryMode) {
    Val p = Racer(100, 100, 0);
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        rec.calls.clear();
        global[g::player_PauseFrames][0] = 2;
        EXPECT_FALSE(Play(mode, p));
        EXPECT_EQ(Count("pause_ImpactHandler"), 1);
        EXPECT_EQ(Count("collide"), 0);
        EXPECT_EQ(Real(global[g::player_PauseFrames][0]), 1);
        global[g::player_PauseFrames][0] = 0;
        rec.calls.clear();
        global[g::pause_All] = 1;
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[object_Sprite] = 0;
        Of(p)[cooldown_Waterline] = 0;
        Of(p)[isPaused] = 1;
        Play(mode, p);
        EXPECT_EQ(Count("collide"), 0);
        EXPECT_EQ(V(p, isPaused), 1);
        EXPECT_EQ(Count("pose 35 u u"), mode == 3 ? 1 : 0);
        EXPECT_EQ(V(p, object_Sprite), mode >= 3 ? 35 : 0);
        EXPECT_TRUE(Eq(Of(p)[sprite_index], mode == 4 ? Spr(2149) : Spr(kBox)));
        EXPECT_EQ(V(p, cooldown_Waterline), mode == 4 ? -1 : 0);
        global[g::pause_All] = 0;
        rec.calls.clear();
        Of(p)[isPlayer] = 0;
        Of(p)[sprite_index] = Spr(kBox);
        Play(mode, p);
        EXPECT_TRUE(rec.calls.empty());
        EXPECT_TRUE(Eq(Of(p)[sprite_index], mode == 4 ? Spr(kBox) : Spr(2149)));
        Of(p)[isPlayer] = 1;
    }
}

// ---- mode 1: charged jump ----

// A one-frame tap charges on to 10 and leaps ten frames later; a long hold
// charges to 30; the charge sound plays once per charge, the leap sound and
// effect once; the player never slides on the ground; a landing ends the
// score multiplier on exactly one frame.
TEST_F(PlayerBucket, ChargedJumpLeapsByTheCharge) {
    Manager();
    struct Case {
        int held;
        double charge;
    } cases[] = {{1, 10}, {40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held);
        rec.calls.clear();
        rec.floor = 100;
        Val p = Racer(100, 100, 0);
        Of(p)[onGround] = 1;
        Of(p)[act_Right] = 1;
        int frames = 0;
        Of(p)[act_Jump] = 1;
        for (; frames < c.held; ++frames) {
            Play(1, p);
            EXPECT_EQ(V(p, speed_H), 0);
            EXPECT_EQ(V(p, state), 14);
        }
        Of(p)[act_Jump] = 0;
        while (V(p, state) == 14) {
            EXPECT_EQ(V(p, speed_H), 0);
            Play(1, p);
            ++frames;
            ASSERT_LT(frames, 60);
        }
        EXPECT_EQ(frames, c.held == 1 ? 11 : c.held + 1);
        EXPECT_EQ(V(p, state), 24);
        EXPECT_NEAR(V(p, speed_V), -2.8 * (1 + c.charge / 19) + kGravity, 1e-9);
        EXPECT_NEAR(V(p, speed_H), 1.9, 1e-9);
        EXPECT_EQ(V(p, substate_COYOTETIME), 0);
        EXPECT_EQ(Count("sfx 204"), 1);
        EXPECT_EQ(Count("sfx 205"), 1);
        EXPECT_EQ(Count("effect_Jump"), 1);
        // The flight: rising (24) until the fall reaches 1, then falling (18),
        // then one landing frame ends the multiplier.
        Of(manager)[minigame_Multiplier] = 5;
        while (Real(Of(p)[onGround]) == 0) {
            double before = V(p, speed_V);
            Play(1, p);
            if (Real(Of(p)[onGround]) == 0) {
                EXPECT_EQ(V(p, state), before >= 1 ? 18 : 24);
            }
            ASSERT_LT(++frames, 200);
        }
        EXPECT_EQ(V(p, check_LANDING), 1);
        EXPECT_EQ(M(minigame_Multiplier), 5);
        Play(1, p);
        EXPECT_EQ(V(p, check_LANDING), 0);
        EXPECT_EQ(M(minigame_Multiplier), 0);
        EXPECT_EQ(V(p, state), 0);
        Of(manager)[minigame_Multiplier] = 5;
        Play(1, p);
        EXPECT_EQ(M(minigame_Multiplier), 5);
        frame->Call(fn::instance_destroy, p);
    }
}

// Standing with no input the leap goes straight up; the crouch's pose holds
// on its third frame and the squish is not eased while the charge is 10 or
// more; in water the fall is capped at 1.5 and the idle pose is the fall's.
TEST_F(PlayerBucket, ChargedJumpPosesAndWater) {
    rec.floor = 100;
    Val p = Racer(100, 100, 0);
    Of(p)[onGround] = 1;
    SetState(p, 14);
    Of(p)[substate_COYOTETIME] = 12;
    Of(p)[squish_XScale] = 1.5;
    Of(p)[act_Jump] = 1;
    Of(p)[image_index] = 3.5;
    Play(1, p);
    EXPECT_EQ(V(p, squish_XScale), 1.5);
    EXPECT_EQ(V(p, image_index), 2);
    EXPECT_EQ(Last("pose"), "pose 13 u u");
    Of(p)[act_Jump] = 0;
    Play(1, p);
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_EQ(V(p, state), 24);
    EXPECT_EQ(V(p, image_index), 3);  // the rise starts at its fourth frame
    // A short charge eases the squish.
    Of(p)[onGround] = 1;
    Of(p)[y] = 100;
    Of(p)[speed_V] = 0;
    SetState(p, 0);
    Of(p)[substate_COYOTETIME] = 5;
    Of(p)[squish_XScale] = 1.5;
    Play(1, p);
    EXPECT_NEAR(V(p, squish_XScale), 1.45, 1e-9);
    // In water.
    Val water = Water(1156, 0, 0, 320, 320);
    Of(p)[substate_COYOTETIME] = 0;
    Play(1, p);
    EXPECT_EQ(V(p, state), 0);
    EXPECT_EQ(Last("pose"), "pose 23 u u");
    rec.floor = 1e9;
    Of(p)[onGround] = 0;
    Of(p)[speed_V] = 1.49;
    Play(1, p);
    EXPECT_EQ(V(p, speed_V), 1.5);
    EXPECT_EQ(V(p, state), 18);
    frame->Call(fn::instance_destroy, water);
    Of(p)[speed_V] = 3.9;
    Play(1, p);
    EXPECT_EQ(V(p, speed_V), 4);
}

// On the ground the held direction turns the player (it never walks); in the
// air the speed's sign turns it.
TEST_F(PlayerBucket, ChargedJumpTurnsToTheInput) {
    rec.floor = 100;
    Val p = Racer(100, 100, 0);
    Of(p)[onGround] = 1;
    Of(p)[act_Left] = 1;
    Play(1, p);
    EXPECT_EQ(V(p, isTurning), 6);
    EXPECT_EQ(V(p, x), 100);
    Of(p)[isTurning] = 0;
    Of(p)[act_Left] = 0;
    rec.floor = 1e9;
    Of(p)[onGround] = 0;
    Of(p)[speed_H] = -1;
    Play(1, p);
    EXPECT_EQ(V(p, isTurning), 6);
}

// ---- mode 2: auto-runner ----

// The runner runs its facing at the walking speed, at the running speed while
// boosted (with the dust effect on the ground), both slowed on a sticky
// floor; the fast pose shows from the running speed of the frame.
TEST_F(PlayerBucket, AutoRunnerRunsByBoostAndFloor) {
    rec.floor = 100;
    struct Case {
        double boost, sticky, from, speed;
        int pose;
    } cases[] = {
        {0, 0, 1, 1.9, 35}, {1, 0, 1, 2.575, 51}, {1, 1, 1, 1.93125, 51}, {0, 1, 1, 1.425, 35}, {0, 0, 0, 1.9, 35},
        {1, 0, 0, 1.9, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boost " << c.boost << " sticky " << c.sticky << " from " << c.from);
        rec.calls.clear();
        Val p = Racer(100, 100, 0);
        Of(p)[onGround] = 1;
        Of(p)[speed_H] = c.from;
        Of(p)[substate_CANNON_POUNDLOCK] = c.boost;
        Of(p)[sfx_Action2] = 9999;
        Val floorPiece;
        if (c.sticky != 0) floorPiece = Box(1127, 100, 116);
        Play(2, p);
        EXPECT_NEAR(V(p, speed_H), c.speed, 1e-9);
        EXPECT_EQ(V(p, substate_STICKY_FLOOR), c.sticky);
        EXPECT_EQ(Last("pose"), "pose " + std::to_string(c.pose) + " u u");
        EXPECT_EQ(Count("turn effect 0"), c.boost != 0 && c.from != 0 ? 1 : 0);
        EXPECT_EQ(V(p, substate_COYOTETIME), 6);
        frame->Call(fn::instance_destroy, p);
        if (c.sticky != 0) frame->Call(fn::instance_destroy, floorPiece);
    }
}

// Off an edge the runner keeps its footing for five falling frames: a jump on
// the fifth still launches, on the sixth it does not (the state turns to 18).
TEST_F(PlayerBucket, AutoRunnerJumpsWithinCoyoteTime) {
    for (int pressAt : {5, 6}) {
        SCOPED_TRACE(testing::Message() << "jump on falling frame " << pressAt);
        rec.calls.clear();
        Val p = Racer(100, 100, 0);
        Of(p)[substate_COYOTETIME] = 6;
        for (int n = 1; n <= pressAt; ++n) {
            Of(p)[speed_V] = 0;
            Of(p)[act_Jump] = n == pressAt;
            Play(2, p);
        }
        EXPECT_EQ(Count("sfx 185"), pressAt == 5 ? 1 : 0);
        if (pressAt == 5) {
            EXPECT_NEAR(V(p, speed_V), -2.8 * 1.3 + kGravity, 1e-9);
            EXPECT_EQ(V(p, hold_Jump_Lock), 1);
            EXPECT_EQ(V(p, maxSpeed_Fall), 3.65);
        } else {
            EXPECT_EQ(V(p, state), 18);
        }
        frame->Call(fn::instance_destroy, p);
    }
}

// Holding jump lifts the rising runner 0.11 a frame for at most 30 frames of
// one jump; letting go stops the lift and a new press resumes it while frames
// are left; the cutscene's jump needs no permission.
TEST_F(PlayerBucket, AutoRunnerHeldJumpLiftsThirtyFrames) {
    global[g::gravity] = 0;
    Val p = Racer(100, 100, 0);
    SetState(p, 24);
    Of(p)[speed_V] = -3;
    Of(p)[act_Jump] = 1;
    for (int n = 0; n < 35; ++n) Play(2, p);
    EXPECT_NEAR(V(p, speed_V), -3 - 30 * 0.11, 1e-9);
    EXPECT_EQ(V(p, substate_COYOTETIME), -30);
    Of(p)[speed_V] = -3;
    Of(p)[substate_COYOTETIME] = -10;
    Of(p)[act_Jump] = 0;
    Play(2, p);
    EXPECT_EQ(V(p, speed_V), -3);
    Of(p)[act_Jump] = 1;
    for (int n = 0; n < 25; ++n) Play(2, p);
    EXPECT_NEAR(V(p, speed_V), -3 - 20 * 0.11, 1e-9);
    // The cutscene's jump from the ground, though the lock is set.
    rec.floor = 100;
    Of(p)[y] = 100;
    Of(p)[onGround] = 1;
    Of(p)[act_Jump] = 0;
    Of(p)[hold_Jump_Lock] = 1;
    Of(p)[action_Cutscene] = 1;
    Play(2, p);
    EXPECT_NEAR(V(p, speed_V), -3.64, 1e-9);
}

// A deflection flips the runner at once and the same frame runs the other
// way; a speed turned against the facing by the collision step starts a turn
// (with its effect on the ground), and the runner stands while it turns.
TEST_F(PlayerBucket, AutoRunnerTurnsOnDeflectionAndRebound) {
    rec.floor = 100;
    Val p = Racer(100, 100, 0);
    Of(p)[onGround] = 1;
    Of(p)[speed_H] = 1.9;
    Of(p)[state_DEFLECT_REMAINING] = 4;
    Play(2, p);
    EXPECT_EQ(V(p, object_Direction), -1);
    EXPECT_NEAR(V(p, speed_H), -1.9, 1e-9);
    EXPECT_EQ(V(p, state_DEFLECT_REMAINING), 0);
    EXPECT_EQ(V(p, isTurning), 0);
    rec.rebound = true;
    Play(2, p);
    rec.rebound = false;
    EXPECT_EQ(V(p, isTurning), 6);
    EXPECT_EQ(Count("turn effect 1"), 1);
    double at = V(p, x);
    Play(2, p);
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_EQ(V(p, x), at);
}

// The pickup's marker plays its sound once and leaves 9999; a boost starts
// its loop; held jump lowers the fall cap.
TEST_F(PlayerBucket, AutoRunnerBoostSounds) {
    Val p = Racer(100, 100, 0);
    Of(p)[sfx_Action2] = -9999;
    Play(2, p);
    EXPECT_EQ(Count("sfx 321"), 1);
    EXPECT_EQ(V(p, sfx_Action2), 9999);
    Play(2, p);
    EXPECT_EQ(Count("sfx 321"), 1);
    EXPECT_EQ(V(p, maxSpeed_Fall), 4);
    Of(p)[substate_CANNON_POUNDLOCK] = 10;
    Of(p)[sfx_Action2] = -1;
    Play(2, p);
    EXPECT_EQ(Count("sfx 320"), 1);
    EXPECT_NE(V(p, sfx_Action2), -1);
}

// When the boost runs out while its loop plays, the end sound plays and the
// loop stops (needs a sound device to have a loop playing).
TEST_F(PlayerBucket, AutoRunnerBoostEndsItsLoop) {
    Val p = Racer(100, 100, 0);
    Val loop = frame->Call(fn::audio_play_sound, kwl::Frame::AssetRef(REF_SOUND, 320), 100, 1);
    if (!IsTrue(frame->Call(fn::audio_is_playing, loop))) GTEST_SKIP() << "no sound device";
    Of(p)[sfx_Action2] = loop;
    Play(2, p);
    EXPECT_EQ(Count("sfx 319"), 1);
    EXPECT_EQ(Count("sfx -1"), 1);
    EXPECT_EQ(V(p, sfx_Action2), -1);
    frame->Call(fn::audio_stop_sound, loop);
}

// ---- mode 3: climbing meter ----

// Up held fills the meter one point a frame while climbing half a pixel; full
// it stays full; let go full, the player drops with the drop sound, sinking
// 0.8 and draining 1.75 a frame until empty, when it hangs again.
TEST_F(PlayerBucket, ClimbingFillsTheMeterAndDropsWhenFull) {
    Manager();
    Val p = Racer(100, 500, 0);
    Of(p)[act_Up] = 1;
    for (int n = 0; n < 100; ++n) Play(3, p);
    EXPECT_EQ(V(p, substate_COYOTETIME), 100);
    EXPECT_EQ(V(p, y), 450);
    EXPECT_EQ(V(p, state), 24);
    Play(3, p);
    EXPECT_EQ(V(p, substate_COYOTETIME), 100);
    Of(p)[act_Up] = 0;
    Play(3, p);
    EXPECT_EQ(V(p, state), 18);
    EXPECT_EQ(Count("sfx 229"), 1);
    int frames = 0;
    while (V(p, state) == 18) {
        Of(p)[act_Up] = 1;  // no effect while dropping
        Play(3, p);
        ASSERT_LT(++frames, 100);
    }
    EXPECT_EQ(frames, 58);  // 100 / 1.75 rounded up
    EXPECT_NEAR(V(p, y), 449.5 + 58 * 0.8, 1e-2);  // positions are single precision
    EXPECT_EQ(V(p, substate_COYOTETIME), 0);
    EXPECT_EQ(Last("pose"), "pose 35 u u");
    EXPECT_EQ(M(minigame_Multiplier), 0);
}

// Let go below full, the player hangs and keeps its meter; down fills five a
// frame, so from 80 the drop comes on the fourth frame; a solid above stops
// the climb and one below the drop, but the meter still moves.
TEST_F(PlayerBucket, ClimbingMeterHangsFillsAndIsBounded) {
    Val p = Racer(100, 100, 0);
    SetState(p, 24);
    Of(p)[substate_COYOTETIME] = 99;
    Play(3, p);
    EXPECT_EQ(V(p, state), 0);
    EXPECT_EQ(V(p, substate_COYOTETIME), 99);
    Of(p)[substate_COYOTETIME] = 80;
    Of(p)[act_Down] = 1;
    for (int n = 1; n <= 4; ++n) {
        Play(3, p);
        EXPECT_EQ(V(p, state), n == 4 ? 18 : 0) << n;
    }
    EXPECT_EQ(V(p, substate_COYOTETIME), 100);
    Of(p)[act_Down] = 0;
    Val floorPiece = Box(1180, 100, 116);
    Play(3, p);
    EXPECT_EQ(V(p, y), 100);
    EXPECT_EQ(V(p, substate_COYOTETIME), 98.25);
    frame->Call(fn::instance_destroy, floorPiece);
    SetState(p, 0);
    Of(p)[substate_COYOTETIME] = 10;
    Of(p)[act_Up] = 1;
    Val ceiling = Box(1180, 100, 84);
    Play(3, p);
    EXPECT_EQ(V(p, y), 100);
    EXPECT_EQ(V(p, substate_COYOTETIME), 11);
}

// The tint darkens with the meter; full, it shows the dark grey steadily
// with flashes off and every other two frames with them on; the speeds
// jitter with the frame count.
TEST_F(PlayerBucket, ClimbingMeterTintAndJitter) {
    Val p = Racer(100, 100, 0);
    struct Case {
        double meter, flashes, count, tint, jitter;
    } cases[] = {
        {40, 0, 0, 205, -1.45}, {100, 0, 1, 85, 1.45}, {100, 1, 0, 85, -1.45}, {100, 1, 2, 130, -1.45},
        {100, 1, 3, 130, 1.45}, {100, 1, 4, 85, -1.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "meter " << c.meter << " flashes " << c.flashes << " count " << c.count);
        SetState(p, 0);
        Of(p)[substate_COYOTETIME] = c.meter;
        Of(p)[act_Up] = 1;  // climbing keeps a full meter full
        global[g::option_Gameplay_Flashes] = c.flashes;
        global[g::frameCount_WithoutPauses] = c.count;
        Play(3, p);
        EXPECT_EQ(V(p, image_blend), Hsv(c.tint));
        EXPECT_EQ(V(p, speed_H), c.jitter);
        EXPECT_EQ(V(p, speed_V), -c.jitter);
    }
}

// A knock-back slides the player on its decaying push, draining the meter 3
// a frame (all of it on the last frame) with the controls off; against a
// solid it steps over a low one, under a high one, and stays at a wall its
// own height, without advancing.
TEST_F(PlayerBucket, ClimbingKnockBackStepsOverSolids) {
    struct Case {
        double solidY;  // the top of a solid just ahead; 0 for none
        double remaining, dx, dy, meter;
    } cases[] = {
        {0, 5, 3, 0, 47}, {111, 5, 0, -5, 47}, {89, 5, 0, 5, 47}, {100, 5, 0, 0, 47}, {0, 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "solid at " << c.solidY << " remaining " << c.remaining);
        Val p = Racer(100, 100, 0);
        SetState(p, 16);
        Of(p)[state_DEFLECT_REMAINING] = c.remaining;
        Of(p)[accel_Deflect] = 3;
        Of(p)[substate_COYOTETIME] = 50;
        Of(p)[act_Up] = 1;
        Val solid;
        if (c.solidY != 0) solid = Box(1180, 116, c.solidY);
        Play(3, p);
        EXPECT_EQ(V(p, x), 100 + c.dx);
        EXPECT_EQ(V(p, y), 100 + c.dy);
        EXPECT_NEAR(V(p, accel_Deflect), 3 * 0.962, 1e-9);
        EXPECT_EQ(V(p, substate_COYOTETIME), c.meter);
        EXPECT_EQ(V(p, state), 16);
        frame->Call(fn::instance_destroy, p);
        if (c.solidY != 0) frame->Call(fn::instance_destroy, solid);
    }
}

// The climbing sound plays on the climb's frames 1 and 3, once each.
TEST_F(PlayerBucket, ClimbingSoundOnItsFrames) {
    Val p = Racer(100, 500, 0);
    Of(p)[act_Up] = 1;
    Of(p)[last_Frame] = 0;
    for (double at : {0.5, 1.2, 1.8, 2.4, 3.1}) {
        Of(p)[image_index] = at;
        Play(3, p);
    }
    EXPECT_EQ(Count("sfx 227"), 2);
    EXPECT_EQ(V(p, last_Frame), 3);
}

// ---- mode 4: swimmer ----

// A swimmer not rising jumps out; while rising the held button lifts instead
// (0.38 a frame) as long as its footing lasts; the jump sound plays at the
// jump.
TEST_F(PlayerBucket, SwimmerJumpsOutAndLifts) {
    Val p = Racer(100, 100, 0);
    Of(p)[state_SWIM_ID] = 1;
    SetState(p, 34);
    Of(p)[act_Jump] = 1;
    EXPECT_FALSE(Play(4, p));
    EXPECT_NEAR(V(p, speed_V), -3.36, 1e-9);
    EXPECT_EQ(V(p, hold_Jump_Lock), 1);
    EXPECT_EQ(V(p, substate_COYOTETIME), 12);
    EXPECT_EQ(Count("sfx 214"), 1);
    Play(4, p);
    EXPECT_NEAR(V(p, speed_V), -3.36 + 0.03375 - 0.38, 1e-9);
    EXPECT_EQ(V(p, substate_COYOTETIME), 11);
    EXPECT_EQ(V(p, check_LANDING), 1);
    EXPECT_EQ(Count("sfx 214"), 1);
    // Out of the water it rises in state 24, with gravity, the lift running
    // on the coyote counter.
    Of(p)[state_SWIM_ID] = -4;
    SetState(p, 24);
    Of(p)[speed_V] = -3;
    Play(4, p);
    EXPECT_EQ(V(p, state), 24);
    EXPECT_NEAR(V(p, speed_V), -3 + kGravity - 0.38, 1e-9);
    EXPECT_EQ(Last("pose"), "pose 42 43 1");
}

// Every landing ends the multiplier; on dry ground it hurts and ends the
// batcher's step for the frame; in water, or on a water body's bottom, the
// player swims again.
TEST_F(PlayerBucket, SwimmerLandsInWaterOrIsHurt) {
    Manager();
    struct Case {
        double ground, swim, state;
        bool hurt;
    } cases[] = {{1, -4, 18, true}, {0, 1, 34, false}, {1, 1, 18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ground " << c.ground << " swim " << c.swim << " state " << c.state);
        rec.calls.clear();
        Val p = Racer(100, 100, 0);
        SetState(p, c.state);
        Of(p)[onGround] = c.ground;
        Of(p)[state_SWIM_ID] = c.swim;
        Of(p)[check_LANDING] = 1;
        Of(manager)[minigame_Multiplier] = 5;
        EXPECT_EQ(Play(4, p), c.hurt);
        EXPECT_EQ(M(minigame_Multiplier), 0);
        EXPECT_EQ(Count("damage 1"), c.hurt ? 1 : 0);
        if (c.hurt) {
            EXPECT_EQ(Count("collide"), 0);  // nothing more of the frame ran
        } else {
            EXPECT_EQ(V(p, state), 34);
        }
        frame->Call(fn::instance_destroy, p);
    }
}

// A whole batcher frame: the swimmer who lands on dry ground ends the step at
// once, so the players after it and the final bucket pass wait for the next
// frame; the buckets' float pass before the players has run.
TEST_F(PlayerBucket, DryLandingEndsTheBatchersStep) {
    for (int i = 1; i >= 0; --i) {
        global[g::player_isDead][i] = 0;
        global[g::player_Active][i] = 1;
        global[g::controls_Gamepad][i] = -1;
        global[g::controls_Gamepad_Rumble][i] = 0;
    }
    global[g::mothMode][0] = 0;
    global[g::overworldMode][0] = 0;
    global[g::isSoulLinked] = 0;
    global[g::roomWarp] = 0;
    for (kwl::Global* flag : {&g::cutscene_Cinematic, &g::option_Assist_Invincibility_Player,
                              &g::option_Assist_Checkpoint_Create, &g::option_Assist_Heal_Create}) {
        global[*flag] = 0;
    }
    global[g::mode_Minigame] = 4;
    Val sound = Create(0, 0, 1117);
    Of(sound)[xx] = 0;
    Of(sound)[zb] = 0;
    Val b = Bucket(100, 100);
    std::vector<Val> players;
    for (int number = 0; number < 2; ++number) {
        Val p = Racer(100 + 50 * number, 100, number);
        for (auto each : frame->With(p)) frame->Call(player_Respawn);
        global[g::player_PauseFrames][number] = 0;
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &act_TagTeam, &act_Piggyback,
                            &act_Attack, &act_Glide, &act_GroundPound, &act_Reset, &act_Checkpoint, &act_Heal,
                            &hold_Attack_Lock, &isConveyor, &menu_Cooldown, &animation_Moonwalk, &isDead,
                            &isCompanion, &mothMode, &checkpointLockout, &throwTrail, &action_Cutscene}) {
            Of(p)[*v] = 0;
        }
        Of(p)[player] = number;
        Of(p)[isPlayer] = 1;
        Of(p)[state_GRABBED_ID] = -4;
        Of(p)[last_PosX] = 0;
        players.push_back(p);
    }
    Link(players[0], players[1]);
    std::vector<Val> order;
    for (auto each : frame->With(Obj(1224))) order.push_back(frame->self[id]);
    ASSERT_EQ(order.size(), 2u);
    SetState(order[0], 18);
    Of(order[0])[onGround] = 1;
    Of(order[0])[check_LANDING] = 1;
    Of(order[0])[state_SWIM_ID] = -4;
    Of(b)[drawOffset_X] = -1234;  // the final bucket pass would place it at the bucket
    Step();
    EXPECT_EQ(Count("damage 1"), 1);
    EXPECT_EQ(Count("collide bucket 0 1"), 1);
    EXPECT_EQ(V(order[0], last_PosX), 0);  // the end of its own pass did not run either
    EXPECT_EQ(V(order[1], last_PosX), 0);
    EXPECT_EQ(Count("collide"), 0);
    EXPECT_EQ(V(b, drawOffset_X), -1234);  // the final bucket pass did not run
    // Next frame, landed safely in water, every pass runs.
    Of(order[0])[state_SWIM_ID] = 1;
    Of(order[0])[check_LANDING] = 1;
    Step();
    EXPECT_EQ(Count("damage 1"), 1);
    EXPECT_EQ(Count("collide"), 2);
    EXPECT_EQ(V(order[1], last_PosX), V(order[1], x));
    EXPECT_EQ(V(b, drawOffset_X), 100);
}

// After the coyote frames a fall starts the jump buffer: held for fewer than
// 10 falling frames the press still leaps out on the first swimming frame;
// held longer, the lock holds it back.
TEST_F(PlayerBucket, SwimmerBuffersAJumpHeldWhileFalling) {
    for (int held : {3, 12}) {
        SCOPED_TRACE(testing::Message() << "held " << held);
        Val p = Racer(100, 100, 0);
        SetState(p, 18);
        Of(p)[speed_V] = 1;
        Of(p)[substate_COYOTETIME] = 1;
        Of(p)[act_Jump] = 0;
        Play(4, p);
        EXPECT_EQ(V(p, hold_Jump_Buffer), 10);
        EXPECT_EQ(V(p, check_LANDING), 1);
        Of(p)[act_Jump] = 1;
        for (int n = 0; n < held; ++n) {
            Of(p)[speed_V] = 1;
            Play(4, p);
        }
        EXPECT_EQ(V(p, hold_Jump_Buffer), std::max(0, 10 - held));
        EXPECT_EQ(V(p, hold_Jump_Lock), 2);
        // Into the water, as the collision step puts it there.
        Of(p)[state_SWIM_ID] = 1;
        SetState(p, 34);
        Of(p)[speed_V] = 1;
        Play(4, p);
        if (held < 10) {
            EXPECT_NEAR(V(p, speed_V), -3.36, 1e-9);
        } else {
            EXPECT_NEAR(V(p, speed_V), 1.03375, 1e-9);
        }
        EXPECT_EQ(V(p, state), 34);
        frame->Call(fn::instance_destroy, p);
    }
}

// Momentum: input adds 0.1 and 0.05 to the two parts; without input a part
// of 0.5 or more decays by a tenth and a smaller one stops; the forced
// forward modifier runs the player up to the caps (2.82 on land, 1.8894 in
// water); pushing against a wall adds nothing.
TEST_F(PlayerBucket, SwimmerMomentum) {
    Val p = Racer(100, 100, 0);
    global[g::gravity] = 0;
    SetState(p, 18);
    Of(p)[act_Right] = 1;
    Play(4, p);
    EXPECT_NEAR(V(p, accel_Move), 0.1, 1e-9);
    EXPECT_NEAR(V(p, accel_Run), 0.05, 1e-9);
    EXPECT_NEAR(V(p, speed_H), 0.15, 1e-9);
    rec.pushPose = 0;
    Play(4, p);
    EXPECT_NEAR(V(p, accel_Move), 0.1, 1e-9);
    rec.pushPose = 1;
    Of(p)[act_Right] = 0;
    struct Case {
        double part, after;
    } cases[] = {{0.6, 0.54}, {0.5, 0.45}, {0.49, 0}, {-0.6, -0.54}};
    for (const Case& c : cases) {
        Of(p)[accel_Move] = c.part;
        Of(p)[accel_Run] = c.part;
        Play(4, p);
        EXPECT_NEAR(V(p, accel_Move), c.after, 1e-9) << c.part;
        EXPECT_NEAR(V(p, accel_Run), c.after, 1e-9) << c.part;
    }
    rec.modifiers.insert(55);
    for (int n = 0; n < 40; ++n) Play(4, p);
    EXPECT_NEAR(V(p, speed_H), 2.82, 1e-9);
    Of(p)[state_SWIM_ID] = 1;
    SetState(p, 34);
    Play(4, p);
    EXPECT_NEAR(V(p, speed_H), 2.82 * 0.67, 1e-9);
    EXPECT_EQ(V(p, flag_Style), 1);
}

// The pose by state and speed, with its turn pose; only a fall keeps its
// frame through a sprite change; the jump lock clears only on the ground.
TEST_F(PlayerBucket, SwimmerPosesAndJumpLock) {
    global[g::gravity] = 0;
    struct Case {
        double state, speed;
        std::string pose;
    } cases[] = {
        {24, 1.5, "pose 47 48 1"}, {24, 0.5, "pose 42 43 1"}, {18, -1.5, "pose 28 29 0"},
        {18, 0.5, "pose 23 24 0"}, {34, 1.5, "pose 35 36 1"},
    };
    for (const Case& c : cases) {
        Val p = Racer(100, 100, 0);
        SetState(p, c.state);
        Of(p)[speed_V] = c.state == 24 ? -3 : 0.5;
        Of(p)[state_SWIM_ID] = c.state == 34 ? 1 : -4;
        Of(p)[accel_Move] = c.speed;
        Play(4, p);
        EXPECT_EQ(Last("pose"), c.pose) << c.state << " " << c.speed;
        frame->Call(fn::instance_destroy, p);
    }
    Val p = Racer(100, 100, 0);
    Of(p)[state_SWIM_ID] = 1;
    SetState(p, 34);
    Of(p)[hold_Jump_Lock] = 1;
    Of(p)[speed_V] = -1;
    Play(4, p);
    EXPECT_EQ(V(p, hold_Jump_Lock), 2);  // released in the water
    rec.floor = 100;
    Of(p)[onGround] = 1;
    Play(4, p);
    EXPECT_EQ(V(p, hold_Jump_Lock), 0);
}

}  // namespace
