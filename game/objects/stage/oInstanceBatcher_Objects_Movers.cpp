// The object batcher's small movers of its end step: the cloud platforms'
// front parts move in front of or behind the player, the psychic pieces take
// their second mask; fluff emitters drift down and shed fluff, sinking
// objects sink while inside their area; and the falling leaves, with the
// bubbles and fluff particles between their spawning and their motion.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// A psychic piece past this frame of its off look collides with its second
// mask.
constexpr double kPsychicMaskFrame = 3;
// A sinking object's pull per frame and its top speed.
constexpr double kSinkPull = 0.075;
constexpr double kSinkTop = 4;
// Fluff particles shed by an emitter each frame.
constexpr int kFluffPerFrame = 3;
// The leaves' cap once the game runs slowly, and the rate below which it does.
constexpr double kLeafCap = 35;
constexpr double kSlowLeafCap = 15;
constexpr double kSlowFps = 300;
// A leaf's base state while it floats on water, and how long it floats.
constexpr double kFloating = 34;
constexpr double kFloatFrames = 300;

}  // namespace

// The front part of each cloud platform is drawn with the enemies while the
// player's feet are at or above the cloud's top, with the objects otherwise.
// The first cloud visited only finds the player's feet.
void ObjectBatcherEndStep::CloudLayers() {
    Val feet = 0;
    if (Not(global[g::cutscene])) {
        for (auto cloud : With(Obj(a::pScenery_CloudPlatform))) {
            if (Eq(feet, 0)) {
                for (auto player : With(Obj(a::pPlayer))) {
                    if (IsTrue(self[isPlayer])) {
                        feet = self[bbox_bottom] - 1;
                        break;
                    }
                }
                continue;
            }
            Val layer = Le(feet, self[bbox_top]) ? Val(self[enemiesLayer]) : Val(self[objectsLayer]);
            for (auto front : With(self[frontCloud])) self[depth] = layer;
        }
    }
    for (auto piece : With(Obj(a::oSalamancerPlatform))) {
        if (Eq(self[sprite_index], Spr(a::kSpritePsychicOff)) && Gt(self[image_index], kPsychicMaskFrame)) {
            self[mask_index] = Spr(a::kSpritePsychicStart);
        }
    }
}

// Fluff emitters drift down a pixel a frame and, with particles on, shed
// three fluff particles a frame above themselves.
void ObjectBatcherEndStep::SinkingFluff() {
    for (auto emitter : With(Obj(a::kFluffEmitter))) {
        self[y] += 1;
        if (Not(particles)) continue;
        for (int i = 0; i < kFluffPerFrame; ++i) {
            Val dx = IRandomRange(-10, 10);
            Val dy = IRandomRange(-10, 0) - 15;
            Val dz = IRandomRange(0, 20);
            Call(fn::instance_create_depth, self[x] + dx, self[y] + dy, self[depth] + dz, Obj(a::oDandelion_Fluff));
        }
    }
}

// A sinking object sinks ever faster while it overlaps its area and goes as
// soon as it leaves it.
void ObjectBatcherEndStep::SinkingObjects() {
    for (auto sinker : With(Obj(a::kDropperPetals))) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oStage_InView)))) {
            self[speed_V] = Clamp(self[speed_V] + kSinkPull, -9999, kSinkTop);
            self[y] += self[speed_V];
        } else {
            Call(fn::instance_destroy);
        }
    }
}

// With particles on and the game running: leaves spawn, bubbles and fluff
// particles move, then leaves move. With particles off every bubble, fluff
// particle and leaf goes, paused or not.
void ObjectBatcherEndStep::Leaves() {
    if (IsTrue(particles)) {
        if (IsTrue(paused)) return;
        SpawnLeaves();
        MoveBubbles();
        MoveFluff();
        MoveLeaves();
        return;
    }
    for (int32_t object : {a::oBubble, a::oDandelion_Fluff, a::pLeaf}) {
        for (auto each : With(Obj(object))) Call(object_Destroy);
    }
}

