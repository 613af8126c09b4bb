// The object batcher's begin step, in its least form: the moving and falling
// platforms. Every step it tells the platforms whether a player's pause holds
// them; unless one does (or everything is paused), it lets the falling
// platforms fall once stood on and moves the moving ones along their range.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The platform families the pause flag is set on: targeted objects, falling
// platforms, plain moving platforms, every moving platform.
constexpr int32_t kPausedFamilies[] = {a::kTargetedObject, a::kReturnsToOrigin, a::oPlatform_Move,
                                       a::kMovingPlatforms};
// A falling platform's top speed, in pixels per step.
constexpr double kFallSpeed = 4;
// The falling-platform variant that puffs dust a second time, on its fifth
// falling step.
constexpr int32_t kSecondPuffPlatform = a::kObjectLayerFamily;
constexpr int kSecondPuffStep = 4;
// The dust's colours: its first puff and its second.
constexpr double kFirstPuffColour = 12295806;
constexpr double kSecondPuffColour = 16777215;
// A falling platform this far from its start and from every player goes.
constexpr double kFallenAway = 320;

bool AnyPlatform(kwl::Frame& f) {
    for (int32_t family : kPausedFamilies) {
        if (IsTrue(f.Call(fn::instance_exists, f.AssetRef(REF_OBJECT, family)))) return true;
    }
    return false;
}

}  // namespace

KWL_EVENT(kwl_Object_oInstanceBatcher_Objects_Step_1) {
    // A room without platforms costs no per-step work here.
    if (!AnyPlatform(*this)) return;
    Val paused = Call(pause_CausedByPlayer);
    for (int32_t family : kPausedFamilies) {
        for (auto platform : With(AssetRef(REF_OBJECT, family))) self[pausePlatforms] = paused;
    }
    if (IsTrue(global[g::pause_All]) || IsTrue(paused)) return;
    for (auto platform : With(AssetRef(REF_OBJECT, a::kReturnsToOrigin))) {
        self[isFalling] = 1;
        if (Not(self[isSpawned])) continue;
        if (IsTrue(self[isActive])) {
            self[isDelayed] = Call(fn::clamp, self[isDelayed] - 1, 0, 9999);
            self[distance_V] = self[room_height];
            self[maxSpeed] = kFallSpeed;
            bool first = Eq(self[fallDuration], 0);
            bool second = Eq(self[fallDuration], kSecondPuffStep) &&
                          Eq(self[object_index], AssetRef(REF_OBJECT, kSecondPuffPlatform));
            if (first || second) {
                Val dust = Call(effect, AssetRef(REF_OBJECT, a::oEffect), AssetRef(REF_SPRITE, a::kSpritePlatformDust),
                                self[x], self[y] - 1, self[depth] - 5, first ? kFirstPuffColour : kSecondPuffColour);
                Of(dust)[image_yscale] = -1;
            }
            self[fallDuration] = self[fallDuration] + 1;
            Call(movingPlatform_Move);
        } else {
            self[speed_V] = 0;
        }
        self[x] = self[x] + self[speed_H];
        self[y] = self[y] + self[speed_V];
        Call(emitter_Position);
        double fromStart = ToReal(Call(fn::point_distance, self[x], self[y], self[origin_X], self[origin_Y]));
        Val nearest = Call(fn::instance_nearest, self[x], self[y], AssetRef(REF_OBJECT, a::pPlayer));
        bool playerNear = false;
        if (IsTrue(Call(fn::instance_exists, nearest))) {
            playerNear = ToReal(Call(fn::point_distance, self[x], self[y], Of(nearest)[x], Of(nearest)[y])) <= kFallenAway;
        }
        if (fromStart > kFallenAway && !playerNear) Call(spawn_out, 1);
    }
    for (auto platform : With(AssetRef(REF_OBJECT, a::oPlatform_Move))) {
        if (Not(self[isSpawned])) continue;
        if (IsTrue(self[isActive])) {
            if (!Eq(self[isActive_TimeOut], 0)) {
                self[isActive_TimeOut] = self[isActive_TimeOut] - 1;
            } else {
                Call(movingPlatform_Move);
            }
        } else {
            self[speed_H] = 0;
            self[speed_V] = 0;
            self[isActive_TimeOut] = self[isActive_TimeOut_Window];
        }
        self[x] = self[x] + self[speed_H];
        self[y] = self[y] + self[speed_V];
    }
}

