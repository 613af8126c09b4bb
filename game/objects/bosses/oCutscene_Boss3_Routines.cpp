// The third boss's director's routines, bound to it as methods: the sweep of
// the arena's temporary objects, the forty stars of the star shower, and the
// boss's dodge, which teleports it or, every third counted dodge, leaves the
// next warp marker where it stands.
#include "game/objects/bosses/oCutscene_Boss3.h"

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The sweeps: the hitbox family (the director's own object spared), the
// interaction family (those descended from the trigger parent spared), and
// the camera unlocks.
constexpr int32_t kHitboxes = a::kHitboxFamily;
constexpr int32_t kInteractions = a::kInteraction;
constexpr int32_t kSpared = a::kTriggerParent;
constexpr int32_t kUnlocks = a::kCameraUnlock;
// The star, the warp markers' family and the teleport effect.
constexpr int32_t kStar = a::kAlwaysActiveC;
constexpr int32_t kWarpFamily = a::kBonusWarp;
constexpr int32_t kEffect = a::oEffect;

constexpr int kStars = 20;
constexpr double kParked = -9999;
constexpr double kStarsAbove = 20;
// Every third counted dodge leaves a marker; dodges count only in the
// arena's own step or its first return scene, and until the fifth marker.
constexpr double kDodgesPerMarker = 3;
constexpr double kCountingScene = 1;
constexpr double kLastMarker = 4;
constexpr double kMarkerAbove = 15;
constexpr double kMarkerFrame = 4;
constexpr double kPriority = 80;
// The teleport: a spot inside the arena, kept away from the first player,
// in at most 20 tries.
constexpr int kTries = 20;
constexpr double kSpotInset = 20;
constexpr double kSpotHigh = 100;
constexpr double kSpotLow = 40;
constexpr double kKeepAway = 40;
constexpr double kTeleportGain = 0.8;
constexpr double kTeleportPitchSpread = 1;
constexpr double kTeleportPause = 15;

}  // namespace

// The interaction family's sweep: an instance survives only when its object
// descends from the trigger parent.
static void SweepLight(kwl::Frame& f) {
    for (auto each : f.With(Obj(kInteractions))) {
        if (Not(f.Call(fn::object_is_ancestor, f.self[object_index], Obj(kSpared)))) f.Call(fn::instance_destroy);
    }
    f.Call(fn::instance_destroy, Obj(kUnlocks));
}

KWL_ROUTINE_NAMED(kwl_Script_event_Clear_oCutscene_Boss3, "kwl_Script_event_Clear@kwl_Object_oCutscene_Boss3_Create_0",
                  1) {
    Val light = arg(0, 0);
    if (IsTrue(light)) {
        SweepLight(*this);
    } else if (Not(global[g::isBonus])) {
        for (auto each : With(Obj(kHitboxes))) {
            if (Ne(self[object_index], Obj(a::oCutscene_Boss3))) Call(fn::instance_destroy);
        }
        SweepLight(*this);
    }
    if (Not(self[isActive])) self[isActive] = 1;
    Call(cutscene, 1, 0);
}

KWL_ROUTINE_NAMED(kwl_Script_event_Stars_oCutscene_Boss3, "kwl_Script_event_Stars@kwl_Object_oCutscene_Boss3_Create_0",
                  0) {
    self[bigStar] = -1;
    self[smallStar] = -1;
    for (int i = kStars - 1; i >= 0; --i) {
        bool even = IsTrue(Call(isEven, i));
        Val big = Call(fn::instance_create_layer, kParked, kParked, "Objects_Front"_s, Obj(kStar));
        self[bigStar][i] = big;
        for (auto star : With(big)) {
            self[sprite_index] = Spr(even ? a::kSpriteStarA : a::kSpriteStarB);
            self[mask_index] = self[sprite_index];
            self[image_index] = i;
        }
        Val small = Call(fn::instance_create_layer, kParked, kParked, "Objects_Front"_s, Obj(kStar));
        self[smallStar][i] = small;
        for (auto star : With(small)) {
            self[sprite_index] = Spr(even ? a::kSpriteStarB : a::kSpriteStarA);
            self[mask_index] = self[sprite_index];
            self[image_index] = i;
        }
    }
    self[starTop] = self[bbox_top] - kStarsAbove;
}

