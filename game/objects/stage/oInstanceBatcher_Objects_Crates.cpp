// The object batcher's crate and psychic-platform passes of its begin step:
// crates break, fall, land on collision objects, carry their riders and the
// collectible inside them, and are drawn lower-in-front once one has moved;
// the psychic platforms' shared countdown shows the time left in steps of 15
// frames, blinks through its last steps and switches them off when it ends.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// A crate's top speed with the normal gravity, and with any other.
constexpr double kCrateTop = 2;
constexpr double kHeavyCrateTop = 2.65;
// How far below a collision object's top a landed crate rests.
constexpr double kRestOffset = 5;
constexpr double kDeepRestOffset = 7;
// The countdown's step in frames; below this step even steps blink.
constexpr double kPsychicStep = 15;
constexpr double kBlinkBelow = 8;
// The countdown sound counts as heard past this many seconds.
constexpr double kHeardAfter = 0.025;
constexpr double kHeard = 9999;

}  // namespace

void ObjectBatcherBeginStep::Crates() {
    Val batcher = self[id];
    global[g::flag_Crates] = 0;
    for (auto crate : With(Obj(a::pCrate))) {
        if (IsTrue(self[drawFlash])) {
            Call(effect_Crate_Explode);
            Call(fn::instance_destroy);
            continue;
        }
        global[g::flag_Crates] += 1;
        Val pull = 0;
        if ((IsTrue(self[isInView]) || IsTrue(bonus)) &&
            Not(Call(fn::place_meeting, self[x], self[y] + 4, Obj(a::pCollision)))) {
            pull = self[gravity_Strength] * self[falls];
        }
        double top = Eq(self[gravity_Strength], crateGravity) ? kCrateTop : kHeavyCrateTop;
        self[speed_V] = Clamp(self[speed_V] + pull, -9999, top);
        if (Eq(global[g::timer_Wave_2], 2)) Call(activate_ActorRegion);
        if (Gt(self[speed_V], 0)) {
            Val col = Call(collision_Lister, undefined, undefined, 1, 0, 3, 6, 4, 5);
            if (Ne(col, -1) && Gt(Of(col)[bbox_top], self[bbox_top])) {
                double offset = Eq(Of(col)[object_index], Obj(a::kDeepCrateRest)) ? kDeepRestOffset : kRestOffset;
                self[y] = Of(col)[bbox_top] + offset;
                self[speed_V] = 0;
            } else if (Not(pauseCause)) {
                Of(batcher)[setCrateDepth] = 1;
                self[y] += self[speed_V];
                Val crateId = self[id];
                Val fall = self[speed_V];
                for (auto rider : With(Obj(a::pPlayer))) {
                    if (Eq(self[onMovingPlatform], crateId)) self[y] += fall;
                }
                Val crateX = self[x];
                for (auto pushed : With(Obj(a::kTargetedObject))) {
                    if (IsTrue(Call(fn::place_meeting, self[x], self[y], crateId))) {
                        self[x] += Sign(self[x] - crateX) * 2;
                    }
                }
                if (Gt(self[speed_V], 0) && Le(self[speed_V], self[gravity_Strength]) &&
                    IsTrue(Call(fn::place_meeting, self[x], self[y] + 3, Obj(a::pCollision)))) {
                    self[speed_V] = 0;
                    self[y] = Call(fn::floor, self[y]);
                }
            }
        }
        if (Ne(self[contents], -4)) {
            Call(fn::instance_activate_object, self[tracker]);
            Val cx = self[x] - self[trackerOffsetX];
            Val cy = self[y] - self[trackerOffsetY];
            for (auto shown : With(self[tracker])) {
                self[x] = cx;
                self[y] = cy;
            }
        }
    }
}

// Once a crate has moved in the room, crates lower in the room are drawn in
// front of those above them, over 100 depth steps above the objects' layer.
void ObjectBatcherBeginStep::CrateDepths() {
    if (Not(self[setCrateDepth]) || Not(global[g::timer_Wave_5])) return;
    for (auto crate : With(Obj(a::pCrate))) {
        self[depth] = objectDepth - (100 - Call(fn::floor, self[y] / self[room_height] * 100));
    }
}

void ObjectBatcherBeginStep::PsychicCountdown() {
    Val batcher = self[id];
    Val p = psychic;
    if (Lt(p, 0)) {
        global[g::platform_Psychic] = Abs(global[g::platform_Psychic]);
        p = 1;
    }
    if (Not(p) && Not(self[g_RoomJustStarted])) return;
    global[g::platform_Psychic] -= Sign(global[g::platform_Psychic]);
    p = global[g::platform_Psychic];

    Val look = Spr(a::kSpritePsychicIdle);
    if (IsTrue(self[pStart])) {
        self[pStart] = 0;
        self[pSound] = 1;
        look = Spr(a::kSpritePsychicStart);
    } else if (Eq(self[pSound], kHeard)) {
        look = Spr(a::kSpritePsychicRunning);
    } else if (Ne(self[pSound], -1)) {
        for (auto stage : With(Obj(a::oStage))) {
            if (Ge(Call(fn::audio_sound_get_track_position, self[sfx_Salamancer]), kHeardAfter)) {
                look = Spr(a::kSpritePsychicRunning);
                Of(batcher)[pSound] = kHeard;
            } else {
                look = Spr(a::kSpritePsychicStart);
            }
        }
    }
    Val step = Call(fn::ceil, p / kPsychicStep);
    Val mask = look;
    bool changed = false;
    if (Ne(self[pCountdown_Last], step)) {
        changed = true;
        self[pCountdown_Last] = step;
        if (Lt(step, kBlinkBelow) && IsTrue(Call(isEven, step))) {
            // Only the first piece is looked at: the blink waits until its
            // animation is back at its first frame.
            for (auto piece : With(Obj(a::oSalamancerPlatform))) {
                if (Ne(Call(fn::floor, self[image_index]), 0)) changed = false;
                break;
            }
            if (changed) {
                look = Spr(a::kSpritePsychicBlink);
                for (auto piece : With(Obj(a::oSalamancerPlatform))) self[image_index] = 0;
            } else {
                self[pCountdown_Last] = kHeard;
                global[g::platform_Psychic] += 1;
            }
        }
    }
    if (!changed) return;
    bool off = Eq(p, 0);
    if (off && Not(self[g_RoomJustStarted])) {
        for (auto stage : With(Obj(a::oStage))) {
            if (IsTrue(Call(fn::audio_is_playing, self[sfx_Salamancer]))) {
                Call(sfx_Play, Snd(a::kSoundPsychicOff), 100, false);
                self[sfx_Salamancer] = Call(sfx_Play, -1, 100, false, 0, self[sfx_Salamancer]);
            }
            break;
        }
    }
    Call(fn::instance_activate_object, Obj(a::oSalamancerPlatform));
    for (auto piece : With(Obj(a::oSalamancerPlatform))) {
        self[isActive] = off ? 0 : 1;
        self[sprite_index] = off ? Spr(a::kSpritePsychicOff) : look;
        self[mask_index] = mask;
    }
}