// The object batcher's end step, in its least form: the dandelions (below)
// and the rope bridges. The planks settle while the room starts and for a few
// steps after the last press; every second step the planks right below each
// standing or falling actor are pressed.
namespace {

// Steps the planks keep settling after the last press.
constexpr int kSettleSteps = 7;

void SettlePlanks(kwl::Frame& f) {
    for (int32_t planks : {a::kPlank, a::kPlankBroken}) {
        for (auto plank : f.With(f.AssetRef(REF_OBJECT, planks))) f.Call(ropeBridge_Physics);
    }
}

}  // namespace

// The dandelions: each shedder sinks a pixel a frame and, with particles on,
// sheds three seeds; each seed drifts and rises, then sinks ever faster and
// fades out, shrinking, once it falls faster than a pixel a frame.
namespace {

// Seeds a shedder sheds each frame, and how much a seed's fall speeds up.
constexpr int kSeedsPerFrame = 3;
constexpr double kSeedGravity = 0.01;
constexpr double kSeedFade = 0.1;

void Dandelions(kwl::Frame& f) {
    auto& self = f.self;
    Val fluff = f.AssetRef(REF_OBJECT, a::oDandelion_Fluff);
    for (auto shedder : f.With(f.AssetRef(REF_OBJECT, a::kDandelionShedder))) {
        self[y] = self[y] + 1;
        if (Not(f.global[g::option_Gameplay_Particles])) continue;
        for (int i = 0; i < kSeedsPerFrame; ++i) {
            f.Call(fn::instance_create_depth, self[x] + f.Call(fn::irandom_range, -10, 10),
                   self[y] + f.Call(fn::irandom_range, -10, 0) - 15, self[depth] + f.Call(fn::irandom_range, 0, 20),
                   fluff);
        }
    }
    for (auto seed : f.With(fluff)) {
        self[x] = self[x] + self[windDir];
        self[y] = self[y] + self[speed_V];
        self[speed_V] = self[speed_V] + kSeedGravity;
        if (Le(self[speed_V], 1)) continue;
        self[image_alpha] = self[image_alpha] - kSeedFade;
        self[image_xscale] = self[image_alpha] * 2;
        self[image_yscale] = self[image_alpha] * 2;
        if (Le(self[image_alpha], 0)) f.Call(fn::instance_destroy);
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oInstanceBatcher_Objects_Step_2) {
    Dandelions(*this);
    Val planks = AssetRef(REF_OBJECT, a::kPlank);
    // A room without rope bridges costs nothing here.
    if (Not(Call(fn::instance_exists, planks)) && Not(Call(fn::instance_exists, AssetRef(REF_OBJECT, a::kPlankBroken)))) {
        return;
    }
    // The batcher's own view of the room's opening, taken from the stage's.
    self[g_RoomJustStarted] = global[g::room_JustStarted];
    if (!Has(self, ropebridgeReturn)) self[ropebridgeReturn] = 0;
    if (IsTrue(self[g_RoomJustStarted])) {
        SettlePlanks(*this);
        return;
    }
    if (Not(Call(fn::instance_exists, planks))) return;
    if (Gt(self[ropebridgeReturn], 0)) {
        self[ropebridgeReturn] = self[ropebridgeReturn] - 1;
        SettlePlanks(*this);
    }
    if (!Eq(global[g::timer_Wave_2], 1)) return;
    Val batcher = self[id];
    for (auto actor : With(AssetRef(REF_OBJECT, a::pActor))) {
        if (Eq(self[actorType], 0) || Lt(self[speed_V], 0)) continue;
        Val list = self[list_bridges];
        Call(fn::ds_list_clear, list);
        Val count = Call(fn::instance_place_list, self[x], self[y] + 1, planks, list, false);
        for (int i = 0; i < ToInt(count); ++i) {
            Val plank = Call(fn::ds_list_find_value, list, i);
            if (!Eq(Of(plank)[colliding], 0)) continue;
            for (auto pressed : With(plank)) Call(collision_RopeBridge);
            Of(batcher)[ropebridgeReturn] = kSettleSteps;
        }
    }
}