// Counts the dodge (only in the arena's own step or its first return scene,
// and until the fifth marker); every third counted dodge the next marker
// comes to the boss, which stays where it is; otherwise the boss teleports.
KWL_ROUTINE_NAMED(kwl_Script_event_WarpBoss_oCutscene_Boss3,
                  "kwl_Script_event_WarpBoss@kwl_Object_oCutscene_Boss3_Create_0", 0) {
    bool counts = Le(self[backgroundScene], kCountingScene) && Le(self[warpCount], kLastMarker);
    self[dodgeCount] += counts ? 1 : 0;
    if (Ge(self[dodgeCount], kDodgesPerMarker)) {
        self[dodgeCount] = 0;
        Val marker = self[warpID][ToInt(Val(self[warpCount]))];
        self[warpCount] += 1;
        for (auto boss : With(Obj(a::oRuzova))) {
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundMarkerPlaced), kPriority, 0, undefined, self[sfx_Action]);
            self[sprite_index] = Spr(a::kSpriteRuzovaLoop);
            self[image_index] = 0;
            self[depth] = global[g::layer_Objects_Front];
            Call(fn::instance_activate_object, Obj(kWarpFamily));
            for (auto placed : With(marker)) {
                self[x] = other[x];
                self[y] = other[y] - kMarkerAbove;
                self[isActive] = 1;
                self[image_index] = kMarkerFrame;
                self[sprite_index] = Spr(a::kBonusGateSprite);
            }
            CallMethod(Val(self[bossClear]));
            self[speed_H] = 0;
        }
        return;
    }
    // A spot more than 40 pixels from the first player on either axis, or
    // the last one tried. With no player at all the first spot is taken.
    Val player = Call(fn::instance_find, Obj(a::pPlayer), 0);
    bool anyPlayer = IsTrue(Call(fn::instance_exists, player));
    Val spotX, spotY;
    for (int i = 0; i < kTries; ++i) {
        spotX = IRandomRange(self[bbox_left] + kSpotInset, self[bbox_right] - kSpotInset);
        spotY = IRandomRange(self[bbox_bottom] - kSpotHigh, self[bbox_bottom] - kSpotLow);
        if (!anyPlayer) break;
        Val px = Of(player)[x];
        Val py = Of(player)[y];
        if (Gt(Call(fn::point_distance, spotX, spotY, px, spotY), kKeepAway) ||
            Gt(Call(fn::point_distance, spotX, spotY, spotX, py), kKeepAway)) {
            break;
        }
    }
    // The boss leaves a flash where it stood and appears at the spot,
    // facing back the way it came.
    for (auto boss : With(Obj(a::oRuzova))) {
        self[collisionSuccess] = kTeleportPause;
        CallMethod(Val(self[bossClear]));
        Val flash = Call(effect, Obj(kEffect), Spr(a::kSpriteTeleportFlash), self[x], self[y],
                         global[g::layer_Objects_Front], undefined, undefined, undefined, 0);
        Of(flash)[image_xscale] = self[object_Direction];
        Val d = Sign(self[x] - spotX);
        if (Eq(d, 0)) d = self[object_Direction];
        Call(set_Direction, d, d);
        self[x] = spotX;
        self[y] = spotY;
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundTeleport), kPriority, 0, kTeleportGain, self[sfx_Action],
                                undefined, kTeleportPitchSpread);
        self[sprite_index] = Spr(a::kSpriteRuzovaSpinStart);
        self[image_index] = 0;
        self[image_alpha] = 1;
        self[phasedOut] = 0;
        self[speed_H] = 0;
    }
}
