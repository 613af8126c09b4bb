// The object batcher's begin-step passes for torrent bubbles, the blocks that
// answer a mount, and attack pillar platforms: a torrent's bubbles drift
// through its area, fade when they leave it and start again upstream; the
// blocks brighten while a player rides the mount and darken otherwise; a
// pillar platform rises when its pillar is struck, rings at the top, holds,
// and sinks back while its gear turns and clicks.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// A torrent's bubbles stay this far inside its box.
constexpr double kTorrentInset = 5;
// Taken off for each step a bubble spends outside the inset box, so one at alpha 1 goes on
// drifting for about 20 steps before it is placed again.
constexpr double kBubbleFade = 0.05;
// The blocks' brightness range and change per frame.
constexpr double kDimmest = 50;
constexpr double kBrightest = 255;
constexpr double kBlendStep = 5;
// The pillar platform's push, drag and sink per frame; its top sinking speed.
constexpr double kPush = 0.05;
constexpr double kDrag = 0.025;
constexpr double kSink = 0.033;
// Negative because mSpeed counts upward movement as positive, while y grows downward.
constexpr double kSinkTop = -1;
// The pillar's ring: the frames it shows its struck look.
constexpr double kRing = 2;

}  // namespace

// Torrents that are out of view or have no bubbles are skipped, so their bubbles are not moved
// here. The box edges are read into locals first, because inside the inner loop self is the
// bubble.
void ObjectBatcherBeginStep::Torrents() {
    for (auto torrent : With(Obj(a::oTorrent))) {
        if (Not(self[aLength]) || Not(self[isInView])) continue;
        Val left = self[bbox_left] + kTorrentInset;
        Val right = self[bbox_right] - kTorrentInset;
        Val top = self[bbox_top] + kTorrentInset;
        Val bottom = self[bbox_bottom] - kTorrentInset;
        // Activates every oParticle_Bubble, not just this torrent's, before the loop below moves
        // them.
        if (Eq(global[g::timer_DeactivationWave], 1)) Call(fn::instance_activate_object, Obj(a::oParticle_Bubble));
        int count = ToInt(self[aLength]);
        for (int i = 0; i < count; ++i) {
            for (auto bubble : With(self[bubbles][i])) {
                self[x] += self[speed_H];
                self[y] += self[speed_V];
                // Both speeds apply in either direction, but 1 tests and wraps only left and
                // right, and 2 only top and bottom.
                if (Eq(self[object_Direction], 1)) {
                    if (Lt(self[x], left) || Gt(self[x], right)) self[image_alpha] -= kBubbleFade;
                    if (Le(self[image_alpha], 0)) {
                        CallMethod(self[setBubble]);
                        self[y] = IRandomRange(top, bottom);
                        // Placed after setBubble has run, so this entry edge stands. Moving right
                        // starts at the left edge; a speed of 0 counts as moving left.
                        self[x] = Eq(Sign(self[speed_H]), 1) ? left : right;
                    }
                } else if (Eq(self[object_Direction], 2)) {
                    if (Lt(self[y], top) || Gt(self[y], bottom)) self[image_alpha] -= kBubbleFade;
                    if (Le(self[image_alpha], 0)) {
                        CallMethod(self[setBubble]);
                        self[x] = IRandomRange(left, right);
                        self[y] = Eq(Sign(self[speed_V]), 1) ? top : bottom;
                    }
                }
            }
        }
    }
}

// One brightness, kept on the batcher, is shared by all the blocks. A single mounted player is
// enough to raise it; going from 50 to 255 takes 41 steps.
void ObjectBatcherBeginStep::MountBlocks() {
    double step = -kBlendStep;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Eq(self[state_MOUNT_ID], Obj(a::kZiv))) {
            step = kBlendStep;
            break;
        }
    }
    if (IsTrue(paused)) return;
    self[mountBlend] += step;
    if (Lt(self[mountBlend], kDimmest)) {
        self[mountBlend] = kDimmest;
    } else if (Gt(self[mountBlend], kBrightest)) {
        self[mountBlend] = kBrightest;
    }
    // At the dimmest, 50, this gives 100 / 255, about 0.39, before the visibility factor; it
    // reaches 1 at a brightness of 205.
    Val alpha = (self[mountBlend] + 50) / 255 * self[chaos_VISIBILITY];
    Val colour = Call(fn::make_colour_hsv, 0, 0, self[mountBlend]);
    for (auto block : With(Obj(a::kGrappleFlower))) {
        // An active block stays active only while it overlaps an oHueTongue.
        if (IsTrue(self[isActive]) && Not(Call(fn::place_meeting, self[x], self[y], Obj(a::oHueTongue)))) {
            self[isActive] = 0;
        }
        Call(hover_Update);
        self[drawOffset_X] = self[x] + self[visualOffset_X] + self[chaos_JIGGLING_X];
        self[drawOffset_Y] = self[y] + self[visualOffset_Y] + self[chaos_JIGGLING_Y];
        self[image_alpha] = alpha;
        self[image_blend] = colour;
    }
}