void ObjectBatcherEndStep::SpawnLeaves() {
    Val frameCount = global[g::frameCount_Room];
    bool spawn = Gt(frameCount, 1) && IsTrue(Call(fn::instance_exists, Obj(a::pLeaves))) &&
                 Lt(Call(fn::instance_number, Obj(a::pLeaf)), self[leafThrottle]);
    Val repetitions = self[leafThrottle];
    if (Gt(frameCount, 2)) {
        if (IsTrue(self[g_RoomJustStarted])) spawn = false;
        repetitions = 1;
    }
    if (!spawn) return;
    if (Eq(self[leafThrottle], kLeafCap) && Lt(self[fps_real], kSlowFps)) self[leafThrottle] = kSlowLeafCap;
    Val widening = Abs(wind * 0.1);
    Val left = viewLeft - widening * 320;
    Val right = viewRight + widening * 320;
    Val strength = global[g::modifier_Chaos_WIND];
    if (Eq(strength, 0)) strength = wind;
    int times = ToInt(repetitions);
    for (auto spawner : With(Obj(a::pLeaves))) {
        if (Not(self[isSpawned]) || Not(self[frequency])) continue;
        self[bb_Left] = Lt(self[bb_Left], left) ? left : Val(self[bbox_left]);
        self[bb_Right] = Gt(self[bb_Right], right) ? right : Val(self[bbox_right]);
        Val perRow = Call(fn::ceil, self[image_xscale] * 0.04) * (Abs(strength) + 5) * 0.0125;
        Val rowStep = perRow * 0.1;
        for (int r = 0; r < times; ++r) {
            self[countdown] -= 1;
            if (IsTrue(self[countdown])) continue;
            self[countdown] = self[frequency];
            for (int row = 0; row < 2; ++row) {
                Val ly = IRandomRange(self[bb_Top], self[bTop]);
                int count = ToInt(Call(fn::ceil, perRow + rowStep * row));
                for (int n = 0; n < count; ++n) {
                    Val lx = IRandomRange(self[bb_Left], self[bb_Right]);
                    if (times > 1) ly = IRandomRange(self[bb_Top], self[bBottom][row]);
                    Val leaf = Call(fn::instance_create_depth, lx, ly, self[leaf_Layer][row], self[leafType]);
                    Val kind = IRandomRange(0, 2);
                    Of(leaf)[distance] = self[leaf_Distance][row];
                    Of(leaf)[sprite_index] = self[leaf_Type][row][kind];
                    Of(leaf)[landingSprite] = self[leaf_Type][row][0];
                    Of(leaf)[startAlpha] = Of(leaf)[image_alpha];
                    Of(leaf)[image_alpha] = 0;
                }
            }
        }
    }
}

// A bubble drifts with a slowing push and a wobble, rises, counts its life
// down while below the water's edge and then fades out.
void ObjectBatcherEndStep::MoveBubbles() {
    for (auto bubble : With(Obj(a::oBubble))) {
        Val wobble = Call(fn::sin, self[y] * 0.05) * 2;
        self[bx] += self[speed_H];
        self[speed_H] *= 0.9;
        self[x] = self[bx] + wobble;
        self[y] += self[speed_V];
        if (IsTrue(self[lifeSpan]) && Gt(self[y], self[waterEdge])) {
            self[lifeSpan] -= 1;
            continue;
        }
        self[image_alpha] -= 0.1;
        if (Le(self[image_alpha], 0)) Call(object_Destroy);
    }
}

// A fluff particle is blown by its wind, falls ever faster, and once faster
// than a pixel a frame shrinks and fades to nothing.
void ObjectBatcherEndStep::MoveFluff() {
    for (auto fluff : With(Obj(a::oDandelion_Fluff))) {
        self[x] += self[windDir];
        self[y] += self[speed_V];
        self[speed_V] += 0.01;
        if (!Gt(self[speed_V], 1)) continue;
        if (Gt(self[image_alpha], 0)) {
            self[image_alpha] -= 0.1;
            Val scale = self[image_alpha] * 2;
            self[image_xscale] = scale;
            self[image_yscale] = scale;
        } else {
            Call(object_Destroy, 0);
        }
    }
}

// A leaf fades in as it falls its distance, floats a while on water with its
// landing look, and fades out once it has fallen, floated or left the
// widened view.
void ObjectBatcherEndStep::MoveLeaves() {
    Val widening = Abs(wind * 0.1);
    Val left = viewLeft - widening * 320;
    Val right = viewRight + widening * 320;
    Val bottom = viewBottom + 50;
    for (auto leaf : With(Obj(a::pLeaf))) {
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        if (Eq(self[baseState], kFloating)) {
            if (Not(self[speedReduced])) {
                self[speed_H] *= 0.75;
                self[speedReduced] = 1;
            }
            if (Gt(self[waterTimer], 9)) {
                if (Ne(self[landingSprite], self[sprite_index])) {
                    self[sprite_index] = self[landingSprite];
                    self[image_index] = 0;
                    self[image_alpha] = 0.75;
                }
                if (Lt(self[waterTimer], kFloatFrames)) self[y] = Call(fn::round, self[y]);
                self[speed_V] *= 0.7;
            }
        }
        self[distanceTravelled] += self[speed_V];
        if (Lt(self[distanceTravelled], self[distance]) && Lt(self[waterTimer], kFloatFrames) && Lt(left, self[x]) &&
            Lt(self[x], right) && Lt(self[y], bottom)) {
            if (Lt(self[image_alpha], self[startAlpha])) self[image_alpha] += 0.05;
        } else {
            self[distanceTravelled] = self[distance];
            self[image_alpha] -= 0.01;
            self[y] += 0.1;
            if (Le(self[image_alpha], 0)) Call(object_Destroy);
        }
    }
}
