// The object batcher's platform and rope-bridge passes: falling platforms
// fall once stood on and go when far from their start and from every player;
// timed platforms move along their range after their time-out; the rope
// bridge's planks settle while the room starts and for a few steps after the
// last press, and every second step the planks right below each standing or
// falling actor are pressed. Locodiles float in water and sink out of it.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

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
// Steps the planks keep settling after the last press.
constexpr int kSettleSteps = 7;
// A locodile's frames between blinks, and the idle frames before it may call
// out again.
constexpr double kBlinkMin = 240;
constexpr double kBlinkMax = 360;
constexpr double kCallQuiet = 10;

void SettlePlanks(kwl::Frame& f) {
    for (int32_t planks : {a::kPlank, a::kPlankBroken}) {
        for (auto plank : f.With(f.AssetRef(REF_OBJECT, planks))) f.Call(ropeBridge_Physics);
    }
}

}  // namespace

void ObjectBatcherBeginStep::FallingPlatforms() {
    for (auto platform : With(AssetRef(REF_OBJECT, a::kReturnsToOrigin))) {
        self[isFalling] = 1;
        if (Not(self[isSpawned])) continue;
        if (IsTrue(self[isActive])) {
            self[isDelayed] = Clamp(self[isDelayed] - 1, 0, 9999);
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
        // Both distances are from the platform's box: to its start, and to
        // the nearest player's box.
        if (Gt(Call(fn::distance_to_point, self[origin_X], self[origin_Y]), kFallenAway) &&
            Gt(Call(fn::distance_to_object, AssetRef(REF_OBJECT, a::pPlayer)), kFallenAway)) {
            Call(spawn_out, 1);
        }
    }
}

void ObjectBatcherBeginStep::TimedPlatforms() {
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

void ObjectBatcherEndStep::BridgesFirstFrame() { SettlePlanks(*this); }

void ObjectBatcherEndStep::Bridges() {
    Val planks = AssetRef(REF_OBJECT, a::kPlank);
    if (!Has(self, ropebridgeReturn)) self[ropebridgeReturn] = 0;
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

// Locodiles float in water and sink out of it once unlocked; idle ones blink
// now and then, and one that becomes active calls out unless it did so
// within its last ten idle frames.
void ObjectBatcherBeginStep::Floaters() {
    for (auto floater : With(AssetRef(REF_OBJECT, a::oLocodile))) {
        if (Not(self[isInView])) continue;
        if (IsTrue(self[isUnlocked])) {
            bool inWater = IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, a::oWater)));
            self[gravityStrength] = inWater ? Val(self[gravityStrength_Swim]) : Val(self[gravityStrength_Normal]);
            self[speed_V] += self[gravityStrength];
            if (Lt(self[speed_V], self[vSpeed_Min])) {
                self[speed_V] = self[vSpeed_Min];
            } else if (Gt(self[speed_V], self[vSpeed_Max])) {
                self[speed_V] = self[vSpeed_Max];
            }
            self[y] += self[speed_V];
            self[mask_index] = AssetRef(REF_SPRITE, a::kSpriteLocodileUnlockedMask);
        } else {
            self[mask_index] = AssetRef(REF_SPRITE, a::kSpriteLocodileActive);
        }
        if (Eq(self[isActive], 0)) {
            self[soundFlag] = Clamp(self[soundFlag] - 1, 0, 9999);
            if (IsTrue(self[blinkTimer])) {
                self[blinkTimer] -= 1;
                if (Eq(self[blinkTimer], 0)) {
                    self[blinkTimer] = IRandomRange(kBlinkMin, kBlinkMax);
                    self[sprite_index] = AssetRef(REF_SPRITE, a::kSpriteLocodileBlinking);
                    self[image_index] = 0;
                }
            }
        } else {
            self[isActive] = Clamp(self[isActive] - 1, 0, 9999);
            self[sprite_index] = AssetRef(REF_SPRITE, a::kSpriteLocodileActive);
            if (Eq(self[soundFlag], 0)) {
                self[soundFlag] = kCallQuiet;
                Call(sfx_Play, AssetRef(REF_SOUND, a::kSoundLocodile), 100, false, 0.8);
            }
        }
    }
}