// While dingTime runs the platform holds still. Otherwise a non-zero isMoving pushes it up, and at
// 0 it slows, sinks and settles at origin_Y. moveDistance tracks the height risen and decides when
// the top is reached.
void ObjectBatcherBeginStep::PillarPlatforms() {
    for (auto platform : With(Obj(a::pPlatform_AttackPillar))) {
        if (Not(self[isSpawned])) continue;
        Call(emitter_Position);
        if (Not(playerPaused)) self[collisionPause] = Clamp(self[collisionPause] - 1, 0, 9999);
        if (IsTrue(self[dingTime])) {
            self[dingTime] -= 1;
            self[gearFrame] = 0;
            continue;
        }
        // Needs upward speed as well as distance: zeroing mSpeed at the top makes this false after
        // the hold, so the platform sinks instead of ringing again.
        bool atTop = Ge(self[moveDistance], self[moveDistanceThreshold]) && Gt(self[mSpeed], 0);
        // The push counter counts as running while it is not 0, below 0 as well.
        if (!atTop && Eq(self[isMoving], 0)) {
            if (Lt(self[y], self[origin_Y])) {
                // Speed left from a push is used up first, so the platform coasts up before it
                // sinks. The test comes before the subtraction, so from rest the speed ends at
                // -1.023, not -1.
                if (Gt(self[mSpeed], kSinkTop)) self[mSpeed] -= kSink;
                self[moveDistance] += self[mSpeed];
                self[speed_V] = -self[mSpeed];
                self[y] += self[speed_V];
            } else {
                // Snapping to the start and clearing moveDistance keeps rounding errors from
                // carrying into the next rise.
                self[y] = self[origin_Y];
                self[mSpeed] = 0;
                self[moveDistance] = 0;
                self[speed_V] = 0;
                // At rest the gear winds back until its rounded frame, as of the last step, is 0.
                if (Ne(self[roundedFrame], 0)) self[gearFrame] -= self[gearFrameRate];
            }
        } else {
            self[isMoving] -= 1;
            if (atTop) {
                // Inside this loop self is the pillar, so its own dingTime is set here; the
                // platform's hold is set after the loop.
                for (auto pillarRings : With(self[pillar])) {
                    self[dingTime] = kRing;
                    self[image_index] = 1;
                }
                Call(sfx_Play, Snd(a::kSoundPillarRing), 80, false);
                self[dingTime] = self[dingTime_Max];
                // The top can be reached with the counter already at 0, which the decrement above
                // turns to -1. Without this reset that would count as a push after the hold.
                self[isMoving] = 0;
                self[mSpeed] = 0;
                self[speed_V] = 0;
                self[y] = Call(fn::round, self[y]);
            } else {
                // Push and drag both apply, a net gain of 0.025 a step. With a target of 0.09 the
                // speed goes 0.025, 0.05, 0.075, 0.1, then is set to 0.09, the target is cleared
                // and drag leaves 0.065.
                if (Lt(self[mSpeed], self[mSpeed_Target])) {
                    self[mSpeed] += kPush;
                } else if (Ne(self[mSpeed_Target], 0)) {
                    self[mSpeed] = self[mSpeed_Target];
                    self[mSpeed_Target] = 0;
                }
                if (Gt(self[mSpeed], 0)) {
                    self[mSpeed] -= kDrag;
                } else {
                    // A push that catches the platform sinking stops it at once: -1 plus 0.05 is
                    // still below 0, so the speed becomes 0 and the rise starts on the next step.
                    self[mSpeed] = 0;
                }
                self[moveDistance] += self[mSpeed];
                self[speed_V] = -self[mSpeed];
                self[y] += self[speed_V];
            }
        }
        // Rising turns the gear at a fixed rate of 2, while sinking turns it backwards in step
        // with the speed.
        Val gearSpeed = Gt(self[mSpeed], 0) ? Val(2) : Abs(self[mSpeed]);
        self[gearFrame] += Sign(self[mSpeed]) * gearSpeed * self[gearFrameRate];
        // Wraps both ways: with gearFrames at 7, 8.5 becomes 0.5 and -0.25 becomes 8.
        if (Gt(self[gearFrame], self[gearFrames] + 1)) {
            self[gearFrame] -= self[gearFrames] + 1;
        } else if (Lt(self[gearFrame], 0)) {
            self[gearFrame] = self[gearFrames] + 1;
        }
        self[roundedFrame] = Call(fn::floor, self[gearFrame]);
        // Comparing with the last frame gives one click on entering frame 1 or 3, however many
        // steps the gear stays there.
        if (Ne(self[lastFrame], self[roundedFrame])) {
            if (Eq(self[roundedFrame], 1) || Eq(self[roundedFrame], 3)) {
                self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundGearClick), 90, false, 0.35, self[sfx_Action]);
            }
            self[lastFrame] = self[roundedFrame];
        }
    }
}
