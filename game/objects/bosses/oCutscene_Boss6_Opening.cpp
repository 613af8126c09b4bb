// The boss 6 director's opening scenes: the boss flies in (scene 1), hovers
// until a player enters the arena (scene 2), waits for the sinking player
// while the tentacles take the living characters and the water darkens
// (scene 3), and the tentacle actor surfaces until the first bar fill
// (scene 4).
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

// Scene 1: the layers the opening hides far below the view, and the arrival
// set pieces a checkpoint start removes.
constexpr int32_t kOpeningHidden[] = {143963, 143968, 143966, 143970, 143976, 143978};
constexpr int32_t kArrivalPieces[] = {143670, 143667, 143668, 143669};
constexpr double kFarAway = 9999;
constexpr double kParallaxRefresh = 5;
// The fly-in: constant speed, the line where the ease takes over, the
// resting spot left of the view's right edge and below its top, and the
// eases toward it.
constexpr double kFlySpeed = 3.63;
constexpr double kFlyLeftmost = -320;
constexpr double kEaseLine = 60;
constexpr double kFlyStop = 50;
constexpr double kRestRight = 40;
constexpr double kRestBelowTop = 60;
constexpr double kEaseX = 0.2;
constexpr double kEaseY = 0.03;
constexpr double kFlyInFrames = 90;
// Scene 2: the hover's ease.
constexpr double kHoverEase = 0.2;
// Scene 3: the drift while the player sinks, the dressing frame, the fade
// and the water's boss colours.
constexpr double kDriftRight = 60;
constexpr double kDriftBelowTop = 80;
constexpr double kDriftEase = 0.02;
constexpr double kDressFrame = 90;
constexpr double kFadeAfter = 240;
constexpr double kFadeFrames = 90;
constexpr double kWaterFill = 3808542;
constexpr double kWaterOutline = 1575439;
constexpr double kWaterSplash = 6372918;
// Scene 4: the tentacle actor's resting depth above the room's bottom and
// its rise; the sprite and sound frames; the bars' slide; the boss's mode.
constexpr double kSurfaceAbove = 35;
constexpr double kRiseSpeed = 1.5;
constexpr double kPoseFrame = 60;
constexpr double kBarsInAfter = 180;
constexpr double kBarsInSpeed = 2;
constexpr double kFightAfter = 240;
constexpr double kBossFightMode = 2;
constexpr double kBossInFront = 10;
constexpr double kBossWait = 120;
constexpr double kSoundPriority = 100;

}  // namespace

void Boss6Step::FlyIn() {
    if (Eq(self[scene_Time], 0)) {
        Call(fn::instance_activate_object, Obj(a::pParallax));
        for (auto camera : With(Obj(a::oCamera))) self[forceParallax] = kParallaxRefresh;
        for (int32_t id : kOpeningHidden) {
            for (auto layer : With(Inst(id))) self[startY] += kFarAway;
        }
        if (IsTrue(global[g::player_Checkpoint])) {
            Call(fn::instance_activate_object, Obj(a::kInteraction));
            for (int32_t id : kArrivalPieces) {
                for (auto piece : With(Inst(id))) Call(fn::instance_destroy);
            }
        }
    }
    self[scene_Time] += 1;
    for (auto boss : With(Obj(kBoss))) {
        Val restX = global[g::view_X2] - kRestRight;
        if (Ge(self[x], global[g::view_X2] - kEaseLine) || IsTrue(global[g::player_Checkpoint])) {
            self[x] += (restX - self[x]) * kEaseX;
        } else {
            self[x] = Clamp(self[x] + kFlySpeed, kFlyLeftmost, global[g::view_X2] - kFlyStop);
        }
        self[y] += ((global[g::view_Y] + kRestBelowTop) - self[y]) * kEaseY;
    }
    if (Ge(self[scene_Time], kFlyInFrames)) {
        for (auto runner : With(Obj(a::pPlayer))) {
            if (Lt(self[x], 0) && IsTrue(self[isPlayer])) {
                Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Movements],
                     Obj(a::kMarkerPathHEndless));
                break;
            }
        }
        self[scene] = 2;
        self[scene_Time] = 0;
    }
}

void Boss6Step::ArenaEntry() {
    for (auto boss : With(Obj(kBoss))) {
        self[x] += ((global[g::view_X2] - kRestRight) - self[x]) * kHoverEase;
        self[y] += ((global[g::view_Y] + kRestBelowTop) - self[y]) * kHoverEase;
        self[isActive] = 1;
        Call(set_Direction, 1, 1);
    }
    for (auto runner : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer]) && Gt(self[x], Of(me)[bbox_left])) {
            for (auto boss : With(Obj(kBoss))) self[isActive] = 0;
            Of(me)[scene] += 1;
            Of(me)[scene_Time] = 0;
            break;
        }
    }
}

