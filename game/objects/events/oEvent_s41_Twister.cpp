// Stage 41's twister. A player's touch makes the summoner play its call; when
// the call reaches its fourth frame a twister rises below the summoner, grows
// to full width and crosses the view leftwards. Past the view's middle it
// raises a set of instances, at the shaking block it makes a full-height
// column on the water layer, and 100 pixels past the left edge it goes. While
// it waits, the event keeps a set of instances stacked at the room's bottom.
// Other objects make the event to spawn a twister of their own: they set its
// variables right after making it, with isActive 1 so that no touch is needed.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The summoner the stage places, the boss target with its own end rule, the
// twister actor, and what the run touches on its way.
constexpr int32_t kSummoner = a::oViraz;
constexpr int32_t kBossTarget = a::kTwisterBossTarget;
constexpr int32_t kTwister = a::oTwister;
constexpr int32_t kRaised = a::kInViewMarker;
constexpr int32_t kStacked = a::oLocodile;
constexpr int32_t kBlock = a::kShakingBlock;
constexpr int32_t kColumn = a::kTwisterWaterColumn;

constexpr double kTriggered = 1;
constexpr double kRunning = 2;
// The summoner's call frame at which the twister is made.
constexpr double kCallFrame = 4;
// Where the twister starts without a spawn target, and below the room.
constexpr double kPastRightEdge = 70;
constexpr double kBelowRoom = 10;
// Speed per unit of dir, growth per step, and the edges it is judged by.
constexpr double kSpeed = 1.45;
constexpr double kGrowth = 0.1;
constexpr double kPastLeftEdge = 100;
constexpr double kBeforeMiddle = 50;
constexpr double kBossPastRight = 110;
// The raised instances' lift; the stacked ones' start and spacing.
constexpr double kLift = 180;
constexpr double kStackStart = 10;
constexpr double kStackStep = 5;
// The column at the block: where it stands, its width and height scales.
constexpr double kColumnX = 190;
constexpr double kColumnWidth = 17;
constexpr double kColumnExtra = 20;
constexpr double kColumnUnit = 10;
// The block counts as reached once its left edge is within this of the
// twister's right edge.
constexpr double kBlockReach = 5;
constexpr double kPlayerGrace = 3;
constexpr double kStartPriority = 100;
// The twister's phases under the summoner.
constexpr double kPastMiddle = 1;
constexpr double kPastLeft = 2;

struct TwisterStep : kwl::Frame {
    void Run();
    void Wait();
    void Release();
    void Drive();
    void SummonerRules();
};

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s41_Twister_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[twister] = noone;
    self[dir] = 1;
    self[spawnTarget] = Obj(kSummoner);
    self[depthTarget] = global[g::layer_Objects_Front];
    self[ignorePlayer] = 0;
    self[twisterSprite] = Spr(a::kSpriteTwisterDefault);
}

// No pause test: a touch while paused still sets the call going.
KWL_EVENT(kwl_Object_oEvent_s41_Twister_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    for (auto summoner : With(Obj(kSummoner))) {
        self[sprite_index] = Spr(a::sSummoner_Call);
        self[image_index] = 0;
        Call(squish_Set, 1.1, 1.3);
    }
    self[isActive] = kTriggered;
}

KWL_EVENT_FRAME(kwl_Object_oEvent_s41_Twister_Step_0, TwisterStep);

void TwisterStep::Run() {
    if (IsTrue(global[g::pause_All])) return;
    if (Not(self[isActive])) {
        Wait();
    } else if (Eq(self[isActive], kTriggered)) {
        Release();
    } else {
        Drive();
    }
}

void TwisterStep::Wait() {
    Call(fn::instance_activate_object, Obj(kStacked));
    Val k = 0;
    for (auto stacked : With(Obj(kStacked))) {
        self[y] = self[room_height] - kStackStart + k;
        k += kStackStep;
    }
}

// The twister rises at the last spawn target visited, once the summoner's
// call is far enough along.
void TwisterStep::Release() {
    Val at = global[g::view_X2] + kPastRightEdge;
    for (auto target : With(self[spawnTarget])) {
        at = self[x];
        if (Eq(self[object_index], Obj(kSummoner)) && Lt(self[image_index], kCallFrame)) return;
    }
    self[isActive] = kRunning;
    Val made = Call(fn::instance_create_depth, at, self[room_height] + kBelowRoom, self[depthTarget], Obj(kTwister));
    self[twister] = made;
    Of(made)[isActive] = 0;
    Of(made)[image_xscale] = 0;
    Of(made)[ignorePlayer] = self[ignorePlayer];
    Of(made)[sprite_index] = self[twisterSprite];
    Of(made)[dir] = self[dir];
    for (auto director : With(Obj(a::oCutscene_Boss5))) self[pause_Action] = 0;
    for (auto player : With(Obj(a::pPlayer))) Call(set_Invincibility, kPlayerGrace);
    for (auto manager : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundTwisterStart), kStartPriority, 0);
}

// Grows to full width, then moves; the spawn target's rules say when the
// run ends.
void TwisterStep::Drive() {
    Val held = self[twister];
    for (auto actor : With(held)) {
        if (Lt(self[x], global[g::view_X] - kPastLeftEdge)) {
            other[twister] = noone;
            Call(fn::instance_destroy);
        } else {
            if (Eq(self[image_xscale], 1)) {
                self[x] -= self[dir] * kSpeed;
            } else {
                self[image_xscale] = Clamp(self[image_xscale] + kGrowth, 0, 1);
            }
            Val twisterX = self[x];
            for (auto target : With(other[spawnTarget])) {
                if (Eq(self[sprite_index], Spr(a::sSummoner_Call)) && Lt(twisterX, global[g::view_X1] - kBeforeMiddle)) {
                    self[sprite_index] = Spr(a::kSpriteSummonerPassed);
                }
            }
        }
        if (Eq(other[spawnTarget], Obj(kSummoner))) {
            SummonerRules();
        } else if (Eq(other[spawnTarget], Obj(kBossTarget))) {
            if (Gt(self[x], global[g::view_X2] + kBossPastRight)) {
                other[twister] = noone;
                Call(fn::instance_destroy);
            }
        }
    }
}

// Under the summoner: raise the set past the middle, mark the left edge, and
// make the column when the twister reaches the block.
void TwisterStep::SummonerRules() {
    if (Not(self[isActive]) && Lt(self[x], global[g::view_X1])) {
        self[isActive] = kPastMiddle;
        Call(fn::instance_activate_object, Obj(kRaised));
        for (auto raised : With(Obj(kRaised))) self[y] -= kLift;
    } else if (Eq(self[isActive], kPastMiddle) && Lt(self[x], global[g::view_X])) {
        self[isActive] = kPastLeft;
    } else if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(kBlock))) &&
               Not(Call(fn::instance_exists, Obj(kColumn)))) {
        Val right = self[bbox_right];
        for (auto block : With(Obj(kBlock))) {
            if (!Gt(self[bbox_left] + kBlockReach, right)) continue;
            Val column = Call(fn::instance_create_depth, global[g::view_X] + kColumnX, self[room_height] + kBelowRoom,
                              global[g::layer_Water], Obj(kColumn));
            Of(column)[image_xscale] = kColumnWidth;
            Of(column)[image_yscale] = (self[room_height] + kColumnExtra) / kColumnUnit;
        }
    }
}
