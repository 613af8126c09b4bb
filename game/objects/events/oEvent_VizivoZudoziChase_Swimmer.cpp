// The chase's surface swimmer: it rides just under the top of its water (or
// lava), patrols back and forth until it has swum well past an edge of the
// view, then hunts; with the tracked character ahead of it and within reach
// it lunges, rising out of the surface and throwing up bubbles. A stop zone
// under the character or the swimmer breaks a hunt off. The event keeps the
// swimmer's speed, height and mode; the swimmer keeps its facing and place.
#include "game/assets/Assets.h"
#include "game/objects/events/oEvent_VizivoZudoziChase.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The swimmer's line lies this far below its water's top edge; its height
// above the line never drops below this.
constexpr double kBelowSurface = 5;
constexpr double kLowestOffset = -2;
// Patrol and hunt: acceleration and top speed; the lunge's.
constexpr double kSwimAccel = 0.05;
constexpr double kSwimTopSpeed = 2.9;
constexpr double kLungeAccel = 0.075;
constexpr double kLungeTopSpeed = 3.63;
// The speed a turn leaves it with.
constexpr double kTurnSpeed = 0.1;
// Bubbles come every this many lunge frames.
constexpr double kBubbleFrames = 5;
// The bubbles: below the swimmer, one in front of it and one behind, each
// thrown back and up.
constexpr double kBubbleBelow = 15;
constexpr double kBubbleBack = 5;
constexpr double kBubbleDepth = 5;
constexpr double kFrontBubbleSpeedV = -2.8;
constexpr double kBackBubbleShare = 0.8;
constexpr double kBackBubbleSpeedV = -1.4;
constexpr double kBackBubbleValue = 140;
// The sounds: the lunge's splash and the start of a lunge.
constexpr double kSplashPriority = 80;
constexpr double kSplashGain = 0.3;
constexpr double kSplashPitch = 1.2;
constexpr double kLungePriority = 90;
constexpr double kLungeGain = 0.9;

}  // namespace

void ChaseStep::SurfaceSwimmer() {
    for (auto chaser : With(Of(I)[target_Object])) {
        Val swimmer = self[id];
        Val water = Of(I)[target_Water];
        Call(fn::instance_activate_object, water);
        for (auto body : With(water)) Of(swimmer)[y] = self[bbox_top] + kBelowSurface - Of(I)[waterY_Offset];
        if (!CommonStart()) return;

        Val facing = Sign(Of(I)[speed_H]);
        if (Eq(facing, 0)) facing = self[object_Direction];
        Call(set_Direction, facing, facing);
        self[isAttacking] = 2 * Of(I)[charging];

        bool clear = true;
        for (auto tracked : With(P)) clear = !IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::kSwimmerStopZone)));
        if (clear) clear = !IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::kSwimmerStopZone)));

        const bool facingRight = IsTrue(self[object_Direction]);
        const bool pastEdge = (!facingRight && Lt(self[x], viewX - Of(I)[bleed])) ||
                              (facingRight && Gt(self[x], viewX2 + Of(I)[bleed]));
        Val reach = Call(fn::point_distance, self[x], self[y], Of(P)[x], self[y]);
        Val limit = Of(I)[waterY_Limit];

        if (IsTrue(Of(I)[canDeactivate])) {
            // Patrol: sinking, speeding up the way it faces, turning past the
            // edge ahead; a turn far from the tracked character starts a hunt.
            Of(I)[charging] = 0;
            Of(I)[waterY_Offset] = Clamp(Of(I)[waterY_Offset] - 1, kLowestOffset, limit);
            Of(I)[speed_H] = Clamp(Of(I)[speed_H] + kSwimAccel * self[object_Direction], -kSwimTopSpeed,
                                  kSwimTopSpeed);
            if (pastEdge) {
                if (Gt(reach, Of(I)[activationDistance])) Of(I)[canDeactivate] -= 1;
                Call(set_Direction, -self[object_Direction], -self[object_Direction]);
                Of(I)[speed_H] = kTurnSpeed * self[object_Direction];
            }
        } else if (IsTrue(Of(I)[charging])) {
            // Lunge: rising and speeding up until past the edge ahead.
            Of(I)[speed_H] = Clamp(Of(I)[speed_H] + kLungeAccel * self[object_Direction], -kLungeTopSpeed,
                                  kLungeTopSpeed);
            Of(I)[waterY_Offset] = Clamp(Of(I)[waterY_Offset] + 1, kLowestOffset, limit);
            Of(I)[canDeactivate] = pastEdge ? 1 : 0;
            Of(I)[lavaWait] += 1;
            if (Ge(Of(I)[lavaWait], kBubbleFrames)) {
                Of(I)[lavaWait] = 0;
                Call(sfx_Play, Snd(a::kSoundSwimJump), kSplashPriority, false, kSplashGain, undefined, undefined,
                     undefined, true, kSplashPitch);
                Val dir = self[object_Direction];
                Val front = Call(effect, Obj(a::oEffect), Spr(a::kSpriteSwimmerBubble), self[x] - kBubbleBack * dir,
                                 self[y] + kBubbleBelow, self[depth] - kBubbleDepth);
                for (auto bubble : With(front)) {
                    Call(set_Direction, dir, dir);
                    self[speed_H] = -self[object_Direction];
                    self[speed_V] = kFrontBubbleSpeedV;
                    self[falls] = 1;
                }
                Val back = Call(effect, Obj(a::oEffect), Spr(a::kSpriteSwimmerBubble), self[x], self[y] + kBubbleBelow,
                                self[depth] + kBubbleDepth);
                for (auto bubble : With(back)) {
                    Call(set_Direction, dir, dir);
                    self[speed_H] = -kBackBubbleShare * self[object_Direction];
                    self[speed_V] = kBackBubbleSpeedV;
                    self[falls] = 1;
                    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, kBackBubbleValue);
                }
            }
        } else if (clear) {
            // Hunt: the tracked character ahead and within reach starts a
            // lunge.
            const bool ahead = (!facingRight && Lt(Of(P)[x], self[x])) || (facingRight && Gt(Of(P)[x], self[x]));
            const bool lunge = Lt(reach, Of(I)[activationDistance]) && ahead;
            Of(I)[charging] = lunge ? 1 : 0;
            Of(I)[speed_H] = Clamp(Of(I)[speed_H] + kSwimAccel * self[object_Direction], -kSwimTopSpeed,
                                  kSwimTopSpeed);
            Of(I)[waterY_Offset] = Clamp(Of(I)[waterY_Offset] - 1, kLowestOffset, limit);
            if (lunge) {
                Call(sfx_Play, Snd(a::kSoundChaseReturn), kLungePriority, false, kLungeGain, undefined, undefined,
                     undefined, true);
            }
        } else {
            Of(I)[canDeactivate] = 1;
        }
        self[x] += Of(I)[speed_H];
    }
}