void Boss6Step::Sinking() {
    for (auto boss : With(Obj(kBoss))) {
        if (Gt(Of(me)[scene_Time], 0)) {
            self[x] += ((global[g::view_X2] - kDriftRight) - self[x]) * kDriftEase;
            self[y] += ((global[g::view_Y] + kDriftBelowTop) - self[y]) * kDriftEase;
        } else {
            self[x] += ((global[g::view_X2] - kRestRight) - self[x]) * kHoverEase;
            self[y] += ((global[g::view_Y] + kRestBelowTop) - self[y]) * kHoverEase;
        }
    }
    bool sinking = false;
    for (auto runner : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer]) && IsTrue(self[isDead])) {
            sinking = Gt(self[y], self[room_height]);
            break;
        }
    }
    if (sinking) SinkStep();
}

// A dead player lies below the room: the scene counts on, dresses the
// tentacles once and then fades the water to the boss colours.
void Boss6Step::SinkStep() {
    self[scene_Time] += 1;
    if (Gt(self[scene_Time], kFadeAfter)) {
        self[waterFade] = Clamp(self[waterFade] + 1.0 / kFadeFrames, 0, 1);
        Call(water_Colour, 1, kWaterFill, kWaterOutline, kWaterSplash, self[waterFade], undefined);
        if (Ge(self[waterFade], 1)) {
            self[scene] += 1;
            self[scene_Time] = 0;
        }
    } else if (Eq(self[scene_Time], kDressFrame)) {
        DressTentacles();
    }
}

// The front tentacle takes the first player slot's living character, the
// back one the second's; a slot without one leaves its tentacle as it is.
void Boss6Step::DressTentacles() {
    Call(cutscene, 1, 1);
    Val held[2] = {-1, -1};
    int k = 0;
    for (auto runner : With(Obj(a::pPlayer))) {
        if (Not(global[g::player_isDead][self[player]]) && k < 2) held[k] = self[isDuck];
        k += 1;
    }
    for (auto tentacles : With(Obj(kTentacles))) {
        if (Eq(held[0], 1)) self[tentacleSprite_Front] = Spr(a::kSpriteTentacleDuck);
        if (Eq(held[0], 0)) self[tentacleSprite_Front] = Spr(a::kSpriteTentacleTurtle);
        if (Eq(held[1], 1)) self[tentacleSprite_Back] = Spr(a::kSpriteTentacleDuck);
        if (Eq(held[1], 0)) self[tentacleSprite_Back] = Spr(a::kSpriteTentacleTurtle);
    }
}

void Boss6Step::Surfacing() {
    if (Eq(self[scene_Time], 0)) {
        for (auto tentacles : With(Obj(kTentacles))) {
            self[diveYTop] = self[room_height] - kSurfaceAbove;
            self[diveYTarget] = self[diveYTop];
            self[y] = Clamp(self[y] - kRiseSpeed, self[diveYTop], kFarAway);
            if (Le(self[y], self[diveYTop])) {
                Of(me)[scene_Time] += 1;
                if (Eq(Of(me)[scene_Time], 1)) {
                    Call(sfx_Play, Snd(a::kSoundDevidozaSurface), kSoundPriority, 0, 1);
                }
            }
        }
        return;
    }
    if (Eq(self[scene_Time], kPoseFrame)) {
        for (auto tentacles : With(Obj(kTentacles))) {
            self[sprite_index] = Spr(a::kSpriteDevidozaPoseB);
            Call(sfx_Play, Snd(a::kSoundDevidozaPose), kSoundPriority, 0, 1);
        }
    }
    self[scene_Time] += 1;
    if (Gt(self[scene_Time], kBarsInAfter)) {
        self[healthBarOffsetX] = Clamp(self[healthBarOffsetX] - kBarsInSpeed, 0, kFarAway);
    }
    if (Gt(self[scene_Time], kFightAfter)) {
        for (auto boss : With(Obj(kBoss))) {
            self[isActive] = kBossFightMode;
            self[dynamicDepth] = 0;
            self[depth] = global[g::layer_Player] - kBossInFront;
            self[pause_Action] = kBossWait;
        }
        for (auto tentacles : With(Obj(kTentacles))) {
            if (Eq(self[sprite_index], Spr(a::kSpriteDevidozaIdle))) {
                self[isActive] = 1;
                Of(me)[scene_Time] = kHeld;
                Of(me)[healthBarFreeze] = 1;
                global[g::pause_All] = 1;
            }
        }
    }
}
